/*
 * Tests the top-posts query: how free text splits into search terms, literal matching against
 * folded text, hashtag containment, whole-day date ranges in the device zone, leaving out posts
 * with nothing to show, the facet lists behind the pickers, and list title keys. Each fixture test
 * adds posts and then runs getElements against the fixture's reference inside one read of the
 * store. Where facets are checked, they run in that same read and take the main list just
 * computed. Results are compared as sorted texts wherever the query's own order is not what is
 * under test.
 */
#include "ranking_fixture.h"
#include "social/queries/top_posts_query.h"

using namespace velmorant;
using velmorant::test::PostSpec;
using velmorant::test::RankingTest;

namespace {

// Maps each row to its text, with an absent text becoming an empty string, so rows can be compared
// as plain string lists; the rows' order is kept.
QStringList texts(const QList<RankedContentItem> &rows)
{
    QStringList list;
    for (const RankedContentItem &row : rows)
        list.append(row.contentItem.text.value_or(QString()));
    return list;
}

} // namespace

class TopPostsQueryTest : public RankingTest
{
public:
    // Runs getElements in a fresh read, so each call sees every post the test has added so far.
    QList<RankedContentItem> query(const TopPostsSearch &search)
    {
        return read([&](StoreContext &c) { return TopPostsQuery::getElements(c, reference, search); });
    }
    // Searches by free text alone and sorts the texts, because these checks are about which posts
    // match, not how they rank.
    QStringList found(const QString &text)
    {
        TopPostsSearch search;
        search.text = text;
        QStringList list = texts(query(search));
        list.sort();
        return list;
    }
};

// Each case pairs a raw search with the terms searchTerms must give. A quote makes a phrase only
// when it is closed. Punctuation splits words, while underscores and accented letters stay inside
// a word. An empty phrase gives no term at all.
TEST(TopPostsQueryTerms, WordsPhrasesAndLoneQuotes)
{
    const struct
    {
        QString text;
        QStringList terms;
    } cases[] = {
        {"red fox", {"red", "fox"}},
        {"\"red fox\" jumps", {"red fox", "jumps"}},
        {"\"red fox", {"red", "fox"}},
        {"hello,", {"hello"}},
        {"don't", {"don", "t"}},
        {"50%", {"50"}},
        {"c++", {"c"}},
        {"a_b", {"a_b"}},
        {"'); DROP", {"DROP"}},
        {"  \"\"  ", {}},
        {"naïve café", {"naïve", "café"}},
        // Accents typed as combining marks stay inside their word.
        {QString::fromUtf8("cafe\u0301 noir"), {QString::fromUtf8("cafe\u0301"), "noir"}},
        // A phrase holds words and spaces only; with anything else its words are searched one by one.
        {"\"hello, world\"", {"hello", "world"}},
        {"\"50 %\" x", {"50", "x"}},
        {"#sun @anna", {"sun", "anna"}},
        {"%_%", {"_"}},
    };
    // The streamed text names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(TopPostsQuery::searchTerms(c.text), c.terms) << c.text.toStdString();
}

TEST_F(TopPostsQueryTest, FreeTextMatchesFoldedTextLiterally)
{
    // Twelve posts in all; the final checks compare result counts against this number.
    for (const char *text :
         {"the red big fox", "fox red", "a red dog and a fox", "Café au lait", "CAFE noir", "up 50% today",
          "up 500 today", "a_b test", "axb test", "x'); DROP TABLE y", "hello world", "I don't know"})
        addPost({QString::fromUtf8(text)});

    // Unquoted words each match on their own and in any order, so every post holding both "fox"
    // and "red" is found.
    EXPECT_EQ(found("fox red"), (QStringList {"a red dog and a fox", "fox red", "the red big fox"}));
    // A closed phrase needs its words next to each other and in order; no post contains "red fox"
    // exactly.
    EXPECT_EQ(found("\"red fox\""), (QStringList {}));
    EXPECT_EQ(found("\"fox red\""), (QStringList {"fox red"}));
    // An unclosed quote falls back to separate words, so the result is the same as the unquoted
    // search.
    EXPECT_EQ(found("\"red fox"), (QStringList {"a red dog and a fox", "fox red", "the red big fox"}));
    EXPECT_EQ(found("hello,"), (QStringList {"hello world"}));
    // Folding ignores case and accents in both directions: "cafe" and "CAFÉ" each find both "Café"
    // and "CAFE".
    EXPECT_EQ(found("cafe"), (QStringList {"CAFE noir", "Café au lait"}));
    EXPECT_EQ(found("CAFÉ"), (QStringList {"CAFE noir", "Café au lait"}));
    // "50%" searches only the term "50", which is also a substring of "500".
    EXPECT_EQ(found("50%"), (QStringList {"up 50% today", "up 500 today"}));
    EXPECT_EQ(found("don't"), (QStringList {"I don't know"}));
    // "_" and "%" are the store's wildcards: matched as themselves, never as any character.
    EXPECT_EQ(found("a_b"), (QStringList {"a_b test"}));
    // The quote and parentheses are dropped from the terms, leaving "DROP" to match as plain text.
    EXPECT_EQ(found("'); DROP"), (QStringList {"x'); DROP TABLE y"}));
    // One letter is a substring like any other.
    EXPECT_EQ(
        found("x"),
        (QStringList {"a red dog and a fox", "axb test", "fox red", "the red big fox", "x'); DROP TABLE y"}));
    // Beyond the first six words and hashtags the rest still count.
    EXPECT_EQ(found("the red big fox the red big"), (QStringList {"the red big fox"}));
    // The seventh word, "dog", still filters: that post has no "dog", so nothing matches.
    EXPECT_EQ(found("the red big fox the red dog"), (QStringList {}));
    // Twelve one-letter terms, each a substring of "the red big fox"; no other post holds all
    // twelve.
    EXPECT_EQ(found("t h e r e d b i g f o x"), (QStringList {"the red big fox"}));
    // No post contains any of "#a" to "#f", and any listed hashtag is enough, so the seventh
    // entry, "dog", alone selects the post.
    TopPostsSearch many;
    many.hashtags = {"#a", "#b", "#c", "#d", "#e", "#f", "dog"};
    EXPECT_EQ(texts(query(many)), (QStringList {"a red dog and a fox"}));
    // Punctuation alone searches nothing; the store is unharmed.
    EXPECT_EQ(found("%").size(), 12);
    EXPECT_EQ(found("").size(), 12);
}

TEST_F(TopPostsQueryTest, HashtagsMatchAsContainedTextAnyOfThem)
{
    addPost({"go #foo"});
    addPost({"go #football"});
    addPost({"go #bar"});
    addPost({"go #baz"});
    TopPostsSearch search;
    // Either hashtag is enough for a post to be selected.
    search.hashtags = {"#foo", "#bar"};
    QStringList list = texts(query(search));
    list.sort();
    // "#foo" also finds "#football": the filter is a contains test.
    EXPECT_EQ(list, (QStringList {"go #bar", "go #foo", "go #football"}));
}

TEST_F(TopPostsQueryTest, DateRangeCoversWholeDaysInTheDeviceZone)
{
    // Day bounds are computed in the device zone set here. The posts sit one minute before the
    // day, at both ends inside it, and exactly at the next midnight.
    const QTimeZone berlin("Europe/Berlin");
    Calendar::setTimeZoneForTesting(berlin);
    addPost({"before", QDateTime(QDate(2026, 5, 4), QTime(23, 59), berlin)});
    addPost({"morning", QDateTime(QDate(2026, 5, 5), QTime(8, 0), berlin)});
    addPost({"late", QDateTime(QDate(2026, 5, 5), QTime(23, 59), berlin)});
    addPost({"after", QDateTime(QDate(2026, 5, 6), QTime(0, 0), berlin)});

    TopPostsSearch search;
    // Start and end both at 14:00 on 5 May still cover that whole day: "late" at 23:59 is
    // included, while "after" at 00:00 on 6 May is not.
    search.startDate = QDateTime(QDate(2026, 5, 5), QTime(14, 0), berlin);
    search.endDate = search.startDate;
    QStringList list = texts(query(search));
    list.sort();
    EXPECT_EQ(list, (QStringList {"late", "morning"}));
}

TEST_F(TopPostsQueryTest, PostsWithNothingToShowAreLeftOut)
{
    addPost({QString()});
    addPost({""});
    addPost({QString(),
             QDateTime(QDate(2026, 5, 5), QTime(12, 0), Qt::UTC),
             1,
             std::nullopt,
             1,
             -1,
             0,
             0,
             0,
             {},
             true});
    // Only the post with media is kept; the ones with a null or empty text and no media are left
    // out.
    const QList<RankedContentItem> list = query({});
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].contentItem.media);
}

TEST_F(TopPostsQueryTest, FacetsOfferWhatTheOtherSelectionsLeave)
{
    addPost({"#sun at the beach #sea", {}, 0, "Nice"});
    addPost({"#Sun in town", {}, 0, "Paris"});
    addPost({"#rain in town", {}, 0, "London"});
    addPost({"#rain at sea", {}, 0, "Paris"});

    TopPostsSearch search;
    search.hashtags = {"#sun"};
    const auto [list, facets] = read([&](StoreContext &c) {
        const QList<RankedContentItem> main = TopPostsQuery::getElements(c, reference, search);
        return std::pair(main, TopPostsQuery::facets(c, reference, search, main, false, false));
    });
    EXPECT_EQ(list.size(), 2);
    // The hashtag picker still offers every hashtag; the place picker only the places of sunny posts, in
    // the order the list has them.
    EXPECT_EQ(facets.hashtags, (QStringList {"#rain", "#sea", "#sun"}));
    QStringList places = facets.places;
    EXPECT_EQ(places.size(), 2);
    EXPECT_TRUE(places.contains("Nice") && places.contains("Paris"));
    // The first place offered is the place of the main list's first row.
    EXPECT_EQ(places.first(), list.first().contentItem.place);
    EXPECT_TRUE(facets.isSearchActive);

    // A place selected narrows the hashtags, and its own picker still lists every place with the hashtag.
    search.place = "Paris";
    const TopPostsFacets narrowed = read([&](StoreContext &c) {
        const QList<RankedContentItem> main = TopPostsQuery::getElements(c, reference, search);
        return TopPostsQuery::facets(c, reference, search, main, false, false);
    });
    // With Paris chosen, hashtags come only from Paris posts, so "#sea" from Nice drops out;
    // "#Sun" is offered as "#sun".
    EXPECT_EQ(narrowed.hashtags, (QStringList {"#rain", "#sun"}));
    // The place picker ignores its own selection and still offers Nice and Paris for the sunny
    // posts.
    EXPECT_EQ(narrowed.places.size(), 2);

    // With free text the pickers' own lists are read through the text index too.
    search.text = "in town";
    search.place = "London";
    const TopPostsFacets searched = read([&](StoreContext &c) {
        const QList<RankedContentItem> main = TopPostsQuery::getElements(c, reference, search);
        EXPECT_TRUE(main.isEmpty());
        return TopPostsQuery::facets(c, reference, search, main, false, false);
    });
    // Hashtags are read from posts matching the text and London, ignoring the hashtag selection:
    // only "#rain in town".
    EXPECT_EQ(searched.hashtags, (QStringList {"#rain"}));
    // Places are read from posts matching the text and "#sun", ignoring the place: "#Sun in town"
    // is in Paris.
    EXPECT_EQ(searched.places, (QStringList {"Paris"}));
}

TEST_F(TopPostsQueryTest, FacetQueriesLeaveTheListsRanksAndGapsAlone)
{
    // Current score, previous score: without the place the list starts with "d", which was second before
    // "a"; the main list ranks "a" and "b" among the sunny posts in Paris only.
    addPost({"#sun a", {}, 0, "Paris", 4, 1});
    addPost({"#sun b", {}, 0, "Paris", 3, 3});
    addPost({"#sun c", {}, 0, "Nice", 5, 10});
    addPost({"#rain d", {}, 0, "Paris", 6, 2});
    addPost({"#sun e", {}, 0, "Paris", 2, -1});
    TopPostsSearch search;
    search.hashtags = {"#sun"};
    search.place = "Paris";
    const auto ranksAndGaps = [](const QList<RankedContentItem> &rows) {
        QList<std::pair<qint16, std::optional<qint64>>> list;
        for (const RankedContentItem &row : rows)
            list.append({row.element.rank, row.element.rankGap});
        return list;
    };

    // Ranked alone first, so it can be compared with the ranks obtained after facets run in the
    // same read.
    const QList<RankedContentItem> alone = query(search);
    const auto [reloaded, facets] = read([&](StoreContext &c) {
        const QList<RankedContentItem> main = TopPostsQuery::getElements(c, reference, search);
        return std::pair(main, TopPostsQuery::facets(c, reference, search, main, false, false));
    });
    EXPECT_EQ(texts(reloaded), (QStringList {"#sun a", "#sun b", "#sun e"}));
    // By previous score "b" (3) came before "a" (1), so "a" rose by one (gap 1) and "b" fell by
    // one (gap -1); "e", whose previous score is -1, has no gap.
    const QList<std::pair<qint16, std::optional<qint64>>> expected = {{1, 1}, {2, -1}, {3, std::nullopt}};
    EXPECT_EQ(ranksAndGaps(alone), expected);
    EXPECT_EQ(ranksAndGaps(reloaded), expected);
    // A later query gives the same ranks, so running the facets leaves the ranking as it was.
    EXPECT_EQ(ranksAndGaps(query(search)), expected);
    EXPECT_EQ(facets.hashtags, (QStringList {"#rain", "#sun"}));
    EXPECT_EQ(facets.places.size(), 2);
}

TEST_F(TopPostsQueryTest, HiddenPickersAreNotComputedAndTheTextAloneIsNoSearch)
{
    const RowId anna = addProfile("1", "Anna");
    const RowId bob = addProfile("2", "Bob");
    // The post tags both profiles; the final facets argument decides whether the tag picker is
    // computed.
    addPost({"hi", {}, 0, std::nullopt, 1, -1, 0, 0, 0, {bob, anna}});
    TopPostsSearch search;
    search.text = "hi";
    search.tags = {anna};
    const TopPostsFacets hidden = read([&](StoreContext &c) {
        return TopPostsQuery::facets(c, reference, search, TopPostsQuery::getElements(c, reference, search),
                                     false, false);
    });
    EXPECT_TRUE(hidden.tags.isEmpty());
    // With the tag picker hidden, its selection does not count, and the text alone leaves the
    // search inactive.
    EXPECT_FALSE(hidden.isSearchActive);
    const TopPostsFacets shown = read([&](StoreContext &c) {
        return TopPostsQuery::facets(c, reference, search, TopPostsQuery::getElements(c, reference, search),
                                     false, true);
    });
    ASSERT_EQ(shown.tags.size(), 2);
    EXPECT_EQ(shown.tags[0].name, "Anna");
    EXPECT_TRUE(shown.isSearchActive);
    // The shown result also carries a start date.
    ASSERT_TRUE(shown.startDate);
}

TEST(TopPostsQueryTitles, KeyPartsAndTitleKeys)
{
    // Each part appends "_" and then the upper-cased name and value, so Type/Photo becomes
    // "_TYPEPHOTO".
    QString key = TopPostsQuery::addStringKeyPartToString({}, "Type", "Photo");
    key = TopPostsQuery::addStringKeyPartToString(key, "Order", "Top");
    EXPECT_EQ(key, "_TYPEPHOTO_ORDERTOP");
    // An unknown key part gives no title.
    EXPECT_EQ(TopPostsQuery::getListTitleWithStringKeyPart("_NO_SUCH_PART", 3), std::nullopt);
}
