// The download engine's own cost per page: 200 cursor pages of 5,000 follower ids from the simulated
// service on 127.0.0.1, each iteration running three passes in turn over the same pages:
//  - engine: a download through TopElementManagerTwitter with a half that stores nothing (admission, rate
//    gate, sending, the hop to the download's queue, parse, the waiting save call, paging, completion);
//  - bare client: the same requests sent one after the other through the Twitter client, each body parsed
//    and its cursor read on the main thread (the network and the server's work without the engine);
//  - bare parse: parsing the bodies that pass recorded, and reading their cursors.
// The engine's own cost per page is engine minus bare client; the parse is the part of it the bare parse
// shows. Figures are per page, in milliseconds.

#include "platform/keychain/in_memory_keychain.h"
#include "platform/keychain/keychain.h"
#include "platform/twitterkit/twitter_kit.h"
#include "sandbox/twitter_sandbox.h"
#include "social/engine/top_element_manager_twitter.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmorant;

namespace {

constexpr int PageSize = 5000;
// Under a sanitizer the figures say nothing: only check that the work runs, on a few pages.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int Pages = 4;
#else
constexpr int Pages = 200;
#endif

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

/// Runs the event loop until the flag is set.
void spin(const std::atomic<bool> &done)
{
    while (!done) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

/// A half that asks for the follower ids in pages of 5,000 and stores nothing.
class IdsHalf final : public TopElementManagerTwitter
{
public:
    std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request) override
    {
        const std::optional<QString> path = TopElementManagerTwitter::getRequestPathWithRequest(request);
        return path ? std::optional(*path + QStringLiteral("&count=%1").arg(PageSize)) : std::nullopt;
    }
    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &) override
    {
        if (request.type == TwitterRequest::followers && result.isObject())
            ++pages;
    }
    std::atomic<int> pages = 0;
};

/// The simulated service with an account of Pages × 5,000 followers, the kit signed in to it, and a store.
class Environment
{
public:
    Environment()
    {
        if (!m_home.isValid())
            fail("no temporary folder");
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        sandbox::SandboxOptions options;
        options.consumerKey = QStringLiteral("bench-consumer-key");
        options.consumerSecret = QStringLiteral("bench-consumer-secret");
        options.world.demo.followers = qint64(Pages) * PageSize;
        m_sandbox = std::make_unique<sandbox::TwitterSandbox>(options);
        m_sandbox->rateLimits().switches().enabled = false;
        m_sandbox->log().setCapacity(16);
        if (!m_sandbox->start())
            fail("the simulated service did not start");
        auto kit = std::make_shared<platform::TwitterKit>();
        platform::TwitterKit::install(kit);
        kit->startWithConsumerKey(m_sandbox->consumerKey(), m_sandbox->consumerSecret());
        platform::TwitterKitSettings settings;
        settings.restBaseUrl = m_sandbox->baseUrl(sandbox::Host::Rest);
        settings.uploadBaseUrl = m_sandbox->baseUrl(sandbox::Host::Upload);
        settings.callbackPort = 0;
        kit->setSettings(settings);
        const sandbox::AccessToken &token = m_sandbox->issueAccessToken(m_sandbox->demoUserId());
        kit->sessionStore().saveSession({QString::number(token.userId), token.token, token.secret});
        if (DatabaseHelper::setupStore(m_home.path() + QStringLiteral("/Velmorant.sqlite")))
            fail("the store did not open");
        DatabaseHelper::saveWithBlockAndWait([this](StoreContext &context) {
            m_reference
                = Profile::findOrCreateEntityInContext(context, QString::number(m_sandbox->demoUserId()));
        });
    }

    const Profile &reference() const { return m_reference; }
    QString idsAddress() const
    {
        return platform::TwitterKit::shared().restAddress(
            QStringLiteral("/1.1/followers/ids.json?user_id=%1&count=%2")
                .arg(m_reference.profileID)
                .arg(PageSize));
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<sandbox::TwitterSandbox> m_sandbox;
    Profile m_reference;
};

Environment *g_environment = nullptr;

Environment &environment()
{
    return *g_environment;
}

/// One download through the engine; answers the milliseconds it took.
double engineRun()
{
    auto half = std::make_shared<IdsHalf>();
    half->setProfile(environment().reference());
    std::atomic<bool> done = false;
    OptionalError failure;
    QElapsedTimer timer;
    timer.start();
    half->downloadDataWithProgressHandler(
        {},
        [&](OptionalError error, bool) {
            failure = std::move(error);
            done = true;
        },
        [half] { half->startRequest(TwitterRequest(TwitterRequest::followers)); });
    spin(done);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (failure || half->pages != Pages)
        fail("the engine's download did not bring every page");
    return ms;
}

/// The same pages through the bare client, one after the other; keeps the bodies. Answers milliseconds.
double bareRun(QList<QByteArray> &bodies)
{
    bodies.clear();
    std::atomic<bool> done = false;
    bool failed = false;
    std::function<void(QString)> ask;
    ask = [&](const QString &cursor) {
        platform::TwitterParameters parameters;
        if (!cursor.isEmpty())
            parameters.insert(QStringLiteral("cursor"), cursor);
        TwitterManager::sendTwitterRequestWithMethod(
            QStringLiteral("GET"), environment().idsAddress(), parameters,
            [&](std::optional<platform::HttpUrlResponse>, QByteArray data, OptionalError error) {
                const QJsonDocument document = QJsonDocument::fromJson(data);
                if (error || !document.isObject()) {
                    failed = true;
                    done = true;
                    return;
                }
                bodies.append(data);
                const QString next = document.object().value(QLatin1String("next_cursor_str")).toString();
                if (next.isEmpty() || next == QLatin1String("0"))
                    done = true;
                else
                    ask(next);
            });
    };
    QElapsedTimer timer;
    timer.start();
    ask({});
    spin(done);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (failed || bodies.size() != Pages)
        fail("the bare client did not bring every page");
    return ms;
}

/// Parsing the bodies and reading their cursors. Answers milliseconds.
double parseRun(const QList<QByteArray> &bodies)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype ids = 0;
    for (const QByteArray &body : bodies) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonObject object = document.object();
        ids += object.value(QLatin1String("ids")).toArray().size();
        benchmark::DoNotOptimize(object.value(QLatin1String("next_cursor_str")).toString());
    }
    benchmark::DoNotOptimize(ids);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_EnginePages(benchmark::State &state)
{
    double engine = 0;
    double bare = 0;
    double parse = 0;
    QList<QByteArray> bodies;
    for (auto _ : state) {
        // The three passes in turn, so a slower moment of the machine falls on all of them.
        const double e = engineRun();
        bare += bareRun(bodies);
        parse += parseRun(bodies);
        engine += e;
        state.SetIterationTime(e / 1000);
    }
    const double n = double(state.iterations()) * Pages;
    state.counters["pages"] = Pages;
    state.counters["engine_ms_per_page"] = engine / n;
    state.counters["bare_client_ms_per_page"] = bare / n;
    state.counters["engine_own_ms_per_page"] = (engine - bare) / n;
    state.counters["bare_parse_ms_per_page"] = parse / n;
}

} // namespace

BENCHMARK(BM_EnginePages)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Environment environment;
        g_environment = &environment;
        benchmark::RunSpecifiedBenchmarks();
        DatabaseHelper::cleanUp();
        g_environment = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
