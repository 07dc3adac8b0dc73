/*
 * Keeps the logged requests in a deque with sequence numbers that keep rising across clear() and
 * trimming, and lets tests find entries by a regular expression over the path.
 */
#include "request_log.h"

#include <QRegularExpression>

namespace velmorant::sandbox {

QString LogEntry::queryValue(const QString &name) const
{
    for (const FormField &field : query) {
        if (field.name == name)
            return field.text();
    }
    return {};
}

QString LogEntry::field(const QString &name) const
{
    for (const LoggedField &f : fields) {
        if (f.name == name)
            return f.isData ? QString::number(f.size) : f.value;
    }
    return {};
}

LogEntry &RequestLog::append(LogEntry entry)
{
    entry.sequence = m_next++;
    // At capacity the oldest entry is dropped before the new one goes in, so size never exceeds a
    // nonzero capacity. A reference held to the dropped entry is no longer usable.
    if (m_capacity > 0 && size() >= m_capacity)
        m_entries.pop_front();
    m_entries.push_back(std::move(entry));
    return m_entries.back();
}

QList<const LogEntry *> RequestLog::matching(const QString &pathPattern) const
{
    // The pattern is not anchored, so it matches anywhere in the path unless it carries its own ^
    // and $.
    const QRegularExpression pattern(pathPattern);
    QList<const LogEntry *> found;
    for (const LogEntry &entry : m_entries) {
        if (pattern.match(entry.path).hasMatch())
            found.append(&entry);
    }
    return found;
}

void RequestLog::notify(const LogEntry &entry) const
{
    if (m_observer)
        m_observer(entry);
}

} // namespace velmorant::sandbox
