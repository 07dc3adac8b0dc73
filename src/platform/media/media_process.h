#pragma once

#include "platform/dispatch/scheduler.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QProcess;

namespace velmorant::platform {

/// The app's video player process (velmorant-media), shared by the players alive at one time and ended
/// a little while after the last of them goes (LingerTime), so that the next video's screen finds it
/// running: Qt Multimedia, GStreamer and FFmpeg's decoders load there, never in the app, and the memory
/// they take goes with the process. A decoder that crashes on a bad stream ends the
/// process, not the app. The app never waits for it: commands are written and answers read as they come.
/// Main thread only.
class MediaProcess final : public QObject, public std::enable_shared_from_this<MediaProcess>
{
public:
    /// Hears the answers for one player, on the main thread.
    class Client
    {
    public:
        /// A line about the player (see media_wire.h): the last command the process carried out, the item
        /// the line is about, its verb and words; for a picture, the picture (null otherwise).
        virtual void answered(quint64 seq, quint64 item, const QByteArray &verb, const QByteArrayList &words,
                              const QImage &picture)
            = 0;
        /// Whether the system has a sound output, as soon as the process has looked.
        virtual void soundOutputFound(bool found) = 0;
        /// The process ended (or never started): nothing more comes for the player.
        virtual void processEnded() = 0;

    protected:
        ~Client() = default;
    };

    /// The running process, or a new one; null, with a warning once, when the program is not found.
    static std::shared_ptr<MediaProcess> shared();
    /// Where the app looks for the program: beside the installed app first, then in the build tree.
    static QStringList searchPaths();
    /// The program's arguments for the next process of the run: told that the missing sound output has been
    /// noticed once a process found none.
    static QStringList nextArguments();
    /// The first program on `paths` that exists; empty, with the reason in `error`, when none does.
    static QString findProgram(const QStringList &paths, QString *error = nullptr);

    /// How long the process outlives its last player: going from one video to the next reuses it.
    static constexpr Duration LingerTime = std::chrono::seconds(5);

    /// Made by `shared` only: a client that lets its player go as it hears may drop the last owner, and the
    /// process stays until it has handled what it read.
    explicit MediaProcess(const QString &program);
    /// Tells the process to end; it is reaped when it has (killed if it takes more than a few seconds).
    ~MediaProcess() override;

    /// Makes a player in the process for `client`, which hears of it until `close`; its number.
    quint32 open(Client *client);
    /// The player goes; after the last one the process stays for LingerTime on the Scheduler, then ends
    /// unless another player opened.
    void close(quint32 player);
    /// Writes `<player> <seq> <verb> [words]`.
    void send(quint32 player, quint64 seq, const char *verb, const QByteArray &words = {});
    bool hasEnded() const { return m_ended; }
    /// Whether the system has a sound output; unknown until the process has said.
    std::optional<bool> soundOutput() const { return m_soundOutput; }
    /// The process's id while it runs (0 otherwise), for the benchmarks that count its memory.
    qint64 processId() const;

private:
    void readAnswers();
    /// Handles the line at the front of what was read; false when it is not whole yet.
    bool takeAnswer();
    void end(const QString &why);
    /// Ends a process that is still leaving when there is no app left to reap it.
    static void abandon(QProcess *process);
    /// Lets the process go once it has had no player for LingerTime (or the app ends).
    void stopLingering();

    QProcess *m_process;
    QByteArray m_read;
    qsizetype m_readFrom = 0;
    std::map<quint32, Client *> m_clients;
    quint32 m_nextPlayer = 1;
    std::optional<bool> m_soundOutput;
    bool m_ended = false;
    /// The process keeps itself while it has no player, until the timer lets it go.
    std::shared_ptr<MediaProcess> m_lingering;
    Timer m_lingerTimer;
};

} // namespace velmorant::platform
