/*
 * Reads a configuration value's text as a number or a flag, and holds the process-wide service in
 * one slot whose maker builds the embedded service over the default folder.
 */
#include "remote_config.h"

#include "backend.h"
#include "backend_service_slot.h"
#include "embedded_remote_config.h"

namespace velmorant::platform {

namespace {
BackendServiceSlot<RemoteConfigService> &configSlot()
{
    static BackendServiceSlot<RemoteConfigService> instance(
        [] { return std::make_shared<EmbeddedRemoteConfig>(Backend::defaultFolder()); });
    return instance;
}
} // namespace

double RemoteConfigValue::numberValue() const
{
    bool ok = false;
    // Spaces around the text are trimmed first; text that is not wholly a number, such as "12px",
    // gives 0.
    const double number = stringValue().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

bool RemoteConfigValue::boolValue() const
{
    const QString text = stringValue().trimmed().toLower();
    if (text == u"true" || text == u"yes" || text == u"t" || text == u"y")
        return true;
    // Otherwise any nonzero number counts: "2" and "0.5" are true, while "0", "no" and unreadable
    // text are false.
    return numberValue() != 0.0;
}

RemoteConfigService &RemoteConfigService::shared()
{
    return *sharedPointer();
}

std::shared_ptr<RemoteConfigService> RemoteConfigService::sharedPointer()
{
    return configSlot().get();
}

std::shared_ptr<RemoteConfigService>
RemoteConfigService::install(std::shared_ptr<RemoteConfigService> service)
{
    return configSlot().install(std::move(service));
}

} // namespace velmorant::platform
