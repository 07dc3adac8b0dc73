#pragma once

#include "platform/dispatch/clock.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace velmorant::platform {

/// The HTTP listener that the browser comes back to after the authorization page. It listens on the
/// loopback interface only, so nothing off this machine can reach it. GET /callback goes to the handler:
/// a callback the handler accepts ends the listening, any other (an early or forged one) is answered and
/// ignored. GET /sign-in redirects to the authorization page, so the address handed to the browser, and
/// to whatever logs it, carries no token. Any other path gets a 404. A connection that stays idle for the
/// idle time-out is dropped.
class LoopbackCallbackListener
{
public:
    /// What the handler makes of a callback: the text the browser shows, and whether the callback was the
    /// one awaited (then the listening ends).
    struct Answer
    {
        QString text;
        bool accepted = false;
    };
    using Handler = std::function<Answer(const QUrlQuery &query)>;

    static inline const QString CallbackPath = QStringLiteral("/callback");
    static inline const QString StartPath = QStringLiteral("/sign-in");

    LoopbackCallbackListener();
    ~LoopbackCallbackListener();
    LoopbackCallbackListener(const LoopbackCallbackListener &) = delete;
    LoopbackCallbackListener &operator=(const LoopbackCallbackListener &) = delete;

    /// Starts listening on 127.0.0.1 at the port (0: one the system picks); false when it cannot.
    bool listen(quint16 port, Duration idleTimeout, Handler handler);
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;
    /// "http://127.0.0.1:<port>/callback".
    QUrl callbackUrl() const;
    /// "http://127.0.0.1:<port>/sign-in", which redirects to the target once it is set.
    QUrl startUrl() const;
    void setStartTarget(const QUrl &target);
    /// Stops listening; connections already accepted still get their answers.
    void close();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
