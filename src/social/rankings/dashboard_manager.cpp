/*
 * Computes the dashboard figures for the current profile as a shared TopElementManager.
 * startDownloadWithProfile runs the group refresh through the Twitter half, then totals the stored
 * activity, computes and uploads the social score, derives its normalised value and asks the
 * hosted database for the user's standing. The getters read the local store in one of two ways.
 * withFigures opens a read block and builds a DashboardFigures for the profile row. historyFigure
 * keeps whole-history figures in m_history until the store, its data version, the profile or the
 * time zone changes. Formulas come from the configuration set by setFormulaConfiguration, or else
 * the shared one.
 */
#include "dashboard_manager.h"

#include "activity_scoring.h"
#include "content_item_manager_twitter.h"
#include "core/backend/remote_database_helper.h"
#include "core/config/remote_configuration.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "group_refresh.h"
#include "platform/dispatch/scheduler.h"
#include "social/model/database_helper.h"
#include "social/model/top_element.h"

namespace velmorant {

namespace {

// Remote configuration keys of the two score formulas, both read through formula().
const QString socialScoreFormulaKey = QStringLiteral("dashboardSocialScoreFormula");
const QString normalizedFormulaKey = QStringLiteral("dashboardNormalizedSocialScoreFormula");
// Persistent-variable key of a follower history left by an earlier storage; checkFollowerCount
// imports it and removes it only after the import is saved.
const QString followerCountHistoryKey = QStringLiteral("followerCountHistory");

// Keeps "no date" as nullopt, so the figure methods can tell an unbounded request from any real
// date.
std::optional<DateMs> storeDate(const std::optional<QDateTime> &date)
{
    return date ? std::optional(toStoreDate(*date)) : std::nullopt;
}

} // namespace

DashboardManager::DashboardManager()
    : TopElementManager(QStringLiteral("Dashboard"))
{
}

DashboardManager &DashboardManager::sharedInstance()
{
    // Built on first use; C++ guarantees a single construction even when first calls race.
    static DashboardManager instance;
    return instance;
}

void DashboardManager::setPlatform(qint32 platform)
{
    // Any platform other than 3 returns before the base class's setPlatform is called.
    if (platform != 3)
        return;
    // The Twitter half is made once and reused by later calls, while FanManager makes a new one
    // each time.
    if (!managerPlatform())
        setManagerPlatform(std::make_shared<DashboardManagerTwitter>());
    TopElementManager::setPlatform(platform);
}

TopElementPredicate DashboardManager::commonPredicate() const
{
    // ANDs the base predicate with groupType 1, which keeps out the rows FanManager selects with
    // 0.
    return *TopElementPredicate::andPredicate(
        {TopElementManager::commonPredicate(), TopElementPredicate {QStringLiteral("groupType == %d"), {1}}});
}

void DashboardManager::setFormulaConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

DashboardFigures::Formula DashboardManager::formula(const QString &key) const
{
    // A configuration given to setFormulaConfiguration wins; otherwise the shared one is fetched
    // on every call.
    const std::shared_ptr<RemoteConfiguration> configuration
        = m_configuration ? m_configuration : RemoteConfiguration::shared();
    // The default is read on its own because Formula keeps both texts; when the fetched value is
    // absent or has no text, the default text also serves as the formula. Example: no fetched
    // value and a default of "a*b" gives {key, "a*b", "a*b"}.
    const std::optional<platform::RemoteConfigValue> defaultValue
        = configuration->service()->defaultValue(key);
    const QString defaultText = defaultValue ? defaultValue->stringValue() : QString();
    const std::optional<platform::RemoteConfigValue> value
        = configuration->value(RemoteConfiguration::Facade::older, key);
    return {key, value && value->text() ? *value->text() : defaultText, defaultText};
}

// Runs fn once, inside one read block, on figures bound to the current profile row. The type of
// otherwise follows fn's return type, which is why the count getters pass qint64(0).
template<typename Fn>
auto DashboardManager::withFigures(Fn fn, decltype(fn(std::declval<DashboardFigures &>())) otherwise)
{
    const std::optional<Profile> reference = profile();
    if (!reference)
        return otherwise;
    // Starts as the fallback, so if the read block never calls the lambda, otherwise is returned.
    auto result = otherwise;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        DashboardFigures figures(context, reference->rowId);
        result = fn(figures);
    });
    return result;
}

// figure points at one optional member of HistoryFigures, so this one template serves every kept
// figure.
template<typename T, typename Fn>
T DashboardManager::historyFigure(std::optional<T> HistoryFigures::*figure, Fn compute, T otherwise)
{
    const std::optional<Profile> reference = profile();
    if (!reference)
        return otherwise;
    T result = otherwise;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // The read connection's data version moves with every save another connection commits, and the
        // read transaction pins it to the rows read here.
        const qint64 version = context.scalar<qint64>("PRAGMA data_version").value_or(-1);
        const std::shared_ptr<platform::ObjectStore> store = DatabaseHelper::store();
        const QByteArray zone = Calendar::timeZone().id();
        // One changed key discards every kept figure, not just the requested one. Example: a save
        // committed by another connection moves data_version from 5 to 6, so the next call resets
        // m_history and recomputes. The zone belongs to the key because the best times depend on
        // it.
        if (m_history.store.lock() != store || m_history.dataVersion != version
            || m_history.profile != reference->rowId || m_history.timeZone != zone)
            m_history = {store, version, reference->rowId, zone, {}, {}, {}, {}, {}};
        // A reference into m_history, so a value computed here stays for later calls.
        std::optional<T> &kept = m_history.*figure;
        // compute may fill other members as well, as getTopHashtags does with hashtags; those
        // survive because the reset already happened above.
        if (!kept) {
            DashboardFigures figures(context, reference->rowId);
            kept = compute(figures);
        }
        result = *kept;
    });
    return result;
}

void DashboardManager::startDownloadWithProfile(const Profile &profile, Completion completion)
{
    const std::optional<Profile> current = this->profile();
    // Returns at once with no error only when a download is running, none is forced and the
    // profile row is the current one; a different profile starts over.
    if (isDownloadingData() && !platformForceRefresh() && current && current->rowId == profile.rowId) {
        completion(std::nullopt);
        return;
    }
    // The profile is set before the half is checked, so even a failed start leaves the new profile
    // current.
    setProfile(profile);
    auto half = std::dynamic_pointer_cast<ContentItemManagerTwitter>(managerPlatform());
    // Downloads need the half made by setPlatform(3); without it, the completion gets an error
    // with an empty message.
    if (!half) {
        completion(Utils::errorWithMessage(QString()));
        return;
    }
    // Captures this, so the manager must outlive the download. isFatal separates a failed run from
    // a partial one.
    auto finished = [this, completion = std::move(completion)](OptionalError error, bool isFatal) {
        // Nothing is computed; a start that was replaced never ran, and the progress is another download's.
        if (error && isFatal) {
            completion(error);
            return;
        }
        setProgressPercentage(98);
        // Taken now, so that the standing's callback can tell whether another download began in
        // the meantime.
        const quint64 download = currentDownloadNumber();
        ActivityScoring::Totals totals;
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            totals
                = ActivityScoring::totals(context, this->profile()->rowId, TopElement::contentItemGroupType);
        });
        setTotalCount(totals.count);
        // A non-fatal error still yields figures when rows exist; it is reported only when nothing
        // is stored.
        if (error && totals.count == 0) {
            completion(error);
            return;
        }
        setActivityIndexMax(totals.maximum);
        setActivityIndexSum(totals.sum);
        // The comparison query below reads m_socialScore, so this assignment must come first.
        m_socialScore = getSocialScore();
        // Uploaded on every download; it does nothing when no backend user is signed in.
        saveSocialScoreIntoRemoteDatabase(m_socialScore);
        // The score just computed, rather than a second pass over the same rows.
        m_normalizedSocialScore
            = DashboardFigures::normalizedSocialScore(m_socialScore, formula(normalizedFormulaKey));
        getComparisonValueWithCompletionHandler(
            [this, completion, download](OptionalError comparisonError, double value) {
                // A failed read keeps the previous m_comparisonValue, and the completion still
                // gets no error.
                if (!comparisonError)
                    m_comparisonValue = value;
                // A download begun while the standing was read shows its own progress.
                if (currentDownloadNumber() == download)
                    setProgressPercentage(99);
                completion(std::nullopt);
            });
        // Runs as soon as the query is started, without waiting for its answer.
        checkFollowerCount();
    };
    runSharedDownload(GroupRefresh::download(profile, half), std::move(finished));
}

qint32 DashboardManager::getSocialScore()
{
    return getSocialScoreWithDate(std::nullopt);
}

qint32 DashboardManager::getSocialScoreWithDate(std::optional<QDateTime> date)
{
    const DashboardFigures::Formula f = formula(socialScoreFormulaKey);
    return withFigures([&](DashboardFigures &figures) { return figures.socialScore(storeDate(date), f); }, 0);
}

double DashboardManager::getNormalizedSocialScore()
{
    // Recomputes the score from the store instead of reading m_socialScore.
    return DashboardFigures::normalizedSocialScore(getSocialScore(), formula(normalizedFormulaKey));
}

void DashboardManager::saveSocialScoreIntoRemoteDatabase(qint32 score)
{
    const std::optional<platform::BackendUser> user = RemoteDatabaseHelper::sharedInstance().loggedInUser();
    if (!user)
        return;
    // Local midnight of today in milliseconds since the epoch, so every upload on one day carries
    // the same date.
    const qint64 midnight = Calendar::startOfDay(platform::Scheduler::shared().now()).toMSecsSinceEpoch();
    // setValue replaces the user's single node, so the latest score of the day overwrites earlier
    // ones.
    RemoteDatabaseHelper::sharedInstance()
        .ref()
        .child(QStringLiteral("socialScore"))
        .child(user->uid)
        .setValue(QVariantMap {{QStringLiteral("value"), qint64(score)}, {QStringLiteral("date"), midnight}});
}

void DashboardManager::getComparisonValueWithCompletionHandler(ComparisonCompletion completion)
{
    // Without a signed-in backend user the standing is 0 with no error.
    if (!RemoteDatabaseHelper::sharedInstance().loggedInUser()) {
        completion(std::nullopt, 0);
        return;
    }
    // Sorted by value, keeping only the last entry at or below the score, which is the highest
    // threshold reached. Example: entries {"50": 300, "75": 420, "90": 610} and a score of 500 end
    // at 420, so key "75" gives 0.75.
    RemoteDatabaseHelper::sharedInstance()
        .ref()
        .child(QStringLiteral("socialScorePercentile"))
        .queryOrderedByValue()
        .queryEndingAtValue(qint64(m_socialScore))
        .queryLimitedToLast(1)
        .observeSingleEvent([completion](platform::DataSnapshot snapshot, OptionalError error) {
            if (error) {
                // Any read error becomes an error with an empty message.
                completion(Utils::errorWithMessage(QString()), 0);
                return;
            }
            const QList<platform::DataSnapshot> children = snapshot.children();
            // No entry at or below the score gives 0 and no error.
            if (children.isEmpty()) {
                completion(std::nullopt, 0);
                return;
            }
            completion(std::nullopt, children.last().key().toInt() / 100.0);
        });
}

qint64 DashboardManager::getFollowerCountWithDate(std::optional<QDateTime> date)
{
    return withFigures([&](DashboardFigures &figures) { return figures.followerCount(storeDate(date)); },
                       qint64(0));
}

void DashboardManager::checkFollowerCount()
{
    const QVariantMap history = Utils::getPersistentVariable(followerCountHistoryKey).toMap();
    const std::optional<Profile> reference = profile();
    // Nothing is imported when the variable is empty or missing, or when there is no profile.
    if (history.isEmpty() || !reference)
        return;
    const RowId profileRow = reference->rowId;
    DatabaseHelper::saveWithBlock(
        [history, profileRow](StoreContext &context) {
            DashboardFigures::importFollowerCountHistory(context, profileRow, history);
        },
        [](bool saved, OptionalError error) {
            // Kept after a failed import, so that the next download imports it again.
            if (saved && !error)
                Utils::removePersistentVariable(followerCountHistoryKey);
        });
}

qint64 DashboardManager::getContentItemCountWithDate(std::optional<QDateTime> date)
{
    return withFigures([&](DashboardFigures &figures) { return figures.contentItemCount(storeDate(date)); },
                       qint64(0));
}

std::array<qint32, 3> DashboardManager::getContentTypeCountFromDate(std::optional<QDateTime> from,
                                                                    std::optional<QDateTime> to)
{
    // Only the unbounded request is kept in m_history; a bounded range is recomputed on every
    // call.
    if (!from && !to)
        return historyFigure(
            &HistoryFigures::contentTypeCounts,
            [](DashboardFigures &figures) { return figures.contentTypeCount(std::nullopt, std::nullopt); },
            std::array<qint32, 3> {});
    return withFigures(
        [&](DashboardFigures &figures) { return figures.contentTypeCount(storeDate(from), storeDate(to)); },
        std::array<qint32, 3> {});
}

EngagementStats DashboardManager::getEngagementStatsFromDate(std::optional<QDateTime> from,
                                                             std::optional<QDateTime> to)
{
    return withFigures(
        [&](DashboardFigures &figures) { return figures.engagementStats(storeDate(from), storeDate(to)); },
        EngagementStats {});
}

QHash<QString, float> DashboardManager::getHashtags()
{
    return historyFigure(&HistoryFigures::hashtags,
                         [](DashboardFigures &figures) { return figures.hashtags(); });
}

bool DashboardManager::hasHashtags()
{
    return historyFigure(&HistoryFigures::hasHashtags, [this](DashboardFigures &figures) {
        // Uses the kept weights when getHashtags already filled them, so no rows are read.
        return m_history.hashtags ? !m_history.hashtags->isEmpty() : figures.hasHashtags();
    });
}

QStringList DashboardManager::getTopHashtags()
{
    return historyFigure(&HistoryFigures::topHashtags, [this](DashboardFigures &figures) {
        // From the kept weights, in the same read.
        if (!m_history.hashtags)
            m_history.hashtags = figures.hashtags();
        // The weights are kept in m_history, so a later getHashtags reuses them.
        return DashboardFigures::topHashtags(*m_history.hashtags);
    });
}

BestTimeToPostStats DashboardManager::getBestTimeToPostValues()
{
    return historyFigure(&HistoryFigures::bestTime,
                         [](DashboardFigures &figures) { return figures.bestTimeToPost(); });
}

void DashboardManager::getRemoteBestTimeToPostValuesWithCompletionHandler(BestTimeCompletion completion)
{
    RemoteDatabaseHelper::sharedInstance()
        .ref()
        .child(QStringLiteral("bestTimeToPost"))
        .observeSingleEvent([completion](platform::DataSnapshot snapshot, OptionalError error) {
            if (error) {
                // On a read error the completion gets default stats with bestHour 0, plus an error
                // with an empty message.
                BestTimeToPostStats zero;
                zero.bestHour = 0;
                completion(zero, Utils::errorWithMessage(QString()));
                return;
            }
            completion(DashboardFigures::bestTimeToPostFromValue(snapshot.value()), std::nullopt);
        });
}

qint32 DashboardManager::getTodayBestTimeToPostWithStats(const BestTimeToPostStats &stats)
{
    const QDateTime today = platform::Scheduler::shared().now().toTimeZone(Calendar::timeZone());
    // dayOfWeek gives 1 for Monday through 7 for Sunday; modulo 7 turns Sunday into 0 and leaves
    // Monday to Saturday as 1 to 6. The date is taken in the calendar's zone, so near midnight it
    // can differ from the date in UTC.
    return DashboardFigures::bestHourOfWeekday(stats, today.date().dayOfWeek() % 7);
}

} // namespace velmorant
