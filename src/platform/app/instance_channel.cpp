#include "instance_channel.h"

#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <sys/socket.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "velmorant.instance")

const QByteArray kReceipt = QByteArrayLiteral("ok\n");
} // namespace

bool isSameUserPeer(const QLocalSocket &socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    const auto descriptor = socket.socketDescriptor();
    if (descriptor < 0 || getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

InstanceChannel::InstanceChannel(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultSocketPath()
{
    const QString name = BundleInfo::bundleIdentifier() + QStringLiteral(".instance");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + u'/' + name;
    const QString root = AppFolders::dataRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return QString();
    return root + u'/' + name;
}

bool InstanceChannel::sendToRunningInstance(const QString &socketPath, const LaunchRequest &request,
                                            int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request.encode());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == kReceipt;
}

bool InstanceChannel::listen()
{
    if (m_socketPath.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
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
