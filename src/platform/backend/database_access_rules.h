#pragma once

#include "database_reference.h"
#include "platform/foundation/error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::platform {

/// The access rules of the realtime database for a signed-in caller, as a hosted service would enforce
/// them from the caller's credentials:
/// - "user/<uid>" and what lies below it is read and written by that uid only;
/// - consent records under "userConsent" are read only through the query for the caller's own "uid";
/// - nothing reads or replaces the whole tree, "user" or "userConsent" at once, which would reach other
///   users' records.
/// Every other node is open.
namespace DatabaseAccessRules {

/// The permission error, or none when the caller may write `path`. No caller (nobody signed in) may
/// write a guarded node.
OptionalError checkWrite(const std::optional<QString> &callerUid, const QStringList &path);
/// The permission error, or none when the caller may read `path` with `query`.
OptionalError checkRead(const std::optional<QString> &callerUid, const QStringList &path,
                        const QueryParameters &query);

} // namespace DatabaseAccessRules

} // namespace velmorant::platform
