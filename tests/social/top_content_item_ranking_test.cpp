#include "ranking_fixture.h"
#include "social/queries/top_content_item_criteria.h"

using namespace velmorant;
using velmorant::test::PostSpec;
using velmorant::test::RankingTest;

class TopContentItemRankingTest : public RankingTest
{
public:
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

TEST_F(TopContentItemRankingTest, TypeFilterCountsAllAndListsTheVisibleRows)
{
    for (int i = 0; i < 12; ++i)
        addPost({QString("photo %1").arg(i), {}, 1, std::nullopt, float(i)});
    addPost({"text", {}, 0, std::nullopt, 100});
    TopContentItemCriteria photos;
    photos.contentTypes = TopContentItemCriteria::typeBit(1);
    const auto answer = rank(photos, 5);
    EXPECT_EQ(answer.count, 12);
    ASSERT_EQ(answer.rows.size(), 5);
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
    EXPECT_EQ(ranked.rows[0].element.rankGap, 2); // 3rd before, 1st now; a previous score of 0 counts
    EXPECT_EQ(ranked.rows[1].element.rankGap, -1);
    EXPECT_EQ(ranked.rows[2].element.rankGap, -1);
    EXPECT_EQ(ranked.rows[3].element.rankGap, std::nullopt);

    // A cut list reads the previous order from the store: the same gaps.
    const auto firstTwo = rank({}, 2);
    EXPECT_EQ(firstTwo.count, 4);
    ASSERT_EQ(firstTwo.rows.size(), 2);
    EXPECT_EQ(firstTwo.rows[0].element.rankGap, 2);
    EXPECT_EQ(firstTwo.rows[1].element.rankGap, -1);

    const auto byLikes = rank({}, 0, TopContentItemSortTerm::likeCount);
    EXPECT_EQ(byLikes.rows[0].contentItem.text, "d");
    EXPECT_EQ(byLikes.rows[0].element.rankGap, std::nullopt);
    EXPECT_EQ(byLikes.rows[1].contentItem.text, "b");
    EXPECT_EQ(byLikes.rows[1].element.rankGap, 0);

    const auto newest = rank({}, 2, TopContentItemSortTerm::none, true);
    EXPECT_EQ(newest.count, 4);
    ASSERT_EQ(newest.rows.size(), 2);
    EXPECT_EQ(newest.rows[0].contentItem.text, "d");
    EXPECT_EQ(newest.rows[1].element.rankGap, 0);

    TopContentItemCriteria fresh;
    fresh.newOnly = true;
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

TEST_F(TopContentItemRankingTest, SortTermsReadFromTheirTexts)
{
    EXPECT_EQ(topContentItemSortTermFromText("contentItem.likeCount:false"),
              TopContentItemSortTerm::likeCount);
    EXPECT_EQ(topContentItemSortTermFromText("contentItem.shareCount:false"),
              TopContentItemSortTerm::shareCount);
    EXPECT_EQ(topContentItemSortTermFromText("profile.name"), TopContentItemSortTerm::none);
}

TEST_F(TopContentItemRankingTest, RowsOfTheOlderSchemaGetTheirFoldedTextAtSetUp)
{
    addPost({"Ünïcode Café"});
    write([](StoreContext &c) { c.execute("UPDATE content_item SET text_folded = NULL"); });
    DatabaseHelper::cleanUp();
    ASSERT_FALSE(DatabaseHelper::setupStore(storePath()));
    TopContentItemCriteria search;
    search.allOfTexts = {"unicode cafe"};
    EXPECT_EQ(rank(search, 0).count, 1);
}
