#pragma once

#include "core/app/app_receivers.h"

namespace velmorant {

/// The catalogue as the installed-apps report of the core sees it: the shared AppManager.
class CatalogueProbe final : public AppCatalogueProbe
{
public:
    QString currentAppId() override;
    std::optional<bool> isAppInstalled(const QString &appId) override;
};

} // namespace velmorant
