#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmorant::platform {

/// What a read of the realtime database answers: the node's key and its value as a JSON-like tree
/// (null, bool, qint64, double, QString, QVariantMap, and QVariantList for nodes whose keys are 0..n-1).
class DataSnapshot
{
public:
    DataSnapshot() = default;
    /// `childOrder` gives the order of the children when a query fixed one; otherwise key order holds.
    DataSnapshot(QString key, QVariant value, QStringList childOrder = {});

    /// The last component of the node's path; empty for the root.
    const QString &key() const { return m_key; }
    /// The value, or a null QVariant when the node holds nothing.
    const QVariant &value() const { return m_value; }
    bool exists() const;
    bool hasChildren() const;
    /// The child nodes, in the order of the query that produced this snapshot, else in key order.
    QList<DataSnapshot> children() const;

private:
    QString m_key;
    QVariant m_value;
    QStringList m_childOrder;
};

/// The order of keys in the realtime database: keys that read as 32-bit integers first, by value, then
/// the others as texts.
bool databaseKeyLess(const QString &a, const QString &b);

} // namespace velmorant::platform
