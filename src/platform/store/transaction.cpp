#include "transaction.h"

#include "database.h"

#include <sqlite3.h>

namespace velmorant::platform {

Transaction::Transaction(Database &database)
    : m_database(database)
    , m_nested(database.transactionDepth() > 0)
{
    if (m_nested)
        m_database.executeScript("SAVEPOINT nested");
    else if (m_database.mode() == Database::Mode::ReadOnly)
        m_database.executeScript("BEGIN"); // a read snapshot; no write lock to take
    else
        m_database.executeScript("BEGIN IMMEDIATE");
    ++m_database.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::commit()
{
    if (m_nested)
        m_database.executeScript("RELEASE nested");
    else
        m_database.executeScript("COMMIT");
    m_open = false;
    --m_database.m_transactionDepth;
}

void Transaction::rollback() noexcept
{
    // Errors are ignored: SQLite may already have rolled the transaction back by itself (a full disk,
    // an interrupted statement), and a destructor has nobody to report to.
    sqlite3 *db = m_database.handle();
    if (m_nested)
        sqlite3_exec(db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
    else if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_open = false;
    --m_database.m_transactionDepth;
}

} // namespace velmorant::platform
