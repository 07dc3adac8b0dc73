#pragma once

#include "ui_kit/base/base_view_controller.h"

#include <QStringList>

namespace velmorant {

namespace platform::uik {
class ChartView;
}

/// The hashtags of the dashboard in full: a horizontal bar chart of the 20 heaviest, the heaviest at the
/// top. It reads the shared dashboard manager itself; the dashboard opens it through "showTags" and hands
/// it nothing. Main thread only.
class DashboardChartViewController : public BaseViewController
{
public:
    UIK_CLASS_NAME("DashboardChartViewController")

    static inline const QString SceneIdentifier = QStringLiteral("DashboardChartViewController");

    void loadView() override;
    void viewDidLoad() override;

    /// Fills the chart with the heaviest hashtags, kept in `topHashtags` as shown (lightest first).
    void showChartWithView(platform::uik::ChartView &chart);

    // Outlets.
    platform::uik::ChartView *chartView() const { return m_chartView; }
    const QStringList &topHashtags() const { return m_topHashtags; }

private:
    platform::uik::ChartView *m_chartView = nullptr;
    QStringList m_topHashtags;
};

} // namespace velmorant
