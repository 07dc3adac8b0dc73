/*
 * Keeps per-type rate-limit slots from Twitter's headers and errors. Each caller asks tryConsume
 * before it sends, and then passes the answer to updateWithResponse or the failure to
 * updateWithError. Header text is parsed into bounded values before the lock is taken, so only
 * plain array reads and writes run under the mutex. The setters copy at most SlotCount entries, so
 * a shorter list leaves the remaining slots as they were.
 */
#include "twitter_rate_limits.h"

#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_kit_errors.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {
std::optional<qint64> headerCount(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The slot arithmetic stays within 0..Unlimited whatever a server sends.
    return std::clamp<qint64>(value, 0, TwitterRateLimits::Unlimited);
}

/// Seconds since 1970, fractions allowed, as a date.
std::optional<QDateTime> headerDate(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double seconds = text->trimmed().toDouble(&ok);
    // Rejects text that is no number, infinite or NaN, or beyond about 31,000 years, which keeps
    // the millisecond product well inside qint64; "1.5" becomes 1,500 ms after the epoch.
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e12)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}
} // namespace

QDateTime TwitterRateLimits::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

TwitterRateLimits::TwitterRateLimits()
{
    m_remaining.fill(Unlimited);
    m_resetDates.fill(distantPast());
}

QList<qint64> TwitterRateLimits::remaining() const
{
    std::lock_guard lock(m_mutex);
    return QList<qint64>(m_remaining.begin(), m_remaining.end());
}

void TwitterRateLimits::setRemaining(const QList<qint64> &remaining)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < SlotCount && i < remaining.size(); ++i)
        m_remaining[size_t(i)] = remaining[i];
}

QList<QDateTime> TwitterRateLimits::nextResetDates() const
{
    std::lock_guard lock(m_mutex);
    return QList<QDateTime>(m_resetDates.begin(), m_resetDates.end());
}

void TwitterRateLimits::setNextResetDates(const QList<QDateTime> &dates)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < SlotCount && i < dates.size(); ++i)
        m_resetDates[size_t(i)] = dates[i];
}

bool TwitterRateLimits::tryConsume(int type)
{
    if (!hasSlot(type))
        return true;
    const QDateTime now = platform::Scheduler::shared().now();
    std::lock_guard lock(m_mutex);
    qint64 &remaining = m_remaining[size_t(type)];
    // Every slot starts at distantPast, so the first check refills it and a fresh slot always
    // allows the request.
    if (m_resetDates[size_t(type)] < now)
        remaining = Unlimited;
    if (remaining < 1)
        return false;
    remaining -= 1;
    return true;
}

void TwitterRateLimits::updateWithResponse(int type, const platform::HttpUrlResponse &response)
{
    if (!hasSlot(type))
        return;
    const std::optional<qint64> remaining
        = headerCount(response.valueForHTTPHeaderField("x-rate-limit-remaining"));
    if (!remaining)
        return;
    std::optional<QDateTime> reset = headerDate(response.valueForHTTPHeaderField("x-rate-limit-reset"));
    // An absurd reset, such as one years ahead, is pulled back to now plus 24 hours.
    if (reset)
        reset = std::min(*reset,
                         platform::Scheduler::shared().now().addSecs(
                             std::chrono::duration_cast<std::chrono::seconds>(MaxWindow).count()));
    std::lock_guard lock(m_mutex);
    // Only a later reset opens a new window, refilling before the lower bound below; a stored
    // count of 3 with a header count of 10 and an unchanged reset stays 3.
    if (reset && *reset > m_resetDates[size_t(type)]) {
        m_remaining[size_t(type)] = Unlimited;
        m_resetDates[size_t(type)] = *reset;
    }
    if (*remaining < m_remaining[size_t(type)])
        m_remaining[size_t(type)] = *remaining;
}

void TwitterRateLimits::updateWithError(int type, const platform::Error &error)
{
    if (!hasSlot(type) || error.domain != platform::TwitterKitAPIErrorDomain
        || error.code != platform::TwitterAPIRateLimitExceededCode)
        return;
    std::lock_guard lock(m_mutex);
    // The slot stays empty until its reset date passes and tryConsume refills it.
    m_remaining[size_t(type)] = 0;
}

} // namespace velmorant
