#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace velmorant::platform {

/// The user defaults: a typed key-value store kept in a readable JSON file, one type-tagged value per
/// key (see TaggedValueCodec for the supported types). Every value comes back with its exact type,
/// also after a restart.
///
/// Every write (set, remove, removeAll) reaches the file before it returns: the whole file is written
/// to a temporary file in the same folder and renamed over the old one, so a crash leaves either the
/// old or the new file. Safe from any thread; writers that arrive while a file write is under way are
/// covered together by the next one, so many concurrent writers cost few file writes.
class UserDefaults
{
public:
    /// Opens the store kept in `filePath`, reading what it holds. An empty path keeps values in memory
    /// only, and every write then reports failure.
    explicit UserDefaults(QString filePath);
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    /// The app's shared store, in <preferences folder>/<bundle identifier>.json.
    static UserDefaults &standard();
    static QString standardFilePath();
    /// Forgets the shared store, so that the next standard() opens the file of the current environment
    /// (each test has its own HOME). References to the old store must not be used afterwards.
    static void resetStandardForTesting();

    const QString &filePath() const { return m_filePath; }

    /// The stored value, or an invalid QVariant when the key is not set.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    /// Stores the value and writes the file. False when the type is not supported (nothing changes) or
    /// when the file could not be written (the value is kept for this run only).
    bool set(const QString &key, const QVariant &value);
    /// Removes the key and writes the file; false when the file could not be written.
    bool remove(const QString &key);
    /// Removes every key and writes the file; false when the file could not be written.
    bool removeAll();
    /// Writes what is not yet in the file; true when the file holds the current values.
    bool synchronize();

    static bool isSupported(const QVariant &value);

private:
    struct Entry
    {
        QString key;
        QVariant value;
        QByteArray line; // the entry as written in the file
    };

    void load();
    void store(Entry entry);
    bool commit(std::unique_lock<std::mutex> &lock);
    void buildDocumentLocked();
    bool writeFile() const;

    const QString m_filePath;
    mutable std::mutex m_mutex;
    std::condition_variable m_flushDone;
    // Kept contiguous: every file write walks all entries, so the walk must be cheap.
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_positions;
    std::string m_document; // only the thread doing the file write touches it
    quint64 m_version = 0;   // bumped by every change
    quint64 m_attempted = 0; // the newest version a file write was attempted for
    quint64 m_durable = 0;   // the newest version known to be in the file
    bool m_flushing = false;
};

} // namespace velmorant::platform
