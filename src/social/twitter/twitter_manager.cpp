#include "twitter_manager.h"

#include "core/config/remote_configuration.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/bundle_info.h"
#include "platform/twitterkit/twitter_kit.h"
#include "twitter_log.h"

#include <QUrlQuery>
#include <atomic>

namespace velmorant {

namespace {
const QString SwitchKey = QStringLiteral("isTwitterAPINotAvailable");

std::mutex g_configurationMutex;
std::shared_ptr<RemoteConfiguration> g_configuration;

/// A completion that runs at most once, however many copies of it are called.
TwitterManager::LoginCompletion once(TwitterManager::LoginCompletion completion)
{
    if (!completion)
        return {};
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [called, completion = std::move(completion)](OptionalError error) {
        if (!called->exchange(true))
            completion(std::move(error));
    };
}
const QString TweetModeKey = QStringLiteral("tweet_mode");

/// The service cuts the tweets of its answers to 140 characters unless the request asks for the extended
/// mode; timelines, mentions, retweets and user look-ups all carry tweets.
platform::TwitterParameters withWholeTweets(const QString &method, const QString &url,
                                            platform::TwitterParameters parameters)
{
    const QUrl address(url);
    const QString path = address.path();
    const bool carriesTweets = path.contains(QLatin1String("/statuses/"))
        || path.endsWith(QLatin1String("/users/lookup.json"))
        || path.endsWith(QLatin1String("/users/show.json"));
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 && carriesTweets
        && !parameters.contains(TweetModeKey) && !QUrlQuery(address).hasQueryItem(TweetModeKey))
        parameters.insert(TweetModeKey, QStringLiteral("extended"));
    return parameters;
}
} // namespace

TwitterManager &TwitterManager::sharedInstance()
{
    static TwitterManager instance;
    return instance;
}

void TwitterManager::applicationDidFinishLaunching()
{
    sharedInstance();
    platform::TwitterKit::shared().startWithConsumerKey(
        platform::BundleInfo::value(QStringLiteral("TwitterConsumerKey")).toString(),
        platform::BundleInfo::value(QStringLiteral("TwitterConsumerSecret")).toString());
}

void TwitterManager::applicationWillEnterForeground()
{
    platform::MainQueue::asyncAfter(platform::seconds(1), [] {
        // The user who types the PIN comes back to the app to finish; that is no abandoned sign-in.
        if (platform::TwitterKit::shared().isAwaitingPin())
            return;
        const LoginCompletion pending = sharedInstance().takePendingLogin();
        if (!pending)
            return;
        Error error = Utils::errorAuthentication();
        error.description = QStringLiteral(
            "The sign-in was not finished: the browser had not answered when the app became active again.");
        pending(error);
        // A failed sign-in is over for the kit too: an approval in a browser tab left open must not sign
        // the user in behind the failure already reported.
        platform::TwitterKit::shared().cancelLogIn();
        sharedInstance().releaseWaitersIfIdle();
    });
}

bool TwitterManager::application(platform::Application *application, const QUrl &url,
                                 const QVariantMap &options)
{
    sharedInstance().takePendingLogin();
    const bool taken = url.toString().startsWith(platform::TwitterKit::callbackSchemePrefix())
        && platform::TwitterKit::shared().application(application, url, options);
    // A callback the kit took ends its sign-in, and its answer releases the waiters then; for any other
    // URL the kit may never answer, and nothing is pending any more to wait for.
    if (!taken)
        sharedInstance().releaseWaitersIfIdle();
    return taken;
}

void TwitterManager::loginWithCompletionHandler(LoginCompletion completion)
{
    const LoginCompletion pending = once(std::move(completion));
    const quint64 generation = sharedInstance().setPendingLogin(pending);
    platform::MainQueue::async([pending, generation] {
        platform::TwitterKit::shared().logInWithCompletion(
            [pending, generation](const std::optional<platform::TwitterSession> &session,
                                  OptionalError error) {
                sharedInstance().clearPendingLogin(generation);
                // An answer with neither a session nor an error is no sign-in either.
                if (!session && !error) {
                    error = Utils::errorAuthentication();
                    error->description = QStringLiteral("The sign-in ended without a session.");
                }
                // However it was finished (the browser, an address opened by hand, a PIN), the log says who
                // is signed in now.
                if (session && !error)
                    logTwitterSession(session);
                if (pending)
                    pending(std::move(error));
                // The waiters come after the completion, which may have started the next sign-in.
                sharedInstance().releaseWaitersIfIdle();
            });
    });
}

bool TwitterManager::isLoginPending()
{
    return bool(sharedInstance().loginCompletionHandler());
}

void TwitterManager::whenLoginEnds(std::function<void()> then)
{
    TwitterManager &manager = sharedInstance();
    {
        std::lock_guard lock(manager.m_mutex);
        manager.m_loginWaiters.append(std::move(then));
    }
    manager.releaseWaitersIfIdle();
}

void TwitterManager::releaseWaitersIfIdle()
{
    QList<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_mutex);
        if (m_loginCompletionHandler)
            return;
        waiters = std::exchange(m_loginWaiters, {});
    }
    for (std::function<void()> &waiter : waiters)
        platform::MainQueue::async(std::move(waiter));
}

bool TwitterManager::isUserLoggedIn()
{
    return platform::TwitterKit::shared().sessionStore().hasLoggedInUsers();
}

void TwitterManager::logout()
{
    const std::optional<QString> userID = sharedInstance().loggedInUserID();
    if (!userID)
        return;
    platform::MainQueue::async(
        [userID = *userID] { platform::TwitterKit::shared().sessionStore().logOutUserID(userID); });
}

void TwitterManager::sendTwitterRequestWithMethod(const QString &method, const QString &url,
                                                  const platform::TwitterParameters &parameters,
                                                  RequestCompletion completion)
{
    if (isTwitterAPINotAvailable()) {
        completion(std::nullopt, {}, twitterAPINotAvailableError());
        return;
    }
    platform::MainQueue::async([method, url, parameters = withWholeTweets(method, url, parameters),
                                completion = std::move(completion)] {
        platform::Error error;
        const std::optional<platform::TwitterAPIClient> client
            = platform::TwitterKit::shared().apiClientForCurrentUser(&error);
        const std::optional<platform::TwitterURLRequest> request
            = client ? client->urlRequestWithMethod(method, url, parameters, &error) : std::nullopt;
        if (!request) {
            completion(std::nullopt, {}, error);
            return;
        }
        client->sendTwitterRequest(*request, completion);
    });
}

std::shared_ptr<RemoteConfiguration> TwitterManager::configuration()
{
    {
        std::lock_guard lock(g_configurationMutex);
        if (g_configuration)
            return g_configuration;
    }
    return RemoteConfiguration::shared();
}

bool TwitterManager::isTwitterAPINotAvailable()
{
    const std::optional<platform::RemoteConfigValue> value
        = configuration()->value(RemoteConfiguration::Facade::older, SwitchKey);
    return value && value->boolValue();
}

Error TwitterManager::twitterAPINotAvailableError()
{
    return Utils::errorWithMessage(QStringLiteral("Twitter API not available."));
}

std::shared_ptr<RemoteConfiguration>
TwitterManager::installConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    std::lock_guard lock(g_configurationMutex);
    return std::exchange(g_configuration, std::move(configuration));
}

std::optional<platform::TwitterSession> TwitterManager::loggedInUserSession() const
{
    // The session store is guarded, so every thread reads it directly: no caller waits for the main
    // thread, and none can deadlock against a main thread that waits for it.
    return loggedInUserSessionUnsafe();
}

std::optional<platform::TwitterSession> TwitterManager::loggedInUserSessionUnsafe() const
{
    return platform::TwitterKit::shared().sessionStore().session();
}

std::optional<QString> TwitterManager::loggedInUserID() const
{
    const std::optional<platform::TwitterSession> session = loggedInUserSession();
    return session ? std::optional(session->userID) : std::nullopt;
}

TwitterManager::LoginCompletion TwitterManager::loginCompletionHandler() const
{
    std::lock_guard lock(m_mutex);
    return m_loginCompletionHandler;
}

void TwitterManager::setLoginCompletionHandler(LoginCompletion completion)
{
    setPendingLogin(once(std::move(completion)));
}

quint64 TwitterManager::setPendingLogin(LoginCompletion completion)
{
    std::lock_guard lock(m_mutex);
    m_loginCompletionHandler = std::move(completion);
    return ++m_loginGeneration;
}

void TwitterManager::clearPendingLogin(quint64 generation)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_loginGeneration)
        m_loginCompletionHandler = nullptr;
}

TwitterManager::LoginCompletion TwitterManager::takePendingLogin()
{
    std::lock_guard lock(m_mutex);
    ++m_loginGeneration;
    return std::exchange(m_loginCompletionHandler, nullptr);
}

} // namespace velmorant
