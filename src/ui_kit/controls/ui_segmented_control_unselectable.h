#pragma once

#include "platform/qtuikit/ui_switch.h"

#include <map>

namespace velmorant {

namespace uik = platform::uik;

/// A segmented control whose selection may be cleared by tapping the selected segment again, and whose
/// segments may be tinted one by one (with a tint for disabled segments). Hit-testing uses the control's
/// own segment rectangles.
class UISegmentedControlUnselectable : public uik::UISegmentedControl
{
    Q_OBJECT
public:
    /// From code the control starts selectable as usual; from the storyboard it starts unselectable.
    explicit UISegmentedControlUnselectable(const QStringList &items = {}, bool fromStoryboard = false,
                                            QWidget *parent = nullptr);

    bool isUnselectable() const { return m_unselectable; }
    /// Turning it off while nothing is selected selects the first segment, when there is one.
    void setIsUnselectable(bool unselectable);
    /// -1 is kept only while the control is unselectable; otherwise it becomes 0 (or stays -1 without
    /// segments).
    void setSelectedSegmentIndex(int index) override;
    void setEnabledForSegment(bool enabled, int index) override;

    QColor disabledStateTintColor() const { return m_disabledTint; }
    void setDisabledStateTintColor(const QColor &color) { m_disabledTint = color; }
    void setTintColorForSegment(const QColor &color, int index);
    /// The disabled tint for a disabled segment when there is one; else the segment's own colour, else
    /// the control's tint.
    QColor getTintColorForSegmentAtIndex(int index) const;
    /// Applies the segment's tint; nothing while no segment colour and no disabled tint were ever set.
    void colorSegmentWithIndex(int index);
    /// The tint the segment is drawn in (invalid: the control's tint).
    QColor appliedTintForSegment(int index) const;

    /// The end of a touch at the location (the control's coordinates): what a tap there does, including
    /// clearing the selection when the selected segment is tapped again.
    void touchesEnded(const QPointF &location);
    /// The rectangle of the segment, in the control's coordinates.
    QRectF rectForSegment(int index) const { return segmentRect(index); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_unselectable = false;
    QColor m_disabledTint;
    std::optional<std::map<int, QColor>> m_segmentTints; // made on first use
    std::map<int, QColor> m_applied;
};

} // namespace velmorant
