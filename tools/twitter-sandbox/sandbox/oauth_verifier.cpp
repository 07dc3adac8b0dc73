/*
 * Checks OAuth 1.0a signed requests and turns failures into API errors. verify runs a fixed
 * sequence and records the first failure as the verdict. It parses the Authorization header and
 * requires the mandatory oauth_* parameters. It then looks up the consumer secret and, depending
 * on Signing, a request-token or access-token secret in TokenStore, and recomputes the signature.
 * Last come the optional timestamp and nonce checks. The returned OAuthCheck also carries the
 * parameters, consumer key, token and, for access tokens, the user id, which the endpoints read
 * afterwards.
 */
#include "oauth_verifier.h"

#include "api_error.h"
#include "oauth_signature.h"
#include "sandbox_settings.h"
#include "token_store.h"

namespace velmorant::sandbox {

namespace {
constexpr qint64 TimestampToleranceSecs = 300;
}

QString OAuthCheck::parameter(const QString &name) const
{
    // The first field whose name matches exactly wins, later duplicates are ignored, and an absent
    // name gives an empty string.
    for (const FormField &field : parameters) {
        if (field.name == name)
            return field.text();
    }
    return {};
}

HttpResponse OAuthCheck::failure() const
{
    switch (verdict) {
    case SignatureVerdict::Missing:
        return ApiError::badAuthenticationData();
    case SignatureVerdict::UnknownToken:
        return ApiError::invalidToken();
    case SignatureVerdict::StaleTimestamp:
        return ApiError::timestampOutOfBounds();
    // Malformed, UnknownConsumer, BadSignature and ReusedNonce all land here, as would NotChecked
    // or Valid.
    default:
        return ApiError::couldNotAuthenticate();
    }
}

OAuthVerifier::OAuthVerifier(TokenStore &tokens, const SandboxSettings &settings)
    : m_tokens(tokens)
    , m_settings(settings)
{
}

OAuthCheck OAuthVerifier::verify(const HttpRequest &request, const RequestFields &fields, Signing signing,
                                 quint16 localPort, qint64 nowMsecs)
{
    OAuthCheck check;
    const std::optional<QList<FormField>> header
        = OAuthSignature::parseAuthorization(request.headers.value("Authorization"));
    if (!header) {
        check.verdict = SignatureVerdict::Missing;
        return check;
    }
    check.parameters = *header;
    check.consumerKey = check.parameter("oauth_consumer_key");
    // The token may be empty. Only the RequestToken and AccessToken signing levels look it up.
    check.token = check.parameter("oauth_token");
    if (check.consumerKey.isEmpty()) {
        check.verdict = SignatureVerdict::Missing;
        return check;
    }
    const QString version = check.parameter("oauth_version");
    // oauth_version may be left out, but when present it must be exactly "1.0".
    if (check.parameter("oauth_signature_method") != "HMAC-SHA1" || (!version.isEmpty() && version != "1.0")
        || check.parameter("oauth_signature").isEmpty() || check.parameter("oauth_nonce").isEmpty()
        || check.parameter("oauth_timestamp").isEmpty()) {
        check.verdict = SignatureVerdict::Malformed;
        return check;
    }
    const std::optional<QString> consumerSecret = m_tokens.consumerSecret(check.consumerKey);
    if (!consumerSecret) {
        check.verdict = SignatureVerdict::UnknownConsumer;
        return check;
    }

    // With Signing::None or Consumer the token secret stays empty, so the signing key is the
    // consumer secret followed by "&".
    QString tokenSecret;
    if (signing == Signing::RequestToken) {
        const RequestToken *token = m_tokens.requestToken(check.token);
        // Only a Used request token is refused here. An Issued or Denied one passes, and
        // accessToken's own state check rejects it later.
        if (!token || token->consumerKey != check.consumerKey || token->state == RequestToken::State::Used) {
            check.verdict = SignatureVerdict::UnknownToken;
            return check;
        }
        tokenSecret = token->secret;
    } else if (signing == Signing::AccessToken) {
        const AccessToken *token = m_tokens.accessToken(check.token);
        if (!token || token->revoked || token->consumerKey != check.consumerKey) {
            check.verdict = SignatureVerdict::UnknownToken;
            return check;
        }
        tokenSecret = token->secret;
        check.userId = token->userId;
    }

    // The signed set is the query, the header's parameters without oauth_signature and realm, and
    // the form fields. Their order here is irrelevant because baseString sorts them.
    QList<FormField> signed_ = fields.query();
    for (const FormField &field : std::as_const(check.parameters)) {
        if (field.name != "oauth_signature" && field.name != "realm")
            signed_.append(field);
    }
    signed_.append(fields.form()); // empty unless the body is a form
    QByteArray host = request.headers.value("Host");
    if (host.isEmpty())
        host = "127.0.0.1:" + QByteArray::number(localPort);
    const QByteArray base = OAuthSignature::baseString(
        request.method, OAuthSignature::baseUrl("http", host, request.path), signed_);
    const QByteArray expected = OAuthSignature::sign(base, *consumerSecret, tokenSecret);
    if (!OAuthSignature::equalSignatures(expected, check.parameter("oauth_signature").toLatin1())) {
        check.verdict = SignatureVerdict::BadSignature;
        return check;
    }
    if (m_settings.checkTimestamps) {
        bool ok = false;
        const qint64 timestamp = check.parameter("oauth_timestamp").toLongLong(&ok);
        // A recorded arrival time takes precedence over nowMsecs. Example: timestamp 1000 and
        // arrival 1301000 ms give 1301 s, which is 301 s apart and beyond the 300 s tolerance, so
        // the verdict is StaleTimestamp.
        const qint64 arrival = request.arrivalMsecs > 0 ? request.arrivalMsecs : nowMsecs;
        if (!ok || std::abs(timestamp - arrival / 1000) > TimestampToleranceSecs) {
            check.verdict = SignatureVerdict::StaleTimestamp;
            return check;
        }
    }
    // Nonces are checked last, so a request failing any earlier check does not use up its nonce.
    // Each nonce is remembered per consumer and token for 600000 ms, the full width of the ±300 s
    // timestamp window.
    if (m_settings.checkNonces
        && !m_tokens.rememberNonce(check.consumerKey, check.token, check.parameter("oauth_nonce"), nowMsecs,
                                   2 * TimestampToleranceSecs * 1000)) {
        check.verdict = SignatureVerdict::ReusedNonce;
        return check;
    }
    check.verdict = SignatureVerdict::Valid;
    return check;
}

} // namespace velmorant::sandbox
