/*
 * Turns a tile kind and a start date into a filter value whose predicate is the kind's format
 * string, with the start date repeated as its arguments. It also reads such a predicate back into
 * a tile by matching the format text exactly and checking the dates. Both directions use the same
 * table, so a predicate made here is recognised again.
 */
#include "relationship_filter_value.h"

#include <array>

namespace velmorant {

namespace {

using Kind = RelationshipFilter::Kind;

struct KindPredicate
{
    Kind kind;
    const char *format;
    // How many times the start date is passed: twice for "recovered", once for "started" and
    // "lost", never for "none" and "all".
    int dateArguments;
};

constexpr std::array<KindPredicate, 5> Predicates {{
    {Kind::none, "FALSEPREDICATE", 0},
    {Kind::all, "value == 1", 0},
    {Kind::started, "startDate > %@", 1},
    {Kind::recovered, "lastUpdateDate > %@ && value == 1 && (startDate == nil || startDate <= %@)", 2},
    {Kind::lost, "lastUpdateDate > %@ && value == 0 && lastUpdateDate != createdDate", 1},
}};

} // namespace

std::shared_ptr<TopElementFilterValue> makeRelationshipFilterValue(const QDateTime &start, Kind kind)
{
    for (const KindPredicate &known : Predicates) {
        if (known.kind != kind)
            continue;
        TopElementPredicate predicate {QString::fromLatin1(known.format), {}};
        for (int i = 0; i < known.dateArguments; ++i)
            predicate.arguments.append(start);
        return std::make_shared<TopElementFilterValue>(relationshipFilterRawValue(kind), predicate);
    }
    return nullptr;
}

std::optional<RelationshipFilter> relationshipFilterFromPredicate(const TopElementPredicate &predicate)
{
    for (const KindPredicate &known : Predicates) {
        // Only the exact format text matches, so a predicate with the same meaning written
        // differently is not recognised.
        if (predicate.format != QLatin1String(known.format))
            continue;
        if (predicate.arguments.size() != known.dateArguments)
            return std::nullopt;
        // Stays 0 for "none" and "all". For "recovered" with both arguments at time T, since
        // becomes T; with two different times the predicate is refused.
        DateMs since = 0;
        for (const QVariant &argument : predicate.arguments) {
            const QDateTime date = argument.toDateTime();
            // Both dates of "recovered" are the same start.
            if (!date.isValid() || (since != 0 && date.toMSecsSinceEpoch() != since))
                return std::nullopt;
            since = date.toMSecsSinceEpoch();
        }
        return RelationshipFilter {known.kind, since};
    }
    return std::nullopt;
}

} // namespace velmorant
