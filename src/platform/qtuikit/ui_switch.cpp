/*
 * Draws and drives three controls: a switch, a segmented control and a spinning activity
 * indicator. Each setter stores its value and calls update(), so all drawing happens in
 * paintEvent. The switch flips in tapped(). The segmented control finds the hit segment in
 * mouseReleaseEvent and keeps three per-segment lists (titles, enabled flags, optional images)
 * that are always the same length. The indicator's Qt timer advances a 12-step phase, and
 * paintEvent turns it into spoke opacities.
 */
#include "ui_switch.h"

#include "appearance.h"
#include "trace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <cmath>

namespace velmorant::platform::uik {

// The frame is fixed at 51×31, matching intrinsicContentSize. The on tint is read once from the
// shared Appearance, so later appearance changes do not reach an existing switch.
UISwitch::UISwitch(QWidget *parent)
    : UIControl(QRectF(0, 0, 51, 31), parent)
    , m_onTint(Appearance::shared().switchControl.onTintColor)
{
    setCursor(Qt::PointingHandCursor);
}

// The animated flag is ignored and the change shows at the next paint. Setting the state in code
// sends no actions; only tapped does.
void UISwitch::setOn(bool on, bool)
{
    m_on = on;
    update();
}

void UISwitch::setOnTintColor(const QColor &color)
{
    m_onTint = color;
    update();
}

void UISwitch::tapped()
{
    setOn(!m_on);
    trace(QStringLiteral("action"), m_on ? QStringLiteral("switch on") : QStringLiteral("switch off"));
    // The switch flips before actions are sent, so handlers that read isOn see the new state.
    sendActions(valueChanged | primaryActionTriggered);
}

void UISwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Worked numbers for the 51×31 frame: the track is 49×29 from (1,1), with radius 14.5. The
    // knob diameter is 26 at top 2.5. Its x is 2.5 when off and 50−26−1.5 = 22.5 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    // A disabled switch draws everything at half opacity.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    if (m_on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_onTint);
    } else {
        painter.setPen(QPen(QColor(229, 229, 234), 1.5));
        painter.setBrush(Qt::white);
    }
    painter.drawRoundedRect(track, r, r);
    const qreal d = track.height() - 3;
    const qreal x = m_on ? track.right() - d - 1.5 : track.left() + 1.5;
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, d, d));
}

// m_enabled and m_images are sized to the items, so their indices line up with m_titles. The frame
// is taken from intrinsicContentSize after the font is set.
UISegmentedControl::UISegmentedControl(const QStringList &items, QWidget *parent)
    : UIControl({}, parent)
    , m_titles(items)
    , m_enabled(items.size(), true)
    , m_images(items.size())
    , m_font(UIFont::systemFont(13))
{
    setFrame(QRectF(QPointF(0, 0), intrinsicContentSize()));
    setCursor(Qt::PointingHandCursor);
}

QString UISegmentedControl::titleForSegment(int index) const
{
    return index >= 0 && index < m_titles.size() ? m_titles[index] : QString();
}

void UISegmentedControl::setTitle(const QString &title, int index)
{
    if (index >= 0 && index < m_titles.size())
        m_titles[index] = title;
    update();
}

void UISegmentedControl::insertSegment(const QString &title, int index)
{
    // Clamping makes index −3 insert at 0 and any index past the end append. A selection at or
    // after the insertion point moves up by one and stays on the same segment. noSegment (−1) is
    // never ≥ a clamped index, so it is unchanged.
    index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
    m_titles.insert(index, title);
    m_enabled.insert(m_enabled.begin() + index, true);
    m_images.insert(m_images.begin() + index, std::nullopt);
    if (m_selected >= index)
        ++m_selected;
    update();
}

void UISegmentedControl::insertSegment(const UIImage &image, int index)
{
    index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
    // The index is clamped first so setImage targets the segment that was just inserted.
    insertSegment(QString(), index);
    setImage(image, index);
}

std::optional<UIImage> UISegmentedControl::imageForSegment(int index) const
{
    return index >= 0 && index < static_cast<int>(m_images.size()) ? m_images[index] : std::nullopt;
}

void UISegmentedControl::setImage(std::optional<UIImage> image, int index)
{
    if (index >= 0 && index < static_cast<int>(m_images.size()))
        m_images[index] = image && !image->isNull() ? std::move(image) : std::nullopt;
    update();
}

void UISegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_enabled.clear();
    m_images.clear();
    m_selected = noSegment;
    update();
}

void UISegmentedControl::setSelectedSegmentIndex(int index)
{
    // An out-of-range index clears the selection instead of being ignored.
    m_selected = (index >= 0 && index < m_titles.size()) ? index : noSegment;
    update();
}

bool UISegmentedControl::isEnabledForSegment(int index) const
{
    return index >= 0 && index < static_cast<int>(m_enabled.size()) && m_enabled[index];
}

void UISegmentedControl::setEnabledForSegment(bool enabled, int index)
{
    if (index >= 0 && index < static_cast<int>(m_enabled.size()))
        m_enabled[index] = enabled;
    update();
}

void UISegmentedControl::setSelectedSegmentTintColor(const QColor &color)
{
    m_selectedTint = color;
    update();
}

void UISegmentedControl::setTitleAttributes(const UIFont &font, const QColor &normal, const QColor &selected)
{
    m_font = font;
    m_normalColor = normal;
    m_selectedColor = selected;
    update();
}

QColor UISegmentedControl::titleColor(bool selected) const
{
    if (selected)
        return m_selectedColor.isValid() ? m_selectedColor : QColor(Qt::white);
    // Defaults: an unselected title uses tintColor, and a selected title uses white.
    return m_normalColor.isValid() ? m_normalColor : tintColor();
}

QSizeF UISegmentedControl::intrinsicContentSize() const
{
    const QFontMetricsF metrics(m_font.qfont());
    qreal widest = 0;
    for (int i = 0; i < m_titles.size(); ++i) {
        const auto &image = m_images[i];
        // The widest content sets every segment's width: the image width if there is an image,
        // otherwise the title's advance. Example: widest 40 with 3 segments gives (40+24)×3 = 192
        // by 29. With no segments it gives 24×29.
        widest = std::max(widest, image ? image->size().width() : metrics.horizontalAdvance(m_titles[i]));
    }
    return {(widest + 24) * std::max<qsizetype>(1, m_titles.size()), 29};
}

QRectF UISegmentedControl::segmentRect(int index) const
{
    // Segments split the current frame width equally, so a 192-wide frame with 3 segments gives 64
    // each and segment 2 starts at 128. The max(1, …) avoids dividing by zero when there are no
    // segments.
    const qreal w = frame().width() / std::max<qsizetype>(1, m_titles.size());
    return QRectF(index * w, 0, w, frame().height());
}

void UISegmentedControl::tapSegment(int index)
{
    // A disabled control or segment ignores the tap entirely and sends no events.
    if (!isEnabled() || !isEnabledForSegment(index))
        return;
    trace(QStringLiteral("action"), QStringLiteral("segment %1").arg(index));
    // A touchDown handler may destroy the control. The QPointer catches that before any member is
    // touched.
    QPointer<UISegmentedControl> alive(this);
    sendActions(touchDown);
    if (!alive)
        return;
    // valueChanged is sent even when the tapped segment was already selected.
    setSelectedSegmentIndex(index);
    sendActions(valueChanged | primaryActionTriggered);
}

void UISegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    // The highlight is cleared on every release. A release outside all segments sends nothing.
    setHighlighted(false);
    for (int i = 0; i < m_titles.size(); ++i) {
        if (segmentRect(i).contains(event->position())) {
            tapSegment(i);
            return;
        }
    }
}

void UISegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor();
    const QColor selectedTint = m_selectedTint.isValid() ? m_selectedTint : tint;
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // With no layer corner radius set, the outline uses radius 5.
    const qreal radius = layer().cornerRadius > 0 ? layer().cornerRadius : 5;
    painter.setPen(QPen(tint, 1));
    painter.setBrush(backgroundColor().isValid() ? backgroundColor() : QColor(Qt::transparent));
    painter.drawRoundedRect(outer, radius, radius);
    painter.setFont(m_font.qfont());
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRectF seg = segmentRect(i);
        const bool selected = i == m_selected;
        if (selected) {
            // The fill is clipped to the rounded outline so the first and last segments keep
            // rounded corners when selected.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(outer, radius, radius);
            painter.setClipPath(clip);
            painter.fillRect(seg, selectedTint);
            painter.restore();
        }
        // A divider is drawn on each segment's left edge except the first.
        if (i > 0) {
            painter.setPen(QPen(tint, 1));
            painter.drawLine(QPointF(seg.left(), outer.top()), QPointF(seg.left(), outer.bottom()));
        }
        QColor color = titleColor(selected);
        // Disabled segments, or a disabled control, draw their content at 40% of the title
        // colour's alpha.
        if (!isEnabledForSegment(i) || !isEnabled())
            color.setAlphaF(color.alphaF() * 0.4);
        drawSegmentContent(painter, i, color);
    }
}

void UISegmentedControl::drawSegmentContent(QPainter &painter, int index, const QColor &color) const
{
    const QRectF seg = segmentRect(index);
    const auto &image = imageForSegment(index);
    if (!image) {
        painter.setPen(color);
        painter.drawText(seg, Qt::AlignCenter, titleForSegment(index));
        return;
    }
    // The picture at its own size, shrunk to fit the segment less a small margin, in the middle.
    QSizeF size = image->size();
    // Images are only ever shrunk, never enlarged. A 64×29 segment leaves 56×21 of room, so a
    // 40×40 image is drawn at 21×21, centred. expandedTo keeps the room from going negative in
    // tiny segments.
    const QSizeF room = seg.size().shrunkBy(QMarginsF(4, 4, 4, 4));
    if (!size.isEmpty() && (size.width() > room.width() || size.height() > room.height()))
        size.scale(room.expandedTo(QSizeF(0, 0)), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(seg.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool original = image->renderingMode() == UIImage::RenderingMode::alwaysOriginal;
    // A picture that keeps its colours still fades with a disabled segment.
    if (original)
        painter.setOpacity(painter.opacity() * color.alphaF());
    image
        ->withRenderingMode(original ? UIImage::RenderingMode::alwaysOriginal
                                     : UIImage::RenderingMode::alwaysTemplate)
        .draw(painter, target, color);
    painter.restore();
}

UIActivityIndicatorView::UIActivityIndicatorView(Style style, QWidget *parent)
    : UIView({}, parent)
    , m_style(style)
{
    // The indicator starts hidden and only becomes visible through startAnimating.
    setFrame(QRectF(QPointF(0, 0), intrinsicContentSize()));
    setHidden(true);
}

UIActivityIndicatorView::~UIActivityIndicatorView()
{
    if (m_timer)
        killTimer(m_timer);
}

QSizeF UIActivityIndicatorView::intrinsicContentSize() const
{
    return m_style == Style::large ? QSizeF(37, 37) : QSizeF(20, 20);
}

void UIActivityIndicatorView::startAnimating()
{
    // Repeated starts are ignored, so only one timer ever runs.
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    // 12 steps of 83 ms make one turn in about a second.
    m_timer = startTimer(83);
}

void UIActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Turning hiding on while stopped hides the view at once; turning it off does not show it
    // again.
    if (hides && !m_animating)
        setHidden(true);
}

void UIActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void UIActivityIndicatorView::timerEvent(QTimerEvent *event)
{
    // Timer events from other timers on this object are ignored.
    if (event->timerId() != m_timer)
        return;
    m_step = (m_step + 1) % 12;
    update();
}

void UIActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // A 20×20 view gives outer radius 10, inner 4.5, and thickness max(2, 1.8) = 2. Lines stop
    // half a thickness short of the edge so the round caps stay inside.
    const qreal outer = std::min(width(), height()) / 2.0;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max(2.0, outer * 0.18);
    for (int i = 0; i < 12; ++i) {
        QColor color = m_color;
        // Alpha runs from 0.25 to 1 around the ring. With step 3, spoke 3 gets 0.25 and spoke 2
        // gets (2−3+12)%12 = 11, i.e. 1.0, so the brightest spoke trails the current step.
        color.setAlphaF(0.25 + 0.75 * ((i - m_step + 12) % 12) / 11.0);
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        // Spokes are 30° apart, starting at 12 o'clock and going clockwise, because y subtracts
        // the cosine.
        const qreal angle = i * M_PI / 6;
        painter.drawLine(QPointF(c.x() + inner * std::sin(angle), c.y() - inner * std::cos(angle)),
                         QPointF(c.x() + (outer - thickness / 2) * std::sin(angle),
                                 c.y() - (outer - thickness / 2) * std::cos(angle)));
    }
}

} // namespace velmorant::platform::uik
