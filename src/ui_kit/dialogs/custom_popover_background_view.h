#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"

namespace velmorant {

namespace uik = platform::uik;

/// A popover frame drawn from images: a stretchable background and an arrow on one edge. Main thread only.
class CustomPopoverBackgroundView : public uik::UIView
{
    Q_OBJECT
public:
    enum class ArrowDirection { unknown, up, down, left, right };

    static constexpr qreal arrowBase = 35;
    static constexpr qreal arrowHeight = 19;
    static constexpr qreal contentInset = 8;

    /// Where the background and the arrow go in a frame of that size.
    struct Frames
    {
        QRectF background;
        QRectF arrow;
    };
    static Frames framesFor(const QSizeF &size, ArrowDirection direction, qreal arrowOffset);

    explicit CustomPopoverBackgroundView(const QRectF &frame = {});

    qreal arrowOffset() const { return m_arrowOffset; }
    void setArrowOffset(qreal offset);
    ArrowDirection arrowDirection() const { return m_arrowDirection; }
    void setArrowDirection(ArrowDirection direction);

    uik::UIImageView *popoverBackgroundImageView() const { return m_background; }
    uik::UIImageView *arrowImageView() const { return m_arrow; }

protected:
    void layoutSubviews() override;

private:
    qreal m_arrowOffset = 0;
    ArrowDirection m_arrowDirection = ArrowDirection::unknown;
    uik::UIImageView *m_background = nullptr;
    uik::UIImageView *m_arrow = nullptr;
};

} // namespace velmorant
