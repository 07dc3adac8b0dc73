#pragma once

#include "platform/store/database.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmorant {

/// The connection a block works with: a save block's private one, or the main thread's read one.
using StoreContext = platform::Database;

/// A stored row's id; 0 for a value that was never stored. A reference to a stored object is its row id
/// (or its key), valid in every context.
using RowId = qint64;

/// A stored date: whole milliseconds since 1970 UTC. Kept exact, since the follow-edge rules and the
/// follower filters compare dates for equality.
using DateMs = qint64;
using OptionalDate = std::optional<DateMs>;
/// One day in stored dates.
constexpr DateMs dayMs = 86400000;

/// Now, from the app's clock.
DateMs storeNow();
DateMs toStoreDate(const QDateTime &date);
QDateTime fromStoreDate(DateMs date);

/// The key attribute's name of an entity: its name with the first character lower-cased, then "ID".
QString primaryKeyOfEntity(const QString &entityName);

} // namespace velmorant
