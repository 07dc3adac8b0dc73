#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

namespace velmorant {

/// A condition on a manager's rows, kept in the form of a format with arguments ("groupType == %d" with 1,
/// "referenceProfile == %@" with a row id): the queries turn it into their SQL. Several join with AND.
struct TopElementPredicate
{
    QString format;
    QVariantList arguments;

    /// The conditions joined with AND, in order; none when the list is empty.
    static std::optional<TopElementPredicate> andPredicate(const QList<TopElementPredicate> &predicates);

    friend bool operator==(const TopElementPredicate &, const TopElementPredicate &) = default;
};

/// One choice of a filter that screens offer: its name and its condition (none: it selects nothing away).
class TopElementFilterValue
{
public:
    TopElementFilterValue(QString name, std::optional<TopElementPredicate> predicate);

    /// A new value with the same three fields.
    std::shared_ptr<TopElementFilterValue> copy() const;

    QString name;
    std::optional<TopElementPredicate> predicate;
    /// Whether any row would be left with this value; the manager recomputes it on every `filters` call.
    bool isEnabled = true;
};

/// A named list of values, with the value chosen when the user has chosen none.
class TopElementFilter
{
public:
    TopElementFilter(QString name, QList<std::shared_ptr<TopElementFilterValue>> values,
                     std::shared_ptr<TopElementFilterValue> defaultValue = {});

    /// A new filter whose values are copies too; the default value stays the copy of the one it was.
    std::shared_ptr<TopElementFilter> copy() const;

    QString name;
    QList<std::shared_ptr<TopElementFilterValue>> values;
    std::shared_ptr<TopElementFilterValue> defaultValue;
    /// -1 when the user has chosen none.
    qint32 defualtSelectedValueIndex = -1;
};

using TopElementFilterList = QList<std::shared_ptr<TopElementFilter>>;
using TopElementFilterValueList = QList<std::shared_ptr<TopElementFilterValue>>;

} // namespace velmorant
