/*
 * Queues answer lines and pictures from any thread and writes them to standard output on a thread
 * of its own. post adds the newline, drops a waiting picture of the same player, and wakes run.
 * run takes entries from the front under the mutex and writes outside it. finish stops new posts,
 * then joins once the queue is drained.
 */
#include "answer_writer.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace velmorant::media {

// m_thread is the last member declared, so the mutex, queue and flag exist before run starts.
AnswerWriter::AnswerWriter()
    : m_thread([this] { run(); })
{
}

void AnswerWriter::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void AnswerWriter::line(QByteArray text)
{
    post({0, std::move(text), {}});
}

void AnswerWriter::picture(quint32 player, QByteArray header, QImage picture)
{
    post({player, std::move(header), std::move(picture)});
}

void AnswerWriter::post(Entry entry)
{
    entry.line.append('\n');
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        if (entry.player != 0)
            std::erase_if(m_entries, [&](const Entry &waiting) { return waiting.player == entry.player; });
        m_entries.push_back(std::move(entry));
    }
    m_wake.notify_one();
}

void AnswerWriter::run()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_entries.empty(); });
            // Reached empty only when stopping, so queued entries are written first.
            if (m_entries.empty())
                return;
            entry = std::move(m_entries.front());
            m_entries.pop_front();
        }
        // One write for the line and its picture, whose rows may be padded.
        const QImage &picture = entry.picture;
        // Four bytes a pixel: width 640 gives 2560 bytes a row, skipping any padding. A line alone
        // has a null picture, so no rows.
        const qsizetype row = qsizetype(picture.width()) * 4;
        QByteArray out = std::move(entry.line);
        out.reserve(out.size() + row * picture.height());
        for (int y = 0; y < picture.height(); ++y)
            out.append(reinterpret_cast<const char *>(picture.constScanLine(y)), row);
        const bool written = writeAll(out.constData(), out.size());
        // The app is gone: nobody is left to play for.
        if (!written)
            _exit(0);
    }
}

bool AnswerWriter::writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(STDOUT_FILENO, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Short writes go round again from where they stopped.
        data += done;
        size -= done;
    }
    return true;
}

} // namespace velmorant::media
