#include "notification_permission_dialog.h"

#include "application.h"
#include "platform/foundation/bundle_info.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velmorant::platform {

void NotificationPermissionDialog::askForPermission(Answer answer)
{
    QWidget *parent = nullptr;
    if (ApplicationDelegate *delegate = Application::shared().delegate())
        parent = delegate->window().get();
    if (!parent)
        parent = QApplication::activeWindow();

    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("NotificationPermissionDialog"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(BundleInfo::bundleName());
    box->setTextFormat(Qt::PlainText);
    box->setText(
        QStringLiteral("\u201c%1\u201d Would Like to Send You Notifications").arg(BundleInfo::bundleName()));
    box->setInformativeText(QStringLiteral("Notifications may include alerts, sounds and icon badges."));
    QPushButton *deny = box->addButton(QStringLiteral("Don\u2019t Allow"), QMessageBox::RejectRole);
    QPushButton *allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    box->setDefaultButton(allow);
    box->setEscapeButton(deny);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QDialog::finished, box, [box, allow, answer = std::move(answer)](int) {
        if (answer)
            answer(box->clickedButton() == allow);
    });
    box->open();
}

} // namespace velmorant::platform
