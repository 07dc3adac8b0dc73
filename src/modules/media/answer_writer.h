#pragma once

#include <QByteArray>
#include <QImage>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velmorant::media {

/// Writes the process's answers to its standard output on a thread of its own, in the order they were
/// given, so that the main thread never waits for the app to read: Qt's GStreamer sink holds its streaming
/// thread until the main thread has taken each frame, and fails the pipeline after 300 ms. A player's
/// picture that is still waiting when its next one comes is replaced by it, so a slow reader gets fewer
/// pictures, never older ones.
class AnswerWriter
{
public:
    AnswerWriter();
    AnswerWriter(const AnswerWriter &) = delete;
    AnswerWriter &operator=(const AnswerWriter &) = delete;
    ~AnswerWriter() { finish(); }

    /// Writes what is left, then stops; later answers are dropped.
    void finish();

    /// A line (without its newline).
    void line(QByteArray text);
    /// A line followed by the bytes of the player's picture.
    void picture(quint32 player, QByteArray header, QImage picture);

private:
    struct Entry
    {
        /// The player whose picture follows the line; 0 for a line alone.
        quint32 player = 0;
        QByteArray line;
        QImage picture;
    };
    void run();
    void post(Entry entry);
    static bool writeAll(const char *data, qint64 size);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_entries;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace velmorant::media
