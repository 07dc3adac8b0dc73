/*
 * DatabaseQuery holds a shared database, path components and query parameters. Each query builder
 * copies the query and changes one parameter, so chains never alter the original. Reads and writes
 * wrap the completion in a OnceCompletion armed with the database's transfer time-out. The
 * database's answer or the time-out then reaches the caller on the main queue. DatabaseReference
 * adds path navigation that keeps the same database, and ServerValue builds and recognises the
 * timestamp placeholder.
 */
#include "database_reference.h"

#include "once_completion.h"
#include "push_key_generator.h"
#include "realtime_database.h"

namespace velmorant::platform {

namespace {
const QString ServerValueKey = QStringLiteral(".sv");
const QString TimestampName = QStringLiteral("timestamp");

Error timedOutError()
{
    return Error {DatabaseErrorDomain,
                  DatabaseErrorTimedOut,
                  QStringLiteral("The database did not answer in time."),
                  {}};
}
} // namespace

DatabaseQuery::DatabaseQuery(std::shared_ptr<RealtimeDatabase> database, QStringList path,
                             QueryParameters parameters)
    : m_database(std::move(database))
    , m_path(std::move(path))
    , m_parameters(std::move(parameters))
{
}

DatabaseQuery DatabaseQuery::queryOrderedByValue() const
{
    DatabaseQuery query = *this;
    query.m_parameters.order = QueryOrder::value;
    // Switching to value order drops any child path left by an earlier child ordering.
    query.m_parameters.orderChild.clear();
    return query;
}

DatabaseQuery DatabaseQuery::queryOrderedByChild(const QString &childPath) const
{
    DatabaseQuery query = *this;
    query.m_parameters.order = QueryOrder::child;
    // The child path is not checked here. The evaluator refuses an empty or invalid one when the
    // read runs.
    query.m_parameters.orderChild = childPath;
    return query;
}

DatabaseQuery DatabaseQuery::queryEndingAtValue(const QVariant &value) const
{
    DatabaseQuery query = *this;
    query.m_parameters.endAt = value;
    return query;
}

DatabaseQuery DatabaseQuery::queryEqualToValue(const QVariant &value) const
{
    DatabaseQuery query = *this;
    query.m_parameters.equalTo = value;
    return query;
}

DatabaseQuery DatabaseQuery::queryLimitedToLast(int limit) const
{
    DatabaseQuery query = *this;
    // No check here either; the evaluator answers a limit below 1 with an invalid-data error.
    query.m_parameters.limitToLast = limit;
    return query;
}

void DatabaseQuery::observeSingleEvent(ReadCompletion completion) const
{
    auto once = OnceCompletion<DataSnapshot, OptionalError>::make(std::move(completion));
    // On time-out the completion gets an empty snapshot with the timed-out error.
    once->armTimeout(m_database->transferTimeout(), DataSnapshot(), timedOutError());
    // The callback holds its own copy of `once`, so a late database answer still reaches the
    // completion guard.
    m_database->readValue(m_path, m_parameters, [once](DataSnapshot snapshot, OptionalError error) {
        once->completeOnMainQueue(std::move(snapshot), std::move(error));
    });
}

DatabaseReference::DatabaseReference(std::shared_ptr<RealtimeDatabase> database, QStringList path)
    : DatabaseQuery(std::move(database), std::move(path), {})
{
}

QString DatabaseReference::key() const
{
    return m_path.isEmpty() ? QString() : m_path.last();
}

QString DatabaseReference::path() const
{
    return m_path.join(u'/');
}

DatabaseReference DatabaseReference::child(const QString &path) const
{
    // "a//b/" appends ["a","b"]. Components are checked only when a read or write uses the path.
    return DatabaseReference(m_database, m_path + path.split(u'/', Qt::SkipEmptyParts));
}

std::optional<DatabaseReference> DatabaseReference::parent() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    // Drops the last component, so ["user","abc"] gives ["user"].
    return DatabaseReference(m_database, m_path.first(m_path.size() - 1));
}

DatabaseReference DatabaseReference::root() const
{
    return DatabaseReference(m_database, {});
}

DatabaseReference DatabaseReference::childByAutoId() const
{
    // Keys come from the shared PushKeyGenerator, which gives unique keys in increasing order.
    return child(PushKeyGenerator::shared().nextKey());
}

void DatabaseReference::setValue(const QVariant &value, WriteCompletion completion) const
{
    auto once = OnceCompletion<OptionalError>::make(std::move(completion));
    once->armTimeout(m_database->transferTimeout(), timedOutError());
    m_database->writeValue(m_path, value,
                           [once](OptionalError error) { once->completeOnMainQueue(std::move(error)); });
}

void DatabaseReference::removeValue(WriteCompletion completion) const
{
    // Removal is a write of null, so it passes the same checks and time-out as setValue.
    setValue(QVariant(), std::move(completion));
}

namespace ServerValue {
QVariant timestamp()
{
    // Builds {".sv": "timestamp"}. Since "." is an invalid key character, the placeholder can't
    // match a user's own map.
    return QVariantMap {{ServerValueKey, TimestampName}};
}

bool isTimestamp(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    // Any extra member makes it an ordinary map, which then fails normalization because of the
    // ".sv" key.
    return map.size() == 1 && map.value(ServerValueKey) == TimestampName;
}
} // namespace ServerValue

} // namespace velmorant::platform
