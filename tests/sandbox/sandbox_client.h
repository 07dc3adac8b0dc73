#pragma once

#include "sandbox/twitter_sandbox.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <functional>

namespace velmorant::sandbox::test {

using Pairs = QList<std::pair<QString, QString>>;

/// What came back over the wire.
struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const;
    /// The raw header name as sent (to check its spelling).
    QByteArray headerName(const QByteArray &name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    /// {"errors":[{"code":N}]} -> N, or 0.
    int errorCode() const;
};

struct MultipartField
{
    QString name;
    QByteArray data;
    bool asFile = false; // with a file name and application/octet-stream, as media uploads send it
};

/// A client of the sandbox over real HTTP on 127.0.0.1: signs with Qt's own OAuth 1.0a signature
/// (QOAuth1Signature), so the server's verification is checked against an independent implementation.
class SandboxClient
{
public:
    explicit SandboxClient(TwitterSandbox &sandbox);

    void setToken(const QString &token, const QString &secret);
    /// Signs in as the user with a fresh access token.
    void signInAs(qint64 userId);

    Reply get(Host host, const QString &path, const Pairs &query = {});
    Reply postForm(Host host, const QString &path, const Pairs &form, const Pairs &query = {});
    Reply postMultipart(Host host, const QString &path, const QList<MultipartField> &fields);
    /// A request signed over `signedQuery`/`signedForm` but carrying `sentQuery`/`sentForm`: a tampered one.
    Reply sendTampered(const QByteArray &method, Host host, const QString &path, const Pairs &signedQuery,
                       const Pairs &sentQuery, const Pairs &signedForm, const Pairs &sentForm);
    /// Starts a GET and returns at once; finish it with `wait`.
    QNetworkReply *startGet(Host host, const QString &path, const Pairs &query = {});

    /// The Authorization header for a request; `extra` adds oauth_* parameters (callback, verifier).
    QByteArray authorization(const QByteArray &method, const QUrl &baseUrl, const Pairs &parameters,
                             const Pairs &extra = {}, const QString &consumerSecret = {}) const;
    QNetworkAccessManager &network() { return m_network; }

    static QByteArray encodePairs(const Pairs &pairs);
    static Reply wait(QNetworkReply *reply);
    /// Runs the event loop until the condition holds (or a generous real-time guard fails the test).
    static bool spinUntil(const std::function<bool()> &condition);

private:
    QUrl url(Host host, const QString &path, const Pairs &query) const;
    Reply send(const QByteArray &method, Host host, const QString &path, const Pairs &signedQuery,
               const Pairs &sentQuery, const Pairs &signedForm, const Pairs &sentForm);

    TwitterSandbox &m_sandbox;
    QNetworkAccessManager m_network;
    QString m_token;
    QString m_tokenSecret;
    mutable quint64 m_nonce = 0;
};

} // namespace velmorant::sandbox::test
