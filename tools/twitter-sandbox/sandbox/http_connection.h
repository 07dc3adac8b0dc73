#pragma once

#include "http_request_parser.h"
#include "http_server.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace velmorant::sandbox {

/// One client connection of the HTTP server: parses its requests and writes the answers in order.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);
    ~HttpConnection() override;

    void abort();
    bool isWaitingForAnswer() const;
    bool isOpen() const { return !m_closing; }
    qint64 bufferedBytes() const { return m_parser.bufferedBytes(); }

private:
    friend class HttpExchange;
    void readIncoming();
    void dispatch();
    void deliver(HttpExchange *exchange, const HttpResponse &response);
    void finish();
    /// Starts the idle time-out again: after a request's bytes, and after an answer.
    void restartIdleTimer();
    void stopIdleTimer();
    void idleTimeout();
    void close();

    QTcpSocket *m_socket;
    HttpServer *m_server;
    // The server's, kept here: children outlive the server's members.
    std::shared_ptr<platform::Clock> m_clock;
    std::shared_ptr<platform::Scheduler> m_idleTimers;
    platform::TimerId m_idleTimer = 0;
    QTimer m_realIdleTimer; // without a scheduler
    HttpRequestParser m_parser;
    qint64 m_requestStartMsecs = 0; // when the first bytes of the request being read arrived
    std::shared_ptr<HttpExchange> m_current;
    bool m_dispatching = false;
    bool m_closing = false;
};

} // namespace velmorant::sandbox
