#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace velmorant::platform {

inline const QString RemoteFunctionsErrorDomain = QStringLiteral("velmorant.functions");
/// The code of a call to a function the service does not know.
constexpr qint64 RemoteFunctionsErrorNotFound = 5;

/// The hosted backend's remote functions: a call by name with JSON-like data, answered with data or an
/// error. Completions run on the main queue, exactly once.
class RemoteFunctions
{
public:
    /// The answer's data (JSON-like: null, bool, number, text, list, map), or an error.
    using CallCompletion = std::function<void(QVariant data, OptionalError error)>;

    virtual ~RemoteFunctions() = default;

    virtual void call(const QString &name, const QVariant &data, CallCompletion completion) = 0;

    static RemoteFunctions &shared();
    static std::shared_ptr<RemoteFunctions> sharedPointer();
    static std::shared_ptr<RemoteFunctions> install(std::shared_ptr<RemoteFunctions> functions);
};

} // namespace velmorant::platform
