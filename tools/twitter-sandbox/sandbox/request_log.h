#pragma once

#include "fault_injector.h"
#include "http_message.h"
#include "oauth_verifier.h"
#include "sandbox_host.h"

#include <QDateTime>
#include <QVariantMap>
#include <deque>
#include <functional>

namespace velmorant::sandbox {

/// A request parameter as logged: large values and file parts by their size only.
struct LoggedField
{
    QString name;
    QString value;
    qint64 size = 0;
    bool isData = false;
};

/// What the server saw of one request and what it answered.
struct LogEntry
{
    quint64 sequence = 0;
    QDateTime simulatedTime;
    QDateTime wallTime;
    Host host = Host::Rest;
    QString method;
    QString path;
    QList<FormField> query;
    QList<LoggedField> fields; // form fields and multipart parts
    QList<HttpHeader> headers;
    SignatureVerdict verdict = SignatureVerdict::NotChecked;
    qint64 userId = 0;
    int inFlightAtArrival = 0; // other requests waiting for their answers
    QString family; // the rate-limit family, empty when not limited
    Fault::Kind fault = Fault::Kind::None;
    int status = 0; // 0 while unanswered, and for hangs
    /// What an endpoint adds: for uploads "command", "media_id", "segment_index", "segment_bytes".
    QVariantMap notes;

    QString queryValue(const QString &name) const;
    /// A field's text, or its size for a data field.
    QString field(const QString &name) const;
};

/// Every request in arrival order, with per-endpoint counts, for tests to read back.
class RequestLog
{
public:
    using Observer = std::function<void(const LogEntry &)>;

    static constexpr qint64 LargeFieldBytes = 1024;

    LogEntry &append(LogEntry entry);
    const std::deque<LogEntry> &entries() const { return m_entries; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const LogEntry &last() const { return m_entries.back(); }
    /// Requests whose path matches the pattern, in order.
    QList<const LogEntry *> matching(const QString &pathPattern) const;
    qsizetype count(const QString &pathPattern) const { return matching(pathPattern).size(); }
    void clear() { m_entries.clear(); }
    /// Keeps only the newest entries (long local runs); 0 keeps all.
    void setCapacity(qsizetype capacity) { m_capacity = capacity; }

    /// Called after each answer is decided (status set), and for hangs when the request arrives.
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    void notify(const LogEntry &entry) const;

private:
    std::deque<LogEntry> m_entries;
    Observer m_observer;
    quint64 m_next = 1;
    qsizetype m_capacity = 0;
};

} // namespace velmorant::sandbox
