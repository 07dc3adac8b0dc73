#pragma once

#include "ui_view.h"

namespace velmorant::platform::uik {

/// Lays its arranged subviews out in a row or a column; hidden ones take no room.
class UIStackView : public UIView
{
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };
    enum class Distribution { fill, fillEqually, equalSpacing };
    enum class Alignment { fill, leading, center, trailing };

    explicit UIStackView(const QRectF &frame = {}, QWidget *parent = nullptr);

    Axis axis() const { return m_axis; }
    void setAxis(Axis axis);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    Distribution distribution() const { return m_distribution; }
    void setDistribution(Distribution distribution);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);

    void addArrangedSubview(UIView *view);
    void insertArrangedSubview(UIView *view, int index);
    /// Stops arranging the view; it stays a subview, as on the phone.
    void removeArrangedSubview(UIView *view);
    std::vector<UIView *> arrangedSubviews() const;

    void layoutSubviews() override;
    QSizeF intrinsicContentSize() const override;

private:
    void relayout();
    Axis m_axis = Axis::horizontal;
    qreal m_spacing = 0;
    Distribution m_distribution = Distribution::fill;
    Alignment m_alignment = Alignment::fill;
    std::vector<QPointer<UIView>> m_arranged;
};

} // namespace velmorant::platform::uik
