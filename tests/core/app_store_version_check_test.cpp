/*
 * Tests the daily store version check against a local HTTP test server. The fixture points the
 * look-up address at that server through an environment variable. The server answers /lookup with
 * one JSON body when the request carries a country query item and with another when it does not.
 * Each test stores the latest version, last-update time and store locale as persistent variables,
 * then runs the check or a single look-up. It then compares how many requests the server counted
 * with what was recorded.
 */
#include "core/app_store/app_store_version_check.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/settings/user_defaults.h"
#include "support/http_test_server.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::test;
using namespace std::chrono_literals;

namespace {
const QString kLatestVersion = "appLatestVersion";
const QString kLastUpdate = "appLatestVersionLastUpdate";
const QString kStoreLocale = "appStoreLocale";

// Sets an environment variable for the object's lifetime. On destruction it restores the earlier
// value, or removes the variable if it had not been set.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_previous(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        // This runs after the member initialisers, so m_previous and m_wasSet already describe the
        // state before this change.
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // m_wasSet tells a variable set to an empty value apart from one that was never set, which
        // qgetenv alone cannot do.
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char *m_name;
    QByteArray m_previous;
    bool m_wasSet;
};

// The App Store look-up answered by a local server; the clock is virtual so that "now" is fixed.
class AppStoreVersionCheckTest : public ::testing::Test
{
protected:
    // Resetting the defaults keeps persistent variables from an earlier test from deciding whether
    // the check is due.
    void SetUp() override
    {
        platform::UserDefaults::resetStandardForTesting();
        server.route("GET", "/lookup", [this](const HttpTestRequest &request) {
            const bool withRegion = request.query.hasQueryItem("country");
            // The lambda reads the members at request time, so a test can replace either body
            // after SetUp and the next look-up serves the new one.
            return HttpTestResponse::json(withRegion ? answerWithRegion : answerWithoutRegion);
        });
    }
    void TearDown() override { platform::UserDefaults::resetStandardForTesting(); }

    QDateTime now() const { return platform::Scheduler::shared().now(); }
    // The server counts every /lookup request over its whole life, so callers take differences.
    int lookups() const { return server.requestCount("/lookup"); }

    // Runs the check: either nothing starts (not even work on the main queue), or the expected look-ups are
    // made and their answer recorded.
    void check(int expectedLookups)
    {
        const int before = lookups();
        AppStoreVersionCheck::checkAppStoreLatestVersion();
        // With no look-up expected, the pending count is read straight after the call without
        // processing events, so work queued for later is caught as well.
        if (expectedLookups == 0) {
            EXPECT_EQ(clock->pendingCount(), 0u) << "a look-up was started";
            return;
        }
        // The wait succeeds only once "3.1", the regional answer, is stored together with a last
        // update equal to now(). ASSERT returns from this helper alone, not from the calling test.
        ASSERT_TRUE(processEventsUntil([&] {
            return Utils::getPersistentVariable(kLastUpdate).toDateTime() == now()
                && Utils::getPersistentVariable(kLatestVersion) == "3.1";
        }));
        EXPECT_EQ(lookups() - before, expectedLookups);
    }

    // One look-up, with its retry, to its end; the result as the check's completion receives it.
    std::optional<AppStoreLookupResult> lookUp(const std::optional<QString> &region)
    {
        // The outer optional stays empty until the completion runs, and the inner one is the
        // completion's own result. value_or turns a completion that never ran into no result,
        // after the failed EXPECT.
        std::optional<std::optional<AppStoreLookupResult>> received;
        UtilsSwift::requestAppStoreLatestVersion(region, [&](auto result) { received = result; });
        EXPECT_TRUE(processEventsUntil([&] { return received.has_value(); }));
        return received.value_or(std::nullopt);
    }

    // Members are built in declaration order, so the server exists before lookupAddress reads its
    // URL. They are destroyed in reverse, so the variable is restored before the server goes away.
    ScopedVirtualClock clock;
    HttpTestServer server;
    // Stripping the trailing slash leaves the server's base address; the recorded targets show the
    // check adds /lookup itself.
    ScopedEnvironment lookupAddress {"VELMORANT_APP_STORE_LOOKUP_URL",
                                     server.url("/").toString(QUrl::StripTrailingSlash).toUtf8()};
    // The two answers carry different versions, so the stored value shows which answer was
    // recorded.
    QByteArray answerWithRegion = R"({"resultCount":1,"results":[{"version":"3.1","trackName":"App"}]})";
    QByteArray answerWithoutRegion = R"({"resultCount":1,"results":[{"version":"3.0"}]})";
};
} // namespace

TEST_F(AppStoreVersionCheckTest, TheCheckIsDueADayAfterTheLastAnswer)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> lastUpdateSecondsAgo;
        bool versionStored;
        bool due;
    };
    // The cases test both sides of a day: 86399 s is not due and 86400 s is. A last update in the
    // future is not due, and a missing version makes the check due even an hour after the last
    // update.
    const Case cases[] = {
        {"never answered", std::nullopt, true, true},
        {"86399 s ago", 86399, true, false},
        {"86400 s ago", 86400, true, true},
        {"an hour ago, but no version stored", 3600, false, true},
        {"in the future", -3600, true, false},
    };
    // The locale is set before the cases because setting it clears the last update, and without a
    // region nothing is sent.
    AppStoreVersionCheck::setAppStoreLocale(QLocale("pt_BR"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant removes the stored version for the case that has none.
        Utils::setPersistentVariable(kLatestVersion, c.versionStored ? QVariant("2.0") : QVariant());
        Utils::setPersistentVariable(
            kLastUpdate,
            c.lastUpdateSecondsAgo ? QVariant(now().addSecs(-*c.lastUpdateSecondsAgo)) : QVariant());
        // Each due case expects exactly one look-up, since the regional answer has a version.
        check(c.due ? 1 : 0);
        if (c.due) {
            EXPECT_EQ(Utils::getPersistentVariable(kLatestVersion), "3.1");
            EXPECT_EQ(Utils::getPersistentVariable(kLastUpdate).toDateTime(), now());
        }
    }
}

TEST_F(AppStoreVersionCheckTest, TheLookUpAsksForTheAppInTheRegionsStoreFront)
{
    AppStoreVersionCheck::setAppStoreLocale(QLocale("pt_BR"));
    check(1);
    // The request names the region by the locale's territory in lower case, pt_BR giving
    // country=br.
    EXPECT_EQ(server.requests().first().target, "/lookup?id=1495826317&country=br");
}

TEST_F(AppStoreVersionCheckTest, AnswersWithoutAResultRecordNothingAndAreAskedOnceMoreWithoutTheRegion)
{
    struct Case
    {
        const char *name;
        QByteArray withRegion;
        QByteArray withoutRegion;
        int lookups;
        std::optional<QString> recordedVersion;
        bool lastUpdateRecorded;
    };
    const QByteArray good = R"({"results":[{"version":"3.0"}]})";
    // When the regional answer has a number or list in its first result, has no results or is not
    // JSON, the check asks again without country and stores "3.0". A result without a version ends
    // after one look-up and records only the time. When neither answer gives a version, nothing is
    // recorded.
    const Case cases[] = {
        {"a number in the first result", R"({"results":[{"version":"3.1","size":12}]})", good, 2, "3.0",
         true},
        {"a list in the first result", R"({"results":[{"version":"3.1","genres":["a"]}]})", good, 2, "3.0",
         true},
        {"no results", R"({"resultCount":0,"results":[]})", good, 2, "3.0", true},
        {"not JSON", "<html>", good, 2, "3.0", true},
        {"a result without a version", R"({"results":[{"trackName":"App"}]})", good, 1, std::nullopt, true},
        {"nothing either time", R"({"results":[1]})", R"({"results":[{"v":2}]})", 2, std::nullopt, false},
        {"an empty body", "", "", 2, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both keys keeps a value from the previous case from passing this one.
        Utils::removePersistentVariable(kLatestVersion);
        Utils::removePersistentVariable(kLastUpdate);
        answerWithRegion = c.withRegion;
        answerWithoutRegion = c.withoutRegion;
        const int before = lookups();
        AppStoreVersionCheck::recordAppStoreLatestVersion(lookUp("BR"));
        EXPECT_EQ(lookups() - before, c.lookups);
        // Only cases with a second look-up check that it dropped the country item.
        if (c.lookups == 2) {
            EXPECT_FALSE(server.requests().last().query.hasQueryItem("country"));
        }
        EXPECT_EQ(Utils::getPersistentVariable(kLatestVersion),
                  c.recordedVersion ? QVariant(*c.recordedVersion) : QVariant());
        EXPECT_EQ(Utils::getPersistentVariable(kLastUpdate).isValid(), c.lastUpdateRecorded);
    }
}

TEST_F(AppStoreVersionCheckTest, AnUnreachableServiceGivesNoResult)
{
    QUrl closed;
    {
        HttpTestServer gone;
        closed = gone.url("/");
    }
    // Constructed after the fixture's override, this one is undone first, which brings back the
    // fixture's address.
    ScopedEnvironment address("VELMORANT_APP_STORE_LOOKUP_URL",
                              closed.toString(QUrl::StripTrailingSlash).toUtf8());
    EXPECT_EQ(lookUp("BR"), std::nullopt);
}

TEST_F(AppStoreVersionCheckTest, AnAddressThatIsNoUrlSendsNothing)
{
    ScopedEnvironment address("VELMORANT_APP_STORE_LOOKUP_URL", "::not an address::");
    bool completed = false;
    // The completion must not run at all, not even with no result.
    AppStoreVersionCheck::requestAppStoreLatestVersion("BR", [&](auto) { completed = true; });
    EXPECT_EQ(clock->pendingCount(), 0u);
    EXPECT_FALSE(completed);
}

TEST_F(AppStoreVersionCheckTest, RecordingAnotherLocaleMakesTheCheckDue)
{
    const QDateTime lastUpdate = now();
    // A last update is stored first so that its removal shows the locale change made the check
    // due.
    Utils::setPersistentVariable(kLastUpdate, lastUpdate);
    AppStoreVersionCheck::setAppStoreLocale(QLocale("pt_BR"));
    EXPECT_FALSE(Utils::getPersistentVariable(kLastUpdate).isValid());
    EXPECT_EQ(AppStoreVersionCheck::appStoreLocale(), QLocale("pt_BR"));
    EXPECT_EQ(Utils::getPersistentVariable(kStoreLocale), "pt_BR") << "kept as text";

    // Setting the same locale again, or no locale, leaves the last update as it was.
    Utils::setPersistentVariable(kLastUpdate, lastUpdate);
    AppStoreVersionCheck::setAppStoreLocale(QLocale("pt_BR"));
    AppStoreVersionCheck::setAppStoreLocale(std::nullopt);
    EXPECT_EQ(Utils::getPersistentVariable(kLastUpdate), lastUpdate);

    AppStoreVersionCheck::setAppStoreLocale(QLocale("de_CH"));
    EXPECT_FALSE(Utils::getPersistentVariable(kLastUpdate).isValid());
    EXPECT_EQ(AppStoreVersionCheck::appStoreLocale(), QLocale("de_CH"));
}

TEST_F(AppStoreVersionCheckTest, WhatIsNoWellFormedLocaleReadsAsNoneAndSendsNothing)
{
    // None of these is a well-formed stored locale: a lower-case region, an unknown code, an empty
    // string, "C", trailing text, and values that are not strings.
    const QVariant stored[] = {
        QByteArray("bplist00\xd4\x01\x02\x03garbage", 18),
        QString("not a locale"),
        QString("pt_br"),
        QString("zz_ZZ"),
        QString(""),
        QString("C"),
        QString("pt_BR;rm -rf"),
        42,
        QVariantMap {{"a", 1}},
    };
    for (const QVariant &value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        Utils::setPersistentVariable(kStoreLocale, value);
        EXPECT_EQ(AppStoreVersionCheck::appStoreLocale(), std::nullopt);
        // check(0) also proves that no work was queued for any of these values.
        check(0);
    }
    // A locale without a region sends nothing either.
    Utils::setPersistentVariable(kStoreLocale, "en");
    check(0);
    // Across every value, including "en", the server never saw a look-up.
    EXPECT_EQ(lookups(), 0);
}

TEST_F(AppStoreVersionCheckTest, StartUpRecordsTheDeploymentsLocaleOrElseTheSystemLocale)
{
    // The stored last update shows, by its removal, that start-up recorded the locale.
    Utils::setPersistentVariable(kLastUpdate, now());
    {
        // The deployment's variable is scoped to this block, so the second start-up runs without
        // it.
        ScopedEnvironment configured("VELMORANT_APP_STORE_LOCALE", "de_CH");
        AppStoreVersionCheck::recordAppStoreLocaleAtStartUp();
    }
    EXPECT_EQ(AppStoreVersionCheck::appStoreLocale(), QLocale("de_CH"));
    EXPECT_FALSE(Utils::getPersistentVariable(kLastUpdate).isValid());

    AppStoreVersionCheck::recordAppStoreLocaleAtStartUp();
    const QLocale system = QLocale::system();
    // When the system locale has no territory, the test expects de_CH still, so it holds whatever
    // locale the machine reports.
    const QLocale expected = system.territory() != QLocale::AnyTerritory ? system : QLocale("de_CH");
    EXPECT_EQ(AppStoreVersionCheck::appStoreLocale(), expected);
}
