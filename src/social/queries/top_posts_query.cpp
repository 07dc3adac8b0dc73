/*
 * Turns a top-posts search into ranking criteria, reads the main list of ranked posts, and builds
 * the values each picker offers: albums, hashtags, places, tagged profiles and the date range.
 * Each picker's values come from the posts matching the search with that picker's own selection
 * removed, so choosing a value does not hide its siblings. When a picker has nothing selected, the
 * `mainList` passed in serves as that list, so it must be the list of the same search. The title
 * helpers build localization keys for the list titles.
 */
#include "top_posts_query.h"

#include "core/utils/calendar.h"
#include "core/utils/platform_kind.h"
#include "core/utils/utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace velmorant {

namespace {

/// Posts without this selection, from a second query, or the main list when nothing is selected. These
/// lists only give the pickers their values: they are not ranked, so the main list's ranks and gaps stay
/// the only ones.
QList<RankedContentItem> listWithout(StoreContext &context, RowId referenceProfile,
                                     const QList<RankedContentItem> &mainList, bool selected,
                                     const TopPostsSearch &search, void (*clear)(TopPostsSearch &))
{
    // Without a selection, the search without it is the search itself, so the main list answers
    // and no query runs.
    if (!selected)
        return mainList;
    // `clear` works on a copy, so the caller's search keeps its selection.
    TopPostsSearch other = search;
    clear(other);
    // Unranked, so these rows carry no ranks or gaps and the previous ranking is not read. The
    // same limit as the main list keeps the values drawn from as many posts.
    return TopContentItemRanking(referenceProfile, TopPostsQuery::criteria(other))
        .sortTerm(other.sortTerm)
        .chronological(other.chronological)
        .ranked(false)
        .fetch(context, TopPostsQuery::limit)
        .rows;
}

/// The values of one column of the posts without this selection: those of the main list when nothing is
/// selected, else of a second query that reads that column alone, in the list's order, or in any order
/// when the caller gathers them as a set.
template<typename Visit>
void columnWithout(StoreContext &context, RowId referenceProfile, const QList<RankedContentItem> &mainList,
                   bool selected, const TopPostsSearch &search, void (*clear)(TopPostsSearch &),
                   TopContentItemRanking::Column column, bool inListOrder, Visit visit)
{
    // Picks the row field that matches the column the second query would read, so both paths visit
    // the same values.
    const bool text = column == TopContentItemRanking::Column::text;
    if (!selected) {
        for (const RankedContentItem &row : mainList)
            visit(text ? row.contentItem.text : row.contentItem.place);
        return;
    }
    TopPostsSearch other = search;
    clear(other);
    TopContentItemRanking ranking(referenceProfile, TopPostsQuery::criteria(other));
    ranking.sortTerm(other.sortTerm).chronological(other.chronological);
    // `fetchColumn` keeps the main list's order, which the places picker shows.
    // `fetchColumnValues` may skip sorting when every match fits within the limit.
    const QList<std::optional<QString>> values = inListOrder
        ? ranking.fetchColumn(context, column, TopPostsQuery::limit)
        : ranking.fetchColumnValues(context, column, TopPostsQuery::limit);
    for (const std::optional<QString> &value : values)
        visit(value);
}

// One JSON array, bound as a single parameter and unpacked with json_each, so the statement never
// changes with the count; ids 3 and 7 give "[3,7]".
QString idList(const QList<RowId> &ids)
{
    QJsonArray array;
    for (const RowId id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A missing name compares as an empty string, so nameless albums and profiles sort first.
bool byName(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.value_or(QString()) < b.value_or(QString());
}

} // namespace

// For example, key "top", filterName "album" and valueName "Name" give "TOP_ALBUMNAME".
QString TopPostsQuery::addStringKeyPartToString(const QString &key, const QString &filterName,
                                                const QString &valueName)
{
    return QStringLiteral("%1_%2%3").arg(key, filterName, valueName).toUpper();
}

// The platform's own key is tried before the generic one. An unknown platform gives an empty name,
// so its first key is "CONTENT_ITEMS_TITLE_" followed by the key part.
std::optional<QString> TopPostsQuery::getListTitleWithStringKeyPart(const QString &keyPart, qint32 platform)
{
    const std::optional<Platform> kind = platformFromRawValue(platform);
    const QString platformName = kind ? platformDisplayName(*kind).toUpper() : QString();
    return Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(
        {QStringLiteral("CONTENT_ITEMS_TITLE_%1%2").arg(platformName, keyPart),
         QStringLiteral("CONTENT_ITEMS_TITLE%1").arg(keyPart)});
}

QStringList TopPostsQuery::searchTerms(const QString &text)
{
    // A word is a run of word characters as the platform's regular expressions count them (letters and
    // letter numbers, combining marks, decimal digits, connector punctuation, the zero-width joiners), so
    // punctuation around or inside a word separates terms: "hello," searches "hello", "don't" searches "don"
    // and "t". A phrase in double quotes holds only such characters and white space.
    static const QString wordCharacter = QStringLiteral(R"(\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D})");
    // Either a run of word characters or a quoted phrase. A quote that is never closed, or a
    // phrase holding punctuation, fails as a phrase; its quote is then skipped and its words match
    // one by one.
    static const QRegularExpression terms(QStringLiteral(R"([%1]+|"[%1\s]*")").arg(wordCharacter),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    for (QRegularExpressionMatchIterator it = terms.globalMatch(text); it.hasNext();) {
        QString term = it.next().captured();
        // Strips both quotes, so `""` becomes empty and is dropped below.
        if (term.startsWith(u'"'))
            term = term.mid(1, term.size() - 2);
        // An empty phrase narrows nothing.
        if (!term.isEmpty())
            result.append(term);
    }
    return result;
}

TopContentItemCriteria TopPostsQuery::criteria(const TopPostsSearch &search)
{
    TopContentItemCriteria c;
    // A type outside 0 to 7 would overflow the 8-bit mask, so it gives mask 0, and every query of
    // the ranking then returns nothing. Type 1 gives 0b10: photos only.
    if (search.contentType)
        c.contentTypes = (*search.contentType >= 0 && *search.contentType < 8)
            ? TopContentItemCriteria::typeBit(*search.contentType)
            : 0;
    c.newOnly = search.newOnly;
    // Every search term must occur, while the hashtags need only one match.
    c.allOfTexts = searchTerms(search.text);
    c.anyOfTexts = search.hashtags;
    c.album = search.album;
    c.place = search.place;
    c.taggedProfiles = search.tags;
    // A range picked with a time of day still means whole days.
    if (search.startDate)
        c.createdFrom = toStoreDate(Calendar::startOfDay(*search.startDate));
    // `createdBefore` is exclusive, unlike `createdFrom`.
    if (search.endDate)
        c.createdBefore = toStoreDate(Calendar::startOfDay(*search.endDate, 1));
    // Always on, so posts with nothing to show never reach the list or its pickers.
    c.withContent = true;
    return c;
}

// At most `limit` rows, ranked and with gaps against the previous ranking.
QList<RankedContentItem> TopPostsQuery::getElements(StoreContext &context, RowId referenceProfile,
                                                    const TopPostsSearch &search)
{
    return TopContentItemRanking(referenceProfile, criteria(search))
        .sortTerm(search.sortTerm)
        .chronological(search.chronological)
        .fetch(context, limit)
        .rows;
}

TopPostsFacets TopPostsQuery::facets(StoreContext &context, RowId referenceProfile,
                                     const TopPostsSearch &search, const QList<RankedContentItem> &mainList,
                                     bool albumRowShown, bool tagRowShown)
{
    TopPostsFacets facets;

    if (albumRowShown) {
        const QList<RankedContentItem> list
            = listWithout(context, referenceProfile, mainList, search.album.has_value(), search,
                          [](TopPostsSearch &s) { s.album.reset(); });
        QList<RowId> ids;
        // Only photo and video rows (types 1 and 2) offer albums. Each id is kept once, in
        // first-seen order, before the names are read.
        for (const RankedContentItem &row : list) {
            if ((row.contentItem.type == 1 || row.contentItem.type == 2) && row.contentItem.album
                && !ids.contains(*row.contentItem.album))
                ids.append(*row.contentItem.album);
        }
        if (!ids.isEmpty()) {
            facets.albums = context.fetch(
                "SELECT id, album_id, name, created_date FROM album"
                " WHERE id IN (SELECT value FROM json_each(?))",
                [](const platform::Statement &s) {
                    return Album {s.column<RowId>(0), s.column<QString>(1),
                                  s.column<std::optional<QString>>(2), s.column<OptionalDate>(3)};
                },
                idList(ids));
            // A stable sort keeps the store's order among albums with equal names.
            std::stable_sort(facets.albums.begin(), facets.albums.end(),
                             [](const Album &a, const Album &b) { return byName(a.name, b.name); });
        }
    }

    {
        // A sorted set, so the texts may come in any order.
        QSet<QString> seen;
        // Read unordered, since the hashtags are deduplicated in `seen` and sorted afterwards.
        // Each hashtag is lowercased, so "#Tag" and "#tag" count once.
        columnWithout(
            context, referenceProfile, mainList, !search.hashtags.isEmpty(), search,
            [](TopPostsSearch &s) { s.hashtags.clear(); }, TopContentItemRanking::Column::text, false,
            [&](const std::optional<QString> &text) {
                if (!text || text->isEmpty())
                    return;
                for (QRegularExpressionMatchIterator it
                     = Utils::getHashtagRegularExpression().globalMatch(*text);
                     it.hasNext();) {
                    QString hashtag = it.next().captured().toLower();
                    if (!seen.contains(hashtag)) {
                        seen.insert(hashtag);
                        facets.hashtags.append(std::move(hashtag));
                    }
                }
            });
        std::sort(facets.hashtags.begin(), facets.hashtags.end());
    }

    // Places keep the list's order, with the first occurrence of each kept; there is no sort here.
    columnWithout(
        context, referenceProfile, mainList, search.place.has_value(), search,
        [](TopPostsSearch &s) { s.place.reset(); }, TopContentItemRanking::Column::place, true,
        [&](const std::optional<QString> &place) {
            if (place && !facets.places.contains(*place))
                facets.places.append(*place);
        });

    if (tagRowShown) {
        const QList<RankedContentItem> list
            = listWithout(context, referenceProfile, mainList, !search.tags.isEmpty(), search,
                          [](TopPostsSearch &s) { s.tags.clear(); });
        // The profiles tagged in any post of the list. The IN subquery yields each profile once,
        // however many posts tag it.
        QList<RowId> items;
        items.reserve(list.size());
        for (const RankedContentItem &row : list)
            items.append(row.contentItem.rowId);
        if (!items.isEmpty()) {
            facets.tags = context.fetch(
                "SELECT " PROFILE_SELECT_COLUMNS " FROM profile p WHERE p.id IN"
                " (SELECT g.profile FROM tag g WHERE g.object IN"
                " (SELECT value FROM json_each(?)))",
                [](const platform::Statement &s) { return Profile::fromRow(s); }, idList(items));
            std::stable_sort(facets.tags.begin(), facets.tags.end(),
                             [](const Profile &a, const Profile &b) { return byName(a.name, b.name); });
        }
    }

    {
        // Both bounds are cleared together, so the range offered spans the search's posts
        // regardless of any picked range.
        const bool rangeSelected = search.startDate || search.endDate;
        const QList<RankedContentItem> list
            = listWithout(context, referenceProfile, mainList, rangeSelected, search, [](TopPostsSearch &s) {
                  s.startDate.reset();
                  s.endDate.reset();
              });
        std::optional<DateMs> first;
        std::optional<DateMs> last;
        // Tracks the earliest and latest creation dates and skips undated rows. With no dated row,
        // the facet dates stay unset.
        for (const RankedContentItem &row : list) {
            if (!row.contentItem.createdDate)
                continue;
            const DateMs date = *row.contentItem.createdDate;
            first = first ? std::min(*first, date) : date;
            last = last ? std::max(*last, date) : date;
        }
        if (first) {
            facets.startDate = fromStoreDate(*first);
            facets.endDate = fromStoreDate(*last);
        }
    }

    // An album or tag selection counts only while its row is shown, so a hidden picker's selection
    // does not mark the search active.
    facets.isSearchActive = (albumRowShown && search.album) || !search.hashtags.isEmpty() || search.place
        || (tagRowShown && !search.tags.isEmpty()) || search.startDate || search.endDate;
    return facets;
}

} // namespace velmorant
