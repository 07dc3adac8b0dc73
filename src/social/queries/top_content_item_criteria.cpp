#include "top_content_item_criteria.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <limits>

namespace velmorant {

namespace {

using platform::Sql;

// The conditions, with the parameters ?1 reference profile, ?2 content-type bits, ?3 new only, ?4 texts
// that must all occur beyond the first six, ?5 texts of which one must occur beyond the first six (both
// NULL: none), ?6 album, ?7 place, ?8 tagged profiles (NULL: no condition), ?9 and ?10 the creation
// range, ?11 with content only, ?15 to ?20 the first six texts that must all occur, ?21 to ?26 the first
// six of which one must occur (NULL: none). Lists are JSON arrays, one bound parameter each, so the
// statement never changes with their length; the usual few texts take plain parameters, which cost far
// less per row than unpacking a list.
// Texts fill their parameters in order and the list only once all six are taken, so each text's test
// holds the next one: a row stops at the first empty parameter instead of testing every one of them, which
// for the usual one or two texts saves most of the per-row work of the text conditions.
#define FOLDED "coalesce(c.text_folded, '')"
#define ALL_OF(N) "(?" #N " IS NULL OR (instr(" FOLDED ", ?" #N ") > 0 AND "
#define ALL_OF_REST                                                                                          \
    "(?4 IS NULL OR NOT EXISTS (SELECT 1 FROM json_each(?4) w WHERE instr(" FOLDED ", w.value) = 0))"
#define ANY_OF(N) "(?" #N " IS NOT NULL AND (instr(" FOLDED ", ?" #N ") > 0 OR "
#define ANY_OF_REST                                                                                          \
    "(?5 IS NOT NULL AND EXISTS (SELECT 1 FROM json_each(?5) w WHERE instr(" FOLDED ", w.value) > 0))"
#define ALL_TEXTS ALL_OF(15) ALL_OF(16) ALL_OF(17) ALL_OF(18) ALL_OF(19) ALL_OF(20) ALL_OF_REST "))))))))))))"
#define ANY_TEXT                                                                                             \
    "(?21 IS NULL OR instr(" FOLDED ", ?21) > 0 OR " ANY_OF(22) ANY_OF(23) ANY_OF(24) ANY_OF(25) ANY_OF(26)  \
        ANY_OF_REST ")))))))))))"
#define FROM_RANKED " FROM top_element t JOIN content_item c ON c.id = t.content_item WHERE"
// The ranked tweets whose indexed text holds the longer words (?27, a full-text query), read from the index
// first; the conditions below still decide, so the rows are those of the plain statement.
#define FROM_INDEXED                                                                                         \
    " FROM ranked_text_search CROSS JOIN top_element t ON t.content_item = ranked_text_search.rowid"         \
    " JOIN content_item c ON c.id = t.content_item WHERE ranked_text_search MATCH ?27 AND"
#define CONDITIONS                                                                                           \
    " t.reference_profile = ?1 AND t.group_type = 1"                                                         \
    " AND (?2 >> c.content_type) & 1"                                                                        \
    " AND (?3 = 0 OR t.previous_activity_index = -1)"                                                        \
    " AND " ALL_TEXTS " AND " ANY_TEXT " AND (?6 IS NULL OR c.album = ?6)"                                   \
    " AND (?7 IS NULL OR c.place = ?7)"                                                                      \
    " AND (?8 IS NULL"                                                                                       \
    "  OR EXISTS (SELECT 1 FROM tag g WHERE g.object = c.id"                                                 \
    "   AND g.profile IN (SELECT value FROM json_each(?8))))"                                                \
    " AND (?9 IS NULL OR c.created_date >= ?9)"                                                              \
    " AND (?10 IS NULL OR c.created_date < ?10)"                                                             \
    " AND (?11 = 0 OR length(c.text) > 0 OR length(c.title) > 0 OR length(c.story) > 0"                      \
    "  OR c.media IS NOT NULL OR c.link IS NOT NULL)"
#define MATCHING FROM_RANKED CONDITIONS

constexpr Sql CountRows = "SELECT count(*)" MATCHING;

// ?12 chronological, ?13 the sort term (0 none, 1 likes, 2 comments, 3 shares), ?14 the limit (-1: all).
#define ORDER                                                                                                \
    " ORDER BY CASE WHEN ?12 THEN c.created_date END DESC,"                                                  \
    " CASE ?13 WHEN 1 THEN c.like_count WHEN 2 THEN c.comment_count"                                         \
    "  WHEN 3 THEN c.share_count END DESC,"                                                                  \
    " t.activity_index DESC, c.created_date DESC, t.id DESC LIMIT ?14"
constexpr Sql FetchRows
    = "SELECT " TOP_ELEMENT_SELECT_COLUMNS ", " CONTENT_ITEM_SELECT_COLUMNS MATCHING ORDER;
// The same in the default order, read from the score index in its order, so that a short list (the
// dashboard's top media) reads only its own rows rather than sorting every match. The planner cannot see
// a bound limit, and without one it would rather sort: the index is named.
constexpr Sql FetchRowsByScore
    = "SELECT " TOP_ELEMENT_SELECT_COLUMNS ", " CONTENT_ITEM_SELECT_COLUMNS
      " FROM top_element t INDEXED BY top_element_by_activity JOIN content_item c ON c.id = t.content_item"
      " WHERE" CONDITIONS " ORDER BY t.activity_index DESC, c.created_date DESC, t.id DESC LIMIT ?14";
constexpr Sql FetchIndexedRows
    = "SELECT " TOP_ELEMENT_SELECT_COLUMNS ", " CONTENT_ITEM_SELECT_COLUMNS FROM_INDEXED CONDITIONS ORDER;

// One column of the rows, in the order of the list, for the pickers that read only that column.
constexpr Sql FetchTexts = "SELECT c.text" MATCHING ORDER;
constexpr Sql FetchIndexedTexts = "SELECT c.text" FROM_INDEXED CONDITIONS ORDER;
constexpr Sql FetchPlaces = "SELECT c.place" MATCHING ORDER;
constexpr Sql FetchIndexedPlaces = "SELECT c.place" FROM_INDEXED CONDITIONS ORDER;
// The same in no order, for values gathered as a set.
constexpr Sql FetchTextValues = "SELECT c.text" MATCHING " LIMIT ?14";
constexpr Sql FetchIndexedTextValues = "SELECT c.text" FROM_INDEXED CONDITIONS " LIMIT ?14";
constexpr Sql FetchPlaceValues = "SELECT c.place" MATCHING " LIMIT ?14";
constexpr Sql FetchIndexedPlaceValues = "SELECT c.place" FROM_INDEXED CONDITIONS " LIMIT ?14";

// The previous ranking: rows with a previous score, by that score, newest first on ties.
constexpr Sql FetchPreviousOrder = "SELECT t.id" MATCHING " AND t.previous_activity_index >= 0"
                                   " ORDER BY t.previous_activity_index DESC, c.created_date DESC, t.id DESC"
                                   " LIMIT 1000";

#undef ORDER
#undef CONDITIONS
#undef FROM_INDEXED
#undef FROM_RANKED
#undef ANY_TEXT
#undef ALL_TEXTS
#undef ANY_OF_REST
#undef ANY_OF
#undef ALL_OF_REST
#undef ALL_OF
#undef FOLDED
#undef MATCHING

constexpr int textSlots = 6;
constexpr int previousOrderLength = 1000;
// The index is of character trigrams: it finds texts of three characters or more.
constexpr qsizetype indexedLength = 3;

std::optional<QString> jsonList(const QStringList &texts, bool emptyIsNone)
{
    if (texts.isEmpty() && emptyIsNone)
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

std::optional<QString> jsonList(const QList<RowId> &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    QJsonArray array;
    for (const RowId id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList folded(const QStringList &texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(ContentItem::foldedText(text));
    return result;
}

/// Binds the first texts to their own parameters and the rest, if any, as a list.
void bindTexts(platform::Statement &s, const QStringList &texts, int firstSlot, int listParameter)
{
    const QStringList foldedTexts = folded(texts);
    for (int i = 0; i < textSlots; ++i) {
        if (i < foldedTexts.size())
            s.bind(firstSlot + i, foldedTexts[i]);
        else
            s.bindNull(firstSlot + i);
    }
    s.bind(listParameter, jsonList(foldedTexts.mid(textSlots), true));
}

/// The full-text query of the texts the index can find: those of at least three characters, each as a
/// quoted string, all of them required. None when no text is that long.
std::optional<QString> indexQuery(const QStringList &texts)
{
    QStringList strings;
    for (const QString &text : texts) {
        const QString folded = ContentItem::foldedText(text);
        if (folded.toUcs4().size() >= indexedLength)
            strings.append(u'"' + QString(folded).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    if (strings.isEmpty())
        return std::nullopt;
    return strings.join(QStringLiteral(" AND "));
}

QList<std::optional<QString>> readColumnValues(platform::Statement s)
{
    QList<std::optional<QString>> values;
    while (s.step())
        values.append(s.column<std::optional<QString>>(0));
    return values;
}

void bindCriteria(platform::Statement &s, RowId referenceProfile, const TopContentItemCriteria &c)
{
    s.bind(1, referenceProfile);
    s.bind(2, qint64(c.contentTypes));
    s.bind(3, c.newOnly);
    bindTexts(s, c.allOfTexts, 15, 4);
    bindTexts(s, c.anyOfTexts, 21, 5);
    s.bind(6, c.album);
    s.bind(7, c.place);
    s.bind(8, jsonList(c.taggedProfiles));
    s.bind(9, c.createdFrom);
    s.bind(10, c.createdBefore);
    s.bind(11, c.withContent);
}

} // namespace

TopContentItemSortTerm topContentItemSortTermFromText(const QString &text)
{
    static const QHash<QString, TopContentItemSortTerm> terms = {
        {QStringLiteral("contentItem.likeCount:false"), TopContentItemSortTerm::likeCount},
        {QStringLiteral("contentItem.commentCount:false"), TopContentItemSortTerm::commentCount},
        {QStringLiteral("contentItem.shareCount:false"), TopContentItemSortTerm::shareCount},
    };
    return terms.value(text, TopContentItemSortTerm::none);
}

TopContentItemRanking::TopContentItemRanking(RowId referenceProfile, TopContentItemCriteria criteria)
    : m_referenceProfile(referenceProfile)
    , m_criteria(std::move(criteria))
{
}

TopContentItemRanking &TopContentItemRanking::sortTerm(TopContentItemSortTerm term)
{
    m_sortTerm = term;
    return *this;
}

TopContentItemRanking &TopContentItemRanking::chronological(bool chronological)
{
    m_chronological = chronological;
    return *this;
}

TopContentItemRanking &TopContentItemRanking::ranked(bool ranked)
{
    m_ranked = ranked;
    return *this;
}

TopContentItemRanking &TopContentItemRanking::counted(bool counted)
{
    m_counted = counted;
    return *this;
}

qint32 TopContentItemRanking::count(StoreContext &context) const
{
    if (m_criteria.contentTypes == 0)
        return 0;
    platform::Statement s = context.statement(CountRows);
    bindCriteria(s, m_referenceProfile, m_criteria);
    return s.step() ? qint32(s.int64(0)) : 0;
}

platform::Statement TopContentItemRanking::listStatement(StoreContext &context, Sql plain, Sql indexed,
                                                         int limit) const
{
    const std::optional<QString> query = indexQuery(m_criteria.allOfTexts);
    platform::Statement s = context.statement(query ? indexed : plain);
    bindCriteria(s, m_referenceProfile, m_criteria);
    if (query)
        s.bind(27, *query);
    s.bind(12, m_chronological);
    s.bind(13, qint64(m_sortTerm));
    s.bind(14, limit > 0 ? qint64(limit) : qint64(-1));
    return s;
}

QList<std::optional<QString>> TopContentItemRanking::fetchColumn(StoreContext &context, Column column,
                                                                 int limit) const
{
    if (m_criteria.contentTypes == 0)
        return {};
    return readColumnValues(column == Column::text
                                ? listStatement(context, FetchTexts, FetchIndexedTexts, limit)
                                : listStatement(context, FetchPlaces, FetchIndexedPlaces, limit));
}

QList<std::optional<QString>> TopContentItemRanking::fetchColumnValues(StoreContext &context, Column column,
                                                                       int limit) const
{
    if (m_criteria.contentTypes == 0)
        return {};
    // One row more than the limit tells whether the limit cuts the rows; only then does the order choose
    // which rows are read, and the sorted statement reads them instead.
    const int unsortedLimit = limit > 0 ? limit + 1 : limit;
    QList<std::optional<QString>> values = readColumnValues(
        column == Column::text
            ? listStatement(context, FetchTextValues, FetchIndexedTextValues, unsortedLimit)
            : listStatement(context, FetchPlaceValues, FetchIndexedPlaceValues, unsortedLimit));
    if (limit > 0 && values.size() > limit)
        return fetchColumn(context, column, limit);
    return values;
}

TopContentItemRanking::Answer TopContentItemRanking::fetch(StoreContext &context, int limit) const
{
    Answer answer;
    if (m_criteria.contentTypes == 0)
        return answer;
    const bool defaultOrder = !m_chronological && m_sortTerm == TopContentItemSortTerm::none;
    {
        platform::Statement s
            = listStatement(context, defaultOrder ? FetchRowsByScore : FetchRows, FetchIndexedRows, limit);
        while (s.step()) {
            RankedContentItem &row = answer.rows.emplaceBack(RankedContentItem {
                TopContentItem::fromRow(s), ContentItem::fromRow(s, TopElement::selectColumnCount)});
            row.element.rank = m_ranked ? qint16(std::min<qsizetype>(answer.rows.size(), 32767)) : 0;
            row.element.rankGap = std::nullopt;
        }
    }
    // A list that the limit did not cut holds every matching row: its length is the count, and the
    // previous ranking can be read from it.
    const bool whole = limit <= 0 || answer.rows.size() < limit;
    answer.count = whole || !m_counted ? qint32(answer.rows.size()) : count(context);
    if (!m_ranked)
        return answer;
    if (!defaultOrder) {
        for (RankedContentItem &row : answer.rows) {
            if (row.element.previousActivityIndex >= 0)
                row.element.rankGap = 0;
        }
        return answer;
    }
    QHash<RowId, qint64> previousPosition;
    if (whole) {
        QList<const RankedContentItem *> previous;
        for (const RankedContentItem &row : std::as_const(answer.rows)) {
            if (row.element.previousActivityIndex >= 0)
                previous.append(&row);
        }
        // The order of the statement: previous score, then newest, then the latest row; no date last.
        const auto before = [](const RankedContentItem *a, const RankedContentItem *b) {
            if (a->element.previousActivityIndex != b->element.previousActivityIndex)
                return a->element.previousActivityIndex > b->element.previousActivityIndex;
            if (a->contentItem.createdDate != b->contentItem.createdDate)
                return a->contentItem.createdDate.value_or(std::numeric_limits<DateMs>::min())
                    > b->contentItem.createdDate.value_or(std::numeric_limits<DateMs>::min());
            return a->element.rowId > b->element.rowId;
        };
        const qsizetype kept = std::min<qsizetype>(previous.size(), previousOrderLength);
        std::partial_sort(previous.begin(), previous.begin() + kept, previous.end(), before);
        for (qsizetype i = 0; i < kept; ++i)
            previousPosition.insert(previous[i]->element.rowId, i + 1);
    } else {
        platform::Statement s = context.statement(FetchPreviousOrder);
        bindCriteria(s, m_referenceProfile, m_criteria);
        while (s.step())
            previousPosition.insert(s.int64(0), previousPosition.size() + 1);
    }
    for (qsizetype i = 0; i < answer.rows.size(); ++i) {
        TopContentItem &element = answer.rows[i].element;
        if (const auto found = previousPosition.constFind(element.rowId);
            found != previousPosition.constEnd())
            element.rankGap = *found - (i + 1);
    }
    return answer;
}

} // namespace velmorant
