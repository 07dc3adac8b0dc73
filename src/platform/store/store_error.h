#pragma once

#include "platform/foundation/error.h"

namespace velmorant::platform {

/// Domain of failures reported by SQLite; the code is SQLite's (extended) result code.
inline const QString SqliteErrorDomain = QStringLiteral("velmorant.sqlite");
/// Domain of the store's own failures.
inline const QString StoreErrorDomain = QStringLiteral("velmorant.store");

enum class StoreErrorCode {
    closed = 1, // the store is not open (never opened, or cleaned up)
    blockFailed = 2, // a save block threw something other than a SQLite failure
    newerSchema = 3, // the file was written by a newer version of the app
    notWritable = 4, // the file cannot be written, or cannot be put into write-ahead logging
};

Error storeError(StoreErrorCode code, const QString &description);
/// The Error for the exception being handled; call it inside a catch block only.
Error storeErrorFromCurrentException();

} // namespace velmorant::platform
