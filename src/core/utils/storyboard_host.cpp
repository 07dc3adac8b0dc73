/*
 * Keeps one process-wide StoryboardHost behind a mutex and routes the storyboard helpers of Utils
 * to it, giving null while none is installed.
 */
#include "storyboard_host.h"

#include "utils.h"

#include <mutex>

namespace velmorant {

namespace {
std::mutex g_hostMutex;
std::shared_ptr<StoryboardHost> g_host;
} // namespace

std::shared_ptr<StoryboardHost> StoryboardHost::installed()
{
    // Returns a copy of the pointer, so the host stays alive for the caller even if another thread
    // replaces it meanwhile.
    std::lock_guard lock(g_hostMutex);
    return g_host;
}

std::shared_ptr<StoryboardHost> StoryboardHost::install(std::shared_ptr<StoryboardHost> host)
{
    std::lock_guard lock(g_hostMutex);
    // The swap hands back the host installed before, null the first time; installing null removes
    // the host.
    std::swap(g_host, host);
    return host;
}

std::shared_ptr<uik::UIStoryboard> Utils::mainStoryboard()
{
    // One snapshot serves both the null check and the call, so both see the same host.
    const auto host = StoryboardHost::installed();
    return host ? host->storyboardOfRootScreen() : nullptr;
}

std::shared_ptr<uik::UIViewController> Utils::iPhoneStoryboardInstantiateViewControllerWithIdentifier(
    const QString &identifier)
{
    const auto host = StoryboardHost::installed();
    return host ? host->instantiateFromMainStoryboard(identifier) : nullptr;
}

} // namespace velmorant
