/*
 * Runs one OAuth 1.0a three-legged sign-in as a chain of callbacks. start posts for a request
 * token; receiveRequestToken opens the authorization page and waits for either the loopback
 * callback or a typed PIN; requestAccessToken posts for the access token, and its answer is saved
 * to the session store. Every path ends in finish, which runs the completion once and tears down
 * the timer, listener, prompt and reply in flight. Asynchronous callbacks hold only weak pointers,
 * so the flow must be owned by a shared_ptr before start.
 */
#include "twitter_login_flow.h"

#include "http_url_response.h"
#include "platform/foundation/url_opener.h"
#include "twitter_kit_errors.h"
#include "twitter_session_store.h"

#include <QLoggingCategory>
#include <QNetworkReply>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcLogin, "velmorant.twitterkit.login")

const QString OutOfBand = QStringLiteral("oob");

QString value(const QUrlQuery &query, const char *name)
{
    // FullyDecoded undoes percent escapes, so tokens compare equal to what the service sent.
    return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

Error cancelled(const QString &description)
{
    return twitterKitLoginError(TwitterKitLoginError::cancelled, description);
}

Error badAnswer(const QString &description)
{
    return twitterKitLoginError(TwitterKitLoginError::badTokenAnswer, description);
}
} // namespace

TwitterLoginFlow::TwitterLoginFlow(QString consumerKey, QString consumerSecret, TwitterKitSettings settings,
                                   QPointer<QNetworkAccessManager> network, TwitterSessionStore &sessionStore,
                                   std::shared_ptr<PinPrompt> pinPrompt, Completion completion)
    : m_consumerKey(std::move(consumerKey))
    , m_consumerSecret(std::move(consumerSecret))
    , m_settings(std::move(settings))
    , m_network(std::move(network))
    , m_sessionStore(sessionStore)
    , m_pinPrompt(std::move(pinPrompt))
    , m_completion(std::move(completion))
{
}

TwitterLoginFlow::~TwitterLoginFlow()
{
    // The destructor cleans up without running the completion. The reply is disconnected before
    // abort, so aborting sends nothing into a flow that is being destroyed.
    if (m_timeout)
        Scheduler::shared().cancel(m_timeout);
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
    }
    if ((m_awaitingPin || m_awaitingBrowser) && m_pinPrompt)
        m_pinPrompt->dismiss();
}

void TwitterLoginFlow::start()
{
    std::weak_ptr<TwitterLoginFlow> weak = weak_from_this();
    // The handler holds the flow weakly. Once the flow is gone, the listener tells the browser the
    // sign-in has ended and accepts nothing.
    const LoopbackCallbackListener::Handler handler = [weak](const QUrlQuery &query) {
        const std::shared_ptr<TwitterLoginFlow> self = weak.lock();
        return self ? self->receiveCallback(query)
                    : LoopbackCallbackListener::Answer {QStringLiteral("This sign-in has ended."), false};
    };
    // The fixed port is tried first because the callback address is registered with the service.
    // On success, the listener's address becomes oauth_callback.
    if (m_listener.listen(m_settings.callbackPort, m_settings.callbackIdleTimeout, handler)) {
        m_callback = m_listener.callbackUrl().toString();
    } else {
        qCInfo(lcLogin, "The sign-in callback port %u cannot be used; the user types the PIN instead.",
               unsigned(m_settings.callbackPort));
        m_callback = OutOfBand;
        // Any free port still serves the browser an address without the token (see receiveRequestToken).
        m_listener.listen(0, m_settings.callbackIdleTimeout, handler);
    }
    m_timeout = Scheduler::shared().postAfter(m_settings.loginTimeout, [weak] {
        if (const std::shared_ptr<TwitterLoginFlow> self = weak.lock()) {
            // m_timeout is cleared before finish, so finish does not try to cancel a timer that
            // has already fired.
            self->m_timeout = 0;
            self->finish(std::nullopt, cancelled(QStringLiteral("The sign-in was not finished in time.")));
        }
    });
    // The request token is asked for with the consumer credentials only; the token and its secret
    // are still empty.
    post(QStringLiteral("/oauth/request_token"), {m_consumerKey, m_consumerSecret, {}, {}},
         {{QStringLiteral("oauth_callback"), m_callback}},
         [this](const QByteArray &body) { receiveRequestToken(body); });
}

void TwitterLoginFlow::cancel()
{
    finish(std::nullopt, cancelled(QStringLiteral("The sign-in was cancelled.")));
}

void TwitterLoginFlow::post(const QString &path, const OAuthCredentials &credentials, const FormFields &oauth,
                            Answer answer)
{
    // A null QPointer means the network manager was deleted, so the sign-in ends at once with
    // invalidRequest.
    if (!m_network) {
        finish(std::nullopt,
               twitterKitError(TwitterKitError::invalidRequest,
                               QStringLiteral("The sign-in kit has no network access.")));
        return;
    }
    const QUrl url(m_settings.restBaseUrl.toString(QUrl::StripTrailingSlash) + path);
    QNetworkRequest request(url);
    setTransferTimeout(request, m_settings.requestTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The OAuth parameters go into the signed Authorization header with no body parameters,
    // matching the empty POST body.
    request.setRawHeader("Authorization",
                         OAuth1Signer(credentials).authorizationHeader("POST", url, {}, oauth));
    QNetworkReply *reply = m_network->post(request, QByteArray());
    // m_reply is a QPointer, so finish and the destructor see null once the reply has been
    // deleted.
    m_reply = reply;
    std::weak_ptr<TwitterLoginFlow> weak = weak_from_this();
    // The reply is also the context object, so the connection ends with it. A flow that is gone or
    // finished drops the answer. Otherwise errorFromReply turns a failed answer into finish with
    // that error, and only a clean body reaches the next step.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, answer = std::move(answer)] {
        reply->deleteLater();
        const std::shared_ptr<TwitterLoginFlow> self = weak.lock();
        if (!self || self->isFinished())
            return;
        self->m_reply = nullptr;
        const QByteArray body = reply->readAll();
        if (OptionalError error = errorFromReply(*reply, body))
            self->finish(std::nullopt, error);
        else
            answer(body);
    });
}

void TwitterLoginFlow::receiveRequestToken(const QByteArray &body)
{
    // The answer is form-encoded, like
    // oauth_token=a&oauth_token_secret=b&oauth_callback_confirmed=true. The token and secret must
    // be non-empty and the confirmation exactly true, or the sign-in fails with badTokenAnswer.
    const QUrlQuery answer(QString::fromUtf8(body));
    m_requestToken = value(answer, "oauth_token");
    m_requestTokenSecret = value(answer, "oauth_token_secret");
    if (m_requestToken.isEmpty() || m_requestTokenSecret.isEmpty()
        || value(answer, "oauth_callback_confirmed") != QLatin1String("true")) {
        finish(std::nullopt, badAnswer(QStringLiteral("The request-token answer could not be read.")));
        return;
    }
    // The token is percent-encoded into an already encoded address, so characters such as & or +
    // cannot break the query.
    const QUrl authorize
        = QUrl::fromEncoded(m_settings.restBaseUrl.adjusted(QUrl::StripTrailingSlash).toEncoded()
                            + "/oauth/authorize?oauth_token=" + QUrl::toPercentEncoding(m_requestToken));
    // The browser gets the listener's address, which redirects to the page: when no browser opens, the
    // opener and the system write that address to the log, and the request token stays out of it.
    m_listener.setStartTarget(authorize);
    // The listener's start address is preferred. Only when nothing listens does the browser get
    // the authorization page directly.
    const QUrl toOpen = m_listener.isListening() ? m_listener.startUrl() : authorize;

    if (m_callback == OutOfBand) {
        // The flag is set before the prompt check, so any finish from here on knows a PIN was
        // awaited.
        m_awaitingPin = true;
        // The PIN prompt gives the page's address itself, for a browser that did not open.
        UrlOpener::shared().openUrl(toOpen);
        // Without a prompt the PIN cannot be read, so the sign-in ends as cancelled even though
        // the page was already opened.
        if (!m_pinPrompt) {
            finish(std::nullopt, cancelled(QStringLiteral("No PIN can be asked for.")));
            return;
        }
        std::weak_ptr<TwitterLoginFlow> weak = weak_from_this();
        // The prompt's answer reaches the flow only while it is alive; receivePin also drops it
        // unless a PIN is still awaited.
        m_pinPrompt->requestPin(authorize, [weak](std::optional<QString> pin) {
            if (const std::shared_ptr<TwitterLoginFlow> self = weak.lock())
                self->receivePin(std::move(pin));
        });
        return;
    }
    // m_waitingForCallback gates receiveCallback, and m_awaitingBrowser tells finish to dismiss
    // the browser notice.
    m_waitingForCallback = true;
    m_awaitingBrowser = true;
    if (m_pinPrompt)
        m_pinPrompt->awaitBrowser(toOpen);
    std::weak_ptr<TwitterLoginFlow> weak = weak_from_this();
    UrlOpener::shared().openUrlReporting(toOpen, [weak, toOpen](bool opened) {
        const std::shared_ptr<TwitterLoginFlow> self = weak.lock();
        // The browser report is ignored once the callback has come or the sign-in has ended,
        // because both clear m_waitingForCallback.
        if (!self || !self->m_waitingForCallback)
            return;
        if (!opened)
            qCInfo(lcLogin, "No browser opened the sign-in page; the sign-in waits for it to be opened by hand.");
        if (self->m_pinPrompt)
            opened ? self->m_pinPrompt->browserOpened(toOpen) : self->m_pinPrompt->browserDidNotOpen(toOpen);
    });
}

void TwitterLoginFlow::receivePin(std::optional<QString> pin)
{
    // A second PIN, or a PIN after the end, is dropped, so at most one access-token request
    // follows.
    if (!m_awaitingPin || isFinished())
        return;
    m_awaitingPin = false;
    // A missing or blank PIN counts as a cancel. Surrounding whitespace is trimmed before the PIN
    // is used as the verifier.
    if (!pin || pin->trimmed().isEmpty()) {
        finish(std::nullopt, cancelled(QStringLiteral("The sign-in was cancelled.")));
        return;
    }
    requestAccessToken(pin->trimmed());
}

bool TwitterLoginFlow::handleCallback(const QUrlQuery &query)
{
    return receiveCallback(query).accepted;
}

LoopbackCallbackListener::Answer TwitterLoginFlow::receiveCallback(const QUrlQuery &query)
{
    if (!m_waitingForCallback || isFinished())
        return {QStringLiteral("This sign-in is not waiting for an answer."), false};
    // A refusal carries the request token under denied instead of oauth_token, so the value to
    // match is read from whichever key applies.
    const bool denied = query.hasQueryItem(QStringLiteral("denied"));
    const QString token = value(query, denied ? "denied" : "oauth_token");
    // Only the answer to this sign-in's own request token counts; any other local request is ignored and
    // the real answer can still come.
    if (token != m_requestToken)
        return {QStringLiteral("This sign-in answer does not belong to the sign-in in progress."), false};
    // From here the answer belongs to this sign-in. The listener closes so that no second callback
    // can start another access-token request.
    m_waitingForCallback = false;
    m_listener.close();
    if (denied) {
        finish(std::nullopt, cancelled(QStringLiteral("The authorization was refused.")));
        return {QStringLiteral("The sign-in was cancelled. You can close this window."), true};
    }
    const QString verifier = value(query, "oauth_verifier");
    if (verifier.isEmpty()) {
        finish(std::nullopt, badAnswer(QStringLiteral("The sign-in answer has no verifier.")));
        return {QStringLiteral("The sign-in failed. You can close this window."), true};
    }
    // The browser gets its page right away; the access-token result arrives later through finish.
    requestAccessToken(verifier);
    return {QStringLiteral("Authorization received. You can close this window and return to the app."), true};
}

void TwitterLoginFlow::requestAccessToken(const QString &verifier)
{
    post(QStringLiteral("/oauth/access_token"),
         {m_consumerKey, m_consumerSecret, m_requestToken, m_requestTokenSecret},
         {{QStringLiteral("oauth_verifier"), verifier}},
         [this](const QByteArray &body) { receiveAccessToken(body); });
}

void TwitterLoginFlow::receiveAccessToken(const QByteArray &body)
{
    const QUrlQuery answer(QString::fromUtf8(body));
    // The answer is form-encoded. isValid needs user_id, oauth_token and oauth_token_secret, while
    // screen_name may be missing.
    const TwitterSession session {value(answer, "user_id"), value(answer, "oauth_token"),
                                  value(answer, "oauth_token_secret"), value(answer, "screen_name")};
    if (!session.isValid()) {
        finish(std::nullopt, badAnswer(QStringLiteral("The access-token answer could not be read.")));
        return;
    }
    // The session is saved before the completion runs, so a completion that reads the store finds
    // it.
    m_sessionStore.saveSession(session);
    finish(session, std::nullopt);
}

void TwitterLoginFlow::finish(std::optional<TwitterSession> session, OptionalError error)
{
    // A finished flow has no completion, so a second finish, such as a cancel after the time-out,
    // does nothing.
    if (isFinished())
        return;
    // The completion is moved out first, which makes isFinished true. Any re-entrant cancel or
    // callback during cleanup or the completion then returns early.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (m_timeout) {
        Scheduler::shared().cancel(m_timeout);
        m_timeout = 0;
    }
    m_listener.close();
    m_waitingForCallback = false;
    const bool promptShown = m_awaitingPin || m_awaitingBrowser;
    m_awaitingPin = false;
    m_awaitingBrowser = false;
    if (promptShown && m_pinPrompt)
        m_pinPrompt->dismiss();
    // The reply is taken out of m_reply and disconnected before abort, so its finished signal
    // never reaches this flow.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    // The completion runs last, after all state is torn down, so it may destroy the flow.
    completion(std::move(session), std::move(error));
}

} // namespace velmorant::platform
