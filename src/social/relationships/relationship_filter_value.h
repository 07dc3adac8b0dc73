#pragma once

#include "relationship_filter.h"
#include "social/engine/top_element_filter.h"

#include <QDateTime>
#include <memory>
#include <optional>

namespace velmorant {

/// The filter value of a tile of the followers and following screens since a start date, named by the
/// tile's raw value, with the tile's predicate on the edges:
/// - none: "FALSEPREDICATE" (nothing);
/// - all: "value == 1";
/// - new: "startDate > %@";
/// - recovered: "lastUpdateDate > %@ && value == 1 && (startDate == nil || startDate <= %@)";
/// - lost: "lastUpdateDate > %@ && value == 0 && lastUpdateDate != createdDate".
std::shared_ptr<TopElementFilterValue> makeRelationshipFilterValue(const QDateTime &start,
                                                                   RelationshipFilter::Kind kind);

/// The tile a predicate made by makeRelationshipFilterValue stands for; none for any other predicate.
std::optional<RelationshipFilter> relationshipFilterFromPredicate(const TopElementPredicate &predicate);

} // namespace velmorant
