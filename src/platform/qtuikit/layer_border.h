#pragma once

#include <QWidget>

namespace velmorant::platform::uik {

class UIView;

/// Draws a view's layer border over everything the view shows: its own content, its sublayers and its
/// subviews, as a layer's border lies above its contents and sublayers. The view's own paint comes before
/// its children's, so the border is a child widget kept on top of the view's other children, covering the
/// view, that every touch passes through. The view makes it when its border first shows and owns it.
class LayerBorder : public QWidget
{
    Q_OBJECT
public:
    explicit LayerBorder(UIView &view);
    /// Covers the view, shows while the view's layer has a border to draw, and stays above the view's
    /// other children.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watchChild(QObject *child);

    /// The parent: alive as long as this widget is.
    UIView &m_view;
};

} // namespace velmorant::platform::uik
