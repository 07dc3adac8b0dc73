#include "http_test_server.h"

#include "virtual_scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace velmorant::test {

namespace {
// Self-signed for 127.0.0.1 and localhost, valid 2020-2120; made for these tests only.
constexpr char CertificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQGgAwIBAgIUOKOd05nGfqVlmD+FigbdoazGSKUwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTIwMDEwMTAwMDAwMFoYDzIxMjAwMTAx
MDAwMDAwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARFdF35+a8ydBsphf+pB7UcmIQzbY8eRlyaaEJVHHSYWVZRNazclyrq
llwjBG6IZd6eLmfMaaSwB9lWS+K1oKztoy8wLTAaBgNVHREEEzARhwR/AAABggls
b2NhbGhvc3QwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEA9J6S
f1etvTJnAMU+rXB1OFy388hSy8rpYP1Yp0C1gxsCIQDzT4nt/kIAt5VZQ5ww7AoM
1K45dBoXcEjIXWAuho9nBQ==
-----END CERTIFICATE-----
)";
constexpr char PrivateKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgvheZA9TBhsvlUfRn
Tfkbpepz1fRXDc7v0MfLMoFVubShRANCAARFdF35+a8ydBsphf+pB7UcmIQzbY8e
RlyaaEJVHHSYWVZRNazclyrqllwjBG6IZd6eLmfMaaSwB9lWS+K1oKzt
-----END PRIVATE KEY-----
)";

constexpr qsizetype MaxHeaderBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Per connection: the bytes of a request not yet complete, and whether it has been answered.
const char *const IncomingProperty = "velmorantIncoming";
const char *const AnsweredProperty = "velmorantAnswered";

// Parses a complete request from the buffer, or none while more bytes are needed.
std::optional<HttpTestRequest> parseRequest(const QByteArray &buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpTestRequest request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const QUrl url = QUrl::fromEncoded(request.target);
    request.path = url.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(url);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append(std::make_pair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < contentLength)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, contentLength);
    return request;
}
} // namespace

QByteArray HttpTestRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpTestResponse HttpTestResponse::json(QByteArray body, int status)
{
    HttpTestResponse response;
    response.status = status;
    response.headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body = std::move(body);
    return response;
}

HttpTestResponse HttpTestResponse::hanging()
{
    HttpTestResponse response;
    response.hang = true;
    return response;
}

HttpTestServer::HttpTestServer(Transport transport)
    : m_transport(transport)
    , m_fallback([](const HttpTestRequest &) {
        HttpTestResponse response;
        response.status = 404;
        return response;
    })
{
    if (transport == Transport::tls) {
        auto *server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(QByteArray(PrivateKeyPem), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients need no certificate
        server->setSslConfiguration(configuration);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::accept);
    m_server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

HttpTestServer::~HttpTestServer()
{
    // Hanging connections end here, so a client still waiting sees the connection close. The server stops
    // listening first: a client retries a request whose connection closed before any answer, and a retry
    // that reached a listening socket about to go would wait in its backlog, accepted by no one.
    m_server->close();
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

bool HttpTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

QUrl HttpTestServer::url(const QString &pathAndQuery) const
{
    const QString scheme = m_transport == Transport::tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(pathAndQuery));
}

void HttpTestServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.append(Route {method, path, std::move(handler)});
}

void HttpTestServer::route(const QByteArray &method, const QString &path, HttpTestResponse response)
{
    route(method, path, [response](const HttpTestRequest &) { return response; });
}

void HttpTestServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

int HttpTestServer::requestCount(const QString &path) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const HttpTestRequest &request) { return request.path == path; }));
}

QSslCertificate HttpTestServer::certificate()
{
    return QSslCertificate(QByteArray(CertificatePem), QSsl::Pem);
}

void HttpTestServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty(IncomingProperty, QVariant::fromValue(QByteArray()));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void HttpTestServer::readFrom(QTcpSocket *socket)
{
    if (socket->property(AnsweredProperty).toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property(IncomingProperty).toByteArray() + socket->readAll();
    if (buffer.size() > MaxHeaderBytes && buffer.indexOf("\r\n\r\n") < 0) {
        socket->abort();
        return;
    }
    const std::optional<HttpTestRequest> request = parseRequest(buffer);
    if (!request) {
        socket->setProperty(IncomingProperty, buffer);
        return;
    }
    socket->setProperty(AnsweredProperty, true);
    m_requests.append(*request);
    answer(socket, *request);
}

void HttpTestServer::answer(QTcpSocket *socket, const HttpTestRequest &request)
{
    Handler handler = m_fallback;
    for (const Route &route : std::as_const(m_routes)) {
        if (route.method == request.method && route.path == request.path) {
            handler = route.handler;
            break;
        }
    }
    const HttpTestResponse response = handler(request);
    if (response.hang)
        return;
    QByteArray bytes
        = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    bytes += response.body;
    auto write = [socket = QPointer<QTcpSocket>(socket), bytes] {
        if (!socket)
            return;
        socket->write(bytes);
        socket->disconnectFromHost();
    };
    if (response.delay > std::chrono::milliseconds(0))
        QTimer::singleShot(response.delay, socket, write);
    else
        write();
}

bool processEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // A short nested loop waits for socket and thread events without spinning.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto *clock = dynamic_cast<VirtualScheduler *>(&platform::Scheduler::shared()))
            clock->runPending();
    }
    return true;
}

} // namespace velmorant::test
