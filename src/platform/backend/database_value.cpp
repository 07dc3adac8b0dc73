/*
 * Converts between what callers write and what is stored, and orders stored values for queries.
 * normalized reaches storage through the mutually recursive normalizedMember and
 * normalizedChildren. It counts depth on the way down, so a value written deep in the tree fails
 * at maxDepth. presented goes the other way and turns dense index maps back into lists. compare
 * ranks values by typeRank, then by numeric or text order. isValidKey, invalidComponent and
 * pathError check the keys and paths that writes and queries use.
 */
#include "database_value.h"

#include "database_reference.h"
#include "realtime_database.h"

#include <cmath>
#include <limits>

namespace velmorant::platform {

namespace {
Error invalidData(const QString &description)
{
    return Error {DatabaseErrorDomain, DatabaseErrorInvalidData, description, {}};
}

bool isMap(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

bool isList(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool isNull(const QVariant &value)
{
    // Counts both an empty QVariant and a std::nullptr_t value as null.
    return value.isNull() || value.typeId() == QMetaType::Nullptr;
}

Error tooDeep()
{
    return invalidData(QStringLiteral("The value would lie deeper than %1 levels below the root")
                           .arg(DatabaseValue::maxDepth));
}

// Declared early because normalizedChildren and normalizedMember call each other.
std::variant<QVariant, Error> normalizedMember(const QVariant &value, qint64 serverTime, qsizetype depth);

// Members lie one level below their map at `depth`; the recursion stops at maxDepth.
std::variant<QVariant, Error> normalizedChildren(const QList<std::pair<QString, QVariant>> &members,
                                                 qint64 serverTime, qsizetype depth)
{
    // `depth` belongs to the map, and its members lie at depth + 1. A non-empty map at depth 32
    // fails; an empty one is dropped anyway.
    if (!members.isEmpty() && depth >= DatabaseValue::maxDepth)
        return tooDeep();
    QVariantMap map;
    for (const auto &[key, member] : members) {
        if (!DatabaseValue::isValidKey(key))
            return invalidData(QStringLiteral("Invalid key in the value: \"%1\"").arg(key));
        // The first member error aborts the whole value.
        auto child = normalizedMember(member, serverTime, depth + 1);
        if (std::holds_alternative<Error>(child))
            return child;
        // Null members are dropped and empty maps become null. So {a: {b: null}} normalizes to
        // null, which removes the node.
        if (QVariant &stored = std::get<QVariant>(child); !stored.isNull())
            map.insert(key, std::move(stored));
    }
    return map.isEmpty() ? QVariant() : QVariant(map);
}

std::variant<QVariant, Error> normalizedMember(const QVariant &value, qint64 serverTime, qsizetype depth)
{
    if (isNull(value))
        return QVariant();
    // Checked after the null test, so nulls are accepted at any depth.
    if (depth > DatabaseValue::maxDepth)
        return tooDeep();
    // Tested before map handling, because the placeholder is a map whose ".sv" key would fail
    // isValidKey.
    if (ServerValue::isTimestamp(value))
        return QVariant(serverTime);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        // Every signed width, plus UInt and UShort, widens to qint64.
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Example: a quint64 of 2^63 is refused, while 2^63 - 1 converts exactly.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return invalidData(QStringLiteral("Integer out of range"));
        return QVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and both infinities are refused.
        if (!std::isfinite(number))
            return invalidData(QStringLiteral("Numbers must be finite"));
        return QVariant(number);
    }
    case QMetaType::QString:
        return QVariant(value.toString());
    default:
        break;
    }
    if (isMap(value)) {
        QList<std::pair<QString, QVariant>> members;
        // Hash order is arbitrary, but the resulting QVariantMap sorts the keys anyway.
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                members.append({it.key(), it.value()});
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
                members.append({it.key(), it.value()});
        }
        return normalizedChildren(members, serverTime, depth);
    }
    if (isList(value)) {
        QList<std::pair<QString, QVariant>> members;
        const QVariantList list = value.toList();
        // Indices become keys "0", "1", ... Null elements are then dropped: [a, null, c] stores
        // "0" and "2", which presented leaves as a map.
        for (qsizetype i = 0; i < list.size(); ++i)
            members.append({QString::number(i), list.at(i)});
        return normalizedChildren(members, serverTime, depth);
    }
    // Any other type, such as QByteArray or QDateTime, is refused with its type name.
    return invalidData(QStringLiteral("Unsupported value type: %1").arg(QLatin1String(value.typeName())));
}

int typeRank(const QVariant &value)
{
    // The ranks are null 0, false 1, true 2, numbers 3, text 4, and anything else, including maps,
    // 5.
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 2 : 1;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return 3;
    case QMetaType::QString:
        return 4;
    default:
        return 5;
    }
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    // Two integers compare exactly as qint64. If either side is a double both become doubles, so 3
    // against 2.5 gives 1.
    if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

namespace DatabaseValue {

bool isValidKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        // Also refuses characters below 0x20 and DEL.
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'.' || u == u'#' || u == u'$' || u == u'['
            || u == u']')
            return false;
    }
    return true;
}

std::optional<QString> invalidComponent(const QStringList &path)
{
    for (const QString &component : path) {
        if (!isValidKey(component))
            return component;
    }
    return std::nullopt;
}

std::optional<Error> pathError(const QStringList &path)
{
    if (const auto component = invalidComponent(path))
        return invalidData(QStringLiteral("Invalid path component: \"%1\"").arg(*component));
    // Components are checked before depth. An empty path, the root, passes both checks.
    if (path.size() > maxDepth)
        return invalidData(QStringLiteral("The path is %1 levels deep; at most %2 are allowed")
                               .arg(path.size())
                               .arg(maxDepth));
    return std::nullopt;
}

std::variant<QVariant, Error> normalized(const QVariant &value, qint64 serverTime, qsizetype depth)
{
    return normalizedMember(value, serverTime, depth);
}

QVariant presented(const QVariant &tree)
{
    if (tree.typeId() != QMetaType::QVariantMap)
        return tree;
    const QVariantMap map = tree.toMap();
    bool dense = true;
    // Since the map holds exactly size() keys, having every "0".."n-1" means those are all its
    // keys. Example: {"0":a,"1":b} becomes [a,b], while {"1":b} stays a map.
    for (qsizetype i = 0; dense && i < map.size(); ++i)
        dense = map.contains(QString::number(i));
    if (dense) {
        QVariantList list;
        list.reserve(map.size());
        for (qsizetype i = 0; i < map.size(); ++i)
            list.append(presented(map.value(QString::number(i))));
        return list;
    }
    QVariantMap result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        result.insert(it.key(), presented(it.value()));
    return result;
}

int compare(const QVariant &a, const QVariant &b)
{
    const int rankA = typeRank(a);
    const int rankB = typeRank(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Texts compare by QString::compare, that is by UTF-16 code units.
    if (rankA == 3)
        return compareNumbers(a, b);
    if (rankA == 4)
        return QString::compare(a.toString(), b.toString());
    // Values of the same rank that are null, equal Booleans or maps compare equal, so the
    // evaluator orders them by key.
    return 0;
}

} // namespace DatabaseValue

} // namespace velmorant::platform
