#pragma once

#include "core/app/app_receivers.h"

namespace velmorant {

/// The Twitter client as the app delegate's receiver of lifecycle events.
class TwitterLifecycle final : public TwitterLifecycleReceiver
{
public:
    /// Starts the client. When VELMORANT_TWITTER_SIGN_IN is set (local runs, until the login screen
    /// exists) and nobody is signed in, it also signs in; the outcome goes to the log, without tokens.
    void applicationDidFinishLaunching() override;
    bool applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                   const QVariantMap &options) override;
    void applicationWillEnterForeground() override;
    /// On the desktop the user comes back from the browser by activating the app's window, not by
    /// bringing the app out of the background: the host calls this then, and it counts as a return.
    void applicationDidBecomeActive();
};

} // namespace velmorant
