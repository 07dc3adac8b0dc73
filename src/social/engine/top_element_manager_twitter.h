#pragma once

#include "platform/dispatch/dispatch_queue.h"
#include "platform/foundation/error.h"
#include "platform/twitterkit/http_url_response.h"
#include "platform/twitterkit/twitter_user.h"
#include "social/model/profile.h"
#include "top_element_manager_platform.h"
#include "twitter_request.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

using platform::Error;
using platform::OptionalError;

/// The paged download engine every Twitter half builds on. A half (a subclass) starts its first requests;
/// the engine sends them with at most ten in flight and the rest queued, hands each answer to the half on
/// the download's serial queue inside a waiting save, asks the half for the next page before the page's
/// request counts as done, lets the half compute its scores once nothing is left (and start a second
/// phase), and reports to the manager exactly once, on the main queue.
///
/// Threads. Every hook runs on the serial queue of its download (labelled `taskQueueLabel`), the save
/// hook inside the page's waiting save on the store's writer; the engine's bookkeeping (admission, the
/// request queue, flags, tasks) runs on that queue too, so a half never locks. The completion runs on the
/// main queue. `startRequest` and `stopDownload` are safe from any thread.
///
/// Downloads are numbered. A new download supersedes the earlier one of the same engine: the earlier
/// one's answers are still saved, with its own state (its number, date and half state), but page no
/// further, touch none of the new download's state and only give back their places.
class TopElementManagerTwitter : public TopElementManagerPlatformProtocol,
                                 public std::enable_shared_from_this<TopElementManagerTwitter>
{
public:
    /// (value, increment, maximum); the manager's progress rule.
    using ProgressHandler = std::function<void(float value, float increment, float maximum)>;
    /// (error or none, whether the error is fatal).
    using CompletionHandler = std::function<void(OptionalError error, bool isFatal)>;
    /// Runs on the new download's queue; starts the first requests.
    using Starter = std::function<void()>;

    enum Step : qint32 { downloading = 0, computingScores = 1, secondPhase = 2, completed = 3 };

    /// Requests of one engine in flight at most.
    static constexpr int maxRunningRequests = 10;
    static inline const QString taskQueueLabel
        = QStringLiteral("com.kelvor.velmorant.topelementmanagerqueue");
    /// User-info key of the query name of a failed request.
    static inline const QString errorQueryKey = QStringLiteral("com.kelvor:ErrorQueryKey");

    TopElementManagerTwitter();
    ~TopElementManagerTwitter() override;
    TopElementManagerTwitter(const TopElementManagerTwitter &) = delete;
    TopElementManagerTwitter &operator=(const TopElementManagerTwitter &) = delete;

    // Starting (any thread; a half calls it from its own start operation).

    /// Starts a new download: keeps the callbacks, reports (0, 0, 8), resets the flags, then runs the
    /// starter on the new download's queue. Completeness is not checked until the starter returns, so a
    /// request answered at once cannot end the download before its siblings are started; a starter that
    /// starts nothing completes the download. Answers the download's number.
    quint64 downloadDataWithProgressHandler(ProgressHandler progressHandler,
                                            CompletionHandler completionHandler, Starter startFirstRequests);

    /// Admits, queues or sends a request; with none, starts the next queued one. A first page waits behind
    /// the queued first pages; a later page goes out as soon as a place is free. Requests are dropped after
    /// a fatal error, a hard stop or the completion. From the download's queue it acts at once, from
    /// anywhere else it is posted to the current download's queue.
    void startRequest(std::optional<TwitterRequest> request);

    // Hooks, all on the download's queue.

    /// The full address of a request, or none to finish it at once without sending it. The engine answers
    /// for the own profile (0), follower ids (6) and followed ids (7) from the profile's id; a half answers
    /// for its types and passes the rest on.
    virtual std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request);
    /// Stores one page, inside its waiting save. The engine stores the own profile (type 0); a half stores
    /// its types and passes the rest on. `result` is the parsed answer (array or object).
    virtual void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                                       StoreContext &context);
    /// Decides the next page once the page is saved. A half applies its stop rules (by passing none as
    /// the result) and calls the engine's version, which starts the next page when there is one and
    /// otherwise the next queued request; answers whether a next page was made. A failed page comes with
    /// no request and no result.
    virtual bool startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                                     const QJsonDocument &result);
    /// Called once when nothing is left to download (step `computingScores`): the half computes its scores
    /// and then calls `downloadCompletedWithFatalError`, or `startSecondPhase` and starts further requests
    /// whose end completes the download. The engine's version completes the download.
    virtual void parseData();

    // Operations for halves (on the download's queue unless said otherwise).

    /// Enters step `secondPhase` from `parseData`; false after a hard stop or a fatal error, when the
    /// download is completed instead and the half must start nothing.
    bool startSecondPhase();
    /// Completes the download: logs the exhausted rate-limit slots when a request was dropped at the gate,
    /// then calls the completion on the main queue with the error (fatal) or the first non-fatal error.
    /// Later calls do nothing.
    void downloadCompletedWithFatalError(OptionalError error);
    /// The manager's progress rule, for the current download only.
    void reportProgress(float value, float increment, float maximum);
    /// From the save hook, for an answer the half cannot read: the page fails with the error, as an answer
    /// that is not JSON does, and its query is incomplete. The half writes nothing of such a page.
    void refusePage(Error error);

    /// The paging parameters of a page: "max_id" (smallest "id" minus 1) for types 1, 2 and 4, "cursor"
    /// ("next_cursor_str" unless "0") for 6 and 7; none for other types, an empty page or no answer.
    static std::optional<TwitterRequest::Parameters>
    getNextPageParametersForRequest(const TwitterRequest &request, const QJsonDocument &result);
    /// The malformed-answer error of a page of tweets (types 1-4) or of users (0, 5) that is not a list,
    /// or that holds an id which is no Twitter id (platform::TwitterID), in a tweet, its author or a user;
    /// none for a page that may be stored. Such a page is refused whole: nothing of it is stored and its
    /// query pages no further.
    static OptionalError malformedAnswerError(const TwitterRequest &request, const QJsonDocument &result);

    // The platform half's operations (any thread).

    void stopDownload(bool immediately) override;

    // State. Read on a download's queue, these describe the download whose block is running (an earlier
    // one for its late answers); elsewhere the current download.

    quint64 downloadNumber() const;
    /// When the download started: the date its rows are stamped with.
    QDateTime downloadDate() const;
    qint32 step() const;
    bool hasFatalErrorOccurred() const;
    bool isStopDownload() const;
    bool isStopDownloadImmediately() const;
    bool isAPIRateLimitReached() const;
    /// Whether a page of the query failed, could not be read or saved, or was dropped at the rate gate:
    /// the query's rows are not the whole list.
    bool isQueryIncomplete(qint32 type) const;
    /// Whether the request belongs to the current download (false for late answers of an earlier one).
    bool isCurrentDownload(const TwitterRequest &request) const;
    /// State of the half for the download whose block is running, made on first use. Queue only.
    template<typename T> T &downloadState();

    /// Engine-wide: requests admitted and not yet answered, of this and earlier downloads.
    int runningRequestCount() const;
    /// Requests of the current download waiting for a place.
    int queuedRequestCount() const;
    /// The current download's queue; none before the first download and after the completion.
    std::shared_ptr<platform::DispatchQueue> taskQueue() const;

    std::optional<Profile> profile() const;
    void setProfile(const Profile &profile);

    /// A copy of the error whose user info also holds the query name under `errorQueryKey`.
    static Error addQueryName(const QString &queryName, const Error &error);
    static Error addQueryNameWithRequestType(qint32 type, const Error &error);

protected:
    struct OwnProfile
    {
        Profile profile;
        platform::TwitterUser user;
    };
    /// Stores the first user of a users page as the own profile, with a history entry; none when the page
    /// has no user.
    static std::optional<OwnProfile> convertOwnProfile(const QJsonDocument &result, StoreContext &context);

private:
    struct Download;
    class ScopedDownload;

    std::shared_ptr<Download> current() const;
    /// The download of the block running on this thread when it is one of this engine's, else the current.
    std::shared_ptr<Download> contextDownload() const;
    std::shared_ptr<void> &stateSlot();
    void post(const std::shared_ptr<Download> &download, std::function<void()> block);

    void admit(const std::shared_ptr<Download> &download, std::optional<TwitterRequest> request);
    void send(const std::shared_ptr<Download> &download, const TwitterRequest &request,
              const QString &address);
    void handleAnswer(const std::shared_ptr<Download> &download, const TwitterRequest &request,
                      const std::optional<platform::HttpUrlResponse> &response, const QByteArray &data,
                      OptionalError error);
    void releasePlace(const std::shared_ptr<Download> &download);
    void pageFinished(const std::shared_ptr<Download> &download, const std::optional<TwitterRequest> &request,
                      const QJsonDocument &result);
    bool addTask(const std::shared_ptr<Download> &download);
    void completeTask(const std::shared_ptr<Download> &download, OptionalError error);
    void handleError(const std::shared_ptr<Download> &download, const Error &error);
    void checkTaskCompleteness(const std::shared_ptr<Download> &download);
    void enterComputingScores(const std::shared_ptr<Download> &download);
    void complete(const std::shared_ptr<Download> &download, OptionalError error);
    void saveOwnProfile(const QJsonDocument &result, StoreContext &context);

    mutable std::mutex m_mutex;
    std::shared_ptr<Download> m_current;
    quint64 m_lastNumber = 0;
    int m_runningRequestCount = 0;
    std::optional<Profile> m_profile;
};

template<typename T> T &TopElementManagerTwitter::downloadState()
{
    std::shared_ptr<void> &slot = stateSlot();
    if (!slot)
        slot = std::make_shared<T>();
    return *static_cast<T *>(slot.get());
}

} // namespace velmorant
