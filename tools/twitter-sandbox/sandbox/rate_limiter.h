#pragma once

#include "http_message.h"

#include <QHash>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

/// Rate-limit windows of 15 minutes per (token, endpoint family) on the server clock, and the headers
/// every answer of a limited endpoint carries. A family is named as the service names its resource in
/// application/rate_limit_status, without the leading "/": "followers/ids", "statuses/show/:id".
class RateLimiter
{
public:
    static constexpr qint64 WindowMsecs = 15 * 60 * 1000;

    enum class HeaderCase { Lower, Upper, Mixed };

    /// Switches for clients that must cope with what servers really send.
    struct Switches
    {
        bool enabled = true; // off: no counting and no headers, for runs over huge accounts
        HeaderCase headerCase = HeaderCase::Lower;
        bool omitReset = false;
        bool fractionalReset = false; // "1768478400.250" instead of whole seconds
        bool resetInPast = false; // a reset header that has already passed
    };

    struct Window
    {
        int limit = 0;
        int remaining = 0;
        qint64 resetMsecs = 0;
    };

    struct Verdict
    {
        bool allowed = true;
        Window window;
    };

    /// The limit of a family by default: the 1.1 chart, 15 for a family not in it.
    static int defaultLimit(const QString &family);

    Switches &switches() { return m_switches; }
    void setLimit(const QString &family, int limit) { m_limits.insert(family, limit); }
    int limit(const QString &family) const;
    /// Starts the family's window already used up, as an earlier process would leave it: for one token,
    /// or for every token when the token is empty. The window ends `resetAfterMsecs` from now.
    void presetExhausted(const QString &family, qint64 nowMsecs, qint64 resetAfterMsecs = WindowMsecs,
                         const QString &token = {});

    /// Counts one request; not allowed when the window is used up (the request is not counted then).
    Verdict take(const QString &token, const QString &family, qint64 nowMsecs);
    /// The window as it stands, without counting.
    Window peek(const QString &token, const QString &family, qint64 nowMsecs);
    void addHeaders(HttpHeaders &headers, const Window &window, qint64 nowMsecs) const;

private:
    Window &window(const QString &token, const QString &family, qint64 nowMsecs);

    Switches m_switches;
    QHash<QString, int> m_limits;
    QHash<QString, Window> m_windows; // by token + family
    QHash<QString, Window> m_presetWindows; // by family, for tokens without a window yet
};

} // namespace velmorant::sandbox
