#pragma once

#include "platform/dispatch/clock.h"
#include "sandbox_host.h"

#include <QList>
#include <QRegularExpression>
#include <optional>

namespace velmorant::sandbox {

/// One injected fault.
struct Fault
{
    enum class Kind {
        None,
        Status, // an error answer instead of the real one; the request has no effect
        NonJsonBody, // 200 with an HTML page
        TruncatedBody, // 200 with the real answer cut in half
        EmptyBody, // 200 with no body
        WrongShapeBody, // 200 with an object where an array belongs, or the other way round
        ReplacedBody, // 200 with the given body; the request has its effect
        Latency, // the real answer, after a delay on the server clock
        Hang, // no answer ever; the request has no effect
        DropMidBody, // the real answer's headers and half its body, then the connection closes
    };

    Kind kind = Kind::None;
    int status = 0;
    int code = 0;
    QString message;
    platform::Duration delay {0};
    QByteArray body;

    static Fault of(Kind kind)
    {
        Fault fault;
        fault.kind = kind;
        return fault;
    }
    static Fault none() { return {}; }
    static Fault error(int status, int code, const QString &message);
    static Fault internalError(); // 500/131
    static Fault overCapacity(); // 503/130
    static Fault invalidToken(); // 401/89
    static Fault suspended(); // 403/63
    static Fault notFound(); // 404/34
    static Fault rateLimited(); // 429/88, with the headers of an empty window
    static Fault accountLocked(); // 403/326
    static Fault nonJson() { return of(Kind::NonJsonBody); }
    static Fault truncated() { return of(Kind::TruncatedBody); }
    static Fault empty() { return of(Kind::EmptyBody); }
    static Fault wrongShape() { return of(Kind::WrongShapeBody); }
    static Fault replacedBody(const QByteArray &body);
    static Fault latency(platform::Duration delay);
    static Fault hang() { return of(Kind::Hang); }
    static Fault dropMidBody() { return of(Kind::DropMidBody); }
};

/// Which requests a rule watches, and what it does to them: the k-th matching request gets the k-th
/// entry of the script (Fault::none() lets it through); past the end the script starts over when
/// `repeat` is set and otherwise the rule stays quiet.
struct FaultRule
{
    std::optional<Host> host;
    QString method; // empty: any
    QRegularExpression path;
    QList<Fault> script;
    bool repeat = false;

    /// Every request whose path matches.
    static FaultRule always(const QString &pathPattern, const Fault &fault);
    /// Only the n-th matching request (1 for the first).
    static FaultRule onNth(const QString &pathPattern, int n, const Fault &fault);
    /// Successive matching requests take the faults in order.
    static FaultRule sequence(const QString &pathPattern, const QList<Fault> &faults);
};

/// The fault rules of the server. The first rule with a fault for a request decides; every matching
/// rule counts the request.
class FaultInjector
{
public:
    int add(FaultRule rule);
    void remove(int id);
    void clear();
    Fault next(Host host, const QString &method, const QString &path);

private:
    struct Entry
    {
        int id = 0;
        FaultRule rule;
        int matched = 0;
    };
    QList<Entry> m_rules;
    int m_nextId = 1;
};

} // namespace velmorant::sandbox
