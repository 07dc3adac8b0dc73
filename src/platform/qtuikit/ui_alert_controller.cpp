/*
 * Builds an alert or action sheet as a view controller. Actions collect through addAction;
 * loadView then lays out a rounded panel of title and message labels above a stack of full-width
 * buttons. A tap, from a button or through tapAction, runs one action at most once. On a pad an
 * action sheet presents as a popover anchored through setSourceView; otherwise the alert covers
 * the full screen over a dimmed backdrop. Each tap dismisses first and calls the action's handler
 * in the dismissal's completion, and the contents and taps are recorded in the shared trace under
 * "alert".
 */
#include "ui_alert_controller.h"

#include "trace.h"
#include "ui_navigation_controller.h"
#include "ui_screen.h"

namespace velmorant::platform::uik {

namespace {
constexpr qreal kAlertWidth = 270;
constexpr qreal kSheetMargin = 8;
constexpr qreal kPadding = 16;
constexpr qreal kButtonHeight = 44;

QString styleName(UIAlertAction::Style style)
{
    switch (style) {
    case UIAlertAction::Style::cancel:
        return QStringLiteral("cancel");
    case UIAlertAction::Style::destructive:
        return QStringLiteral("destructive");
    default:
        return QStringLiteral("default");
    }
}
} // namespace

UIAlertController::UIAlertController(std::optional<QString> title, std::optional<QString> message,
                                     Style style)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_style(style)
{
    // The presentation style is chosen once, here, from the style and the device idiom.
    const bool popover
        = style == Style::actionSheet && UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::pad;
    setModalPresentationStyle(popover ? ModalPresentationStyle::popover
                                      : ModalPresentationStyle::overFullScreen);
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action)
{
    // Null actions are ignored; order is kept, and it becomes the order of the buttons.
    if (action)
        m_actions.push_back(std::move(action));
}

void UIAlertController::setSourceView(UIView *view, const QRectF &rect)
{
    popoverAnchor().sourceView = view;
    popoverAnchor().sourceRect = rect;
}

bool UIAlertController::tapAction(const QString &title)
{
    for (const auto &action : m_actions) {
        // The first action with a matching title wins; with no match, nothing runs and the result
        // is false.
        if (action->title() == title) {
            run(action);
            return true;
        }
    }
    return false;
}

void UIAlertController::run(const std::shared_ptr<UIAlertAction> &action)
{
    // One tap ends the alert; a second before it has gone does nothing.
    if (m_done)
        return;
    m_done = true;
    trace(QStringLiteral("alert"), QStringLiteral("tap %1").arg(action->title()));
    // The completion holds a shared_ptr to the controller, so it stays alive until the handler has
    // run; the handler receives the action that was tapped.
    auto keep = shared_from_this();
    dismiss(true, [keep, action] {
        // An action without a handler still dismisses the alert.
        if (action->handler())
            action->handler()(*action);
    });
}

void UIAlertController::loadView()
{
    const bool sheet = m_style == Style::actionSheet;
    const bool popover = modalPresentationStyle() == ModalPresentationStyle::popover;
    // A popover root starts at 300 x 100; a full-screen root takes the screen bounds.
    auto *root = new LayoutView(popover ? QRectF(0, 0, 300, 100) : UIScreen::bounds());
    if (!popover)
        root->setBackgroundColor(QColor(0, 0, 0, 102));
    auto *panel = new UIView({}, root);
    panel->setBackgroundColor(QColor(248, 248, 248));
    panel->layer().cornerRadius = 13;
    panel->setNeedsDisplay();
    panel->show();

    std::vector<UILabel *> texts;
    if (m_title && !m_title->isEmpty()) {
        auto *label = new UILabel();
        label->setFont(UIFont::boldSystemFont(17));
        label->setText(*m_title);
        texts.push_back(label);
    }
    if (m_message && !m_message->isEmpty()) {
        auto *label = new UILabel();
        label->setFont(UIFont::systemFont(13));
        label->setText(m_message->trimmed());
        texts.push_back(label);
    }
    for (UILabel *label : texts) {
        label->setTextAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        panel->addSubview(label);
    }
    std::vector<UIButton *> buttons;
    // The buttons capture only a weak pointer, so a tap after the controller is gone does nothing.
    std::weak_ptr<UIAlertController> weak = std::static_pointer_cast<UIAlertController>(shared_from_this());
    for (const auto &action : m_actions) {
        auto *button = new UIButton(UIButton::ButtonType::system);
        button->setTitle(action->title());
        if (action->style() == UIAlertAction::Style::destructive)
            button->setTitleColor(QColor(255, 59, 48));
        // The preferred action and any cancel action get the bold title font.
        button->setTitleFont(action == m_preferred || action->style() == UIAlertAction::Style::cancel
                                 ? UIFont::boldSystemFont(17)
                                 : UIFont::systemFont(17));
        unsigned keys = UIButton::noKey;
        // A sole action answers both Escape and Return.
        if (action->style() == UIAlertAction::Style::cancel || m_actions.size() == 1)
            keys |= UIButton::escapeKey;
        if (action == m_preferred || m_actions.size() == 1)
            keys |= UIButton::returnKey;
        button->setKeyEquivalents(keys);
        button->addAction(
            UIControl::primaryActionTriggered,
            [weak, action](UIControl &) {
                if (auto self = weak.lock())
                    self->run(action);
            },
            button);
        panel->addSubview(button);
        buttons.push_back(button);
    }

    // Run at each layout of the root: the labels stack downward, then the buttons, and the panel's
    // height is wherever the stack ends.
    root->onLayout = [root, panel, texts, buttons, sheet, popover] {
        const QRectF area = root->bounds();
        // The panel is as wide as a popover's area, the full width less a margin on each side for
        // a sheet, and a fixed 270 for an alert.
        const qreal width = popover ? area.width() : (sheet ? area.width() - 2 * kSheetMargin : kAlertWidth);
        const qreal inner = width - 2 * kPadding;
        // With a title 20 high and a message 32 high, y goes 16, 42, 80, then 90 after the bottom
        // padding; two buttons sit at 90 and 134, and the panel is 178 high.
        qreal y = texts.empty() ? 0 : kPadding;
        for (UILabel *label : texts) {
            const qreal h = label->sizeThatFits(QSizeF(inner, 10000)).height();
            label->setFrame(QRectF(kPadding, y, inner, h));
            y += h + 6;
        }
        if (!texts.empty())
            y += kPadding - 6;
        for (UIButton *button : buttons) {
            button->setFrame(QRectF(0, y, width, kButtonHeight));
            y += kButtonHeight;
        }
        const qreal x = (area.width() - width) / 2;
        // A popover's panel sits at the top, a sheet's sits above the bottom margin, and an
        // alert's is centred vertically.
        const qreal top = popover ? 0 : (sheet ? area.bottom() - kSheetMargin - y : (area.height() - y) / 2);
        panel->setFrame(QRectF(x, top, width, y));
    };
    setView(root);
    if (popover)
        setPreferredContentSize(QSizeF(300, (texts.empty() ? 0 : 80) + kButtonHeight * buttons.size()));
    QStringList described;
    for (const auto &action : m_actions)
        described << action->title() + u'/' + styleName(action->style());
    // Records the style, the title, the message and each action as title/style, with a missing
    // title or message written as empty.
    trace(QStringLiteral("alert"),
          QStringLiteral("%1 \"%2\" \"%3\" [%4]")
              .arg(m_style == Style::alert ? QStringLiteral("alert") : QStringLiteral("sheet"),
                   m_title.value_or(QString()), m_message.value_or(QString()),
                   described.join(QStringLiteral(", "))));
}

} // namespace velmorant::platform::uik
