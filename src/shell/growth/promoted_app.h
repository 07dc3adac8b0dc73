#pragma once

#include "shell/catalogue/app.h"
#include "shell/flow/user_flow_manager.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

/// The promotion of the maker's other apps: at a milestone of the run, one of them may be shown in its
/// details pop-up, chosen from the remote list "promotedApps" by the session and the remote schedule
/// "promotedAppPositions"; a pending link to a promoted app comes first. Main thread only.
class PromotedApp
{
public:
    /// The user default holding, per app id, the session in which the app was last promoted.
    static inline const QString promotedAppsKey = QStringLiteral("appDetailsPromotedApps");

    /// Serves a pending "promotedapp/<id>" link, or promotes an app due at the milestone. True when an app
    /// was opened or shown. Callers run it only while no pop-up is on display.
    static bool showPromotedApp(const UserFlowManager::Node &node);
    /// Opens the installed app (at the feature), else shows its details when it has a title or a
    /// description, else opens its App Store page tagged with the source.
    static void openApp(const std::shared_ptr<App> &app, std::optional<AppFeature> feature,
                        const QString &source);

    /// The stored sessions of earlier promotions; anything unreadable counts as none.
    static QHash<QString, qint64> promotedApps();
};

} // namespace velmorant
