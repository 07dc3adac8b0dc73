#pragma once

#include "sql.h"

#include <QByteArray>
#include <QString>
#include <concepts>
#include <optional>

struct sqlite3_stmt;

namespace velmorant::platform {

class StatementPool;

/// One prepared statement: parameters are bound by position (1-based), rows are read by column (0-based).
/// Move-only. A statement taken from a connection's cache goes back to it, reset and unbound, when it is
/// destroyed; it must not outlive its connection.
class Statement
{
public:
    /// Takes ownership of a prepared statement; with a pool, it goes back to the pool under `key`.
    Statement(sqlite3_stmt *statement, StatementPool *pool = nullptr, const char *key = nullptr);
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    void bindBlob(int index, const QByteArray &value);

    template<typename T> void bind(int index, const T &value);

    /// The highest parameter index of the statement.
    int parameterCount() const;

    /// Binds the arguments to the parameters 1, 2, ... in order.
    template<typename... Args> Statement &bindAll(const Args &...args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    /// Moves to the next row: true while a row is available, false once the statement is done.
    bool step();
    /// Steps until the statement is done, for statements that give no rows.
    void run();
    /// Makes the statement ready to run again; the bindings stay.
    void reset();
    void clearBindings();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

    /// Reads a column as T: an integral or floating type, QString, QByteArray, or std::optional of one of
    /// them (none for NULL).
    template<typename T> T column(int index) const;

private:
    void check(int result) const;

    sqlite3_stmt *m_statement = nullptr;
    StatementPool *m_pool = nullptr;
    const char *m_key = nullptr;
};

namespace detail {
template<typename T> struct IsOptional : std::false_type
{
};
template<typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};
} // namespace detail

template<typename T> void Statement::bind(int index, const T &value)
{
    if constexpr (std::is_same_v<T, std::nullopt_t>) {
        bindNull(index);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    } else if constexpr (std::integral<T>) {
        bindInt64(index, static_cast<qint64>(value));
    } else if constexpr (std::floating_point<T>) {
        bindDouble(index, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, QString>) {
        bindText(index, value);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        bindBlob(index, value);
    } else {
        static_assert(sizeof(T) == 0, "no SQLite binding for this type");
    }
}

template<typename T> T Statement::column(int index) const
{
    if constexpr (detail::IsOptional<T>::value) {
        if (isNull(index))
            return std::nullopt;
        return column<typename T::value_type>(index);
    } else if constexpr (std::is_same_v<T, bool>) {
        return int64(index) != 0;
    } else if constexpr (std::integral<T>) {
        return static_cast<T>(int64(index));
    } else if constexpr (std::floating_point<T>) {
        return static_cast<T>(real(index));
    } else if constexpr (std::is_same_v<T, QString>) {
        return text(index);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return blob(index);
    } else {
        static_assert(sizeof(T) == 0, "no SQLite column reader for this type");
    }
}

} // namespace velmorant::platform
