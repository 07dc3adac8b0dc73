#include "share_dialog_view_controller.h"

#include "core/utils/localized_string.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_screen.h"
#include "share_activity_type.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/tips/tip_manager.h"

#include <algorithm>

namespace velmorant {

namespace {
constexpr qreal kButtonHeight = 50;
constexpr qreal kMargin = 10;
constexpr qreal kPreviewHeight = 220;
constexpr qreal kWidth = 320;

QString sheetText(const QString &key, const QString &fallback)
{
    return getLocalizedString(key, QStringLiteral("Velmorant"), {}, fallback);
}

QString buttonTitle(const std::optional<QString> &activityType)
{
    if (!activityType)
        return sheetText(QStringLiteral("ShareSheet.Cancel"), QStringLiteral("Cancel"));
    if (*activityType == ShareActivityType::copyToPasteboard)
        return sheetText(QStringLiteral("ShareSheet.Copy"), QStringLiteral("Copy"));
    if (*activityType == ShareActivityType::saveToFile)
        return sheetText(QStringLiteral("ShareSheet.SaveAs"), QStringLiteral("Save as…"));
    if (*activityType == ShareActivityType::openInIBooks)
        return sheetText(QStringLiteral("ShareSheet.Open"), QStringLiteral("Open with default program"));
    if (*activityType == ShareActivityType::mail)
        return sheetText(QStringLiteral("ShareSheet.Mail"), QStringLiteral("E-mail…"));
    return *activityType;
}

/// How tall the picture above the buttons may be. A tip on show in the window tells the user what to do
/// with the sheet, so the picture, which only the desktop's sheet adds, gives way to the tips it would
/// cover, down to nothing. Where the buttons themselves would cover a tip, giving way would not help: the
/// picture stays.
qreal previewHeightClearOfTips(const uik::UIView &sheet, const QRectF &buttons)
{
    const QRectF withPreview = buttons.adjusted(0, -kPreviewHeight - kMargin, 0, 0);
    qreal height = kPreviewHeight;
    for (const PopTip *tip : TipManager::visibleTips()) {
        const uik::UIView *container = tip->superview();
        if (!container || tip->window() != sheet.window())
            continue;
        const QRectF covered = container->convertRect(tip->coveredRect(), &sheet);
        if (covered.intersects(buttons))
            return kPreviewHeight;
        if (covered.intersects(withPreview))
            // A margin short of the tip, as a popover's edge lies that far above its picture.
            height = std::min(height, std::max(0.0, buttons.top() - kMargin - covered.bottom()));
    }
    return height;
}

// The sheet sits at the bottom of the screen: the picture, then the buttons, Cancel last.
class SheetView : public uik::UIView
{
public:
    using uik::UIView::UIView;
    uik::UIImageView *preview = nullptr;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The tips on show may have changed since the last layout, which may have come before the sheet
        // was in its window at all.
        setNeedsLayout();
        uik::UIView::showEvent(event);
    }

    void layoutSubviews() override
    {
        const QRectF area = safeAreaInsets().inset(bounds());
        const auto views = subviews();
        const auto buttons = static_cast<qreal>(views.size() - (preview ? 1 : 0));
        const qreal buttonsTop = area.bottom() - kMargin - kButtonHeight * buttons;
        const qreal previewHeight = preview
            ? previewHeightClearOfTips(*this,
                                       QRectF(area.left() + kMargin, buttonsTop, area.width() - 2 * kMargin,
                                              kButtonHeight * buttons))
            : 0;
        qreal y = buttonsTop - previewHeight;
        for (uik::UIView *view : views) {
            const qreal height = view == preview ? previewHeight : kButtonHeight;
            view->setFrame(QRectF(area.left() + kMargin, y, area.width() - 2 * kMargin, height));
            y += height;
        }
    }
};
} // namespace

ShareDialogViewController::ShareDialogViewController(QStringList activityTypes,
                                                     std::optional<platform::Image> preview, Choice choice)
    : m_activityTypes(std::move(activityTypes))
    , m_preview(std::move(preview))
    , m_choice(std::move(choice))
{
    setPreferredContentSize(QSizeF(kWidth,
                                   kButtonHeight * static_cast<qreal>(m_activityTypes.size() + 1)
                                       + (m_preview ? kPreviewHeight : 0) + 2 * kMargin));
}

uik::UIButton *ShareDialogViewController::button(const std::optional<QString> &activityType)
{
    loadViewIfNeeded();
    if (!activityType)
        return m_cancel;
    const auto found = m_buttons.find(*activityType);
    return found == m_buttons.end() ? nullptr : found->second;
}

uik::UIImageView *ShareDialogViewController::previewView()
{
    loadViewIfNeeded();
    return m_previewView;
}

void ShareDialogViewController::loadView()
{
    auto *root = new SheetView(uik::UIScreen::bounds());
    root->setBackgroundColor(QColor(0, 0, 0, 80));
    if (m_preview) {
        m_previewView = new uik::UIImageView();
        m_previewView->setImage(uik::UIImage(*m_preview));
        m_previewView->setContentMode(uik::ContentMode::scaleAspectFit);
        m_previewView->setBackgroundColor(Qt::white);
        root->preview = m_previewView;
        root->addSubview(m_previewView);
    }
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
    m_cancel = add(std::nullopt);
    // Escape cancels; with several ways of sharing and none the default, Return presses nothing.
    m_cancel->setKeyEquivalents(uik::UIButton::escapeKey);
    setView(root);
}

void ShareDialogViewController::viewWillAppear(bool animated)
{
    uik::UIViewController::viewWillAppear(animated);
    // A popover keeps the size it was given; where its picture gave way to a tip, the room it gave up
    // goes too, or the empty top of the panel would still cover the tip.
    if (!m_previewView || modalPresentationStyle() != uik::ModalPresentationStyle::popover
        || uik::UIDevice::userInterfaceIdiom() != uik::UserInterfaceIdiom::pad)
        return;
    view()->layoutIfNeeded();
    const qreal givenUp = kPreviewHeight - m_previewView->frame().height();
    if (givenUp > 0)
        view()->setFrame(view()->frame().adjusted(0, givenUp, 0, 0));
}

void ShareDialogViewController::choose(std::optional<QString> activityType)
{
    // The sheet closes before the chosen way of sharing starts; a second tap meanwhile does nothing.
    auto choice = std::exchange(m_choice, {});
    if (!choice)
        return;
    dismiss(true, [choice = std::move(choice), activityType] { choice(activityType); });
}

} // namespace velmorant
