#include "http_message.h"

#include <algorithm>

namespace velmorant::sandbox {

namespace {
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    // Removes every field with this name in any case, then appends one, so the field moves to the
    // end of the order.
    remove(name);
    add(name, value);
}

void HttpHeaders::remove(const QByteArray &name)
{
    m_fields.removeIf([&](const HttpHeader &h) { return sameName(h.name, name); });
}

bool HttpHeaders::contains(const QByteArray &name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [&](const HttpHeader &h) { return sameName(h.name, name); });
}

QByteArray HttpHeaders::value(const QByteArray &name) const
{
    // The first match wins, and later fields with the same name are ignored.
    for (const HttpHeader &h : m_fields) {
        if (sameName(h.name, name))
            return h.value;
    }
    return {};
}

QByteArray HttpRequest::mediaType() const
{
    QByteArray type = headers.value("Content-Type");
    // For example, "Multipart/Form-Data; boundary=x" becomes "multipart/form-data".
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

HttpResponse HttpResponse::withBody(int status, const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    // An empty content type adds no header at all.
    if (!contentType.isEmpty())
        response.headers.add("content-type", contentType);
    response.body = body;
    return response;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        // An unlisted status gets a generic phrase. For example, 299 gives "OK" and 418 gives
        // "Error".
        return status < 400 ? "OK" : "Error";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    // The status line always says HTTP/1.1, whatever version the request used.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const HttpHeader &h : headers.fields()) {
        // Any Content-Length or Connection fields the caller set are dropped, so each appears
        // exactly once, computed from the body and from keepAlive.
        if (sameName(h.name, "Content-Length") || sameName(h.name, "Connection"))
            continue;
        out += h.name + ": " + h.value + "\r\n";
    }
    // The length is the full body's, so an answer cut later by DropMidBody still announces the
    // whole size.
    out += "content-length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "connection: keep-alive\r\n" : "connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace velmorant::sandbox
