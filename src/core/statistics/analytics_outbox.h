#pragma once

#include <QtGlobal>
#include <deque>
#include <functional>
#include <mutex>

namespace velmorant {

/// The calls to the analytics services, made in the order they were sent. A place can be reserved for a
/// call whose content comes later (the session start waits for the other apps' schemes): whatever is sent
/// after it is held, in order, until the place is filled or given up, and then goes out behind it.
///
/// Safe from any thread. The calls run outside the outbox's lock, on the thread that sends them or, for
/// held ones, on the thread that releases them; one thread releases at a time, so held calls keep their
/// order.
class AnalyticsOutbox
{
public:
    using Call = std::function<void()>;
    using Ticket = quint64;

    /// Makes the call now when nothing is held, else queues it behind what is.
    void send(Call call);
    /// Reserves the next place; `fallback` is what goes out there should the place be given up.
    Ticket reserve(Call fallback);
    /// Puts the call in its place and sends what it held back. False when the place was already filled
    /// or given up (or forgotten), and then nothing is sent.
    bool fill(Ticket ticket, Call call);
    /// Sends the place's fallback in its stead; false as `fill`.
    bool giveUp(Ticket ticket);
    /// Gives up every reserved place and sends everything held.
    void flush();
    /// Forgets everything held, unsent.
    void discard();

private:
    struct Entry
    {
        Ticket ticket = 0; // 0: a plain call
        Call call;
        Call fallback;
        bool ready = true;
    };

    bool complete(Ticket ticket, Call *call);
    void drain(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    // Unless a thread is draining, empty or headed by a reserved place not yet filled.
    std::deque<Entry> m_entries;
    bool m_draining = false;
    Ticket m_lastTicket = 0;
};

} // namespace velmorant
