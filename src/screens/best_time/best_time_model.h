#pragma once

#include "platform/foundation/error.h"
#include "platform/qtuikit/grid_view.h"
#include "social/rankings/dashboard_figures.h"

#include <QColor>
#include <QLocale>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

class DashboardManager;

/// The best times to post and how they are drawn: it loads the statistics, writes the best-hour sentence
/// and is the data source of the shaded grids (the legend, the week by parts of the day and the week by
/// hours). The best-time screen and the dashboard's best-time widget each keep one. Hold it in a
/// shared_ptr: the grids keep it weakly. Main thread only.
class BestTimeModel : public platform::uik::GridViewDataSource,
                      public std::enable_shared_from_this<BestTimeModel>
{
public:
    using Completion = std::function<void(platform::OptionalError error)>;
    static constexpr int shadeCount = 5;
    static constexpr qreal rowHeight = 28;
    /// The hour grid's rows: a header, the 24 hours and the header again at the bottom.
    static constexpr qint64 hourGridRows = 26;
    static inline const QString titleCellName = QStringLiteral("TitleCell");
    static inline const QString contentCellName = QStringLiteral("ContentCell");

    /// Reads through the shared dashboard manager unless given another.
    explicit BestTimeModel(DashboardManager *manager = nullptr);

    /// The manager the statistics come from; none: the shared one.
    void setManager(DashboardManager *manager) { m_manager = manager; }

    /// The platform the statistics are for (Platform's raw value): Instagram (2) reads them from the hosted
    /// database, any other computes them from the stored posts.
    qint32 platform() const { return m_platform; }
    void setPlatform(qint32 platform) { m_platform = platform; }

    const BestTimeToPostStats &stats() const { return m_stats; }
    void setStats(const BestTimeToPostStats &stats) { m_stats = stats; }
    /// The locally computed statistics become the ones on show.
    void takeLocalStats();

    /// Fills the statistics; the completion runs on the main queue, at once for local statistics.
    void loadDataWithCompletionHandler(Completion completion);
    /// The best-hour sentence for today: today's best hour, else the week's, with the hour after it; a
    /// sentence saying there is nothing to go by yet when there is no best hour.
    QString getBestHourText() const;

    /// Makes the grid the legend of the five shades and sets it up as setupChart does.
    void setupLegend(platform::uik::GridView &grid);
    /// Makes this model the grid's data source, registers the cell classes and sets the
    /// spacing and grid lines. A grid that is neither the legend nor the hour grid shows the week by parts
    /// of the day.
    void setupChart(platform::uik::GridView &grid);
    /// Makes the grid the week by hours and sets it up as setupChart does.
    void setupTimeTable(platform::uik::GridView &grid);
    /// Reloads every grid this model was set up with that still exists.
    void reloadGrids();

    // Pieces of the drawing, public for the dashboard's widget and for tests.

    /// The five shades, lightest first.
    static const std::array<QColor, shadeCount> &colors();
    /// Which shade a value gets against the largest value (0 to 4); negative values take the pattern.
    static int shadeIndex(double value, double maximum);
    /// The width of a column of a grid `gridWidth` wide: the first column takes what the seven weekdays
    /// leave, the legend's last column holds its wider title.
    static qreal columnWidth(qreal gridWidth, qint64 column, bool legend);
    /// The hour (0 to 23) in the locale's own hour style, 12- or 24-hour; empty for any other number.
    static QString hourText(int hour, const QLocale &locale = QLocale());
    /// The time format the locale writes a bare hour with, derived from its short time format.
    static QString hourFormat(const QLocale &locale);
    /// The short name of a weekday numbered from 0 for Sunday.
    static QString weekdayName(int weekday, const QLocale &locale = QLocale());

    // GridViewDataSource
    qint64 numberOfColumns(platform::uik::GridView &grid) override;
    qint64 numberOfRows(platform::uik::GridView &grid) override;
    qreal widthForColumn(platform::uik::GridView &grid, qint64 column) override;
    qreal heightForRow(platform::uik::GridView &grid, qint64 row) override;
    qint64 frozenColumns(platform::uik::GridView &) override { return 1; }
    qint64 frozenRows(platform::uik::GridView &) override { return 1; }
    platform::uik::GridViewCell *cellForItem(platform::uik::GridView &grid,
                                             const platform::uik::GridIndex &index) override;

private:
    enum class GridKind { legend, dayParts, hours };
    GridKind kindOf(const platform::uik::GridView &grid) const;
    DashboardManager &manager() const;
    platform::uik::GridViewCell *legendCell(platform::uik::GridView &grid, qint64 column);

    DashboardManager *m_manager;
    qint32 m_platform = 3;
    BestTimeToPostStats m_stats;
    QPointer<platform::uik::GridView> m_legendView;
    QPointer<platform::uik::GridView> m_timeTableView;
    std::vector<QPointer<platform::uik::GridView>> m_grids;
};

} // namespace velmorant
