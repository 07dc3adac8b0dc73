/*
 * Pure helpers that turn a ranked tweet's figures and the screen's state into what its row shows:
 * the row count and height, the rank text, the movement mark, the fan bar and its label, and the
 * message with any search words highlighted. No helper touches a view, so each result depends only
 * on its arguments. message builds on highlightedMessage, which builds on highlightExpression.
 * isSearchText and message both use perceivedLength and searchThreshold to decide when free text
 * counts as a search.
 */
#include "content_item_row.h"

#include "core/utils/utils.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace velmorant::top_posts {

namespace uik = platform::uik;

qint64 rowCount(qsizetype resultCount)
{
    // 0 or 1 results give one row, 42 give 42, and 750 are capped at maximumRowCount, 500.
    if (resultCount < 2)
        return 1;
    return std::min<qint64>(resultCount, maximumRowCount);
}

qreal rowHeight(bool emptyList, qint16 contentType, bool pad)
{
    if (emptyList)
        return 160;
    if (contentType == 0)
        return 129;
    return pad ? 204 : 144;
}

float fanBarMaxWidth(bool pad, qreal screenWidth)
{
    return pad ? 225.0f : float(screenWidth) - 195.0f;
}

QString rankText(qint64 row)
{
    // The index is 0-based and the number is zero-padded to at least two digits, so row 4 gives
    // "05." and row 99 gives "100.".
    return QStringLiteral("%1.").arg(row + 1, 2, 10, QLatin1Char('0'));
}

QString RankGapMark::imageName() const
{
    switch (kind) {
    case Kind::up:
        return QStringLiteral("RankUp.png");
    case Kind::down:
        return QStringLiteral("RankDown.png");
    case Kind::equal:
        return QStringLiteral("RankEqual.png");
    case Kind::isNew:
        return QStringLiteral("RankNew.png");
    case Kind::none:
        break;
    }
    return {};
}

RankGapMark rankGapMark(std::optional<qint64> gap, bool chronological, bool isFirstTime)
{
    if (gap) {
        // A known gap means the tweet was ranked before, yet chronological order shows no mark
        // even then.
        if (chronological)
            return {};
        if (*gap > 0)
            return {RankGapMark::Kind::up, QStringLiteral("+%1").arg(*gap), QColor(87, 153, 18)};
        if (*gap < 0)
            return {RankGapMark::Kind::down, QString::number(*gap), QColor(188, 18, 18)};
        return {RankGapMark::Kind::equal, QString(), QColor()};
    }
    // With no gap on the first load every tweet would be marked new, so none is.
    if (isFirstTime)
        return {};
    return {RankGapMark::Kind::isNew, Utils::getLocalizedString(QStringLiteral("RESULTS_NEW_FAN")),
            QColor(255, 204, 18)};
}

FanBar fanBar(float activityIndex, float activityIndexSum, float activityIndexMax, float maxWidth)
{
    FanBar bar;
    // Non-finite or non-positive inputs skip the computation and keep FanBar's defaults, the
    // narrowest width and 0.01 percent.
    const bool scored = std::isfinite(activityIndexSum) && std::isfinite(activityIndexMax)
        && std::isfinite(activityIndex) && activityIndexSum > 0 && activityIndexMax > 0;
    if (scored) {
        // The same 32-bit arithmetic as the stored scores: the top tweet's bar is exactly the maximum.
        const float share = activityIndex / activityIndexSum;
        const float percentageMax = activityIndexMax / activityIndexSum;
        // The bar is scaled by the tweet's share against the top share. For index 30, sum 120, max
        // 60 and maxWidth 180, the share is 0.25 and the top share 0.5, so the width is 90 and the
        // label reads "25.00%".
        bar.width = std::max(share * maxWidth / percentageMax, minimumFanBarWidth);
        bar.percentage = std::max(share * 100.0f, 0.01f);
    }
    bar.label = percentageText(bar.percentage);
    return bar;
}

QString percentageText(float percentage)
{
    return QStringLiteral("%1%").arg(double(percentage), 0, 'f', 2);
}

qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary gives -1 once no boundary is left, so each grapheme adds one and an empty
    // string gives 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isSearchText(const QString &text)
{
    // The empty text counts as a search, so clearing the field takes effect; "ab" does not count,
    // "abc" does.
    return text.isEmpty() || perceivedLength(text) >= searchThreshold;
}

std::optional<QRegularExpression> highlightExpression(const QString &searchText)
{
    QString words = searchText;
    words.replace(QLatin1Char('"'), QLatin1Char(' '));
    QStringList alternatives;
    for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        alternatives << QRegularExpression::escape(word);
    if (alternatives.isEmpty())
        return std::nullopt;
    // The longest first, so that "c" does not take the place of "c++".
    std::stable_sort(alternatives.begin(), alternatives.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return QRegularExpression(alternatives.join(QLatin1Char('|')),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

uik::AttributedText highlightedMessage(const QString &text, const QString &searchText)
{
    uik::AttributedText attributed(text);
    const std::optional<QRegularExpression> expression = highlightExpression(searchText);
    if (!expression)
        return attributed;
    QRegularExpressionMatchIterator matches = expression->globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // An empty match would add a zero-length range, so it is skipped.
        if (match.capturedLength() == 0)
            continue;
        attributed.addAttributes({.foregroundColor = QColor(Qt::red), .bold = true}, match.capturedStart(),
                                 match.capturedLength());
    }
    return attributed;
}

uik::AttributedText message(const QString &text, const QString &searchText)
{
    // A short or empty search shows the plain text; only this form gets the trailing line breaks.
    if (searchText.isEmpty() || perceivedLength(searchText) < searchThreshold)
        return uik::AttributedText(text + QStringLiteral("\n\n\n"));
    return highlightedMessage(text, searchText);
}

QString noResultsKey(bool refreshing, const QString &titleStringKey)
{
    // Refreshing wins over the type; a key holding both markers gives the photos text, since that
    // marker is tested first.
    if (refreshing)
        return QStringLiteral("CONTENT_ITEMS_DOWNLOADING_TEXT");
    if (titleStringKey.contains(QLatin1String("_TYPEPHOTO")))
        return QStringLiteral("CONTENT_ITEMS_NO_RESULTS_PHOTOS");
    if (titleStringKey.contains(QLatin1String("_TYPEVIDEO")))
        return QStringLiteral("CONTENT_ITEMS_NO_RESULTS_VIDEOS");
    return QStringLiteral("CONTENT_ITEMS_NO_RESULTS_POSTS");
}

} // namespace velmorant::top_posts
