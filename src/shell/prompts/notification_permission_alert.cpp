#include "notification_permission_alert.h"

#include "core/utils/localized_string.h"
#include "platform/app/stored_choice_notification_center.h"
#include "platform/foundation/bundle_info.h"
#include "platform/foundation/string_format.h"
#include "shell/deeplinks/deep_link_manager.h"

#include <memory>
#include <utility>

namespace velmorant {

void NotificationPermissionAlert::askForPermission(Answer answer)
{
    // Not one of the app's pop-ups: a pop-up that comes while the user thinks it over would take its place
    // and count as a refusal nobody gave.
    platform::NotificationPermissionDialog::Texts texts;
    texts.title
        = platform::formatLocalized(getLocalizedString(QStringLiteral("NotificationPermission.Title")),
                                    {platform::BundleInfo::bundleName()});
    texts.message = getLocalizedString(QStringLiteral("NotificationPermission.Text"));
    texts.allow = getLocalizedString(QStringLiteral("NotificationPermission.AllowButton"));
    texts.dontAllow = getLocalizedString(QStringLiteral("NotificationPermission.DontAllowButton"));
    // A link that comes while the user thinks it over would open beneath the question, unseen: it opens once
    // the question has gone (or ended with the app's window).
    std::shared_ptr<void> links = DeepLinkManager::shared().holdArrivals();
    platform::NotificationPermissionDialog(std::move(texts))
        .askForPermission([answer = std::move(answer), links](bool allowed) mutable {
            if (answer)
                answer(allowed);
            links.reset();
        });
}

void NotificationPermissionAlert::install()
{
    platform::NotificationCenter::install(std::make_shared<platform::StoredChoiceNotificationCenter>(
        std::make_shared<NotificationPermissionAlert>()));
}

} // namespace velmorant
