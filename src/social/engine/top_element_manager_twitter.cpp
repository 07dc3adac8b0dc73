/*
 * Runs one Twitter ranking download at a time. Each download gets its own dispatch queue, and
 * every block posted through post() marks that download in thread-local storage, so the state
 * accessors (step, stop flags, halfState) answer for it rather than for whichever download is
 * current. Requests go through admit(), which caps running requests across the engine, queues the
 * rest per download and checks the rate limiter before sending. Answers return to the download's
 * queue in handleAnswer, where they are checked, saved and followed by their next page. A count of
 * open tasks and checkTaskCompleteness decide when downloading ends and scoring begins, and
 * complete() hands the completion handler its single call on the main queue.
 */
#include "top_element_manager_twitter.h"

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_manager.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_id.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "platform/twitterkit/twitter_tweet.h"
#include "platform/twitterkit/twitter_user.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace velmorant {

/// One download's state. The queue serialises everything but the fields marked atomic (read from any
/// thread) and the request queue (engine's mutex: its length is read from outside).
struct TopElementManagerTwitter::Download
{
    // Taken from ++m_lastNumber under the mutex, so the first download is 1; downloadNumber() uses
    // 0 to mean that no download is marked or current.
    quint64 number = 0;
    QDateTime date;
    std::shared_ptr<platform::DispatchQueue> queue;
    ProgressHandler progress;
    CompletionHandler completion;

    // Moves from downloading to computingScores, sometimes on to secondPhase, then to completed;
    // complete() swaps in completed atomically, so the completion is delivered at most once.
    std::atomic<qint32> step {downloading};
    // Set only by handleError, for a no-internet error; once it is set, addTask refuses new tasks
    // and admit stops sending.
    std::atomic<bool> fatal {false};
    std::atomic<bool> stop {false};
    std::atomic<bool> stopImmediately {false};
    std::atomic<bool> rateLimited {false};
    std::atomic<bool> superseded {false};

    // The first non-fatal error only; it is reported with fatal = false when the download
    // completes without a fatal error.
    OptionalError nonFatalError;
    // Requests sent and not yet handled, plus requests done without being sent;
    // checkTaskCompleteness waits for this to reach zero unless the stop is a hard one.
    int openTasks = 0;
    /// Set while the starter runs: the completeness check waits for it.
    int deferChecks = 0;
    // Query types that lost a page to an error, a malformed answer or the rate gate;
    // isQueryIncomplete reads this set.
    QSet<qint32> incompleteQueries;
    /// Set by the half's save hook of the page being handled.
    OptionalError refusedPage;
    // The platform half's per-download state, handed out by stateSlot().
    std::shared_ptr<void> halfState;

    std::deque<TwitterRequest> requestQueue; // engine's mutex
};

namespace {
// Both pointers are compared, so a block marked by another engine instance on this thread does not
// leak its download into this engine's accessors.
thread_local const TopElementManagerTwitter *t_engine = nullptr;
thread_local std::shared_ptr<void> *t_download = nullptr;
} // namespace

/// Marks the download whose block runs on this thread, so the state accessors answer for it.
class TopElementManagerTwitter::ScopedDownload
{
public:
    // Keeps the previous marker so a nested scope, such as the one inside the save block in
    // handleAnswer, can restore the outer one. The held shared_ptr keeps the download alive while
    // it is marked.
    ScopedDownload(const TopElementManagerTwitter *engine, std::shared_ptr<Download> download)
        : m_download(std::move(download))
        , m_previousEngine(t_engine)
        , m_previousDownload(t_download)
    {
        t_engine = engine;
        t_download = &m_download;
    }
    ~ScopedDownload()
    {
        t_engine = m_previousEngine;
        t_download = m_previousDownload;
    }
    // t_download points into this object, so a copy would leave the marker on the wrong instance.
    ScopedDownload(const ScopedDownload &) = delete;
    ScopedDownload &operator=(const ScopedDownload &) = delete;

private:
    std::shared_ptr<void> m_download;
    const TopElementManagerTwitter *m_previousEngine;
    std::shared_ptr<void> *m_previousDownload;
};

TopElementManagerTwitter::TopElementManagerTwitter() = default;
TopElementManagerTwitter::~TopElementManagerTwitter() = default;

std::shared_ptr<TopElementManagerTwitter::Download> TopElementManagerTwitter::current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

// Prefers the download marked on this thread; a call from outside any block falls back to the
// current download.
std::shared_ptr<TopElementManagerTwitter::Download> TopElementManagerTwitter::contextDownload() const
{
    if (t_engine == this && t_download && *t_download)
        return std::static_pointer_cast<Download>(*t_download);
    return current();
}

// With no download, hands out a shared static slot that is emptied each time it is given out, so
// nothing stored there carries over to the next such call.
std::shared_ptr<void> &TopElementManagerTwitter::stateSlot()
{
    static std::shared_ptr<void> none;
    const std::shared_ptr<Download> download = contextDownload();
    if (!download) {
        none.reset();
        return none;
    }
    return download->halfState;
}

// shared_from_this keeps the engine alive while blocks are queued, so the engine must be owned by
// a shared_ptr or this call throws std::bad_weak_ptr.
void TopElementManagerTwitter::post(const std::shared_ptr<Download> &download, std::function<void()> block)
{
    download->queue->async([self = shared_from_this(), download, block = std::move(block)] {
        ScopedDownload scope(self.get(), download);
        block();
    });
}

quint64 TopElementManagerTwitter::downloadDataWithProgressHandler(ProgressHandler progressHandler,
                                                                  CompletionHandler completionHandler,
                                                                  Starter startFirstRequests)
{
    auto download = std::make_shared<Download>();
    download->date = platform::Scheduler::shared().now();
    download->queue = std::make_shared<platform::DispatchQueue>(taskQueueLabel);
    download->progress = std::move(progressHandler);
    download->completion = std::move(completionHandler);
    std::shared_ptr<Download> previous;
    {
        std::lock_guard lock(m_mutex);
        // Numbering and swapping happen under one lock, so isCurrentDownload and
        // queuedRequestCount never see a number that belongs to the other download.
        download->number = ++m_lastNumber;
        previous = std::exchange(m_current, download);
    }
    if (previous) {
        // The earlier download keeps its answers but asks for nothing more; its queued pages are dropped.
        previous->superseded = true;
        // Posted to the earlier download's own queue, so the cleanup runs after the blocks already
        // queued there and never alongside them.
        post(previous, [this, previous] {
            {
                std::lock_guard lock(m_mutex);
                previous->requestQueue.clear();
            }
            checkTaskCompleteness(previous);
        });
    }
    if (download->progress)
        download->progress(0, 0, 8);
    post(download, [this, download, start = std::move(startFirstRequests)] {
        // Requests the starter makes can finish at once, for example with no address. Without this
        // guard, the first such request would find no open tasks and an empty queue, and would
        // move the download to computingScores before the starter had issued the rest.
        ++download->deferChecks;
        if (start)
            start();
        if (--download->deferChecks == 0)
            checkTaskCompleteness(download);
    });
    return download->number;
}

// Inside a download's block the request is admitted at once. From outside, it is posted to the
// current download's queue. A nullopt request only gives a queued request the chance to take a
// free place.
void TopElementManagerTwitter::startRequest(std::optional<TwitterRequest> request)
{
    if (t_engine == this && t_download && *t_download) {
        admit(std::static_pointer_cast<Download>(*t_download), std::move(request));
        return;
    }
    const std::shared_ptr<Download> download = current();
    if (!download)
        return;
    post(download,
         [this, download, request = std::move(request)]() mutable { admit(download, std::move(request)); });
}

void TopElementManagerTwitter::admit(const std::shared_ptr<Download> &download,
                                     std::optional<TwitterRequest> request)
{
    // A hard stop, a fatal error, being superseded or being completed all close admission; a soft
    // stop does not, so running queries still page on.
    const auto closed = [&] {
        return download->fatal || download->stopImmediately || download->superseded
            || download->step == completed;
    };
    if (request) {
        if (closed())
            return;
        // Stamped so isCurrentDownload can tell answers of older downloads apart.
        request->downloadNumber = download->number;
    }
    // Each turn takes one request; a request dropped at the rate gate lets the next queued one try.
    for (;;) {
        if (closed())
            return;
        TwitterRequest taken;
        {
            std::lock_guard lock(m_mutex);
            if (request) {
                // At the cap the request waits. A freed place reaches the queue later, through
                // releasePlace for the current download or through pageFinished's
                // startRequest(std::nullopt).
                if (m_runningRequestCount >= maxRunningRequests) {
                    download->requestQueue.push_back(std::move(*request));
                    return;
                }
                ++m_runningRequestCount;
                // A new first page lets queued work go first. With queue [B] and a free place, a
                // new first page A sends B and queues A, so queries already started finish before
                // new ones begin.
                if (request->isFirstPage() && !download->requestQueue.empty()) {
                    download->requestQueue.push_back(std::move(*request));
                    taken = std::move(download->requestQueue.front());
                    download->requestQueue.pop_front();
                } else {
                    taken = std::move(*request);
                }
                request.reset();
            } else {
                if (download->requestQueue.empty() || m_runningRequestCount >= maxRunningRequests)
                    return;
                ++m_runningRequestCount;
                taken = std::move(download->requestQueue.front());
                download->requestQueue.pop_front();
            }
        }
        // No address means no reference profile or a type with no path; it counts as a task
        // completed at once with no error.
        const std::optional<QString> address = getRequestPathWithRequest(taken);
        if (!address) {
            // Done without being sent.
            releasePlace(download);
            if (addTask(download))
                completeTask(download, std::nullopt);
            continue;
        }
        // A refused request is not requeued, so its query is marked incomplete and the loop tries
        // the next queued request.
        if (!TwitterManager::sharedInstance().rateLimits().tryConsume(taken.type)) {
            // Dropped, not retried: the download finishes as rate-limited.
            releasePlace(download);
            download->rateLimited = true;
            download->incompleteQueries.insert(taken.type);
            checkTaskCompleteness(download);
            continue;
        }
        // addTask fails only after a fatal error; the place taken above is given back.
        if (!addTask(download)) {
            releasePlace(download);
            return;
        }
        send(download, taken, *address);
        return;
    }
}

void TopElementManagerTwitter::send(const std::shared_ptr<Download> &download, const TwitterRequest &request,
                                    const QString &address)
{
    // The answer callback's thread is not the download's queue, so it reposts, which keeps
    // handleAnswer serialised with every other block of the download.
    TwitterManager::sendTwitterRequestWithMethod(
        QStringLiteral("GET"), address, request.paginationParameters.value_or(TwitterRequest::Parameters()),
        [self = shared_from_this(), download, request](std::optional<platform::HttpUrlResponse> response,
                                                       QByteArray data, OptionalError error) {
            self->post(
                download,
                [self, download, request, response = std::move(response), data = std::move(data),
                 error = std::move(error)] { self->handleAnswer(download, request, response, data, error); });
        });
}

void TopElementManagerTwitter::handleAnswer(const std::shared_ptr<Download> &download,
                                            const TwitterRequest &request,
                                            const std::optional<platform::HttpUrlResponse> &response,
                                            const QByteArray &data, OptionalError error)
{
    TwitterRateLimits &limits = TwitterManager::sharedInstance().rateLimits();
    // Error path: the place is given back first, pageFinished with no request lets queued requests
    // move on, and only then does the task close, carrying the query name in the error.
    if (error) {
        releasePlace(download);
        // A refusal carries the window's headers too. After a restart inside a used-up window the 429 is
        // the first answer of its type, and only its reset date keeps the slot shut until the window ends.
        if (response)
            limits.updateWithResponse(request.type, *response);
        limits.updateWithError(request.type, *error);
        download->incompleteQueries.insert(request.type);
        pageFinished(download, std::nullopt, {});
        completeTask(download, addQueryNameWithRequestType(request.type, *error));
        return;
    }
    // A body that is not JSON is a failed page: saving nothing and paging no further would pass an
    // incomplete list off as whole.
    QJsonParseError parseError {};
    const QJsonDocument result = QJsonDocument::fromJson(data, &parseError);
    OptionalError pageError;
    // fromJson on an empty body yields a null document, which counts as not JSON too.
    if (parseError.error != QJsonParseError::NoError || result.isNull()) {
        pageError
            = platform::Error {platform::TwitterKitJSONErrorDomain,
                               qint64(parseError.error),
                               QStringLiteral("The answer is not JSON: %1").arg(parseError.errorString()),
                               {}};
    } else if (OptionalError malformed = malformedAnswerError(request, result)) {
        pageError = std::move(malformed);
    } else {
        // The marker is thread-local, so the save block marks the download itself; the half's
        // hooks called during saving (refusePage, stateSlot) then reach this download.
        pageError = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            ScopedDownload marked(this, download);
            saveResultWithRequest(request, result, context);
        });
        // Cleared on every page so a refusal never carries into the next one; a store error takes
        // precedence over a refusal.
        OptionalError refused = std::exchange(download->refusedPage, std::nullopt);
        if (!pageError)
            pageError = std::move(refused);
    }
    releasePlace(download);
    if (response)
        limits.updateWithResponse(request.type, *response);
    if (pageError) {
        download->incompleteQueries.insert(request.type);
        pageFinished(download, std::nullopt, {});
        completeTask(download, addQueryNameWithRequestType(request.type, *pageError));
        return;
    }
    // Success: the next page is requested while this task is still open, so openTasks never drops
    // to zero between two pages of one query.
    pageFinished(download, request, result);
    completeTask(download, std::nullopt);
}

void TopElementManagerTwitter::releasePlace(const std::shared_ptr<Download> &download)
{
    std::shared_ptr<Download> waiting;
    {
        std::lock_guard lock(m_mutex);
        --m_runningRequestCount;
        // The place goes to the current download only when it differs from the one releasing and
        // has something queued; the releasing download gets its next request through pageFinished.
        if (m_current && m_current != download && !m_current->requestQueue.empty())
            waiting = m_current;
    }
    // A place given back by an earlier download goes to the current one's queue.
    if (waiting)
        post(waiting, [this, waiting] { admit(waiting, std::nullopt); });
}

void TopElementManagerTwitter::pageFinished(const std::shared_ptr<Download> &download,
                                            const std::optional<TwitterRequest> &request,
                                            const QJsonDocument &result)
{
    // The next request always starts before the finished one's task completes, so the completeness check
    // never sees an empty moment between two pages of one query.
    if (download->superseded)
        return;
    startNextRequestWithPreviousRequest(request, result);
}

bool TopElementManagerTwitter::startNextRequestWithPreviousRequest(
    const std::optional<TwitterRequest> &request, const QJsonDocument &result)
{
    std::optional<TwitterRequest::Parameters> parameters;
    // An error page passes no request, so only startRequest(std::nullopt) runs and no further page
    // of that query is requested.
    if (request && !result.isNull())
        parameters = getNextPageParametersForRequest(*request, result);
    if (parameters) {
        startRequest(request->nextPage(std::move(*parameters)));
        return true;
    }
    startRequest(std::nullopt);
    return false;
}

std::optional<TwitterRequest::Parameters>
TopElementManagerTwitter::getNextPageParametersForRequest(const TwitterRequest &request,
                                                          const QJsonDocument &result)
{
    switch (request.type) {
    case TwitterRequest::referenceProfileTimeline:
    case TwitterRequest::retweetedTweets:
    case TwitterRequest::mentions: {
        if (!result.isArray())
            return std::nullopt;
        // Pages back by id: for ids 105, 110 and 103 the smallest is 103, so the next page asks
        // for max_id = 102. Ids that are not valid are skipped, and a page without a valid id ends
        // its query.
        qint64 smallest = std::numeric_limits<qint64>::max();
        bool any = false;
        for (const QJsonValue &element : result.array()) {
            const platform::TwitterID id = platform::TwitterID::read(element.toObject());
            // A page that holds a malformed id tells nothing reliable about where the next one starts.
            if (id.isMalformed())
                return std::nullopt;
            if (!id.isValid())
                continue;
            smallest = std::min(smallest, *id.value());
            any = true;
        }
        if (!any)
            return std::nullopt;
        return TwitterRequest::Parameters {{QStringLiteral("max_id"), QString::number(smallest - 1)}};
    }
    case TwitterRequest::followers:
    case TwitterRequest::following: {
        if (!result.isObject())
            return std::nullopt;
        const QJsonValue next = result.object().value(QLatin1String("next_cursor_str"));
        // A missing, empty or "0" cursor ends the list.
        if (!next.isString() || next.toString() == QLatin1String("0") || next.toString().isEmpty())
            return std::nullopt;
        return TwitterRequest::Parameters {{QStringLiteral("cursor"), next.toString()}};
    }
    default:
        return std::nullopt;
    }
}

OptionalError TopElementManagerTwitter::malformedAnswerError(const TwitterRequest &request,
                                                             const QJsonDocument &result)
{
    // Chosen per request type; types without a checker return no error and are not inspected.
    bool (*malformed)(const QJsonObject &) = nullptr;
    switch (request.type) {
    case TwitterRequest::referenceProfileTimeline:
    case TwitterRequest::retweetedTweets:
    case TwitterRequest::retweets:
    case TwitterRequest::mentions:
        malformed = platform::TwitterTweet::hasMalformedID;
        break;
    case TwitterRequest::referenceProfile:
    case TwitterRequest::userRelationship:
        malformed = platform::TwitterUser::hasMalformedID;
        break;
    default:
        return std::nullopt;
    }
    // Twitter answers every one of these with a list. Anything else is no page at all, and passed as
    // one it would end its query as if it had reached the end.
    if (!result.isArray())
        return platform::malformedAnswerError(
            QStringLiteral("The answer is not the list Twitter sends; the page is not stored."));
    const QJsonArray elements = result.array();
    const bool refused
        = std::any_of(elements.begin(), elements.end(), [malformed](const QJsonValue &element) {
              // Only object elements are checked; other elements in the list pass.
              return element.isObject() && malformed(element.toObject());
          });
    if (!refused)
        return std::nullopt;
    return platform::malformedAnswerError(
        QStringLiteral("The answer holds an id that is no Twitter id; the page is not stored."));
}

bool TopElementManagerTwitter::addTask(const std::shared_ptr<Download> &download)
{
    if (download->fatal)
        return false;
    ++download->openTasks;
    return true;
}

// After a fatal error or a hard stop the count still drops, but nothing more is checked here; a
// hard stop is completed by the check that stopDownload posts.
void TopElementManagerTwitter::completeTask(const std::shared_ptr<Download> &download, OptionalError error)
{
    --download->openTasks;
    if (download->fatal || download->stopImmediately)
        return;
    if (error)
        handleError(download, *error);
    else
        checkTaskCompleteness(download);
}

void TopElementManagerTwitter::handleError(const std::shared_ptr<Download> &download, const Error &error)
{
    if (download->fatal)
        return;
    // Only a lost connection is fatal: the queue is dropped and the download completes at once
    // with that error. Any other error is kept and the download goes on.
    if (Utils::isNoInternetConnectionError(error)) {
        download->fatal = true;
        {
            std::lock_guard lock(m_mutex);
            download->requestQueue.clear();
        }
        complete(download, error);
        return;
    }
    if (!download->nonFatalError)
        download->nonFatalError = error;
    checkTaskCompleteness(download);
}

void TopElementManagerTwitter::checkTaskCompleteness(const std::shared_ptr<Download> &download)
{
    // Checks run in order: a starter still running, then an earlier completion, then open work,
    // unless the stop is a hard one.
    if (download->deferChecks > 0)
        return;
    if (download->step == completed)
        return;
    if (!download->stopImmediately) {
        if (download->openTasks > 0)
            return;
        std::lock_guard lock(m_mutex);
        if (!download->requestQueue.empty())
            return;
    }
    // Checked before the step, so a superseded download never reaches computingScores.
    if (download->superseded) {
        // Its scores would be computed beside the current download's: it ends with what it saved.
        complete(download, std::nullopt);
        return;
    }
    switch (download->step) {
    case downloading:
        enterComputingScores(download);
        break;
    case computingScores:
        // Only a hard stop gets here: the half is still busy after its download, and is not waited for.
        complete(download, std::nullopt);
        break;
    case secondPhase:
        complete(download, std::nullopt);
        break;
    default:
        break;
    }
}

void TopElementManagerTwitter::enterComputingScores(const std::shared_ptr<Download> &download)
{
    // Set before parseData so the half's calls see computingScores; parseData in this class
    // completes the download at once.
    download->step = computingScores;
    parseData();
    // parseData may have completed the download, or the half may have switched to secondPhase
    // through startSecondPhase.
    if (download->step == completed)
        return;
    if (download->stopImmediately) {
        complete(download, std::nullopt);
        return;
    }
    // A second phase that started nothing, or whose requests were all done at once, ends here.
    if (download->step == secondPhase)
        checkTaskCompleteness(download);
}

void TopElementManagerTwitter::parseData()
{
    downloadCompletedWithFatalError(std::nullopt);
}

// Returns false without a download or after completion. After a hard stop, a fatal error or
// supersession it completes the download instead of starting a second phase.
bool TopElementManagerTwitter::startSecondPhase()
{
    const std::shared_ptr<Download> download = contextDownload();
    if (!download || download->step == completed)
        return false;
    if (download->stopImmediately || download->fatal || download->superseded) {
        complete(download, std::nullopt);
        return false;
    }
    download->step = secondPhase;
    return true;
}

void TopElementManagerTwitter::downloadCompletedWithFatalError(OptionalError error)
{
    if (const std::shared_ptr<Download> download = contextDownload())
        complete(download, std::move(error));
}

void TopElementManagerTwitter::complete(const std::shared_ptr<Download> &download, OptionalError error)
{
    // The atomic exchange lets any thread call this; only the first call goes on.
    if (download->step.exchange(completed) == completed)
        return;
    // When a request was refused at the rate gate, logs an event for each query type whose
    // remaining count is zero or less; the list index is the query type.
    if (download->rateLimited) {
        const QList<qint64> remaining = TwitterManager::sharedInstance().rateLimitRemaining();
        for (int type = 0; type < remaining.size(); ++type) {
            if (remaining[type] <= 0)
                StatisticsHelper::logErrorEvent(
                    QStringLiteral("twitterAPIRateLimitExceeded"),
                    QVariantMap {{QStringLiteral("Query"), TwitterRequest::queryName(type)}});
        }
    }
    const bool fatal = bool(error);
    // A passed error is fatal and wins; otherwise the first non-fatal error is reported with fatal
    // = false.
    OptionalError reported = error ? std::move(error) : download->nonFatalError;
    // Exchanged out, so the handler runs once and the download no longer holds it.
    if (CompletionHandler completion = std::exchange(download->completion, nullptr)) {
        platform::MainQueue::async([completion = std::move(completion), reported = std::move(reported),
                                    fatal] { completion(reported, fatal); });
    }
}

void TopElementManagerTwitter::reportProgress(float value, float increment, float maximum)
{
    const std::shared_ptr<Download> download = contextDownload();
    // A superseded download reports no progress.
    if (!download || download->superseded || !download->progress)
        return;
    download->progress(value, increment, maximum);
}

// handleAnswer reads this after the page's save and treats the page as failed.
void TopElementManagerTwitter::refusePage(Error error)
{
    if (const std::shared_ptr<Download> download = contextDownload())
        download->refusedPage = std::move(error);
}

// The flags are set at once from any thread; the queue is cleared on the download's queue. A soft
// stop lets running requests end and completes through the normal check; a hard stop checks right
// away.
void TopElementManagerTwitter::stopDownload(bool immediately)
{
    const std::shared_ptr<Download> download = current();
    if (!download)
        return;
    download->stop = true;
    if (immediately)
        download->stopImmediately = true;
    post(download, [this, download, immediately] {
        {
            std::lock_guard lock(m_mutex);
            download->requestQueue.clear();
        }
        if (immediately)
            checkTaskCompleteness(download);
    });
}

// The reference profile is read under the mutex; three request types have paths here, and every
// other type gets no address.
std::optional<QString> TopElementManagerTwitter::getRequestPathWithRequest(const TwitterRequest &request)
{
    const std::optional<Profile> reference = profile();
    if (!reference || reference->profileID.isEmpty())
        return std::nullopt;
    QString path;
    switch (request.type) {
    case TwitterRequest::referenceProfile:
        path = QStringLiteral("/1.1/users/lookup.json?user_id=");
        break;
    case TwitterRequest::followers:
        path = QStringLiteral("/1.1/followers/ids.json?user_id=");
        break;
    case TwitterRequest::following:
        path = QStringLiteral("/1.1/friends/ids.json?user_id=");
        break;
    default:
        return std::nullopt;
    }
    return platform::TwitterKit::shared().restAddress(path + reference->profileID);
}

// Only the reference profile's answer is stored here; other types store nothing in this class.
void TopElementManagerTwitter::saveResultWithRequest(const TwitterRequest &request,
                                                     const QJsonDocument &result, StoreContext &context)
{
    if (request.type == TwitterRequest::referenceProfile)
        saveOwnProfile(result, context);
}

std::optional<TopElementManagerTwitter::OwnProfile>
TopElementManagerTwitter::convertOwnProfile(const QJsonDocument &result, StoreContext &context)
{
    // Reads the first element of the list only; an empty list or a non-object first element gives
    // nothing.
    if (!result.isArray() || result.array().isEmpty() || !result.array().first().isObject())
        return std::nullopt;
    const QJsonObject userObject = result.array().first().toObject();
    const std::optional<platform::TwitterUser> user = platform::TwitterUser::fromJSON(userObject);
    if (!user)
        return std::nullopt;
    return OwnProfile {TwitterManager::convertTwitterUser(*user, userObject, true, context), *user};
}

void TopElementManagerTwitter::saveOwnProfile(const QJsonDocument &result, StoreContext &context)
{
    const std::optional<OwnProfile> own = convertOwnProfile(result, context);
    if (!own)
        return;
    const Profile &stored = own->profile;
    using Event = StatisticsManager::EventCustom;
    // Profile counts that are missing are logged as 0, and a missing privacy flag as false.
    StatisticsHelperSwift::log(
        StatisticsHelperSwift::Event::custom(Event::app(Event::EventApp::userProfile).name()), true,
        QVariantMap {
            {QStringLiteral("Private"), stored.isPrivate.value_or(false)},
            {QStringLiteral("Verified"), own->user.isVerified},
            {QStringLiteral("Followers"), stored.followerCount.value_or(0)},
            {QStringLiteral("Followings"), stored.followingCount.value_or(0)},
            {QStringLiteral("Content items"), stored.contentItemCount.value_or(0)},
        });
}

quint64 TopElementManagerTwitter::downloadNumber() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download ? download->number : 0;
}

QDateTime TopElementManagerTwitter::downloadDate() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download ? download->date : QDateTime();
}

qint32 TopElementManagerTwitter::step() const
{
    const std::shared_ptr<Download> download = contextDownload();
    // With no download this reports downloading.
    return download ? download->step.load() : qint32(downloading);
}

bool TopElementManagerTwitter::hasFatalErrorOccurred() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download && download->fatal;
}

bool TopElementManagerTwitter::isStopDownload() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download && download->stop;
}

bool TopElementManagerTwitter::isStopDownloadImmediately() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download && download->stopImmediately;
}

bool TopElementManagerTwitter::isAPIRateLimitReached() const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download && download->rateLimited;
}

bool TopElementManagerTwitter::isQueryIncomplete(qint32 type) const
{
    const std::shared_ptr<Download> download = contextDownload();
    return download && download->incompleteQueries.contains(type);
}

bool TopElementManagerTwitter::isCurrentDownload(const TwitterRequest &request) const
{
    std::lock_guard lock(m_mutex);
    // Compares the number stamped by admit with the current download's number.
    return m_current && m_current->number == request.downloadNumber;
}

int TopElementManagerTwitter::runningRequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_runningRequestCount;
}

int TopElementManagerTwitter::queuedRequestCount() const
{
    std::lock_guard lock(m_mutex);
    // Counts only the current download's queue; queues of superseded downloads are not included.
    return m_current ? int(m_current->requestQueue.size()) : 0;
}

std::shared_ptr<platform::DispatchQueue> TopElementManagerTwitter::taskQueue() const
{
    std::lock_guard lock(m_mutex);
    // No queue is handed out once the current download has completed.
    if (!m_current || m_current->step == completed)
        return nullptr;
    return m_current->queue;
}

std::optional<Profile> TopElementManagerTwitter::profile() const
{
    std::lock_guard lock(m_mutex);
    return m_profile;
}

void TopElementManagerTwitter::setProfile(const Profile &profile)
{
    std::lock_guard lock(m_mutex);
    m_profile = profile;
}

// Returns a copy; the query name goes under errorQueryKey and replaces any earlier entry.
Error TopElementManagerTwitter::addQueryName(const QString &queryName, const Error &error)
{
    Error copy = error;
    copy.userInfo.insert(errorQueryKey, queryName);
    return copy;
}

Error TopElementManagerTwitter::addQueryNameWithRequestType(qint32 type, const Error &error)
{
    return addQueryName(TwitterRequest::queryName(type), error);
}

} // namespace velmorant
