#include "instance_channel.h"

#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <sys/socket.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "velmorant.instance")

const QByteArray kReceipt = QByteArrayLiteral("ok\n");

std::optional<ucred> peerCredentials(const QLocalSocket &socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    const auto descriptor = socket.socketDescriptor();
    if (descriptor < 0 || getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials;
}
} // namespace

bool isSameUserPeer(const QLocalSocket &socket)
{
    const std::optional<ucred> credentials = peerCredentials(socket);
    return credentials && credentials->uid == getuid();
}

InstanceChannel::InstanceChannel(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultSocketPath()
{
    const QString root = AppFolders::dataRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return QString();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return root + u'/' + BundleInfo::bundleIdentifier() + QStringLiteral(".instance");
    // The data root itself would make a socket path longer than a socket address holds.
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(QFileInfo(root).canonicalFilePath()),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return runtime + u'/' + BundleInfo::bundleIdentifier() + u'.' + QString::fromLatin1(key)
        + QStringLiteral(".instance");
}

bool InstanceChannel::sendToRunningInstance(const QString &socketPath, const LaunchRequest &request,
                                            int timeoutMs, qint64 *peerPid)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Read while connected: the instance hangs up once it has confirmed.
    const std::optional<ucred> credentials = peerCredentials(socket);
    socket.write(request.encode());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    if (answer != kReceipt)
        return false;
    if (peerPid)
        *peerPid = credentials ? credentials->pid : 0;
    return true;
}

bool InstanceChannel::listen()
{
    if (m_socketPath.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    }
    if (m_server->isListening())
        return true;
    // Called after no instance answered: a socket file left there belongs to an instance that is gone.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcInstance, "Cannot listen on %s: %s", qPrintable(m_socketPath),
                  qPrintable(m_server->errorString()));
        return false;
    }
    // The socket is made the owner's only once it is there. Qt's own option for that binds it in a
    // temporary folder and moves it, which costs the launch a folder made and removed (milliseconds on a
    // journaling file system); meanwhile the umask keeps others from writing to it, the runtime folder
    // keeps them out, and accept() refuses another user's peer.
    QFile::setPermissions(m_socketPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isSameUserPeer(*socket)) {
            qCWarning(lcInstance, "Refused a launch request from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceChannel::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestSize) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxRequestSize + 1);
    const std::optional<LaunchRequest> request = LaunchRequest::decode(line);
    if (!request) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(kReceipt);
    socket->flush();
    socket->disconnectFromServer();
    emit requestReceived(*request);
}

} // namespace velmorant::platform
