/*
 * Keeps analytics calls in send order while reserved places wait for their content. A plain call
 * runs at once when nothing is queued and no thread drains; otherwise it is queued. `fill`,
 * `giveUp` and `flush` mark places ready and then drain, which runs ready entries from the front
 * until it meets a place still waiting.
 */
#include "analytics_outbox.h"

#include <algorithm>

namespace velmorant {

void AnalyticsOutbox::send(Call call)
{
    std::unique_lock lock(m_mutex);
    if (!m_entries.empty() || m_draining) {
        // Held behind a reserved place, or sent by the thread draining now, after the calls before it.
        m_entries.push_back({0, std::move(call), {}, true});
        return;
    }
    lock.unlock();
    if (call)
        call();
}

AnalyticsOutbox::Ticket AnalyticsOutbox::reserve(Call fallback)
{
    std::lock_guard lock(m_mutex);
    // Tickets start at 1, which leaves 0 for plain calls.
    const Ticket ticket = ++m_lastTicket;
    m_entries.push_back({ticket, {}, std::move(fallback), false});
    return ticket;
}

bool AnalyticsOutbox::fill(Ticket ticket, Call call)
{
    return complete(ticket, &call);
}

bool AnalyticsOutbox::giveUp(Ticket ticket)
{
    return complete(ticket, nullptr);
}

bool AnalyticsOutbox::complete(Ticket ticket, Call *call)
{
    std::unique_lock lock(m_mutex);
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [ticket](const Entry &e) { return e.ticket == ticket && !e.ready; });
    if (ticket == 0 || entry == m_entries.end())
        return false;
    // `giveUp` passes null, so the reserved fallback goes out instead.
    entry->call = call ? std::move(*call) : std::move(entry->fallback);
    entry->ready = true;
    drain(lock);
    return true;
}

void AnalyticsOutbox::flush()
{
    std::unique_lock lock(m_mutex);
    for (Entry &entry : m_entries) {
        if (!entry.ready) {
            entry.call = std::move(entry.fallback);
            entry.ready = true;
        }
    }
    drain(lock);
}

void AnalyticsOutbox::discard()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

void AnalyticsOutbox::drain(std::unique_lock<std::mutex> &lock)
{
    // Another thread already sends them in order, this one's too.
    if (m_draining)
        return;
    m_draining = true;
    // With entries [place 1 ready, place 2 waiting, plain A], place 1 goes out, then the loop
    // stops and A waits behind place 2.
    while (!m_entries.empty() && m_entries.front().ready) {
        const Call call = std::move(m_entries.front().call);
        m_entries.pop_front();
        // Unlocked so the call may itself send or reserve; `m_draining` makes those calls queue
        // meanwhile.
        lock.unlock();
        if (call)
            call();
        lock.lock();
    }
    m_draining = false;
}

} // namespace velmorant
