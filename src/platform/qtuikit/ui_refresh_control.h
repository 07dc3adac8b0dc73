#pragma once

#include "ui_control.h"

namespace velmorant::platform::uik {

class UIActivityIndicatorView;
class UIScrollView;

/// Pull to refresh. Attached to a scroll view (`UIScrollView::setRefreshControl`, which tables and
/// collections inherit), it waits above the content. A user who drags the content down past `pullThreshold`
/// and lets go starts the refreshing, which sends valueChanged; the owner ends it when the work is done.
/// While it refreshes its spinner turns and the content stays pulled down far enough to show it. Main
/// thread only.
class UIRefreshControl : public UIControl
{
    Q_OBJECT
public:
    /// The height of the strip above the content, which a pull of this length reveals whole.
    static constexpr qreal stripHeight = 60;
    /// How far the content must be pulled down for a refresh.
    static constexpr qreal pullThreshold = stripHeight;

    explicit UIRefreshControl(QWidget *parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    /// Shows the refreshing state without a user's pull, so it sends nothing.
    void beginRefreshing();
    void endRefreshing();

    /// The spinner that shows the state.
    UIActivityIndicatorView *activityIndicator() const { return m_spinner; }

    void layoutSubviews() override;

private:
    friend class UIScrollView;
    /// Called by the scroll view when the content moves: how far it lies below its rest position.
    void setPullDistance(qreal distance);
    void setRefreshing(bool refreshing);
    UIScrollView *scrollView() const;

    UIActivityIndicatorView *m_spinner;
    bool m_refreshing = false;
};

} // namespace velmorant::platform::uik
