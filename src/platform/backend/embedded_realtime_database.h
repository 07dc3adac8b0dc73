#pragma once

#include "backend_auth.h"
#include "realtime_database.h"

#include <memory>

namespace velmorant::platform {

/// The realtime database kept on this device: the JSON tree in "database.sqlite" of its folder. The server
/// time of ServerValue::timestamp() is the shared scheduler's clock.
///
/// With an authentication, every call is checked against DatabaseAccessRules as made by that
/// authentication's current user at the time of the call, as a hosted service checks its callers'
/// credentials; the app's database is made that way. Without one it answers every call, as a service
/// answers its administrator: tests and tools use that to seed and read back any node.
class EmbeddedRealtimeDatabase final : public RealtimeDatabase
{
public:
    explicit EmbeddedRealtimeDatabase(const QString &folder, std::shared_ptr<BackendAuth> auth = {});
    ~EmbeddedRealtimeDatabase() override;

    static QString fileName() { return QStringLiteral("database.sqlite"); }

    /// While unreachable, calls get no answer, as with a hosted service out of reach, and fail at the
    /// transfer time-out. A file that cannot be opened makes the database unreachable too.
    void setReachable(bool reachable);

protected:
    void writeValue(const QStringList &path, const QVariant &value, WriteCompletion completion) override;
    void readValue(const QStringList &path, const QueryParameters &query, ReadCompletion completion) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace velmorant::platform
