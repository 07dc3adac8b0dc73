/*
 * Drives TwitterKit's sign-in against the sandbox server of TwitterKitSandboxTest. The fixture
 * supplies a browser, a PIN prompt, a keychain and a virtual clock, and each part records what the
 * kit did with it. logIn starts a sign-in whose completion writes into a shared LoginOutcome, and
 * spin runs the event loop until a condition holds. The tests cover the loopback listener and its
 * redirect page, the PIN fallback when the port is taken, refusal, time-out and cancellation,
 * callbacks that belong to no sign-in, the app-URL callback, a missing consumer pair, and log
 * messages without secrets. The sandbox log lets tests count requests by path and check their
 * signatures.
 */
#include "platform/twitterkit/twitter_kit_errors.h"
#include "twitterkit_sandbox_fixture.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterKitSandboxTest;

namespace {

// Records what the completion received. calls counts its invocations, so tests can check that it
// ran exactly once.
struct LoginOutcome
{
    bool done = false;
    int calls = 0;
    std::optional<TwitterSession> session;
    OptionalError error;
};

class TwitterKitLogin : public TwitterKitSandboxTest
{
protected:
    // The completion captures the outcome by shared pointer, so the record stays valid whether the
    // test or the kit lets go of it first.
    std::shared_ptr<LoginOutcome> logIn()
    {
        auto outcome = std::make_shared<LoginOutcome>();
        kit->logInWithCompletion([outcome](std::optional<TwitterSession> session, OptionalError error) {
            outcome->done = true;
            ++outcome->calls;
            outcome->session = std::move(session);
            outcome->error = std::move(error);
        });
        return outcome;
    }

    // Spins until the completion has run, and records a failure if spin gives up first.
    std::shared_ptr<LoginOutcome> logInToTheEnd()
    {
        auto outcome = logIn();
        EXPECT_TRUE(spin([&] { return outcome->done; }));
        return outcome;
    }

    // Counts the sandbox log entries for one path since the last clear.
    qsizetype requests(const QString &path) const { return sandbox->log().count(path); }
};

TEST_F(TwitterKitLogin, LoopbackCallbackSignsInOnALoopbackOnlyListenerAndKeepsTheSessionInTheKeychain)
{
    // The page waits until the listener has been looked at: once it loads, the sign-in can end, and stop
    // listening, before the test reads the listener.
    browser->followLinks = false;
    // With followLinks off, the browser only records the address it is given, so the listener can
    // be inspected before the sign-in finishes.
    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));
    // The listener is reachable from this machine only.
    EXPECT_EQ(kit->loginListenerAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(kit->loginListenerPort(), 0);
    // The browser gets the listener's own address, which redirects to the page: the request token is in
    // no address that an opener or the system could write to the log when no browser opens.
    const QUrl opened = browser->opened.first();
    EXPECT_EQ(opened, QUrl(QStringLiteral("http://127.0.0.1:%1/sign-in").arg(kit->loginListenerPort())));
    // The wait is shown as the page goes out, and told once the browser has taken it.
    EXPECT_EQ(pinPrompt->browserWaits, QList<QUrl> {opened});
    ASSERT_TRUE(spin([&] { return !pinPrompt->opened.isEmpty(); }));
    EXPECT_EQ(pinPrompt->opened, QList<QUrl> {opened});

    browser->load(opened);
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    ASSERT_TRUE(outcome->session);
    const QString requestToken
        = sandbox->log().matching("/oauth/authorize").value(0)->queryValue("oauth_token");
    ASSERT_FALSE(requestToken.isEmpty());
    EXPECT_FALSE(opened.toString(QUrl::FullyEncoded).contains(requestToken));
    EXPECT_EQ(outcome->session->userID, QString::number(sandbox->demoUserId()));
    // A listener port of 0 means the listener has closed once the sign-in ended.
    EXPECT_EQ(kit->loginListenerPort(), 0);
    for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
        // Every request except the authorize page load must carry a valid signature.
        if (entry.path != "/oauth/authorize") {
            EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid) << entry.path.toStdString();
        }
    }

    // The keychain holds the session, and a restarted kit finds it there; a kit for another service, such
    // as the real one, does not.
    ASSERT_EQ(keychain->contents().size(), 1u);
    TwitterKit restarted;
    // Before startWithConsumerKey and setSettings, the new kit has no session; after them it reads
    // the one kept in the keychain.
    EXPECT_FALSE(restarted.sessionStore().session());
    restarted.startWithConsumerKey(sandbox->consumerKey(), sandbox->consumerSecret());
    restarted.setSettings(settings());
    EXPECT_EQ(restarted.sessionStore().session(), outcome->session);
    const std::optional<TwitterAPIClient> client = restarted.apiClientForCurrentUser();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->userID(), outcome->session->userID);

    // Signing out removes it for good; another user's id signs nobody out.
    restarted.sessionStore().logOutUserID(QStringLiteral("1"));
    EXPECT_TRUE(restarted.sessionStore().hasLoggedInUsers());
    restarted.sessionStore().logOutUserID(outcome->session->userID);
    EXPECT_FALSE(restarted.sessionStore().hasLoggedInUsers());
    EXPECT_TRUE(keychain->contents().empty());
    // The first kit still holds the session in memory until reload reads the now empty keychain.
    kit->sessionStore().reload();
    EXPECT_FALSE(kit->sessionStore().session());
}

TEST_F(TwitterKitLogin, WhenNoBrowserOpensThePageTheUserGetsItsAddressAndOpeningItByHandSignsIn)
{
    // The browser refuses to open the page, so the prompt must receive the address through
    // notOpened and the sign-in must keep waiting.
    browser->opens = false;
    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return !pinPrompt->notOpened.isEmpty(); }));
    const QUrl address = browser->opened.first();
    EXPECT_EQ(pinPrompt->browserWaits, QList<QUrl> {address}) << "the wait was shown as the page went out";
    EXPECT_EQ(pinPrompt->notOpened, QList<QUrl> {address});
    EXPECT_TRUE(pinPrompt->opened.isEmpty());
    EXPECT_FALSE(outcome->done) << "the sign-in waits for the page opened by hand";
    const int dismissalsBefore = pinPrompt->dismissals;

    browser->load(address);
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    EXPECT_EQ(outcome->session->userID, QString::number(sandbox->demoUserId()));
    // Finishing the sign-in through the hand-opened page takes the wait off the prompt once more.
    EXPECT_EQ(pinPrompt->dismissals, dismissalsBefore + 1) << "the wait is taken away";
}

TEST_F(TwitterKitLogin, APortInUseFallsBackToThePinThatTheUserTypes)
{
    QTcpServer occupant;
    // The occupant listens on a free loopback port, and the settings then point the callback at
    // that same port, so the kit cannot listen there.
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
    TwitterKitSettings taken = settings();
    taken.callbackPort = occupant.serverPort();
    kit->setSettings(taken);

    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return browser->pagesLoaded == 1 && pinPrompt->isOpen(); }));
    EXPECT_TRUE(kit->isAwaitingPin());
    // The prompt shows the page's own address; the browser gets one without the token here too.
    EXPECT_EQ(pinPrompt->requests.value(0).path(), "/oauth/authorize");
    EXPECT_EQ(browser->opened.value(0).path(), "/sign-in");
    // The sign-in page is still served on another port, since the configured one is taken.
    EXPECT_NE(browser->opened.value(0).port(), occupant.serverPort());
    const QString pin = browser->pin();
    ASSERT_EQ(pin.size(), 7) << browser->lastPage.toStdString();
    // The PIN is answered with spaces around it, and the sign-in must still succeed.
    pinPrompt->answer(QStringLiteral(" %1 ").arg(pin));

    ASSERT_TRUE(spin([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    EXPECT_EQ(outcome->session->userID, QString::number(sandbox->demoUserId()));
    EXPECT_FALSE(kit->isAwaitingPin());
    EXPECT_EQ(keychain->contents().size(), 1u);
}

TEST_F(TwitterKitLogin, UnfinishedSignInsEndWithTheAuthenticationCodeAndStoreNothing)
{
    struct Case
    {
        const char *name;
        sandbox::AuthorizeMode mode;
        std::function<void()> userAction;
        qint64 expectedCode;
    };
    const Case cases[] = {
        {"refused on the page", sandbox::AuthorizeMode::Deny, {}, TwitterKitLoginError::cancelled},
        {"page left open until the wait runs out", sandbox::AuthorizeMode::Abandon,
         [this] {
             // Waits until the browser has requested the authorize page, then moves the virtual
             // clock past the sign-in time-out.
             spin([&] { return requests("/oauth/authorize") == 1; });
             clock->advance(settings().loginTimeout);
         },
         TwitterKitLoginError::cancelled},
        {"cancelled by the app", sandbox::AuthorizeMode::Abandon,
         [this] {
             spin([&] { return requests("/oauth/authorize") == 1; });
             kit->cancelLogIn();
         },
         TwitterKitLoginError::cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox->settings().authorizeMode = c.mode;
        // Clearing the log makes each case's request counts start from zero.
        sandbox->log().clear();
        auto outcome = logIn();
        if (c.userAction)
            c.userAction();
        ASSERT_TRUE(spin([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, TwitterKitLoginErrorDomain);
        EXPECT_EQ(outcome->error->code, c.expectedCode);
        EXPECT_FALSE(outcome->session);
        // No case may reach the access-token exchange, so nothing is written to the keychain.
        EXPECT_EQ(requests("/oauth/access_token"), 0);
        EXPECT_TRUE(keychain->contents().empty());
        EXPECT_EQ(kit->loginListenerPort(), 0);
        // Nothing answers twice, not even a late timer.
        clock->advance(settings().loginTimeout);
        EXPECT_EQ(outcome->calls, 1);
    }
}

TEST_F(TwitterKitLogin, OnlyTheCallbackOfThisSignInEndsItAndSilentConnectionsAreDropped)
{
    TwitterKitSettings quick = settings();
    // A 200 ms idle limit lets the silent connection below be dropped quickly.
    quick.callbackIdleTimeout = std::chrono::milliseconds(200);
    kit->setSettings(quick);
    browser->followLinks = false;
    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));
    const quint16 port = kit->loginListenerPort();
    ASSERT_NE(port, 0);
    // Where the approval sends the browser, and the same answer for another request's token.
    const QUrl approved = callbackAfterApproval(browser->opened.first());
    ASSERT_EQ(approved.port(), port);
    // Same redirect as the approval, with its oauth_token replaced by a token from another
    // request.
    QUrl foreign = approved;
    QUrlQuery foreignQuery(approved);
    foreignQuery.removeQueryItem(QStringLiteral("oauth_token"));
    foreignQuery.addQueryItem(QStringLiteral("oauth_token"), QStringLiteral("another-request"));
    foreign.setQuery(foreignQuery);

    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // Fetches a URL from the listener without a proxy, spins until the reply finishes, and returns
    // its HTTP status.
    auto statusOf = [&](const QUrl &url) {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        spin([&] { return reply->isFinished(); });
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    const QString listener = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Each early callback lacks a parameter, or carries a forged or foreign token. Each must get
    // 400, while the sign-in goes on and the listener keeps its port.
    for (const QUrl &early :
         {QUrl(listener + "/callback"), QUrl(listener + "/callback?oauth_token=forged&oauth_verifier=1"),
          QUrl(listener + "/callback?denied=forged"), foreign}) {
        SCOPED_TRACE(early.toString().toStdString());
        EXPECT_EQ(statusOf(early), 400);
        EXPECT_FALSE(outcome->done);
        EXPECT_EQ(kit->loginListenerPort(), port);
    }
    QUrl foreignAppUrl(TwitterKit::callbackSchemePrefix() + QStringLiteral("callback"));
    foreignAppUrl.setQuery(QUrlQuery(foreign));
    // The foreign answer is also refused when it arrives as an app URL.
    EXPECT_FALSE(kit->application(nullptr, foreignAppUrl, {}));

    // A connection that sends nothing is dropped after the idle time-out; the sign-in goes on.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(spin([&] { return silent.state() == QAbstractSocket::ConnectedState; }));
    // The socket first connects, then reaches the unconnected state once the listener drops it.
    ASSERT_TRUE(spin([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(outcome->done);

    // The real answer still signs in, and ends the listening.
    EXPECT_EQ(statusOf(approved), 200);
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    EXPECT_TRUE(outcome->session);
    EXPECT_EQ(kit->loginListenerPort(), 0);
    EXPECT_EQ(outcome->calls, 1);
}

TEST(TwitterKitSettings, TheDefaultCallbackPortIsNoneThatOutgoingConnectionsTake)
{
    // Linux hands out local ports for outgoing connections from this range; any of them could hold a
    // port inside it when the sign-in starts.
    quint16 first = 32768, last = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        if (bounds.size() == 2) {
            first = quint16(bounds[0].toUInt());
            last = quint16(bounds[1].toUInt());
        }
    }
    const quint16 port = TwitterKitSettings().callbackPort;
    // Ports below 1024 need privileges to listen on.
    EXPECT_GE(port, 1024); // no privileges needed
    EXPECT_TRUE(port < first || port > last) << port << " lies in " << first << "-" << last;
    // The default must also stay out of the usual range, whatever this machine's range file says.
    EXPECT_FALSE(port >= 32768 && port <= 60999);
}

TEST_F(TwitterKitLogin, ThePinPromptCanBeCancelled)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
    TwitterKitSettings taken = settings();
    taken.callbackPort = occupant.serverPort();
    kit->setSettings(taken);

    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return pinPrompt->isOpen(); }));
    // Answering with nullopt cancels, and no access token is requested.
    pinPrompt->answer(std::nullopt);
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    EXPECT_EQ(outcome->error->code, TwitterKitLoginError::cancelled);
    EXPECT_EQ(requests("/oauth/access_token"), 0);

    // A sign-in that ends another way closes the prompt.
    auto second = logIn();
    ASSERT_TRUE(spin([&] { return pinPrompt->isOpen(); }));
    // The second sign-in ends by time-out, and the kit must close the prompt that is still open.
    clock->advance(settings().loginTimeout);
    ASSERT_TRUE(spin([&] { return second->done; }));
    EXPECT_FALSE(pinPrompt->isOpen());
    EXPECT_EQ(pinPrompt->dismissals, 1);
}

TEST_F(TwitterKitLogin, ANewSignInCancelsTheOneRunning)
{
    sandbox->settings().authorizeMode = sandbox::AuthorizeMode::Abandon;
    auto first = logIn();
    ASSERT_TRUE(spin([&] { return browser->pagesLoaded == 1; }));
    sandbox->settings().authorizeMode = sandbox::AuthorizeMode::Approve;
    // Starting a second sign-in ends the first one at once with cancelled, before any spin.
    auto second = logIn();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(first->error->code, TwitterKitLoginError::cancelled);
    ASSERT_TRUE(spin([&] { return second->done; }));
    EXPECT_FALSE(second->error);
    EXPECT_EQ(first->calls, 1);
}

TEST_F(TwitterKitLogin, ACallbackOpenedAsAnAppUrlFinishesTheSignIn)
{
    browser->followLinks = false;
    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));

    // The page's redirect, taken by hand and handed to the app as its own URL.
    const QUrl location = callbackAfterApproval(browser->opened.first());
    ASSERT_FALSE(location.isEmpty());
    // The app URL is the callback scheme prefix plus "callback", carrying the redirect's query.
    QUrl appUrl(TwitterKit::callbackSchemePrefix() + QStringLiteral("callback"));
    appUrl.setQuery(QUrlQuery(location));

    // A URL in another form is not taken by the kit.
    EXPECT_FALSE(kit->application(nullptr, QUrl(QStringLiteral("velmorant://elsewhere")), {}));
    EXPECT_TRUE(kit->application(nullptr, appUrl, {}));
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->error);
    // The sign-in is over: the same URL again belongs to nothing.
    EXPECT_FALSE(kit->application(nullptr, appUrl, {}));
}

TEST_F(TwitterKitLogin, WithoutAConsumerPairSignInIsDisabledAndNothingIsSent)
{
    // An empty key and secret leave the kit unconfigured. Sign-in must fail with notConfigured,
    // naming the environment variable, before any request reaches the sandbox.
    kit->startWithConsumerKey({}, {});
    kit->setSettings(settings());
    auto outcome = logInToTheEnd();
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, TwitterKitErrorDomain);
    EXPECT_EQ(outcome->error->code, TwitterKitError::notConfigured);
    EXPECT_TRUE(outcome->error->description.contains("VELMORANT_TWITTER_CONSUMER_KEY"));
    EXPECT_TRUE(sandbox->log().isEmpty());
    Error error;
    EXPECT_FALSE(kit->apiClientForCurrentUser(&error));
    EXPECT_EQ(error.code, TwitterKitError::notConfigured);
}

// Collects every message while recordMessage is the installed handler.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

TEST_F(TwitterKitLogin, NoMessageCarriesTheConsumerPairOrTheTokens)
{
    g_messages.clear();
    // Enabling every velmorant category lets debug messages reach the handler too.
    QLoggingCategory::setFilterRules(QStringLiteral("velmorant.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // The first start lacks a key, so the messages that an incomplete pair produces are checked as
    // well.
    kit->startWithConsumerKey({}, sandbox->consumerSecret());
    kit->startWithConsumerKey(sandbox->consumerKey(), sandbox->consumerSecret());
    kit->setSettings(settings());
    keychain->setFailing(true); // the refused session is reported, without its values
    auto outcome = logInToTheEnd();
    // The previous handler and filter rules are restored before any assertion can end the test
    // early.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_TRUE(outcome->session);
    EXPECT_FALSE(g_messages.isEmpty());
    const QString requestToken
        = sandbox->log().matching("/oauth/authorize").value(0)->queryValue("oauth_token");
    ASSERT_FALSE(requestToken.isEmpty());
    // None of the five values may appear in any message: the consumer key, the consumer secret,
    // the request token, the session's token and the session's token secret.
    for (const QString &message : std::as_const(g_messages)) {
        for (const QString &secret : {sandbox->consumerKey(), sandbox->consumerSecret(), requestToken,
                                      outcome->session->authToken, outcome->session->authTokenSecret})
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
    // The session still holds for this run.
    EXPECT_EQ(kit->sessionStore().session(), outcome->session);
}

} // namespace
