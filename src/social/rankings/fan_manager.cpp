/*
 * Serves the top fans through a shared TopElementManager limited to groupType 0. It refreshes
 * through a new Twitter half and answers ranked lists from the store through FanRanking.
 * getFansOfProfile either answers from the store, or first clears comment counts of tweets with no
 * stored comment, runs the half's download, stores the activity totals and then ranks. rankFans
 * merges the filter values' criteria with an optional extra FanCriteria. The spam threshold is
 * read once in the constructor, so later configuration changes leave it unchanged.
 */
#include "fan_manager.h"

#include "activity_scoring.h"
#include "core/config/remote_configuration.h"
#include "core/config/remote_number.h"
#include "core/utils/utils.h"
#include "fan_manager_twitter.h"
#include "platform/dispatch/scheduler.h"
#include "social/model/database_helper.h"

namespace velmorant {

namespace {
// The remote value's in-code default.
constexpr double defaultSpamScoreThreshold = 2;
} // namespace

FanManager::FanManager(std::shared_ptr<RemoteConfiguration> configuration)
    : TopElementManager(QStringLiteral("Velmorant"))
{
    // A given configuration is also handed to the base class; otherwise the shared one is only
    // read here, never set on the manager.
    if (configuration)
        setConfiguration(configuration);
    else
        configuration = RemoteConfiguration::shared();
    const std::optional<platform::RemoteConfigValue> value
        = configuration->value(RemoteConfiguration::Facade::older, QStringLiteral("spamScoreThreshold"));
    // Falls back to 2 when the value is absent or remote_number::finite yields nothing for it.
    const double threshold = value ? remote_number::finite(*value).value_or(defaultSpamScoreThreshold)
                                   : defaultSpamScoreThreshold;
    m_spammerFilterValue = std::make_shared<TopElementFilterValue>(
        QStringLiteral("Spammer"),
        TopElementPredicate {QStringLiteral("profile.spamScore >= %@"), {threshold}});
}

FanManager &FanManager::sharedInstance()
{
    static FanManager instance;
    return instance;
}

void FanManager::setPlatform(qint32 platform)
{
    if (platform != 3)
        return;
    // A new Twitter half on every call, so whatever the previous half held is dropped.
    setManagerPlatform(std::make_shared<FanManagerTwitter>());
    TopElementManager::setPlatform(platform);
}

TopElementPredicate FanManager::commonPredicate() const
{
    return *TopElementPredicate::andPredicate(
        {TopElementManager::commonPredicate(), TopElementPredicate {QStringLiteral("groupType == %d"), {0}}});
}

bool FanManager::areThereElementsForFilter(const TopElementFilterValue &value)
{
    const std::optional<Profile> reference = profile();
    if (!reference)
        return false;
    qint32 count = 0;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // Counts the fans the ranking lists when this value's name is the only criterion.
        count = FanRanking(reference->rowId, FanCriteria().add(value.name)).count(context);
    });
    return count > 0;
}

void FanManager::updateFilterRelationship()
{
    if (const std::optional<Profile> reference = profile())
        FanManagerTwitter::updateFilterRelationship(reference->rowId);
}

FanRanking::Answer FanManager::rankFans(const TopElementFilterValueList &filters,
                                        const std::optional<FanCriteria> &additional, int visibleFanCount,
                                        OptionalError *error)
{
    const std::optional<Profile> reference = profile();
    if (!reference)
        return {};
    FanCriteria criteria = FanCriteria::fromFilterValues(filters);
    if (additional) {
        // A field set on both sides with different values can match no fan, so matchesNothing is
        // set instead of picking one; otherwise the extra value wins where it is given. Example:
        // the filters ask fanFollows true and the extra asks false, so the ranking matches
        // nothing.
        bool conflict = additional->matchesNothing;
        auto merge = [&conflict](std::optional<bool> &field, std::optional<bool> extra) {
            if (extra && field && *field != *extra)
                conflict = true;
            if (extra)
                field = extra;
        };
        merge(criteria.fanFollows, additional->fanFollows);
        merge(criteria.followsFan, additional->followsFan);
        // newOnly is ORed, and a movement other than none replaces the filters' movement.
        criteria.newOnly = criteria.newOnly || additional->newOnly;
        if (additional->movement != FanCriteria::Movement::none)
            criteria.movement = additional->movement;
        criteria.matchesNothing = criteria.matchesNothing || conflict;
    }
    FanRanking::Answer answer;
    // On failure the answer stays default, and the read's error goes out through error when the
    // caller asked for it.
    const OptionalError failure = DatabaseHelper::readWithBlock([&](StoreContext &context) {
        answer = FanRanking(reference->rowId, criteria).fetch(context, visibleFanCount);
    });
    if (error)
        *error = failure;
    return answer;
}

qint32 FanManager::getFansWithoutRefreshWithFilters(const TopElementFilterValueList &filters,
                                                    const std::optional<FanCriteria> &additionalFilter,
                                                    int visibleFanCount, bool /*preserveRanks*/,
                                                    FansCompletion completion)
{
    OptionalError error;
    FanRanking::Answer answer = rankFans(filters, additionalFilter, visibleFanCount, &error);
    if (completion) {
        // Copies go into the posted task, so the count is returned now and the completion runs
        // later on the main queue; on error it gets an empty list and 0.
        platform::MainQueue::async([completion, rows = answer.rows, count = answer.count, error] {
            if (error)
                completion({}, 0, error);
            else
                completion(rows, count, std::nullopt);
        });
    }
    return answer.count;
}

void FanManager::getFansOfProfile(const Profile &profile, bool forceRefresh,
                                  const TopElementFilterValueList &filters,
                                  const std::optional<FanCriteria> &additionalFilter, int visibleFanCount,
                                  FansCompletion completion)
{
    const std::optional<Profile> current = this->profile();
    // Answers from the store when no platform refresh is forced, the profile row is current and a
    // refresh runs or none is asked. Example: forceRefresh true while a download of that profile
    // runs still answers from the store.
    if (!platformForceRefresh() && (isDownloadingData() || !forceRefresh) && current
        && current->rowId == profile.rowId) {
        getFansWithoutRefreshWithFilters(filters, additionalFilter, visibleFanCount, false,
                                         std::move(completion));
        return;
    }
    // The profile and the relationship conditions are updated before the half is checked.
    setProfile(profile);
    updateFilterRelationship();
    auto half = std::dynamic_pointer_cast<FanManagerTwitter>(managerPlatform());
    if (!half) {
        // Even this error is reported from the main queue, never synchronously.
        platform::MainQueue::async([completion] { completion({}, 0, Utils::errorWithMessage(QString())); });
        return;
    }
    runDownload(
        [half, profile](ProgressHandler progress, DownloadCompletion finished) {
            // Comment counts stay only where comments are stored, and this app stores none. Like counts
            // stay as they are: a tweet not downloaded again keeps its count.
            DatabaseHelper::saveWithBlock(
                [](StoreContext &context) {
                    context.execute("UPDATE content_item SET comment_count = 0 WHERE comment_count > 0"
                                    " AND NOT EXISTS (SELECT 1 FROM comment WHERE object = content_item.id)");
                },
                [half, profile, progress, finished](bool, OptionalError) {
                    // Started in the save's completion whatever the save's outcome; both
                    // parameters are ignored.
                    half->downloadDataWithProfile(profile, progress, finished);
                });
        },
        [this, profile, filters, additionalFilter, visibleFanCount,
         completion = std::move(completion)](OptionalError error, bool isFatal) {
            if (error && isFatal) {
                completion({}, 0, error);
                return;
            }
            ActivityScoring::Totals totals;
            DatabaseHelper::readWithBlock([&](StoreContext &context) {
                totals = ActivityScoring::totals(context, profile.rowId, TopElement::fanGroupType);
            });
            setTotalCount(totals.count);
            // A non-fatal error still ranks when rows exist; it is reported only when nothing is
            // stored.
            if (error && totals.count == 0) {
                completion({}, 0, error);
                return;
            }
            setActivityIndexMax(totals.maximum);
            setActivityIndexSum(totals.sum);
            setProgressPercentage(99);
            // Fewer than one visible fan asks only for the count, so no ranking query runs.
            if (visibleFanCount < 1) {
                completion({}, totals.count, std::nullopt);
                return;
            }
            OptionalError queryError;
            FanRanking::Answer answer = rankFans(filters, additionalFilter, visibleFanCount, &queryError);
            if (queryError)
                completion({}, 0, queryError);
            else
                completion(std::move(answer.rows), answer.count, std::nullopt);
        });
}

} // namespace velmorant
