#pragma once

#include <QString>
#include <stdexcept>

struct sqlite3;

namespace velmorant::platform {

/// A failing SQLite call. Thrown inside the store's own code and inside save blocks; the store turns it
/// into an Error before anything leaves a save, so it never crosses a library boundary.
class SqliteException : public std::runtime_error
{
public:
    SqliteException(int code, const QString &message);

    /// Reads the code and message of the connection's last failure (or of `code` without a connection).
    static SqliteException fromConnection(sqlite3 *db, int code, const char *sql = nullptr);

    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

} // namespace velmorant::platform
