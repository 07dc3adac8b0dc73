/*
 * Records the embedded backend's folder and installs each embedded service on it. folder() prefers
 * the last configured folder and falls back to the default.
 */
#include "backend.h"

#include "embedded_backend_auth.h"
#include "embedded_messaging.h"
#include "embedded_realtime_database.h"
#include "embedded_remote_config.h"
#include "embedded_remote_functions.h"
#include "platform/files/app_folders.h"

#include <mutex>
#include <optional>

namespace velmorant::platform {

namespace {
// Guards g_folder, which stays empty until configure() has run.
std::mutex g_folderMutex;
std::optional<QString> g_folder;
} // namespace

QString Backend::defaultFolder()
{
    const QString support = AppFolders::applicationSupportFolder();
    return support.isEmpty() ? QString() : support + QStringLiteral("/Backend");
}

QString Backend::folder()
{
    {
        std::lock_guard lock(g_folderMutex);
        if (g_folder)
            return *g_folder;
    }
    // Computed outside the lock, afresh on each call, so a change of the application-support
    // folder shows up here.
    return defaultFolder();
}

void Backend::configure(const QString &folder)
{
    {
        std::lock_guard lock(g_folderMutex);
        // The folder is stored before the services are replaced, so a concurrent folder() can
        // already report the new folder while the old services are still installed.
        g_folder = folder;
    }
    auto auth = std::make_shared<EmbeddedBackendAuth>(folder);
    BackendAuth::install(auth);
    // The database is given the very auth instance that was just installed.
    RealtimeDatabase::install(std::make_shared<EmbeddedRealtimeDatabase>(folder, auth));
    RemoteConfigService::install(std::make_shared<EmbeddedRemoteConfig>(folder));
    RemoteFunctions::install(std::make_shared<EmbeddedRemoteFunctions>(folder));
    Messaging::install(std::make_shared<EmbeddedMessaging>());
}

} // namespace velmorant::platform
