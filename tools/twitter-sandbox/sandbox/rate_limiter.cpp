/*
 * Keeps one 15-minute window per token and family, keyed by the token, a newline and the family,
 * and writes the x-rate-limit headers from a window. window() finds or creates the entry and seeds
 * it from a family-wide preset when there is one. It restarts the entry with a full count once the
 * server clock reaches its reset. take() spends from that entry, while peek() only reads it.
 * Limits come from setLimit overrides first and the built-in chart second, so a changed limit only
 * shows when a window next restarts.
 */
#include "rate_limiter.h"

#include <cctype>

namespace velmorant::sandbox {

int RateLimiter::defaultLimit(const QString &family)
{
    static const QHash<QString, int> chart = {
        {"users/lookup", 900},
        {"users/show/:id", 900},
        {"statuses/user_timeline", 900},
        {"statuses/retweets_of_me", 75},
        {"statuses/retweets/:id", 75},
        {"statuses/mentions_timeline", 75},
        {"friendships/lookup", 15},
        {"friendships/show", 180},
        {"followers/ids", 15},
        {"friends/ids", 15},
        {"statuses/show/:id", 900},
        {"favorites/list", 75},
        {"account/verify_credentials", 75},
        {"application/rate_limit_status", 180},
    };
    // Any family missing from the chart gets 15, including a misspelt one.
    return chart.value(family, 15);
}

int RateLimiter::limit(const QString &family) const
{
    return m_limits.value(family, defaultLimit(family));
}

void RateLimiter::presetExhausted(const QString &family, qint64 nowMsecs, qint64 resetAfterMsecs,
                                  const QString &token)
{
    // A used-up window shows the full limit, nothing remaining, and a reset in the future;
    // window() restarts it once nowMsecs reaches that reset. For example, a preset at 1000 with
    // the default 900000 ms ends at 901000.
    const Window used {limit(family), 0, nowMsecs + resetAfterMsecs};
    // With no token, the preset is kept for tokens that appear later, and every existing window of
    // the family is overwritten too. Matching the newline plus the family keeps "ids" from hitting
    // "friends/ids".
    if (token.isEmpty()) {
        m_presetWindows.insert(family, used);
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if (it.key().endsWith(u'\n' + family))
                *it = used;
        }
    } else {
        m_windows.insert(token + u'\n' + family, used);
    }
}

RateLimiter::Window &RateLimiter::window(const QString &token, const QString &family, qint64 nowMsecs)
{
    const QString key = token + u'\n' + family;
    auto it = m_windows.find(key);
    // A new pair starts from the family's preset when there is one. Otherwise it starts from an
    // all-zero window, whose reset of 0 makes the check below restart it at once with the full
    // limit.
    if (it == m_windows.end()) {
        const auto preset = m_presetWindows.constFind(family);
        it = m_windows.insert(key, preset != m_presetWindows.constEnd() ? *preset : Window {0, 0, 0});
    }
    // Windows are fixed, not rolling: at the reset the whole count comes back, and the next window
    // ends WindowMsecs after this request. A request at 1000000 after expiry gives a reset at
    // 1900000.
    if (nowMsecs >= it->resetMsecs) {
        const int familyLimit = limit(family);
        *it = Window {familyLimit, familyLimit, nowMsecs + WindowMsecs};
    }
    return *it;
}

RateLimiter::Verdict RateLimiter::take(const QString &token, const QString &family, qint64 nowMsecs)
{
    Window &current = window(token, family, nowMsecs);
    // A refused request leaves remaining at 0 instead of taking it below zero.
    if (current.remaining <= 0)
        return {false, current};
    --current.remaining;
    return {true, current};
}

RateLimiter::Window RateLimiter::peek(const QString &token, const QString &family, qint64 nowMsecs)
{
    return window(token, family, nowMsecs);
}

void RateLimiter::addHeaders(HttpHeaders &headers, const Window &window, qint64 nowMsecs) const
{
    // Upper capitalises the whole name, Mixed capitalises the first letter and each letter after a
    // hyphen ("X-Rate-Limit-Reset"), and Lower keeps the name as given.
    const auto name = [this](const char *lower) {
        QByteArray text(lower);
        if (m_switches.headerCase == HeaderCase::Upper)
            return text.toUpper();
        if (m_switches.headerCase == HeaderCase::Mixed) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (i == 0 || text[i - 1] == '-')
                    text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
            }
        }
        return text;
    };
    headers.add(name("x-rate-limit-limit"), QByteArray::number(window.limit));
    headers.add(name("x-rate-limit-remaining"), QByteArray::number(window.remaining));
    if (m_switches.omitReset)
        return;
    // resetInPast replaces the window's reset with a moment one minute before now.
    qint64 resetMsecs = m_switches.resetInPast ? nowMsecs - 60 * 1000 : window.resetMsecs;
    QByteArray value;
    // The fractional form gives seconds and zero-padded milliseconds, so 1768478400250 ms becomes
    // "1768478400.250", while the whole-second form gives 1768478401 for the same value.
    if (m_switches.fractionalReset) {
        value = QByteArray::number(resetMsecs / 1000) + '.'
            + QByteArray::number(resetMsecs % 1000).rightJustified(3, '0');
    } else {
        // Rounded up, so a client that waits for the header's second never arrives before the window ends.
        value = QByteArray::number((resetMsecs + 999) / 1000);
    }
    headers.add(name("x-rate-limit-reset"), value);
}

} // namespace velmorant::sandbox
