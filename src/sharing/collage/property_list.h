#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velmorant {

/// What reading a property list gave: the root value, or why there is none.
struct PropertyListResult
{
    QVariant value;
    std::optional<QString> error;
};

/// Reads the XML form of a property list, as far as the app's own files use it: arrays, dictionaries with
/// their keys, texts, integers, reals and the two Booleans. Arrays come back as QVariantList, dictionaries
/// as QVariantMap, integers as qint64. Anything else (another element, an integer outside 64 bits, a real
/// that is not finite, nesting deeper than `maximumDepth`) makes the whole file unreadable rather than
/// giving a part of it.
namespace property_list {
constexpr int maximumDepth = 32;

PropertyListResult fromXml(const QByteArray &xml);
/// The file at the path; a file that cannot be opened is an error like any other.
PropertyListResult readFile(const QString &path);
} // namespace property_list

} // namespace velmorant
