/*
 * Keeps returned prepared statements in one stack per key, gives back the most recently returned
 * one on take, and finalizes all kept ones on clear or destruction.
 */
#include "statement_pool.h"

#include <sqlite3.h>

namespace velmorant::platform {

StatementPool::~StatementPool()
{
    clear();
}

sqlite3_stmt *StatementPool::take(const char *key)
{
    // Keys are compared as pointers, so equal SQL text at another address gets a separate stack.
    auto it = m_free.find(key);
    if (it == m_free.end() || it->second.empty())
        return nullptr;
    sqlite3_stmt *statement = it->second.back();
    it->second.pop_back();
    return statement;
}

void StatementPool::giveBack(const char *key, sqlite3_stmt *statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_free[key].push_back(statement);
}

void StatementPool::clear()
{
    for (auto &[key, statements] : m_free) {
        for (sqlite3_stmt *statement : statements)
            sqlite3_finalize(statement);
    }
    m_free.clear();
}

} // namespace velmorant::platform
