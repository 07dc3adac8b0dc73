#pragma once

#include "platform/qtuikit/attributed_text.h"
#include "platform/qtuikit/ui_font.h"

#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace velmorant::top_posts {

/// What a row of the top-posts list shows, worked out from the ranked tweet and the screen's state, apart
/// from any view so that it can be checked as a table.

/// The list never shows more rows than this, however many the query found.
constexpr qint64 maximumRowCount = 500;
/// A fan bar is never narrower, so that even the smallest share is seen.
constexpr float minimumFanBarWidth = 6;

/// One row for an empty list or a single tweet, else one per tweet up to the maximum.
qint64 rowCount(qsizetype resultCount);
/// The empty row 160; a text tweet 129; a photo or a video 204 on a pad, 144 elsewhere.
qreal rowHeight(bool emptyList, qint16 contentType, bool pad);
/// The widest fan bar: 225 on a pad, the screen's width less 195 elsewhere.
float fanBarMaxWidth(bool pad, qreal screenWidth);

/// "01.", "02.", ..., "100." for the row index 0, 1, ..., 99.
QString rankText(qint64 row);

struct RankGapMark
{
    enum class Kind { none, up, down, equal, isNew };
    Kind kind = Kind::none;
    QString text;
    QColor color;

    /// The name of the mark's picture; empty without one.
    QString imageName() const;
    friend bool operator==(const RankGapMark &, const RankGapMark &) = default;
};
/// Up in green with "+3", down in red with "-2", equal without text; a tweet new in the ranking shows the
/// new mark, except on the first load ever, when everything is new. Chronological order shows none.
RankGapMark rankGapMark(std::optional<qint64> gap, bool chronological, bool isFirstTime);

struct FanBar
{
    float width = minimumFanBarWidth;
    /// The share of all activity, at least 0.01, in percent.
    float percentage = 0.01f;
    QString label;
};
/// The bar of a tweet: the top tweet fills the maximum width; the label gives its share of the sum. A sum
/// or maximum of 0 or less (nothing scored yet) gives the narrowest bar and "0.01%" rather than a
/// division by zero.
FanBar fanBar(float activityIndex, float activityIndexSum, float activityIndexMax, float maxWidth);
/// "12.34%".
QString percentageText(float percentage);

/// The number of characters as the user sees them: "é" typed as e and an accent counts once.
qsizetype perceivedLength(const QString &text);
/// Free text starts a search when it is empty or has at least this many characters.
constexpr qsizetype searchThreshold = 3;
bool isSearchText(const QString &text);

/// The words of the search (double quotes count as spaces), each matched literally, in any letter case;
/// none when there is no word.
std::optional<QRegularExpression> highlightExpression(const QString &searchText);
/// The tweet's text with every match of the search's words in bold red; the text is kept as plain text.
platform::uik::AttributedText highlightedMessage(const QString &text, const QString &searchText);
/// The message as the row shows it: with the words highlighted while a search is on, else the plain text
/// followed by three line breaks, which keep short texts at the top of their room.
platform::uik::AttributedText message(const QString &text, const QString &searchText);

/// The empty row's text key: downloading while the list refreshes, else by the selected type.
QString noResultsKey(bool refreshing, const QString &titleStringKey);

} // namespace velmorant::top_posts
