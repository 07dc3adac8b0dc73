/*
 * Wraps one prepared statement and settles who releases it: one with a pool goes back there under
 * its key, one without is finalized. Bind and step failures throw SqliteException with the
 * statement's SQL; column reads return SQLite's conversions unchecked.
 */
#include "statement.h"

#include "sqlite_exception.h"
#include "statement_pool.h"

#include <sqlite3.h>
#include <utility>

namespace velmorant::platform {

Statement::Statement(sqlite3_stmt *statement, StatementPool *pool, const char *key)
    : m_statement(statement)
    , m_pool(pool)
    , m_key(key)
{
}

Statement::Statement(Statement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_pool(std::exchange(other.m_pool, nullptr))
    , m_key(std::exchange(other.m_key, nullptr))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // Moving the old contents into a local releases them, to the pool or by finalizing, at
        // scope end, before this object takes the other's statement.
        Statement dropped(std::move(*this));
        m_statement = std::exchange(other.m_statement, nullptr);
        m_pool = std::exchange(other.m_pool, nullptr);
        m_key = std::exchange(other.m_key, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    // A moved-from wrapper holds nothing and releases nothing.
    if (!m_statement)
        return;
    if (m_pool)
        m_pool->giveBack(m_key, m_statement);
    else
        sqlite3_finalize(m_statement);
}

void Statement::check(int result) const
{
    if (result != SQLITE_OK) {
        sqlite3 *db = sqlite3_db_handle(m_statement);
        throw SqliteException::fromConnection(db, result, sqlite3_sql(m_statement));
    }
}

void Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_statement, index));
}

void Statement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
}

void Statement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value));
}

void Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed on return; the explicit
    // size keeps embedded NUL characters.
    check(sqlite3_bind_text64(m_statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, const QByteArray &value)
{
    // A null QByteArray has no data pointer, which SQLite would store as NULL rather than an empty blob.
    static const char empty = 0;
    const char *data = value.isNull() ? &empty : value.constData();
    check(sqlite3_bind_blob64(m_statement, index, data, static_cast<sqlite3_uint64>(value.size()),
                              SQLITE_TRANSIENT));
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

bool Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The statement's own error code is more precise than the connection's after a failed step.
    sqlite3 *db = sqlite3_db_handle(m_statement);
    // The message is read before the reset, which leaves the statement ready to run again when a
    // pooled statement is next taken.
    SqliteException error = SqliteException::fromConnection(db, result, sqlite3_sql(m_statement));
    sqlite3_reset(m_statement);
    throw error;
}

void Statement::run()
{
    // Steps until SQLITE_DONE and discards any rows, so a statement that returns rows still runs
    // to its end.
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_statement);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The byte count is taken after the text, so it matches the UTF-8 conversion; a NULL column
    // gives a null QString.
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArray Statement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives no pointer for NULL nor for a zero-length blob, so both come back as an empty,
    // non-null array: X'' and NULL read the same.
    return data ? QByteArray(data, size) : QByteArray("");
}

} // namespace velmorant::platform
