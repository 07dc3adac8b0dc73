// The video player process: the one user of Qt Multimedia, started by the app while it shows a video
// (platform/media/media_process.h) and ended when the last video's screen goes, so that GStreamer, FFmpeg's
// decoders and the memory they hold go with it. It reads the app's commands on its standard input and
// answers on its standard output (platform/media/media_wire.h).

#include "answer_writer.h"
#include "hosted_player.h"
#include "pipeline_limits.h"
#include "platform/media/media_wire.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using namespace velmorant;
namespace Wire = platform::MediaWire;

Q_LOGGING_CATEGORY(lcProcess, "velmorant.media")

QtMessageHandler g_logged = nullptr;

/// Passes on every message but Qt Multimedia's notice of a missing sound server, which an earlier process
/// of the app's run has printed already.
void keepSoundServerNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text == QLatin1String("PulseAudioService: pa_context_connect() failed"))
        return;
    g_logged(type, context, text);
}

/// Reads the app's commands and keeps its players.
class PlayerHost
{
public:
    PlayerHost()
        // Checked once: the answer is the same for every player of the process.
        : m_hasSoundOutput(!QMediaDevices::audioOutputs().isEmpty())
        , m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        m_out.line(QByteArray(Wire::Sound) + ' ' + (m_hasSoundOutput ? '1' : '0'));
        QObject::connect(&m_input, &QSocketNotifier::activated, [this] { readCommands(); });
    }

    /// Writes the answers still waiting.
    void finishAnswers() { m_out.finish(); }

private:
    void readCommands()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got > 0) {
                m_pending.append(chunk, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // The app closed its end (or is gone): the players stop with the process, and nothing is
            // left to tear down that the system does not take back at once.
            m_input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        qsizetype start = 0;
        for (qsizetype end; (end = m_pending.indexOf('\n', start)) >= 0; start = end + 1)
            carryOut(m_pending.mid(start, end - start));
        m_pending.remove(0, start);
    }

    void carryOut(const QByteArray &line)
    {
        QByteArrayList words = line.split(' ');
        bool idRead = false;
        bool seqRead = false;
        const quint32 id = words.value(0).toUInt(&idRead);
        const quint64 seq = words.value(1).toULongLong(&seqRead);
        if (words.size() < 3 || !idRead || !seqRead || id == 0) {
            qCWarning(lcProcess) << "A command that says nothing:" << line.left(80);
            return;
        }
        const QByteArray verb = words[2];
        words.remove(0, 3);
        if (verb == Wire::Open) {
            m_players[id] = std::make_unique<media::HostedPlayer>(id, m_hasSoundOutput, m_out);
            return;
        }
        if (verb == Wire::Close) {
            m_players.erase(id);
            return;
        }
        if (const auto player = m_players.find(id); player != m_players.end())
            player->second->command(seq, verb, words);
    }

    bool m_hasSoundOutput;
    media::AnswerWriter m_out;
    QSocketNotifier m_input;
    QByteArray m_pending;
    std::map<quint32, std::unique_ptr<media::HostedPlayer>> m_players;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QLatin1String(Wire::NoSoundOutputToldArgument)))
        g_logged = qInstallMessageHandler(keepSoundServerNotice);
    // Before Qt's player makes its first elements.
    platform::limitPipelineMemory();
    // Never taken down: GStreamer's teardown is left to the system, which is quicker and cannot hang on a
    // stream that does not answer.
    auto *host = new PlayerHost;
    app.exec();
    host->finishAnswers();
    ::_exit(0);
}
