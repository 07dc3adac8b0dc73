// One reload of the top-posts list over 10,000 stored tweets, as the screen runs it on the main thread:
// the main query with free text, a hashtag and a place selected, then the facets of the pickers shown on
// Twitter (hashtag, place, tag, date), of which the hashtag and place facets run a query of their own.
// Bare (bare_ms): the same four statements (the main list, the texts of the list without the hashtag, the
// places of the list without the place, the mentioned profiles of the main list) through prepared
// statements of its own, reading the same columns, without the ranking, the rank gaps or the facets' own
// work; the texts, like the query's, unsorted and one row past the limit, the other lists in list order.
// The lists are read through the full-text index when a word has three characters or more, as the query
// does. bare_scan_ms: the same statements reading every ranked tweet instead, as the query did before the
// index. All run iteration by iteration in turn.
//  - BM_TopPostsReload/0: the free text "cat night", two words that each occur in about 40% of the tweets;
//  - BM_TopPostsReload/1: the free text "e", a letter found in almost every tweet, too short for the index;
//  - BM_TopPostsReload/2: the free text "zebra", a word of one tweet in a hundred.

#include "bare_sqlite.h"
#include "core/utils/calendar.h"
#include "social/model/content_item.h"
#include "social/model/model_schema.h"
#include "social/model/profile.h"
#include "social/model/tag.h"
#include "social/queries/top_posts_query.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>

using namespace velmorant;
using velmorant::bench::bindText;
using velmorant::bench::check;
using velmorant::bench::fail;
using velmorant::bench::msSince;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int Scale = 20; // under a sanitizer only check that the work runs
#else
constexpr int Scale = 1;
#endif
constexpr int Tweets = 10000 / Scale;
constexpr int Mentioned = 50;
constexpr qint64 Day = 86400000LL;
const QDateTime Now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

const char *const Words[]
    = {"the", "cat", "sat", "on",   "mat",  "café",  "sun",   "rain",  "city", "night",   "photo", "video",
       "new", "old", "day", "time", "#sun", "#café", "#Rain", "#city", "good", "morning", "with",  "friends"};
const char *const Places[] = {"Paris", "Berlin", "Lisbon", "Oslo", "Rome"};

const char *const FreeTexts[] = {"cat night", "e", "zebra"};
const QString Hashtag = QStringLiteral("#city");
const QString Place = QStringLiteral("Paris");

struct Fixture
{
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<platform::ObjectStore> store;
    RowId account = 0;

    Fixture()
    {
        path = folder.path() + QStringLiteral("/posts.sqlite");
        platform::Error error;
        store = platform::ObjectStore::open(path, ModelSchema::migrations(), &error);
        if (!store)
            fail("cannot open the store:", error.description);
        std::mt19937 random(11);
        check(store->saveAndWait([&](StoreContext &c) { build(c, random); }));
    }

    void build(StoreContext &c, std::mt19937 &random)
    {
        auto pick = [&](int n) {
            return int(random() % unsigned(n));
        };
        Profile me;
        me.profileID = QStringLiteral("1000");
        me.name = QStringLiteral("Me");
        me.save(c);
        account = me.rowId;
        QList<RowId> others;
        for (int i = 0; i < Mentioned; ++i) {
            Profile p;
            p.profileID = QString::number(2000 + i);
            p.name = QStringLiteral("Friend %1").arg(i);
            p.save(c);
            others.append(p.rowId);
        }
        const DateMs now = toStoreDate(Now);
        for (int i = 0; i < Tweets; ++i) {
            QStringList words;
            for (int w = 0, n = 6 + pick(14); w < n; ++w)
                words.append(QString::fromUtf8(Words[pick(int(std::size(Words)))]));
            if (i % 100 == 0)
                words.append(QStringLiteral("zebra"));
            ContentItem item;
            item.contentItemID = QString::number(1000000000000000000LL + i);
            item.actor = account;
            item.text = words.join(u' ');
            item.type = qint16(pick(3));
            item.createdDate = now - pick(1000) * Day / 4;
            if (pick(3) != 0)
                item.place = QString::fromUtf8(Places[pick(int(std::size(Places)))]);
            item.likeCount = pick(50);
            item.commentCount = pick(5);
            item.shareCount = pick(20);
            item.save(c);
            if (pick(5) == 0) {
                for (int t = 0, n = 1 + pick(2); t < n; ++t)
                    Tag {0, item.rowId, t, account, others[pick(Mentioned)]}.save(c);
            }
            c.execute("INSERT INTO top_element(group_type, reference_profile, content_item, activity_index,"
                      " previous_activity_index) VALUES (1, ?, ?, ?, ?)",
                      account, item.rowId, float(pick(10000)) / 100,
                      pick(10) == 0 ? -1.0f : float(pick(10000)) / 100);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// ---------------------------------------------------------------------------------------------------------

/// A connection of its own to the fixture's file, with the statements of one reload: the lists read either
/// from the ranked tweets in score order (a scan) or, as the query does for words of three characters or
/// more, from the full-text index of ranked texts first.
class Bare
{
public:
    Bare()
        : m_db(fixture().path)
    {
        // ?1 account, ?2 and ?3 words (NULL: none), ?4 hashtag (NULL: none), ?5 place (NULL: none), ?6 the
        // full-text query.
        const QByteArray conditions
            = " t.reference_profile = ?1 AND t.group_type = 1"
              " AND (?2 IS NULL OR instr(coalesce(c.text_folded, ''), ?2) > 0)"
              " AND (?3 IS NULL OR instr(coalesce(c.text_folded, ''), ?3) > 0)"
              " AND (?4 IS NULL OR instr(coalesce(c.text_folded, ''), ?4) > 0)"
              " AND (?5 IS NULL OR c.place = ?5)"
              " AND (length(c.text) > 0 OR length(c.title) > 0 OR length(c.story) > 0 OR c.media IS NOT NULL"
              "  OR c.link IS NOT NULL)";
        const QByteArray order
            = " ORDER BY t.activity_index DESC, c.created_date DESC, t.id DESC LIMIT 10000";
        const QByteArray row = TOP_ELEMENT_SELECT_COLUMNS ", " CONTENT_ITEM_SELECT_COLUMNS;
        for (int indexed = 0; indexed < 2; ++indexed) {
            const QByteArray from = indexed
                ? " FROM ranked_text_search CROSS JOIN top_element t ON t.content_item = "
                  "ranked_text_search.rowid"
                  " JOIN content_item c ON c.id = t.content_item WHERE ranked_text_search MATCH ?6 AND"
                : " FROM top_element t JOIN content_item c ON c.id = t.content_item WHERE";
            m_rows[indexed] = m_db.prepare("SELECT " + row + from + conditions + order);
            // The hashtags are a set: their texts are read unsorted, one row past the limit.
            m_texts[indexed] = m_db.prepare("SELECT c.text" + from + conditions + " LIMIT 10001");
            m_places[indexed] = m_db.prepare("SELECT c.place" + from + conditions + order);
        }
        m_tags = m_db.prepare(
            "SELECT " PROFILE_SELECT_COLUMNS " FROM profile p WHERE p.id IN"
            " (SELECT g.profile FROM tag g WHERE g.object IN (SELECT value FROM json_each(?)))");
    }
    ~Bare()
    {
        for (sqlite3_stmt *s :
             {m_rows[0], m_rows[1], m_texts[0], m_texts[1], m_places[0], m_places[1], m_tags})
            sqlite3_finalize(s);
    }

    /// The four statements of one reload, the lists read through the index when `indexQuery` is given;
    /// gives the number of rows of the main list.
    int reload(RowId account, const QStringList &words, const QString &indexQuery)
    {
        const int indexed = indexQuery.isEmpty() ? 0 : 1;
        for (sqlite3_stmt *s : {m_rows[indexed], m_texts[indexed], m_places[indexed]})
            bindText(s, 6, indexQuery);
        QByteArray ids = "[";
        const int rows = list(m_rows[indexed], account, words, Hashtag, Place, &ids);
        ids.append(']');
        list(m_texts[indexed], account, words, {}, Place, nullptr);
        list(m_places[indexed], account, words, Hashtag, {}, nullptr);
        sqlite3_bind_text(m_tags, 1, ids.constData(), int(ids.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(m_tags) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(m_tags, 3));
        sqlite3_reset(m_tags);
        return rows;
    }

private:
    static int list(sqlite3_stmt *s, RowId account, const QStringList &words, const QString &hashtag,
                    const QString &place, QByteArray *ids)
    {
        sqlite3_bind_int64(s, 1, account);
        for (int i = 0; i < 2; ++i)
            bindText(s, 2 + i, i < words.size() ? words[i] : QString());
        bindText(s, 4, hashtag.isEmpty() ? QString() : ContentItem::foldedText(hashtag));
        bindText(s, 5, place);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(s); ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(s, column));
            if (ids) {
                if (rows > 0)
                    ids->append(',');
                ids->append(QByteArray::number(sqlite3_column_int64(s, 10)));
            }
            ++rows;
        }
        sqlite3_reset(s);
        return rows;
    }

    bench::BareConnection m_db;
    // Plain [0] and through the index [1]: whole rows, texts, places.
    sqlite3_stmt *m_rows[2] = {};
    sqlite3_stmt *m_texts[2] = {};
    sqlite3_stmt *m_places[2] = {};
    sqlite3_stmt *m_tags = nullptr;
};

void BM_TopPostsReload(benchmark::State &state)
{
    Fixture &f = fixture();
    static Bare bare;
    TopPostsSearch search;
    search.text = QString::fromUtf8(FreeTexts[state.range(0)]);
    search.hashtags = {Hashtag};
    search.place = Place;
    QStringList words;
    QStringList indexed;
    for (const QString &term : TopPostsQuery::searchTerms(search.text)) {
        words.append(ContentItem::foldedText(term));
        if (words.constLast().toUcs4().size() >= 3)
            indexed.append(u'"' + words.constLast() + u'"');
    }
    const QString indexQuery = indexed.join(QStringLiteral(" AND "));
    double bareMs = 0;
    double scanMs = 0;
    qsizetype rows = 0;
    qsizetype hashtags = 0;
    int bareRows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        check(f.store->read([&](StoreContext &c) {
            const QList<RankedContentItem> list = TopPostsQuery::getElements(c, f.account, search);
            const TopPostsFacets facets = TopPostsQuery::facets(c, f.account, search, list, false, true);
            rows = list.size();
            hashtags = facets.hashtags.size();
        }));
        state.SetIterationTime(msSince(start) / 1000);
        start = std::chrono::steady_clock::now();
        bareRows = bare.reload(f.account, words, indexQuery);
        bareMs += msSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.reload(f.account, words, {}));
        scanMs += msSince(start);
    }
    state.counters["tweets"] = Tweets;
    state.counters["rows"] = double(rows);
    state.counters["hashtags"] = double(hashtags);
    state.counters["bare_rows"] = bareRows;
    state.counters["bare_ms"] = bareMs / double(state.iterations());
    state.counters["bare_scan_ms"] = scanMs / double(state.iterations());
}

} // namespace

BENCHMARK(BM_TopPostsReload)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
