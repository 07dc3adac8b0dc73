#pragma once

#include "loopback_callback_listener.h"
#include "oauth1_signer.h"
#include "pin_prompt.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/error.h"
#include "twitter_kit_settings.h"
#include "twitter_session.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace velmorant::platform {

class TwitterSessionStore;

/// One OAuth 1.0a three-legged sign-in: a request token, the authorization page in the system browser,
/// and the access token. The browser comes back to a loopback listener; when its port cannot be used, the
/// user types the PIN that the page shows. Only a callback with the request token this sign-in asked for
/// counts; others are ignored. Once the sign-in has ended, with any result, it listens no more and ignores
/// late callbacks. The wait ends with the kit's time-out or a cancel; each request gives up after the
/// settings' request time-out. Main thread only.
class TwitterLoginFlow : public std::enable_shared_from_this<TwitterLoginFlow>
{
public:
    using Completion = std::function<void(std::optional<TwitterSession> session, OptionalError error)>;

    TwitterLoginFlow(QString consumerKey, QString consumerSecret, TwitterKitSettings settings,
                     QPointer<QNetworkAccessManager> network, TwitterSessionStore &sessionStore,
                     std::shared_ptr<PinPrompt> pinPrompt, Completion completion);
    ~TwitterLoginFlow();
    TwitterLoginFlow(const TwitterLoginFlow &) = delete;
    TwitterLoginFlow &operator=(const TwitterLoginFlow &) = delete;

    void start();
    /// Ends the sign-in with the cancelled error, unless it has ended already.
    void cancel();
    bool isFinished() const { return !m_completion; }
    /// Whether the sign-in waits for the PIN that the user types into the app.
    bool isAwaitingPin() const { return m_awaitingPin; }
    /// A callback that reached the app another way than the listener (an opened URL); true when this
    /// sign-in was waiting for it.
    bool handleCallback(const QUrlQuery &query);
    /// The address and port the callback listener is bound to (unbound: null address, port 0).
    QHostAddress listenerAddress() const { return m_listener.address(); }
    quint16 listenerPort() const { return m_listener.port(); }

private:
    using Answer = std::function<void(const QByteArray &body)>;

    void post(const QString &path, const OAuthCredentials &credentials, const FormFields &oauth,
              Answer answer);
    void receiveRequestToken(const QByteArray &body);
    void receivePin(std::optional<QString> pin);
    /// The text the browser shows for a callback, and whether it was this sign-in's.
    LoopbackCallbackListener::Answer receiveCallback(const QUrlQuery &query);
    void requestAccessToken(const QString &verifier);
    void receiveAccessToken(const QByteArray &body);
    void finish(std::optional<TwitterSession> session, OptionalError error);

    QString m_consumerKey;
    QString m_consumerSecret;
    TwitterKitSettings m_settings;
    QPointer<QNetworkAccessManager> m_network;
    TwitterSessionStore &m_sessionStore;
    std::shared_ptr<PinPrompt> m_pinPrompt;
    Completion m_completion;

    LoopbackCallbackListener m_listener;
    QString m_callback; // the listener's address, or "oob"
    QString m_requestToken;
    QString m_requestTokenSecret;
    bool m_waitingForCallback = false;
    bool m_awaitingPin = false;
    bool m_awaitingBrowser = false;
    QPointer<QNetworkReply> m_reply;
    TimerId m_timeout = 0;
};

} // namespace velmorant::platform
