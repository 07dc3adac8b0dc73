#include "ui_refresh_control.h"

#include "trace.h"
#include "ui_scroll_view.h"
#include "ui_switch.h"

namespace velmorant::platform::uik {

UIRefreshControl::UIRefreshControl(QWidget *parent)
    : UIControl(QRectF(0, 0, 0, stripHeight), parent)
    , m_spinner(new UIActivityIndicatorView(UIActivityIndicatorView::Style::medium))
{
    UIView::addSubview(m_spinner);
    m_spinner->setUserInteractionEnabled(false);
    setPullDistance(0);
}

void UIRefreshControl::beginRefreshing()
{
    setRefreshing(true);
}

void UIRefreshControl::endRefreshing()
{
    setRefreshing(false);
}

void UIRefreshControl::setRefreshing(bool refreshing)
{
    assertMainThread();
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    trace(QStringLiteral("refresh"), refreshing ? QStringLiteral("begin") : QStringLiteral("end"));
    if (refreshing) {
        m_spinner->setAlpha(1);
        m_spinner->startAnimating();
    } else {
        m_spinner->stopAnimating();
    }
    // The scroll view makes room for the spinner, or gives it back; it reports the new pull distance.
    if (UIScrollView *scroll = scrollView())
        scroll->refreshingChanged();
}

void UIRefreshControl::setPullDistance(qreal distance)
{
    if (m_refreshing)
        return;
    // A pull shows the spinner standing still, fuller as the pull nears the threshold.
    m_spinner->setAlpha(std::clamp(distance / pullThreshold, 0.0, 1.0));
    m_spinner->setHidden(distance <= 0);
}

void UIRefreshControl::layoutSubviews()
{
    const QSizeF size = m_spinner->intrinsicContentSize();
    m_spinner->setFrame(
        QRectF(QPointF((frame().width() - size.width()) / 2, (stripHeight - size.height()) / 2), size));
}

UIScrollView *UIRefreshControl::scrollView() const
{
    return qobject_cast<UIScrollView *>(parentWidget());
}

} // namespace velmorant::platform::uik
