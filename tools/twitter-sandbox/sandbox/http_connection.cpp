/*
 * Runs one TCP client. Incoming bytes go to the parser, and dispatch hands each complete request
 * to the server's handler, wrapped in an HttpExchange. The exchange's respond returns through
 * deliver, which writes the answer and then either closes or dispatches the next pipelined
 * request. Only one exchange is current at a time, so answers leave in request order. An idle
 * timer, run on the server's scheduler or on a QTimer when there is none, closes a silent
 * connection unless an answer is still owed. finish marks the connection closing and schedules its
 * deletion.
 */
#include "http_connection.h"

#include "api_error.h"

#include <QTcpSocket>

namespace velmorant::sandbox {

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
    , m_clock(server->m_clock)
    , m_idleTimers(server->m_idleTimers)
    , m_parser(server->m_limits.maxBodyBytes)
{
    // The socket becomes a child of this connection and is deleted with it.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this] { readIncoming(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { finish(); });
    m_realIdleTimer.setSingleShot(true);
    connect(&m_realIdleTimer, &QTimer::timeout, this, [this] { idleTimeout(); });
    // Started at once, so a client that connects and sends nothing is still closed.
    restartIdleTimer();
}

HttpConnection::~HttpConnection()
{
    // Cancels any pending scheduler task. The task also holds a QPointer, so it would do nothing
    // after deletion anyway.
    stopIdleTimer();
}

void HttpConnection::stopIdleTimer()
{
    if (m_idleTimer)
        m_idleTimers->cancel(m_idleTimer);
    m_idleTimer = 0;
    m_realIdleTimer.stop();
}

void HttpConnection::abort()
{
    m_socket->abort();
    finish();
}

void HttpConnection::close()
{
    // Setting the flag first makes readIncoming, dispatch and deliver ignore any further work on
    // this connection.
    m_closing = true;
    stopIdleTimer();
    m_socket->disconnectFromHost();
}

void HttpConnection::restartIdleTimer()
{
    stopIdleTimer();
    const platform::Duration timeout = m_server->m_limits.idleTimeout;
    // A zero or negative timeout turns the idle close off.
    if (m_closing || timeout <= platform::Duration::zero())
        return;
    if (!m_idleTimers) {
        m_realIdleTimer.start(std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
        return;
    }
    const QPointer<HttpConnection> self(this);
    m_idleTimer = m_idleTimers->postAfter(timeout, [self] {
        if (self)
            self->idleTimeout();
    });
}

void HttpConnection::idleTimeout()
{
    // The task has already fired, so its id is cleared and stopIdleTimer will not try to cancel
    // it.
    m_idleTimer = 0;
    // A request the server holds (latency, a hang) is the server's wait, not the client's.
    if (m_closing || isWaitingForAnswer())
        return;
    // A 408 is sent only when part of a request has arrived. An idle client that sent nothing is
    // closed without an answer.
    if (m_parser.hasPartialRequest()) {
        m_socket->write(ApiError::httpRefusal(408).serialize(false));
        m_socket->flush();
    }
    close();
}

bool HttpConnection::isWaitingForAnswer() const
{
    return m_current && !m_current->m_answered && !m_closing;
}

void HttpConnection::readIncoming()
{
    if (m_closing)
        return;
    // The start time is taken on the first bytes of a request, not on its later chunks.
    if (!m_parser.hasPartialRequest())
        m_requestStartMsecs = m_clock->nowMsecsSinceEpoch();
    m_parser.feed(m_socket->readAll());
    restartIdleTimer();
    dispatch();
}

void HttpConnection::dispatch()
{
    // The handler may answer synchronously, and deliver then calls dispatch again. That inner call
    // returns here, and the outer loop picks up the next request instead.
    if (m_dispatching)
        return;
    m_dispatching = true;
    // The loop goes on only while each handler answers before returning, because deliver resets
    // m_current.
    while (!m_current && !m_closing) {
        std::optional<HttpRequest> request = m_parser.next();
        if (!request) {
            // A parser failure sends its refusal status and closes the connection. Otherwise the
            // request is only incomplete, and the loop waits for more bytes.
            if (m_parser.failure() != HttpRequestParser::Failure::None) {
                m_socket->write(ApiError::httpRefusal(m_parser.failureStatus()).serialize(false));
                m_socket->flush();
                close();
            }
            break;
        }
        request->arrivalMsecs = m_requestStartMsecs;
        if (m_parser.hasPartialRequest()) // the next one came with it
            m_requestStartMsecs = m_clock->nowMsecsSinceEpoch();
        m_current = std::make_shared<HttpExchange>(std::move(*request), this);
        m_current->m_localPort = m_socket->localPort();
        // This local copy keeps the exchange alive through the handler call even if deliver resets
        // m_current during it.
        const std::shared_ptr<HttpExchange> exchange = m_current;
        m_server->m_handler(exchange);
    }
    m_dispatching = false;
}

void HttpConnection::deliver(HttpExchange *exchange, const HttpResponse &response)
{
    // Answers that arrive after a close, or for an exchange that is not current, are dropped.
    if (m_closing || m_current.get() != exchange)
        return;
    const HttpRequest &request = exchange->request();
    const QByteArray connectionHeader = request.headers.value("Connection").toLower();
    // For example, HTTP/1.0 without "Connection: keep-alive" closes, HTTP/1.1 without a Connection
    // header stays open, and DropMidBody always closes.
    const bool keepAlive = !response.closeConnection && response.delivery == HttpResponse::Delivery::Complete
        && connectionHeader != "close" && (request.version != "HTTP/1.0" || connectionHeader == "keep-alive");
    QByteArray bytes = response.serialize(keepAlive);
    if (response.delivery == HttpResponse::Delivery::DropMidBody)
        bytes.chop(response.body.size() - response.body.size() / 2);
    m_socket->write(bytes);
    // Out at once: a client that half-closed after its request makes the socket close as soon as its end
    // is read, and what still waits in the socket's buffer then would be lost.
    m_socket->flush();
    m_current.reset();
    if (!keepAlive) {
        close();
        return;
    }
    restartIdleTimer();
    dispatch();
}

void HttpConnection::finish()
{
    m_closing = true;
    m_current.reset();
    // deleteLater waits for the event loop, so callers still on the stack, such as abort or
    // deliver, can return first.
    deleteLater();
}

HttpExchange::HttpExchange(HttpRequest request, HttpConnection *connection)
    : m_request(std::move(request))
    , m_connection(connection)
{
}

void HttpExchange::respond(HttpResponse response)
{
    // Only the first respond counts, and later calls are ignored.
    if (m_answered)
        return;
    m_answered = true;
    if (m_connection)
        m_connection->deliver(this, response);
}

bool HttpExchange::isWaiting() const
{
    return !m_answered && m_connection && m_connection->isWaitingForAnswer();
}

} // namespace velmorant::sandbox
