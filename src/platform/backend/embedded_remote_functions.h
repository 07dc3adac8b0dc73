#pragma once

#include "remote_functions.h"

#include <QHash>
#include <mutex>

namespace velmorant::platform {

/// Remote functions answered from a table of results on this device: "functions.json" of its folder (a
/// JSON object from function name to its result, read at each call) and results set in code, which take
/// precedence. The call's data is not looked at; an unknown name fails with RemoteFunctionsErrorNotFound.
class EmbeddedRemoteFunctions final : public RemoteFunctions
{
public:
    explicit EmbeddedRemoteFunctions(const QString &folder = {});

    static QString fileName() { return QStringLiteral("functions.json"); }

    void setResult(const QString &name, const QVariant &data);
    void call(const QString &name, const QVariant &data, CallCompletion completion) override;

private:
    std::optional<QVariant> result(const QString &name) const;

    mutable std::mutex m_mutex;
    QString m_file;
    QHash<QString, QVariant> m_results;
};

} // namespace velmorant::platform
