#pragma once

// Bare SQLite beside the store, for the baselines of the ranking and top-posts benchmarks: a connection of
// its own to the store's file, with the store's journal settings, and statements the benchmark prepares
// itself; plus the small helpers those benchmarks share.

#include "platform/foundation/error.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace velmorant::bench {

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

inline void check(const platform::OptionalError &error)
{
    if (error)
        fail("store:", error->description);
}

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class BareConnection
{
public:
    explicit BareConnection(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            fail("bare open", path);
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768");
    }
    ~BareConnection() { sqlite3_close(m_db); }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("bare exec", QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    /// A statement the caller finalizes.
    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            fail("bare prepare", QString::fromUtf8(sqlite3_errmsg(m_db)));
        return s;
    }

private:
    sqlite3 *m_db = nullptr;
};

inline QString columnText(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

/// The text, or NULL for an empty one.
inline void bindText(sqlite3_stmt *s, int parameter, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_bind_null(s, parameter);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace velmorant::bench
