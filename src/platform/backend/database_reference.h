#pragma once

#include "data_snapshot.h"
#include "platform/foundation/error.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

class RealtimeDatabase;

enum class QueryOrder { key, value, child };

/// The ordering and filtering of a read, as a hosted service would receive them.
struct QueryParameters
{
    QueryOrder order = QueryOrder::key;
    /// For QueryOrder::child: the path below each child whose value orders it ("uid").
    QString orderChild;
    std::optional<QVariant> endAt;
    std::optional<QVariant> equalTo;
    std::optional<int> limitToLast;

    bool isPlainRead() const { return order == QueryOrder::key && !endAt && !equalTo && !limitToLast; }
};

/// A read of a node with an order, bounds and a limit. A value type: copies are cheap and independent.
class DatabaseQuery
{
public:
    using ReadCompletion = std::function<void(DataSnapshot snapshot, OptionalError error)>;

    DatabaseQuery queryOrderedByValue() const;
    DatabaseQuery queryOrderedByChild(const QString &childPath) const;
    /// Keeps the children whose ordering value is at most `value`.
    DatabaseQuery queryEndingAtValue(const QVariant &value) const;
    /// Keeps the children whose ordering value equals `value`.
    DatabaseQuery queryEqualToValue(const QVariant &value) const;
    /// Keeps the last `limit` children of the ordered result.
    DatabaseQuery queryLimitedToLast(int limit) const;

    /// Reads the node once. The completion runs exactly once, on the main queue: with the snapshot, or with
    /// an error when the service refused the read or did not answer within the database's transfer time-out.
    void observeSingleEvent(ReadCompletion completion) const;

    const QStringList &pathComponents() const { return m_path; }
    const QueryParameters &parameters() const { return m_parameters; }

protected:
    DatabaseQuery(std::shared_ptr<RealtimeDatabase> database, QStringList path, QueryParameters parameters);

    std::shared_ptr<RealtimeDatabase> m_database;
    QStringList m_path;
    QueryParameters m_parameters;
};

/// A node of the realtime database by its path ("user/<uid>"). A value type.
class DatabaseReference : public DatabaseQuery
{
public:
    using WriteCompletion = std::function<void(OptionalError error)>;

    /// The last path component; empty for the root.
    QString key() const;
    /// The path from the root, components joined by "/"; empty for the root.
    QString path() const;
    /// The node at `path` below this one; "/" separates components and empty components are skipped.
    DatabaseReference child(const QString &path) const;
    /// The parent node; none for the root.
    std::optional<DatabaseReference> parent() const;
    DatabaseReference root() const;
    /// A child under a new key: unique, and later keys sort after earlier ones.
    DatabaseReference childByAutoId() const;

    /// Replaces the node with the value (JSON-like: bool, integers, double, QString, QVariantMap,
    /// QVariantHash, QVariantList, QStringList; ServerValue::timestamp() anywhere in it). A null value
    /// removes the node. The completion runs exactly once, on the main queue.
    void setValue(const QVariant &value, WriteCompletion completion = {}) const;
    void removeValue(WriteCompletion completion = {}) const;

private:
    friend class RealtimeDatabase;
    DatabaseReference(std::shared_ptr<RealtimeDatabase> database, QStringList path);
};

/// The placeholder that the service replaces by its own time, in milliseconds since 1970, when it stores it.
namespace ServerValue {
QVariant timestamp();
bool isTimestamp(const QVariant &value);
} // namespace ServerValue

} // namespace velmorant::platform
