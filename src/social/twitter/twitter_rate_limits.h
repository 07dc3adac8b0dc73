#pragma once

#include "platform/foundation/error.h"
#include "platform/twitterkit/http_url_response.h"

#include <QDateTime>
#include <QList>
#include <array>
#include <chrono>
#include <mutex>

namespace velmorant {

/// The rate-limit slots that every download shares: one per request type 0-7 (the type is the index),
/// each a remaining count and the end of its window. Every check and update takes one lock, so a slot
/// is never read half-updated by the queues that use it at the same time.
class TwitterRateLimits
{
public:
    static constexpr int SlotCount = 8;
    /// The count of a slot whose window is open and unknown.
    static constexpr qint64 Unlimited = 2147483647;
    /// The reset date of a slot that has never seen a window: 0001-01-01.
    static QDateTime distantPast();
    /// The longest window a reset header is believed for; a later date would shut the slot for good.
    static constexpr std::chrono::hours MaxWindow {24};

    TwitterRateLimits();

    QList<qint64> remaining() const;
    void setRemaining(const QList<qint64> &remaining);
    QList<QDateTime> nextResetDates() const;
    void setNextResetDates(const QList<QDateTime> &dates);

    /// Before sending, in one step: a slot whose reset date has passed is refilled; then, when at least one
    /// request remains, one is taken and the request may go. False, with nothing taken, when the slot is
    /// empty. A type without a slot always may. Checking and taking are one step so that two senders can
    /// never both take the last request.
    bool tryConsume(int type);
    /// A successful answer: "x-rate-limit-reset" later than the stored date starts a new window, and
    /// "x-rate-limit-remaining" lowers the count, never raises it. Header names in any case. Values out of
    /// range are clamped: the count to 0..Unlimited, the reset to at most MaxWindow from now.
    void updateWithResponse(int type, const platform::HttpUrlResponse &response);
    /// A failed answer: Twitter's "rate limit exceeded" (code 88) empties the slot.
    void updateWithError(int type, const platform::Error &error);

private:
    static bool hasSlot(int type) { return type >= 0 && type < SlotCount; }

    mutable std::mutex m_mutex;
    std::array<qint64, SlotCount> m_remaining;
    std::array<QDateTime, SlotCount> m_resetDates;
};

} // namespace velmorant
