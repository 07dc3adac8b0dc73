/*
 * Keeps an optional override of the remote configuration behind a mutex; each read returns it, or
 * the shared one while none is set.
 */
#include "shell_config.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_mutex;
std::shared_ptr<RemoteConfiguration> g_configuration;
} // namespace

std::shared_ptr<RemoteConfiguration> ShellConfig::configuration()
{
    std::lock_guard lock(g_mutex);
    return g_configuration ? g_configuration : RemoteConfiguration::shared();
}

void ShellConfig::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    std::lock_guard lock(g_mutex);
    g_configuration = std::move(configuration);
}

} // namespace velmorant
