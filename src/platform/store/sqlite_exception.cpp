/*
 * Wraps a SQLite result code and its message, read from a connection or from the code alone.
 */
#include "sqlite_exception.h"

#include <sqlite3.h>

namespace velmorant::platform {

SqliteException::SqliteException(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

SqliteException SqliteException::fromConnection(sqlite3 *db, int code, const char *sql)
{
    QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // Whitespace is collapsed and the SQL cut to 120 characters, so long scripts keep the message
    // readable.
    if (sql)
        message += QStringLiteral(" (in: %1)").arg(QString::fromUtf8(sql).simplified().left(120));
    return SqliteException(code, message);
}

} // namespace velmorant::platform
