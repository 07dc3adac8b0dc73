/*
 * Opens and closes one SQLite connection and hands out its statements. A statement is either
 * prepared fresh and finalized by its owner, or taken from the connection's StatementPool and
 * returned there. Every SQLite failure becomes a thrown SqliteException carrying the connection's
 * message.
 */
#include "database.h"

#include "sqlite_exception.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
// How long a connection waits for a lock held by another connection to the same file before it fails.
constexpr int BusyTimeoutMs = 5000;
} // namespace

std::unique_ptr<Database> Database::open(const QString &path, Mode mode)
{
    // SQLite would create the file readable by everyone; its log and shared-memory files take the
    // file's mode, so making it for the owner alone covers all three.
    if (mode == Mode::ReadWrite && !path.isEmpty() && !path.startsWith(u':')) {
        // O_EXCL makes this do nothing for a file that already exists, so that file keeps its
        // mode; a path starting with ':', such as ":memory:", names no file and is skipped.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0)
            ::close(fd);
    }
    const int flags
        = mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    sqlite3 *db = nullptr;
    const int result
        = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    // The handle may be set even when opening fails, so the message is read from it before it is
    // released; closing a null handle does nothing.
    if (result != SQLITE_OK) {
        SqliteException error = SqliteException::fromConnection(db, result);
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return std::unique_ptr<Database>(new Database(db, path, mode));
}

Database::Database(sqlite3 *db, QString path, Mode mode)
    : m_db(db)
    , m_path(std::move(path))
    , m_mode(mode)
{
}

Database::~Database()
{
    // Cached statements are released before the connection, because sqlite3_close_v2 keeps a
    // connection alive while any of its statements remain unfinalized.
    m_pool.clear();
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *Database::prepareRaw(Sql sql)
{
    sqlite3_stmt *statement = nullptr;
    const int result
        = sqlite3_prepare_v3(m_db, sql.text(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result != SQLITE_OK)
        throw SqliteException::fromConnection(m_db, result, sql.text());
    return statement;
}

Statement Database::prepare(Sql sql)
{
    return Statement(prepareRaw(sql));
}

Statement Database::statement(Sql sql)
{
    // The pool is keyed by the text pointer. On a miss a new statement is prepared, and either
    // kind goes back to the pool when the Statement ends.
    sqlite3_stmt *statement = m_pool.take(sql.text());
    return Statement(statement ? statement : prepareRaw(sql), &m_pool, sql.text());
}

void Database::executeScript(Sql script)
{
    char *message = nullptr;
    const int result = sqlite3_exec(m_db, script.text(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        // sqlite3_exec allocates the message, so it is freed once copied; when there is none, the
        // code's generic text is used.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(result));
        sqlite3_free(message);
        throw SqliteException(result, text);
    }
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

void Database::throwMissingRow()
{
    throw SqliteException(SQLITE_NOTFOUND, QStringLiteral("a row inserted or found by its key is missing"));
}

} // namespace velmorant::platform
