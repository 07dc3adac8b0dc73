/*
 * Forwards the core's catalogue questions to the shared AppManager. An id outside the catalogue
 * yields no answer rather than false.
 */
#include "catalogue_probe.h"

#include "app_manager.h"

namespace velmorant {

QString CatalogueProbe::currentAppId()
{
    return AppManager::shared().currentAppId();
}

std::optional<bool> CatalogueProbe::isAppInstalled(const QString &appId)
{
    const std::shared_ptr<App> app = AppManager::shared().getAppById(appId);
    if (!app)
        return std::nullopt;
    return app->isInstalled();
}

} // namespace velmorant
