#pragma once

#include "fan_ranking.h"
#include "social/engine/top_element_manager.h"

namespace velmorant {

/// Hears of a filter value that a download made available.
class FanManagerDelegate
{
public:
    virtual ~FanManagerDelegate() = default;
    virtual void enableFilter(const TopElementFilter &filter, const TopElementFilterValue &filterValue) = 0;
};

/// The top fans: the accounts that retweet and mention the user most, refreshed through the Twitter half
/// and ranked against the previous refresh.
class FanManager : public TopElementManager
{
public:
    using FansCompletion = std::function<void(QList<RankedFan> fans, qint32 totalCount, OptionalError error)>;

    /// The configuration is the shared one unless given.
    explicit FanManager(std::shared_ptr<RemoteConfiguration> configuration = {});
    static FanManager &sharedInstance();

    /// The "Spammer" value: fans whose spam score reaches the configured "spamScoreThreshold". Only a
    /// half that can download spam scores would enable it (and tell the delegate); the Twitter half
    /// cannot, so no filter lists it.
    std::shared_ptr<TopElementFilterValue> spammerFilterValue() const { return m_spammerFilterValue; }
    std::shared_ptr<FanManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<FanManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Twitter (3): a new Twitter half each time; other platforms are ignored.
    void setPlatform(qint32 platform) override;
    /// "referenceProfile == %@" and "groupType == %d" with 0.
    TopElementPredicate commonPredicate() const override;
    /// Whether the ranking with that one value lists any fan.
    bool areThereElementsForFilter(const TopElementFilterValue &value) override;

    /// Answers from the store when the platform was not set since the last refresh, the profile is the
    /// current one and either a refresh runs or none is forced; otherwise refreshes first. The completion
    /// runs on the main queue with the ranked fans (at most `visibleFanCount`; none asked: only the count),
    /// their total count and an error.
    void getFansOfProfile(const Profile &profile, bool forceRefresh, const TopElementFilterValueList &filters,
                          const std::optional<FanCriteria> &additionalFilter, int visibleFanCount,
                          FansCompletion completion);
    /// The ranking query (main thread); answers the count and passes the list to the completion, if any.
    /// Ranks and gaps are fields of the answer only, so there is nothing to preserve.
    qint32 getFansWithoutRefreshWithFilters(const TopElementFilterValueList &filters,
                                            const std::optional<FanCriteria> &additionalFilter,
                                            int visibleFanCount, bool preserveRanks,
                                            FansCompletion completion = {});
    /// Makes the "Relationship" values' conditions for the current reference account.
    void updateFilterRelationship();

    /// The ranking query, answered at once.
    FanRanking::Answer rankFans(const TopElementFilterValueList &filters,
                                const std::optional<FanCriteria> &additional, int visibleFanCount,
                                OptionalError *error = nullptr);

    void setType(qint32 type) { m_type = type; }
    qint32 type() const { return m_type; }

private:
    qint32 m_type = 0;
    std::shared_ptr<TopElementFilterValue> m_spammerFilterValue;
    std::weak_ptr<FanManagerDelegate> m_delegate;
};

} // namespace velmorant
