#pragma once

#include "loading_view_controller_protocol.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/error.h"
#include "social/model/profile.h"
#include "top_element_filter.h"
#include "top_element_manager_platform.h"
#include "top_element_manager_twitter.h"

#include <QDateTime>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

class RemoteConfiguration;

/// The base of the download-and-rank managers: the reference account, the platform with its Twitter half,
/// the filters screens offer, the progress the loading overlay polls, the two download time-outs, the
/// sign-in check and the activity decay. Driven from the main thread; the progress fields may be read and
/// written from any thread.
///
/// A manager runs its downloads through `runDownload` or `runSharedDownload`, which number them, start the
/// first time-out and clear the state at the end; a download asked for while one runs waits until the
/// running one has ended (it is hard-stopped first), so two halves of one manager never write at the same
/// time. A waiting download begins only once the ended one's outcome has been handed on, so timers,
/// progress and totals of an earlier download never touch a later one; a waiting start that a newer one
/// replaces never runs and completes with the URL-loading cancellation (-999), as a fatal error.
class TopElementManager : public LoadingViewControllerProtocol
{
public:
    using LoginCompletion = std::function<void(bool loginNeeded, OptionalError error)>;
    using DownloadCompletion = TopElementManagerTwitter::CompletionHandler;
    using ProgressHandler = TopElementManagerTwitter::ProgressHandler;
    /// Starts the half's download with the manager's progress callback and the completion to call once.
    using HalfStart = std::function<void(ProgressHandler progress, DownloadCompletion completion)>;
    /// As HalfStart, for a download that may instead follow one another manager's half carries; answers
    /// whether the manager's own half carries it. A followed download has no time-outs of its own and
    /// nothing a newer start could stop: it ends with the download it follows.
    using SharedStart = std::function<bool(ProgressHandler progress, DownloadCompletion completion)>;

    /// Default time-outs when the configuration has none, in seconds.
    static constexpr double defaultFirstTimeoutPeriod = 60;
    static constexpr double defaultSecondTimeoutPeriod = 20;

    explicit TopElementManager(QString name);
    ~TopElementManager() override;
    TopElementManager(const TopElementManager &) = delete;
    TopElementManager &operator=(const TopElementManager &) = delete;

    // Platform.

    /// Forces the next download and keeps the platform. Managers override it: for Twitter they first make
    /// or keep their half, then call this; other platforms they ignore.
    virtual void setPlatform(qint32 platform);
    qint32 platform() const;
    bool platformForceRefresh() const;
    void setPlatformForceRefresh(bool force);
    std::shared_ptr<TopElementManagerPlatformProtocol> managerPlatform() const;
    void setManagerPlatform(std::shared_ptr<TopElementManagerPlatformProtocol> half);

    // Filters.

    /// A new list of the half's filters (the objects are shared); each value's `isEnabled` is recomputed.
    TopElementFilterList filters();
    virtual bool areThereElementsForFilter(const TopElementFilterValue &value);
    QSet<QString> requiredPermissions() const;
    /// "referenceProfile == %@" with the profile's row; managers narrow it.
    virtual TopElementPredicate commonPredicate() const;
    /// The class-wide filters: "Order" ("Top", "Chronological") and "Ranking" (default "All"; "New",
    /// "Climbing", "Falling"). One shared set.
    static std::shared_ptr<TopElementFilter> orderFilter();
    static std::shared_ptr<TopElementFilter> rankingFilter();
    std::shared_ptr<TopElementFilterValue> topElementFilterValueRankingClimbing() const;
    std::shared_ptr<TopElementFilterValue> topElementFilterValueRankingFalling() const;

    // Sign-in.

    /// The signed-in Twitter user's id when the platform is Twitter; none otherwise.
    virtual std::optional<QString> loggedInUserID() const;
    /// Answers on the main queue: signed in, after finding or creating the user's profile (spam score -1)
    /// in a background save, (false, the save's error); signed out (true, none) at once, or, while a sign-in
    /// is under way (the launch's), once it has ended, as for its outcome; another platform (false, the
    /// app's message error with an empty text) at once.
    virtual void checkLoginWithCompletionHandler(LoginCompletion completion);

    // Progress.

    /// The maximum only rises; a positive value sets the progress; else a positive increment is added, but
    /// never beyond 0.1 below the maximum. Any thread.
    void updateProgressPercentage(float value, float increment, float maximum);

    // Downloads (main thread).

    /// Runs one download (see the class comment): `finished` is called exactly once, on the main queue,
    /// with the half's outcome. Answers the download's number.
    quint64 runDownload(HalfStart start, DownloadCompletion finished);
    quint64 runSharedDownload(SharedStart start, DownloadCompletion finished);
    /// Calls the observer on the main thread after each download of any manager has handed on its outcome
    /// (what it stored may change what a screen reads from the store), for as long as `owner` lives.
    static void observeDownloadEnds(std::weak_ptr<const void> owner, std::function<void()> observer);
    /// Starts the first ("firstTimeoutPeriod") or the second ("secondTimeoutPeriod") time-out of the
    /// running download, invalidating the pending one.
    void startTimeoutTimer(bool second);
    /// Whether a time-out is pending.
    bool isTimeoutTimerActive() const;

    /// The score weighted by the age of its date: unchanged up to today, s × (1.1 − 0.2 ln(1 + d)) for d
    /// from 1 to 231 days, s × 0.01 up to 365 days and s × 0.0033 beyond.
    static float getActivityIndex(float score, const QDateTime &date);
    static float getActivityIndex(float score, const QDateTime &date, const QDateTime &now);

    // Fields.

    std::optional<Profile> profile() const;
    void setProfile(const std::optional<Profile> &profile);
    bool isDownloadingData() const { return m_isDownloadingData; }
    void setDownloadingData(bool downloading) { m_isDownloadingData = downloading; }
    /// The number of the running (or last) download.
    quint64 currentDownloadNumber() const { return m_downloadNumber; }
    qint32 totalCount() const { return m_totalCount; }
    void setTotalCount(qint32 count) { m_totalCount = count; }
    float activityIndexMax() const { return m_activityIndexMax; }
    float activityIndexSum() const { return m_activityIndexSum; }
    void setActivityIndexMax(float value) { m_activityIndexMax = value; }
    void setActivityIndexSum(float value) { m_activityIndexSum = value; }

    QString name() const override;
    void setName(const QString &name) override;
    float progressPercentage() const override { return m_progressPercentage; }
    void setProgressPercentage(float value) override { m_progressPercentage = value; }
    float progressPercentageMax() const override { return m_progressPercentageMax; }
    void setProgressPercentageMax(float value) override { m_progressPercentageMax = value; }

    /// The configuration the time-outs are read from; the app's shared one by default.
    void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration);

private:
    struct PendingStart
    {
        SharedStart start;
        DownloadCompletion finished;
    };

    void begin(PendingStart pending);
    void downloadEnded(quint64 number);
    void beginPending();
    void timeout(quint64 number, bool stopImmediately, double period);
    double timeoutPeriod(bool second) const;

    mutable std::mutex m_mutex;
    QString m_name;
    /// Lives as long as the manager: work that outlasts it finds it gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::optional<Profile> m_profile;
    std::shared_ptr<TopElementManagerPlatformProtocol> m_managerPlatform;
    std::shared_ptr<RemoteConfiguration> m_configuration;

    std::atomic<qint32> m_platform {0};
    std::atomic<bool> m_platformForceRefresh {false};
    std::atomic<bool> m_isDownloadingData {false};
    std::atomic<float> m_progressPercentage {0};
    std::atomic<float> m_progressPercentageMax {0};
    std::atomic<qint32> m_totalCount {0};
    std::atomic<float> m_activityIndexMax {0};
    std::atomic<float> m_activityIndexSum {0};
    std::atomic<quint64> m_downloadNumber {0};

    // Main thread only.
    platform::Timer m_timeoutTimer;
    std::shared_ptr<TopElementManagerPlatformProtocol> m_runningHalf;
    std::optional<PendingStart> m_pending;
};

} // namespace velmorant
