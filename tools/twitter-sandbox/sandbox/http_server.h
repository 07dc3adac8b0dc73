#pragma once

#include "http_message.h"
#include "platform/dispatch/scheduler.h"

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

/// What one server holds at most, so that slow or broken clients cannot exhaust it.
struct HttpServerLimits
{
    /// Connections open at once; more are closed as they arrive.
    int maxConnections = 128;
    /// The largest request body; a larger Content-Length is answered 413 before the body is read, a chunked
    /// body as soon as its chunks add up to more.
    qsizetype maxBodyBytes = 1024 * 1024;
    /// A connection that sends nothing for this long while it is owed no answer is closed (with 408 when
    /// it left a request unfinished).
    platform::Duration idleTimeout = std::chrono::seconds(60);
};

/// A minimal HTTP/1.1 server on the loopback interface only: keep-alive, requests on one connection
/// answered in order, bodies by Content-Length or in chunks, within the limits. A request it cannot take
/// is refused with its status and the interface's JSON error body, and its connection closed. Serves on
/// the thread that owns it.
class HttpServer : public QObject
{
public:
    /// Requests are stamped with their arrival on `clock` (none: the app's scheduler). Idle time-outs run
    /// on `idleTimers` if given, else on real-time timers: a virtual clock that a test moves on quickly
    /// would close connections that are idle in simulated time only, racing the client's next request.
    explicit HttpServer(HttpHandler handler, HttpServerLimits limits = {},
                        std::shared_ptr<platform::Clock> clock = {},
                        std::shared_ptr<platform::Scheduler> idleTimers = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    const HttpServerLimits &limits() const { return m_limits; }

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
    /// Connections closed on arrival because the server held as many as it may.
    qint64 refusedConnections() const { return m_refused; }
    int openConnections() const;
    /// Bytes of unfinished requests held over all connections.
    qint64 bufferedBytes() const;

private:
    friend class HttpConnection;
    void acceptPending();

    HttpHandler m_handler;
    HttpServerLimits m_limits;
    std::shared_ptr<platform::Clock> m_clock;
    std::shared_ptr<platform::Scheduler> m_idleTimers;
    QTcpServer *m_listener = nullptr;
    quint16 m_port = 0;
    qint64 m_accepted = 0;
    qint64 m_refused = 0;
    QList<QPointer<HttpConnection>> m_connections;
};

} // namespace velmorant::sandbox
