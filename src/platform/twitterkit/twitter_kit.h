#pragma once

#include "pin_prompt.h"
#include "twitter_api_client.h"
#include "twitter_kit_settings.h"
#include "twitter_login_flow.h"
#include "twitter_session_store.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant::platform {

class Application;

/// The sign-in and API kit for Twitter: it signs the user in (OAuth 1.0a, three-legged), keeps the
/// session in the keychain, and gives the API client that signs requests for the signed-in user.
///
/// The consumer key and secret are deployment settings, read at start from the environment or the
/// private secrets file; they are never compiled in and never logged. A desktop program cannot hide
/// them from its user, though: whoever runs the binary can read them from its memory, so a deployment
/// treats them as known to its users and relies on the per-user access tokens for everything else.
///
/// Sign-in, sending and the network run on the main thread; the settings, the session store and the
/// address helpers are safe from any thread.
class TwitterKit
{
public:
    using LoginCompletion = TwitterLoginFlow::Completion;

    TwitterKit();
    virtual ~TwitterKit();
    TwitterKit(const TwitterKit &) = delete;
    TwitterKit &operator=(const TwitterKit &) = delete;

    /// The kit the app uses, made on first use, unless another was installed (tests install fakes).
    static TwitterKit &shared();
    static std::shared_ptr<TwitterKit> sharedPointer();
    static std::shared_ptr<TwitterKit> install(std::shared_ptr<TwitterKit> kit);

    /// The beginning of the URLs that carry a sign-in callback when the system hands them to the app.
    static QString callbackSchemePrefix() { return QStringLiteral("velmorant-twitterkit://"); }

    /// Starts the kit with the consumer pair, and the hosts and the callback port of the environment.
    /// Without a consumer pair sign-in is disabled: it fails with a configuration error.
    void startWithConsumerKey(const QString &consumerKey, const QString &consumerSecret);
    bool isConfigured() const;
    TwitterKitSettings settings() const;
    void setSettings(const TwitterKitSettings &settings);
    /// The address of a path on the REST host, or on the upload host.
    QString restAddress(const QString &path) const;
    QString uploadAddress(const QString &path) const;

    TwitterSessionStore &sessionStore() { return m_sessionStore; }
    /// The client for the signed-in user; none, with `error` set, when nobody is signed in or the kit has
    /// no consumer pair. Main thread only.
    std::optional<TwitterAPIClient> apiClientForCurrentUser(Error *error = nullptr);

    /// Signs a user in and keeps the session. A sign-in still running is cancelled first. The completion
    /// gets the session, or the error: the login domain's for a refused, cancelled or unfinished sign-in,
    /// the network's or Twitter's otherwise.
    virtual void logInWithCompletion(LoginCompletion completion);
    virtual void cancelLogIn();
    /// Whether the running sign-in waits for a PIN that the user types into the app itself.
    virtual bool isAwaitingPin() const;
    /// A URL that the system handed to the app: true when it was the callback of the sign-in in progress.
    virtual bool application(Application *application, const QUrl &url, const QVariantMap &options);

    /// Where a running sign-in listens for the browser; a null address when it does not.
    QHostAddress loginListenerAddress() const;
    quint16 loginListenerPort() const;
    /// Replaces the PIN prompt (the app's dialog by default).
    void setPinPrompt(std::shared_ptr<PinPrompt> prompt);
    /// The PIN prompt the next sign-in uses.
    std::shared_ptr<PinPrompt> pinPrompt();
    /// The network access the kit sends through, made on first use. Main thread only.
    QNetworkAccessManager *network();

private:
    mutable std::mutex m_mutex;
    QString m_consumerKey;
    QString m_consumerSecret;
    TwitterKitSettings m_settings;
    TwitterSessionStore m_sessionStore;
    QPointer<QNetworkAccessManager> m_network;
    std::shared_ptr<PinPrompt> m_pinPrompt;
    std::shared_ptr<TwitterLoginFlow> m_login;
};

} // namespace velmorant::platform
