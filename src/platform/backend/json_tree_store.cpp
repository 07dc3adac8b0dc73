#include "json_tree_store.h"

#include "database_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcTree, "velmorant.backend.database")

enum class LeafKind : int { boolean = 0, integer = 1, real = 2, text = 3 };

// A prepared statement that is finalized when it goes away.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            qCWarning(lcTree) << "prepare failed:" << sqlite3_errmsg(db);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    sqlite3_stmt *get() const { return m_statement; }

    void bindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindInt64(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    void bindDouble(int index, double value) { sqlite3_bind_double(m_statement, index, value); }

    QString columnText(int column) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }

    /// Runs a statement that returns no rows, ready to be bound again.
    bool run()
    {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

QString encodePath(const QStringList &components)
{
    QString path;
    for (const QString &component : components)
        path += u'/' + component;
    return path;
}

// The keys below `path` lie in [path + "/", path + "0"): "0" is the character after "/".
QString subtreeStart(const QString &path)
{
    return path + u'/';
}
QString subtreeEnd(const QString &path)
{
    return path + u'0';
}

// Builds a tree from its leaves in path order, without recursion: the depth comes from the file. The
// nodes on the way to the last leaf are open; a node is closed into its parent when a leaf outside it
// comes. A node that has both a value and children (which writes never leave) shows its children.
class TreeBuilder
{
public:
    TreeBuilder() { m_open.append(Node {}); }

    void add(const QList<QStringView> &components, QVariant value)
    {
        qsizetype common = 0;
        while (common < components.size() && common + 1 < m_open.size()
               && m_open[common + 1].key == components[common])
            ++common;
        closeDownTo(common + 1);
        for (qsizetype i = common; i < components.size(); ++i)
            m_open.append(Node {components[i].toString(), {}, {}});
        m_open.last().value = std::move(value);
    }

    QVariant take()
    {
        closeDownTo(1);
        return m_open.first().result();
    }

private:
    struct Node
    {
        QString key;
        QVariant value;
        QVariantMap children;

        QVariant result() { return children.isEmpty() ? std::move(value) : QVariant(std::move(children)); }
    };

    void closeDownTo(qsizetype size)
    {
        while (m_open.size() > size) {
            Node node = m_open.takeLast();
            m_open.last().children.insert(node.key, node.result());
        }
    }

    QList<Node> m_open; // the root first
};
} // namespace

JsonTreeStore::JsonTreeStore(QString file)
    : m_file(std::move(file))
{
}

JsonTreeStore::~JsonTreeStore()
{
    sqlite3_close_v2(m_db);
}

bool JsonTreeStore::open()
{
    if (m_db)
        return true;
    if (m_file.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const QByteArray name = QFile::encodeName(m_file);
    // SQLite would create the file readable by everyone; its log and shared-memory files take the
    // file's mode, so making it for the owner alone covers all three.
    if (const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        fd >= 0)
        ::close(fd);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcTree) << "cannot open" << m_file << sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 2000);
    if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=NORMAL")
        || !execute("CREATE TABLE IF NOT EXISTS leaf(path TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                    " value) WITHOUT ROWID")) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool JsonTreeStore::execute(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    qCWarning(lcTree) << sql << "failed:" << message;
    sqlite3_free(message);
    return false;
}

bool JsonTreeStore::replace(const QStringList &components, const QVariant &tree)
{
    if (!open() || !execute("BEGIN IMMEDIATE"))
        return false;
    const QString path = encodePath(components);
    bool ok = true;
    {
        Statement removeNode(m_db, "DELETE FROM leaf WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
        ok = removeNode.isValid();
        if (ok) {
            removeNode.bindText(1, path);
            removeNode.bindText(2, subtreeStart(path));
            removeNode.bindText(3, subtreeEnd(path));
            ok = removeNode.run();
        }
        // A value written below a leaf turns that leaf into a branch.
        Statement removeLeaf(m_db, "DELETE FROM leaf WHERE path = ?1");
        ok = ok && removeLeaf.isValid();
        for (qsizetype depth = 0; ok && depth < components.size(); ++depth) {
            removeLeaf.bindText(1, encodePath(components.first(depth)));
            ok = removeLeaf.run();
        }
    }
    ok = ok && writeTree(path, tree);
    if (ok && execute("COMMIT"))
        return true;
    execute("ROLLBACK");
    return false;
}

bool JsonTreeStore::writeTree(const QString &path, const QVariant &tree)
{
    if (tree.isNull())
        return true;
    Statement insert(m_db, "INSERT INTO leaf(path, kind, value) VALUES (?1, ?2, ?3)");
    if (!insert.isValid())
        return false;
    // An explicit stack: a value from outside may nest deeper than the call stack allows.
    QList<std::pair<QString, QVariant>> pending {{path, tree}};
    while (!pending.isEmpty()) {
        auto [nodePath, node] = pending.takeLast();
        if (node.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = node.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                pending.append({nodePath + u'/' + it.key(), it.value()});
            continue;
        }
        insert.bindText(1, nodePath);
        switch (node.typeId()) {
        case QMetaType::Bool:
            insert.bindInt64(2, int(LeafKind::boolean));
            insert.bindInt64(3, node.toBool() ? 1 : 0);
            break;
        case QMetaType::LongLong:
            insert.bindInt64(2, int(LeafKind::integer));
            insert.bindInt64(3, node.toLongLong());
            break;
        case QMetaType::Double:
            insert.bindInt64(2, int(LeafKind::real));
            insert.bindDouble(3, node.toDouble());
            break;
        case QMetaType::QString:
            insert.bindInt64(2, int(LeafKind::text));
            insert.bindText(3, node.toString());
            break;
        default:
            qCWarning(lcTree) << "not a leaf value:" << node.typeName();
            return false;
        }
        if (!insert.run())
            return false;
    }
    return true;
}

std::optional<QVariant> JsonTreeStore::read(const QStringList &components)
{
    if (!open())
        return std::nullopt;
    const QString path = encodePath(components);
    // In path order, a node's leaves come together, right after the ones of the nodes before it.
    Statement select(m_db,
                     "SELECT path, kind, value FROM leaf WHERE path = ?1 OR (path >= ?2 AND path < ?3)"
                     " ORDER BY path");
    if (!select.isValid())
        return std::nullopt;
    select.bindText(1, path);
    select.bindText(2, subtreeStart(path));
    select.bindText(3, subtreeEnd(path));

    TreeBuilder tree;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const QString leafPath = select.columnText(0);
        // A file written elsewhere may hold leaves deeper than any write here may put them.
        if (leafPath.count(u'/') > DatabaseValue::maxDepth) {
            qCWarning(lcTree) << "skipping a leaf deeper than" << DatabaseValue::maxDepth << "levels";
            continue;
        }
        QVariant value;
        switch (LeafKind(sqlite3_column_int(select.get(), 1))) {
        case LeafKind::boolean:
            value = sqlite3_column_int64(select.get(), 2) != 0;
            break;
        case LeafKind::integer:
            value = qint64(sqlite3_column_int64(select.get(), 2));
            break;
        case LeafKind::real:
            value = sqlite3_column_double(select.get(), 2);
            break;
        case LeafKind::text:
            value = select.columnText(2);
            break;
        }
        tree.add(QStringView(leafPath).mid(path.size()).split(u'/', Qt::SkipEmptyParts), std::move(value));
    }
    if (rc != SQLITE_DONE) {
        qCWarning(lcTree) << "read failed:" << sqlite3_errmsg(m_db);
        return std::nullopt;
    }
    return tree.take();
}

} // namespace velmorant::platform
