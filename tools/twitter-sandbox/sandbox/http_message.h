#pragma once

#include <QByteArray>
#include <QList>

namespace velmorant::sandbox {

struct HttpHeader
{
    QByteArray name;
    QByteArray value;
};

/// Header fields in the order they were added, with their names spelled as given: the server must be
/// able to answer "X-Rate-Limit-Remaining" as well as "x-rate-limit-remaining". Look-ups ignore case.
class HttpHeaders
{
public:
    void add(const QByteArray &name, const QByteArray &value) { m_fields.append({name, value}); }
    /// Replaces every field of that name (in any case) by one field.
    void set(const QByteArray &name, const QByteArray &value);
    void remove(const QByteArray &name);
    bool contains(const QByteArray &name) const;
    /// The first field of that name, or an empty value.
    QByteArray value(const QByteArray &name) const;
    const QList<HttpHeader> &fields() const { return m_fields; }

private:
    QList<HttpHeader> m_fields;
};

struct HttpRequest
{
    QByteArray method;
    QByteArray path; // as sent, still percent-encoded
    QByteArray query; // the text after "?", without it
    QByteArray version;
    HttpHeaders headers;
    QByteArray body;
    /// When its first bytes arrived, on the server's clock (0: unknown). A large body takes a while; the
    /// time the request was signed is compared with its start, not its end.
    qint64 arrivalMsecs = 0;

    /// The media type of the body, lower-cased, without parameters ("multipart/form-data").
    QByteArray mediaType() const;
};

struct HttpResponse
{
    /// How the answer leaves the server: whole, or cut off after half of its body with the connection
    /// closed under it (the client sees fewer bytes than Content-Length announced).
    enum class Delivery { Complete, DropMidBody };

    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    Delivery delivery = Delivery::Complete;
    bool closeConnection = false;

    static HttpResponse withBody(int status, const QByteArray &contentType, const QByteArray &body);
    static QByteArray reasonPhrase(int status);
    /// The status line, the headers (with Content-Length and Connection added) and the body.
    QByteArray serialize(bool keepAlive) const;
};

} // namespace velmorant::sandbox
