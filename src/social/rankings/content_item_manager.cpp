/*
 * Serves the top-tweets ranking: one shared instance, given a Twitter platform half only for
 * platform 3, downloads and scores tweets through GroupRefresh, then reads the stored totals into
 * its counters. List requests turn the screen's filter values, plus any extra criteria, into one
 * TopContentItemCriteria and query the ranking inside a database read. setPlatform(3) must come
 * before startDownloadWithProfile, because without that half a download answers an error at once.
 * Each list call uses the profile the manager currently holds, which startDownloadWithProfile and
 * getTopMediaWithProfile both replace.
 */
#include "content_item_manager.h"

#include "activity_scoring.h"
#include "content_item_manager_twitter.h"
#include "core/utils/utils.h"
#include "group_refresh.h"
#include "social/model/database_helper.h"

#include <QDebug>

namespace velmorant {

namespace {

// If the read fails, the error is dropped and the totals stay at zero.
ActivityScoring::Totals totalsOf(RowId reference)
{
    ActivityScoring::Totals totals;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        totals = ActivityScoring::totals(context, reference, TopElement::contentItemGroupType);
    });
    return totals;
}

} // namespace

ContentItemManager::ContentItemManager()
    : TopElementManager(QStringLiteral("Lunderwick"))
{
}

ContentItemManager &ContentItemManager::sharedInstance()
{
    static ContentItemManager instance;
    return instance;
}

void ContentItemManager::setPlatform(qint32 platform)
{
    // Any other platform leaves both the platform half and the base's platform unchanged.
    if (platform != 3)
        return;
    setManagerPlatform(std::make_shared<ContentItemManagerTwitter>());
    TopElementManager::setPlatform(platform);
}

TopElementPredicate ContentItemManager::commonPredicate() const
{
    // Narrows the base predicate to group type 1, the group scoreContentItems scores.
    return *TopElementPredicate::andPredicate(
        {TopElementManager::commonPredicate(), TopElementPredicate {QStringLiteral("groupType == %d"), {1}}});
}

void ContentItemManager::startDownloadWithProfile(const Profile &profile, CountCompletion completion)
{
    const std::optional<Profile> current = this->profile();
    // A repeated call for the same profile during a download answers the current total at once
    // instead of starting again, unless a forced refresh is set.
    if (isDownloadingData() && !platformForceRefresh() && current && current->rowId == profile.rowId) {
        completion(totalCount(), std::nullopt);
        return;
    }
    setProfile(profile);
    auto half = std::dynamic_pointer_cast<ContentItemManagerTwitter>(managerPlatform());
    if (!half) {
        completion(0, Utils::errorWithMessage(QString()));
        return;
    }
    // A fatal error answers 0 with that error. A non-fatal one still answers the stored totals
    // without an error, unless nothing is stored: a non-fatal failure with 40 stored rows answers
    // 40. The total count is reset before that check, so it is 0 even on the error path.
    auto finished = [this, profile, completion = std::move(completion)](OptionalError error, bool isFatal) {
        if (error && isFatal) {
            completion(0, error);
            return;
        }
        const ActivityScoring::Totals totals = totalsOf(profile.rowId);
        setTotalCount(totals.count);
        if (error && totals.count == 0) {
            completion(0, error);
            return;
        }
        setActivityIndexMax(totals.maximum);
        setActivityIndexSum(totals.sum);
        setProgressPercentage(99);
        completion(totals.count, std::nullopt);
    };
    runSharedDownload(GroupRefresh::download(profile, half), std::move(finished));
}

TopContentItemCriteria
ContentItemManager::criteriaOfFilterValues(const TopElementFilterValueList &filterValues, bool *chronological)
{
    TopContentItemCriteria criteria;
    // Each type value ANDs its bit into contentTypes, so two values of different types narrow it
    // together, and a type outside 0–7 or an unknown condition clears it. "Chronological" is
    // recognised by its name alone, whether or not it has a predicate.
    for (const std::shared_ptr<TopElementFilterValue> &value : filterValues) {
        if (!value)
            continue;
        if (value->name == QLatin1String("Chronological") && chronological)
            *chronological = true;
        if (!value->predicate)
            continue;
        const TopElementPredicate &p = *value->predicate;
        if (p.format == QLatin1String("contentItem.type == %d") && p.arguments.size() == 1) {
            const int type = p.arguments.first().toInt();
            criteria.contentTypes
                &= type >= 0 && type < 8 ? TopContentItemCriteria::typeBit(qint16(type)) : 0;
        } else if (p.format == QLatin1String("previousActivityIndex == -1")) {
            criteria.newOnly = true;
        } else {
            qWarning().noquote() << "A top-tweets filter value has an unknown condition:" << p.format;
            criteria.contentTypes = 0;
        }
    }
    return criteria;
}

ContentItemManagerResult
ContentItemManager::getElementsWithFilters(const TopElementFilterValueList &filterValues,
                                           const std::optional<TopContentItemCriteria> &additional,
                                           TopContentItemSortTerm sortTerm, int visibleElementCount)
{
    // Always counted, unlike the media list.
    return fetchRanking(filterValues, additional, sortTerm, visibleElementCount, true);
}

ContentItemManagerResult
ContentItemManager::fetchRanking(const TopElementFilterValueList &filterValues,
                                 const std::optional<TopContentItemCriteria> &additional,
                                 TopContentItemSortTerm sortTerm, int visibleElementCount, bool counted)
{
    const std::optional<Profile> reference = profile();
    // With no profile the answer is an empty list with count 0.
    if (!reference)
        return ContentItemManagerResult({}, 0);
    bool chronological = false;
    TopContentItemCriteria criteria = criteriaOfFilterValues(filterValues, &chronological);
    // Types are intersected and newOnly is combined with OR; every other field is copied from
    // additional as a whole, since filter values set only types and newOnly.
    if (additional) {
        const TopContentItemCriteria &extra = *additional;
        criteria.contentTypes &= extra.contentTypes;
        criteria.newOnly = criteria.newOnly || extra.newOnly;
        criteria.allOfTexts = extra.allOfTexts;
        criteria.anyOfTexts = extra.anyOfTexts;
        criteria.album = extra.album;
        criteria.place = extra.place;
        criteria.taggedProfiles = extra.taggedProfiles;
        criteria.createdFrom = extra.createdFrom;
        criteria.createdBefore = extra.createdBefore;
        criteria.withContent = extra.withContent;
    }
    TopContentItemRanking::Answer answer;
    const OptionalError error = DatabaseHelper::readWithBlock([&](StoreContext &context) {
        answer = TopContentItemRanking(reference->rowId, criteria)
                     .sortTerm(sortTerm)
                     .chronological(chronological)
                     .counted(counted)
                     .fetch(context, visibleElementCount);
    });
    // A failed read gives a result carrying that error instead of rows.
    if (error)
        return ContentItemManagerResult(*error);
    return ContentItemManagerResult(std::move(answer.rows), answer.count);
}

ContentItemManagerResult ContentItemManager::getTopMediaWithProfile(const Profile &profile,
                                                                    int visibleElementCount)
{
    // Also switches the manager's profile for every later call.
    setProfile(profile);
    TopContentItemCriteria media;
    media.contentTypes = TopContentItemCriteria::mediaTypes;
    // Uncounted and unsorted, restricted to mediaTypes, with no filter values.
    return fetchRanking({}, media, TopContentItemSortTerm::none, visibleElementCount, false);
}

} // namespace velmorant
