/*
 * Turns bytes fed into a buffer into complete HTTP requests, one per call to next(). next() waits
 * for the blank line that ends the head and hands the head to parseHead, which builds a pending
 * request and chooses the framing. It then takes the body either by Content-Length or through
 * readChunks. The pending request, body length, chunk step, bytes left in the chunk and trailer
 * count all survive between calls, so a body can arrive over many feeds. Once a failure is
 * recorded, every later next() returns none, and failureStatus turns that failure into a status
 * code.
 */
#include "http_request_parser.h"

#include <algorithm>
#include <cctype>

namespace velmorant::sandbox {

namespace {
/// The transfer codings of every Transfer-Encoding field, in order, lower-cased.
QList<QByteArray> transferCodings(const HttpHeaders &headers)
{
    // Gathers codings across every Transfer-Encoding field, so "gzip, Chunked" gives ["gzip",
    // "chunked"]; empty entries such as those from ",," are dropped.
    QList<QByteArray> codings;
    for (const HttpHeader &field : headers.fields()) {
        if (field.name.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &coding : field.value.split(',')) {
            const QByteArray name = coding.trimmed().toLower();
            if (!name.isEmpty())
                codings.append(name);
        }
    }
    return codings;
}

/// A chunk size: hexadecimal digits, extensions after ";" ignored; none when unreadable or absurd.
std::optional<qsizetype> chunkSize(const QByteArray &line)
{
    const qsizetype semicolon = line.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    // Fifteen hex digits fit in 60 bits, so the conversion below cannot overflow a qlonglong.
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qlonglong size = digits.toLongLong(&ok, 16);
    // The digit check refuses a sign, as in "-1", which the conversion would otherwise turn into a
    // negative size; only bare digits such as "1a" (26) pass.
    const bool hex
        = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
    if (!ok || !hex)
        return std::nullopt;
    return qsizetype(size);
}
} // namespace

// Returns false so that a bool method can record the failure and return in one statement.
bool HttpRequestParser::fail(Failure failure)
{
    m_failure = failure;
    return false;
}

std::optional<HttpRequest> HttpRequestParser::next()
{
    if (m_failure != Failure::None)
        return std::nullopt;
    // A pending request means its head is already parsed and only its body is still arriving.
    if (!m_pending) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // With no blank line yet and more than MaxHeadBytes buffered, the head can no longer
            // fit.
            if (m_buffer.size() > MaxHeadBytes)
                m_failure = Failure::HeadTooLarge;
            return std::nullopt;
        }
        if (end > MaxHeadBytes) {
            m_failure = Failure::HeadTooLarge;
            return std::nullopt;
        }
        const QByteArray head = m_buffer.left(end);
        // Drops the head and its 4-byte terminator, which leaves the body's first byte at the
        // front of the buffer.
        m_buffer.remove(0, end + 4);
        if (!parseHead(head))
            return std::nullopt;
    }
    if (m_chunked) {
        if (!readChunks())
            return std::nullopt;
    } else {
        // Without Content-Length the length is 0, so the request completes at once; bytes after
        // the body stay buffered for the next request.
        if (m_buffer.size() < m_bodyLength)
            return std::nullopt;
        m_pending->body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
    }
    // Clears the per-request state so the next call starts by parsing a new head.
    HttpRequest request = std::move(*m_pending);
    m_pending.reset();
    m_bodyLength = 0;
    m_chunked = false;
    return request;
}

bool HttpRequestParser::readChunks()
{
    // Consumed bytes are dropped once at the end: a buffer holding many small chunks is not moved per chunk.
    qsizetype at = 0;
    // Every return passes through here, so bytes already handled are removed, while an incomplete
    // line beyond `at` stays buffered for the next call.
    const auto consumed = [this, &at](bool result) {
        m_buffer.remove(0, at);
        return result;
    };
    QByteArray &body = m_pending->body;
    for (;;) {
        switch (m_chunkStep) {
        case ChunkStep::Size: {
            const qsizetype end = m_buffer.indexOf("\r\n", at);
            if (end < 0)
                return consumed(m_buffer.size() - at > MaxChunkLineBytes ? fail(Failure::Malformed) : false);
            const std::optional<qsizetype> size = chunkSize(m_buffer.mid(at, end - at));
            if (end - at > MaxChunkLineBytes || !size)
                return consumed(fail(Failure::Malformed));
            at = end + 2;
            // Compares against the room left instead of adding to the body size, which avoids
            // overflow; with a 1 MiB cap and 1,048,000 bytes read, a chunk of 600 exceeds the 576
            // left.
            if (*size > m_maxBodyBytes - body.size())
                return consumed(fail(Failure::BodyTooLarge));
            m_chunkLeft = *size;
            // A zero-size chunk ends the data, and trailer lines follow it.
            m_chunkStep = *size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            break;
        }
        case ChunkStep::Data: {
            // Takes whatever part of the chunk has arrived; m_chunkLeft carries the rest into
            // later calls.
            const qsizetype taken = std::min(m_chunkLeft, m_buffer.size() - at);
            body.append(m_buffer.constData() + at, taken);
            at += taken;
            m_chunkLeft -= taken;
            if (m_chunkLeft > 0)
                return consumed(false);
            m_chunkStep = ChunkStep::DataEnd;
            break;
        }
        case ChunkStep::DataEnd:
            // Both bytes of the CRLF after the data must have arrived before they can be checked.
            if (m_buffer.size() - at < 2)
                return consumed(false);
            if (m_buffer[at] != '\r' || m_buffer[at + 1] != '\n')
                return consumed(fail(Failure::Malformed));
            at += 2;
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailer: {
            // Trailer fields are read and dropped: nothing here needs them.
            const qsizetype end = m_buffer.indexOf("\r\n", at);
            // The length counts the CRLF; an unfinished line counts what is buffered so far, so an
            // endless trailer line is still caught.
            const qsizetype line = end < 0 ? m_buffer.size() - at : end + 2 - at;
            if (m_trailerBytes + line > MaxHeadBytes)
                return consumed(fail(Failure::HeadTooLarge));
            if (end < 0)
                return consumed(false);
            m_trailerBytes += line;
            at = end + 2;
            // A line of exactly 2 bytes is the empty line that ends the trailer, and with it the
            // whole body.
            if (line == 2) {
                m_chunkStep = ChunkStep::Size;
                m_trailerBytes = 0;
                return consumed(true);
            }
            break;
        }
        }
    }
}

bool HttpRequestParser::parseHead(const QByteArray &head)
{
    // Lines are split on LF alone; the trimming below removes the CR, so CRLF and bare LF heads
    // both parse.
    const QList<QByteArray> lines = head.split('\n');
    // A double space yields an empty part and a count of four, which is refused as malformed.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || requestLine[1].isEmpty())
        return fail(Failure::Malformed);
    HttpRequest request;
    request.method = requestLine[0];
    request.version = requestLine[2];
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // For example, "/a?b=1" gives path "/a" and query "b=1".
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A colon at index 0 means an empty field name.
        if (colon <= 0)
            return fail(Failure::Malformed);
        request.headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    const QList<QByteArray> codings = transferCodings(request.headers);
    if (request.headers.contains("Transfer-Encoding")) {
        // A length given twice over is how requests are smuggled past a proxy: refused, not guessed at.
        // HTTP/1.0 has no chunks, and without "chunked" last the body's end cannot be known.
        if (request.headers.contains("Content-Length") || request.version == "HTTP/1.0" || codings.isEmpty()
            || codings.last() != "chunked")
            return fail(Failure::Malformed);
        // Only plain "chunked" is decoded; "gzip, chunked" is answered 501.
        if (codings.size() > 1)
            return fail(Failure::UnsupportedTransferCoding);
        m_chunked = true;
        m_chunkStep = ChunkStep::Size;
        m_pending = std::move(request);
        return true;
    }
    const QByteArray length = request.headers.value("Content-Length");
    bool ok = true;
    // A missing Content-Length means an empty body; a value such as "12abc" fails the conversion.
    const qint64 bodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || bodyLength < 0)
        return fail(Failure::Malformed);
    if (bodyLength > m_maxBodyBytes)
        return fail(Failure::BodyTooLarge);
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
    case Failure::UnsupportedTransferCoding:
        return 501;
    }
    // Reached only for a value outside the listed enumerators.
    return 400;
}

} // namespace velmorant::sandbox
