#pragma once

#include <QPointer>
#include <QWidget>

namespace velmorant::platform::uik {

class UIView;

/// Draws the parts of a view's sublayers that reach beyond its bounds (a border around a picture), which
/// the view's own widget cannot: a widget in the superview right under the view, covering what the
/// sublayers cover outside it, that every touch passes through. It follows the view's moves, size,
/// visibility, stacking and superview. The view owns it.
class SublayerOverflow : public QWidget
{
    Q_OBJECT
public:
    explicit SublayerOverflow(UIView &view);
    /// Places (or hides) the widget after the view or its sublayers changed.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<UIView> m_view;
};

} // namespace velmorant::platform::uik
