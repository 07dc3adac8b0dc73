/*
 * Answers remote function calls from results set in code, falling back to the file's table, which
 * is parsed anew on every lookup. m_mutex guards only the in-memory table; the file is read
 * without it. Each call ends through a OnceCompletion on the main queue, with the result or a
 * NotFound error.
 */
#include "embedded_remote_functions.h"

#include "once_completion.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcFunctions, "velmorant.backend.functions")
}

// An empty folder gives an empty file name, so only results set in code are found.
EmbeddedRemoteFunctions::EmbeddedRemoteFunctions(const QString &folder)
    : m_file(folder.isEmpty() ? QString() : folder + u'/' + fileName())
{
}

void EmbeddedRemoteFunctions::setResult(const QString &name, const QVariant &data)
{
    std::lock_guard lock(m_mutex);
    m_results.insert(name, data);
}

std::optional<QVariant> EmbeddedRemoteFunctions::result(const QString &name) const
{
    {
        // The lock is dropped before the file is read, so file access never blocks setResult.
        std::lock_guard lock(m_mutex);
        if (auto it = m_results.constFind(name); it != m_results.constEnd())
            return it.value();
    }
    QFile file(m_file);
    if (m_file.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument table = QJsonDocument::fromJson(file.readAll(), &parseError);
    // An unparsable file only warns and makes every name unknown to the file.
    if (!table.isObject()) {
        qCWarning(lcFunctions) << m_file << "is no JSON object:" << parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject results = table.object();
    // A name mapped to JSON null still counts as found.
    if (!results.contains(name))
        return std::nullopt;
    return results.value(name).toVariant();
}

void EmbeddedRemoteFunctions::call(const QString &name, const QVariant &, CallCompletion completion)
{
    auto once = OnceCompletion<QVariant, OptionalError>::make(std::move(completion));
    if (std::optional<QVariant> data = result(name))
        once->completeOnMainQueue(std::move(*data), std::nullopt);
    else
        once->completeOnMainQueue(QVariant(),
                                  Error {RemoteFunctionsErrorDomain,
                                         RemoteFunctionsErrorNotFound,
                                         QStringLiteral("No function named \"%1\".").arg(name),
                                         {}});
}

} // namespace velmorant::platform
