#include "loopback_callback_listener.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace velmorant::platform {

namespace {
// A browser's GET with its headers fits easily; anything larger is not the callback.
constexpr qsizetype MaxRequestBytes = 16 * 1024;

QByteArray page(int status, const QByteArray &reason, const QString &text)
{
    const QByteArray body
        = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Velmorant</title>"
                         "</head><body><p>%1</p></body></html>")
              .arg(text.toHtmlEscaped())
              .toUtf8();
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close"
          "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray redirect(const QUrl &target)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + target.toEncoded()
        + "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}
} // namespace

struct LoopbackCallbackListener::State
{
    QPointer<QTcpServer> server;
    Handler handler;
    QUrl startTarget;

    static void answer(QTcpSocket *socket, const QByteArray &response)
    {
        socket->write(response);
        socket->disconnectFromHost();
    }

    void read(QTcpSocket *socket, const std::shared_ptr<QByteArray> &buffer)
    {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > MaxRequestBytes)
                answer(socket,
                       page(431, "Request Header Fields Too Large", QStringLiteral("Request too large.")));
            return;
        }
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        const QUrl target = requestLine.size() == 3 ? QUrl::fromEncoded(requestLine[1]) : QUrl();
        if (requestLine.value(0) == "GET" && target.path() == StartPath && startTarget.isValid()) {
            answer(socket, redirect(startTarget));
            return;
        }
        if (requestLine.value(0) != "GET" || target.path() != CallbackPath) {
            answer(socket, page(404, "Not Found", QStringLiteral("Not found.")));
            return;
        }
        // A copy: the handler may end the listening, and with it this member, while it runs.
        const Handler current = handler;
        if (!current) {
            answer(socket, page(404, "Not Found", QStringLiteral("This sign-in has ended.")));
            return;
        }
        // Only the awaited callback ends the listening; anything else is answered and ignored, so an
        // early or forged request cannot end a sign-in in progress.
        const Answer result = current(QUrlQuery(target));
        if (!result.accepted) {
            answer(socket, page(400, "Bad Request", result.text));
            return;
        }
        handler = nullptr;
        if (server)
            server->close();
        answer(socket, page(200, "OK", result.text));
    }
};

LoopbackCallbackListener::LoopbackCallbackListener()
    : m_state(std::make_shared<State>())
{
}

LoopbackCallbackListener::~LoopbackCallbackListener()
{
    close();
}

bool LoopbackCallbackListener::listen(quint16 port, Duration idleTimeout, Handler handler)
{
    close();
    auto *server = new QTcpServer;
    // LocalHost, and never the port-only overload: that one would listen on every interface.
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        delete server;
        return false;
    }
    m_state->server = server;
    m_state->handler = std::move(handler);
    std::weak_ptr<State> weak = m_state;
    QObject::connect(server, &QTcpServer::newConnection, server, [server, weak, idleTimeout] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // The socket outlives the server, which may go while the page is still being written; the
            // application takes it over, so one still open when the app quits is closed, not leaked.
            socket->setParent(QCoreApplication::instance());
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A connection that sends nothing, or stops reading, is dropped after the idle time-out.
            auto *idle = new QTimer(socket);
            idle->setSingleShot(true);
            idle->setInterval(idleTimeout);
            QObject::connect(idle, &QTimer::timeout, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
            idle->start();
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, weak, buffer, idle] {
                idle->start();
                if (const std::shared_ptr<State> state = weak.lock())
                    state->read(socket, buffer);
                else
                    socket->abort();
            });
        }
    });
    return true;
}

bool LoopbackCallbackListener::isListening() const
{
    return m_state->server && m_state->server->isListening();
}

QHostAddress LoopbackCallbackListener::address() const
{
    return m_state->server ? m_state->server->serverAddress() : QHostAddress();
}

quint16 LoopbackCallbackListener::port() const
{
    return m_state->server ? m_state->server->serverPort() : 0;
}

QUrl LoopbackCallbackListener::callbackUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(CallbackPath));
}

QUrl LoopbackCallbackListener::startUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(StartPath));
}

void LoopbackCallbackListener::setStartTarget(const QUrl &target)
{
    m_state->startTarget = target;
}

void LoopbackCallbackListener::close()
{
    m_state->handler = nullptr;
    m_state->startTarget = QUrl();
    if (m_state->server) {
        m_state->server->close();
        m_state->server->deleteLater();
        m_state->server = nullptr;
    }
}

} // namespace velmorant::platform
