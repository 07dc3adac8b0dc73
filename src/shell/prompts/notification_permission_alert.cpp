#include "notification_permission_alert.h"

#include "core/utils/localized_string.h"
#include "platform/app/stored_choice_notification_center.h"
#include "platform/foundation/bundle_info.h"
#include "platform/foundation/string_format.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"

#include <memory>
#include <utility>

namespace velmorant {

void NotificationPermissionAlert::askForPermission(Answer answer)
{
    // The user answers once, whichever way the alert goes.
    auto answerOnce = [answer = std::make_shared<Answer>(std::move(answer))](bool allowed) {
        if (*answer)
            std::exchange(*answer, nullptr)(allowed);
    };
    auto shown = std::make_shared<std::weak_ptr<AlertViewControllerSwift>>();
    const QString title
        = platform::formatLocalized(getLocalizedString(QStringLiteral("NotificationPermission.Title")),
                                    {platform::BundleInfo::bundleName()});
    auto alert = AlertViewControllerSwift::show(
        getLocalizedString(QStringLiteral("NotificationPermission.Text")), title, std::nullopt, std::nullopt,
        std::nullopt,
        [answerOnce, shown] {
            answerOnce(true);
            if (auto question = shown->lock())
                question->dismiss();
        },
        [answerOnce] { answerOnce(false); });
    if (!alert) {
        answerOnce(false);
        return;
    }
    *shown = alert;
    alert->button()->setTitle(getLocalizedString(QStringLiteral("NotificationPermission.AllowButton")));
    // The button is as wide as its title: the alert lays out again for the new one.
    if (platform::uik::UIView *content = alert->button()->superview()) {
        content->setNeedsLayout();
        content->layoutIfNeeded();
    }
}

void NotificationPermissionAlert::install()
{
    platform::NotificationCenter::install(std::make_shared<platform::StoredChoiceNotificationCenter>(
        std::make_shared<NotificationPermissionAlert>()));
}

} // namespace velmorant
