#pragma once

#include "database_reference.h"
#include "platform/dispatch/clock.h"

#include <QString>
#include <atomic>
#include <memory>

namespace velmorant::platform {

inline const QString DatabaseErrorDomain = QStringLiteral("velmorant.database");
/// The service did not answer within the transfer time-out. In the range of connection failures, as the
/// app treats an unreachable service like a lost connection.
constexpr qint64 DatabaseErrorTimedOut = -1001;
/// A path component or a key of the value is not allowed, or the value is not JSON-like.
constexpr qint64 DatabaseErrorInvalidData = 2;
/// The service's storage failed to write or read.
constexpr qint64 DatabaseErrorStorageFailed = 3;
/// The access rules do not let the signed-in caller read or write there.
constexpr qint64 DatabaseErrorPermissionDenied = 4;

/// The hosted realtime database: one JSON tree addressed by paths. Callers work with DatabaseReference and
/// DatabaseQuery; a service implements the two operations below, which may answer on any thread, late or
/// never: the references make every call complete exactly once, on the main queue, within the time-out.
class RealtimeDatabase : public std::enable_shared_from_this<RealtimeDatabase>
{
public:
    using WriteCompletion = std::function<void(OptionalError error)>;
    using ReadCompletion = std::function<void(DataSnapshot snapshot, OptionalError error)>;

    virtual ~RealtimeDatabase() = default;

    /// The root node. The database must be owned by a shared_ptr.
    DatabaseReference reference();
    DatabaseReference reference(const QString &path);

    /// How long a call waits for the service before failing with DatabaseErrorTimedOut (60 s at first).
    void setTransferTimeout(Duration timeout) { m_transferTimeoutMs = timeout.count(); }
    Duration transferTimeout() const { return Duration(m_transferTimeoutMs.load()); }

    static RealtimeDatabase &shared();
    static std::shared_ptr<RealtimeDatabase> sharedPointer();
    static std::shared_ptr<RealtimeDatabase> install(std::shared_ptr<RealtimeDatabase> database);

protected:
    friend class DatabaseQuery;
    friend class DatabaseReference;

    /// Replaces the node at `path` with `value`; null removes it.
    virtual void writeValue(const QStringList &path, const QVariant &value, WriteCompletion completion) = 0;
    /// Reads the node at `path` as the query asks.
    virtual void readValue(const QStringList &path, const QueryParameters &query, ReadCompletion completion)
        = 0;

private:
    std::atomic<Duration::rep> m_transferTimeoutMs {60000};
};

} // namespace velmorant::platform
