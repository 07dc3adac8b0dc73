/*
 * Opens a non-blocking save dialog on the key window and turns its signals into one call of the
 * completion, with the chosen path or none.
 */
#include "save_path_chooser.h"

#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_window.h"

#include <QDir>
#include <QFileDialog>
#include <memory>

namespace velmorant {

void FileDialogPathChooser::choosePath(const QString &suggestedName, Completion completion)
{
    auto *dialog = new QFileDialog(platform::uik::UIApplication::shared().keyWindow(), QString(),
                                   QDir::home().filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto done = std::make_shared<Completion>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString &path) {
        if (auto pending = std::exchange(*done, {}))
            pending(path);
    });
    // On accept, fileSelected comes first and takes the completion, so this nullopt is skipped; on
    // cancel, only this fires.
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int) {
        if (auto pending = std::exchange(*done, {}))
            pending(std::nullopt);
    });
    dialog->open();
}

} // namespace velmorant
