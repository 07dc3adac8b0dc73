/*
 * Gives a snapshot of a database value its children. A map's children are its keys in database
 * order, a list's children are the indexes of its non-null items, and any other value has none.
 * databaseKeyLess puts canonical 32-bit integer keys first, in numeric order, and then the rest as
 * text.
 */
#include "data_snapshot.h"

#include <algorithm>

namespace velmorant::platform {

namespace {
std::optional<qint32> keyAsInteger(const QString &key)
{
    // Only the canonical form counts: "007" and "+7" are texts, as they would not round-trip.
    bool ok = false;
    const qint32 value = key.toInt(&ok);
    // Example: "42" gives 42, but "007" parses as 7 and prints as "7", so it stays a text;
    // "99999999999" overflows the 32-bit parse and fails.
    if (!ok || QString::number(value) != key)
        return std::nullopt;
    return value;
}

QStringList childKeys(const QVariant &value)
{
    QStringList keys;
    if (value.typeId() == QMetaType::QVariantMap) {
        keys = value.toMap().keys();
        std::sort(keys.begin(), keys.end(), databaseKeyLess);
    } else if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Null items are holes, not children: [a, null, c] has the keys "0" and "2".
            if (!list.at(i).isNull())
                keys.append(QString::number(i));
        }
    }
    return keys;
}

QVariant childValue(const QVariant &value, const QString &key)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().value(key);
    if (value.typeId() == QMetaType::QVariantList) {
        const std::optional<qint32> index = keyAsInteger(key);
        const QVariantList list = value.toList();
        // A negative or out-of-range index, or a key that is not an integer, gives a null value;
        // "-1" is canonical but fails the range check.
        if (index && *index >= 0 && *index < list.size())
            return list.at(*index);
    }
    return {};
}
} // namespace

DataSnapshot::DataSnapshot(QString key, QVariant value, QStringList childOrder)
    : m_key(std::move(key))
    , m_value(std::move(value))
    , m_childOrder(std::move(childOrder))
{
}

bool DataSnapshot::exists() const
{
    return !m_value.isNull();
}

bool DataSnapshot::hasChildren() const
{
    return !childKeys(m_value).isEmpty();
}

QList<DataSnapshot> DataSnapshot::children() const
{
    // A given child order replaces the computed one; any key in it that names no child is dropped
    // below.
    const QStringList keys = m_childOrder.isEmpty() ? childKeys(m_value) : m_childOrder;
    QList<DataSnapshot> result;
    result.reserve(keys.size());
    for (const QString &key : keys) {
        QVariant child = childValue(m_value, key);
        // Null children are skipped, so the result can be shorter than the key list. The child
        // snapshots get no child order of their own.
        if (!child.isNull())
            result.append(DataSnapshot(key, std::move(child)));
    }
    return result;
}

bool databaseKeyLess(const QString &a, const QString &b)
{
    const std::optional<qint32> ia = keyAsInteger(a);
    const std::optional<qint32> ib = keyAsInteger(b);
    if (ia && ib)
        return *ia < *ib;
    // When exactly one key is an integer, it sorts first. Example: "9" comes before "10"
    // numerically, and "2" comes before "a".
    if (ia.has_value() != ib.has_value())
        return ia.has_value();
    // Two non-integer keys compare by QString's code-unit order.
    return a < b;
}

} // namespace velmorant::platform
