/*
 * Stores follower pages the way a plain port would, through bare SQLite and single-row statements,
 * so the relationship benchmarks have a baseline. BareStore opens an existing database file and
 * keeps one prepared statement per SQL text. saveIds marks each id in a page as a follower of the
 * account m_me: it creates missing profiles and edges, or brings a lapsed edge back with history
 * rows. markLostFollowers then sets to 0 each follower edge that the same date did not check. Each
 * method runs as one immediate transaction, and any SQLite error aborts the process.
 */
#pragma once

// The follower pages as a straightforward port would store them, through bare SQLite: the baseline of the
// relationship benchmarks. It writes the same rows as the store's set-based page rules.

#include "social/model/entity.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace velmorant::bench {

// Every SQLite failure here ends the process, so a transaction is never committed after an error
// and callers need no error paths.
[[noreturn]] inline void bareFail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

/// Bare SQLite: one connection with the same durability and integrity settings as the store (write-ahead
/// log, synchronous NORMAL, foreign keys) and SQLite's defaults for everything else.
class BareStore
{
public:
    BareStore(const QString &path, RowId me)
        : m_me(me)
    {
        // There is no SQLITE_OPEN_CREATE flag, so the file and its tables must already exist, as
        // the store made them.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            bareFail("cannot open the bare copy", path);
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
    }
    ~BareStore()
    {
        // Statements are finalized before the close; otherwise sqlite3_close_v2 would keep the
        // connection as a zombie until they were finalized.
        for (auto &[text, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(m_db);
    }
    BareStore(const BareStore &) = delete;
    BareStore &operator=(const BareStore &) = delete;

    void exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK)
            bareFail(sql, QString::fromUtf8(message));
    }

    // One cached statement per text, reset and unbound for its next use.
    sqlite3_stmt *statement(const char *sql)
    {
        // The map compares pointers, not text: passing the same literal again finds the cached
        // statement, but equal text from another buffer prepares a second one.
        sqlite3_stmt *&s = m_statements[sql];
        if (!s && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            bareFail(sql, QString::fromUtf8(sqlite3_errmsg(m_db)));
        // This also ends a statement that run() left on a row, since run() accepts SQLITE_ROW
        // after a single step.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    void run(sqlite3_stmt *s)
    {
        const int result = sqlite3_step(s);
        if (result != SQLITE_DONE && result != SQLITE_ROW)
            bareFail("a bare statement failed:", QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3 *handle() const { return m_db; }

    /// The page as a straightforward port would store it: for each id, find or create the profile, look
    /// up its edge, and apply the edge rule with single-row statements.
    void saveIds(const QList<qint64> &ids, DateMs date)
    {
        // IMMEDIATE takes the write lock at once, so the whole page is written in one transaction;
        // an empty list just begins and commits.
        exec("BEGIN IMMEDIATE");
        for (const qint64 key : ids) {
            sqlite3_stmt *profile
                = statement("INSERT INTO profile(profile_id) VALUES (?1) ON CONFLICT(profile_id) DO NOTHING");
            sqlite3_bind_int64(profile, 1, key);
            run(profile);

            sqlite3_stmt *find = statement(
                "SELECT f.id, r.id, r.value, r.checked_date, r.value_changed_date, r.created_date, "
                "r.start_date"
                " FROM profile AS f LEFT JOIN relationship AS r ON r.actor = f.id AND r.recipient = ?2"
                " WHERE f.profile_id = ?1");
            sqlite3_bind_int64(find, 1, key);
            sqlite3_bind_int64(find, 2, m_me);
            // The profile was inserted or found just above, so a missing row here means the
            // database is broken.
            if (sqlite3_step(find) != SQLITE_ROW)
                bareFail("a stored profile is missing");
            const qint64 profileId = sqlite3_column_int64(find, 0);
            // The LEFT JOIN gives a NULL edge id when the profile has no edge to m_me yet; such a
            // profile gets a following edge with every date set to the page's date.
            if (sqlite3_column_type(find, 1) == SQLITE_NULL) {
                sqlite3_reset(find);
                sqlite3_stmt *edge
                    = statement("INSERT INTO relationship(actor, recipient, value, created_date, start_date,"
                                " value_changed_date, checked_date, created_value)"
                                " VALUES (?1, ?2, 1, ?3, ?3, ?3, ?3, 1)");
                sqlite3_bind_int64(edge, 1, profileId);
                sqlite3_bind_int64(edge, 2, m_me);
                sqlite3_bind_int64(edge, 3, date);
                run(edge);
                continue;
            }
            const qint64 edge = sqlite3_column_int64(find, 1);
            const qint64 value = sqlite3_column_int64(find, 2);
            const bool checked = sqlite3_column_type(find, 3) != SQLITE_NULL;
            const qint64 checkedDate = sqlite3_column_int64(find, 3);
            const bool changed = sqlite3_column_type(find, 4) != SQLITE_NULL;
            const qint64 changedDate = sqlite3_column_int64(find, 4);
            const bool created = sqlite3_column_type(find, 5) != SQLITE_NULL;
            const qint64 createdDate = sqlite3_column_int64(find, 5);
            const bool started = sqlite3_column_type(find, 6) != SQLITE_NULL;
            const qint64 startDate = sqlite3_column_int64(find, 6);
            sqlite3_reset(find);
            // An edge that is already following only has its check date moved. A repeated id in
            // the same page lands here as well, because its first occurrence set the value to 1.
            if (value == 1) {
                sqlite3_stmt *check = statement("UPDATE relationship SET checked_date = ?2 WHERE id = ?1");
                sqlite3_bind_int64(check, 1, edge);
                sqlite3_bind_int64(check, 2, date);
                run(check);
                continue;
            }
            // A lapsed edge gets a history row at its last check date, unless its value changed on
            // that same date, and then another row at this date.
            if (checked && (!changed || changedDate != checkedDate))
                addHistory(edge, checkedDate, 1);
            addHistory(edge, date, 1);
            sqlite3_stmt *flip = statement("UPDATE relationship SET value = 1, start_date = ?2,"
                                           " value_changed_date = ?3, checked_date = ?3 WHERE id = ?1");
            sqlite3_bind_int64(flip, 1, edge);
            // sameAsChange holds when the created and changed dates are both NULL or both set and
            // equal. With no start date and sameAsChange true, start_date takes the page's date. A
            // stored start date is kept. Otherwise ?2 stays unbound after clear_bindings and is
            // written as NULL; for example, created 100, changed 200 and no start give a NULL
            // start_date.
            const bool sameAsChange = created == changed && (!created || createdDate == changedDate);
            if (!started && sameAsChange)
                sqlite3_bind_int64(flip, 2, date);
            else if (started)
                sqlite3_bind_int64(flip, 2, startDate);
            sqlite3_bind_int64(flip, 3, date);
            run(flip);
        }
        exec("COMMIT");
    }

    /// The lost marking as a straightforward port would do it: read the followers not checked by the
    /// run, then update each with single-row statements.
    int markLostFollowers(DateMs date)
    {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt *saw
            = statement("SELECT 1 FROM relationship WHERE recipient = ?1 AND checked_date = ?2 LIMIT 1");
        sqlite3_bind_int64(saw, 1, m_me);
        sqlite3_bind_int64(saw, 2, date);
        // If no follower edge was checked at this date, nothing is marked and 0 is returned, so a
        // run that checked no follower leaves every edge unchanged.
        const bool sawFollowers = sqlite3_step(saw) == SQLITE_ROW;
        sqlite3_reset(saw);
        struct Lost
        {
            qint64 id, checked;
            bool sameDates;
        };
        std::vector<Lost> lost;
        if (sawFollowers) {
            // IS treats two NULLs as equal. Edges that were never checked are left out, because a
            // NULL checked_date < date is never true.
            sqlite3_stmt *find = statement("SELECT id, checked_date, value_changed_date IS checked_date"
                                           " FROM relationship WHERE recipient = ?1 AND value > 0"
                                           " AND checked_date < ?2");
            sqlite3_bind_int64(find, 1, m_me);
            sqlite3_bind_int64(find, 2, date);
            while (sqlite3_step(find) == SQLITE_ROW) {
                lost.push_back({sqlite3_column_int64(find, 0), sqlite3_column_int64(find, 1),
                                sqlite3_column_int(find, 2) != 0});
            }
            sqlite3_reset(find);
        }
        // Every match is read and the query is reset before the first update, so the table does
        // not change under the open SELECT.
        for (const Lost &edge : lost) {
            if (!edge.sameDates)
                addHistory(edge.id, edge.checked, 0);
            addHistory(edge.id, date, 0);
            sqlite3_stmt *mark = statement("UPDATE relationship SET value = 0, value_changed_date = ?2, "
                                           "checked_date = ?2 WHERE id = ?1");
            sqlite3_bind_int64(mark, 1, edge.id);
            sqlite3_bind_int64(mark, 2, date);
            run(mark);
        }
        exec("COMMIT");
        return int(lost.size());
    }

private:
    // Adds one history row for the given edge, date and value; the callers pass 1 for following
    // and 0 for lost.
    void addHistory(qint64 edge, qint64 date, int value)
    {
        sqlite3_stmt *s
            = statement("INSERT INTO relationship_history(relationship, date, value) VALUES (?1, ?2, ?3)");
        sqlite3_bind_int64(s, 1, edge);
        sqlite3_bind_int64(s, 2, date);
        sqlite3_bind_int(s, 3, value);
        run(s);
    }

    sqlite3 *m_db = nullptr;
    // The account's profile row, which is the recipient of every edge read or written here.
    RowId m_me;
    // Keyed by the address of the statement text; every entry is finalized in the destructor.
    std::map<const char *, sqlite3_stmt *> m_statements;
};

} // namespace velmorant::bench
