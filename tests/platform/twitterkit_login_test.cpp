#include "platform/twitterkit/twitter_kit_errors.h"
#include "twitterkit_sandbox_fixture.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QUrlQuery>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterKitSandboxTest;

namespace {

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

    std::shared_ptr<LoginOutcome> logInToTheEnd()
    {
        auto outcome = logIn();
        EXPECT_TRUE(spin([&] { return outcome->done; }));
        return outcome;
    }

    qsizetype requests(const QString &path) const { return sandbox->log().count(path); }
};

TEST_F(TwitterKitLogin, LoopbackCallbackSignsInOnALoopbackOnlyListenerAndKeepsTheSessionInTheKeychain)
{
    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));
    // The listener is reachable from this machine only.
    EXPECT_EQ(kit->loginListenerAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(kit->loginListenerPort(), 0);
    EXPECT_EQ(browser->opened.first().path(), "/oauth/authorize");

    ASSERT_TRUE(spin([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    ASSERT_TRUE(outcome->session);
    EXPECT_EQ(outcome->session->userID, QString::number(sandbox->demoUserId()));
    EXPECT_EQ(kit->loginListenerPort(), 0);
    for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
        if (entry.path != "/oauth/authorize") {
            EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid) << entry.path.toStdString();
        }
    }

    // The keychain holds the session, and a restarted kit finds it there; a kit for another service, such
    // as the real one, does not.
    ASSERT_EQ(keychain->contents().size(), 1u);
    TwitterKit restarted;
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
    kit->sessionStore().reload();
    EXPECT_FALSE(kit->sessionStore().session());
}

TEST_F(TwitterKitLogin, APortInUseFallsBackToThePinThatTheUserTypes)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost), 0));
    TwitterKitSettings taken = settings();
    taken.callbackPort = occupant.serverPort();
    kit->setSettings(taken);

    auto outcome = logIn();
    ASSERT_TRUE(spin([&] { return browser->pagesLoaded == 1 && pinPrompt->isOpen(); }));
    EXPECT_TRUE(kit->isAwaitingPin());
    EXPECT_EQ(pinPrompt->requests.value(0), browser->opened.value(0));
    const QString pin = browser->pin();
    ASSERT_EQ(pin.size(), 7) << browser->lastPage.toStdString();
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
        {"callback with another request's token",
         sandbox::AuthorizeMode::Mismatch,
         {},
         TwitterKitLoginError::tokenMismatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox->settings().authorizeMode = c.mode;
        sandbox->log().clear();
        auto outcome = logIn();
        if (c.userAction)
            c.userAction();
        ASSERT_TRUE(spin([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, TwitterKitLoginErrorDomain);
        EXPECT_EQ(outcome->error->code, c.expectedCode);
        EXPECT_FALSE(outcome->session);
        EXPECT_EQ(requests("/oauth/access_token"), 0);
        EXPECT_TRUE(keychain->contents().empty());
        EXPECT_EQ(kit->loginListenerPort(), 0);
        // Nothing answers twice, not even a late timer.
        clock->advance(settings().loginTimeout);
        EXPECT_EQ(outcome->calls, 1);
    }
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
    pinPrompt->answer(std::nullopt);
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    EXPECT_EQ(outcome->error->code, TwitterKitLoginError::cancelled);
    EXPECT_EQ(requests("/oauth/access_token"), 0);

    // A sign-in that ends another way closes the prompt.
    auto second = logIn();
    ASSERT_TRUE(spin([&] { return pinPrompt->isOpen(); }));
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
    QNetworkAccessManager network;
    QNetworkRequest request(browser->opened.first());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    ASSERT_TRUE(spin([&] { return reply->isFinished(); }));
    const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
    reply->deleteLater();
    QUrl appUrl(TwitterKit::callbackSchemePrefix() + QStringLiteral("callback"));
    appUrl.setQuery(QUrlQuery(location));

    EXPECT_FALSE(kit->application(nullptr, QUrl(QStringLiteral("velmorant://elsewhere")), {}));
    EXPECT_TRUE(kit->application(nullptr, appUrl, {}));
    ASSERT_TRUE(spin([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->error);
    // The sign-in is over: the same URL again belongs to nothing.
    EXPECT_FALSE(kit->application(nullptr, appUrl, {}));
}

TEST_F(TwitterKitLogin, WithoutAConsumerPairSignInIsDisabledAndNothingIsSent)
{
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

QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

TEST_F(TwitterKitLogin, NoMessageCarriesTheConsumerPairOrTheTokens)
{
    g_messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("velmorant.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    kit->startWithConsumerKey({}, sandbox->consumerSecret());
    kit->startWithConsumerKey(sandbox->consumerKey(), sandbox->consumerSecret());
    kit->setSettings(settings());
    keychain->setFailing(true); // the refused session is reported, without its values
    auto outcome = logInToTheEnd();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_TRUE(outcome->session);
    EXPECT_FALSE(g_messages.isEmpty());
    for (const QString &message : std::as_const(g_messages)) {
        for (const QString &secret : {sandbox->consumerKey(), sandbox->consumerSecret(),
                                      outcome->session->authToken, outcome->session->authTokenSecret})
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
    // The session still holds for this run.
    EXPECT_EQ(kit->sessionStore().session(), outcome->session);
}

} // namespace
