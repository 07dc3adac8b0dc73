/*
 * Implements a segmented control whose selection, when unselectable, clears on a second tap of the
 * selected segment. Per-segment tints come from a disabled tint, per-segment overrides and the
 * control tint. colorSegmentWithIndex caches them in an applied map, which paintEvent reads while
 * drawing the whole control itself. touchesEnded first lets a tap select another segment, then
 * clears the selection if the tap left it unchanged.
 */
#include "ui_segmented_control_unselectable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace velmorant {

// Built from a storyboard, the control starts unselectable; built from code, it does not.
UISegmentedControlUnselectable::UISegmentedControlUnselectable(const QStringList &items, bool fromStoryboard,
                                                               QWidget *parent)
    : uik::UISegmentedControl(items, parent)
    , m_unselectable(fromStoryboard)
{
}

void UISegmentedControlUnselectable::setIsUnselectable(bool unselectable)
{
    m_unselectable = unselectable;
    // Turning unselectability off must not leave an empty selection, so the first segment is
    // chosen when one exists.
    if (!unselectable && selectedSegmentIndex() == noSegment && numberOfSegments() > 0)
        uik::UISegmentedControl::setSelectedSegmentIndex(0);
}

void UISegmentedControlUnselectable::setSelectedSegmentIndex(int index)
{
    // While a selection is required, a request for no segment falls back to segment 0; with no
    // segments, noSegment stays.
    if (index == noSegment && !m_unselectable)
        index = numberOfSegments() > 0 ? 0 : noSegment;
    uik::UISegmentedControl::setSelectedSegmentIndex(index);
}

void UISegmentedControlUnselectable::setEnabledForSegment(bool enabled, int index)
{
    uik::UISegmentedControl::setEnabledForSegment(enabled, index);
    colorSegmentWithIndex(index);
}

void UISegmentedControlUnselectable::setTintColorForSegment(const QColor &color, int index)
{
    // The map is made on first use; while it is absent, colorSegmentWithIndex knows no per-segment
    // tint was set.
    if (!m_segmentTints)
        m_segmentTints.emplace();
    (*m_segmentTints)[index] = color;
    colorSegmentWithIndex(index);
}

QColor UISegmentedControlUnselectable::getTintColorForSegmentAtIndex(int index) const
{
    // Order: a disabled segment takes the disabled tint first, then the segment's own tint, then
    // the control tint.
    if (m_disabledTint.isValid() && !isEnabledForSegment(index))
        return m_disabledTint;
    if (m_segmentTints) {
        const auto it = m_segmentTints->find(index);
        if (it != m_segmentTints->end())
            return it->second;
    }
    return tintColor();
}

void UISegmentedControlUnselectable::colorSegmentWithIndex(int index)
{
    // With neither source set, nothing is cached and painting falls back to the selection tint.
    if (!m_segmentTints && !m_disabledTint.isValid())
        return;
    if (index < 0 || index >= numberOfSegments())
        return;
    m_applied[index] = getTintColorForSegmentAtIndex(index);
    update();
}

QColor UISegmentedControlUnselectable::appliedTintForSegment(int index) const
{
    const auto it = m_applied.find(index);
    return it == m_applied.end() ? QColor() : it->second;
}

void UISegmentedControlUnselectable::touchesEnded(const QPointF &location)
{
    bool hitDisabled = false;
    if (m_unselectable) {
        // A tap inside a disabled segment blocks the clearing below.
        for (int i = 0; i < numberOfSegments() && !hitDisabled; ++i)
            hitDisabled = !isEnabledForSegment(i) && segmentRect(i).contains(location);
    }
    const int before = selectedSegmentIndex();
    // What the platform does with the touch: a tap on another enabled segment selects it.
    QPointer<UISegmentedControlUnselectable> alive(this);
    if (isEnabled() && QRectF(rect()).contains(location)) {
        for (int i = 0; i < numberOfSegments(); ++i) {
            if (segmentRect(i).contains(location)) {
                if (i != before)
                    tapSegment(i);
                break;
            }
        }
    }
    if (!alive)
        return;
    // Example: with segment 2 selected, tapping it again leaves the index at 2, so it becomes
    // noSegment and valueChanged is sent. A tap on segment 1 instead selects 1 and clears nothing.
    if (!hitDisabled && m_unselectable && QRectF(rect()).contains(location)
        && selectedSegmentIndex() == before && before != noSegment) {
        setSelectedSegmentIndex(noSegment);
        sendActions(valueChanged);
    }
}

void UISegmentedControlUnselectable::mouseReleaseEvent(QMouseEvent *event)
{
    setHighlighted(false);
    touchesEnded(event->position());
}

void UISegmentedControlUnselectable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor();
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = layer().cornerRadius > 0 ? layer().cornerRadius : 5;
    QPainterPath clip;
    clip.addRoundedRect(outer, radius, radius);
    painter.setPen(QPen(tint, 1));
    painter.setBrush(backgroundColor().isValid() ? backgroundColor() : QColor(Qt::transparent));
    painter.drawPath(clip);
    painter.setFont(titleFont().qfont());
    for (int i = 0; i < numberOfSegments(); ++i) {
        const QRectF seg = segmentRect(i);
        QColor segmentTint = appliedTintForSegment(i);
        if (!segmentTint.isValid())
            segmentTint = selectedSegmentTintColor().isValid() ? selectedSegmentTintColor() : tint;
        const bool selected = i == selectedSegmentIndex();
        if (selected) {
            painter.save();
            painter.setClipPath(clip);
            painter.fillRect(seg, segmentTint);
            painter.restore();
        }
        if (i > 0) {
            painter.setPen(QPen(tint, 1));
            painter.drawLine(QPointF(seg.left(), outer.top()), QPointF(seg.left(), outer.bottom()));
        }
        QColor color = selected ? titleColor(true) : segmentTint;
        // Disabled segments without an applied tint are drawn at 40% of their colour's alpha.
        if (!isEnabledForSegment(i) && !appliedTintForSegment(i).isValid())
            color.setAlphaF(color.alphaF() * 0.4f);
        drawSegmentContent(painter, i, color);
    }
}

} // namespace velmorant
