#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct sqlite3;

namespace velmorant::platform {

/// A JSON tree in an SQLite file: one row per leaf, keyed by its path ("/user/abc/date"), so that a node
/// and everything below it is one range of keys. Trees go in and come out as nested QVariantMaps whose
/// leaves are bool, qint64, double or QString. Path components must not contain "/".
/// Not thread-safe: its owner serialises the calls.
class JsonTreeStore
{
public:
    explicit JsonTreeStore(QString file);
    ~JsonTreeStore();
    JsonTreeStore(const JsonTreeStore &) = delete;
    JsonTreeStore &operator=(const JsonTreeStore &) = delete;

    /// Opens the file, making it and its folder when missing; true when it is usable. Cheap once open.
    bool open();
    /// Replaces the node at `path` with `tree` in one transaction; a null tree removes the node.
    bool replace(const QStringList &path, const QVariant &tree);
    /// The node at `path`: a leaf, a map, or a null QVariant when there is nothing; none on a failure.
    std::optional<QVariant> read(const QStringList &path);

private:
    bool execute(const char *sql);
    bool writeTree(const QString &path, const QVariant &tree);

    QString m_file;
    sqlite3 *m_db = nullptr;
};

} // namespace velmorant::platform
