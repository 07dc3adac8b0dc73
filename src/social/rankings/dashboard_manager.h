#pragma once

#include "dashboard_figures.h"
#include "social/engine/top_element_manager.h"

namespace velmorant {

namespace platform {
class ObjectStore;
}
class RemoteConfiguration;

/// The dashboard's figures, from the same ranked tweets as the top tweets: downloaded through the
/// Twitter half, then the social score (kept in the hosted database), its normalised value, the standing
/// among all users, counts, engagement, hashtags and the best times to post.
class DashboardManager : public TopElementManager
{
public:
    using Completion = std::function<void(OptionalError error)>;
    using ComparisonCompletion = std::function<void(OptionalError error, double value)>;
    using BestTimeCompletion = std::function<void(BestTimeToPostStats stats, OptionalError error)>;

    DashboardManager();
    static DashboardManager &sharedInstance();

    /// Twitter (3): makes the Twitter half once; other platforms are ignored.
    void setPlatform(qint32 platform) override;
    TopElementPredicate commonPredicate() const override;

    /// Downloads the profile's tweets and computes the figures. While a download of the same profile runs
    /// and none is forced, completes at once with no error (with the old figures). A refresh of the same
    /// rows by the top tweets is joined: the dashboard's download then runs, with that refresh's progress,
    /// until it ends.
    void startDownloadWithProfile(const Profile &profile, Completion completion);

    qint32 getSocialScore();
    qint32 getSocialScoreWithDate(std::optional<QDateTime> date);
    double getNormalizedSocialScore();
    /// Writes {"value", "date": today's local midnight in ms} under "socialScore/<backend user id>" when a
    /// backend user is signed in.
    void saveSocialScoreIntoRemoteDatabase(qint32 score);
    /// The user's standing: the key / 100 of the highest "socialScorePercentile" entry whose value is at
    /// most the social score; 0 without a backend user or an entry; an error when the read fails.
    void getComparisonValueWithCompletionHandler(ComparisonCompletion completion);
    qint64 getFollowerCountWithDate(std::optional<QDateTime> date);
    /// Imports the user-default "followerCountHistory" of an earlier storage; the default is removed once
    /// the import is saved.
    void checkFollowerCount();
    qint64 getContentItemCountWithDate(std::optional<QDateTime> date);
    std::array<qint32, 3> getContentTypeCountFromDate(std::optional<QDateTime> from,
                                                      std::optional<QDateTime> to);
    EngagementStats getEngagementStatsFromDate(std::optional<QDateTime> from, std::optional<QDateTime> to);
    QHash<QString, float> getHashtags();
    /// Whether `getHashtags` has any; from the weights when they are kept, else read only up to the first
    /// tweet that holds one.
    bool hasHashtags();
    QStringList getTopHashtags();
    BestTimeToPostStats getBestTimeToPostValues();
    void getRemoteBestTimeToPostValuesWithCompletionHandler(BestTimeCompletion completion);
    /// Today's best hour (device zone), -1 when none.
    static qint32 getTodayBestTimeToPostWithStats(const BestTimeToPostStats &stats);

    qint32 socialScore() const { return m_socialScore; }
    double normalizedSocialScore() const { return m_normalizedSocialScore; }
    double comparisonValue() const { return m_comparisonValue; }

    /// The configuration the formulas are read from; the app's shared one by default.
    void setFormulaConfiguration(std::shared_ptr<RemoteConfiguration> configuration);

private:
    /// Figures over the account's whole history, kept while the store holds the same rows: the screens
    /// ask for them again on every show and for several widgets, and each costs a pass over every stored
    /// tweet.
    struct HistoryFigures
    {
        std::weak_ptr<platform::ObjectStore> store;
        qint64 dataVersion = -1;
        RowId profile = 0;
        QByteArray timeZone; // of the best times
        std::optional<QHash<QString, float>> hashtags;
        std::optional<bool> hasHashtags;
        std::optional<QStringList> topHashtags;
        std::optional<BestTimeToPostStats> bestTime;
        std::optional<std::array<qint32, 3>> contentTypeCounts;
    };

    DashboardFigures::Formula formula(const QString &key) const;
    template<typename Fn>
    auto withFigures(Fn fn, decltype(fn(std::declval<DashboardFigures &>())) otherwise = {});
    /// The kept figure, computed first when the rows changed since it was kept.
    template<typename T, typename Fn>
    T historyFigure(std::optional<T> HistoryFigures::*figure, Fn compute, T otherwise = {});

    std::shared_ptr<RemoteConfiguration> m_configuration;
    HistoryFigures m_history;
    qint32 m_socialScore = 0;
    double m_normalizedSocialScore = 0;
    double m_comparisonValue = 0;
};

} // namespace velmorant
