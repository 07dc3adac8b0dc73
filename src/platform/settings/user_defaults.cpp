#include "user_defaults.h"

#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"
#include "tagged_value_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "velmorant.defaults")

std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;

QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray entryLine(const QString &key, const QJsonObject &tagged)
{
    return "    " + jsonString(key) + ": " + QJsonDocument(tagged).toJson(QJsonDocument::Compact);
}

bool writeAll(int fd, const std::string &contents)
{
    const char *data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= std::size_t(written);
    }
    return true;
}
} // namespace

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

UserDefaults &UserDefaults::standard()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard)
        g_standard = std::make_unique<UserDefaults>(standardFilePath());
    return *g_standard;
}

QString UserDefaults::standardFilePath()
{
    const QString folder = AppFolders::preferencesFolder();
    const QString name = BundleInfo::bundleIdentifier();
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return folder + u'/' + name + QStringLiteral(".json");
}

void UserDefaults::resetStandardForTesting()
{
    std::lock_guard lock(g_standardMutex);
    g_standard.reset();
}

bool UserDefaults::isSupported(const QVariant &value)
{
    return TaggedValueCodec::encode(value).has_value();
}

void UserDefaults::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qCWarning(lcDefaults) << "unreadable user defaults" << m_filePath << error.errorString();
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto value = TaggedValueCodec::decode(it.value());
        const auto tagged = value ? TaggedValueCodec::encode(*value) : std::nullopt;
        if (!tagged) {
            qCWarning(lcDefaults) << "skipping unreadable user default" << it.key();
            continue;
        }
        store(Entry{it.key(), *value, entryLine(it.key(), *tagged)});
    }
}

void UserDefaults::store(Entry entry)
{
    if (const auto it = m_positions.constFind(entry.key); it != m_positions.cend()) {
        m_entries[*it] = std::move(entry);
        return;
    }
    m_positions.insert(entry.key, m_entries.size());
    m_entries.push_back(std::move(entry));
}

QVariant UserDefaults::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_positions.constFind(key);
    return it == m_positions.cend() ? QVariant() : m_entries[*it].value;
}

bool UserDefaults::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_positions.contains(key);
}

QStringList UserDefaults::keys() const
{
    std::lock_guard lock(m_mutex);
    QStringList keys;
    keys.reserve(qsizetype(m_entries.size()));
    for (const Entry &entry : m_entries)
        keys.append(entry.key);
    return keys;
}

bool UserDefaults::set(const QString &key, const QVariant &value)
{
    // Encoding happens outside the lock: only the finished line is handed over.
    const auto tagged = TaggedValueCodec::encode(value);
    if (!tagged) {
        qCWarning(lcDefaults) << "refusing a user default of unsupported type" << key << value.typeName();
        return false;
    }
    Entry entry{key, value, entryLine(key, *tagged)};
    std::unique_lock lock(m_mutex);
    store(std::move(entry));
    ++m_version;
    return commit(lock);
}

bool UserDefaults::remove(const QString &key)
{
    std::unique_lock lock(m_mutex);
    if (const auto it = m_positions.constFind(key); it != m_positions.cend()) {
        // The last entry fills the gap, so that the entries stay contiguous.
        const std::size_t position = *it;
        m_positions.erase(it);
        if (position + 1 != m_entries.size()) {
            m_entries[position] = std::move(m_entries.back());
            m_positions[m_entries[position].key] = position;
        }
        m_entries.pop_back();
        ++m_version;
    }
    return commit(lock);
}

bool UserDefaults::removeAll()
{
    std::unique_lock lock(m_mutex);
    if (!m_entries.empty()) {
        m_entries.clear();
        m_positions.clear();
        ++m_version;
    }
    return commit(lock);
}

bool UserDefaults::synchronize()
{
    std::unique_lock lock(m_mutex);
    return commit(lock);
}

// Group commit: the caller waits until a file write that includes its change has been attempted. Only
// one thread writes at a time; it takes a snapshot of everything changed so far, so the writers that
// queued up behind it are all covered by its next write.
bool UserDefaults::commit(std::unique_lock<std::mutex> &lock)
{
    const quint64 target = m_version;
    while (m_attempted < target) {
        if (m_flushing) {
            m_flushDone.wait(lock);
            continue;
        }
        m_flushing = true;
        const quint64 covering = m_version;
        buildDocumentLocked();
        lock.unlock();
        const bool written = writeFile();
        lock.lock();
        m_flushing = false;
        m_attempted = covering;
        if (written)
            m_durable = covering;
        m_flushDone.notify_all();
    }
    return m_durable >= target;
}

// The buffer keeps its capacity from one write to the next: the file is rewritten whole every time.
void UserDefaults::buildDocumentLocked()
{
    m_document.clear();
    m_document += "{\n";
    bool first = true;
    for (const Entry &entry : m_entries) {
        if (!first)
            m_document += ",\n";
        m_document.append(entry.line.constData(), std::size_t(entry.line.size()));
        first = false;
    }
    m_document += first ? "}\n" : "\n}\n";
}

// No fsync: the rename alone makes the replacement atomic, which is what protects the file.
bool UserDefaults::writeFile() const
{
    if (m_filePath.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_filePath);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.constData()).parent_path(), ignored);

    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcDefaults) << "cannot write user defaults" << m_filePath << qt_error_string(errno);
        return false;
    }
    const bool written = writeAll(fd, m_document);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), path.constData()) != 0) {
        qCWarning(lcDefaults) << "cannot write user defaults" << m_filePath << qt_error_string(errno);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace velmorant::platform
