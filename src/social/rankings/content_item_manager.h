#pragma once

#include "social/engine/top_element_manager.h"
#include "social/queries/top_content_item_criteria.h"

namespace velmorant {

/// The answer of a top-tweets query: the ranked rows (with their tweets), the number of rows that match
/// before the list is cut, or an error.
struct ContentItemManagerResult
{
    ContentItemManagerResult() = default;
    ContentItemManagerResult(QList<RankedContentItem> elements, qint32 elementCount)
        : elements(std::move(elements))
        , elementCount(elementCount)
    {
    }
    explicit ContentItemManagerResult(Error error)
        : error(std::move(error))
    {
    }

    QList<RankedContentItem> elements;
    qint32 elementCount = 0;
    OptionalError error;
};

/// The top tweets: the user's own tweets ranked by their time-decayed engagement, refreshed through the
/// Twitter half and queried with filters, a sort term and rank gaps against the previous refresh.
class ContentItemManager : public TopElementManager
{
public:
    using CountCompletion = std::function<void(qint32 count, OptionalError error)>;

    ContentItemManager();
    static ContentItemManager &sharedInstance();

    /// Twitter (3): a new Twitter half each time; other platforms are ignored.
    void setPlatform(qint32 platform) override;
    /// "referenceProfile == %@" and "groupType == %d" with 1.
    TopElementPredicate commonPredicate() const override;

    /// Downloads and rescores the profile's tweets; while a refresh of the same profile runs and none is
    /// forced, completes at once with the current count. A refresh of the same rows by the dashboard is
    /// joined: the download then runs, with that refresh's progress, until it ends. Completes on the main
    /// queue with the number of ranked tweets, or 0 and the error (a lost connection, or an error while no
    /// tweet is stored).
    void startDownloadWithProfile(const Profile &profile, CountCompletion completion);

    /// The ranking (main thread): the filter values (a value's condition; "Chronological" orders by date),
    /// the extra conditions, the sort term put before the score, at most `visibleElementCount` rows
    /// (0: all).
    ContentItemManagerResult getElementsWithFilters(const TopElementFilterValueList &filterValues,
                                                    const std::optional<TopContentItemCriteria> &additional,
                                                    TopContentItemSortTerm sortTerm, int visibleElementCount);
    /// The profile's best photos and videos, ranked. The count is that of the rows listed: nothing shows
    /// how many media there are, and counting them would read every ranked tweet.
    ContentItemManagerResult getTopMediaWithProfile(const Profile &profile, int visibleElementCount);

    /// The filter values as conditions: "contentItem.type == %d" and "previousActivityIndex == -1" are
    /// known; a condition of another form matches nothing.
    static TopContentItemCriteria criteriaOfFilterValues(const TopElementFilterValueList &filterValues,
                                                         bool *chronological = nullptr);

    void setType(qint32 type) { m_type = type; }
    qint32 type() const { return m_type; }

private:
    /// `getElementsWithFilters`, counting every matching row only when asked to.
    ContentItemManagerResult fetchRanking(const TopElementFilterValueList &filterValues,
                                          const std::optional<TopContentItemCriteria> &additional,
                                          TopContentItemSortTerm sortTerm, int visibleElementCount,
                                          bool counted);

    qint32 m_type = 0;
};

} // namespace velmorant
