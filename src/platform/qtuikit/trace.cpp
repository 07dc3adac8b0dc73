/*
 * Keeps the shared trace as a bounded list in the order entries arrive. record drops the oldest
 * entries to stay within the capacity, lines reads the list back filtered by category or with
 * every line prefixed, and setCapacity trims the list at once.
 */
#include "trace.h"

#include <QCoreApplication>
#include <QThread>

namespace velmorant::platform::uik {

Trace &Trace::shared()
{
    static Trace trace;
    return trace;
}

void Trace::record(const QString &category, const QString &text)
{
    assertMainThread();
    // Drops enough of the oldest entries that the append leaves exactly the capacity: at capacity
    // 3 with 3 entries, one is dropped before the fourth goes in.
    if (m_entries.size() >= m_capacity)
        m_entries.remove(0, m_entries.size() - m_capacity + 1);
    m_entries.append({category, text});
}

QStringList Trace::lines(const QString &category) const
{
    QStringList out;
    for (const Entry &entry : m_entries) {
        // Without a category, each line is prefixed with its category and a colon, so the
        // categories can be told apart.
        if (category.isEmpty())
            out.append(entry.category + QLatin1String(": ") + entry.text);
        else if (entry.category == category)
            out.append(entry.text);
    }
    return out;
}

void Trace::clear()
{
    m_entries.clear();
}

void Trace::setCapacity(qsizetype capacity)
{
    // Clamped to at least 1, so record always keeps the newest entry.
    m_capacity = std::max<qsizetype>(1, capacity);
    if (m_entries.size() > m_capacity)
        m_entries.remove(0, m_entries.size() - m_capacity);
}

void assertMainThread()
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace velmorant::platform::uik
