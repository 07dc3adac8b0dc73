#pragma once

#include "launch_request.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace velmorant::platform {

/// Keeps the app to one running instance per data folder: a later start on the same data folder hands its
/// launch request (a URL, a quick action) to the running instance over a local socket and ends, while a
/// start on another data folder (another checkout, another VELMORANT_DATA_HOME) is an app of its own. The
/// socket lives in the user's private runtime folder, is made reachable by its owner only, and the running
/// instance also checks that each peer runs as the same user. What arrives is only a request: its URL goes
/// through the same checks as any other URL the app is asked to open.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    /// The longest request line a peer may send.
    static constexpr qsizetype maxRequestSize = 16 * 1024;

    explicit InstanceChannel(QString socketPath, QObject *parent = nullptr);
    ~InstanceChannel() override;

    /// The channel of the app's data root: "$XDG_RUNTIME_DIR/com.kelvor.velmorant.<key>.instance", the key
    /// naming the data root (a link to it names the same one), else a file inside the data root; empty when
    /// the data root is unknown.
    static QString defaultSocketPath();

    /// Hands the request to the instance listening at the path; true when it confirmed receipt, with the
    /// process id of that instance in `peerPid` when asked. Blocks for at most `timeoutMs` milliseconds;
    /// call it before this process has any window.
    static bool sendToRunningInstance(const QString &socketPath, const LaunchRequest &request,
                                      int timeoutMs = 3000, qint64 *peerPid = nullptr);

    /// Starts listening, replacing a socket file that no instance answers on; false when that fails.
    bool listen();
    bool isListening() const;
    const QString &socketPath() const { return m_socketPath; }

signals:
    /// A request from a later start of the app, on the main thread.
    void requestReceived(const velmorant::platform::LaunchRequest &request);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

/// Whether the peer of a connected local socket runs as the same user as this process.
bool isSameUserPeer(const QLocalSocket &socket);

} // namespace velmorant::platform
