/*
 * Serves the three steps of an OAuth 1.0a sign-in through the router. requestToken issues a
 * request token for an accepted callback. authorize settles that token according to the configured
 * AuthorizeMode and answers with an HTML page or a 302 back to the callback. accessToken trades an
 * authorized token and its verifier for an access token. The request token held in TokenStore is
 * the state the steps share: it moves from Issued to Authorized or Denied, and then to Used, so
 * each step only succeeds after the one before it.
 */
#include "oauth_endpoints.h"

#include "api_error.h"
#include "percent_encoding.h"
#include "request_context.h"
#include "router.h"
#include "sandbox_settings.h"
#include "token_store.h"
#include "world.h"

#include <QUrl>

namespace velmorant::sandbox {

namespace {
const QByteArray FormType = "application/x-www-form-urlencoded";
const QByteArray HtmlType = "text/html;charset=utf-8";

// The title is HTML-escaped but the content is inserted as given, so callers pass ready markup in
// content.
HttpResponse page(int status, const QString &title, const QString &content)
{
    const QString html
        = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         "<body><h1>%1</h1>%2</body></html>")
              .arg(title.toHtmlEscaped(), content);
    return HttpResponse::withBody(status, HtmlType, html.toUtf8());
}

HttpResponse redirect(const QString &callback, const QList<std::pair<QString, QString>> &parameters)
{
    QByteArray location = callback.toUtf8();
    char separator = location.contains('?') ? '&' : '?';
    for (const auto &[name, value] : parameters) {
        location += separator + PercentEncoding::encode(name) + '=' + PercentEncoding::encode(value);
        separator = '&';
    }
    HttpResponse response = HttpResponse::withBody(302, HtmlType, QByteArray());
    response.headers.add("location", location);
    return response;
}

HttpResponse pinPage(const QString &pin)
{
    return page(200, QStringLiteral("You've granted access to Sandbox"),
                QStringLiteral(
                    "<p>Next, return to the app and enter this PIN to complete the authorization "
                    "process:</p><kbd aria-labelledby=\"code-desc\"><code id=\"oauth_pin\">%1</code></kbd>")
                    .arg(pin));
}

/// Callbacks may only lead back to this machine: the app listens on the loopback interface, or the user
/// types a PIN.
bool isAcceptedCallback(const QString &callback)
{
    // "oob" is accepted as it stands, without being parsed as a URL.
    if (callback == QLatin1String("oob"))
        return true;
    const QUrl url(callback, QUrl::StrictMode);
    const QString host = url.host();
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https")
        && (host == "127.0.0.1" || host == "localhost" || host == "::1");
}

QString oauthValue(const RequestContext &context, const QString &name)
{
    // The signed header takes precedence. An empty header value counts as absent and falls back to
    // the query or form field, and is empty when neither has it.
    const QString fromHeader = context.oauth.parameter(name);
    return fromHeader.isEmpty() ? context.text(name).value_or(QString()) : fromHeader;
}

HttpResponse requestToken(RequestContext &context)
{
    const QString callback = oauthValue(context, "oauth_callback");
    // A missing callback is reported before the host check, as bad authentication data rather than
    // an unapproved callback.
    if (callback.isEmpty())
        return ApiError::badAuthenticationData();
    if (!isAcceptedCallback(callback))
        return ApiError::callbackNotApproved();
    const RequestToken &token
        = context.services.tokens.issueRequestToken(context.oauth.consumerKey, callback, context.nowMsecs);
    return HttpResponse::withBody(200, FormType,
                                  "oauth_token=" + PercentEncoding::encode(token.token)
                                      + "&oauth_token_secret=" + PercentEncoding::encode(token.secret)
                                      + "&oauth_callback_confirmed=true");
}

HttpResponse authorize(RequestContext &context)
{
    TokenStore &tokens = context.services.tokens;
    // A missing oauth_token becomes an empty string. An unknown token, or one no longer Issued
    // (already authorized, denied or used), gets the 403 page.
    const QString tokenText = context.text("oauth_token").value_or(QString());
    RequestToken *token = tokens.requestToken(tokenText);
    if (!token || token->state != RequestToken::State::Issued)
        return page(403, QStringLiteral("This page is no longer valid."),
                    QStringLiteral("<p>The request token for this page is invalid.</p>"));
    const SandboxSettings &settings = context.services.settings;
    // The configured user is used when it is nonzero, and the world's demo user otherwise. It is
    // set before the switch, so the Deny mode records it too.
    token->userId
        = settings.authorizingUserId ? settings.authorizingUserId : context.services.world.demoUserId();
    const bool oob = token->callback == QLatin1String("oob");
    switch (settings.authorizeMode) {
    // Abandon leaves the token Issued and shows a form that submits nothing useful, so the flow
    // never completes.
    case AuthorizeMode::Abandon:
        return page(200, QStringLiteral("Authorize Sandbox to access your account?"),
                    QStringLiteral("<form><input type=\"submit\" value=\"Authorize app\"></form>"));
    case AuthorizeMode::Deny:
        // A Denied token can no longer pass accessToken's Authorized check. An app with a callback
        // receives "denied=<token>".
        token->state = RequestToken::State::Denied;
        if (oob)
            return page(200, QStringLiteral("You have not authorized Sandbox"), QString());
        return redirect(token->callback, {{"denied", token->token}});
    case AuthorizeMode::Pin:
    case AuthorizeMode::Approve:
    case AuthorizeMode::Mismatch: {
        // The PIN page is shown for every oob callback in these three modes, and in Pin mode even
        // when there is a real callback. newVerifier is told which of the two cases applies.
        const bool showPin = oob || settings.authorizeMode == AuthorizeMode::Pin;
        token->state = RequestToken::State::Authorized;
        token->verifier = tokens.newVerifier(showPin);
        if (showPin)
            return pinPage(token->verifier);
        const QString callback = token->callback;
        const QString verifier = token->verifier;
        // In Mismatch mode the redirect carries a token from tokens.foreignToken() instead of the
        // one just authorized, while the verifier stays the real one.
        const QString returned
            = settings.authorizeMode == AuthorizeMode::Mismatch ? tokens.foreignToken() : tokenText;
        return redirect(callback, {{"oauth_token", returned}, {"oauth_verifier", verifier}});
    }
    }
    // Reached only when authorizeMode holds a value outside the enumerators handled above.
    return ApiError::internalError();
}

HttpResponse accessToken(RequestContext &context)
{
    // The route is signed with Signing::RequestToken, so the verifier has already found this
    // token, checked that it belongs to the consumer and refused it if it was Used. An empty
    // verifier is refused even if the stored one is empty.
    RequestToken *token = context.services.tokens.requestToken(context.oauth.token);
    const QString verifier = oauthValue(context, "oauth_verifier");
    if (!token || token->state != RequestToken::State::Authorized || verifier.isEmpty()
        || verifier != token->verifier)
        return ApiError::couldNotAuthenticate();
    // Marking the token Used before the access token is issued makes a second exchange fail, both
    // here and in OAuthVerifier.
    token->state = RequestToken::State::Used;
    const qint64 userId = token->userId;
    // When the world has no such user, screen_name is sent empty while user_id is still given.
    const std::optional<UserRecord> user = context.services.world.user(userId);
    const AccessToken &access
        = context.services.tokens.issueAccessToken(userId, context.oauth.consumerKey, context.nowMsecs);
    return HttpResponse::withBody(200, FormType,
                                  "oauth_token=" + PercentEncoding::encode(access.token)
                                      + "&oauth_token_secret=" + PercentEncoding::encode(access.secret)
                                      + "&user_id=" + QByteArray::number(userId) + "&screen_name="
                                      + PercentEncoding::encode(user ? user->screenName : QString()));
}
} // namespace

// The regex alternation routes authorize and authenticate to the same handler. Each route's
// Signing level matches the credentials that step holds.
void OAuthEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"POST"}, "/oauth/request_token", Signing::Consumer, {}, requestToken);
    router.add(Host::Rest, {"GET"}, "/oauth/(?:authorize|authenticate)", Signing::None, {}, authorize);
    router.add(Host::Rest, {"POST"}, "/oauth/access_token", Signing::RequestToken, {}, accessToken);
}

} // namespace velmorant::sandbox
