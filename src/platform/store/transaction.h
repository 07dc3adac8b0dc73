#pragma once

namespace velmorant::platform {

class Database;

/// A unit of work on one connection that is rolled back unless committed. On a writing connection the
/// outermost one takes the write lock at once (BEGIN IMMEDIATE), so two writers never deadlock on a lock
/// upgrade; on a reading one it holds one snapshot. One opened inside another is a savepoint, whose
/// rollback leaves the outer work in place.
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void rollback() noexcept;

    Database &m_database;
    bool m_nested;
    bool m_open = true;
};

} // namespace velmorant::platform
