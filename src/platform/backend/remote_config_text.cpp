/*
 * Turns a QVariant into the text a configuration value is kept as, choosing the form by the
 * variant's type id.
 */
#include "remote_config_text.h"

#include <QJsonDocument>
#include <QLocale>

namespace velmorant::platform::RemoteConfigText {

std::optional<QString> fromVariant(const QVariant &value)
{
    // A variant with no value, or holding nullptr, has no text.
    if (value.isNull() || value.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // The shortest form that reads back as the same double: 0.1 gives "0.1" and 3.0 gives "3".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        // Lists and maps become compact JSON; a map {a: 1} gives {"a":1}.
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        // Other types keep a text only when Qt can convert them to QString.
        if (value.canConvert<QString>())
            return value.toString();
        return std::nullopt;
    }
}

} // namespace velmorant::platform::RemoteConfigText
