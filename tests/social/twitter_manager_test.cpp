/*
 * Tests the Twitter manager's sign-in lifecycle and its signed request path against the fixture's
 * sandbox server, fake browser, keychain and virtual clock. ScriptedKit takes the real kit's place
 * when a test must decide when and how a sign-in answers. LoginCalls records every completion call
 * so a test can require exactly one. SandboxDeployment puts the sandbox's addresses and keys into
 * the environment only while a launch runs. A mutex-guarded message handler collects launch logs
 * for text checks. Most tests start a sign-in, advance the clock or spin the event loop, and then
 * check the completions, the session state and the sandbox's request log.
 */
#include "core/errors/app_error.h"
#include "platform/keychain/qt_keychain_store.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/twitter/twitter_lifecycle.h"
#include "support/no_session_bus.h"
#include "twitter_client_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QUuid>
#include <mutex>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterClientTest;

namespace {

/// Records every call of a sign-in completion.
struct LoginCalls
{
    // One entry per completion call, in call order; a success appends std::nullopt, so a list
    // equal to {std::nullopt} means exactly one successful call.
    QList<OptionalError> errors;

    TwitterManager::LoginCompletion completion()
    {
        // The lambda captures this, so the LoginCalls must outlive any sign-in that could still
        // call it.
        return [this](OptionalError error) {
            errors.append(std::move(error));
        };
    }
};

/// A kit whose sign-in answers only when the test says so.
class ScriptedKit final : public TwitterKit
{
public:
    // Keeps the completion instead of answering, so the sign-in stays pending until the test calls
    // answer().
    void logInWithCompletion(LoginCompletion completion) override { pending = std::move(completion); }
    // Tests set awaitingPin to make the kit report that it is waiting for the user's PIN.
    bool isAwaitingPin() const override { return awaitingPin; }
    // Counts calls so a test can check that the manager cancelled the kit's sign-in.
    void cancelLogIn() override { ++cancellations; }
    // Records each URL the manager hands over and always claims it, so a test sees exactly which
    // URLs reached the kit.
    bool application(Application *, const QUrl &url, const QVariantMap &) override
    {
        handedUrls.append(url);
        return true;
    }

    void answer(std::optional<TwitterSession> session, OptionalError error)
    {
        // The completion is moved out and pending cleared before the call, so a sign-in started
        // from inside the completion can store its own pending completion without losing it.
        LoginCompletion take = std::move(pending);
        pending = nullptr;
        take(std::move(session), std::move(error));
    }

    LoginCompletion pending;
    bool awaitingPin = false;
    int cancellations = 0;
    QList<QUrl> handedUrls;
};

// The launch logs from the main thread and from the pool thread that reads the session.
std::mutex g_logMutex;
QStringList g_log;
// Installed as the Qt message handler; it keeps only the message text and drops the type and
// context.
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(g_logMutex);
    g_log.append(message);
}
// Returns a copy taken under the lock, so a caller can filter it while other threads keep
// appending.
QStringList loggedSoFar()
{
    std::lock_guard lock(g_logMutex);
    return g_log;
}

/// The deployment settings of a local run against the sandbox, in the environment for one test.
class SandboxDeployment
{
public:
    // Each variable points the app's Twitter settings at the sandbox; the sign-in flag is set only
    // when signInAtLaunch is true.
    SandboxDeployment(const sandbox::TwitterSandbox &sandbox, bool signInAtLaunch)
    {
        qputenv("VELMORANT_TWITTER_CONSUMER_KEY", sandbox.consumerKey().toUtf8());
        qputenv("VELMORANT_TWITTER_CONSUMER_SECRET", sandbox.consumerSecret().toUtf8());
        qputenv("VELMORANT_TWITTER_API_URL", sandbox.baseUrl(sandbox::Host::Rest).toEncoded());
        qputenv("VELMORANT_TWITTER_UPLOAD_URL", sandbox.baseUrl(sandbox::Host::Upload).toEncoded());
        qputenv("VELMORANT_TWITTER_CALLBACK_PORT", "0");
        if (signInAtLaunch)
            qputenv("VELMORANT_TWITTER_SIGN_IN", "1");
    }
    // Unsets all six variables, including the sign-in flag when it was never set, so no later test
    // launches with these settings.
    ~SandboxDeployment()
    {
        for (const char *name : {"VELMORANT_TWITTER_CONSUMER_KEY", "VELMORANT_TWITTER_CONSUMER_SECRET",
                                 "VELMORANT_TWITTER_API_URL", "VELMORANT_TWITTER_UPLOAD_URL",
                                 "VELMORANT_TWITTER_CALLBACK_PORT", "VELMORANT_TWITTER_SIGN_IN"})
            qunsetenv(name);
    }
    // Copies are deleted so only one destructor clears the environment.
    SandboxDeployment(const SandboxDeployment &) = delete;
    SandboxDeployment &operator=(const SandboxDeployment &) = delete;
};

class TwitterManagerTest : public TwitterClientTest
{
protected:
    // Installs a fresh ScriptedKit as the kit and returns it, so the test can answer the sign-in
    // and inspect what reached the kit.
    std::shared_ptr<ScriptedKit> installScriptedKit()
    {
        auto scripted = std::make_shared<ScriptedKit>();
        TwitterKit::install(scripted);
        return scripted;
    }

    // True only for a present error in the app's own domain with the authentication code; a kit
    // error with the same code in TwitterKitLoginErrorDomain does not match.
    static bool isAppAuthenticationError(const OptionalError &error)
    {
        return error && error->domain == AppErrorDomain && error->code == AppErrorCode::authentication;
    }
};

TEST_F(TwitterManagerTest, TheLaunchReadsTheDeploymentSettingsAndTheUserSignsInAndOut)
{
    {
        // The deployment is scoped, so the variables are gone before the checks; the REST URL
        // still matches because the launch stored it in the kit's settings.
        SandboxDeployment deployment(*sandbox, false);
        TwitterManager::applicationDidFinishLaunching();
    }
    EXPECT_EQ(kit->settings().restBaseUrl, sandbox->baseUrl(sandbox::Host::Rest));

    LoginCalls calls;
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    TwitterManager::loginWithCompletionHandler(calls.completion());
    // Waits until the completion has been called at least once; the failure is fatal, so the
    // checks that follow never read an empty list.
    ASSERT_TRUE(spin([&] { return !calls.errors.isEmpty(); }));
    EXPECT_EQ(calls.errors, QList<OptionalError> {std::nullopt});
    // Once the completion has run, the manager holds no completion handler, so no later answer can
    // call it again.
    EXPECT_FALSE(TwitterManager::sharedInstance().loginCompletionHandler());
    EXPECT_TRUE(TwitterManager::isUserLoggedIn());
    EXPECT_EQ(TwitterManager::sharedInstance().loggedInUserID(), QString::number(sandbox->demoUserId()));

    // Signing out goes through the main queue.
    TwitterManager::logout();
    // Right after logout the user is still signed in: the sign-out is queued and takes effect only
    // when the clock runs pending work.
    EXPECT_TRUE(TwitterManager::isUserLoggedIn());
    clock->runPending();
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    EXPECT_FALSE(TwitterManager::sharedInstance().loggedInUserID());
    // Signing out also leaves nothing in the keychain.
    EXPECT_TRUE(keychain->contents().empty());
}

// A local run's launch that signs in where the desktop has no keychain: the log names the account by its
// handle, never by its number, and says once that the session lasts only until the app quits.
TEST_F(TwitterManagerTest, TheLaunchLogNamesTheAccountByHandleAndTheKeychainFallbackOnce)
{
    test::NoSessionBus noBus;
    // A store with a UUID in its name keeps this run's entries apart from any other; the previous
    // keychain is put back after the launch.
    const auto previousKeychain = Keychain::install(std::make_shared<QtKeychainStore>(
        QStringLiteral("velmorant-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    {
        std::lock_guard lock(g_logMutex);
        g_log.clear();
    }
    // Turns on every velmorant logging category so their messages reach recordLog; the empty rules
    // string afterwards resets the filter.
    QLoggingCategory::setFilterRules(QStringLiteral("velmorant.*=true"));
    const QtMessageHandler previousHandler = qInstallMessageHandler(recordLog);
    bool signedIn = false;
    {
        SandboxDeployment deployment(*sandbox, true);
        TwitterLifecycle().applicationDidFinishLaunching();
        // The deployment stays in scope while the test waits, so the launch's sign-in runs with
        // the sandbox settings still set.
        signedIn
            = spin([] { return !loggedSoFar().filter(QStringLiteral("Signed in to Twitter")).isEmpty(); });
    }
    // Handler, filter rules and keychain are restored before any assertion, so a fatal failure
    // below cannot leave them installed for later tests.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    Keychain::install(previousKeychain);
    const QStringList log = loggedSoFar();

    // On failure the whole captured log is printed to show what the launch said instead.
    ASSERT_TRUE(signedIn) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Not signed in to Twitter")));
    // Exactly one sign-in line, and it carries the handle; a second line or a numbered form would
    // fail the comparison.
    EXPECT_EQ(log.filter(QStringLiteral("Signed in to Twitter")),
              QStringList {QStringLiteral("Signed in to Twitter as @sandbox_demo")})
        << log.join('\n').toStdString();
    const QString userID = QString::number(sandbox->demoUserId());
    // Each message is checked for the numeric user ID as a substring, not just the sign-in line.
    for (const QString &message : std::as_const(log))
        EXPECT_FALSE(message.contains(userID)) << message.toStdString();
    // The notice containing "quits" must appear exactly once, not once per keychain access.
    EXPECT_EQ(log.filter(QStringLiteral("quits")).size(), 1) << log.join('\n').toStdString();
}

TEST_F(TwitterManagerTest, TheSignInAtLaunchGivesUpAtOnceWhenNoBrowserOpensItsPageAndTheLogSaysWhy)
{
    // With this flag off the fake browser does not open the sign-in page.
    browser->opens = false;
    {
        std::lock_guard lock(g_logMutex);
        g_log.clear();
    }
    const QtMessageHandler previousHandler = qInstallMessageHandler(recordLog);
    {
        SandboxDeployment deployment(*sandbox, true);
        TwitterLifecycle().applicationDidFinishLaunching();
    }
    // Just after the launch the sign-in still counts as pending, although no page could open.
    ASSERT_TRUE(TwitterManager::isLoginPending());
    // What waits for it (a screen's sign-in check) goes on without a time-out: no one could open the page.
    bool waited = false;
    // The waiter must run without the test moving the clock, so the give-up cannot depend on a
    // time-out.
    TwitterManager::whenLoginEnds([&] { waited = true; });
    const bool ended = spin([&] { return waited; });
    // The handler is restored before the fatal assertion for the same reason as in the previous
    // test.
    qInstallMessageHandler(previousHandler);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(TwitterManager::isLoginPending());
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    // pinPrompt is the fixture's own value; after giving up, the kit's prompt must equal it again.
    EXPECT_EQ(kit->pinPrompt(), pinPrompt) << "later sign-ins get the kit's own prompt again";
    // Given up by the app: the log says what happened, and blames no one for a cancel.
    const QStringList log = loggedSoFar();
    // Exactly one give-up line naming the browser, and no line containing "cancelled".
    EXPECT_EQ(log.filter(QStringLiteral("given up: no web browser opened its page")).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("cancelled")).isEmpty()) << log.join('\n').toStdString();
}

TEST_F(TwitterManagerTest, ARefusedSignInPassesTheKitsErrorThrough)
{
    // Deny makes the sandbox refuse the authorization; the error keeps the kit's login domain
    // rather than being rewritten into the app domain.
    sandbox->settings().authorizeMode = sandbox::AuthorizeMode::Deny;
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    ASSERT_TRUE(spin([&] { return !calls.errors.isEmpty(); }));
    ASSERT_TRUE(calls.errors.first());
    EXPECT_EQ(calls.errors.first()->domain, TwitterKitLoginErrorDomain);
    EXPECT_EQ(calls.errors.first()->code, AppErrorCode::authentication);
    // errorKind classifies the kit's error as authentication even though its domain is the kit's.
    EXPECT_EQ(errorKind(*calls.errors.first()), AppErrorKind::authentication);
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
}

TEST_F(TwitterManagerTest, AKitAnswerWithNeitherSessionNorErrorIsTheAuthenticationError)
{
    auto scripted = installScriptedKit();
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    // The kit's completion is stored only after the main queue runs, hence runPending before
    // checking pending.
    clock->runPending();
    ASSERT_TRUE(scripted->pending);
    // A session-less, error-less answer must still complete the sign-in, with the app's
    // authentication error.
    scripted->answer(std::nullopt, std::nullopt);
    ASSERT_EQ(calls.errors.size(), 1);
    EXPECT_TRUE(isAppAuthenticationError(calls.errors.first()));
    EXPECT_FALSE(TwitterManager::sharedInstance().loginCompletionHandler());
}

TEST_F(TwitterManagerTest, ComingBackToTheAppWithoutFinishingFailsTheSignInOneSecondLater)
{
    // Abandon lets the page load but never completes the approval, so only the return to the app
    // can end the sign-in.
    sandbox->settings().authorizeMode = sandbox::AuthorizeMode::Abandon;
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    ASSERT_TRUE(spin([&] { return browser->pagesLoaded == 1; }));

    TwitterManager::applicationWillEnterForeground();
    // At 999 ms after the return nothing has fired; the next millisecond reaches one second and
    // fails the sign-in.
    clock->advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(calls.errors.isEmpty());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_EQ(calls.errors.size(), 1);
    EXPECT_TRUE(isAppAuthenticationError(calls.errors.first()));
    EXPECT_FALSE(TwitterManager::sharedInstance().loginCompletionHandler());

    // The kit's own time-out answers later; the completion has had its one call.
    clock->advance(kit->settings().loginTimeout);
    EXPECT_EQ(calls.errors.size(), 1);
    EXPECT_EQ(kit->loginListenerPort(), 0);
}

TEST_F(TwitterManagerTest, AfterTheReportedFailureALateApprovalInTheBrowserSignsNobodyIn)
{
    // Without following links the browser never loads the callback, so the approval URL can be
    // requested later by hand.
    browser->followLinks = false; // the page stays open in a tab
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    ASSERT_TRUE(spin([&] { return !browser->opened.isEmpty(); }));
    // callbackAfterApproval yields the address the browser would load once the user approves;
    // empty would mean the page offered none.
    const QUrl approval = callbackAfterApproval(browser->opened.first());
    ASSERT_FALSE(approval.isEmpty());

    TwitterManager::applicationWillEnterForeground();
    clock->advance(std::chrono::seconds(1));
    ASSERT_EQ(calls.errors.size(), 1);
    EXPECT_TRUE(isAppAuthenticationError(calls.errors.first()));
    EXPECT_FALSE(calls.errors.first()->description.isEmpty());
    EXPECT_EQ(kit->loginListenerPort(), 0);

    // The user approves in the tab afterwards: nothing listens, and the app refuses the URL too.
    QNetworkAccessManager network;
    // The reply is only waited for and freed; its result is not checked, because the test looks
    // only at the sandbox log afterwards.
    QNetworkReply *reply = network.get(QNetworkRequest(approval));
    ASSERT_TRUE(spin([&] { return reply->isFinished(); }));
    reply->deleteLater();
    QUrl appUrl(TwitterKit::callbackSchemePrefix() + QStringLiteral("callback"));
    // Builds the app-scheme callback with the same query, as if the browser handed the approval
    // back to the app.
    appUrl.setQuery(QUrlQuery(approval));
    EXPECT_FALSE(TwitterManager::application(nullptr, appUrl, {}));
    spin([] { return true; });
    // No access-token request reached the sandbox, so the late approval created no session.
    EXPECT_EQ(sandbox->log().count("/oauth/access_token"), 0);
    EXPECT_FALSE(TwitterManager::isUserLoggedIn());
    EXPECT_EQ(calls.errors.size(), 1);
}

TEST_F(TwitterManagerTest, OnlyAReturnFromTheBrowserDuringTheSignInCountsAsTheUsersReturn)
{
    auto scripted = installScriptedKit();
    TwitterLifecycle lifecycle;
    // The app's own first activation, right after the sign-in began at launch.
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    clock->runPending();
    // The first activation after the sign-in starts has no resign before it, so five seconds pass
    // without a failure.
    lifecycle.applicationDidBecomeActive();
    clock->advance(std::chrono::seconds(5));
    EXPECT_TRUE(calls.errors.isEmpty());
    EXPECT_TRUE(scripted->pending);

    // The browser takes the focus, and the user comes back without finishing.
    lifecycle.applicationWillResignActive();
    // A resign followed by an activation while the sign-in is pending counts as the return; one
    // second later it fails, mentions the browser and cancels the kit once.
    lifecycle.applicationDidBecomeActive();
    clock->advance(std::chrono::seconds(1));
    ASSERT_EQ(calls.errors.size(), 1);
    EXPECT_TRUE(isAppAuthenticationError(calls.errors.first()));
    EXPECT_TRUE(calls.errors.first()->description.contains("browser"));
    EXPECT_EQ(scripted->cancellations, 1);

    // Leaving while no sign-in is pending makes no later activation a return.
    lifecycle.applicationWillResignActive();
    LoginCalls next;
    TwitterManager::loginWithCompletionHandler(next.completion());
    clock->runPending();
    lifecycle.applicationDidBecomeActive();
    clock->advance(std::chrono::seconds(5));
    EXPECT_TRUE(next.errors.isEmpty());
}

TEST_F(TwitterManagerTest, ComingBackToTypeThePinIsNoAbandonedSignIn)
{
    auto scripted = installScriptedKit();
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    clock->runPending();
    // With the kit waiting for a PIN, the return is the user coming back to type it: two seconds
    // pass, beyond the one-second window, with no failure.
    scripted->awaitingPin = true;
    TwitterManager::applicationWillEnterForeground();
    clock->advance(std::chrono::seconds(2));
    EXPECT_TRUE(calls.errors.isEmpty());
    EXPECT_TRUE(TwitterManager::sharedInstance().loginCompletionHandler());

    // The kit's later session ends the same sign-in with one successful call.
    scripted->answer(TwitterSession {"1", "t", "s"}, std::nullopt);
    EXPECT_EQ(calls.errors, QList<OptionalError> {std::nullopt});
}

TEST_F(TwitterManagerTest, AnOpenedUrlClearsThePendingSignInAndTheKitsAnswerStillCompletesItOnce)
{
    auto scripted = installScriptedKit();
    LoginCalls calls;
    TwitterManager::loginWithCompletionHandler(calls.completion());
    clock->runPending();

    // A URL outside the kit's scheme is refused, clears the stored handler and is not handed to
    // the kit.
    EXPECT_FALSE(TwitterManager::application(nullptr, QUrl("velmorant://promotedapp/42"), {}));
    EXPECT_FALSE(TwitterManager::sharedInstance().loginCompletionHandler());
    EXPECT_TRUE(scripted->handedUrls.isEmpty());
    // Coming back to the app finds nothing pending any more.
    TwitterManager::applicationWillEnterForeground();
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(calls.errors.isEmpty());

    const Error refused = twitterKitLoginError(TwitterKitLoginError::cancelled, "refused");
    // The kit's answer still reaches the original completion once, with the kit's error passed
    // through unchanged.
    scripted->answer(std::nullopt, refused);
    EXPECT_EQ(calls.errors, QList<OptionalError> {refused});

    // The kit's own URLs go to the kit, whose answer is the client's.
    const QUrl callback(TwitterKit::callbackSchemePrefix() + "callback?oauth_token=a&oauth_verifier=b");
    // A callback-scheme URL goes to the kit, and the kit's true becomes the manager's result.
    EXPECT_TRUE(TwitterManager::application(nullptr, callback, {}));
    EXPECT_EQ(scripted->handedUrls, QList<QUrl> {callback});
}

TEST_F(TwitterManagerTest, RequestsAreSignedForTheSignedInUserAndFailWithoutOne)
{
    struct Outcome
    {
        bool done = false;
        std::optional<HttpUrlResponse> response;
        QByteArray data;
        OptionalError error;
    };
    // The outcome is shared with the callback; the check right after the call requires that the
    // callback has not run yet, because the request is built and sent later.
    auto send = [this](const TwitterParameters &parameters) {
        auto outcome = std::make_shared<Outcome>();
        TwitterManager::sendTwitterRequestWithMethod(
            "GET", kit->restAddress("/1.1/users/show.json"), parameters,
            [outcome](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error) {
                *outcome = {true, std::move(response), std::move(data), std::move(error)};
            });
        EXPECT_FALSE(outcome->done); // built and sent on the main queue
        spin([&] { return outcome->done; });
        return *outcome;
    };

    // Without a session the request fails with notSignedIn and the sandbox receives nothing.
    const Outcome nobody = send({{"user_id", "1"}});
    ASSERT_TRUE(nobody.error);
    EXPECT_EQ(nobody.error->code, TwitterKitError::notSignedIn);
    EXPECT_TRUE(sandbox->log().isEmpty());

    // After the demo sign-in, a lookup of the user's own ID returns 200, the same id_str and a
    // signature the sandbox accepts.
    const TwitterSession session = signInDemo();
    const Outcome shown = send({{"user_id", session.userID}});
    ASSERT_FALSE(shown.error) << shown.error->description.toStdString();
    EXPECT_EQ(shown.response->statusCode, 200);
    EXPECT_EQ(QJsonDocument::fromJson(shown.data).object().value("id_str").toString(), session.userID);
    EXPECT_EQ(sandbox->log().last().verdict, sandbox::SignatureVerdict::Valid);
}

TEST_F(TwitterManagerTest, EveryRequestThatCarriesTweetsAsksForWholeTextsAndA280CharacterTweetIsStoredWhole)
{
    const TwitterSession session = signInDemo();
    // 140 non-ASCII characters followed by 140 ASCII ones make a 280-character text, posted
    // straight into the sandbox at the clock's current time.
    const QString whole = QString(u'\u00e9').repeated(140) + QString(u'x').repeated(140);
    sandbox::TweetRecord draft;
    draft.authorId = sandbox->demoUserId();
    draft.text = whole;
    const qint64 posted = sandbox->world().post(draft, clock->now().toMSecsSinceEpoch()).id;
    const QString demo = session.userID;
    const QString tweetId = QString::number(posted);
    // The callback writes to locals by reference, so send spins until it has run before returning
    // the body.
    auto send = [this](const QString &pathAndQuery) {
        QByteArray body;
        bool done = false;
        TwitterManager::sendTwitterRequestWithMethod(
            "GET", kit->restAddress(pathAndQuery), {},
            [&](std::optional<HttpUrlResponse>, QByteArray data, OptionalError error) {
                EXPECT_FALSE(error) << pathAndQuery.toStdString();
                body = std::move(data);
                done = true;
            });
        spin([&] { return done; });
        return body;
    };

    // The addresses the downloads send, and one that already asks (no second parameter).
    for (const QString &address :
         {"/1.1/users/lookup.json?user_id=" + demo,
          "/1.1/statuses/user_timeline.json?user_id=" + demo + "&include_rts=false&count=100",
          QStringLiteral("/1.1/statuses/retweets_of_me.json?include_entities=false&count=100"),
          "/1.1/statuses/retweets/" + tweetId + ".json?count=100",
          QStringLiteral("/1.1/statuses/mentions_timeline.json?count=200&include_rts=1"),
          "/1.1/statuses/user_timeline.json?tweet_mode=extended&user_id=" + demo}) {
        SCOPED_TRACE(address.toStdString());
        const QByteArray answer = send(address);
        const sandbox::LogEntry &entry = sandbox->log().last();
        EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid);
        // Exactly one tweet_mode field, set to extended, for every address, including the last one
        // that already carries it.
        EXPECT_EQ(std::count_if(entry.query.cbegin(), entry.query.cend(),
                                [](const sandbox::FormField &field) { return field.name == "tweet_mode"; }),
                  1);
        EXPECT_EQ(entry.queryValue("tweet_mode"), "extended");
        // Only the user_timeline answers contain the posted tweet; the other addresses check only
        // the query.
        if (!address.contains("user_timeline"))
            continue;
        const QJsonArray page = QJsonDocument::fromJson(answer).array();
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(page.first().toObject().value("id_str").toString(), tweetId);
        std::optional<ContentItem> item;
        // The conversion runs inside write's store context; the item's text must be all 280
        // characters.
        write([&](StoreContext &context) {
            item = TwitterManager::convertTweetNode(page.first().toObject(), context);
        });
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text, whole);
    }
}

TEST_F(TwitterManagerTest, WithTwitterSwitchedOffEveryRequestFailsAtOnceAndNothingIsSent)
{
    signInDemo();
    setTwitterSwitchedOff(true);
    EXPECT_TRUE(TwitterManager::isTwitterAPINotAvailable());
    bool called = false;
    // The completion runs before sendTwitterRequestWithMethod returns, with no response, no data
    // and the app's message error.
    TwitterManager::sendTwitterRequestWithMethod(
        "GET", kit->restAddress("/1.1/users/show.json"), {{"user_id", "1"}},
        [&](std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error) {
            called = true;
            EXPECT_FALSE(response);
            EXPECT_TRUE(data.isEmpty());
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, AppErrorDomain);
            EXPECT_EQ(error->code, AppErrorCode::message);
            EXPECT_EQ(error->description, "Twitter API not available.");
        });
    EXPECT_TRUE(called); // on the calling thread, before the call returns
    // Settling the clock for five seconds gives any queued send a chance to run before the log is
    // checked.
    clock->settle(std::chrono::seconds(5));
    EXPECT_TRUE(sandbox->log().isEmpty());

    setTwitterSwitchedOff(false);
    EXPECT_FALSE(TwitterManager::isTwitterAPINotAvailable());
    config->set("isTwitterAPINotAvailable", "");
    EXPECT_FALSE(TwitterManager::isTwitterAPINotAvailable());
}

} // namespace
