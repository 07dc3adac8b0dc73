#pragma once

#include <QString>
#include <QStringList>

namespace velmorant::platform::uik {

/// What the screen layer did, in order, for tests to read: appearance calls with class names, presentations
/// and their results, root replacements, reuse of cells, animations. Main thread only. Recording is cheap
/// (a list of short texts) and always on; `clear` starts a test's own window of entries.
class Trace
{
public:
    struct Entry
    {
        QString category; // "appearance", "present", "dismiss", "root", "navigation", "tab", "animation", ...
        QString text;
    };

    static Trace &shared();

    void record(const QString &category, const QString &text);
    /// The texts of one category (all categories when empty), in order.
    QStringList lines(const QString &category = {}) const;
    const QList<Entry> &entries() const { return m_entries; }
    void clear();
    /// Keeps at most this many entries, dropping the oldest; the real app keeps few.
    void setCapacity(qsizetype capacity);

private:
    QList<Entry> m_entries;
    qsizetype m_capacity = 100000;
};

inline void trace(const QString &category, const QString &text)
{
    Trace::shared().record(category, text);
}

/// Debug builds check that layer objects are touched from the main thread only.
void assertMainThread();

} // namespace velmorant::platform::uik
