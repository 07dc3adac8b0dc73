/*
 * Answers a read from an already stored node. A plain read returns the whole node in presented
 * form. Any other query first turns its bounds into stored form and checks them, the limit and the
 * child path. It then gives each direct child an ordering value, filters by equalTo and endAt,
 * sorts, and keeps the last N. The snapshot records the sorted keys because the QVariantMap result
 * holds them in key order.
 */
#include "database_query_evaluator.h"

#include "database_value.h"
#include "realtime_database.h"

#include <algorithm>

namespace velmorant::platform {

namespace {
Error invalidQuery(const QString &description)
{
    return Error {DatabaseErrorDomain, DatabaseErrorInvalidData, description, {}};
}

// A bound in the stored form (so that 5 and 5u compare equal), or none when it is no scalar.
std::optional<QVariant> storedBound(const std::optional<QVariant> &bound)
{
    if (!bound)
        return std::nullopt;
    // Depth 0 stands for a bound outside any tree. A list normalizes to a map, so it is refused
    // along with maps. A null bound stays a valid null.
    auto stored = DatabaseValue::normalized(*bound, 0);
    if (std::holds_alternative<Error>(stored)
        || std::get<QVariant>(stored).typeId() == QMetaType::QVariantMap)
        return std::nullopt;
    return std::get<QVariant>(stored);
}

QVariant childAt(const QVariant &node, const QStringList &path)
{
    QVariant current = node;
    for (const QString &component : path) {
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        current = current.toMap().value(component);
    }
    return current;
}

struct Child
{
    QString key;
    QVariant orderValue;
};

// The order of the query: by its ordering value, then by key.
bool childLess(const Child &a, const Child &b, QueryOrder order)
{
    // Under key order orderValue stays null, so only keys count. Equal ordering values fall back
    // to key order, which makes the sort deterministic.
    if (order != QueryOrder::key) {
        const int byValue = DatabaseValue::compare(a.orderValue, b.orderValue);
        if (byValue != 0)
            return byValue < 0;
    }
    return databaseKeyLess(a.key, b.key);
}

// How a child compares with a bound given in the query.
int compareWithBound(const Child &child, const QVariant &bound, QueryOrder order)
{
    if (order == QueryOrder::key) {
        // Under key order a bound of 5 becomes "5" and is compared as a key.
        const QString key = bound.toString();
        return databaseKeyLess(child.key, key) ? -1 : (databaseKeyLess(key, child.key) ? 1 : 0);
    }
    return DatabaseValue::compare(child.orderValue, bound);
}
} // namespace

std::variant<DataSnapshot, Error> DatabaseQueryEvaluator::evaluate(const QString &key, const QVariant &node,
                                                                   const QueryParameters &query)
{
    if (query.isPlainRead())
        return DataSnapshot(key, DatabaseValue::presented(node));
    const std::optional<QVariant> endAt = storedBound(query.endAt);
    const std::optional<QVariant> equalTo = storedBound(query.equalTo);
    // A bound that was given but came back empty could not be stored, for example a map or an
    // infinite double.
    if (endAt.has_value() != query.endAt.has_value() || equalTo.has_value() != query.equalTo.has_value())
        return invalidQuery(QStringLiteral("A query bound must be null, a Boolean, a number or a text"));
    if (query.limitToLast && *query.limitToLast < 1)
        return invalidQuery(QStringLiteral("A query limit must be positive"));
    // "a//b/" gives ["a","b"]. A path of only slashes gives an empty list and fails under child
    // order.
    const QStringList orderChild = query.orderChild.split(u'/', Qt::SkipEmptyParts);
    if (query.order == QueryOrder::child
        && (orderChild.isEmpty() || DatabaseValue::invalidComponent(orderChild)))
        return invalidQuery(QStringLiteral("Invalid child path to order by: \"%1\"").arg(query.orderChild));

    // A leaf or null node has no children, so the result is a null snapshot.
    const QVariantMap children = node.typeId() == QMetaType::QVariantMap ? node.toMap() : QVariantMap();
    QList<Child> selected;
    for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
        Child child {it.key(), {}};
        if (query.order == QueryOrder::value)
            child.orderValue = it.value();
        else if (query.order == QueryOrder::child)
            child.orderValue = childAt(it.value(), orderChild);
        // With key order both bounds compare against keys rather than values.
        if (equalTo && compareWithBound(child, *equalTo, query.order) != 0)
            continue;
        if (endAt && compareWithBound(child, *endAt, query.order) > 0)
            continue;
        selected.append(std::move(child));
    }
    std::sort(selected.begin(), selected.end(),
              [&](const Child &a, const Child &b) { return childLess(a, b, query.order); });
    // Drops from the front to keep the last N. Example: 5 selected with limit 2 removes the first
    // 3.
    if (query.limitToLast && selected.size() > *query.limitToLast)
        selected.remove(0, selected.size() - *query.limitToLast);

    QVariantMap result;
    QStringList order;
    for (const Child &child : std::as_const(selected)) {
        // The stored child is presented, so dense maps come back as lists.
        result.insert(child.key, DatabaseValue::presented(children.value(child.key)));
        order.append(child.key);
    }
    // An empty result becomes a null value. `order` keeps the query order, which the map's key
    // order would lose.
    return DataSnapshot(key, result.isEmpty() ? QVariant() : QVariant(result), order);
}

} // namespace velmorant::platform
