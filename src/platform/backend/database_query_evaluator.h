#pragma once

#include "data_snapshot.h"
#include "database_reference.h"
#include "platform/foundation/error.h"

#include <variant>

namespace velmorant::platform {

/// Answers a read from a stored node: the whole node for a plain read, else its children ordered, bounded
/// and limited as the query asks, in that order in the snapshot.
class DatabaseQueryEvaluator
{
public:
    /// `node` is the stored tree of the node (nested QVariantMaps, or a leaf, or null).
    static std::variant<DataSnapshot, Error> evaluate(const QString &key, const QVariant &node,
                                                      const QueryParameters &query);
};

} // namespace velmorant::platform
