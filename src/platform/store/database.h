#pragma once

#include "sql.h"
#include "statement.h"
#include "statement_pool.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3;

namespace velmorant::platform {

/// One SQLite connection. A connection belongs to one thread (or one serial queue) at a time; it is not
/// shared. Every failure throws SqliteException. Every statement is a compile-time Sql text with bound
/// parameters; the convenience calls below take their statements from the connection's cache.
class Database
{
public:
    enum class Mode { ReadWrite, ReadOnly };

    /// Opens (ReadWrite: or creates) the file. Opening does not read it yet: a file that is not a
    /// database is found by the first statement.
    static std::unique_ptr<Database> open(const QString &path, Mode mode);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    Mode mode() const { return m_mode; }
    sqlite3 *handle() const { return m_db; }

    /// A statement of its own, finalized when it goes away: for loops that rebind one statement.
    Statement prepare(Sql sql);
    /// A statement from the connection's cache; it returns there, reset, when it goes away.
    Statement statement(Sql sql);

    /// Runs a script of statements without parameters (schema changes, pragmas).
    void executeScript(Sql script);

    /// Runs one statement with the arguments bound in order; returns the number of rows it changed.
    template<typename... Args> int execute(Sql sql, const Args &...args)
    {
        Statement s = statement(sql);
        s.bindAll(args...);
        s.run();
        return changes();
    }

    /// The first column of the first row (a count, an aggregate, a look-up), or none without a row or
    /// when it is NULL.
    template<typename T, typename... Args> std::optional<T> scalar(Sql sql, const Args &...args)
    {
        Statement s = statement(sql);
        s.bindAll(args...);
        if (!s.step() || s.isNull(0))
            return std::nullopt;
        return s.column<T>(0);
    }

    /// Every row of the statement, each turned into a value by `read(const Statement &)`. Sorting and
    /// limits belong to the statement (ORDER BY, LIMIT with a bound parameter).
    template<typename Read, typename... Args> auto fetch(Sql sql, Read read, const Args &...args)
    {
        using Row = decltype(read(std::declval<const Statement &>()));
        QList<Row> rows;
        Statement s = statement(sql);
        s.bindAll(args...);
        while (s.step())
            rows.append(read(std::as_const(s)));
        return rows;
    }

    /// Insert-or-find by a unique key: runs `insert` (an INSERT ... ON CONFLICT DO NOTHING of the key)
    /// and then `find` (a SELECT of the row id by the key), both bound with the key's values. A key that
    /// exists already is never inserted twice, whichever connection wrote it.
    template<typename... Key> qint64 insertOrFind(Sql insert, Sql find, const Key &...key)
    {
        if (execute(insert, key...) == 1)
            return lastInsertRowId();
        const std::optional<qint64> id = scalar<qint64>(find, key...);
        if (!id)
            throwMissingRow();
        return *id;
    }

    qint64 lastInsertRowId() const;
    int changes() const;
    /// How many transactions (the outer one and its savepoints) are open on this connection.
    int transactionDepth() const { return m_transactionDepth; }

private:
    friend class Transaction;
    Database(sqlite3 *db, QString path, Mode mode);
    [[noreturn]] static void throwMissingRow();
    sqlite3_stmt *prepareRaw(Sql sql);

    sqlite3 *m_db;
    QString m_path;
    Mode m_mode;
    StatementPool m_pool;
    int m_transactionDepth = 0;
};

} // namespace velmorant::platform
