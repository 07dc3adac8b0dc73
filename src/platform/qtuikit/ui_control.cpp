/*
 * Implements the basic interactive views: a control that stores actions keyed by event bits and
 * dispatches them on mouse input, a text label, an image view and a button built on the control.
 * UIControl tracks a press in event(), and hands the drag to an enclosing scroll view once it
 * moves far enough; otherwise the normal mouse handlers highlight it and send touchDown, then a
 * tap or touchUpOutside. Its enabled, highlighted and selected flags combine into a state bitmask.
 * UIButton looks its title, colour, image and background up per state, falling back through
 * simpler states, lays the image and title out as one centred group, and fades the parts that have
 * no disabled look of their own.
 */
#include "ui_control.h"

#include "appearance.h"
#include "attributed_label_lines.h"
#include "label_lines.h"
#include "trace.h"
#include "ui_scroll_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace velmorant::platform::uik {

UIControl::UIControl(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
}

// Ids come from an ever-increasing counter, so each registration gets a new id. With a null owner
// the entry has no owner kind and runs until removed; with one, sendActions skips it once qOwner
// no longer holds the owner.
UIControl::ActionId UIControl::addAction(unsigned events, Action action, const QObject *owner)
{
    Entry entry {m_nextId++, events, std::move(action), owner, {}, Entry::OwnerKind::none};
    if (owner)
        entry.ownerKind = Entry::OwnerKind::qobject;
    m_actions.push_back(std::move(entry));
    return m_actions.back().id;
}

// sendActions skips this entry once the weak owner has expired, without removing it from the list.
UIControl::ActionId UIControl::addAction(unsigned events, Action action, std::weak_ptr<const void> owner)
{
    Entry entry {m_nextId++, events, std::move(action), nullptr, std::move(owner), Entry::OwnerKind::shared};
    m_actions.push_back(std::move(entry));
    return m_actions.back().id;
}

// Removes every entry carrying this id; an unknown id leaves the list unchanged.
void UIControl::removeAction(ActionId id)
{
    m_actions.erase(
        std::remove_if(m_actions.begin(), m_actions.end(), [id](const Entry &e) { return e.id == id; }),
        m_actions.end());
}

void UIControl::removeAllActions()
{
    m_actions.clear();
}

void UIControl::sendActions(unsigned events)
{
    assertMainThread();
    // An action may add or remove actions, or release this control's screen: run the ones registered
    // now, from a copy, and stop when the control goes.
    const auto actions = m_actions;
    // The QPointer reads null once this control is destroyed, so the loop stops before touching
    // it; the copied list stays valid whatever the actions do to m_actions.
    QPointer<UIControl> alive(this);
    for (const Entry &entry : actions) {
        if (!alive)
            return;
        // An entry matches when it shares any bit with the events, so an action registered for
        // both touchUpInside and primaryActionTriggered runs once per tap, not twice.
        if (!(entry.events & events) || !entry.action)
            continue;
        if (entry.ownerKind == Entry::OwnerKind::qobject && !entry.qOwner)
            continue;
        if (entry.ownerKind == Entry::OwnerKind::shared && entry.owner.expired())
            continue;
        entry.action(*this);
    }
}

bool UIControl::hasActions(unsigned events) const
{
    // Uses the same event match as sendActions but ignores owners, so it can report an action
    // whose owner is already gone.
    return std::any_of(m_actions.begin(), m_actions.end(),
                       [events](const Entry &entry) { return (entry.events & events) && entry.action; });
}

void UIControl::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    update();
}

void UIControl::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void UIControl::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

unsigned UIControl::state() const
{
    // Flags combine: a disabled, selected control reports disabled | selected, which the button's
    // per-state lookups rely on.
    unsigned s = normal;
    if (!isEnabled())
        s |= disabled;
    if (m_highlighted)
        s |= highlighted;
    if (m_selected)
        s |= selected;
    return s;
}

void UIControl::tapped()
{
    sendActions(touchUpInside | primaryActionTriggered);
}

bool UIControl::event(QEvent *event)
{
    // Runs before UIView::event dispatches to the mouse handlers, so it can claim moves and
    // releases first.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Tracking only starts for an enabled control; the start point is what the scroll view
        // later scrolls from.
        if (mouse->button() == Qt::LeftButton && isEnabled()) {
            m_touch = Touch::tracking;
            m_touchStart = mouse->position();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        UIScrollView *scroll = nullptr;
        // A drag past the threshold inside a scroll view becomes a scroll: the highlight goes and
        // the scroll view takes over from the press point in its own coordinates.
        if (m_touch == Touch::tracking && (mouse->buttons() & Qt::LeftButton)
            && UIScrollView::isDrag(mouse->position() - m_touchStart)
            && (scroll = UIScrollView::enclosing(*this))) {
            m_touch = Touch::handedOver;
            setHighlighted(false);
            scroll->takeOverDrag(mapTo(scroll, m_touchStart));
        }
        if (m_touch == Touch::handedOver) {
            // Ignored, the move goes on to the parents, up to the scroll view.
            event->ignore();
            return false;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // std::exchange resets tracking in every case; after a handover the release is ignored, so
        // mouseReleaseEvent never runs and no tap or touchUpOutside is sent.
        if (std::exchange(m_touch, Touch::none) == Touch::handedOver) {
            event->ignore();
            return false;
        }
        break;
    default:
        break;
    }
    return UIView::event(event);
}

void UIControl::touchesCancelled()
{
    // Leaves the control unhighlighted and untracked, so a later move or release is treated as an
    // ordinary one.
    m_touch = Touch::none;
    setHighlighted(false);
}

void UIControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setHighlighted(true);
    sendActions(touchDown);
    event->accept();
}

void UIControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setHighlighted(false);
    // The position is local, so rect() is the control's own area: releasing inside counts as a
    // tap, releasing after sliding off sends touchUpOutside instead.
    if (rect().contains(event->position().toPoint()))
        tapped();
    else
        sendActions(touchUpOutside);
}

UILabel::UILabel(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
    , m_font(Appearance::shared().defaultFont)
    , m_color(Appearance::shared().labelColor)
{
    // Clicks pass through the label to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UILabel::setText(const QString &text)
{
    m_text = text;
    // Plain text drops any attributed text, so painting and sizing go back to the plain path.
    m_attributed.reset();
    update();
}

void UILabel::setFont(const UIFont &font)
{
    m_font = font;
    update();
}

void UILabel::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void UILabel::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void UILabel::setNumberOfLines(int lines)
{
    // Negative counts become 0; a count of 1 selects the single-line, non-wrapping path everywhere
    // below.
    m_lines = std::max(0, lines);
    update();
}

int UILabel::textFlags() const
{
    // Text is always centred vertically; only a one-line label skips word wrapping.
    return int(m_alignment | Qt::AlignVCenter) | (m_lines == 1 ? Qt::TextSingleLine : Qt::TextWordWrap);
}

QSizeF UILabel::intrinsicContentSize() const
{
    // A single line is measured against a huge width so it never wraps; otherwise the current
    // width is used, at least 1 so a zero-width frame still measures.
    return sizeThatFits(QSizeF(m_lines == 1 ? 1e6 : std::max<qreal>(frame().width(), 1), 1e6));
}

QSizeF UILabel::sizeThatFits(const QSizeF &size) const
{
    // Attributed text takes precedence; m_text then only mirrors its string.
    if (m_attributed)
        return attributedSizeThatFits(size);
    const QFontMetricsF metrics(m_font.qfont());
    if (m_text.isEmpty())
        return {0, 0};
    if (m_lines == 1)
        return {std::ceil(metrics.horizontalAdvance(m_text)), std::ceil(metrics.height())};
    const LabelLines lines(m_text, m_font.qfont(), size.width(), m_lines);
    return {std::ceil(lines.width()), std::ceil(lines.height())};
}

void UILabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    if (m_text.isEmpty())
        return;
    if (m_attributed) {
        paintAttributed(painter);
        return;
    }
    QFont font = m_font.qfont();
    const QRectF r(rect());
    // Shrinks the pixel size in proportion to the overflow: text 200 wide in a 100-wide label at
    // pixel size 20 is drawn at size 10.
    if (m_adjusts && m_lines == 1) {
        const qreal width = QFontMetricsF(font).horizontalAdvance(m_text);
        if (width > r.width() && width > 0)
            font.setPixelSize(std::max(1, int(font.pixelSize() * r.width() / width)));
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(font);
    if (m_lines == 1)
        painter.drawText(r, textFlags(), metrics.elidedText(m_text, Qt::ElideRight, r.width()));
    else
        LabelLines::fitting(m_text, font, r, m_lines).draw(painter, r, m_alignment);
}

void UILabel::setAttributedText(std::optional<AttributedText> text)
{
    // Keeping m_text as the attributed string lets the isEmpty checks in painting and sizing cover
    // both kinds of text.
    m_text = text ? text->string() : QString();
    m_attributed = std::move(text);
    update();
}

QSizeF UILabel::attributedSizeThatFits(const QSizeF &size) const
{
    if (m_text.isEmpty())
        return {0, 0};
    // Without wrapping no width is passed, so the document lays the text out on unbroken lines.
    const bool wraps = m_lines != 1;
    const auto document = m_attributed->document(
        m_font, m_color, m_alignment, wraps ? std::optional<qreal>(size.width()) : std::nullopt, wraps);
    return {std::ceil(document->idealWidth()), std::ceil(heightOfLines(*document, m_lines))};
}

void UILabel::paintAttributed(QPainter &painter) const
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    AttributedLabelLines(*m_attributed, m_font, m_color, m_alignment, QRectF(rect()), m_lines).draw(painter);
}

UIImageView::UIImageView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    // An image view takes no input, so touches reach the views behind it.
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(const UIImage &image, QWidget *parent)
    : UIView(QRectF(QPointF(0, 0), image.size()), parent)
    , m_image(image)
{
    setUserInteractionEnabled(false);
}

void UIImageView::setImage(std::optional<UIImage> image)
{
    m_image = std::move(image);
    update();
}

void UIImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QSizeF UIImageView::intrinsicContentSize() const
{
    // Reports -1 by -1 when there is no image.
    return m_image ? m_image->size() : QSizeF(-1, -1);
}

QRectF UIImageView::imageRect() const
{
    const QRectF r = bounds();
    // Without an image, or with an empty one, the whole bounds are used, which also keeps the
    // aspect modes from dividing by zero.
    if (!m_image || m_image->size().isEmpty())
        return r;
    const QSizeF s = m_image->size();
    switch (m_mode) {
    case ContentMode::scaleToFill:
        return r;
    case ContentMode::center:
        return QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
        // Bounds 100x50 and an image 200x200 give fx 0.5 and fy 0.25: fit takes 0.25, a 50x50
        // image at x 25; fill takes 0.5, a 100x100 image at y -25.
        const qreal fx = r.width() / s.width(), fy = r.height() / s.height();
        const qreal f = m_mode == ContentMode::scaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        const QSizeF scaled(s.width() * f, s.height() * f);
        return QRectF(r.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    }
    }
    return r;
}

void UIImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    if (!m_image)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Aspect fill can reach past the bounds, so it is always clipped; other modes only when the
    // layer masks to bounds.
    if (m_mode == ContentMode::scaleAspectFill || layer().masksToBounds)
        painter.setClipRect(rect());
    m_image->draw(painter, imageRect(), tintColor());
}

UIButton::UIButton(ButtonType type, QWidget *parent)
    : UIControl({}, parent)
    , m_type(type)
    , m_font(UIFont::systemFont(15))
{
    setCursor(Qt::PointingHandCursor);
}

// A disabled, highlighted, selected button tries disabled | highlighted | selected, then disabled
// | selected, then disabled, then normal; the first value found wins.
template<typename T> std::optional<T> UIButton::forState(const std::map<unsigned, T> &values, unsigned state)
{
    // UIKit falls back to the normal state's value; disabled wins over highlighted here too.
    for (unsigned s : {state, state & ~unsigned(highlighted), state & unsigned(disabled), unsigned(normal)}) {
        auto it = values.find(s);
        if (it != values.end())
            return it->second;
    }
    return std::nullopt;
}

QString UIButton::titleForState(unsigned s) const
{
    // Reads only the exact state, with no fallback, unlike the current* getters.
    auto it = m_titles.find(s);
    return it == m_titles.end() ? QString() : it->second;
}

QString UIButton::currentTitle() const
{
    return forState(m_titles, state()).value_or(QString());
}

QColor UIButton::titleColorForState(unsigned s) const
{
    auto it = m_titleColors.find(s);
    return it == m_titleColors.end() ? QColor() : it->second;
}

QColor UIButton::currentTitleColor() const
{
    if (auto color = forState(m_titleColors, state()))
        return *color;
    // Without any colour set, a system button takes its tint and others white, at alpha 0.35 when
    // disabled or 0.2 when a system button is highlighted.
    QColor color = m_type == ButtonType::system ? tintColor() : QColor(Qt::white);
    if (!isEnabled())
        color.setAlphaF(0.35);
    else if (isHighlighted() && m_type == ButtonType::system)
        color.setAlphaF(0.2);
    return color;
}

std::optional<UIImage> UIButton::imageForState(unsigned s) const
{
    auto it = m_images.find(s);
    return it == m_images.end() ? std::nullopt : std::optional<UIImage>(it->second);
}

std::optional<UIImage> UIButton::currentImage() const
{
    return forState(m_images, state());
}

std::optional<UIImage> UIButton::backgroundImageForState(unsigned s) const
{
    auto it = m_backgrounds.find(s);
    return it == m_backgrounds.end() ? std::nullopt : std::optional<UIImage>(it->second);
}

std::optional<UIImage> UIButton::currentBackgroundImage() const
{
    return forState(m_backgrounds, state());
}

void UIButton::setTitle(const QString &title, unsigned s)
{
    // Only a null string erases; an empty string is stored and hides any fallback title for that
    // state.
    if (title.isNull())
        m_titles.erase(s);
    else
        m_titles[s] = title;
    update();
}

void UIButton::setTitleColor(const QColor &color, unsigned s)
{
    // An invalid colour erases the state's entry, so the state falls back again.
    if (color.isValid())
        m_titleColors[s] = color;
    else
        m_titleColors.erase(s);
    update();
}

void UIButton::setImage(std::optional<UIImage> image, unsigned s)
{
    if (image)
        m_images[s] = *image;
    else
        m_images.erase(s);
    update();
}

void UIButton::setBackgroundImage(std::optional<UIImage> image, unsigned s)
{
    if (image)
        m_backgrounds[s] = *image;
    else
        m_backgrounds.erase(s);
    update();
}

void UIButton::setTitleFont(const UIFont &font)
{
    m_font = font;
    update();
}

void UIButton::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    update();
}

UIFont UIButton::displayedTitleFont() const
{
    if (!m_adjustsFontSize)
        return m_font;
    // Room for the title is the inset content width less the image and the title insets.
    const qreal room = m_contentInsets.inset(bounds()).width() - imageSize().width() - m_titleInsets.left
        - m_titleInsets.right;
    const qreal width = titleSize(m_font).width();
    // Also returns the plain font for a zero-width title, which keeps the division below away from
    // zero.
    if (width <= room || width <= 0)
        return m_font;
    // Whole sizes only, rounded down, so that the smaller title surely fits.
    return m_font.withSize(
        std::max<qreal>(1, std::floor(m_font.pointSize() * std::max<qreal>(room, 0) / width)));
}

void UIButton::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    update();
}

void UIButton::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    update();
}

void UIButton::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    update();
}

void UIButton::setSemanticContentAttribute(SemanticContentAttribute attribute)
{
    m_semanticContentAttribute = attribute;
    update();
}

QSizeF UIButton::titleSize() const
{
    return titleSize(displayedTitleFont());
}

QSizeF UIButton::titleSize(const UIFont &font) const
{
    const QString title = currentTitle();
    if (title.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(font.qfont());
    return {std::ceil(metrics.horizontalAdvance(title)), std::ceil(metrics.height())};
}

QSizeF UIButton::imageSize() const
{
    const auto image = currentImage();
    return image ? image->size() : QSizeF(0, 0);
}

QRectF UIButton::imageRect() const
{
    // Image and title are centred together as one group: content centred at x 50 with an image 20
    // wide and a title 60 wide puts the group at 10, the image at 10 and the title at 30.
    const QRectF content = m_contentInsets.inset(bounds());
    const QSizeF is = imageSize(), ts = titleSize();
    const qreal left = content.center().x() - (is.width() + ts.width()) / 2;
    // With forceRightToLeft the image follows the title, so in that example the title sits at 10
    // and the image at 70.
    const qreal after = imageTrailsTitle() ? ts.width() : 0;
    // An inset shifts the image by half the difference of its opposite sides, keeping the group
    // centred.
    const qreal x = left + after + (m_imageInsets.left - m_imageInsets.right) / 2;
    const qreal y = content.center().y() - is.height() / 2 + (m_imageInsets.top - m_imageInsets.bottom) / 2;
    return QRectF(x, y, is.width(), is.height());
}

QRectF UIButton::titleRect() const
{
    const QRectF content = m_contentInsets.inset(bounds());
    const QSizeF is = imageSize(), ts = titleSize();
    const qreal left = content.center().x() - (is.width() + ts.width()) / 2;
    // Mirrors imageRect: the title starts after the image unless the image trails it.
    const qreal after = imageTrailsTitle() ? 0 : is.width();
    const qreal x = left + after + (m_titleInsets.left - m_titleInsets.right) / 2;
    const qreal y = content.center().y() - ts.height() / 2 + (m_titleInsets.top - m_titleInsets.bottom) / 2;
    return QRectF(x, y, ts.width(), ts.height());
}

bool UIButton::imageTrailsTitle() const
{
    return m_semanticContentAttribute == SemanticContentAttribute::forceRightToLeft;
}

QSizeF UIButton::intrinsicContentSize() const
{
    // The size the whole title asks for, whatever it is shrunk to in the present frame.
    const QSizeF is = imageSize(), ts = titleSize(m_font);
    QSizeF size(is.width() + ts.width() + m_contentInsets.left + m_contentInsets.right,
                std::max(is.height(), ts.height()) + m_contentInsets.top + m_contentInsets.bottom);
    // A system button with no content insets is at least 30 high; a background image widens the
    // size to its own.
    if (m_type == ButtonType::system && m_contentInsets == EdgeInsets {})
        size.setHeight(std::max<qreal>(size.height(), 30));
    if (auto background = currentBackgroundImage())
        size = size.expandedTo(background->size());
    return size;
}

template<typename T> bool UIButton::hasDisabledValue(const std::map<unsigned, T> &values, unsigned state)
{
    // Tries the same candidates as forState except normal, and only counts one that carries the
    // disabled bit, telling whether a part has its own disabled look.
    for (unsigned s : {state, state & ~unsigned(highlighted), state & unsigned(disabled)}) {
        if ((s & disabled) && values.contains(s))
            return true;
    }
    return false;
}

void UIButton::changeEvent(QEvent *event)
{
    UIControl::changeEvent(event);
    // Enabling or disabling changes the state and with it every per-state value, so the button
    // repaints.
    if (event->type() == QEvent::EnabledChange)
        setNeedsDisplay();
}

void UIButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button looks it, as the phone dims it: whatever has no look of its own for the disabled
    // state (its ground, a picture or a title colour given for that state) is drawn faded, and it casts
    // no shadow.
    const unsigned s = state();
    const bool dims = !isEnabled();
    const auto faded = [dims](bool ownLook) {
        return dims && !ownLook ? disabledOpacity : 1.0;
    };
    // The plain background follows the same fading as the parts without a disabled look of their
    // own.
    painter.setOpacity(faded(false));
    paintBackground(painter);
    if (auto background = currentBackgroundImage()) {
        painter.setOpacity(faded(hasDisabledValue(m_backgrounds, s)));
        background->draw(painter, QRectF(rect()));
    }
    // A highlighted custom button draws its image and title at 0.7 opacity; a system button dims
    // through its title colour instead.
    const qreal pressed = isHighlighted() && m_type == ButtonType::custom ? 0.7 : 1.0;
    if (auto image = currentImage()) {
        painter.setOpacity(pressed * faded(hasDisabledValue(m_images, s)));
        image->draw(painter, imageRect(), tintColor());
    }
    const QString title = currentTitle();
    if (!title.isEmpty()) {
        // Without any title colour the button's own default already fades when disabled.
        painter.setOpacity(pressed * faded(m_titleColors.empty() || hasDisabledValue(m_titleColors, s)));
        painter.setFont(displayedTitleFont().qfont());
        painter.setPen(currentTitleColor());
        painter.drawText(titleRect().adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, title);
    }
}

} // namespace velmorant::platform::uik
