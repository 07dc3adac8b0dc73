#include "media_process.h"

#include "media_wire.h"
#include "platform/foundation/loadable_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <cstring>
#include <vector>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcProcess, "velmorant.media")

namespace Wire = MediaWire;

/// How long an ended process's player has to leave before it is killed.
constexpr int LeaveMilliseconds = 5000;
/// A line longer than this is no answer of the process's.
constexpr qsizetype MaxLine = 4096;
/// Whether a process of this run has said that there is no sound output.
bool g_toldNoSoundOutput = false;
} // namespace

QStringList MediaProcess::searchPaths()
{
    return LoadableModule::searchPaths(QStringLiteral(VELMORANT_MEDIA_PROGRAM_FILE_NAME),
                                       QStringLiteral(VELMORANT_MEDIA_PROGRAM_BUILD_PATH));
}

QString MediaProcess::findProgram(const QStringList &paths, QString *error)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    if (error)
        *error = QStringLiteral("the video player program is not at %1").arg(paths.join(QStringLiteral(", ")));
    return {};
}

QStringList MediaProcess::nextArguments()
{
    // Without a sound server each process would print Qt Multimedia's notice of it once more.
    if (g_toldNoSoundOutput)
        return {QString::fromLatin1(Wire::NoSoundOutputToldArgument)};
    return {};
}

std::shared_ptr<MediaProcess> MediaProcess::shared()
{
    static std::weak_ptr<MediaProcess> running;
    static bool toldMissing = false;
    if (auto process = running.lock(); process && !process->hasEnded())
        return process;
    QString error;
    const QString program = findProgram(searchPaths(), &error);
    if (program.isEmpty()) {
        if (!std::exchange(toldMissing, true))
            qCWarning(lcProcess).noquote() << "Video playback is unavailable:" << error
                                           << "- videos stay paused on a black picture.";
        return nullptr;
    }
    auto process = std::make_shared<MediaProcess>(program);
    running = process;
    return process;
}

MediaProcess::MediaProcess(const QString &program)
    : m_process(new QProcess)
{
    // What the player process logs reaches the app's log as it is.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MediaProcess::readAnswers);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed) {
            const auto self = shared_from_this();
            end(m_process->errorString());
        }
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const auto self = shared_from_this();
        end(status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                          : QStringLiteral("it ended with code %1").arg(code));
    });
    m_process->start(program, nextArguments());
    // The app's end takes a process that is waiting for its next player with it.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] { stopLingering(); });
}

MediaProcess::~MediaProcess()
{
    QProcess *process = m_process;
    process->disconnect(this);
    // The process may be the one whose signal is being handled.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process ends when it reads the end of its commands; it is reaped without waiting for it here.
    process->closeWriteChannel();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        abandon(process);
        return;
    }
    process->setParent(app);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(LeaveMilliseconds, process, [process] { process->kill(); });
    // Deleted with the app while it runs, it would be waited for.
    connect(app, &QObject::destroyed, process, [process] { abandon(process); });
}

void MediaProcess::abandon(QProcess *process)
{
    // Never deleted, so never waited for: killed, it ends at once, and the system reaps it with the app.
    // Kept where the leak check finds them: a container of its own would be destroyed before it looks.
    static auto *abandoned = new std::vector<QProcess *>;
    process->disconnect();
    process->setParent(nullptr);
    process->kill();
    abandoned->push_back(process);
}

qint64 MediaProcess::processId() const
{
    return m_ended ? 0 : m_process->processId();
}

quint32 MediaProcess::open(Client *client)
{
    stopLingering();
    const quint32 player = m_nextPlayer++;
    m_clients[player] = client;
    send(player, 0, Wire::Open);
    if (m_soundOutput)
        client->soundOutputFound(*m_soundOutput);
    return player;
}

void MediaProcess::close(quint32 player)
{
    if (m_clients.erase(player) == 0)
        return;
    send(player, 0, Wire::Close);
    if (!m_clients.empty() || m_ended)
        return;
    m_lingering = shared_from_this();
    m_lingerTimer.start(LingerTime, [this] { stopLingering(); });
}

void MediaProcess::stopLingering()
{
    m_lingerTimer.invalidate();
    // Kept to the end of the call: it may hold the last reference.
    const auto self = std::move(m_lingering);
}

void MediaProcess::send(quint32 player, quint64 seq, const char *verb, const QByteArray &words)
{
    if (m_ended)
        return;
    QByteArray line = QByteArray::number(player) + ' ' + QByteArray::number(seq) + ' ' + verb;
    if (!words.isEmpty())
        line += ' ' + words;
    m_process->write(line + '\n');
}

void MediaProcess::readAnswers()
{
    const auto self = shared_from_this();
    m_read += m_process->readAllStandardOutput();
    while (!m_ended && takeAnswer()) { }
    // What was handled goes once it is most of the buffer, not with every line.
    if (m_readFrom > 0 && m_readFrom * 2 >= m_read.size()) {
        m_read.remove(0, m_readFrom);
        m_readFrom = 0;
    }
}

bool MediaProcess::takeAnswer()
{
    const qsizetype newline = m_read.indexOf('\n', m_readFrom);
    if (newline < 0) {
        if (m_read.size() - m_readFrom > MaxLine)
            end(QStringLiteral("it said something that is no answer"));
        return false;
    }
    const QByteArray line = m_read.mid(m_readFrom, newline - m_readFrom);
    QByteArrayList words = line.split(' ');
    if (words.size() == 2 && words[0] == Wire::Sound) {
        m_readFrom = newline + 1;
        m_soundOutput = words[1] == "1";
        g_toldNoSoundOutput = g_toldNoSoundOutput || !*m_soundOutput;
        // A client may close another as it hears.
        const auto clients = m_clients;
        for (const auto &[player, client] : clients) {
            if (m_clients.contains(player))
                client->soundOutputFound(*m_soundOutput);
        }
        return true;
    }
    bool read[3] = {};
    const quint32 player = words.value(0).toUInt(&read[0]);
    const quint64 seq = words.value(1).toULongLong(&read[1]);
    const quint64 item = words.value(2).toULongLong(&read[2]);
    if (words.size() < 4 || !read[0] || !read[1] || !read[2]) {
        end(QStringLiteral("it said something that is no answer"));
        return false;
    }
    const QByteArray verb = words[3];
    words.remove(0, 4);
    QImage picture;
    qsizetype next = newline + 1;
    if (verb == Wire::Frame) {
        const int width = words.value(0).toInt();
        const int height = words.value(1).toInt();
        const qint64 bytes = words.value(4).toLongLong();
        if (width <= 0 || height <= 0 || bytes != qint64(width) * height * 4 || bytes > Wire::MaxPictureBytes) {
            end(QStringLiteral("it sent a picture of no size it could have: ") + QString::fromUtf8(line));
            return false;
        }
        if (m_read.size() - next < bytes)
            return false;
        // Rows of 32-bit pixels are never padded.
        picture = QImage(width, height, QImage::Format_RGB32);
        std::memcpy(picture.bits(), m_read.constData() + next, size_t(bytes));
        next += bytes;
    }
    m_readFrom = next;
    if (const auto client = m_clients.find(player); client != m_clients.end())
        client->second->answered(seq, item, verb, words, picture);
    return true;
}

void MediaProcess::end(const QString &why)
{
    if (m_ended)
        return;
    m_ended = true;
    stopLingering();
    qCWarning(lcProcess).noquote() << "The video player process stopped:" << why;
    if (m_process->state() != QProcess::NotRunning)
        m_process->kill();
    const auto clients = std::exchange(m_clients, {});
    for (const auto &[player, client] : clients)
        client->processEnded();
}

} // namespace velmorant::platform
