#include "twitter_lifecycle.h"

#include "platform/app/first_frame.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_kit.h"
#include "twitter_log.h"
#include "twitter_manager.h"

#include <utility>

namespace velmorant {

namespace {
void logSession()
{
    logTwitterSession(TwitterManager::sharedInstance().loggedInUserSession());
}

/// The sign-in at launch has nobody at its side in the window: a PIN is asked for as the kit asks, and
/// when no browser opened the page it gives up at once, so that the screens waiting for it ask for the
/// sign-in themselves, with the login pop-up, which shows the address to open by hand.
class LaunchSignInPrompt final : public platform::PinPrompt
{
public:
    explicit LaunchSignInPrompt(std::shared_ptr<platform::PinPrompt> pinPrompt)
        : m_pinPrompt(std::move(pinPrompt))
    {
    }
    void requestPin(const QUrl &authorizeUrl, Answer answer) override
    {
        if (m_pinPrompt)
            m_pinPrompt->requestPin(authorizeUrl, std::move(answer));
        else if (answer)
            answer(std::nullopt);
    }
    void browserDidNotOpen(const QUrl &) override
    {
        m_noBrowser = true;
        // Not from inside the sign-in's own call.
        platform::MainQueue::async([] { platform::TwitterKit::shared().cancelLogIn(); });
    }
    /// Whether the sign-in was given up because no browser opened its page.
    bool gaveUpForNoBrowser() const { return m_noBrowser; }
    void dismiss() override
    {
        if (m_pinPrompt)
            m_pinPrompt->dismiss();
    }

private:
    std::shared_ptr<platform::PinPrompt> m_pinPrompt;
    bool m_noBrowser = false;
};
} // namespace

void TwitterLifecycle::applicationDidFinishLaunching()
{
    TwitterManager::applicationDidFinishLaunching();
    // Reading the session wakes the keychain (its thread, libsecret, the session bus): not before the
    // window shows, and beside the main thread, which is drawing the launch's screens.
    platform::FirstFrame::whenPainted([] {
        platform::DispatchQueue::runInBackground(logSession);
        if (qEnvironmentVariableIsEmpty("VELMORANT_TWITTER_SIGN_IN") || TwitterManager::isUserLoggedIn())
            return;
        const std::shared_ptr<platform::TwitterKit> kit = platform::TwitterKit::sharedPointer();
        const std::shared_ptr<platform::PinPrompt> kitPrompt = kit->pinPrompt();
        const auto prompt = std::make_shared<LaunchSignInPrompt>(kitPrompt);
        kit->setPinPrompt(prompt);
        TwitterManager::loginWithCompletionHandler([kit, kitPrompt, prompt](OptionalError error) {
            if (kit->pinPrompt() == prompt)
                kit->setPinPrompt(kitPrompt);
            // Given up by the app, not refused by the user: the log says so rather than pass on the cancel.
            if (error && prompt->gaveUpForNoBrowser())
                qCWarning(lcTwitter, "The sign-in at launch was given up: no web browser opened its page. "
                                     "The screens ask for the sign-in, with the page's address to open by hand.");
            else if (error)
                qCWarning(lcTwitter, "Twitter sign-in failed: %s (%s %lld)", qPrintable(error->description),
                          qPrintable(error->domain), error->code);
            // A sign-in that completed has said so itself, as every one does.
            if (error)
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
