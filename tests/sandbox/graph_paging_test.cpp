/*
 * Pages through the follower and friend id lists of sandbox accounts and checks the cursor rules:
 * chains cover each visible id once and end at "0", ids above 2^53 stay exact in the JSON text,
 * cursors are refused when rounded, invented or sent to another list, and stable and shifted
 * cursor modes differ when followers change between pages. The GraphPaging fixture restarts the
 * sandbox with 12000 followers and 700 friends for the demo account and turns rate limits off so
 * that long chains are not cut short. follow() walks a chain and records ids and page sizes, and
 * visibleFollowers() builds the expected list from the world's graph.
 */
#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <set>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

class GraphPaging : public SandboxTest
{
protected:
    // Rate limits are switched off after the restart, because the restart builds the sandbox whose
    // switches are changed.
    void SetUp() override
    {
        SandboxOptions options;
        options.world.demo.followers = 12000;
        options.world.demo.friends = 700;
        restart(options);
        sandbox->rateLimits().switches().enabled = false;
    }

    // The result of one cursor walk: every id in the order it arrived, the number of pages, and
    // each page's size.
    struct Chain
    {
        std::vector<qint64> ids;
        int pages = 0;
        QList<int> pageSizes;
    };

    // Walks a cursor chain from "-1" until the server returns "0"; the limit of 100 pages ends a
    // chain that never reaches "0", and the loop's EXPECTs then report the failure.
    Chain follow(const QString &path, const Pairs &extra = {})
    {
        Chain chain;
        QString cursor = "-1";
        while (cursor != "0" && chain.pages < 100) {
            const Reply reply = client->get(
                Host::Rest, path, Pairs {{"user_id", QString::number(demo())}, {"cursor", cursor}} + extra);
            EXPECT_EQ(reply.status, 200);
            const QJsonObject page = reply.json().object();
            const QJsonArray ids = page.value("ids").toArray();
            for (const QJsonValue &id : ids)
                chain.ids.push_back(id.isString() ? id.toString().toLongLong() : id.toInteger());
            chain.pageSizes.append(int(ids.size()));
            ++chain.pages;
            cursor = page.value("next_cursor_str").toString();
            // The string cursor and the numeric cursor of each page must agree.
            EXPECT_EQ(cursor, QString::number(page.value("next_cursor").toInteger()));
        }
        return chain;
    }

    // The expected chain: the graph's follower list in its own order with suspended and deleted
    // accounts dropped, which is what the endpoint is expected to return.
    std::vector<qint64> visibleFollowers()
    {
        std::vector<qint64> visible;
        for (const qint64 id : *sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers)) {
            if (sandbox->world().isVisible(id))
                visible.push_back(id);
        }
        return visible;
    }
};

TEST_F(GraphPaging, FollowerCursorChainCoversTheAudienceAndEndsWithZero)
{
    const Chain chain = follow("/1.1/followers/ids.json");
    // With the default page size of 5000, 12000 followers make pages of 5000, 5000 and 2000 before
    // hidden accounts are left out, so three pages.
    EXPECT_EQ(chain.pages, 3);
    EXPECT_EQ(chain.ids, visibleFollowers());
    // Suspended and deleted followers are left out of their page, so full pages come back short.
    EXPECT_LT(chain.pageSizes[0], 5000);
    EXPECT_GT(chain.pageSizes[0], 4900);
    // Turning the ids into a set and comparing sizes shows that no id was returned twice.
    EXPECT_EQ(std::set<qint64>(chain.ids.begin(), chain.ids.end()).size(), chain.ids.size());

    // 700 friends at 300 per page give pages of 300, 300 and 100.
    const Chain small = follow("/1.1/friends/ids.json", {{"count", "300"}});
    EXPECT_EQ(small.pages, 3);
}

TEST_F(GraphPaging, IdsAboveTwoToThe53AreExactInTheJsonText)
{
    // Cuts the raw text between "ids":[ and the next ']' and splits it on commas; the 7 is the
    // length of "ids":[. Comparing the text instead of parsed values shows whether any digit was
    // lost to double rounding.
    const auto idsText = [](const QByteArray &body) {
        const qsizetype start = body.indexOf("\"ids\":[") + 7;
        return body.mid(start, body.indexOf(']', start) - start).split(',');
    };
    QList<QByteArray> expected;
    const FollowGraph::Snapshot list
        = sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers);
    // The first page covers list positions 0 to 4999, with hidden accounts left out.
    for (size_t i = 0; i < 5000; ++i) {
        if (sandbox->world().isVisible((*list)[i]))
            expected.append(QByteArray::number((*list)[i]));
    }
    const QString me = QString::number(demo());
    const QList<QByteArray> numbers
        = idsText(client->get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", me}}).body);
    EXPECT_EQ(numbers, expected);
    QList<QByteArray> quoted;
    for (const QByteArray &id : expected)
        quoted.append('"' + id + '"');
    // With stringify_ids the same ids come back in the same order, each in quotes.
    EXPECT_EQ(
        idsText(
            client->get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", me}, {"stringify_ids", "true"}})
                .body),
        quoted);
    // Most ids are 19 digits; a few legacy ones are below 2^32, so "9" sorts after "10" as text.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                            [](const QByteArray &id) { return id.toLongLong() > (qint64(1) << 53); }),
              4000);
    EXPECT_TRUE(expected.contains("9") && expected.contains("10"));

    const Reply user = client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", me}});
    // The user object carries the id both as a bare number, followed by a comma, and as id_str,
    // and the parsed number still equals the demo id.
    EXPECT_TRUE(user.body.contains("\"id\":" + me.toLatin1() + ","));
    EXPECT_TRUE(user.body.contains("\"id_str\":\"" + me.toLatin1() + "\""));
    EXPECT_EQ(user.json().object().value("id").toInteger(), demo());
}

TEST_F(GraphPaging, ACursorTheServerNeverIssuedIsRefused)
{
    const Pairs user {{"user_id", QString::number(demo())}};
    const Reply first = client->get(Host::Rest, "/1.1/followers/ids.json", user);
    const QString next = first.json().object().value("next_cursor_str").toString();
    // A client that reads the cursor as a double sends it rounded.
    const QString rounded = QString::number(qint64(next.toDouble()));
    ASSERT_NE(rounded, next);
    // "0" ends a chain but is not a cursor to send, and text or other negative numbers were never
    // issued either, so each of them gets 400 with error 195.
    for (const QString &bad : {rounded, QString("0"), QString("abc"), QString("-2")}) {
        const Reply refused
            = client->get(Host::Rest, "/1.1/followers/ids.json", user + Pairs {{"cursor", bad}});
        EXPECT_EQ(refused.status, 400) << bad.toStdString();
        EXPECT_EQ(refused.errorCode(), 195) << bad.toStdString();
    }
    const Reply second = client->get(Host::Rest, "/1.1/followers/ids.json", user + Pairs {{"cursor", next}});
    EXPECT_EQ(second.status, 200);
    // The previous cursor of page two pages back and is accepted as well.
    const QString previous = second.json().object().value("previous_cursor_str").toString();
    EXPECT_EQ(client->get(Host::Rest, "/1.1/followers/ids.json", user + Pairs {{"cursor", previous}}).status,
              200);
}

TEST_F(GraphPaging, ACursorIsRefusedByEveryOtherList)
{
    AccountSpec otherSpec;
    otherSpec.screenName = "other_account";
    otherSpec.followers = 3000;
    const QString other = QString::number(sandbox->world().addAccount(otherSpec));
    ASSERT_NE(other, "0");
    const QString me = QString::number(demo());
    const QString followers = "/1.1/followers/ids.json";
    const QString friends = "/1.1/friends/ids.json";
    // Cursors are bound to both the list and the user they were issued for, in both cursor modes.
    for (const CursorMode mode : {CursorMode::Stable, CursorMode::Shifted}) {
        sandbox->settings().cursorMode = mode;
        const auto nextCursor = [&](const QString &path, const QString &user) {
            const Reply first = client->get(Host::Rest, path, {{"user_id", user}, {"count", "100"}});
            EXPECT_EQ(first.status, 200);
            return first.json().object().value("next_cursor_str").toString();
        };
        struct Case
        {
            QString issuedBy, issuedFor, sentTo, sentFor;
        };
        // Each case takes a cursor from one list and sends it to another: a friends cursor to
        // followers, the reverse, and a followers cursor to another user's followers in either
        // direction.
        const QList<Case> cases {{friends, me, followers, me},
                                 {followers, me, friends, me},
                                 {followers, me, followers, other},
                                 {followers, other, followers, me}};
        for (const Case &c : cases) {
            const QString cursor = nextCursor(c.issuedBy, c.issuedFor);
            const Reply refused = client->get(Host::Rest, c.sentTo,
                                              {{"user_id", c.sentFor}, {"cursor", cursor}, {"count", "100"}});
            const std::string what = (c.issuedBy + " of " + c.issuedFor + " sent to " + c.sentTo + " of "
                                      + c.sentFor + (mode == CursorMode::Stable ? " (stable)" : " (shifted)"))
                                         .toStdString();
            EXPECT_EQ(refused.status, 400) << what;
            EXPECT_EQ(refused.errorCode(), 195) << what;
            // The same cursor still pages the list it was issued for.
            EXPECT_EQ(
                client->get(Host::Rest, c.issuedBy, {{"user_id", c.issuedFor}, {"cursor", cursor}}).status,
                200)
                << what;
        }
    }
}

TEST_F(GraphPaging, AMillionFollowersAreMadeOnlyWhenPaged)
{
    AccountSpec big {"big_account", "Big Account"};
    big.followers = 1000000;
    big.friends = 20;
    const qint64 id = sandbox->world().addAccount(big);
    ASSERT_NE(id, 0);
    // The follower count is set when the account is added, before any list has been read.
    EXPECT_EQ(sandbox->world().user(id)->followersCount, 1000000); // known before any list exists

    const Reply first
        = client->get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", QString::number(id)}});
    ASSERT_EQ(first.status, 200);
    EXPECT_GT(first.json().object().value("ids").toArray().size(), 4900);
    const Reply second = client->get(Host::Rest, "/1.1/followers/ids.json",
                                     {{"user_id", QString::number(id)},
                                      {"cursor", first.json().object().value("next_cursor_str").toString()}});
    // A nonzero previous cursor on page two means the chain can be paged back.
    EXPECT_NE(second.json().object().value("previous_cursor").toInteger(), 0);

    // Reading the whole list gives all 1000000 ids; after sorting, adjacent_find finds no equal
    // neighbours, so no id repeats.
    std::vector<qint64> all = *sandbox->world().graph().list(id, FollowGraph::Direction::Followers);
    ASSERT_EQ(all.size(), 1000000u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST_F(GraphPaging, StableCursorsIgnoreChangesBetweenPagesShiftedOnesRepeatIds)
{
    // The Stable run comes first and its churn stays in place, but each run takes its own before
    // list.
    for (const CursorMode mode : {CursorMode::Stable, CursorMode::Shifted}) {
        sandbox->settings().cursorMode = mode;
        const Reply first
            = client->get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", QString::number(demo())}});
        const std::vector<qint64> before = visibleFollowers();
        // 100 new followers arrive after page one was served and before the rest of the chain is
        // read.
        sandbox->world().churnFollowers(demo(), {100, 0, 0});
        QString cursor = first.json().object().value("next_cursor_str").toString();
        std::vector<qint64> ids;
        for (const QJsonValue &id : first.json().object().value("ids").toArray())
            ids.push_back(id.toInteger());
        while (cursor != "0") {
            const QJsonObject page = client
                                         ->get(Host::Rest, "/1.1/followers/ids.json",
                                               {{"user_id", QString::number(demo())}, {"cursor", cursor}})
                                         .json()
                                         .object();
            for (const QJsonValue &id : page.value("ids").toArray())
                ids.push_back(id.toInteger());
            cursor = page.value("next_cursor_str").toString();
        }
        const std::set<qint64> distinct(ids.begin(), ids.end());
        if (mode == CursorMode::Stable) {
            // A stable chain returns the followers as they were when page one was served and does
            // not show the new arrivals.
            EXPECT_EQ(ids, before);
        } else {
            EXPECT_LT(distinct.size(), ids.size()); // the arrivals pushed 100 ids into the next page again
        }
    }
}

TEST_F(GraphPaging, ChurnBringsNewLostAndReturningFollowers)
{
    const std::vector<qint64> before = visibleFollowers();
    // The three counts are new, lost and returning followers: first 50 leave, then 10 new ones and
    // 20 of those who left arrive.
    sandbox->world().churnFollowers(demo(), {0, 50, 0});
    const std::vector<qint64> afterLoss = visibleFollowers();
    sandbox->world().churnFollowers(demo(), {10, 0, 20});
    const auto list = sandbox->world().graph().list(demo(), FollowGraph::Direction::Followers);
    const std::set<qint64> old(before.begin(), before.end());
    const std::set<qint64> lost(afterLoss.begin(), afterLoss.end());
    int returning = 0;
    int fresh = 0;
    // The 30 arrivals come first in the list, so its first 30 entries hold 20 returning ids, which
    // were followers before and not after the loss, and 10 ids never seen before.
    for (int i = 0; i < 30; ++i) {
        const qint64 id = (*list)[size_t(i)];
        if (old.count(id) && !lost.count(id))
            ++returning;
        if (!old.count(id))
            ++fresh;
    }
    EXPECT_EQ(returning, 20);
    EXPECT_EQ(fresh, 10);
    // 12000 − 50 + 30 = 11980 followers after both rounds.
    EXPECT_EQ(sandbox->world().user(demo())->followersCount, 12000 - 50 + 30);
}

} // namespace
