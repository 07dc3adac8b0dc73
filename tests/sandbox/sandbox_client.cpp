/*
 * Drives the sandbox over real HTTP with Qt's network stack, signs each request with
 * QOAuth1Signature and turns each QNetworkReply into a plain Reply value. get, postForm and
 * sendTampered all go through send. send builds the URL with the sent query, signs the query-free
 * URL over the signed query and form pairs, and blocks in wait until the answer arrives.
 * postMultipart and startGet sign on their own, and startGet leaves the waiting to the caller. The
 * token, the token secret and a nonce counter are the state shared between calls, and
 * oauth_timestamp comes from the sandbox scheduler's clock.
 */
#include "sandbox_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QOAuth1Signature>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmorant::sandbox::test {

namespace {
// Real-time limit in milliseconds for wait and spinUntil; moves of the virtual clock don't count
// toward it.
constexpr int GuardMsecs = 20000;
}

// Case-insensitive, so it finds a header whatever casing the server was switched to. It returns
// the first match, or an empty array when the header is absent, which tests use to check that a
// header was left out.
QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Same search as header, but returns the name exactly as the server spelled it, so the case
// switches can be checked.
QByteArray Reply::headerName(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return {};
}

int Reply::errorCode() const
{
    // Any missing step (a body that isn't JSON, no errors array, an empty array, no code) ends in
    // an undefined value whose toInt() is 0.
    return json().object().value("errors").toArray().at(0).toObject().value("code").toInt();
}

SandboxClient::SandboxClient(TwitterSandbox &sandbox)
    : m_sandbox(sandbox)
{
    // NoProxy keeps requests to the local sandbox from going through any system proxy.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void SandboxClient::setToken(const QString &token, const QString &secret)
{
    m_token = token;
    m_tokenSecret = secret;
}

void SandboxClient::signInAs(qint64 userId)
{
    // The sandbox issues a fresh token for the user, and its strings are stored so later requests
    // sign with them.
    const AccessToken &token = m_sandbox.issueAccessToken(userId);
    setToken(token.token, token.secret);
}

// Percent-encodes each name and value and joins them with & in the given order, without sorting.
// For example, {{"status","a, b"}} becomes "status=a%2C%20b". An empty list gives an empty array.
QByteArray SandboxClient::encodePairs(const Pairs &pairs)
{
    QByteArray out;
    for (const auto &[name, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Builds encoded text and parses it with fromEncoded rather than setting a decoded query, so the
// percent-escapes chosen by encodePairs are kept.
QUrl SandboxClient::url(Host host, const QString &path, const Pairs &query) const
{
    QByteArray text = m_sandbox.baseUrl(host).toEncoded() + path.toUtf8();
    if (!query.isEmpty())
        text += '?' + encodePairs(query);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QByteArray SandboxClient::authorization(const QByteArray &method, const QUrl &baseUrl,
                                        const Pairs &parameters, const Pairs &extra,
                                        const QString &consumerSecret) const
{
    // The oauth_* parameters. QMultiMap keeps them sorted by key, which fixes their order in the
    // header. The nonce counter is mutable so this const method can bump it, giving nonce1, nonce2
    // and so on per client. The timestamp is the scheduler's milliseconds divided by 1000.
    QMultiMap<QString, QVariant> oauth {
        {"oauth_consumer_key", m_sandbox.consumerKey()},
        {"oauth_nonce", QStringLiteral("nonce%1").arg(++m_nonce)},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", QString::number(m_sandbox.scheduler().nowMsecsSinceEpoch() / 1000)},
        {"oauth_version", "1.0"},
    };
    // Without a token, the header carries no oauth_token.
    if (!m_token.isEmpty())
        oauth.insert("oauth_token", m_token);
    // extra entries are both signed and put in the header, unlike parameters, which are only
    // signed.
    for (const auto &[name, value] : extra)
        oauth.insert(name, value);
    // An empty consumerSecret falls back to the sandbox's own. The Custom method lets any method
    // string, such as GET or POST, enter the base string.
    QOAuth1Signature signature(baseUrl,
                               consumerSecret.isEmpty() ? m_sandbox.consumerSecret() : consumerSecret,
                               m_tokenSecret, QOAuth1Signature::HttpRequestMethod::Custom);
    signature.setCustomMethodString(method);
    // The signature covers the oauth_* parameters plus the query and form pairs. Only the oauth_*
    // ones, with the signature added, go into the header.
    QMultiMap<QString, QVariant> all = oauth;
    for (const auto &[name, value] : parameters)
        all.insert(name, value);
    signature.setParameters(all);
    oauth.insert("oauth_signature", QString::fromLatin1(signature.hmacSha1().toBase64()));
    QByteArray header = "OAuth ";
    bool first = true;
    // Each key and value is percent-encoded and quoted, and entries are joined by a comma and a
    // space, e.g. OAuth oauth_consumer_key="…", oauth_nonce="nonce1", ….
    for (auto it = oauth.cbegin(); it != oauth.cend(); ++it) {
        header += (first ? "" : ", ") + QUrl::toPercentEncoding(it.key()) + "=\""
            + QUrl::toPercentEncoding(it.value().toString()) + '"';
        first = false;
    }
    return header;
}

Reply SandboxClient::send(const QByteArray &method, Host host, const QString &path, const Pairs &signedQuery,
                          const Pairs &sentQuery, const Pairs &signedForm, const Pairs &sentForm)
{
    // The URL carries sentQuery, while the signature uses the query-free URL with signedQuery and
    // signedForm. When the signed and sent pairs differ, the request no longer matches its
    // signature.
    QNetworkRequest request(url(host, path, sentQuery));
    request.setRawHeader("Authorization",
                         authorization(method, url(host, path, {}), signedQuery + signedForm));
    QByteArray body;
    // Only POST gets a form body; for any other method, sentForm is dropped.
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        body = encodePairs(sentForm);
    }
    return wait(m_network.sendCustomRequest(request, method, body));
}

Reply SandboxClient::get(Host host, const QString &path, const Pairs &query)
{
    return send("GET", host, path, query, query, {}, {});
}

// Unlike send, this returns the pending reply without waiting. The caller passes it to wait, which
// reads it and schedules its deletion.
QNetworkReply *SandboxClient::startGet(Host host, const QString &path, const Pairs &query)
{
    QNetworkRequest request(url(host, path, query));
    request.setRawHeader("Authorization", authorization("GET", url(host, path, {}), query));
    return m_network.get(request);
}

Reply SandboxClient::postForm(Host host, const QString &path, const Pairs &form, const Pairs &query)
{
    return send("POST", host, path, query, query, form, form);
}

Reply SandboxClient::sendTampered(const QByteArray &method, Host host, const QString &path,
                                  const Pairs &signedQuery, const Pairs &sentQuery, const Pairs &signedForm,
                                  const Pairs &sentForm)
{
    return send(method, host, path, signedQuery, sentQuery, signedForm, sentForm);
}

Reply SandboxClient::postMultipart(Host host, const QString &path, const QList<MultipartField> &fields)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField &field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + field.name.toUtf8() + '"';
        if (field.asFile) {
            disposition += "; filename=\"blob\"";
            part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(field.data);
        multipart->append(part);
    }
    QNetworkRequest request(url(host, path, {}));
    // Multipart fields are not part of the signature.
    request.setRawHeader("Authorization", authorization("POST", url(host, path, {}), {}));
    QNetworkReply *reply = m_network.post(request, multipart);
    // Parenting the multipart to the reply frees it together with the reply.
    multipart->setParent(reply);
    return wait(reply);
}

// Polls the condition, turning the event loop in 5 ms slices so sockets and timers make progress.
// After GuardMsecs of real time, it records a non-fatal failure and returns false; callers wrap it
// in ASSERT_TRUE to stop the test.
bool SandboxClient::spinUntil(const std::function<bool()> &condition)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > GuardMsecs) {
            ADD_FAILURE() << "the condition did not come true";
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A reply that has already finished skips the loop. The guard aborts a stuck reply, which emits
// finished and ends the loop, so an error Reply comes back instead of a hang.
Reply SandboxClient::wait(QNetworkReply *reply)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            ADD_FAILURE() << "no answer from the sandbox";
            reply->abort();
        });
        guard.start(GuardMsecs);
        loop.exec();
    }
    Reply result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After an abort the reply may be closed, and the body is then left empty.
    if (reply->isOpen())
        result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    // deleteLater frees the reply once control returns to the event loop; everything the caller
    // needs has already been copied into result.
    reply->deleteLater();
    return result;
}

} // namespace velmorant::sandbox::test
