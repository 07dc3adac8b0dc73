/*
 * Grants or refuses realtime database reads and writes from the caller's uid and the path's first
 * component. Paths under "user" need a second component equal to a non-empty caller uid. Writes
 * under "userConsent" need a record below that node. Reads of "userConsent" pass only as one query
 * shape: order by the child "uid", equal to the caller's uid. An empty path is always refused, and
 * any other first component is open.
 */
#include "database_access_rules.h"

#include "realtime_database.h"

namespace velmorant::platform {

namespace {
const QString UserNode = QStringLiteral("user");
const QString ConsentNode = QStringLiteral("userConsent");
const QString ConsentOwnerChild = QStringLiteral("uid");

Error permissionDenied()
{
    return Error {
        DatabaseErrorDomain, DatabaseErrorPermissionDenied, QStringLiteral("Permission denied."), {}};
}

bool isOwnUserNode(const std::optional<QString> &callerUid, const QStringList &path)
{
    // Needs at least two components, so ["user"] alone fails. Example: uid "abc" may use
    // ["user","abc","name"] but not ["user","xyz"].
    return path.size() >= 2 && callerUid && !callerUid->isEmpty() && path.at(1) == *callerUid;
}
} // namespace

namespace DatabaseAccessRules {

OptionalError checkWrite(const std::optional<QString> &callerUid, const QStringList &path)
{
    if (path.isEmpty())
        return permissionDenied();
    if (path.first() == UserNode && !isOwnUserNode(callerUid, path))
        return permissionDenied();
    // Refuses ["userConsent"] itself, so all records can't be replaced at once;
    // ["userConsent","k"] passes for any caller, including none.
    if (path.first() == ConsentNode && path.size() < 2)
        return permissionDenied();
    return std::nullopt;
}

OptionalError checkRead(const std::optional<QString> &callerUid, const QStringList &path,
                        const QueryParameters &query)
{
    if (path.isEmpty())
        return permissionDenied();
    if (path.first() == UserNode && !isOwnUserNode(callerUid, path))
        return permissionDenied();
    if (path.first() == ConsentNode) {
        // Needs the bare "userConsent" path, so reading "userConsent/k" directly is refused. The
        // bound must be a QString, so a number with the same digits fails.
        const bool ownQuery = path.size() == 1 && query.order == QueryOrder::child
            && query.orderChild == ConsentOwnerChild && query.equalTo && callerUid && !callerUid->isEmpty()
            && query.equalTo->typeId() == QMetaType::QString && query.equalTo->toString() == *callerUid;
        if (!ownQuery)
            return permissionDenied();
    }
    return std::nullopt;
}

} // namespace DatabaseAccessRules

} // namespace velmorant::platform
