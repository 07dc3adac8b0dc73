#pragma once

#include "best_time_model.h"
#include "platform/qtuikit/grid_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "ui_kit/feature/feature_view_controller.h"

#include <QPointer>
#include <memory>

namespace velmorant {

class DashboardManager;

/// The best-time-to-post tab: the hour of today a post is likely to do best, the week by parts of the day
/// and the week by hours, shaded under a legend of five shades. Its statistics and grids come from a
/// `BestTimeModel`; the first appearance runs the refresh flow and, when no post has been downloaded yet,
/// downloads first. Main thread only.
class BestTimeViewController : public FeatureViewController
{
public:
    UIK_CLASS_NAME("BestTimeViewController")

    BestTimeViewController();

    const std::shared_ptr<BestTimeModel> &model() const { return m_model; }
    bool shouldBeLoaded() const { return m_shouldBeLoaded; }

    platform::uik::UIScrollView *scrollView() const { return m_scrollView; }
    platform::uik::UILabel *textLabel() const { return m_textLabel; }
    platform::uik::GridView *legendView() const { return m_legendView; }
    platform::uik::GridView *dayPartTableView() const { return m_dayPartTableView; }
    platform::uik::GridView *timeTableView() const { return m_timeTableView; }

    /// The model's, with the screen's platform.
    void loadDataWithCompletionHandler(BestTimeModel::Completion completion);
    QString getBestHourText() const { return m_model->getBestHourText(); }
    void setupChart(platform::uik::GridView &grid);
    void setupLegend(platform::uik::GridView &grid);
    /// Reloads the grids, writes the best-hour sentence and reports the content as loaded.
    void showData();

    void getData() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::weak_ptr<BestTimeViewController> weakSelf();
    DashboardManager &dashboardManager() const;
    void remoteReadFailed(const platform::Error &error);
    void downloadThenShow();
    void downloadFinished(platform::OptionalError error);
    void showFirstTab();

    std::shared_ptr<BestTimeModel> m_model;
    bool m_shouldBeLoaded = true;
    // The view owns them: they go with it.
    QPointer<platform::uik::UIScrollView> m_scrollView;
    QPointer<platform::uik::UILabel> m_textLabel;
    QPointer<platform::uik::GridView> m_legendView;
    QPointer<platform::uik::GridView> m_dayPartTableView;
    QPointer<platform::uik::GridView> m_timeTableView;
};

} // namespace velmorant
