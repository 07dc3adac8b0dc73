#include "user_defaults.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"
#include "platform/store/database.h"
#include "platform/store/sqlite_exception.h"
#include "platform/store/transaction.h"
#include "tagged_value_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "velmorant.defaults")

std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;

constexpr Sql CreateTable = "PRAGMA synchronous = NORMAL;"
                            "CREATE TABLE IF NOT EXISTS defaults(key TEXT PRIMARY KEY NOT NULL,"
                            " value TEXT NOT NULL) WITHOUT ROWID";

QString encodeText(const QJsonObject &tagged)
{
    return QString::fromUtf8(QJsonDocument(tagged).toJson(QJsonDocument::Compact));
}

std::optional<QVariant> decodeText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return TaggedValueCodec::decode(document.object());
}

using StoredValues = QHash<QString, QVariant>;

/// Reads rows into `values` until the end or the first page that cannot be read (which throws); keys
/// read already are not read again, so that a second pass in the other direction only adds.
void readRows(Database &db, Sql select, StoredValues &values)
{
    Statement rows = db.prepare(select);
    while (rows.step()) {
        const QString key = rows.text(0);
        if (values.contains(key))
            continue;
        if (const auto value = decodeText(rows.text(1)))
            values.insert(key, *value);
        else
            qCWarning(lcDefaults) << "skipping unreadable user default" << key;
    }
}

constexpr Sql SelectAscending = "SELECT key, value FROM defaults ORDER BY key";
constexpr Sql SelectDescending = "SELECT key, value FROM defaults ORDER BY key DESC";

/// What can be read of a damaged file: the rows in key order up to the first damaged page, and from the
/// other end back to the last damaged one.
StoredValues salvage(const QString &path, Database::Mode mode)
{
    StoredValues values;
    try {
        std::unique_ptr<Database> db = Database::open(path, mode);
        // Lets SQLite read a file shorter than its header says, up to where it ends; nothing is written.
        db->executeScript("PRAGMA writable_schema = ON");
        for (Sql select : {SelectAscending, SelectDescending}) {
            try {
                readRows(*db, select, values);
            } catch (const SqliteException &e) {
                qCWarning(lcDefaults) << "user defaults read up to a damaged page:" << e.message();
            }
        }
    } catch (const SqliteException &e) {
        qCWarning(lcDefaults) << "nothing could be read of the user defaults:" << e.message();
    }
    return values;
}

/// Moves the damaged file and its log out of the way, under names that keep them together.
void putAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(path + QStringLiteral(".damaged"));
    std::rename(from.constData(), to.constData());
    std::rename((from + "-wal").constData(), (to + "-wal").constData());
    std::remove((from + "-shm").constData());
    std::remove((to + "-shm").constData());
}

enum class Opening { opened, unwritable, damaged };
} // namespace

struct UserDefaults::State
{
    QString path;
    DispatchQueue queue {QStringLiteral("velmorant.defaults")};
    bool writable = false; // fixed before the state is shared

    mutable std::mutex mutex; // guards everything below up to `db`
    std::condition_variable flushed;
    StoredValues values;
    // The changes not yet in the file, by key; none for a removed key. A pending clear comes before them.
    QHash<QString, std::optional<QString>> pending;
    bool clearPending = false;
    bool flushQueued = false;
    quint64 version = 0; // bumped by every change
    quint64 attempted = 0; // the newest version a flush has tried to write
    quint64 durable = 0; // the newest version known to be in the file
    quint64 flushes = 0;

    // The connection, used by the queue's flushes and by the last flush when the store closes.
    std::mutex dbMutex;
    std::unique_ptr<Database> db;

    void open();
    Opening tryOpen(StoredValues &read);
    void queueFlushLocked(const std::shared_ptr<State> &self);
    void flush();
    bool write(const QHash<QString, std::optional<QString>> &batch, bool clear);
};

Opening UserDefaults::State::tryOpen(StoredValues &read)
{
    try {
        db = Database::open(path, Database::Mode::ReadWrite);
    } catch (const SqliteException &e) {
        qCWarning(lcDefaults) << "cannot open the user defaults" << path << e.message();
        return Opening::unwritable;
    }
    try {
        // SQLite opens a file it may not write read-only without a word.
        if (sqlite3_db_readonly(db->handle(), "main") != 0)
            throw SqliteException(SQLITE_READONLY, QStringLiteral("the file cannot be written"));
        // The first statement reads the header: a file that is not a database fails here.
        const auto mode = db->scalar<QString>("PRAGMA journal_mode = WAL");
        if (mode.value_or(QString()).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw SqliteException(SQLITE_READONLY, QStringLiteral("the file cannot use a write-ahead log"));
        // The log goes into the file when the last connection closes; a process that is killed leaves it, and
        // the next start reads all of it. Every launch adds some pages, so the log is written into the file
        // (by the flushes, off the main thread) once it holds a few, rather than SQLite's thousand, and the
        // file it leaves is cut back.
        db->executeScript("PRAGMA wal_autocheckpoint = 64; PRAGMA journal_size_limit = 262144");
        db->executeScript(CreateTable);
        if (db->scalar<QString>("PRAGMA quick_check").value_or(QString()) != QLatin1String("ok")) {
            db.reset();
            return Opening::damaged;
        }
        readRows(*db, SelectAscending, read);
        return Opening::opened;
    } catch (const SqliteException &e) {
        db.reset();
        qCWarning(lcDefaults) << "cannot use the user defaults" << path << e.message();
        const int primary = e.code() & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Opening::damaged : Opening::unwritable;
    }
}

void UserDefaults::State::open()
{
    if (path.isEmpty())
        return;
    AppFolders::makePrivateFolder(QFileInfo(path).absolutePath());
    StoredValues read;
    switch (tryOpen(read)) {
    case Opening::opened:
        values = std::move(read);
        writable = true;
        return;
    case Opening::unwritable:
        // Keep the values for this run; the file stays as it is.
        values = salvage(path, Database::Mode::ReadOnly);
        return;
    case Opening::damaged:
        break;
    }
    values = salvage(path, Database::Mode::ReadWrite);
    qCWarning(lcDefaults) << "the user defaults were damaged;" << values.size()
                          << "values could be read, the file is kept as" << path + QStringLiteral(".damaged");
    putAside(path);
    StoredValues none;
    if (tryOpen(none) != Opening::opened)
        return;
    QHash<QString, std::optional<QString>> all;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        all.insert(it.key(), encodeText(*TaggedValueCodec::encode(it.value())));
    writable = write(all, false);
}

bool UserDefaults::State::write(const QHash<QString, std::optional<QString>> &batch, bool clear)
{
    if (!db)
        return false;
    try {
        Transaction transaction(*db);
        if (clear)
            db->execute("DELETE FROM defaults");
        for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
            if (it.value()) {
                db->execute("INSERT INTO defaults(key, value) VALUES (?1, ?2)"
                            " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            it.key(), *it.value());
            } else {
                db->execute("DELETE FROM defaults WHERE key = ?", it.key());
            }
        }
        transaction.commit();
        return true;
    } catch (const SqliteException &e) {
        qCWarning(lcDefaults) << "cannot write user defaults" << path << e.message();
        return false;
    }
}

void UserDefaults::State::queueFlushLocked(const std::shared_ptr<State> &self)
{
    if (flushQueued || !writable)
        return;
    flushQueued = true;
    queue.async([self] { self->flush(); });
}

// Writes every change made so far in one transaction. Changes made while it writes wait for the next
// flush, which is queued by the first of them.
void UserDefaults::State::flush()
{
    std::lock_guard dbLock(dbMutex);
    std::unique_lock lock(mutex);
    flushQueued = false;
    const quint64 covering = version;
    const bool clear = std::exchange(clearPending, false);
    const auto batch = std::exchange(pending, {});
    bool written = true;
    if (clear || !batch.isEmpty()) {
        lock.unlock();
        written = write(batch, clear);
        lock.lock();
    }
    // A batch that did not reach the file is tried again with the next flush, unless newer changes
    // (a later clear among them) replaced it meanwhile.
    if (!written && !clearPending) {
        clearPending = clear;
        for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
            if (!pending.contains(it.key()))
                pending.insert(it.key(), it.value());
        }
    }
    attempted = std::max(attempted, covering);
    if (written)
        durable = std::max(durable, covering);
    ++flushes;
    flushed.notify_all();
}

UserDefaults::UserDefaults(QString filePath)
    : m_state(std::make_shared<State>())
{
    m_state->path = std::move(filePath);
    m_state->open();
}

UserDefaults::~UserDefaults()
{
    // Runs after a flush under way, on this thread: the queue may not run anything more at exit.
    m_state->flush();
    std::lock_guard dbLock(m_state->dbMutex);
    // The last connection to close writes the log into the file and removes it.
    m_state->db.reset();
}

UserDefaults &UserDefaults::standard()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard) {
        g_standard = std::make_unique<UserDefaults>(standardFilePath());
        static std::once_flag quitHook;
        if (QCoreApplication *application = QCoreApplication::instance()) {
            std::call_once(quitHook, [application] {
                QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] {
                    std::lock_guard standardLock(g_standardMutex);
                    if (g_standard)
                        g_standard->synchronize();
                });
            });
        }
    }
    return *g_standard;
}

QString UserDefaults::standardFilePath()
{
    const QString folder = AppFolders::preferencesFolder();
    const QString name = BundleInfo::bundleIdentifier();
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return folder + u'/' + name + QStringLiteral(".sqlite");
}

void UserDefaults::resetStandardForTesting()
{
    std::lock_guard lock(g_standardMutex);
    g_standard.reset();
}

const QString &UserDefaults::filePath() const
{
    return m_state->path;
}

bool UserDefaults::isSupported(const QVariant &value)
{
    return TaggedValueCodec::encode(value).has_value();
}

QVariant UserDefaults::value(const QString &key) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->values.contains(key);
}

QStringList UserDefaults::keys() const
{
    QStringList keys;
    {
        std::lock_guard lock(m_state->mutex);
        keys = m_state->values.keys();
    }
    keys.sort();
    return keys;
}

bool UserDefaults::set(const QString &key, const QVariant &value)
{
    // Encoding happens outside the lock: only the finished text is handed over.
    const auto tagged = TaggedValueCodec::encode(value);
    if (!tagged) {
        qCWarning(lcDefaults) << "refusing a user default of unsupported type" << key << value.typeName();
        return false;
    }
    QString text = encodeText(*tagged);
    std::lock_guard lock(m_state->mutex);
    m_state->values.insert(key, value);
    m_state->pending.insert(key, std::move(text));
    ++m_state->version;
    m_state->queueFlushLocked(m_state);
    return m_state->writable;
}

bool UserDefaults::remove(const QString &key)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->values.remove(key)) {
        m_state->pending.insert(key, std::nullopt);
        ++m_state->version;
        m_state->queueFlushLocked(m_state);
    }
    return m_state->writable;
}

bool UserDefaults::removeAll()
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->values.isEmpty() || !m_state->pending.isEmpty()) {
        m_state->values.clear();
        m_state->pending.clear();
        m_state->clearPending = true;
        ++m_state->version;
        m_state->queueFlushLocked(m_state);
    }
    return m_state->writable;
}

bool UserDefaults::synchronize()
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->writable)
        return false;
    const quint64 target = m_state->version;
    if (m_state->durable >= target)
        return true;
    const quint64 before = m_state->flushes;
    m_state->queueFlushLocked(m_state);
    m_state->flushed.wait(lock, [&] { return m_state->flushes > before && m_state->attempted >= target; });
    return m_state->durable >= target;
}

} // namespace velmorant::platform
