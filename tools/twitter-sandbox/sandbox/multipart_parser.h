#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

struct MultipartPart
{
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

/// Splits a multipart/form-data body into its parts.
class MultipartParser
{
public:
    /// The boundary named by a Content-Type header, or empty when it names none.
    static QByteArray boundary(const QByteArray &contentType);
    /// The parts, or none when the body does not follow the format.
    static std::optional<QList<MultipartPart>> parse(const QByteArray &body, const QByteArray &boundary);
};

} // namespace velmorant::sandbox
