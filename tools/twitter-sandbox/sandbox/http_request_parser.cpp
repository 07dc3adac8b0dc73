#include "http_request_parser.h"

namespace velmorant::sandbox {

std::optional<HttpRequest> HttpRequestParser::next()
{
    if (m_failure != Failure::None)
        return std::nullopt;
    if (!m_pending) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > MaxHeadBytes)
                m_failure = Failure::HeadTooLarge;
            return std::nullopt;
        }
        if (end > MaxHeadBytes) {
            m_failure = Failure::HeadTooLarge;
            return std::nullopt;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        if (!parseHead(head))
            return std::nullopt;
    }
    if (m_buffer.size() < m_bodyLength)
        return std::nullopt;
    HttpRequest request = std::move(*m_pending);
    m_pending.reset();
    request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_bodyLength = 0;
    return request;
}

bool HttpRequestParser::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || requestLine[1].isEmpty()) {
        m_failure = Failure::Malformed;
        return false;
    }
    HttpRequest request;
    request.method = requestLine[0];
    request.version = requestLine[2];
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            m_failure = Failure::Malformed;
            return false;
        }
        request.headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (!request.headers.value("Transfer-Encoding").isEmpty()) {
        m_failure = Failure::ChunkedBody;
        return false;
    }
    const QByteArray length = request.headers.value("Content-Length");
    bool ok = true;
    const qint64 bodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || bodyLength < 0) {
        m_failure = Failure::Malformed;
        return false;
    }
    if (bodyLength > m_maxBodyBytes) {
        m_failure = Failure::BodyTooLarge;
        return false;
    }
    m_bodyLength = bodyLength;
    m_pending = std::move(request);
    return true;
}

int HttpRequestParser::failureStatus() const
{
    switch (m_failure) {
    case Failure::None:
        return 0;
    case Failure::Malformed:
        return 400;
    case Failure::HeadTooLarge:
        return 431;
    case Failure::BodyTooLarge:
        return 413;
    case Failure::ChunkedBody:
        return 411;
    }
    return 400;
}

} // namespace velmorant::sandbox
