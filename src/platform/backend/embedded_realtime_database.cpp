/*
 * Keeps the database in a JsonTreeStore whose mutex is held only around each store call. Writes
 * and reads validate the path, check the caller against DatabaseAccessRules when an authentication
 * was given, use the store under the lock, then run the completion on the calling thread. An
 * unreachable or unopenable store leaves the completion uncalled.
 */
#include "embedded_realtime_database.h"

#include "database_access_rules.h"
#include "database_query_evaluator.h"
#include "database_value.h"
#include "json_tree_store.h"
#include "platform/dispatch/scheduler.h"

#include <mutex>

namespace velmorant::platform {

namespace {
Error storageFailed()
{
    return Error {DatabaseErrorDomain,
                  DatabaseErrorStorageFailed,
                  QStringLiteral("The database's storage failed."),
                  {}};
}
} // namespace

struct EmbeddedRealtimeDatabase::State
{
    State(const QString &file, std::shared_ptr<BackendAuth> auth)
        : store(file)
        , auth(std::move(auth))
    {
    }

    // The caller's user id when the calls are checked; none for an unchecked (administrator's) database.
    std::optional<std::optional<QString>> caller() const
    {
        // Outer none means no authentication, so writeValue and readValue skip every access check.
        if (!auth)
            return std::nullopt;
        const std::optional<BackendUser> user = auth->currentUser();
        // A signed-out user yields an engaged outer optional holding no uid, which the rules still
        // judge.
        return user ? std::optional<QString>(user->uid) : std::optional<QString>();
    }

    std::mutex mutex;
    JsonTreeStore store;
    const std::shared_ptr<BackendAuth> auth;
    bool reachable = true;

    // The store when it can answer now; none leaves the call to its time-out.
    JsonTreeStore *available() { return reachable && store.open() ? &store : nullptr; }
};

// An empty folder leaves the file empty, which the store refuses to open, so calls that pass the
// checks then go unanswered.
EmbeddedRealtimeDatabase::EmbeddedRealtimeDatabase(const QString &folder, std::shared_ptr<BackendAuth> auth)
    : m_state(
        std::make_unique<State>(folder.isEmpty() ? QString() : folder + u'/' + fileName(), std::move(auth)))
{
}

EmbeddedRealtimeDatabase::~EmbeddedRealtimeDatabase() = default;

void EmbeddedRealtimeDatabase::setReachable(bool reachable)
{
    std::lock_guard lock(m_state->mutex);
    m_state->reachable = reachable;
}

void EmbeddedRealtimeDatabase::writeValue(const QStringList &path, const QVariant &value,
                                          WriteCompletion completion)
{
    if (const auto error = DatabaseValue::pathError(path)) {
        completion(*error);
        return;
    }
    if (const auto caller = m_state->caller()) {
        if (auto refused = DatabaseAccessRules::checkWrite(*caller, path)) {
            completion(std::move(refused));
            return;
        }
    }
    // Normalized before locking, so a bad value fails without touching the store.
    auto tree = DatabaseValue::normalized(value, Scheduler::shared().nowMsecsSinceEpoch(), path.size());
    if (const Error *error = std::get_if<Error>(&tree)) {
        completion(*error);
        return;
    }
    bool stored = false;
    {
        std::lock_guard lock(m_state->mutex);
        JsonTreeStore *store = m_state->available();
        // Returns without calling completion, leaving the write to time out as described for
        // setReachable.
        if (!store)
            return;
        stored = store->replace(path, std::get<QVariant>(tree));
    }
    // The completion runs after the lock is released, so one that calls back into this database
    // cannot deadlock on the non-recursive mutex.
    completion(stored ? OptionalError() : storageFailed());
}

void EmbeddedRealtimeDatabase::readValue(const QStringList &path, const QueryParameters &query,
                                         ReadCompletion completion)
{
    if (const auto error = DatabaseValue::pathError(path)) {
        completion(DataSnapshot(), *error);
        return;
    }
    if (const auto caller = m_state->caller()) {
        if (auto refused = DatabaseAccessRules::checkRead(*caller, path, query)) {
            completion(DataSnapshot(), std::move(refused));
            return;
        }
    }
    std::optional<QVariant> node;
    {
        std::lock_guard lock(m_state->mutex);
        JsonTreeStore *store = m_state->available();
        if (!store)
            return;
        node = store->read(path);
    }
    // A missing node is not none: the store gives an empty value for it, and none only when its
    // query fails.
    if (!node) {
        completion(DataSnapshot(), storageFailed());
        return;
    }
    // The query gets the node's own key, e.g. "u1" for users/u1, and an empty key at the root.
    auto result = DatabaseQueryEvaluator::evaluate(path.isEmpty() ? QString() : path.last(), *node, query);
    if (const Error *error = std::get_if<Error>(&result))
        completion(DataSnapshot(), *error);
    else
        completion(std::get<DataSnapshot>(std::move(result)), std::nullopt);
}

} // namespace velmorant::platform
