#pragma once

#include "http_message.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTcpServer;

namespace velmorant::sandbox {

class HttpConnection;

/// One request waiting for its answer. The handler may answer at once or later (latency), or never (a
/// hang); an answer to a connection that has gone away is dropped.
class HttpExchange
{
public:
    HttpExchange(HttpRequest request, HttpConnection *connection);

    const HttpRequest &request() const { return m_request; }
    quint16 localPort() const { return m_localPort; }
    void respond(HttpResponse response);
    bool isAnswered() const { return m_answered; }
    /// Whether the client is still connected and waiting.
    bool isWaiting() const;

private:
    friend class HttpConnection;
    HttpRequest m_request;
    QPointer<HttpConnection> m_connection;
    quint16 m_localPort = 0;
    bool m_answered = false;
};

using HttpHandler = std::function<void(const std::shared_ptr<HttpExchange> &)>;

/// A minimal HTTP/1.1 server on the loopback interface only: keep-alive, requests on one connection
/// answered in order, bodies by Content-Length. Serves on the thread that owns it.
class HttpServer : public QObject
{
public:
    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    /// Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    /// Stops listening and drops every open connection, so new connections are refused.
    void close();
    bool isListening() const;
    quint16 port() const { return m_port; }
    QHostAddress address() const;
    /// Requests handed to the handler and not answered while their client still waits.
    int waitingExchanges() const;
    qint64 acceptedConnections() const { return m_accepted; }

private:
    friend class HttpConnection;
    void acceptPending();

    HttpHandler m_handler;
    QTcpServer *m_listener = nullptr;
    quint16 m_port = 0;
    qint64 m_accepted = 0;
    QList<QPointer<HttpConnection>> m_connections;
};

} // namespace velmorant::sandbox
