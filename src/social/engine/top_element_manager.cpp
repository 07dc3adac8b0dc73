/*
 * Implements the base manager: one class-wide set of filters, a process-wide list of download-end
 * observers, the sign-in check, progress updates, time-outs read from the remote configuration,
 * and the activity decay. Downloads are numbered, and a single pending slot holds the next one.
 * Every timer and completion captures the number of its download, so callbacks from an earlier
 * download find a different current number and change nothing. Progress fields are atomics updated
 * through compare-exchange loops. Name, profile, half and configuration are guarded by the mutex.
 */
#include "top_element_manager.h"

#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/utils/calendar.h"
#include "core/utils/platform_kind.h"
#include "core/utils/utils.h"
#include "platform/foundation/network_error.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"

#include <cmath>
#include <vector>

namespace velmorant {

namespace {
// Keys looked up in the remote configuration by timeoutPeriod; the second key applies only after
// the first time-out has fired.
const QString FirstTimeoutKey = QStringLiteral("firstTimeoutPeriod");
const QString SecondTimeoutKey = QStringLiteral("secondTimeoutPeriod");

// Shared by every manager. Climbing and falling are kept as members so the accessors return the
// very objects that sit in the ranking list. Those two carry no predicate here.
struct ClassFilters
{
    std::shared_ptr<TopElementFilter> order;
    std::shared_ptr<TopElementFilter> ranking;
    std::shared_ptr<TopElementFilterValue> climbing;
    std::shared_ptr<TopElementFilterValue> falling;

    // Only "New" has a condition (rows whose previousActivityIndex is -1). "All" is the ranking
    // default but is not among its values.
    ClassFilters()
    {
        order = std::make_shared<TopElementFilter>(
            QStringLiteral("Order"),
            TopElementFilterValueList {
                std::make_shared<TopElementFilterValue>(QStringLiteral("Top"), std::nullopt),
                std::make_shared<TopElementFilterValue>(QStringLiteral("Chronological"), std::nullopt),
            });
        auto all = std::make_shared<TopElementFilterValue>(QStringLiteral("All"), std::nullopt);
        auto fresh = std::make_shared<TopElementFilterValue>(
            QStringLiteral("New"), TopElementPredicate {QStringLiteral("previousActivityIndex == -1"), {}});
        climbing = std::make_shared<TopElementFilterValue>(QStringLiteral("Climbing"), std::nullopt);
        falling = std::make_shared<TopElementFilterValue>(QStringLiteral("Falling"), std::nullopt);
        ranking = std::make_shared<TopElementFilter>(
            QStringLiteral("Ranking"), TopElementFilterValueList {fresh, climbing, falling}, all);
    }
};

const ClassFilters &classFilters()
{
    // A function-local static, built once on first call; C++ makes its initialisation thread-safe.
    static const ClassFilters filters;
    return filters;
}

struct DownloadEndObserver
{
    // Held weakly, so an observer whose owner is gone is skipped and later pruned instead of
    // keeping the owner alive.
    std::weak_ptr<const void> owner;
    std::function<void()> observer;
};

/// Main thread only.
std::vector<DownloadEndObserver> &downloadEndObservers()
{
    static std::vector<DownloadEndObserver> observers;
    return observers;
}

void tellDownloadEnded()
{
    // Dead entries are dropped first, so the list does not grow with every screen that ever
    // registered.
    std::erase_if(downloadEndObservers(),
                  [](const DownloadEndObserver &each) { return each.owner.expired(); });
    // An observer may add observers or end the life of an owner: each runs from a copy, with its owner held.
    const std::vector<DownloadEndObserver> observers = downloadEndObservers();
    for (const DownloadEndObserver &each : observers)
        if (const std::shared_ptr<const void> alive = each.owner.lock())
            each.observer();
}
} // namespace

// No check for duplicates: registering the same owner twice makes its observer run twice per
// download end.
void TopElementManager::observeDownloadEnds(std::weak_ptr<const void> owner, std::function<void()> observer)
{
    downloadEndObservers().push_back({std::move(owner), std::move(observer)});
}

TopElementManager::TopElementManager(QString name)
    : m_name(std::move(name))
{
    // Builds the shared filters now rather than at the first filter request.
    classFilters();
}

TopElementManager::~TopElementManager() = default;

void TopElementManager::setPlatform(qint32 platform)
{
    // The force flag is set before the platform is stored; begin clears it when the next download
    // starts.
    m_platformForceRefresh = true;
    m_platform = platform;
}

qint32 TopElementManager::platform() const
{
    return m_platform;
}

bool TopElementManager::platformForceRefresh() const
{
    return m_platformForceRefresh;
}

void TopElementManager::setPlatformForceRefresh(bool force)
{
    m_platformForceRefresh = force;
}

// Returns a shared copy under the mutex, so the caller keeps the half even if setManagerPlatform
// replaces it meanwhile.
std::shared_ptr<TopElementManagerPlatformProtocol> TopElementManager::managerPlatform() const
{
    std::lock_guard lock(m_mutex);
    return m_managerPlatform;
}

void TopElementManager::setManagerPlatform(std::shared_ptr<TopElementManagerPlatformProtocol> half)
{
    std::lock_guard lock(m_mutex);
    m_managerPlatform = std::move(half);
}

TopElementFilterList TopElementManager::filters()
{
    const std::shared_ptr<TopElementManagerPlatformProtocol> half = managerPlatform();
    // Without a half the list is empty. The values are the half's own objects, so setting
    // isEnabled here changes them for every holder.
    TopElementFilterList list = half ? half->filters() : TopElementFilterList();
    for (const std::shared_ptr<TopElementFilter> &filter : list) {
        for (const std::shared_ptr<TopElementFilterValue> &value : filter->values)
            value->isEnabled = areThereElementsForFilter(*value);
    }
    return list;
}

bool TopElementManager::areThereElementsForFilter(const TopElementFilterValue &)
{
    // The base keeps every value enabled.
    return true;
}

QSet<QString> TopElementManager::requiredPermissions() const
{
    const std::shared_ptr<TopElementManagerPlatformProtocol> half = managerPlatform();
    return half ? half->requiredPermissions() : QSet<QString>();
}

TopElementPredicate TopElementManager::commonPredicate() const
{
    const std::optional<Profile> reference = profile();
    // With no profile, the row id is 0.
    return {QStringLiteral("referenceProfile == %@"),
            {QVariant::fromValue<qint64>(reference ? reference->rowId : 0)}};
}

std::shared_ptr<TopElementFilter> TopElementManager::orderFilter()
{
    return classFilters().order;
}

std::shared_ptr<TopElementFilter> TopElementManager::rankingFilter()
{
    return classFilters().ranking;
}

std::shared_ptr<TopElementFilterValue> TopElementManager::topElementFilterValueRankingClimbing() const
{
    return classFilters().climbing;
}

std::shared_ptr<TopElementFilterValue> TopElementManager::topElementFilterValueRankingFalling() const
{
    return classFilters().falling;
}

std::optional<QString> TopElementManager::loggedInUserID() const
{
    if (m_platform != qint32(Platform::twitter))
        return std::nullopt;
    return TwitterManager::sharedInstance().loggedInUserID();
}

void TopElementManager::checkLoginWithCompletionHandler(LoginCompletion completion)
{
    if (m_platform != qint32(Platform::twitter)) {
        completion(false, Utils::errorWithMessage(QString()));
        return;
    }
    const std::optional<QString> userID = TwitterManager::sharedInstance().loggedInUserID();
    // Only the case of no session yet plus a pending sign-in waits; a session already present goes
    // straight to the save below.
    if (!userID && TwitterManager::isLoginPending()) {
        // A sign-in is under way: its session, when it brings one, is the answer, not a second sign-in.
        TwitterManager::whenLoginEnds(
            [this, alive = std::weak_ptr<int>(m_lifetime), completion = std::move(completion)]() mutable {
                if (alive.lock())
                    checkLoginWithCompletionHandler(std::move(completion));
            });
        return;
    }
    if (!userID) {
        completion(true, std::nullopt);
        return;
    }
    // The first block runs in the store context; the second reports loginNeeded false whatever the
    // save's flag, passing on only its error.
    DatabaseHelper::saveWithBlock(
        [userID = *userID](StoreContext &context) {
            Profile profile = Profile::findOrCreateEntityInContext(context, userID);
            profile.spamScore = -1;
            profile.save(context);
        },
        [completion = std::move(completion)](bool, OptionalError error) {
            completion(false, std::move(error));
        });
}

void TopElementManager::updateProgressPercentage(float value, float increment, float maximum)
{
    float storedMax = m_progressPercentageMax;
    // Raises the stored maximum only when the new one is higher; a failed exchange reloads
    // storedMax and the condition is checked again.
    while (maximum > storedMax && !m_progressPercentageMax.compare_exchange_weak(storedMax, maximum)) { }
    if (value > 0) {
        m_progressPercentage = value;
        return;
    }
    if (increment <= 0)
        return;
    // Example: maximum 50, progress 47, increment 5 gives ceiling 49.9 and new progress min(52,
    // 49.9) = 49.9. A later call finds progress not below 49.9 and leaves it.
    const float ceiling = m_progressPercentageMax - 0.1f;
    float progress = m_progressPercentage;
    // Retried while another thread changes the progress; each failure reloads progress before it
    // is compared again.
    while (
        progress < ceiling
        && !m_progressPercentage.compare_exchange_weak(progress, std::min(progress + increment, ceiling))) { }
}

quint64 TopElementManager::runDownload(HalfStart start, DownloadCompletion finished)
{
    return runSharedDownload(
        [start = std::move(start)](ProgressHandler progress, DownloadCompletion completion) {
            start(std::move(progress), std::move(completion));
            return true;
        },
        std::move(finished));
}

quint64 TopElementManager::runSharedDownload(SharedStart start, DownloadCompletion finished)
{
    PendingStart pending {std::move(start), std::move(finished)};
    // While a start waits, the download before it is still handing on its outcome: a start asked for from
    // that outcome replaces the waiting one like any newer start.
    if (!m_isDownloadingData && !m_pending) {
        begin(std::move(pending));
        // begin has already incremented the number, so this is the new download's number.
        return m_downloadNumber;
    }
    // The running download ends first: hard-stopped, it completes with what it saved.
    if (m_pending) {
        // A start that never ran downloaded nothing: its caller must not take it for a refresh.
        platform::MainQueue::async([finished = std::move(m_pending->finished)] {
            if (finished)
                finished(Error {platform::UrlErrorDomain,
                                platform::UrlError::Cancelled,
                                QStringLiteral("The download was replaced by a newer one."),
                                {}},
                         true);
        });
    }
    m_pending = std::move(pending);
    // With no running half (a followed download), nothing can be stopped and the pending start
    // waits for it to end.
    if (m_runningHalf)
        m_runningHalf->stopDownload(true);
    // The number the pending start will get, since begin increments before starting.
    return m_downloadNumber + 1;
}

void TopElementManager::begin(PendingStart pending)
{
    // Taken first, so the timer and completion below capture this download's number. The maximum
    // progress is not reset here.
    const quint64 number = ++m_downloadNumber;
    m_isDownloadingData = true;
    m_progressPercentage = 0;
    m_platformForceRefresh = false;
    m_runningHalf = managerPlatform();
    startTimeoutTimer(false);
    // The start runs synchronously, after the first time-out is already armed.
    const bool ownHalf = pending.start(
        [this](float value, float increment, float maximum) {
            updateProgressPercentage(value, increment, maximum);
        },
        [this, number, finished = std::move(pending.finished)](OptionalError error, bool isFatal) {
            // Called once by the half; moved to the main queue whatever thread it came on.
            platform::MainQueue::async([this, number, finished, error = std::move(error), isFatal] {
                // The order is: clear state, hand on the outcome, tell observers, and only then
                // start what waits.
                downloadEnded(number);
                if (finished)
                    finished(error, isFatal);
                tellDownloadEnded();
                beginPending();
            });
        });
    if (!ownHalf) {
        // The half that carries it has its own time-outs.
        m_timeoutTimer.invalidate();
        m_runningHalf.reset();
    }
}

void TopElementManager::downloadEnded(quint64 number)
{
    // A completion for any number other than the current one leaves state alone.
    if (number != m_downloadNumber)
        return;
    m_timeoutTimer.invalidate();
    m_isDownloadingData = false;
    m_runningHalf.reset();
}

void TopElementManager::beginPending()
{
    // Also returns when nothing waits, or when a start made from the outcome has already begun a
    // download.
    if (!m_pending || m_isDownloadingData)
        return;
    PendingStart next = std::move(*m_pending);
    m_pending.reset();
    begin(std::move(next));
}

void TopElementManager::startTimeoutTimer(bool second)
{
    // The period is read when the timer starts, so a configuration change affects only later
    // timers.
    const double period = timeoutPeriod(second);
    const quint64 number = m_downloadNumber;
    m_timeoutTimer.invalidate();
    m_timeoutTimer.start(platform::seconds(period),
                         [this, number, second, period] { timeout(number, second, period); });
}

bool TopElementManager::isTimeoutTimerActive() const
{
    return m_timeoutTimer.isActive();
}

void TopElementManager::timeout(quint64 number, bool stopImmediately, double period)
{
    // A stale or followed download, or one already ended, only loses its timer.
    if (number != m_downloadNumber || !m_runningHalf || !m_isDownloadingData) {
        m_timeoutTimer.invalidate();
        return;
    }
    m_runningHalf->stopDownload(stopImmediately);
    // The first (soft) time-out asks the half to stop gently and arms the second. The second stops
    // it at once and ends the timing.
    if (stopImmediately)
        m_timeoutTimer.invalidate();
    else
        startTimeoutTimer(true);
    // The event name is built from the manager's name followed by "Timeout", with the type and the
    // period used.
    StatisticsHelper::logErrorEvent(
        Utils::uncapitalizeString(name()) + QStringLiteral("Timeout"),
        QVariantMap {
            {QStringLiteral("Type"), stopImmediately ? QStringLiteral("Hard") : QStringLiteral("Soft")},
            {QStringLiteral("Period"), period}});
}

double TopElementManager::timeoutPeriod(bool second) const
{
    std::shared_ptr<RemoteConfiguration> configuration;
    {
        std::lock_guard lock(m_mutex);
        // The configuration is copied under the mutex and read outside it, so the lock is not held
        // during the lookup.
        configuration = m_configuration;
    }
    if (!configuration)
        configuration = RemoteConfiguration::shared();
    const std::optional<platform::RemoteConfigValue> value = configuration->value(
        RemoteConfiguration::Facade::older, second ? SecondTimeoutKey : FirstTimeoutKey);
    // A text that is no number would read as 0 and time every download out at once.
    bool isNumber = false;
    // A missing value or one with no text leaves isNumber false and falls back to the default.
    // Surrounding spaces are trimmed, so " 45 " reads as 45.
    const double period = value && value->text() ? value->text()->trimmed().toDouble(&isNumber) : 0;
    if (!isNumber || !std::isfinite(period))
        return second ? defaultSecondTimeoutPeriod : defaultFirstTimeoutPeriod;
    return period;
}

float TopElementManager::getActivityIndex(float score, const QDateTime &date)
{
    return getActivityIndex(score, date, platform::Scheduler::shared().now());
}

float TopElementManager::getActivityIndex(float score, const QDateTime &date, const QDateTime &now)
{
    const qint64 days = Calendar::daysBetween(date, now);
    // The longest ages are checked first. Dates in the future give zero or fewer days and keep the
    // score.
    if (days >= 366)
        return float(double(score) * 0.0033);
    if (days >= 232)
        return float(double(score) * 0.01);
    if (days <= 0)
        return score;
    const float logarithm = std::log(float(1 + days));
    // Example: 1 day gives 1.1 − 0.2·ln 2 ≈ 0.961 (score 100 → 96.1); 231 days gives 1.1 − 0.2·ln
    // 232 ≈ 0.0106, close to the 0.01 used from 232 days.
    return float(double(score) * (1.1 - 0.2 * double(logarithm)));
}

std::optional<Profile> TopElementManager::profile() const
{
    // These fields are read from other threads, so each access takes the mutex and returns a copy.
    std::lock_guard lock(m_mutex);
    return m_profile;
}

void TopElementManager::setProfile(const std::optional<Profile> &profile)
{
    std::lock_guard lock(m_mutex);
    m_profile = profile;
}

QString TopElementManager::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void TopElementManager::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

void TopElementManager::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    std::lock_guard lock(m_mutex);
    // Passing null goes back to the shared configuration, since timeoutPeriod falls back to it.
    m_configuration = std::move(configuration);
}

} // namespace velmorant
