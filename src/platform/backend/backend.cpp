#include "backend.h"

#include "embedded_backend_auth.h"
#include "embedded_messaging.h"
#include "embedded_realtime_database.h"
#include "embedded_remote_config.h"
#include "embedded_remote_functions.h"
#include "platform/files/app_folders.h"

namespace velmorant::platform {

QString Backend::defaultFolder()
{
    const QString support = AppFolders::applicationSupportFolder();
    return support.isEmpty() ? QString() : support + QStringLiteral("/Backend");
}

void Backend::configure(const QString &folder)
{
    BackendAuth::install(std::make_shared<EmbeddedBackendAuth>(folder));
    RealtimeDatabase::install(std::make_shared<EmbeddedRealtimeDatabase>(folder));
    RemoteConfigService::install(std::make_shared<EmbeddedRemoteConfig>(folder));
    RemoteFunctions::install(std::make_shared<EmbeddedRemoteFunctions>(folder));
    Messaging::install(std::make_shared<EmbeddedMessaging>());
}

} // namespace velmorant::platform
