#include "notification_permission_dialog.h"

#include "platform/foundation/bundle_info.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_window.h"

#include <QPointer>

namespace velmorant::platform {

QString NotificationPermissionDialog::layerName()
{
    return QStringLiteral("NotificationPermissionDialog");
}

void NotificationPermissionDialog::askForPermission(Answer answer)
{
    using namespace uik;
    // The system's question stands above everything of the app, as a layer of its window: it moves and
    // closes with it, and the app's own alerts and pop-ups stay under it until the user has answered.
    UIWindow *main = UIApplication::shared().mainWindow();
    QPointer<UIWindow> window = new UIWindow(main ? main->bounds() : UIScreen::bounds());
    window->setObjectName(layerName());
    window->setWindowLevel(UIWindow::levelAlert);
    auto root = std::make_shared<UIViewController>();
    // Nothing of its own but the question: the app shows through around it, under the question's dimming.
    root->view()->setBackgroundColor(Qt::transparent);
    window->setRootViewController(root);

    const QString title = m_texts.title.value_or(
        QStringLiteral("\u201c%1\u201d Would Like to Send You Notifications").arg(BundleInfo::bundleName()));
    const QString message = m_texts.message.value_or(
        QStringLiteral("Notifications may include alerts, sounds and icon badges."));
    auto question = std::make_shared<UIAlertController>(title, message, UIAlertController::Style::alert);
    auto shared = std::make_shared<Answer>(std::move(answer));
    const auto choose = [window, shared](bool allowed) {
        return [window, shared, allowed](UIAlertAction &) {
            if (Answer once = std::exchange(*shared, nullptr))
                once(allowed);
            // The keys go back to what had them before, or to what came beneath the question meanwhile.
            if (window)
                window->deleteLater();
        };
    };
    question->addAction(
        std::make_shared<UIAlertAction>(m_texts.dontAllow.value_or(QStringLiteral("Don\u2019t Allow")),
                                        UIAlertAction::Style::cancel, choose(false)));
    auto allow = std::make_shared<UIAlertAction>(m_texts.allow.value_or(QStringLiteral("Allow")),
                                                 UIAlertAction::Style::defaultStyle, choose(true));
    question->addAction(allow);
    question->setPreferredAction(allow);

    window->makeKeyAndVisible();
    window->rootViewController()->present(question, true);
}

} // namespace velmorant::platform
