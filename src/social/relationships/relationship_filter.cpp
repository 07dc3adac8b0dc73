/*
 * Maps each list filter kind to its raw name and back through one shared table, so both directions
 * agree; list membership is plain comparison of kinds.
 */
#include "social/relationships/relationship_filter.h"

#include <array>
#include <utility>

namespace velmorant {

namespace {

using Kind = RelationshipFilter::Kind;

// One entry per Kind; a kind absent here would get an empty name and could not be read back.
constexpr std::array<std::pair<Kind, const char *>, 5> RawValues {{
    {Kind::none, "None"},
    {Kind::all, "All"},
    {Kind::started, "New"},
    {Kind::recovered, "Recovered"},
    {Kind::lost, "Lost"},
}};

} // namespace

QString relationshipFilterRawValue(RelationshipFilter::Kind kind)
{
    for (const auto &[known, raw] : RawValues) {
        if (known == kind)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<RelationshipFilter::Kind> relationshipFilterFromRawValue(const QString &rawValue)
{
    for (const auto &[kind, raw] : RawValues) {
        if (rawValue == QLatin1String(raw))
            return kind;
    }
    return std::nullopt;
}

bool containsRelationshipFilter(const QList<RelationshipFilter::Kind> &list, RelationshipFilter::Kind value)
{
    return list.contains(value);
}

} // namespace velmorant
