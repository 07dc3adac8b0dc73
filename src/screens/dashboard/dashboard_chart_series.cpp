#include "dashboard_chart_series.h"

#include "core/utils/calendar.h"

#include <algorithm>
#include <limits>

namespace velmorant::DashboardChartSeries {

namespace {

qint32 clamped32(qint64 value)
{
    return qint32(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

QList<QDateTime> dayAxis(const QDateTime &now, int count)
{
    QList<QDateTime> days;
    days.reserve(std::max(count, 0));
    for (int x = 0; x < count; ++x)
        days.append(Calendar::startOfDay(now, x - (count - 1)));
    return days;
}

QList<DayBucket> bucketByDay(const QList<QDateTime> &days, const QDateTime &end,
                             const std::vector<DayRow> &rows)
{
    std::vector<DateMs> bounds;
    bounds.reserve(std::size_t(days.size()) + 1);
    for (const QDateTime &day : days)
        bounds.push_back(toStoreDate(day));
    bounds.push_back(toStoreDate(end));

    struct Sums
    {
        std::array<qint64, 3> types {};
        qint64 count = 0, likes = 0, comments = 0, shares = 0;
    };
    std::vector<Sums> sums(std::size_t(days.size()));
    for (const DayRow &row : rows) {
        // The last bound not after the row's date opens its day.
        const auto after = std::upper_bound(bounds.begin(), bounds.end(), row.created);
        if (after == bounds.begin() || after == bounds.end())
            continue;
        Sums &day = sums[std::size_t(after - bounds.begin() - 1)];
        if (row.type && *row.type >= 0 && *row.type <= 2)
            ++day.types[std::size_t(*row.type)];
        ++day.count;
        day.likes += row.likes;
        day.comments += row.comments;
        day.shares += row.shares;
    }
    QList<DayBucket> buckets;
    buckets.reserve(days.size());
    for (const Sums &day : sums)
        buckets.append(DayBucket {
            {clamped32(day.types[0]), clamped32(day.types[1]), clamped32(day.types[2])},
            {clamped32(day.count), clamped32(day.likes), clamped32(day.comments), clamped32(day.shares)}});
    return buckets;
}

bool showsValueLabels(qsizetype pointCount)
{
    return pointCount < 8;
}

QStringList shownHashtags(const QStringList &heaviestFirst, int count)
{
    QStringList shown = heaviestFirst.mid(0, std::max(count, 0));
    std::reverse(shown.begin(), shown.end());
    return shown;
}

QString monthDayFormat(const QLocale &locale)
{
    // The short format's month and day fields in its order, joined by the separator that follows the
    // first of them; the year and its separator go.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    struct Field
    {
        QChar letter;
        QString separatorAfter;
    };
    QList<Field> fields;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        if (c.isLetter()) {
            fields.append({c, {}});
        } else if (c == u'\'') {
            // Quoted text is a separator too.
            qsizetype close = format.indexOf(u'\'', i + 1);
            close = close < 0 ? format.size() : close + 1;
            if (!fields.isEmpty())
                fields.last().separatorAfter += format.mid(i + 1, close - i - 2);
            j = close;
        } else if (!fields.isEmpty()) {
            fields.last().separatorAfter += format.mid(i, j - i);
        }
        i = j;
    }
    QList<Field> kept;
    for (const Field &field : std::as_const(fields))
        if (field.letter == u'M' || field.letter == u'd')
            kept.append(field);
    if (kept.size() != 2)
        return QStringLiteral("MM/dd");
    // A locale that writes the month as a word ("d MMM yyyy") separates it by a space at most, which
    // between two numbers reads as two counts ("10 12"): numbers need a mark between them.
    QString separator = kept[0].separatorAfter;
    if (separator.trimmed().isEmpty())
        separator = QStringLiteral("/");
    auto pattern = [](QChar letter) {
        return letter == u'M' ? QStringLiteral("MM") : QStringLiteral("dd");
    };
    return pattern(kept[0].letter) + separator + pattern(kept[1].letter);
}

QList<SeriesPart> contentItemParts(qint32 platform)
{
    // Text posts, photos and videos stack bottom first in palette entries 2, 1 and 0; Instagram has no
    // text posts.
    QList<SeriesPart> parts {{0, 2}, {1, 1}, {2, 0}};
    if (platform == 2)
        parts.removeFirst();
    return parts;
}

QList<SeriesPart> engagementParts(qint32 platform)
{
    // Likes, comments and shares; Instagram has no shares and Twitter no comments. The lines left take
    // palette entries 2, 0 and 1 in order.
    QList<int> measures {0, 1, 2};
    if (platform == 2)
        measures.removeAll(2);
    if (platform == 3)
        measures.removeAll(1);
    static constexpr int entries[] = {2, 0, 1};
    QList<SeriesPart> parts;
    for (qsizetype i = 0; i < measures.size(); ++i)
        parts.append({measures[i], entries[i]});
    return parts;
}

} // namespace velmorant::DashboardChartSeries
