/*
 * Offers a text for sharing through a desktop sheet of buttons: copy, save to a file, and e-mail.
 * DesktopShareSheet::share builds a ShareDialogViewController with the offered types and a choice
 * closure, then presents it. A tap dismisses the sheet, then the closure calls perform, which
 * carries out the chosen action and reports the type, whether it succeeded, and an optional error
 * to the caller's completion. Saving goes through a SavePathChooser, which FileDialogPathChooser
 * implements with a non-blocking Qt save dialog. Each completion is held in a shared slot and
 * taken out by std::exchange, so it runs at most once on any path.
 */
#include "share_activity_sheet.h"

#include "core/utils/localized_string.h"
#include "platform/foundation/url_opener.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_window.h"
#include "ui_kit/dialogs/dialog_look.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QUrl>

namespace velmorant {

namespace {
constexpr qreal kButtonHeight = 50;
constexpr qreal kMargin = 10;
const QString kErrorDomain = QStringLiteral("ShareSheet");
/// Apart from the file errors that "Save as…" reports in the same domain.
constexpr qint64 kNoMailProgramCode = 100;

QString buttonTitle(const std::optional<QString> &activityType)
{
    // No type means the Cancel button. Any type other than copy or save gets the mail title.
    if (!activityType)
        return getLocalizedString(QStringLiteral("ShareSheet.Cancel"), QStringLiteral("Velmorant"), {},
                                  QStringLiteral("Cancel"));
    if (*activityType == ShareActivityType::copyToPasteboard)
        return getLocalizedString(QStringLiteral("ShareSheet.Copy"), QStringLiteral("Velmorant"), {},
                                  QStringLiteral("Copy"));
    if (*activityType == ShareActivityType::saveToFile)
        return getLocalizedString(QStringLiteral("ShareSheet.SaveAs"), QStringLiteral("Velmorant"), {},
                                  QStringLiteral("Save as…"));
    return getLocalizedString(QStringLiteral("ShareSheet.Mail"), QStringLiteral("Velmorant"), {},
                              QStringLiteral("E-mail…"));
}

// The sheet's buttons sit at the bottom of the screen, Cancel last.
class SheetView : public uik::UIView
{
public:
    using uik::UIView::UIView;

protected:
    void layoutSubviews() override
    {
        const auto buttons = subviews();
        const QRectF area = safeAreaInsets().inset(bounds());
        // Buttons stack upward from the bottom in the order they were added. With four buttons and
        // a safe-area bottom of 800, y starts at 800 - 10 - 200 = 590, and the last button ends at
        // 790.
        qreal y = area.bottom() - kMargin - kButtonHeight * static_cast<qreal>(buttons.size());
        for (uik::UIView *button : buttons) {
            button->setFrame(QRectF(area.left() + kMargin, y, area.width() - 2 * kMargin, kButtonHeight));
            y += kButtonHeight;
        }
    }
};
} // namespace

void FileDialogPathChooser::choosePath(const QString &suggestedName, Completion completion)
{
    // The suggested name is placed in the home directory, so the dialog opens there with that name
    // filled in.
    auto *dialog = new QFileDialog(platform::uik::UIApplication::shared().keyWindow(), QString(),
                                   QDir::home().filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto done = std::make_shared<Completion>(std::move(completion));
    // On accept, fileSelected comes before finished, so the path is delivered and finished then
    // finds the slot empty. A rejected dialog emits only finished, which reports no path.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString &path) {
        if (auto pending = std::exchange(*done, {}))
            pending(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int) {
        if (auto pending = std::exchange(*done, {}))
            pending(std::nullopt);
    });
    // open() returns at once, so the completion always runs later from a signal and never inside
    // choosePath.
    dialog->open();
}

ShareDialogViewController::ShareDialogViewController(QStringList activityTypes, Choice choice)
    : m_activityTypes(std::move(activityTypes))
    , m_choice(std::move(choice))
{
    // One row per offered type plus Cancel, and a margin above and below: three types give 50 × 4
    // + 20 = 220.
    setPreferredContentSize(QSizeF(320, kButtonHeight * (m_activityTypes.size() + 1) + 2 * kMargin));
}

uik::UIButton *ShareDialogViewController::button(const std::optional<QString> &activityType)
{
    // Loading first makes sure the buttons exist. A type that is not offered gives nullptr.
    loadViewIfNeeded();
    if (!activityType)
        return m_cancel;
    const auto found = m_buttons.find(*activityType);
    return found == m_buttons.end() ? nullptr : found->second;
}

void ShareDialogViewController::loadView()
{
    auto *root = new SheetView(uik::UIScreen::bounds());
    root->setBackgroundColor(QColor(0, 0, 0, 80));
    // The closures hold only a weak pointer, so the buttons do not keep the controller alive.
    // shared_from_this requires the controller to be owned by a shared_ptr, as share creates it.
    std::weak_ptr<ShareDialogViewController> weak
        = std::static_pointer_cast<ShareDialogViewController>(shared_from_this());
    const auto add = [&](const std::optional<QString> &activityType) {
        auto *button = new uik::UIButton(uik::UIButton::ButtonType::system);
        button->setTitle(buttonTitle(activityType));
        button->setTitleFont(dialog_look::font(
            activityType ? QStringLiteral("HelveticaNeue") : QStringLiteral("HelveticaNeue-Bold"), 18));
        button->setBackgroundColor(Qt::white);
        button->addAction(
            uik::UIControl::primaryActionTriggered,
            [weak, activityType](uik::UIControl &) {
                if (auto dialog = weak.lock())
                    dialog->choose(activityType);
            },
            button);
        root->addSubview(button);
        return button;
    };
    for (const QString &type : m_activityTypes)
        m_buttons[type] = add(type);
    // Cancel is added last, so SheetView puts it at the bottom.
    m_cancel = add(std::nullopt);
    setView(root);
}

void ShareDialogViewController::choose(std::optional<QString> activityType)
{
    // The sheet closes before the chosen way of sharing starts; a second tap meanwhile does nothing.
    auto choice = std::exchange(m_choice, {});
    if (!choice)
        return;
    // The choice runs only after the dismissal animation completes.
    dismiss(true, [choice = std::move(choice), activityType] { choice(activityType); });
}

DesktopShareSheet::DesktopShareSheet(std::shared_ptr<SavePathChooser> pathChooser)
    : m_pathChooser(std::move(pathChooser))
{
}

QStringList DesktopShareSheet::supportedActivityTypes()
{
    return {ShareActivityType::copyToPasteboard, ShareActivityType::saveToFile, ShareActivityType::mail};
}

void DesktopShareSheet::share(const std::shared_ptr<uik::UIViewController> &presenter,
                              const QRectF &sourceRect, const QString &text,
                              const QStringList &excludedActivityTypes, Completion completion)
{
    QStringList offered;
    // The supported order is kept; exclusions only remove types and never reorder them.
    for (const QString &type : supportedActivityTypes()) {
        if (!excludedActivityTypes.contains(type))
            offered.append(type);
    }
    // The completion sits in one slot shared by the choice closure and the presentation-failure
    // branch, so only the first of them to run reports.
    auto shared = std::make_shared<Completion>(std::move(completion));
    auto dialog = std::make_shared<ShareDialogViewController>(
        offered, [chooser = m_pathChooser, text, shared](std::optional<QString> activityType) {
            auto pending = std::exchange(*shared, {});
            if (!pending)
                return;
            if (!activityType)
                pending(std::nullopt, false, std::nullopt);
            else
                perform(*activityType, text, chooser, std::move(pending));
        });
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad) {
        dialog->setModalPresentationStyle(uik::ModalPresentationStyle::popover);
        // Without a presenter there is no anchor view; presentation is then skipped below anyway.
        dialog->popoverAnchor().sourceView = presenter ? presenter->view() : nullptr;
        dialog->popoverAnchor().sourceRect = sourceRect;
    } else {
        dialog->setModalPresentationStyle(uik::ModalPresentationStyle::overFullScreen);
    }
    // If nothing could show the sheet, the caller still gets one report, as if the user had
    // cancelled.
    if (!presenter || !presenter->present(dialog, true)) {
        if (auto pending = std::exchange(*shared, {}))
            pending(std::nullopt, false, std::nullopt);
    }
}

void DesktopShareSheet::perform(const QString &activityType, const QString &text,
                                const std::shared_ptr<SavePathChooser> &chooser, Completion completion)
{
    if (activityType == ShareActivityType::copyToPasteboard) {
        QApplication::clipboard()->setText(text);
        completion(activityType, true, std::nullopt);
    } else if (activityType == ShareActivityType::mail) {
        QUrl url(QStringLiteral("mailto:"));
        // The body is fully percent-encoded and therefore plain ASCII, so Latin-1 decoding keeps
        // it intact and strict mode accepts it.
        url.setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                     QUrl::StrictMode);
        platform::UrlOpener &opener = platform::UrlOpener::shared();
        if (!opener.canOpenUrl(url)) {
            // No mail program: nothing was sent, and the caller offers the message again.
            completion(
                activityType, false,
                platform::Error {
                    kErrorDomain, kNoMailProgramCode, QStringLiteral("No program opens mail links"), {}});
            return;
        }
        opener.openUrl(url);
        // Success here means a mail program was asked to open the draft, not that anything was
        // sent.
        completion(activityType, true, std::nullopt);
    } else if (activityType == ShareActivityType::saveToFile) {
        const QString suggested
            = getLocalizedString(QStringLiteral("ShareSheet.FileName"), QStringLiteral("Velmorant"), {},
                                 QStringLiteral("Message.txt"));
        chooser->choosePath(
            suggested, [activityType, text, completion = std::move(completion)](std::optional<QString> path) {
                if (!path) {
                    // A dismissed save dialog fails without an error, as a cancel does.
                    completion(activityType, false, std::nullopt);
                    return;
                }
                QSaveFile file(*path);
                // QSaveFile writes to a temporary file, and commit replaces the target only if
                // every step succeeded, so a failure leaves any existing file at that path
                // unchanged.
                if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit()) {
                    completion(activityType, true, std::nullopt);
                    return;
                }
                completion(activityType, false,
                           platform::Error {
                               kErrorDomain, static_cast<qint64>(file.error()), file.errorString(), {}});
            });
    } else {
        // A type this sheet does not handle fails without an error.
        completion(activityType, false, std::nullopt);
    }
}

} // namespace velmorant
