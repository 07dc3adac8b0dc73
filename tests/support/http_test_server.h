#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace velmorant::test {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

/// A request as the server received it.
struct HttpTestRequest
{
    QByteArray method;
    QByteArray target; // as sent: the path with its query
    QString path; // decoded
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;

    /// The first header of that name (compared case-insensitively), or an empty value.
    QByteArray header(const QByteArray &name) const;
};

/// How the server answers a request.
struct HttpTestResponse
{
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    /// Real time to wait before answering, for the few tests that need a slow server.
    std::chrono::milliseconds delay {0};
    /// Never answer: the connection stays open until the client gives up or the server goes away.
    bool hang = false;

    static HttpTestResponse json(QByteArray body, int status = 200);
    static HttpTestResponse hanging();
};

/// A small HTTP/1.1 server for tests, listening on 127.0.0.1 only, on a port the system picks. Requests
/// are routed by method and path to a handler; every request is logged. One request per connection (the
/// answer closes it). Plain HTTP, or HTTPS with a fixed self-signed certificate for 127.0.0.1 that no
/// client trusts unless told to (`certificate()`). Lives and answers on the main thread: tests let the
/// event loop run (processEventsUntil) while they wait for an answer.
class HttpTestServer : public QObject
{
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest &)>;
    enum class Transport { plain, tls };

    explicit HttpTestServer(Transport transport = Transport::plain);
    ~HttpTestServer() override;

    bool isListening() const;
    quint16 port() const;
    /// The address of a path (with an optional query) on this server: "http://127.0.0.1:<port>/path".
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    /// Answers requests of this method ("GET") and decoded path ("/config.json") with the handler.
    void route(const QByteArray &method, const QString &path, Handler handler);
    void route(const QByteArray &method, const QString &path, HttpTestResponse response);
    /// The answer to requests that no route takes; 404 with an empty body at first.
    void setFallback(Handler handler);

    const QList<HttpTestRequest> &requests() const { return m_requests; }
    int requestCount(const QString &path) const;

    /// The certificate the TLS transport presents.
    static QSslCertificate certificate();

private:
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpTestRequest &request);

    Transport m_transport;
    QTcpServer *m_server = nullptr;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<HttpTestRequest> m_requests;
};

/// Runs the Qt event loop, and the virtual clock's work that is due now when one is installed, until
/// `done` holds or `timeout` of real time has passed; answers `done()`. For waiting on real sockets and
/// threads, never on a time-out of the app: those run on the virtual clock.
bool processEventsUntil(const std::function<bool()> &done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velmorant::test
