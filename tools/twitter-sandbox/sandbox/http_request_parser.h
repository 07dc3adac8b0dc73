#pragma once

#include "http_message.h"

#include <optional>

namespace velmorant::sandbox {

/// Reads HTTP/1.1 requests from a byte stream: request line, header fields, and a body of exactly
/// Content-Length bytes or in chunks (Transfer-Encoding: chunked). Oversized heads and bodies are refused
/// (a chunked body counts by its decoded bytes, against the same cap as a sized one), so a broken client
/// cannot make the server buffer without bound.
class HttpRequestParser
{
public:
    enum class Failure { None, Malformed, HeadTooLarge, BodyTooLarge, UnsupportedTransferCoding };

    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    /// A chunk's size line, extensions included.
    static constexpr qsizetype MaxChunkLineBytes = 4 * 1024;

    explicit HttpRequestParser(qsizetype maxBodyBytes = 1024 * 1024)
        : m_maxBodyBytes(maxBodyBytes)
    {
    }

    void feed(const QByteArray &bytes) { m_buffer += bytes; }
    /// Whether bytes of a request that is not complete yet are held.
    bool hasPartialRequest() const { return m_pending.has_value() || !m_buffer.isEmpty(); }
    qint64 bufferedBytes() const { return m_buffer.size() + (m_pending ? m_pending->body.size() : 0); }
    /// The next complete request, or none while more bytes are needed or after a failure.
    std::optional<HttpRequest> next();
    Failure failure() const { return m_failure; }
    /// The status that answers the failure.
    int failureStatus() const;

private:
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    bool parseHead(const QByteArray &head);
    /// Reads the framing of a chunked body; true once its last chunk and trailer have arrived.
    bool readChunks();
    bool fail(Failure failure);

    qsizetype m_maxBodyBytes;
    QByteArray m_buffer;
    std::optional<HttpRequest> m_pending; // head read, body still arriving
    qsizetype m_bodyLength = 0;
    bool m_chunked = false;
    ChunkStep m_chunkStep = ChunkStep::Size;
    qsizetype m_chunkLeft = 0;
    qsizetype m_trailerBytes = 0;
    Failure m_failure = Failure::None;
};

} // namespace velmorant::sandbox
