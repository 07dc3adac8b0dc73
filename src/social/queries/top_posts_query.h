#pragma once

#include "social/model/album.h"
#include "social/model/profile.h"
#include "top_content_item_criteria.h"

#include <QDateTime>

namespace velmorant {

/// What the top-posts screen selects: its filter values, its search (free text and the pickers) and its
/// top list.
struct TopPostsSearch
{
    /// The "Type" value: a content type, or none for "All".
    std::optional<qint16> contentType;
    /// The "Order" value "Chronological": newest first instead of by score.
    bool chronological = false;
    /// The "Ranking" value "New".
    bool newOnly = false;
    /// Words must all occur, in any order; a text in double quotes must occur as a whole.
    QString text;
    std::optional<RowId> album;
    /// A post matches when its text contains one of them; "#foo" also finds "#football".
    QStringList hashtags;
    std::optional<QString> place;
    /// Profiles of which at least one is mentioned.
    QList<RowId> tags;
    /// The first and last day of the range: every post created on either day, at any time, is inside.
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    TopContentItemSortTerm sortTerm = TopContentItemSortTerm::none;
};

/// The values each search picker may offer, and whether the search narrows the list.
struct TopPostsFacets
{
    QList<Album> albums; // by name
    QStringList hashtags; // lower case, ascending
    QStringList places; // in the order first seen in the list
    QList<Profile> tags; // by name
    /// The range of the posts' dates, when there are posts.
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    bool isSearchActive = false;
};

/// The data side of the top-posts screen: the list title's key, the query behind the list and the facets
/// behind the pickers. Main thread, in the main thread's context.
class TopPostsQuery
{
public:
    /// At most this many posts are listed.
    static constexpr int limit = 10000;

    /// The key so far extended by "_", the filter's name and the value's name, all in upper case:
    /// "" with ("Type", "Photo") gives "_TYPEPHOTO".
    static QString addStringKeyPartToString(const QString &key, const QString &filterName,
                                            const QString &valueName);
    /// The text of "CONTENT_ITEMS_TITLE_<PLATFORM><part>", else of "CONTENT_ITEMS_TITLE<part>"; none
    /// when neither has one.
    static std::optional<QString> getListTitleWithStringKeyPart(const QString &keyPart, qint32 platform);

    /// The free text's search terms: each run of word characters, and each text of word characters and
    /// white space in double quotes, without them. Anything else separates terms and is not searched, so
    /// "c++" searches "c" and a lone double quote is ignored.
    static QStringList searchTerms(const QString &text);
    /// The search as conditions on the account's ranked posts.
    static TopContentItemCriteria criteria(const TopPostsSearch &search);

    /// The posts of the reference account that match the search, ranked.
    static QList<RankedContentItem> getElements(StoreContext &context, RowId referenceProfile,
                                                const TopPostsSearch &search);

    /// Each picker's values come from the list filtered by everything but that picker: the main list
    /// when the picker has no selection, else a second query without it. The album and tag pickers are
    /// left alone when their rows are hidden.
    static TopPostsFacets facets(StoreContext &context, RowId referenceProfile, const TopPostsSearch &search,
                                 const QList<RankedContentItem> &mainList, bool albumRowShown,
                                 bool tagRowShown);
};

} // namespace velmorant
