/*
 * Joins predicates and makes deep copies of filters and their values, so that changing a copy's
 * values leaves the originals untouched.
 */
#include "top_element_filter.h"

namespace velmorant {

// Each condition is wrapped in parentheses and the argument lists are appended in the same order,
// so the placeholders still line up: ("a == %d", [1]) and ("b == %@", [x]) give "(a == %d) AND (b
// == %@)" with [1, x].
std::optional<TopElementPredicate>
TopElementPredicate::andPredicate(const QList<TopElementPredicate> &predicates)
{
    if (predicates.isEmpty())
        return std::nullopt;
    // A single condition comes back as it is, without parentheses.
    if (predicates.size() == 1)
        return predicates.first();
    TopElementPredicate joined;
    QStringList parts;
    for (const TopElementPredicate &predicate : predicates) {
        parts.append(QLatin1Char('(') + predicate.format + QLatin1Char(')'));
        joined.arguments.append(predicate.arguments);
    }
    joined.format = parts.join(QLatin1String(" AND "));
    return joined;
}

TopElementFilterValue::TopElementFilterValue(QString name, std::optional<TopElementPredicate> predicate)
    : name(std::move(name))
    , predicate(std::move(predicate))
{
}

// Copy-constructs, so isEnabled is carried over along with the name and predicate.
std::shared_ptr<TopElementFilterValue> TopElementFilterValue::copy() const
{
    return std::make_shared<TopElementFilterValue>(*this);
}

TopElementFilter::TopElementFilter(QString name, QList<std::shared_ptr<TopElementFilterValue>> values,
                                   std::shared_ptr<TopElementFilterValue> defaultValue)
    : name(std::move(name))
    , values(std::move(values))
    , defaultValue(std::move(defaultValue))
{
}

std::shared_ptr<TopElementFilter> TopElementFilter::copy() const
{
    auto filter = std::make_shared<TopElementFilter>(name, QList<std::shared_ptr<TopElementFilterValue>>());
    filter->defualtSelectedValueIndex = defualtSelectedValueIndex;
    for (const std::shared_ptr<TopElementFilterValue> &value : values) {
        std::shared_ptr<TopElementFilterValue> copied = value->copy();
        // The default is matched by pointer, so when it is one of the values the new default is
        // that value's copy rather than a separate object.
        if (value == defaultValue)
            filter->defaultValue = copied;
        filter->values.append(std::move(copied));
    }
    // A default that sits outside the values list, such as the ranking filter's "All", still gets
    // its own copy.
    if (defaultValue && !filter->defaultValue)
        filter->defaultValue = defaultValue->copy();
    return filter;
}

} // namespace velmorant
