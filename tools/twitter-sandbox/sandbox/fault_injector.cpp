/*
 * Builds faults and the scripted rules that hand them out, and picks the fault for each request.
 * Rules are kept in the order they were added, each with its own match counter. next walks all of
 * them, so every matching rule advances its counter even after an earlier rule has already
 * supplied the fault. Ids count up from 1 and are never reused, so remove with a stale id removes
 * nothing.
 */
#include "fault_injector.h"

namespace velmorant::sandbox {

Fault Fault::error(int status, int code, const QString &message)
{
    Fault fault;
    fault.kind = Kind::Status;
    fault.status = status;
    fault.code = code;
    fault.message = message;
    return fault;
}

Fault Fault::internalError()
{
    return error(500, 131, "Internal error");
}
Fault Fault::overCapacity()
{
    return error(503, 130, "Over capacity");
}
Fault Fault::invalidToken()
{
    return error(401, 89, "Invalid or expired token.");
}
Fault Fault::suspended()
{
    return error(403, 63, "User has been suspended.");
}
Fault Fault::notFound()
{
    return error(404, 34, "Sorry, that page does not exist");
}
Fault Fault::rateLimited()
{
    return error(429, 88, "Rate limit exceeded");
}
Fault Fault::accountLocked()
{
    return error(
        403, 326,
        "To protect our users from spam and other malicious activity, this account is temporarily locked.");
}

Fault Fault::replacedBody(const QByteArray &body)
{
    Fault fault = of(Kind::ReplacedBody);
    fault.body = body;
    return fault;
}

Fault Fault::latency(platform::Duration delay)
{
    Fault fault;
    fault.kind = Kind::Latency;
    fault.delay = delay;
    return fault;
}

FaultRule FaultRule::always(const QString &pathPattern, const Fault &fault)
{
    FaultRule rule;
    rule.path = QRegularExpression(pathPattern);
    rule.script = {fault};
    // The single-entry script repeats, so every matching request gets the fault.
    rule.repeat = true;
    return rule;
}

FaultRule FaultRule::onNth(const QString &pathPattern, int n, const Fault &fault)
{
    FaultRule rule;
    rule.path = QRegularExpression(pathPattern);
    // onNth(p, 3, f) gives the script [none, none, f] without repeat, so only the third match is
    // hit; an n of 1 or less gives just [f].
    for (int i = 1; i < n; ++i)
        rule.script.append(Fault::none());
    rule.script.append(fault);
    return rule;
}

FaultRule FaultRule::sequence(const QString &pathPattern, const QList<Fault> &faults)
{
    FaultRule rule;
    rule.path = QRegularExpression(pathPattern);
    rule.script = faults;
    return rule;
}

int FaultInjector::add(FaultRule rule)
{
    const int id = m_nextId++;
    m_rules.append({id, std::move(rule), 0});
    return id;
}

void FaultInjector::remove(int id)
{
    m_rules.removeIf([id](const Entry &entry) { return entry.id == id; });
}

void FaultInjector::clear()
{
    m_rules.clear();
}

Fault FaultInjector::next(Host host, const QString &method, const QString &path)
{
    Fault chosen;
    for (Entry &entry : m_rules) {
        const FaultRule &rule = entry.rule;
        // A rule with an empty script is skipped before counting, which also keeps the modulo
        // below from dividing by zero.
        if ((rule.host && *rule.host != host)
            || (!rule.method.isEmpty() && rule.method.compare(method, Qt::CaseInsensitive) != 0)
            || !rule.path.match(path).hasMatch() || rule.script.isEmpty())
            continue;
        // matched counts every match, including those past the end of a non-repeating script.
        const int step = entry.matched++;
        if (!rule.repeat && step >= rule.script.size())
            continue;
        // With repeat the step wraps: with a two-fault script, the fifth match (step 4) gets the
        // first entry.
        const Fault &fault = rule.script[step % rule.script.size()];
        // A Fault::none() step chooses nothing, so a later rule's fault can still win.
        if (chosen.kind == Fault::Kind::None)
            chosen = fault;
    }
    return chosen;
}

} // namespace velmorant::sandbox
