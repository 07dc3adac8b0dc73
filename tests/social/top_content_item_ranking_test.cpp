/*
 * Tests TopContentItemRanking over posts that RankingTest adds. The tests cover total counts
 * versus listed rows, ranks and rank gaps taken from previous scores, sort terms, chronological
 * order and unranked fetches. They also cover top media through ContentItemManager, column value
 * fetches, sort-term parsing, and the folded-text search index. That index follows text edits,
 * ranking and deletion, and is rebuilt when a store marked with an older user_version is set up
 * again. The rank helper builds a ranking with its sort term and chronology and fetches it in a
 * read block. The second fixture adds a sorted search helper and stored tweets of the reference
 * profile that have no ranking row.
 */
#include "ranking_fixture.h"
#include "social/queries/top_content_item_criteria.h"
#include "social/rankings/content_item_manager.h"

using namespace velmorant;
using velmorant::test::PostSpec;
using velmorant::test::RankingTest;

class TopContentItemRankingTest : public RankingTest
{
public:
    // In these tests, a limit of 0 lists every matching row, while a positive limit cuts the list
    // after that many rows.
    TopContentItemRanking::Answer rank(const TopContentItemCriteria &criteria, int limit,
                                       TopContentItemSortTerm term = TopContentItemSortTerm::none,
                                       bool chronological = false)
    {
        return read([&](StoreContext &c) {
            return TopContentItemRanking(reference, criteria)
                .sortTerm(term)
                .chronological(chronological)
                .fetch(c, limit);
        });
    }
};

// Twelve photos of type 1 with activities 0 to 11, plus one type-0 text with activity 100 that the
// filter excludes.
TEST_F(TopContentItemRankingTest, TypeFilterCountsAllAndListsTheVisibleRows)
{
    for (int i = 0; i < 12; ++i)
        addPost({QString("photo %1").arg(i), {}, 1, std::nullopt, float(i)});
    addPost({"text", {}, 0, std::nullopt, 100});
    TopContentItemCriteria photos;
    photos.contentTypes = TopContentItemCriteria::typeBit(1);
    const auto answer = rank(photos, 5);
    // Count covers every match, even though the rows stop at the limit of 5.
    EXPECT_EQ(answer.count, 12);
    ASSERT_EQ(answer.rows.size(), 5);
    // The highest activity comes first, and ranks start at 1, so the fifth row has rank 5.
    EXPECT_EQ(answer.rows[0].contentItem.text, "photo 11");
    EXPECT_EQ(answer.rows[4].element.rank, 5);
}

TEST_F(TopContentItemRankingTest, RankGapsComeFromThePreviousOrderInTheDefaultSortOnly)
{
    const QDateTime day(QDate(2026, 5, 5), QTime(12, 0), Qt::UTC);
    // Previous order: b (9), c (5), a (0); now a, b, c, and d is new.
    addPost({"a", day, 0, std::nullopt, 30, 0, 1});
    addPost({"b", day.addSecs(60), 0, std::nullopt, 20, 9, 3});
    addPost({"c", day.addSecs(120), 0, std::nullopt, 10, 5, 2});
    addPost({"d", day.addSecs(180), 0, std::nullopt, 5, -1, 9});

    const auto ranked = rank({}, 0);
    ASSERT_EQ(ranked.rows.size(), 4);
    EXPECT_EQ(ranked.rows[0].contentItem.text, "a");
    // The gap is the previous rank minus the current rank. b goes from 1 to 2, giving -1, and c
    // goes from 2 to 3, giving -1. d had no previous score, so it gets no gap.
    EXPECT_EQ(ranked.rows[0].element.rankGap, 2); // 3rd before, 1st now; a previous score of 0 counts
    EXPECT_EQ(ranked.rows[1].element.rankGap, -1);
    EXPECT_EQ(ranked.rows[2].element.rankGap, -1);
    EXPECT_EQ(ranked.rows[3].element.rankGap, std::nullopt);

    // A cut list reads the previous order from the store: the same gaps.
    const auto firstTwo = rank({}, 2);
    // The previous ranks come from the stored previous scores of all rows, not from the rows
    // listed, so cutting the list does not change the gaps.
    EXPECT_EQ(firstTwo.count, 4);
    ASSERT_EQ(firstTwo.rows.size(), 2);
    EXPECT_EQ(firstTwo.rows[0].element.rankGap, 2);
    EXPECT_EQ(firstTwo.rows[1].element.rankGap, -1);

    // Outside the default sort, a row with a previous score gets a gap of 0, and a row without one
    // keeps no gap. The seventh field orders this sort: d with 9 comes first, then b with 3.
    const auto byLikes = rank({}, 0, TopContentItemSortTerm::likeCount);
    EXPECT_EQ(byLikes.rows[0].contentItem.text, "d");
    EXPECT_EQ(byLikes.rows[0].element.rankGap, std::nullopt);
    EXPECT_EQ(byLikes.rows[1].contentItem.text, "b");
    EXPECT_EQ(byLikes.rows[1].element.rankGap, 0);

    // The chronological order puts the newest post, d, first. The second row, c, gets 0 instead of
    // its default gap of -1.
    const auto newest = rank({}, 2, TopContentItemSortTerm::none, true);
    EXPECT_EQ(newest.count, 4);
    ASSERT_EQ(newest.rows.size(), 2);
    EXPECT_EQ(newest.rows[0].contentItem.text, "d");
    EXPECT_EQ(newest.rows[1].element.rankGap, 0);

    TopContentItemCriteria fresh;
    fresh.newOnly = true;
    // Only d has a negative previous score, so only d counts as new.
    EXPECT_EQ(rank(fresh, 0).count, 1);

    // Unranked: the same order, and neither ranks nor gaps.
    const auto unranked = read(
        [&](StoreContext &c) { return TopContentItemRanking(reference, {}).ranked(false).fetch(c, 0); });
    ASSERT_EQ(unranked.rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(unranked.rows[i].contentItem.text, ranked.rows[i].contentItem.text);
        EXPECT_EQ(unranked.rows[i].element.rank, 0);
        EXPECT_EQ(unranked.rows[i].element.rankGap, std::nullopt);
    }
}

TEST_F(TopContentItemRankingTest, TopMediaAreTheRankingsFirstMediaWithTheirRanksAndGaps)
{
    // Type 0 is text and is not among the media types, so 8 of the 10 posts remain.
    const QDateTime day(QDate(2026, 5, 5), QTime(12, 0), Qt::UTC);
    // Ties on the score, and on the score and the date, among texts, photos and videos.
    const struct
    {
        qint16 type;
        float activity;
        int dayOffset;
        float previous;
    } posts[] = {{1, 5, 0, 2}, {2, 5, 1, -1}, {0, 9, 0, 8}, {1, 5, 1, 9},  {2, 7, 0, 7},
                 {1, 5, 1, 1}, {0, 5, 2, 3},  {2, 1, 0, 6}, {1, 7, 0, -1}, {2, 3, 0, 4}};
    for (const auto &p : posts)
        addPost({"m", day.addDays(p.dayOffset), p.type, std::nullopt, p.activity, p.previous});
    TopContentItemCriteria media;
    media.contentTypes = TopContentItemCriteria::mediaTypes;
    const TopContentItemRanking::Answer all = rank(media, 0);
    ASSERT_EQ(all.rows.size(), 8);
    for (qsizetype i = 1; i < all.rows.size(); ++i) {
        const RankedContentItem &a = all.rows[i - 1];
        const RankedContentItem &b = all.rows[i];
        // A strictly decreasing (activity, created date, row id) tuple means ties on activity go
        // to the newer post, and ties on both go to the higher row id.
        EXPECT_TRUE(std::tuple(a.element.activityIndex, a.contentItem.createdDate, a.element.rowId)
                    > std::tuple(b.element.activityIndex, b.contentItem.createdDate, b.element.rowId))
            << "row " << i;
    }

    ContentItemManager manager;
    const Profile me = *read([&](StoreContext &c) { return Profile::fetch(c, reference); });
    // The manager should return the first 3 rows of the full media ranking, with the same ranks
    // and gaps.
    const ContentItemManagerResult top = manager.getTopMediaWithProfile(me, 3);
    ASSERT_EQ(top.elements.size(), 3);
    // Unlike Answer::count, elementCount counts only the rows returned.
    EXPECT_EQ(top.elementCount, 3) << "only the rows listed are counted";
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(top.elements[i].element.rowId, all.rows[i].element.rowId);
        EXPECT_EQ(top.elements[i].element.rank, all.rows[i].element.rank);
        EXPECT_EQ(top.elements[i].element.rankGap, all.rows[i].element.rankGap);
        EXPECT_EQ(top.elements[i].contentItem.rowId, all.rows[i].contentItem.rowId);
    }
}

TEST_F(TopContentItemRankingTest, ColumnValuesAreTheListsValuesInAnyOrder)
{
    // Stored from the lowest score up, so the order rows are stored in is not the list's; likes run the
    // other way.
    const struct
    {
        const char *text;
        std::optional<QString> place;
    } posts[] = {{"#sun 1", "Oslo"},
                 {"#fog 2", "Rome"},
                 {"#sun 3", std::nullopt},
                 {"#rain 4", "Nice"},
                 {"#sun 5", "Paris"}};
    // Activities run from 1 to 5 and like counts from 10 down to 6, so the two orders are
    // opposite.
    for (int i = 0; i < 5; ++i)
        addPost({posts[i].text, {}, 0, posts[i].place, float(i + 1), -1, 10 - i});
    using Column = TopContentItemRanking::Column;
    const struct
    {
        QStringList texts;
        TopContentItemSortTerm term;
        int limit;
        QStringList found;
    } cases[] = {
        {{}, TopContentItemSortTerm::none, 0, {"#fog 2", "#rain 4", "#sun 1", "#sun 3", "#sun 5"}},
        {{}, TopContentItemSortTerm::none, 5, {"#fog 2", "#rain 4", "#sun 1", "#sun 3", "#sun 5"}},
        // A limit that cuts the rows keeps the list's first rows, not the first rows stored.
        {{}, TopContentItemSortTerm::none, 3, {"#rain 4", "#sun 3", "#sun 5"}},
        {{}, TopContentItemSortTerm::likeCount, 2, {"#fog 2", "#sun 1"}},
        // The same through the text index.
        {{"#sun"}, TopContentItemSortTerm::none, 3, {"#sun 1", "#sun 3", "#sun 5"}},
        {{"#sun"}, TopContentItemSortTerm::none, 2, {"#sun 3", "#sun 5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, sort %2, limit %3")
                         .arg(c.texts.join(u' '))
                         .arg(int(c.term))
                         .arg(c.limit)
                         .toStdString());
        TopContentItemCriteria criteria;
        criteria.allOfTexts = c.texts;
        read([&](StoreContext &context) {
            TopContentItemRanking ranking(reference, criteria);
            ranking.sortTerm(c.term);
            // Both columns are checked, and the place column includes an empty value for "#sun 3".
            for (const Column column : {Column::text, Column::place}) {
                QList<std::optional<QString>> values = ranking.fetchColumnValues(context, column, c.limit);
                QList<std::optional<QString>> listed = ranking.fetchColumn(context, column, c.limit);
                // Both lists are sorted before the comparison, because the two fetches may return
                // values in different orders. An empty optional sorts first.
                std::sort(values.begin(), values.end());
                std::sort(listed.begin(), listed.end());
                EXPECT_EQ(values, listed);
                if (column == Column::text) {
                    QStringList found;
                    for (const std::optional<QString> &value : values)
                        found.append(value.value_or(QString()));
                    EXPECT_EQ(found, c.found);
                }
            }
        });
    }
}

TEST_F(TopContentItemRankingTest, SortTermsReadFromTheirTexts)
{
    // The sort term is read from the text before the colon. An unknown text such as "profile.name"
    // gives none, not an error.
    EXPECT_EQ(topContentItemSortTermFromText("contentItem.likeCount:false"),
              TopContentItemSortTerm::likeCount);
    EXPECT_EQ(topContentItemSortTermFromText("contentItem.shareCount:false"),
              TopContentItemSortTerm::shareCount);
    EXPECT_EQ(topContentItemSortTermFromText("profile.name"), TopContentItemSortTerm::none);
}

TEST_F(TopContentItemRankingTest, RowsOfTheOlderSchemaGetTheirFoldedTextAtSetUp)
{
    addPost({"Ünïcode Café"});
    // Clearing text_folded and reopening the store must refill it. The search then finds "Ünïcode
    // Café" from the query "unicode cafe", ignoring case and accents.
    write([](StoreContext &c) { c.execute("UPDATE content_item SET text_folded = NULL"); });
    // The store is closed and the same file is opened again, so set-up runs on the existing rows.
    DatabaseHelper::cleanUp();
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    TopContentItemCriteria search;
    search.allOfTexts = {"unicode cafe"};
    EXPECT_EQ(rank(search, 0).count, 1);
}

class TopContentItemTextIndexTest : public TopContentItemRankingTest
{
public:
    // Returns the texts of rows that match every query text, sorted, so the cases can compare them
    // in any order.
    QStringList found(const QStringList &texts)
    {
        TopContentItemCriteria search;
        search.allOfTexts = texts;
        QStringList list;
        for (const RankedContentItem &row : rank(search, 0).rows)
            list.append(row.contentItem.text.value_or(QString()));
        list.sort();
        return list;
    }
    /// A tweet of the reference account that is stored but not ranked.
    RowId addUnrankedTweet(const QString &text)
    {
        RowId id = 0;
        write([&](StoreContext &c) {
            ContentItem item;
            // The id is built from the text, so every distinct text gets its own item.
            item.contentItemID = QStringLiteral("unranked %1").arg(text);
            item.text = text;
            item.actor = reference;
            item.save(c);
            id = item.rowId;
        });
        return id;
    }
    void rankTweet(RowId item)
    {
        write([&](StoreContext &c) {
            // Creates the ranking row, or finds the existing one, for an item that is already
            // stored.
            TopContentItem::findOrCreateWithReferenceProfile(c, reference, item).save(c);
        });
    }
};

TEST_F(TopContentItemTextIndexTest, LongAndShortTextsFindWhatTheFoldedTextHolds)
{
    for (const char *text : {"Café au lait", "the red fox", "say \"quoted\" word", "emoji 😀 smile", "ab"})
        addPost({QString::fromUtf8(text)});
    // This item is never listed, although "red fox" matches its text.
    addUnrankedTweet("red fox, not ranked");

    const struct
    {
        QStringList texts;
        QStringList found;
    } cases[] = {
        {{"red fox"}, {"the red fox"}},
        {{"CAFÉ AU"}, {"Café au lait"}},
        {{"cafe", "lait"}, {"Café au lait"}},
        // A double quote inside a text is part of it, never of the index's query syntax.
        {{"\"quoted\" word"}, {"say \"quoted\" word"}},
        {{"\" OR \""}, {}},
        {{QString::fromUtf8("😀 s")}, {"emoji 😀 smile"}},
        // Shorter texts than the index serves, alone and beside longer ones.
        {{"é"}, {"Café au lait", "emoji 😀 smile", "say \"quoted\" word", "the red fox"}},
        {{"ab"}, {"ab"}},
        {{"x", "red"}, {"the red fox"}},
        {{"fox", "xyz"}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.texts), c.found) << c.texts.join(u'|').toStdString();
}

TEST_F(TopContentItemTextIndexTest, ANulInATextHidesNoWordAfterIt)
{
    // Words after a NUL character must stay searchable.
    const QString withNul = QStringLiteral("nul") + QChar(QChar::Null) + QStringLiteral("inside text");
    addPost({withNul});
    EXPECT_EQ(found({"inside"}), QStringList {withNul});
    EXPECT_EQ(found({"in"}), QStringList {withNul});

    // A store of the previous version kept the NUL in the folded text; its next set-up folds it again.
    write([&](StoreContext &c) {
        // Writes the folded text back with its NUL and sets user_version 7. Searching for "inside"
        // then finds nothing until set-up folds the rows again.
        c.execute("UPDATE content_item SET text_folded = ?", QString(withNul).toCaseFolded());
        c.executeScript("PRAGMA user_version = 7");
    });
    ASSERT_EQ(found({"inside"}), QStringList {}) << "the fault the older stores carry";
    DatabaseHelper::cleanUp();
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    EXPECT_EQ(found({"inside"}), QStringList {withNul});
}

TEST_F(TopContentItemTextIndexTest, FollowsTextChangesRankingAndDeletion)
{
    addPost({"the red fox"});
    const RowId later = addUnrankedTweet("a red fox later");
    EXPECT_EQ(found({"red fox"}), QStringList {"the red fox"});

    // A save that changes the text, and one that does not.
    write([](StoreContext &c) {
        // The text changes, so the index must drop "red fox" and serve "blue fox".
        c.execute("UPDATE content_item SET text = 'the blue fox', text_folded = 'the blue fox'"
                  " WHERE text = 'the red fox'");
        // A write that sets the column to its own value must leave the index answering as before.
        c.execute("UPDATE content_item SET text_folded = text_folded");
    });
    EXPECT_EQ(found({"red fox"}), QStringList {});
    EXPECT_EQ(found({"blue fox"}), QStringList {"the blue fox"});

    // Ranking the stored tweet adds it to the index. Removing its ranking row, or deleting the
    // item itself, removes it again.
    rankTweet(later);
    EXPECT_EQ(found({"red fox"}), QStringList {"a red fox later"});
    write([&](StoreContext &c) { c.execute("DELETE FROM top_element WHERE content_item = ?", later); });
    EXPECT_EQ(found({"red fox"}), QStringList {});
    rankTweet(later);
    write([&](StoreContext &c) { c.execute("DELETE FROM content_item WHERE id = ?", later); });
    EXPECT_EQ(found({"red fox"}), QStringList {});
    EXPECT_EQ(found({"fox"}), QStringList {"the blue fox"});
}

TEST_F(TopContentItemTextIndexTest, StoresOfTheOlderSchemaGetTheirRankedTextsIndexed)
{
    addPost({"the red fox"});
    addUnrankedTweet("red fox, not ranked");
    // The store goes back to what version 5 left: no text index, and the edge counts by value alone that
    // the later summary of changes replaces.
    write([](StoreContext &c) {
        // Drops the index table and its triggers and the change-count table. It recreates the old
        // relationship_count table with triggers that do nothing, and marks the store as
        // user_version 5.
        c.executeScript(
            "DROP TRIGGER ranked_text_search_ranked; DROP TRIGGER ranked_text_search_unranked;"
            " DROP TRIGGER ranked_text_search_reranked; DROP TRIGGER ranked_text_search_changed;"
            " DROP TRIGGER ranked_text_search_deleted; DROP TABLE ranked_text_search;"
            " DROP TRIGGER relationship_counted; DROP TRIGGER relationship_uncounted;"
            " DROP TRIGGER relationship_recounted; DROP TABLE relationship_change_count;"
            " DROP INDEX followers_by_recent_change; DROP INDEX followers_started_after_change;"
            " CREATE INDEX followers_by_start ON relationship(recipient, start_date);"
            " CREATE TABLE relationship_count(recipient INTEGER NOT NULL, value INTEGER NOT NULL,"
            "     count INTEGER NOT NULL, PRIMARY KEY(recipient, value)) WITHOUT ROWID;"
            " CREATE TRIGGER relationship_counted AFTER INSERT ON relationship BEGIN SELECT 1; END;"
            " CREATE TRIGGER relationship_uncounted AFTER DELETE ON relationship BEGIN SELECT 1; END;"
            " CREATE TRIGGER relationship_recounted AFTER UPDATE ON relationship BEGIN SELECT 1; END;"
            " PRAGMA user_version = 5");
    });
    DatabaseHelper::cleanUp();
    // Set-up rebuilds the index from ranked texts only, so the unranked tweet stays out.
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    EXPECT_EQ(found({"red fox"}), QStringList {"the red fox"});
    // A post added after the rebuild is indexed too, through the restored triggers.
    addPost({"a red fox later"});
    EXPECT_EQ(found({"red fox"}), (QStringList {"a red fox later", "the red fox"}));
}
