#pragma once

#include "arithmetic_expression.h"
#include "social/model/entity.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <array>

namespace velmorant {

/// Counts and engagement sums of an account's ranked tweets.
struct EngagementStats
{
    qint32 count = 0;
    qint32 likes = 0;
    qint32 comments = 0;
    qint32 shares = 0;

    friend bool operator==(const EngagementStats &, const EngagementStats &) = default;
};

/// The mean engagement per tweet (likes + comments + shares) by time of posting. Weekday index 0 is
/// Sunday; -1 marks a time without a tweet; each maximum is the largest positive value of its table, 0
/// when there is none.
struct BestTimeToPostStats
{
    std::array<std::array<double, 24>, 7> hours {};
    double hoursMax = 0;
    std::array<std::array<double, 4>, 7> dayParts {}; // hours 0-5, 6-11, 12-17, 18-23
    double dayPartsMax = 0;
    std::array<double, 7> weekDays {};
    double weekDaysMax = 0;
    /// The hour of the week's highest mean, the first on ties; -1 when no mean is above 0.
    qint32 bestHour = -1;

    friend bool operator==(const BestTimeToPostStats &, const BestTimeToPostStats &) = default;
};

/// The dashboard's figures, computed from the ranked tweets (group 1) of one reference account in a store
/// context. Dates of the calendar (days, weekdays, hours) are those of Calendar's time zone.
class DashboardFigures
{
public:
    /// The remote formulas and their in-code defaults.
    struct Formula
    {
        QString key; // the configuration key, named in the error event
        QString text;
        QString defaultText;
    };

    DashboardFigures(StoreContext &context, RowId referenceProfile);

    /// The social score of the tweets created before the date (all without one): the sum of likes + 1.1 ×
    /// comments + 1.1 × shares, put through the formula with "score", "contentItemCount" and
    /// "followerCount" (at least 1) when above 0, rounded half away from zero.
    qint32 socialScore(std::optional<DateMs> before, const Formula &formula);
    /// The formula with "x" := the score, clamped to [0.01, 0.99].
    static double normalizedSocialScore(qint32 score, const Formula &formula);

    /// The account's follower count at the date: the latest snapshot before the date's next 24 hours,
    /// else the earliest after, else the account's count; the account's count without a date.
    qint64 followerCount(std::optional<DateMs> date);
    /// The account's tweet count (or the number of ranked tweets when it has none), less the ranked
    /// tweets created at or after the date.
    qint64 contentItemCount(std::optional<DateMs> date);
    /// The ranked tweets created in [from, to) that are text posts, photos and videos.
    std::array<qint32, 3> contentTypeCount(std::optional<DateMs> from, std::optional<DateMs> to);
    EngagementStats engagementStats(std::optional<DateMs> from, std::optional<DateMs> to);
    /// Each lower-cased hashtag of the tweets' texts with the sum of the scores of the tweets it occurs in,
    /// once per occurrence.
    QHash<QString, float> hashtags();
    /// Whether `hashtags` has any, read up to the first tweet that holds one.
    bool hasHashtags();
    /// The hashtags, heaviest first.
    QStringList topHashtags();
    /// The hashtags of these weights, heaviest first (equal weights in text order).
    static QStringList topHashtags(const QHash<QString, float> &weights);
    BestTimeToPostStats bestTimeToPost();

    /// The hour of the weekday (0 Sunday) with the largest value above 0, the first on ties; -1 when none.
    static qint32 bestHourOfWeekday(const BestTimeToPostStats &stats, int weekday);
    /// The shared figures as the backend keeps them ({"week", "dayPart", "weekDay", "bestHour"}); missing
    /// values stay 0, a missing best hour -1.
    static BestTimeToPostStats bestTimeToPostFromValue(const QVariant &value);

    /// Adds a snapshot of the follower count for each day of the history that an earlier storage kept (day
    /// texts "yyyyMMdd" in the device's zone -> counts); keys that are not days are skipped.
    static void importFollowerCountHistory(StoreContext &context, RowId referenceProfile,
                                           const QVariantMap &history);

    /// The value of a formula, else of its default, else 0; a failure of either is logged once as an
    /// error event. Never a value that is not finite.
    static double evaluateFormula(const Formula &formula, const ArithmeticExpression::Variables &variables);

private:
    StoreContext &m_context;
    RowId m_referenceProfile;
};

} // namespace velmorant
