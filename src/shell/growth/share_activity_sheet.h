#pragma once

#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view_controller.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velmorant {

namespace uik = platform::uik;

/// The ways of sharing a platform's share sheet may offer, by the names its completion reports.
namespace ShareActivityType {
inline const QString addToReadingList = QStringLiteral("AddToReadingList");
inline const QString airDrop = QStringLiteral("AirDrop");
inline const QString assignToContact = QStringLiteral("AssignToContact");
inline const QString copyToPasteboard = QStringLiteral("CopyToPasteboard");
inline const QString openInIBooks = QStringLiteral("OpenInIBooks");
inline const QString print = QStringLiteral("Print");
inline const QString saveToCameraRoll = QStringLiteral("SaveToCameraRoll");
inline const QString saveToFile = QStringLiteral("SaveToFile");
inline const QString mail = QStringLiteral("Mail");
} // namespace ShareActivityType

/// The platform's share sheet: offers the text to the ways of sharing it has, except the excluded ones,
/// and reports once which one the user chose (none when they cancelled), whether it completed and its
/// error. Main thread only.
class ShareActivitySheet
{
public:
    using Completion = std::function<void(std::optional<QString> activityType, bool completed,
                                          platform::OptionalError error)>;

    virtual ~ShareActivitySheet() = default;
    /// Presents the sheet over the screen; on a tablet it points at the rectangle of that screen's view.
    virtual void share(const std::shared_ptr<uik::UIViewController> &presenter, const QRectF &sourceRect,
                       const QString &text, const QStringList &excludedActivityTypes, Completion completion)
        = 0;
};

/// Where a file is to be saved: asks the user for a path (none when they cancel), without blocking.
class SavePathChooser
{
public:
    using Completion = std::function<void(std::optional<QString> path)>;
    virtual ~SavePathChooser() = default;
    virtual void choosePath(const QString &suggestedName, Completion completion) = 0;
};

/// The desktop's own file dialog, opened without a nested event loop.
class FileDialogPathChooser final : public SavePathChooser
{
public:
    void choosePath(const QString &suggestedName, Completion completion) override;
};

/// The share sheet's screen: one button per way of sharing offered, and Cancel.
class ShareDialogViewController : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("ShareDialogViewController")
    using Choice = std::function<void(std::optional<QString> activityType)>;

    ShareDialogViewController(QStringList activityTypes, Choice choice);

    const QStringList &activityTypes() const { return m_activityTypes; }
    /// The button of a way of sharing, or of Cancel for none.
    uik::UIButton *button(const std::optional<QString> &activityType);

protected:
    void loadView() override;

private:
    void choose(std::optional<QString> activityType);

    QStringList m_activityTypes;
    Choice m_choice;
    std::map<QString, uik::UIButton *> m_buttons;
    uik::UIButton *m_cancel = nullptr;
};

/// The share sheet of the desktop: copy the text, save it as a text file, or put it into a new e-mail of
/// the user's mail program.
class DesktopShareSheet final : public ShareActivitySheet
{
public:
    explicit DesktopShareSheet(std::shared_ptr<SavePathChooser> pathChooser
                               = std::make_shared<FileDialogPathChooser>());

    /// What it offers, in the order of its buttons.
    static QStringList supportedActivityTypes();

    void share(const std::shared_ptr<uik::UIViewController> &presenter, const QRectF &sourceRect,
               const QString &text, const QStringList &excludedActivityTypes, Completion completion) override;

private:
    static void perform(const QString &activityType, const QString &text,
                        const std::shared_ptr<SavePathChooser> &chooser, Completion completion);

    std::shared_ptr<SavePathChooser> m_pathChooser;
};

} // namespace velmorant
