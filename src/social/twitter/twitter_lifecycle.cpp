#include "twitter_lifecycle.h"

#include "platform/app/first_frame.h"
#include "twitter_manager.h"

#include <QLoggingCategory>
#include <utility>

namespace velmorant {

namespace {
Q_LOGGING_CATEGORY(lcTwitter, "velmorant.twitter")

void logSession()
{
    const std::optional<platform::TwitterSession> session
        = TwitterManager::sharedInstance().loggedInUserSession();
    if (!session)
        qCInfo(lcTwitter, "Not signed in to Twitter");
    else if (!session->userName.isEmpty())
        qCInfo(lcTwitter, "Signed in to Twitter as @%s", qPrintable(session->userName));
    else // a session kept before the screen name was
        qCInfo(lcTwitter, "Signed in to Twitter as the user with id %s", qPrintable(session->userID));
}
} // namespace

void TwitterLifecycle::applicationDidFinishLaunching()
{
    TwitterManager::applicationDidFinishLaunching();
    // Reading the session wakes the keychain (its thread, libsecret, the session bus): not before the
    // window shows.
    platform::FirstFrame::whenPainted([] {
        logSession();
        if (qEnvironmentVariableIsEmpty("VELMORANT_TWITTER_SIGN_IN") || TwitterManager::isUserLoggedIn())
            return;
        TwitterManager::loginWithCompletionHandler([](OptionalError error) {
            if (error)
                qCWarning(lcTwitter, "Twitter sign-in failed: %s (%s %lld)", qPrintable(error->description),
                          qPrintable(error->domain), error->code);
            logSession();
        });
    });
}

bool TwitterLifecycle::applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                                 const QVariantMap &options)
{
    return TwitterManager::application(&application, url, options);
}

void TwitterLifecycle::applicationWillEnterForeground()
{
    TwitterManager::applicationWillEnterForeground();
}

void TwitterLifecycle::applicationWillResignActive()
{
    if (TwitterManager::sharedInstance().loginCompletionHandler())
        m_leftDuringSignIn = true;
}

void TwitterLifecycle::applicationDidBecomeActive()
{
    if (std::exchange(m_leftDuringSignIn, false))
        TwitterManager::applicationWillEnterForeground();
}

} // namespace velmorant
