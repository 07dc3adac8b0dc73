/*
 * Turns store failures into Error values: a SQLite exception keeps its own code and message, and
 * anything else becomes a blockFailed store error.
 */
#include "store_error.h"

#include "sqlite_exception.h"

#include <exception>

namespace velmorant::platform {

Error storeError(StoreErrorCode code, const QString &description)
{
    return Error {StoreErrorDomain, static_cast<qint64>(code), description, {}};
}

Error storeErrorFromCurrentException()
{
    try {
        // A bare throw rethrows the exception being handled; with none active it calls
        // std::terminate.
        throw;
    } catch (const SqliteException &e) {
        return Error {SqliteErrorDomain, e.code(), e.message(), {}};
    } catch (const std::exception &e) {
        return storeError(StoreErrorCode::blockFailed, QString::fromUtf8(e.what()));
    } catch (...) {
        return storeError(StoreErrorCode::blockFailed, QStringLiteral("a save block failed"));
    }
}

} // namespace velmorant::platform
