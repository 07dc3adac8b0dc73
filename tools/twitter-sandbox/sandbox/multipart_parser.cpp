/*
 * Splits a multipart body into parts. boundary() takes the boundary parameter from a Content-Type
 * value. parse() walks from delimiter to delimiter, reads each part's disposition name, filename
 * and content type, and takes the bytes between the blank line and the next CRLF-led delimiter as
 * the part's data. Any framing it cannot follow makes the whole parse return none.
 */
#include "multipart_parser.h"

#include <QRegularExpression>

namespace velmorant::sandbox {

QByteArray MultipartParser::boundary(const QByteArray &contentType)
{
    // Accepts a quoted or a bare value: `boundary="a b"` gives "a b", and `boundary=xyz;
    // charset=x` gives "xyz".
    static const QRegularExpression pattern(QStringLiteral("boundary=(?:\"([^\"]+)\"|([^;\\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    return (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toLatin1();
}

namespace {
QString dispositionParameter(const QByteArray &disposition, const char *name)
{
    // The parameter must start the value or follow a ";", so a search for "name" does not match
    // inside "filename".
    const QRegularExpression pattern(
        QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;]*))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(disposition));
    if (!match.hasMatch())
        return {};
    return match.captured(1).isEmpty() ? match.captured(2).trimmed() : match.captured(1);
}
} // namespace

std::optional<QList<MultipartPart>> MultipartParser::parse(const QByteArray &body, const QByteArray &boundary)
{
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Anything before the first delimiter, the preamble, is skipped.
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    QList<MultipartPart> parts;
    while (true) {
        position += delimiter.size();
        // A "--" straight after a delimiter closes the body and returns the parts read so far,
        // which may be none.
        if (body.mid(position, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return std::nullopt;
        // The CRLF before the next delimiter belongs to that delimiter, not to the part's data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        MultipartPart part;
        // Header lines without a colon are skipped, and header names are lower-cased so their case
        // does not matter.
        for (const QByteArray &line : body.mid(position, headEnd - position).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParameter(value, "name");
                part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(std::move(part));
        // Moves to the start of the next delimiter, past its leading CRLF, so the top of the loop
        // can step over it.
        position = next + 2;
    }
}

} // namespace velmorant::sandbox
