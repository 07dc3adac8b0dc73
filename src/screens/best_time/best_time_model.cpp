/*
 * Holds the best-time statistics and serves as data source for three kinds of grid, told apart
 * only by comparing a grid's address with the recorded legend and hour grids. Statistics come from
 * the dashboard manager: synchronously from stored posts for any platform except Instagram,
 * otherwise through a remote call that replaces them only on success. cellForItem maps each
 * statistic to one of five shades scaled against the grid's maximum, and draws a pattern where a
 * value is negative. setupLegend and setupTimeTable record their grid before setupChart, so kindOf
 * already knows it when it becomes a data source.
 */
#include "best_time_model.h"

#include "best_time_cells.h"
#include "core/config/remote_number.h"
#include "core/utils/platform_kind.h"
#include "core/utils/utils.h"
#include "platform/foundation/string_format.h"
#include "social/rankings/dashboard_manager.h"
#include "ui_kit/style/app_ui.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace velmorant {

namespace uik = platform::uik;

namespace {

// These are indexed by day-parts row minus one, so rows 1 to 4 are night, morning, afternoon and
// evening below the header row 0.
const QStringList dayPartKeys {
    QStringLiteral("BEST_TIME_TO_POST_DAY_PART_NIGHT"),
    QStringLiteral("BEST_TIME_TO_POST_DAY_PART_MORNING"),
    QStringLiteral("BEST_TIME_TO_POST_DAY_PART_AFTERNOON"),
    QStringLiteral("BEST_TIME_TO_POST_DAY_PART_EVENING"),
};

// The cast relies on setupChart registering TitleCell under titleCellName; a null cell is passed
// through.
TitleCell *titleCell(uik::GridView &grid)
{
    return static_cast<TitleCell *>(grid.dequeueReusableCell(BestTimeModel::titleCellName));
}

void highlight(TitleCell &cell, const QString &text)
{
    cell.label()->setTextColor(AppUI::textHighlightedColor());
    cell.label()->setText(text);
}

} // namespace

BestTimeModel::BestTimeModel(DashboardManager *manager)
    : m_manager(manager)
{
}

DashboardManager &BestTimeModel::manager() const
{
    return m_manager ? *m_manager : DashboardManager::sharedInstance();
}

void BestTimeModel::takeLocalStats()
{
    m_stats = manager().getBestTimeToPostValues();
}

void BestTimeModel::loadDataWithCompletionHandler(Completion completion)
{
    // Local statistics are computed at once, so the completion runs before this returns.
    if (m_platform != qint32(Platform::instagram)) {
        takeLocalStats();
        if (completion)
            completion(std::nullopt);
        return;
    }
    manager().getRemoteBestTimeToPostValuesWithCompletionHandler(
        [weak = weak_from_this(), completion = std::move(completion)](BestTimeToPostStats stats,
                                                                      platform::OptionalError error) {
            // A model destroyed while the remote call runs is not touched, and its completion is
            // then skipped.
            auto self = weak.lock();
            if (!self)
                return;
            // A failed load keeps the statistics already on show but still reports the error.
            if (!error)
                self->m_stats = stats;
            if (completion)
                completion(std::move(error));
        });
}

QString BestTimeModel::getBestHourText() const
{
    // A negative hour means today has no best hour, so the week's best hour is tried next.
    qint32 hour = DashboardManager::getTodayBestTimeToPostWithStats(m_stats);
    if (hour < 0)
        hour = m_stats.bestHour;
    // Both lookups failing, for example with -1 each, gives the no-data sentence.
    if (hour < 0 || hour > 23)
        return Utils::getLocalizedString(QStringLiteral("BEST_TIME_TO_POST_NO_DATA_TEXT"));
    const QString key = m_platform == qint32(Platform::twitter)
        ? QStringLiteral("BEST_TIME_TO_POST_TEXT_TWITTER")
        : QStringLiteral("BEST_TIME_TO_POST_TEXT");
    // The hour after 23 is midnight.
    return platform::formatLocalized(Utils::getLocalizedString(key),
                                     {hourText(hour), hourText((hour + 1) % 24)});
}

// Grids.

void BestTimeModel::setupLegend(uik::GridView &grid)
{
    m_legendView = &grid;
    setupChart(grid);
}

void BestTimeModel::setupTimeTable(uik::GridView &grid)
{
    m_timeTableView = &grid;
    setupChart(grid);
}

void BestTimeModel::setupChart(uik::GridView &grid)
{
    grid.setDataSource(weak_from_this());
    grid.registerCellClass<TitleCell>(titleCellName);
    grid.registerCellClass<ContentCell>(contentCellName);
    grid.setIntercellSpacing(QSizeF(2, 2));
    grid.setGridStyle(uik::GridStyle {2, Qt::white});
    // This drops destroyed grids and any earlier entry for the same grid, so a grid set up twice
    // is reloaded once.
    std::erase_if(m_grids,
                  [&grid](const QPointer<uik::GridView> &known) { return !known || known == &grid; });
    m_grids.emplace_back(&grid);
}

void BestTimeModel::reloadGrids()
{
    for (const QPointer<uik::GridView> &grid : m_grids) {
        if (grid)
            grid->reloadData();
    }
}

BestTimeModel::GridKind BestTimeModel::kindOf(const uik::GridView &grid) const
{
    // The QPointers turn null when their grid is destroyed, after which no grid matches them.
    if (&grid == m_legendView)
        return GridKind::legend;
    return &grid == m_timeTableView ? GridKind::hours : GridKind::dayParts;
}

const std::array<QColor, BestTimeModel::shadeCount> &BestTimeModel::colors()
{
    static const std::array<QColor, shadeCount> shades {QColor(225, 240, 250), QColor(124, 189, 232),
                                                        QColor(52, 152, 219), QColor(28, 106, 158),
                                                        QColor(15, 58, 86)};
    return shades;
}

int BestTimeModel::shadeIndex(double value, double maximum)
{
    // A zero, negative or NaN value or maximum gives index 0.
    if (!(value > 0 && maximum > 0))
        return 0;
    // Rounded up in single precision, so that a fifth of the maximum still gets the lightest shade. Remote
    // statistics may hold a value far above their maximum (even past what a float holds) or two infinities.
    const float scaled = static_cast<float>(std::min(value / maximum * shadeCount, double(shadeCount)));
    // When the rounded number cannot be turned into an int, the fallback 1 gives index 0.
    const int index = remote_number::toInteger<int>(std::ceil(scaled)).value_or(1) - 1;
    return std::clamp(index, 0, shadeCount - 1);
}

qreal BestTimeModel::columnWidth(qreal gridWidth, qint64 column, bool legend)
{
    // For a grid 300 wide, w is (290 / 9 → 32) − 2 = 30. Column 0 then takes 300 − 7 × 32 − 8 =
    // 68, the legend's last column 2 × 32 + 4 = 68, and every other column 30.
    const int w = static_cast<int>((static_cast<float>(gridWidth) - 8 - 2) / 9) - 2;
    if (column == 0)
        return gridWidth - 7 * (w + 2) - 8;
    if (legend && column == shadeCount + 1)
        return 2 * (w + 2) + 4;
    return w;
}

QString BestTimeModel::hourFormat(const QLocale &locale)
{
    // Qt has no skeleton for "the hour alone in the user's style": the short time format less its minutes,
    // seconds and zone, with the separators before them, keeps the locale's hour style and day-period mark.
    static const QRegularExpression minutesAndSeconds(QStringLiteral("\\s*[:.,]?\\s*\\b(mm?|ss?|z+|t+)\\b"));
    // "h:mm AP" becomes "h AP", and "HH:mm" or "HH:mm:ss" becomes "HH".
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(minutesAndSeconds);
    return format.trimmed();
}

QString BestTimeModel::hourText(int hour, const QLocale &locale)
{
    if (hour < 0 || hour > 23)
        return {};
    return locale.toString(QTime(hour, 0), hourFormat(locale));
}

QString BestTimeModel::weekdayName(int weekday, const QLocale &locale)
{
    // Qt numbers the weekdays from 1 for Monday to 7 for Sunday.
    return locale.dayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat);
}

qint64 BestTimeModel::numberOfColumns(uik::GridView &grid)
{
    // The legend has the min title, five shades and the max title; the other grids have a label
    // column and the seven weekdays.
    return kindOf(grid) == GridKind::legend ? shadeCount + 2 : 8;
}

qint64 BestTimeModel::numberOfRows(uik::GridView &grid)
{
    switch (kindOf(grid)) {
    case GridKind::legend:
        return 1;
    case GridKind::hours:
        return hourGridRows;
    case GridKind::dayParts:
        break;
    }
    // The day-parts grid has a header row and the four parts of the day.
    return 5;
}

qreal BestTimeModel::widthForColumn(uik::GridView &grid, qint64 column)
{
    return columnWidth(grid.frame().width(), column, kindOf(grid) == GridKind::legend);
}

qreal BestTimeModel::heightForRow(uik::GridView &, qint64)
{
    return rowHeight;
}

uik::GridViewCell *BestTimeModel::legendCell(uik::GridView &grid, qint64 column)
{
    // Legend columns 1 to 5 carry the shades lightest first, and columns 0 and 6 carry the titles.
    if (column >= 1 && column <= shadeCount) {
        auto *cell = grid.dequeueReusableCell(contentCellName);
        if (cell)
            cell->setBackgroundColor(colors()[static_cast<std::size_t>(column - 1)]);
        return cell;
    }
    TitleCell *cell = titleCell(grid);
    if (!cell)
        return nullptr;
    // The label keeps its point size but turns bold; reuse resets the font.
    cell->label()->setFont(AppUI::font(AppUI::fontNameBold(), cell->label()->font().pointSize()));
    highlight(*cell,
              Utils::getLocalizedString(column == 0 ? QStringLiteral("BEST_TIME_TO_POST_LEGEND_MIN")
                                                    : QStringLiteral("BEST_TIME_TO_POST_LEGEND_MAX")));
    return cell;
}

uik::GridViewCell *BestTimeModel::cellForItem(uik::GridView &grid, const uik::GridIndex &index)
{
    const GridKind kind = kindOf(grid);
    if (kind == GridKind::legend)
        return legendCell(grid, index.column);
    const bool hours = kind == GridKind::hours;
    // The hour grid has headers at rows 0 and 25, and row r in between shows hour r − 1, so row 1
    // is hour 0.
    const bool header = index.row == 0 || (hours && index.row == hourGridRows - 1);
    const qint64 entry = index.row - 1;
    if (index.column == 0) {
        TitleCell *cell = titleCell(grid);
        if (!cell)
            return nullptr;
        // The day-parts corner cell keeps the empty text left by reuse; only the hour grid's
        // corner gets a title.
        if (header) {
            if (hours)
                highlight(
                    *cell,
                    Utils::getLocalizedString(QStringLiteral("BEST_TIME_TO_POST_TIME_TABLE_TIME_TITLE")));
        } else {
            highlight(*cell,
                      hours ? hourText(static_cast<int>(entry))
                            : Utils::getLocalizedString(dayPartKeys.value(static_cast<int>(entry))));
        }
        return cell;
    }
    // Column 1 is weekday 0 (Sunday) and column 7 is 6. The same index picks the header name and
    // the statistics row.
    const auto weekday = static_cast<std::size_t>(index.column - 1);
    if (header) {
        TitleCell *cell = titleCell(grid);
        if (cell)
            cell->label()->setText(weekdayName(static_cast<int>(weekday)));
        return cell;
    }
    auto *cell = grid.dequeueReusableCell(contentCellName);
    // A column past the seventh weekday gets a plain content cell.
    if (!cell || weekday >= 7)
        return cell;
    const auto e = static_cast<std::size_t>(entry);
    const double value
        = hours ? (e < 24 ? m_stats.hours[weekday][e] : -1) : (e < 4 ? m_stats.dayParts[weekday][e] : -1);
    if (value < 0) {
        cell->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("ShadingPattern")));
    } else {
        const double maximum = hours ? m_stats.hoursMax : m_stats.dayPartsMax;
        // Each grid scales against its own maximum, the hours' or the parts of the day's.
        cell->setBackgroundColor(colors()[static_cast<std::size_t>(shadeIndex(value, maximum))]);
    }
    return cell;
}

} // namespace velmorant
