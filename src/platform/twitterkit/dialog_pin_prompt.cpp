/*
 * Asks for the PIN with an input dialog over the active window, opened without blocking; the
 * answer is called at most once per dialog, with the trimmed PIN or with none when it is rejected.
 */
#include "dialog_pin_prompt.h"

#include <QApplication>
#include <QInputDialog>

namespace velmorant::platform {

DialogPinPrompt::~DialogPinPrompt()
{
    dismiss();
}

void DialogPinPrompt::requestPin(const QUrl &authorizeUrl, Answer answer)
{
    // An earlier prompt is closed unanswered, so only one is open at a time.
    dismiss();
    auto *dialog = new QInputDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Sign in to Twitter"));
    dialog->setLabelText(
        QStringLiteral("Authorize the app in your browser, then enter the PIN that Twitter shows.\n"
                       "If no browser opened, visit:\n%1")
            .arg(authorizeUrl.toString()));
    dialog->setInputMode(QInputDialog::TextInput);
    // Shared by both slots, so a rejection after a PIN was given does not answer a second time.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [answer, answered](const QString &pin) {
                         *answered = true;
                         answer(pin.trimmed());
                     });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer, answered] {
        if (!*answered) {
            *answered = true;
            answer(std::nullopt);
        }
    });
    m_dialog = dialog;
    dialog->open();
}

void DialogPinPrompt::dismiss()
{
    if (!m_dialog)
        return;
    QInputDialog *dialog = m_dialog;
    m_dialog = nullptr;
    // Disconnecting first keeps close() from emitting rejected, so a dismissed prompt never calls
    // its answer.
    dialog->disconnect();
    dialog->close();
}

} // namespace velmorant::platform
