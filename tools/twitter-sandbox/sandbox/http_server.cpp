/*
 * Accepts loopback TCP connections and wraps each one in an HttpConnection that is given the
 * server as its parent object. The server keeps guarded pointers to these connections in a list,
 * removes closed ones whenever new connections arrive, and counts over the remaining ones to
 * answer its status queries. close() stops the listener and aborts every connection still in the
 * list.
 */
#include "http_server.h"

#include "http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace velmorant::sandbox {

HttpServer::HttpServer(HttpHandler handler, HttpServerLimits limits, std::shared_ptr<platform::Clock> clock,
                       std::shared_ptr<platform::Scheduler> idleTimers, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_clock(clock ? std::move(clock) : platform::Scheduler::sharedPointer())
    , m_idleTimers(std::move(idleTimers))
{
}

HttpServer::~HttpServer()
{
    close();
}

bool HttpServer::listen(quint16 port)
{
    // Calling listen again while already listening does nothing and reports success.
    if (m_listener && m_listener->isListening())
        return true;
    // The listener is created once and reused after close, so its signal is connected only once.
    if (!m_listener) {
        m_listener = new QTcpServer(this);
        connect(m_listener, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    }
    if (!m_listener->listen(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    // Reads back the port actually bound, which matters when port 0 asked for a free one.
    m_port = m_listener->serverPort();
    return true;
}

void HttpServer::close()
{
    if (m_listener)
        m_listener->close();
    // The member list is emptied before the aborts, so the loop runs over a local copy.
    const QList<QPointer<HttpConnection>> connections = std::exchange(m_connections, {});
    for (const QPointer<HttpConnection> &connection : connections) {
        // A null pointer means the connection object has already been deleted.
        if (connection)
            connection->abort();
    }
}

bool HttpServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

QHostAddress HttpServer::address() const
{
    return m_listener ? m_listener->serverAddress() : QHostAddress();
}

int HttpServer::waitingExchanges() const
{
    int count = 0;
    for (const QPointer<HttpConnection> &connection : m_connections) {
        if (connection && connection->isWaitingForAnswer())
            ++count;
    }
    return count;
}

int HttpServer::openConnections() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const QPointer<HttpConnection> &c) { return !c.isNull() && c->isOpen(); }));
}

qint64 HttpServer::bufferedBytes() const
{
    qint64 bytes = 0;
    for (const QPointer<HttpConnection> &connection : m_connections) {
        if (connection)
            bytes += connection->bufferedBytes();
    }
    return bytes;
}

void HttpServer::acceptPending()
{
    // Dead entries are dropped first so that the limit below counts only open connections.
    m_connections.removeIf([](const QPointer<HttpConnection> &c) { return c.isNull() || !c->isOpen(); });
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        // Connections over the limit are aborted at once and counted as refused.
        if (m_connections.size() >= m_limits.maxConnections) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_accepted;
        m_connections.append(new HttpConnection(socket, this));
    }
}

} // namespace velmorant::sandbox
