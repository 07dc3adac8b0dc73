/*
 * Splits a request into its query fields and, depending on the body's media type, its form fields
 * or its multipart parts. Lookups then search the query first, the form second and the parts last,
 * and return the first match.
 */
#include "request_fields.h"

namespace velmorant::sandbox {

RequestFields RequestFields::read(const HttpRequest &request)
{
    RequestFields fields;
    fields.m_query = PercentEncoding::parseForm(request.query);
    const QByteArray type = request.mediaType();
    // Other body types, such as JSON, give no body fields. A multipart body that fails to split
    // leaves no parts and sets the unreadable flag for the caller to answer.
    if (type == "application/x-www-form-urlencoded") {
        fields.m_form = PercentEncoding::parseForm(request.body);
    } else if (type == "multipart/form-data") {
        const std::optional<QList<MultipartPart>> parts = MultipartParser::parse(
            request.body, MultipartParser::boundary(request.headers.value("Content-Type")));
        if (parts)
            fields.m_parts = *parts;
        else
            fields.m_unreadable = true;
    }
    return fields;
}

std::optional<QByteArray> RequestFields::bytes(const QString &name) const
{
    for (const FormField &field : m_query) {
        if (field.name == name)
            return field.value;
    }
    for (const FormField &field : m_form) {
        if (field.name == name)
            return field.value;
    }
    for (const MultipartPart &part : m_parts) {
        if (part.name == name)
            return part.data;
    }
    return std::nullopt;
}

std::optional<QString> RequestFields::text(const QString &name) const
{
    const std::optional<QByteArray> value = bytes(name);
    if (!value)
        return std::nullopt;
    // A present but empty value gives an empty string, not none, so has() and text() agree.
    return QString::fromUtf8(*value);
}

} // namespace velmorant::sandbox
