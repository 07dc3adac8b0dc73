#pragma once

#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace velmorant::platform {

/// The prepared statements of one connection kept for reuse, keyed by the address of their SQL text.
/// A statement in use is out of the pool, so the same text may be running twice (a block that calls
/// itself) without the two sharing a statement.
class StatementPool
{
public:
    StatementPool() = default;
    StatementPool(const StatementPool &) = delete;
    StatementPool &operator=(const StatementPool &) = delete;
    ~StatementPool();

    /// A ready statement for the text, or nullptr when none is free.
    sqlite3_stmt *take(const char *key);
    /// Resets and unbinds the statement and keeps it for the next take of the same key.
    void giveBack(const char *key, sqlite3_stmt *statement);
    /// Finalizes every kept statement.
    void clear();

private:
    std::unordered_map<const char *, std::vector<sqlite3_stmt *>> m_free;
};

} // namespace velmorant::platform
