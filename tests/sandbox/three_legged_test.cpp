/*
 * Drives the three-step OAuth 1.0a sign-in against the sandbox's REST host. First a request token
 * is fetched for a callback. Then the authorization page is opened with redirects left unfollowed.
 * Finally the verifier the page yields is traded for an access token. The fixture's helpers share
 * one client and reset or set its token before signing, so each step signs with the credentials it
 * needs. The sandbox's authorizeMode setting, changed before the request token is fetched, chooses
 * whether the page redirects with a verifier, shows a PIN, denies, stays put or returns a
 * different token.
 */
#include "sandbox_fixture.h"

#include <QRegularExpression>
#include <QUrlQuery>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

// The callback most tests register; redirectQuery compares each redirect's Location against it
// with the query removed.
const QString Callback = QStringLiteral("http://127.0.0.1:8123/callback");

// Parses a form-encoded reply body into name-to-value pairs. A name given twice keeps its later
// value, because QMap::insert replaces.
QMap<QString, QString> formAnswer(const Reply &reply)
{
    QMap<QString, QString> values;
    for (const auto &[name, value] : QUrlQuery(QString::fromUtf8(reply.body)).queryItems(QUrl::FullyDecoded))
        values.insert(name, value);
    return values;
}

class ThreeLegged : public SandboxTest
{
protected:
    /// Step 1: a request token for the callback.
    std::pair<QString, QString> requestToken(const QString &callback)
    {
        // Clears the token so the request is signed with the consumer credentials alone, since no
        // token exists before this step.
        client->setToken({}, {});
        const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/oauth/request_token");
        QNetworkRequest request(url);
        // The callback goes into the signed OAuth parameters rather than the body, so the post
        // carries an empty body.
        request.setRawHeader("Authorization",
                             client->authorization("POST", url, {}, {{"oauth_callback", callback}}));
        const Reply reply = SandboxClient::wait(client->network().post(request, QByteArray()));
        const QMap<QString, QString> answer = formAnswer(reply);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        // Only a confirmed value of "true" shows that the server accepted the callback.
        EXPECT_EQ(answer.value("oauth_callback_confirmed"), "true");
        return {answer.value("oauth_token"), answer.value("oauth_token_secret")};
    }

    /// Step 2: the browser opens the authorization page; redirects are not followed.
    Reply authorize(const QString &token)
    {
        QNetworkRequest request(
            QUrl(sandbox->baseUrl(Host::Rest).toString() + "/oauth/authorize?oauth_token=" + token));
        // The manual policy keeps the 302 and its Location header in the reply, so tests can read
        // the token and verifier from the callback query instead of Qt following it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return SandboxClient::wait(client->network().get(request));
    }

    /// Step 3: the verifier for an access token.
    Reply accessToken(const QString &token, const QString &secret, const QString &verifier)
    {
        // Signs with the request token and its secret, which must be the pair requestToken
        // returned.
        client->setToken(token, secret);
        const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/oauth/access_token");
        QNetworkRequest request(url);
        request.setRawHeader("Authorization",
                             client->authorization("POST", url, {}, {{"oauth_verifier", verifier}}));
        return SandboxClient::wait(client->network().post(request, QByteArray()));
    }

    // Checks that the redirect points exactly at Callback, then hands back its query. A reply
    // without Location gives an empty URL, so the expectation fails.
    QUrlQuery redirectQuery(const Reply &reply) const
    {
        const QUrl location(QString::fromUtf8(reply.header("Location")));
        EXPECT_EQ(location.toString(QUrl::RemoveQuery), Callback);
        return QUrlQuery(location);
    }
};

TEST_F(ThreeLegged, ApproveRedirectsWithTheTokenAndAVerifierThatBuysAnAccessToken)
{
    const auto [token, secret] = requestToken(Callback);
    const Reply page = authorize(token);
    ASSERT_EQ(page.status, 302);
    const QUrlQuery query = redirectQuery(page);
    // The redirect echoes the request token, so a client can match it to its pending request.
    EXPECT_EQ(query.queryItemValue("oauth_token"), token);

    const Reply access = accessToken(token, secret, query.queryItemValue("oauth_verifier"));
    ASSERT_EQ(access.status, 200) << access.body.toStdString();
    const QMap<QString, QString> answer = formAnswer(access);
    // The demo account's id and its fixed screen name show that the access token belongs to the
    // signed-in demo user.
    EXPECT_EQ(answer.value("user_id"), QString::number(demo()));
    EXPECT_EQ(answer.value("screen_name"), "sandbox_demo");

    // Switches to the access token so the next GET is signed as the user; a 200 shows that the
    // token works.
    client->setToken(answer.value("oauth_token"), answer.value("oauth_token_secret"));
    EXPECT_EQ(client->get(Host::Rest, "/1.1/users/show.json", {{"user_id", answer.value("user_id")}}).status,
              200);
    // A request token buys one access token only.
    EXPECT_EQ(accessToken(token, secret, query.queryItemValue("oauth_verifier")).errorCode(), 89);
}

TEST_F(ThreeLegged, PinShowsSevenDigitsThatWorkAsTheVerifier)
{
    // Two routes lead to the PIN page: Approve mode with the out-of-band callback "oob", and Pin
    // mode even with a real callback. Both must answer 200 with the page instead of a redirect.
    for (const auto &[mode, callback] : {std::pair {AuthorizeMode::Approve, QStringLiteral("oob")},
                                         std::pair {AuthorizeMode::Pin, Callback}}) {
        sandbox->settings().authorizeMode = mode;
        const auto [token, secret] = requestToken(callback);
        const Reply page = authorize(token);
        ASSERT_EQ(page.status, 200);
        const QRegularExpressionMatch pin = QRegularExpression("<code id=\"oauth_pin\">([0-9]{7})</code>")
                                                .match(QString::fromUtf8(page.body));
        ASSERT_TRUE(pin.hasMatch()) << page.body.toStdString();
        // An all-zero wrong verifier gets error code 32, and the same token still buys an access
        // token with the real PIN afterwards.
        EXPECT_EQ(accessToken(token, secret, "0000000").errorCode(), 32);
        EXPECT_EQ(accessToken(token, secret, pin.captured(1)).status, 200);
    }
}

TEST_F(ThreeLegged, DenyAbandonAndMismatchGiveNoUsableAnswer)
{
    // Deny redirects with denied set to the token and no verifier, and the token then cannot be
    // traded.
    sandbox->settings().authorizeMode = AuthorizeMode::Deny;
    auto [token, secret] = requestToken(Callback);
    const Reply denied = authorize(token);
    ASSERT_EQ(denied.status, 302);
    EXPECT_EQ(redirectQuery(denied).queryItemValue("denied"), token);
    EXPECT_FALSE(redirectQuery(denied).hasQueryItem("oauth_verifier"));
    EXPECT_EQ(accessToken(token, secret, "anything").status, 401);

    sandbox->settings().authorizeMode = AuthorizeMode::Abandon;
    // std::tie reassigns the structured-binding names with each fresh request token.
    std::tie(token, secret) = requestToken(Callback);
    const Reply abandoned = authorize(token);
    // Abandon leaves the user on the page: a 200 with no Location, so no callback is made.
    EXPECT_EQ(abandoned.status, 200);
    EXPECT_TRUE(abandoned.header("Location").isEmpty());

    sandbox->settings().authorizeMode = AuthorizeMode::Mismatch;
    std::tie(token, secret) = requestToken(Callback);
    const Reply mismatched = authorize(token);
    ASSERT_EQ(mismatched.status, 302);
    const QString returned = redirectQuery(mismatched).queryItemValue("oauth_token");
    EXPECT_FALSE(returned.isEmpty());
    // Mismatch returns a token other than the one requested, together with a verifier. A client
    // must therefore compare the returned token with its own.
    EXPECT_NE(returned, token);
    EXPECT_FALSE(redirectQuery(mismatched).queryItemValue("oauth_verifier").isEmpty());
}

TEST_F(ThreeLegged, CallbacksOffThisMachineAreRefused)
{
    // Builds the request by hand instead of calling requestToken, because that helper expects a
    // 200 and a confirmed callback.
    client->setToken({}, {});
    const QUrl url(sandbox->baseUrl(Host::Rest).toString() + "/oauth/request_token");
    QNetworkRequest request(url);
    request.setRawHeader(
        "Authorization",
        client->authorization("POST", url, {}, {{"oauth_callback", "https://evil.example/cb"}}));
    const Reply reply = SandboxClient::wait(client->network().post(request, QByteArray()));
    // A callback not on the local machine is refused with 403 and error code 415.
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.errorCode(), 415);
}

} // namespace
