#include "notification_permission_dialog.h"

#include "platform/foundation/bundle_info.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_window.h"

#include <QPointer>

namespace velmorant::platform {

void NotificationPermissionDialog::askForPermission(Answer answer)
{
    using namespace uik;
    // The system's question stands above everything of the app, as a layer of its window: it moves and
    // closes with it, and the app's own alerts stay under it.
    UIWindow *main = UIApplication::shared().mainWindow();
    QPointer<UIWindow> window = new UIWindow(main ? main->bounds() : UIScreen::bounds());
    window->setObjectName(QStringLiteral("NotificationPermissionDialog"));
    window->setWindowLevel(UIWindow::levelAlert);
    window->setRootViewController(std::make_shared<UIViewController>());

    const QString name = BundleInfo::bundleName();
    auto question = std::make_shared<UIAlertController>(
        QStringLiteral("\u201c%1\u201d Would Like to Send You Notifications").arg(name),
        QStringLiteral("Notifications may include alerts, sounds and icon badges."),
        UIAlertController::Style::alert);
    auto shared = std::make_shared<Answer>(std::move(answer));
    const auto choose = [window, shared](bool allowed) {
        return [window, shared, allowed](UIAlertAction &) {
            if (Answer once = std::exchange(*shared, nullptr))
                once(allowed);
            if (window)
                window->deleteLater();
            if (UIWindow *app = UIApplication::shared().mainWindow(); app && app->isVisible())
                app->makeKeyAndVisible();
        };
    };
    question->addAction(std::make_shared<UIAlertAction>(QStringLiteral("Don\u2019t Allow"),
                                                        UIAlertAction::Style::cancel, choose(false)));
    auto allow
        = std::make_shared<UIAlertAction>(QStringLiteral("Allow"), UIAlertAction::Style::defaultStyle, choose(true));
    question->addAction(allow);
    question->setPreferredAction(allow);

    window->makeKeyAndVisible();
    window->rootViewController()->present(question, true);
}

} // namespace velmorant::platform
