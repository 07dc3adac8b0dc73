#pragma once

#include "platform/foundation/error.h"
#include "platform/twitterkit/twitter_api_client.h"
#include "platform/twitterkit/twitter_session.h"
#include "platform/twitterkit/twitter_tweet.h"
#include "platform/twitterkit/twitter_user.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"
#include "twitter_rate_limits.h"

#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

namespace platform {
class Application;
}

class RemoteConfiguration;
using platform::Error;
using platform::OptionalError;

/// The app's one client of Twitter: starts the sign-in kit, signs the user in and out, answers who is
/// signed in, sends the downloads' requests, keeps the rate-limit slots that all downloads share, and
/// converts Twitter's users and tweets into stored profiles and content items.
class TwitterManager
{
public:
    using LoginCompletion = std::function<void(OptionalError error)>;
    using RequestCompletion = platform::TwitterAPIClient::Completion;

    static TwitterManager &sharedInstance();

    // Lifecycle entry points of the app.

    /// Starts the kit with the consumer pair of the information file ("TwitterConsumerKey",
    /// "TwitterConsumerSecret"); without them sign-in is disabled with a configuration error.
    static void applicationDidFinishLaunching();
    /// The user came back to the app: one second later a sign-in still pending fails with the
    /// authentication error, unless the kit waits for a PIN that the user types into the app itself; the
    /// kit's sign-in then ends too, so a later approval in the browser signs nobody in.
    static void applicationWillEnterForeground();
    /// A URL handed to the app: clears the pending sign-in, whatever the URL; the kit's callback URLs go to
    /// the kit, whose answer is returned; any other URL answers false. Unless the kit took the URL, the
    /// waiters of whenLoginEnds go on at once.
    static bool application(platform::Application *application, const QUrl &url, const QVariantMap &options);

    // Sign-in.

    static void loginWithCompletionHandler(LoginCompletion completion);
    static bool isUserLoggedIn();
    static void logout();
    /// Whether a sign-in is under way (it has not ended and was not given up).
    static bool isLoginPending();
    /// Runs `then` on the main queue once no sign-in is under way any more: after the pending sign-in has
    /// ended, its completion included, or soon when none is pending. Screens that need the sign-in wait
    /// with it for one under way rather than ask for another.
    static void whenLoginEnds(std::function<void()> then);

    // Sending.

    /// Sends a signed request for the signed-in user. With the remote switch "isTwitterAPINotAvailable"
    /// on, it fails at once, on the calling thread, with "Twitter API not available." and sends nothing.
    /// GET requests whose answers carry tweets ask for whole texts ("tweet_mode=extended").
    /// Otherwise the request is built and sent on the main queue, and the kit's answer is handed over
    /// unchanged, on the main thread.
    static void sendTwitterRequestWithMethod(const QString &method, const QString &url,
                                             const platform::TwitterParameters &parameters,
                                             RequestCompletion completion);
    /// The remote switch that turns every Twitter request off; absent counts as off.
    static bool isTwitterAPINotAvailable();
    /// The app's message error "Twitter API not available." (code 1).
    static Error twitterAPINotAvailableError();
    /// Replaces the configuration the remote switch is read from (the app's shared one by default);
    /// answers the previous one.
    static std::shared_ptr<RemoteConfiguration>
    installConfiguration(std::shared_ptr<RemoteConfiguration> configuration);
    /// The configuration the Twitter side reads its remote values from: the installed one, else the app's.
    static std::shared_ptr<RemoteConfiguration> configuration();

    // Converters; they run inside save blocks, in the block's context.

    /// Writes the user's names, privacy and pictures, the counts of the JSON object when one is given (with
    /// a history entry when asked), and the conversion date, and saves the profile.
    static void updateProfile(Profile &profile, const platform::TwitterUser &twitterUser,
                              const std::optional<QJsonObject> &userDictionary, bool updateHistory,
                              StoreContext &context);
    /// The stored profile of the user, found or created by its id, updated as above.
    static Profile convertTwitterUser(const platform::TwitterUser &twitterUser,
                                      const std::optional<QJsonObject> &userDictionary, bool updateHistory,
                                      StoreContext &context);
    /// The stored content item of the tweet, found or created by its id, with its author, texts, counts
    /// and, when the JSON carries entities, its media. None when the JSON is not a tweet with an id.
    static std::optional<ContentItem> convertTweetNode(const QJsonObject &tweetNode, StoreContext &context);
    /// Twitter's "created_at" text as a date.
    static std::optional<QDateTime> getDatetimeFromString(const QString &text);

    // The signed-in user.

    /// The kit's session; safe from any thread (the kit's session store is guarded).
    std::optional<platform::TwitterSession> loggedInUserSession() const;
    std::optional<platform::TwitterSession> loggedInUserSessionUnsafe() const;
    std::optional<QString> loggedInUserID() const;

    // The rate-limit slots.

    TwitterRateLimits &rateLimits() { return m_rateLimits; }
    QList<qint64> rateLimitRemaining() const { return m_rateLimits.remaining(); }
    void setRateLimitRemaining(const QList<qint64> &remaining) { m_rateLimits.setRemaining(remaining); }
    QList<QDateTime> rateLimitNextResetDate() const { return m_rateLimits.nextResetDates(); }
    void setRateLimitNextResetDate(const QList<QDateTime> &dates) { m_rateLimits.setNextResetDates(dates); }

    /// The pending sign-in's completion, or none. Calling it, or any copy of it, a second time does nothing.
    LoginCompletion loginCompletionHandler() const;
    void setLoginCompletionHandler(LoginCompletion completion);

private:
    TwitterManager() = default;
    /// Makes the completion the pending sign-in; answers its generation.
    quint64 setPendingLogin(LoginCompletion completion);
    /// Clears the pending sign-in when it is still the one of that generation.
    void clearPendingLogin(quint64 generation);
    LoginCompletion takePendingLogin();
    /// Hands the waiters of whenLoginEnds to the main queue, when no sign-in is pending any more.
    void releaseWaitersIfIdle();

    TwitterRateLimits m_rateLimits;
    mutable std::mutex m_mutex;
    LoginCompletion m_loginCompletionHandler;
    quint64 m_loginGeneration = 0;
    QList<std::function<void()>> m_loginWaiters;
};

} // namespace velmorant
