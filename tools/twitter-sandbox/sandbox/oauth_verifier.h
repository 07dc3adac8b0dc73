#pragma once

#include "http_message.h"
#include "request_fields.h"

namespace velmorant::sandbox {

class TokenStore;
struct SandboxSettings;

/// Which credentials a route is signed with.
enum class Signing {
    None, // browser pages and pictures
    Consumer, // the request-token step: consumer only
    RequestToken, // the access-token step
    AccessToken, // every REST and upload request
};

enum class SignatureVerdict {
    NotChecked,
    Valid,
    Missing, // no OAuth Authorization header: 400/215
    Malformed, // parameters missing or unsupported: 401/32
    UnknownConsumer, // 401/32
    BadSignature, // 401/32
    UnknownToken, // unknown, used or revoked token: 401/89
    StaleTimestamp, // 401/135
    ReusedNonce, // 401/32
};

struct OAuthCheck
{
    SignatureVerdict verdict = SignatureVerdict::NotChecked;
    QList<FormField> parameters; // the header's oauth_* parameters
    QString consumerKey;
    QString token;
    qint64 userId = 0; // of an access token

    bool isValid() const { return verdict == SignatureVerdict::Valid; }
    QString parameter(const QString &name) const;
    /// The error answer for a failed check.
    HttpResponse failure() const;
};

/// Checks the OAuth 1.0a signature of a request: HMAC-SHA1 over the method, the base URL as the client
/// addressed it (Host header), the query, the header's oauth_* parameters and, for form bodies only,
/// the form fields.
class OAuthVerifier
{
public:
    OAuthVerifier(TokenStore &tokens, const SandboxSettings &settings);

    OAuthCheck verify(const HttpRequest &request, const RequestFields &fields, Signing signing,
                      quint16 localPort, qint64 nowMsecs);

private:
    TokenStore &m_tokens;
    const SandboxSettings &m_settings;
};

} // namespace velmorant::sandbox
