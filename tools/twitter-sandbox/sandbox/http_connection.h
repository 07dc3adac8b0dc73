#pragma once

#include "http_request_parser.h"
#include "http_server.h"

#include <QObject>

class QTcpSocket;

namespace velmorant::sandbox {

/// One client connection of the HTTP server: parses its requests and writes the answers in order.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);

    void abort();
    bool isWaitingForAnswer() const;

private:
    friend class HttpExchange;
    void readIncoming();
    void dispatch();
    void deliver(HttpExchange *exchange, const HttpResponse &response);
    void finish();

    QTcpSocket *m_socket;
    HttpServer *m_server;
    HttpRequestParser m_parser;
    std::shared_ptr<HttpExchange> m_current;
    bool m_dispatching = false;
    bool m_closing = false;
};

} // namespace velmorant::sandbox
