#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace velmorant::platform {

/// The one-shot HTTP listener that the browser comes back to after the authorization page. It listens on
/// the loopback interface only, so nothing off this machine can reach it, answers GET /callback with a
/// short page and then stops listening; any other path gets a 404 and leaves it listening.
class LoopbackCallbackListener
{
public:
    /// Reads the callback's query and answers the text the browser shows.
    using Handler = std::function<QString(const QUrlQuery &query)>;

    static inline const QString CallbackPath = QStringLiteral("/callback");

    LoopbackCallbackListener();
    ~LoopbackCallbackListener();
    LoopbackCallbackListener(const LoopbackCallbackListener &) = delete;
    LoopbackCallbackListener &operator=(const LoopbackCallbackListener &) = delete;

    /// Starts listening on 127.0.0.1 at the port (0: one the system picks); false when it cannot.
    bool listen(quint16 port, Handler handler);
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;
    /// "http://127.0.0.1:<port>/callback".
    QUrl callbackUrl() const;
    /// Stops listening; connections already accepted still get their answers.
    void close();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
