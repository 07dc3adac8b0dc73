#pragma once

#include "http_message.h"
#include "multipart_parser.h"
#include "percent_encoding.h"

#include <optional>

namespace velmorant::sandbox {

/// The parameters of a request: the query, and the body's fields when it is a form or multipart body.
/// A form body's fields take part in the signature; multipart parts do not.
class RequestFields
{
public:
    static RequestFields read(const HttpRequest &request);

    const QList<FormField> &query() const { return m_query; }
    const QList<FormField> &form() const { return m_form; }
    const QList<MultipartPart> &parts() const { return m_parts; }
    /// A multipart body that could not be split.
    bool isBodyUnreadable() const { return m_unreadable; }

    /// The first value of that name, from the query, the form or a multipart part.
    std::optional<QByteArray> bytes(const QString &name) const;
    std::optional<QString> text(const QString &name) const;
    bool has(const QString &name) const { return bytes(name).has_value(); }

private:
    QList<FormField> m_query;
    QList<FormField> m_form;
    QList<MultipartPart> m_parts;
    bool m_unreadable = false;
};

} // namespace velmorant::sandbox
