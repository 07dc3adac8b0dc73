/*
 * Tests the embedded remote-config service: defaults set in code, fetches from a local file, an
 * HTTP or TLS server or no source at all, and how the activated values and the last fetch's status
 * and time are kept in a file in the service's folder. Each test builds its service through make,
 * which sets a one-hour minimum fetch interval and a 30-second fetch timeout. Each test then
 * drives fetchAndActivate through fetch, which pumps the event loop until a callback comes and
 * then moves the virtual clock past the timeout to catch any second answer. The interval and
 * timeout are checked against the fixture's virtual clock, so the tests advance it rather than
 * wait.
 */
#include "platform/backend/embedded_remote_config.h"
#include "platform/backend/shipped_config.h"
#include "platform/foundation/network_error.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmorant;
using namespace velmorant::platform;
using namespace std::chrono_literals;

namespace {

// The arguments of one fetchAndActivate callback, stored so that a test can count the answers and
// look at them after the event loop has run.
struct FetchAnswer
{
    RemoteConfigFetchAndActivateStatus status;
    OptionalError error;
};

class RemoteConfigTest : public ::testing::Test
{
protected:
    // The service's storage folder under the test home; a distinct name gives a service with no
    // kept state of its own.
    QString folder(const QString &name = QStringLiteral("backend")) const
    {
        return test::testHome() + u'/' + name;
    }

    // Truncates and rewrites the file, so rewriting between fetches changes what the next real
    // read returns; the returned path is what make takes as the source.
    QString writeSource(const QByteArray &json, const QString &name = QStringLiteral("config.json"))
    {
        const QString path = test::testHome() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        return path;
    }

    // The settings are the minimum fetch interval (3600 s) and then the fetch timeout (30 s), as
    // the tests show by crossing each one; an empty source, as in make({}), gives a service with
    // no source.
    std::unique_ptr<EmbeddedRemoteConfig> make(const QString &source,
                                               const QString &folderName = QStringLiteral("backend"))
    {
        auto config = std::make_unique<EmbeddedRemoteConfig>(folder(folderName), source);
        config->setSettings({3600.0, 30.0});
        return config;
    }

    // Fetches and waits for the answer (real sockets for an address); expects exactly one answer.
    FetchAnswer fetch(RemoteConfigService &config)
    {
        QList<FetchAnswer> answers;
        config.fetchAndActivate([&](RemoteConfigFetchAndActivateStatus status, OptionalError error) {
            answers.append({status, error});
        });
        // The answer may arrive only through the event loop, for instance from a socket, so events
        // are processed until the callback has run.
        EXPECT_TRUE(test::processEventsUntil([&] { return !answers.isEmpty(); }));
        clock->advance(31s); // past the fetch time-out: a second answer would come by now
        EXPECT_EQ(answers.size(), 1);
        // With no answer this returns an error status and no error, so the caller's status checks
        // fail instead of reading a missing element.
        return answers.value(0, {RemoteConfigFetchAndActivateStatus::error, std::nullopt});
    }

    // Advanced by the tests to cross the minimum interval and the fetch timeout without waiting in
    // real time.
    test::ScopedVirtualClock clock;
};

TEST_F(RemoteConfigTest, DefaultsBecomeTextsAndValuesSayWhereTheyCameFrom)
{
    // No source, so only the defaults below give values.
    auto config = make({});
    config->setDefaults({{"text", "1.0.2"},
                         {"flag", true},
                         {"count", 60},
                         {"rating", 4.5},
                         {"list", QVariantList {1, "a"}},
                         {"empty", ""}});

    // Every default becomes text: true gives "true", 60 gives "60", 4.5 gives "4.5", the list
    // gives compact JSON, and an empty string stays an empty text rather than a missing value.
    const std::pair<const char *, const char *> texts[]
        = {{"text", "1.0.2"}, {"flag", "true"},      {"count", "60"},
           {"rating", "4.5"}, {"list", "[1,\"a\"]"}, {"empty", ""}};
    for (const auto &[key, text] : texts) {
        EXPECT_EQ(config->configValue(key),
                  RemoteConfigValue(QString::fromUtf8(text), RemoteConfigSource::defaultValue))
            << key;
        // With no fetched value for the key, the default and the effective value are equal.
        EXPECT_EQ(config->defaultValue(key), config->configValue(key));
    }
    // A key with neither a default nor a fetched value has no text and the source none.
    EXPECT_EQ(config->configValue("missing"), RemoteConfigValue(std::nullopt, RemoteConfigSource::none));
    EXPECT_FALSE(config->defaultValue("missing").has_value());
    // Setting defaults does not count as a fetch.
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
}

TEST_F(RemoteConfigTest, ValuesReadAsNumbersAndFlags)
{
    struct Case
    {
        std::optional<QString> text;
        double number;
        bool flag;
    };
    // Flags accept "true" and "YES" without regard to case, as well as nonzero numbers; " 2.5 " is
    // trimmed to 2.5 and reads as true; "true" reads as the number 0; text that is not a number,
    // empty text and no text all give 0 and false.
    const Case cases[] = {
        {"true", 0, true}, {"YES", 0, true},     {"1", 1, true},    {"0", 0, false}, {"false", 0, false},
        {"no", 0, false},  {" 2.5 ", 2.5, true}, {"abc", 0, false}, {"", 0, false},  {std::nullopt, 0, false},
    };
    for (const Case &c : cases) {
        const RemoteConfigValue value(c.text, RemoteConfigSource::remote);
        EXPECT_EQ(value.numberValue(), c.number) << c.text.value_or("none").toStdString();
        EXPECT_EQ(value.boolValue(), c.flag) << c.text.value_or("none").toStdString();
    }
}

TEST_F(RemoteConfigTest, FetchFromALocalFileActivatesTheWholeSet)
{
    // The source holds one value of each JSON type, including a null.
    const QString source = writeSource(R"({"menu": ["A","B"], "count": 5, "rating": 4.25, "text": "t",
                                          "off": false, "object": {"k": 1}, "nothing": null})");
    auto config = make(source);
    // "count" is both fetched and defaulted, so the fetched 5 must win; "kept" exists only as a
    // default.
    config->setDefaults({{"count", 60}, {"kept", "default"}});

    const FetchAnswer answer = fetch(*config);
    EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::success);

    // Fetched arrays and objects become compact JSON text, numbers their shortest text, and false
    // becomes "false".
    const std::pair<const char *, const char *> remote[]
        = {{"menu", "[\"A\",\"B\"]"}, {"count", "5"},         {"rating", "4.25"}, {"text", "t"},
           {"off", "false"},          {"object", "{\"k\":1}"}};
    for (const auto &[key, text] : remote)
        EXPECT_EQ(config->configValue(key),
                  RemoteConfigValue(QString::fromUtf8(text), RemoteConfigSource::remote))
            << key;
    // A JSON null is not kept as a fetched value, and with no default the key has the source none.
    EXPECT_EQ(config->configValue("nothing").source(), RemoteConfigSource::none);
    EXPECT_EQ(config->configValue("kept").source(), RemoteConfigSource::defaultValue);

    // The next fetch replaces the activated set: a key it no longer has falls back to its default.
    writeSource(R"({"text": "u"})");
    // The fetch helper already moved the clock 31 s, so 3631 s have passed since the success,
    // which is beyond the interval.
    clock->advance(3600s);
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_EQ(config->configValue("text").stringValue(), "u");
    // The new set lacks "count", so its default "60" applies again.
    EXPECT_EQ(config->configValue("count"), RemoteConfigValue("60", RemoteConfigSource::defaultValue));
}

TEST_F(RemoteConfigTest, WithoutASourceAFetchSucceedsWithNothingNew)
{
    // An empty variable gives the service no source.
    qputenv(EmbeddedRemoteConfig::SourceVariable, "");
    auto config = std::make_unique<EmbeddedRemoteConfig>(folder());
    EXPECT_EQ(config->source(), "");
    config->setDefaults({{"count", 60}});
    const FetchAnswer answer = fetch(*config);
    // With no source the fetch still succeeds, reports pre-fetched data, and leaves the defaults
    // in force.
    EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(config->configValue("count").source(), RemoteConfigSource::defaultValue);

    // The source is read from the variable when a service is constructed; it is reset to empty
    // afterwards so that later services have no source.
    qputenv(EmbeddedRemoteConfig::SourceVariable, "https://config.example/app.json");
    EXPECT_EQ(EmbeddedRemoteConfig(folder()).source(), "https://config.example/app.json");
    qputenv(EmbeddedRemoteConfig::SourceVariable, "");
}

// As the hosted service does, a fetch within the minimum interval of the last success reads nothing and
// succeeds with the values activated then, so that every launch applies them.
TEST_F(RemoteConfigTest, AFetchWithinTheMinimumIntervalSucceedsWithTheValuesFetchedBefore)
{
    // The success of this fetch starts the interval.
    auto config = make(writeSource(R"({"text": "first"})"));
    EXPECT_FALSE(fetch(*config).error);
    writeSource(R"({"text": "second"})");

    // 31 s from the fetch helper plus 3500 s makes 3531 s, short of 3600 s, so the source is not
    // read and "first" stays.
    clock->advance(3500s);
    const FetchAnswer early = fetch(*config);
    EXPECT_FALSE(early.error);
    EXPECT_EQ(early.status, RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData);
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(config->configValue("text"), RemoteConfigValue("first", RemoteConfigSource::remote));

    clock->advance(100s); // one hour after the last success
    // 3531 s plus another 31 s from the helper plus 100 s makes 3662 s, so this fetch reads
    // "second".
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_EQ(config->configValue("text").stringValue(), "second");

    // With a zero interval every fetch reads the source again.
    config->setSettings({0.0, 30.0});
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
}

TEST_F(RemoteConfigTest, ActivatedValuesAndTheLastFetchSurviveARestart)
{
    std::optional<QDateTime> fetchedAt;
    const QString source = writeSource(R"({"text": "fetched"})");
    {
        auto config = make(source);
        EXPECT_FALSE(fetch(*config).error);
        fetchedAt = config->lastFetchTime();
        ASSERT_TRUE(fetchedAt);
    }
    // The source changes, but a restarted service within the interval does not read it.
    writeSource(R"({"text": "changed"})");
    {
        auto config = make(source);
        EXPECT_EQ(config->configValue("text"), RemoteConfigValue("fetched", RemoteConfigSource::remote));
        EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::success);
        EXPECT_EQ(config->lastFetchTime(), fetchedAt);
        // Only 31 s have passed since the success, so the kept values are used.
        EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData);
    }
    // A third instance on the same folder still reports the earlier success and values.
    auto config = make(source);
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(config->configValue("text").stringValue(), "fetched");

    // Another source's values are no stand-in: it is read, and without a source the defaults alone apply.
    auto other = make(writeSource(R"({"text": "other"})", QStringLiteral("other.json")));
    EXPECT_EQ(fetch(*other).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_EQ(other->configValue("text").stringValue(), "other");
    // Same folder with no source: the kept fetched values do not apply either, so "text" has no
    // source.
    auto none = make({});
    EXPECT_EQ(fetch(*none).status, RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData);
    EXPECT_EQ(none->configValue("text").source(), RemoteConfigSource::none);
}

// Every launch within the hour after a fetch answers without waiting for anything, and leaves the kept file
// as it is.
TEST_F(RemoteConfigTest, AFetchWithinTheIntervalAnswersAtOnceAndLeavesTheKeptFileAlone)
{
    // The file the service keeps in its folder.
    const QString kept = folder() + u'/' + EmbeddedRemoteConfig::fileName();
    // The inode number identifies the file on disk, so an unchanged number shows the kept file was
    // not replaced by a new one.
    const auto inode = [&kept] {
        struct stat info = {};
        EXPECT_EQ(::stat(QFile::encodeName(kept).constData(), &info), 0);
        return info.st_ino;
    };
    // Expects the answer before fetchAndActivate returns, with no event processing, unlike fetch.
    const auto fetchAtOnce = [](RemoteConfigService &config) {
        QList<FetchAnswer> answers;
        config.fetchAndActivate([&](RemoteConfigFetchAndActivateStatus status, OptionalError error) {
            answers.append({status, error});
        });
        EXPECT_EQ(answers.size(), 1);
        return answers.value(0, {RemoteConfigFetchAndActivateStatus::error, std::nullopt});
    };
    const QString source = writeSource(R"({"text": "fetched"})");
    {
        auto config = make(source);
        EXPECT_FALSE(fetch(*config).error);
    }
    const ino_t afterSuccess = inode();
    // Two further launches, each a new service on the same folder within the interval.
    for (int launch = 0; launch < 2; ++launch) {
        auto config = make(source);
        const FetchAnswer answer = fetchAtOnce(*config);
        EXPECT_FALSE(answer.error);
        EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData);
        EXPECT_EQ(config->configValue("text"), RemoteConfigValue("fetched", RemoteConfigSource::remote));
    }
    EXPECT_EQ(inode(), afterSuccess);

    auto config = make(source);
    // Together with the helper's 31 s this passes the one-hour interval, so the source is read and
    // the file is written again.
    clock->advance(3600s);
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_NE(inode(), afterSuccess) << "a fetch after the interval is kept";
    // A new instance reads the rewritten file and still reports success.
    EXPECT_EQ(make(source)->lastFetchStatus(), RemoteConfigFetchStatus::success);
}

// Unset, the variable leaves the source to the configuration the app ships, which the build tree holds
// beside its programs as an installation does; set to nothing, it leaves the built-in values alone.
TEST_F(RemoteConfigTest, WithoutTheVariableTheSourceIsTheShippedConfiguration)
{
    // Unset and empty differ: unset selects the shipped configuration; the guard sets the variable
    // back to empty for later tests, even when an ASSERT ends this test early.
    qunsetenv(EmbeddedRemoteConfig::SourceVariable);
    const auto restore = qScopeGuard([] { qputenv(EmbeddedRemoteConfig::SourceVariable, ""); });
    const QString shipped = ShippedConfig::path();
    ASSERT_FALSE(shipped.isEmpty());
    // Canonical paths resolve ".." and links, so the two paths compare as the same file.
    EXPECT_EQ(QFileInfo(shipped).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/../share/velmorant/remote-config.json"))
                  .canonicalFilePath());
    auto config = std::make_unique<EmbeddedRemoteConfig>(folder());
    EXPECT_EQ(config->source(), shipped);
    config->setDefaults({{"menu", "[]"}});
    // The shipped file is read as a remote source and, as the test expects, provides "menu".
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_EQ(config->configValue("menu").source(), RemoteConfigSource::remote);

    qputenv(EmbeddedRemoteConfig::SourceVariable, "");
    // Set to empty, the variable gives an empty source instead of the shipped file.
    EXPECT_EQ(EmbeddedRemoteConfig(folder()).source(), QString());
}

TEST_F(RemoteConfigTest, SourcesThatGiveNoConfigurationFailAndKeepTheActiveValues)
{
    auto config = make(writeSource(R"({"text": "good"})"));
    // A zero interval makes each of the broken bodies below really read.
    config->setSettings({0.0, 30.0});
    EXPECT_FALSE(fetch(*config).error);

    // Text that is not JSON, a JSON array and a JSON string: none of them is an object of keys.
    const QByteArray broken[] = {"{not json", "[1,2]", "\"text\""};
    for (const QByteArray &body : broken) {
        writeSource(body);
        const FetchAnswer answer = fetch(*config);
        EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::error);
        // value_or(Error {}) makes a missing error fail the comparison instead of reading an empty
        // optional.
        EXPECT_EQ(answer.error.value_or(Error {}).code, RemoteConfigErrorInternalError) << body.toStdString();
        EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::failure);
        // A failed fetch leaves the values activated earlier in force.
        EXPECT_EQ(config->configValue("text").stringValue(), "good");
    }
    // Its own folder, so this service starts with no kept state.
    auto missing = make(test::testHome() + QStringLiteral("/missing.json"), QStringLiteral("other"));
    EXPECT_EQ(fetch(*missing).error.value_or(Error {}).code, RemoteConfigErrorInternalError);
    // The ftp scheme is refused with UnsupportedUrl rather than a generic internal error.
    auto unsupported = make(QStringLiteral("ftp://127.0.0.1/config.json"), QStringLiteral("third"));
    EXPECT_EQ(fetch(*unsupported).error.value_or(Error {}).code, UrlError::UnsupportedUrl);
}

TEST_F(RemoteConfigTest, FetchFromAnHttpServer)
{
    test::HttpTestServer server;
    // The second route answers with status 500 so that the HTTP failure path can be tested.
    server.route("GET", "/config.json", test::HttpTestResponse::json(R"({"text": "served", "n": 3})"));
    server.route("GET", "/broken", test::HttpTestResponse::json("{}", 500));

    auto config = make(server.url("/config.json").toString());
    EXPECT_EQ(fetch(*config).status, RemoteConfigFetchAndActivateStatus::successFetchedFromRemote);
    EXPECT_EQ(config->configValue("text"), RemoteConfigValue("served", RemoteConfigSource::remote));
    EXPECT_EQ(config->configValue("n").numberValue(), 3);
    // The fetch makes exactly one GET request.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");

    auto failing = make(server.url("/broken").toString(), QStringLiteral("other"));
    const FetchAnswer answer = fetch(*failing);
    EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::error);
    // An HTTP failure is reported in the HTTP error domain with the status as its code.
    EXPECT_EQ(answer.error.value_or(Error {}).domain, HttpErrorDomain);
    EXPECT_EQ(answer.error.value_or(Error {}).code, 500);
    EXPECT_EQ(failing->lastFetchStatus(), RemoteConfigFetchStatus::failure);
}

TEST_F(RemoteConfigTest, AServerWithAnUntrustedCertificateGivesNoValues)
{
    // A TLS server whose certificate the client does not trust.
    test::HttpTestServer server(test::HttpTestServer::Transport::tls);
    server.route("GET", "/config.json", test::HttpTestResponse::json(R"({"text": "spoofed"})"));
    auto config = make(server.url("/config.json").toString());

    const FetchAnswer answer = fetch(*config);
    EXPECT_EQ(answer.status, RemoteConfigFetchAndActivateStatus::error);
    EXPECT_EQ(answer.error.value_or(Error {}).code, UrlError::SecureConnectionFailed);
    // Nothing from the server is activated.
    EXPECT_EQ(config->configValue("text").source(), RemoteConfigSource::none);
    EXPECT_TRUE(server.requests().isEmpty()) << "no request goes out before the certificate is trusted";
}

TEST_F(RemoteConfigTest, AHangingServerTimesOutAtTheFetchTimeoutAndAnswersOnce)
{
    test::HttpTestServer server;
    server.route("GET", "/config.json", test::HttpTestResponse::hanging());
    auto config = make(server.url("/config.json").toString());

    QList<FetchAnswer> answers;
    config->fetchAndActivate([&](RemoteConfigFetchAndActivateStatus status, OptionalError error) {
        answers.append({status, error});
    });
    // Waiting until the server has the request means the clock below starts moving only after the
    // request is under way.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.requests().size() == 1; }));

    // 29999 ms is 1 ms short of the 30 s timeout set by make, so there is no answer yet; the next
    // millisecond brings it.
    clock->advance(29999ms);
    EXPECT_TRUE(answers.isEmpty());
    clock->advance(1ms);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].status, RemoteConfigFetchAndActivateStatus::error);
    EXPECT_EQ(answers[0].error.value_or(Error {}).code, UrlError::TimedOut);
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::failure);

    // The aborted request ends without a second answer.
    QCoreApplication::processEvents();
    // An hour is far past any timer the aborted request could still have.
    clock->advance(1h);
    EXPECT_EQ(answers.size(), 1);
}

} // namespace
