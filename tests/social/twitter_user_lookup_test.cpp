#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/twitter/twitter_user_lookup.h"
#include "twitter_client_fixture.h"

#include <QSet>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterClientTest;

namespace {

class TwitterUserLookupTest : public TwitterClientTest
{
protected:
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
    }

    /// Ids of accounts the simulated service shows.
    QStringList knownIds(qsizetype count)
    {
        QStringList ids;
        const sandbox::Population &population = sandbox->world().population();
        for (qint64 index = 1; index < population.size() && ids.size() < count; ++index) {
            const qint64 id = population.idOf(index);
            if (sandbox->world().isVisible(id))
                ids.append(QString::number(id));
        }
        return ids;
    }

    /// Runs a look-up to its completion; gives the completion's error and fatal flag and how often it came.
    std::tuple<OptionalError, bool, int> lookUp(const QStringList &ids)
    {
        auto calls = std::make_shared<QList<std::pair<OptionalError, bool>>>();
        TwitterUserLookup::lookUpProfileIDs(ids, [calls](OptionalError error, bool isFatal) {
            calls->append({std::move(error), isFatal});
        });
        spin([&] {
            DatabaseHelper::store()->waitUntilIdle();
            return !calls->isEmpty();
        });
        clock->settle(std::chrono::seconds(1));
        const auto first = calls->value(0);
        return {first.first, first.second, int(calls->size())};
    }

    /// The sizes of the "user_id" fields of the look-ups the service received (the log keeps long fields
    /// by their size), smallest first.
    QList<qsizetype> fieldSizesSent() const
    {
        QList<qsizetype> sizes;
        for (const sandbox::LogEntry *entry : sandbox->log().matching(TwitterUserLookup::Path)) {
            EXPECT_EQ(entry->method, "POST");
            for (const sandbox::LoggedField &field : entry->fields) {
                if (field.name == QLatin1String("user_id"))
                    sizes.append(field.isData ? field.size : field.value.toUtf8().size());
            }
        }
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }

    /// The same for the ids sent in batches of 100, in order.
    static QList<qsizetype> fieldSizesOf(const QStringList &ids)
    {
        QList<qsizetype> sizes;
        for (qsizetype first = 0; first < ids.size(); first += 100)
            sizes.append(ids.mid(first, 100).join(u',').toUtf8().size());
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }

    std::optional<QString> username(const QString &id)
    {
        std::optional<QString> name;
        read([&](StoreContext &context) {
            if (const std::optional<Profile> p = Profile::find(context, id))
                name = p->username;
        });
        return name;
    }
};

} // namespace

TEST_F(TwitterUserLookupTest, TheFirstThousandDistinctIdsGoOutOnceInBatchesOfAHundred)
{
    const QStringList known = knownIds(1500);
    ASSERT_EQ(known.size(), 1500);
    const QString me = QString::number(sandbox->demoUserId());
    // The own profile stands at one end of every edge of a page: it takes one place, not one per edge.
    QStringList asked(100, me);
    asked += known;
    asked += known.mid(0, 300);

    const auto [error, isFatal, calls] = lookUp(asked);
    EXPECT_FALSE(error);
    EXPECT_FALSE(isFatal);
    EXPECT_EQ(calls, 1);

    // Ten requests, each id once: the first 999 known ids after the own one.
    const QStringList expected = QStringList {me} + known.mid(0, 999);
    EXPECT_EQ(fieldSizesSent(), fieldSizesOf(expected));
    for (const QString &id : expected)
        ASSERT_TRUE(username(id).has_value()) << id.toStdString();
    EXPECT_FALSE(username(known[999]).has_value());

    // 250 ids: 100, 100 and 50.
    sandbox->log().clear();
    lookUp(known.mid(0, 250));
    EXPECT_EQ(fieldSizesSent(), fieldSizesOf(known.mid(0, 250)));
}

TEST_F(TwitterUserLookupTest, ABatchOfDeletedIdsHasNothingToUpdateAndIsNoError)
{
    // Ids that no account has: the service answers 404 with code 17.
    const auto [error, isFatal, calls] = lookUp({QStringLiteral("17"), QStringLiteral("18")});
    ASSERT_EQ(sandbox->log().count(TwitterUserLookup::Path), 1);
    EXPECT_EQ(sandbox->log().last().status, 404);
    EXPECT_FALSE(error);
    EXPECT_FALSE(isFatal);
    EXPECT_EQ(calls, 1);
}

TEST_F(TwitterUserLookupTest, AFailedBatchIsReportedWhateverTheOtherBatchesDo)
{
    // One batch of two fails; the other succeeds and saves, whichever answers last.
    sandbox->faults().add(
        sandbox::FaultRule::onNth(TwitterUserLookup::Path, 1, sandbox::Fault::internalError()));
    const QStringList known = knownIds(200);
    const auto [error, isFatal, calls] = lookUp(known);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, TwitterKitAPIErrorDomain);
    EXPECT_TRUE(isFatal);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sandbox->log().count(TwitterUserLookup::Path), 2);

    // With Twitter switched off every batch fails at once; the completion still comes once, later.
    sandbox->log().clear();
    setTwitterSwitchedOff(true);
    const auto [offError, offFatal, offCalls] = lookUp(known);
    EXPECT_EQ(offError, TwitterManager::twitterAPINotAvailableError());
    EXPECT_TRUE(offFatal);
    EXPECT_EQ(offCalls, 1);
    EXPECT_TRUE(sandbox->log().isEmpty());
}

TEST_F(TwitterUserLookupTest, ABatchWithAMalformedIdIsRefusedWhole)
{
    test::HttpTestServer server;
    answerRestRequestsFrom(server);
    server.route("POST", TwitterUserLookup::Path,
                 test::HttpTestResponse::json(R"([{"id_str": "21", "screen_name": "kept"},
                                                  {"id_str": "00012", "screen_name": "twelve"}])"));

    const auto [error, isFatal, calls] = lookUp({QStringLiteral("21"), QStringLiteral("12")});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, TwitterKitJSONErrorDomain);
    EXPECT_EQ(error->code, TwitterKitMalformedAnswerCode);
    EXPECT_FALSE(isFatal);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(username(QStringLiteral("21")));
    EXPECT_FALSE(username(QStringLiteral("00012")));
}

TEST_F(TwitterUserLookupTest, NothingToLookUpCompletesWithoutARequest)
{
    const auto [error, isFatal, calls] = lookUp({QString(), QString()});
    EXPECT_FALSE(error);
    EXPECT_FALSE(isFatal);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sandbox->log().isEmpty());
}
