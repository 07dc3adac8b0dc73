#pragma once

#include "platform/foundation/error.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QNetworkReply;

namespace velmorant::platform {

/// One read of a configuration source: a local file (a path or a file: URL) or an http(s) address. HTTPS
/// certificates are always checked: a TLS failure fails the read, and no TLS error is ever ignored.
class ConfigSourceLoad : public std::enable_shared_from_this<ConfigSourceLoad>
{
public:
    using Completion = std::function<void(QByteArray body, OptionalError error)>;

    explicit ConfigSourceLoad(QString source);

    /// Starts the read. The completion runs once: before this returns for a local file, later on the main
    /// thread for an address; never after cancel() has returned, unless it had already begun.
    void start(Completion completion);
    /// Stops a read in progress (its connection is aborted). Safe from any thread.
    void cancel();

private:
    void startRequest();
    void finish(QByteArray body, OptionalError error);

    const QString m_source;
    std::mutex m_mutex;
    Completion m_completion;
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply; // main thread only
};

} // namespace velmorant::platform
