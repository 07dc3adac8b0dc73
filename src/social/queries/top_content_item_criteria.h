#pragma once

#include "social/model/content_item.h"
#include "social/model/top_element.h"

#include <QList>
#include <QStringList>

namespace velmorant {

/// Which ranked tweets of an account a query keeps: every condition holds together. Texts are compared on
/// the folded text kept in the store, so a search ignores case and accents and treats every character,
/// "%" and "_" included, as itself.
struct TopContentItemCriteria
{
    /// The content types kept, one bit per type (1 << 0 text, 1 << 1 photo, 1 << 2 video).
    quint8 contentTypes = 0b111;
    /// Only rows new in the last ranking (no previous score).
    bool newOnly = false;
    /// Each of these must occur in the tweet's text.
    QStringList allOfTexts;
    /// When not empty, at least one of these must occur in the tweet's text.
    QStringList anyOfTexts;
    std::optional<RowId> album;
    std::optional<QString> place;
    /// When not empty, the tweet must mention at least one of these profiles.
    QList<RowId> taggedProfiles;
    std::optional<DateMs> createdFrom; // inclusive
    std::optional<DateMs> createdBefore; // exclusive
    /// Only tweets with something to show: a text, title or story, a medium or a link.
    bool withContent = false;

    static quint8 typeBit(qint16 contentType) { return quint8(1u << contentType); }
    static constexpr quint8 mediaTypes = 0b110;

    friend bool operator==(const TopContentItemCriteria &, const TopContentItemCriteria &) = default;
};

/// The extra sort key that a top list puts before the score.
enum class TopContentItemSortTerm { none, likeCount, commentCount, shareCount };
/// "contentItem.likeCount:false" and its siblings; anything else gives none.
TopContentItemSortTerm topContentItemSortTermFromText(const QString &text);

/// One ranked tweet as a query answers it: the stored row with its rank and rank gap set for this answer
/// only, and its tweet.
struct RankedContentItem
{
    TopContentItem element;
    ContentItem contentItem;
};

} // namespace velmorant

// Lists of thousands of rows grow by moving their bytes rather than row by row.
Q_DECLARE_TYPEINFO(velmorant::RankedContentItem, Q_RELOCATABLE_TYPE);

namespace velmorant {

/// The ranking of an account's tweets: the rows matching the criteria in score order (or newest first),
/// numbered from 1, with rank gaps against the previous ranking.
class TopContentItemRanking
{
public:
    struct Answer
    {
        QList<RankedContentItem> rows;
        qint32 count = 0; // every matching row, before the list is cut (unless not counted)
    };

    TopContentItemRanking(RowId referenceProfile, TopContentItemCriteria criteria);

    TopContentItemRanking &sortTerm(TopContentItemSortTerm term);
    TopContentItemRanking &chronological(bool chronological);
    /// Without ranking the rows come in the same order but carry no rank (0) and no rank gap, and the
    /// previous ranking is not read: for lists that only gather values from the matching rows.
    TopContentItemRanking &ranked(bool ranked);
    /// Without counting, an answer cut by its limit counts only its own rows: for lists that show their
    /// rows and no total, which would cost a pass over every matching row.
    TopContentItemRanking &counted(bool counted);

    /// One column of the rows `fetch` gives, in the same order and within the same limit.
    enum class Column { text, place };
    QList<std::optional<QString>> fetchColumn(StoreContext &context, Column column, int limit) const;
    /// The same values in any order, for callers that gather them as a set: when every matching row fits
    /// within the limit the order cannot change which rows are read, so they are read unsorted.
    QList<std::optional<QString>> fetchColumnValues(StoreContext &context, Column column, int limit) const;

    qint32 count(StoreContext &context) const;
    /// At most `limit` rows (0 or less: all). In the default order, a row that had a previous score
    /// (0 or more) and is among the first 1000 rows by previous score gets its previous position minus
    /// its rank as gap; with a sort term or in chronological order every such row gets 0. A row without a
    /// previous score has no gap.
    Answer fetch(StoreContext &context, int limit) const;

private:
    /// The list's statement in its plain form or, when the texts searched allow, read through the index.
    platform::Statement listStatement(StoreContext &context, platform::Sql plain, platform::Sql indexed,
                                      int limit) const;

    RowId m_referenceProfile;
    TopContentItemCriteria m_criteria;
    TopContentItemSortTerm m_sortTerm = TopContentItemSortTerm::none;
    bool m_chronological = false;
    bool m_ranked = true;
    bool m_counted = true;
};

} // namespace velmorant
