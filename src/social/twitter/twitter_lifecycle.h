#pragma once

#include "core/app/app_receivers.h"

namespace velmorant {

/// The Twitter client as the app delegate's receiver of lifecycle events.
class TwitterLifecycle final : public TwitterLifecycleReceiver
{
public:
    /// Starts the client. When VELMORANT_TWITTER_SIGN_IN is set (local runs) and nobody is signed in, it
    /// also signs in; the outcome goes to the log, without tokens. Screens that ask for the sign-in while
    /// it runs wait for it; when no browser opens its page, it gives up at once and they ask themselves.
    void applicationDidFinishLaunching() override;
    bool applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                   const QVariantMap &options) override;
    void applicationWillEnterForeground() override;
    /// On the desktop the user goes to the browser and comes back by moving the focus between windows,
    /// not through the background: the host reports both. Only an activation after the app was inactive
    /// during a pending sign-in counts as the user's return; the app's own first activation after launch
    /// does not.
    void applicationWillResignActive();
    void applicationDidBecomeActive();

private:
    bool m_leftDuringSignIn = false;
};

} // namespace velmorant
