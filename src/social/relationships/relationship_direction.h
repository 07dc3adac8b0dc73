#pragma once

namespace velmorant {

/// Which edges of the reference profile a list or a download covers: its followers (edges towards it) or
/// the accounts it follows (edges from it). The raw values are those of the manager's query types.
enum class RelationshipDirection {
    followers = 0,
    following = 1,
};

} // namespace velmorant
