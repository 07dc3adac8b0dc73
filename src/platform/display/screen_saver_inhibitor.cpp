/*
 * Drives the desktop screensaver service through a State that the public class owns in a
 * shared_ptr. setInhibited records the wish and calls State::update, which takes at most one step
 * toward it. The bus connection opens on a background queue the first time inhibition is wanted
 * and comes back through the main queue, where connected() marks the state as either connected or
 * missing. Inhibit and UnInhibit are sent asynchronously; each answer reaches a watcher parented
 * to the state's context object and calls update again, so wishes that changed while a call was
 * out are caught up one call at a time.
 */
#include "screen_saver_inhibitor.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/bundle_info.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QObject>
#include <atomic>
#include <utility>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcScreenSaver, "velmorant.screensaver")

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A service that has not answered by then counts as missing.
constexpr int kScreenSaverCallTimeoutMs = 5000;

// Names the service when nobody owns it on the bus; otherwise it passes on the D-Bus error's name
// and message for the single warning that tell() logs.
QString describeScreenSaverError(const QDBusError &error)
{
    if (error.type() == QDBusError::ServiceUnknown)
        return QStringLiteral("no screensaver service (%1) runs on the session bus").arg(kScreenSaverService);
    return QStringLiteral("the screensaver service answered %1 (%2)").arg(error.name(), error.message());
}

std::shared_ptr<ScreenSaverInhibitor> &installedScreenSaverInhibitor()
{
    // Never destroyed: at exit the bus may well be gone before static objects are.
    static auto *inhibitor = new std::shared_ptr<ScreenSaverInhibitor>();
    return *inhibitor;
}
} // namespace

// Kept in a shared_ptr of its own so that the background connect can hold it weakly: if the state
// is destroyed meanwhile, the result is dropped rather than delivered to freed memory.
struct ScreenSaverInhibitor::State : std::enable_shared_from_this<State>
{
    enum class Link { none, connecting, connected, missing };

    explicit State(std::optional<QString> address)
        : busAddress(std::move(address))
    {
        // Numbers the private connections: connecting under a name already in use hands back that
        // connection, so each state on an address gets a distinct name; the session bus needs
        // none.
        static std::atomic<int> counter {0};
        if (busAddress)
            connectionName = QStringLiteral("velmorant-screensaver-%1").arg(++counter);
        // The display may sleep again once the app has gone.
        if (auto *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, &context, [this] {
                // Set directly rather than through setInhibited, so asks stays as it is;
                // isInhibited reads false from here on.
                wanted = false;
                update();
            });
    }
    ~State()
    {
        // Only a private connection stored in bus is closed; the session bus stays open for the
        // rest of the app.
        if (busAddress && bus)
            QDBusConnection::disconnectFromBus(connectionName);
    }

    /// Brings the service in line with what is asked, one call at a time.
    void update()
    {
        // connecting and missing do nothing here: a connect in flight calls update when it lands,
        // and a missing bus is never tried again.
        switch (link) {
        case Link::none:
            if (wanted)
                openBus();
            return;
        case Link::connecting:
        case Link::missing:
            return;
        case Link::connected:
            break;
        }
        // inhibiting keeps a second Inhibit from going out while the first is unanswered; the
        // cookie is cleared before UnInhibit is sent, so a later ask starts a fresh Inhibit.
        if (wanted && !cookie && !inhibiting)
            inhibit();
        else if (!wanted && cookie)
            unInhibit(*std::exchange(cookie, std::nullopt));
    }

    void openBus()
    {
        link = Link::connecting;
        DispatchQueue::runInBackground(
            [weak = weak_from_this(), address = busAddress, name = connectionName] {
                // Connecting authenticates with the bus before it returns.
                const QDBusConnection connection
                    = address ? QDBusConnection::connectToBus(*address, name) : QDBusConnection::sessionBus();
                MainQueue::async([weak, connection, address, name] {
                    // When the state is gone its destructor found no bus to close, so a private
                    // connection made for it is closed here.
                    if (auto self = weak.lock())
                        self->connected(connection);
                    else if (address)
                        QDBusConnection::disconnectFromBus(name);
                });
            });
    }

    void connected(const QDBusConnection &connection)
    {
        // Stored even when unconnected, so the destructor can close a private connection by name;
        // missing is final, as update ignores it.
        bus = connection;
        if (!connection.isConnected()) {
            link = Link::missing;
            tell(QStringLiteral("there is no D-Bus session bus (%1)").arg(connection.lastError().message()));
            return;
        }
        link = Link::connected;
        update();
    }

    void inhibit()
    {
        inhibiting = true;
        // A snapshot of the ask count. Suppose the display was let go and asked for again while
        // this call was out: asks grows from 1 to 2, and a failure retries for the newer ask. With
        // asks still at 1, nothing is retried until the next ask.
        const unsigned sentFor = asks;
        auto *watcher
            = call(QStringLiteral("Inhibit"), {BundleInfo::bundleName(), QStringLiteral("Loading data")});
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                         [this, sentFor](QDBusPendingCallWatcher *finished) {
                             finished->deleteLater();
                             inhibiting = false;
                             const QDBusPendingReply<uint> reply = *finished;
                             if (reply.isError()) {
                                 tell(describeScreenSaverError(reply.error()));
                                 // A later ask gets an attempt of its own; this one is over.
                                 if (asks != sentFor)
                                     update();
                                 return;
                             }
                             cookie = reply.value();
                             // Let go at once when that was asked meanwhile.
                             update();
                         });
    }

    void unInhibit(uint inhibition)
    {
        auto *watcher = call(QStringLiteral("UnInhibit"), {inhibition});
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                         [this](QDBusPendingCallWatcher *finished) {
                             finished->deleteLater();
                             if (finished->isError())
                                 tell(describeScreenSaverError(finished->error()));
                         });
    }

    QDBusPendingCallWatcher *call(const QString &method, const QList<QVariant> &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                              kScreenSaverInterface, method);
        message.setArguments(arguments);
        // The watcher's parent is context, so a state destroyed before the answer takes its
        // watchers and their handlers with it. bus is set by now, because update only calls once
        // connected.
        return new QDBusPendingCallWatcher(bus->asyncCall(message, kScreenSaverCallTimeoutMs), &context);
    }

    void tell(const QString &reason)
    {
        if (std::exchange(told, true))
            return;
        qCWarning(lcScreenSaver).noquote()
            << QStringLiteral("The display may go to sleep while the app loads: %1.").arg(reason);
    }

    std::optional<QString> busAddress; // none: the session bus
    QString connectionName;
    Link link = Link::none;
    std::optional<QDBusConnection> bus;
    bool wanted = false;
    unsigned asks = 0; // how often the display was asked to stay awake
    bool inhibiting = false;
    std::optional<uint> cookie;
    bool told = false;
    // Receives the bus's answers and the quit; going with the state, it drops those still to come.
    QObject context;
};

ScreenSaverInhibitor::ScreenSaverInhibitor()
    : m_state(std::make_shared<State>(std::nullopt))
{
}

ScreenSaverInhibitor::ScreenSaverInhibitor(const QString &busAddress)
    : m_state(std::make_shared<State>(busAddress))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;

ScreenSaverInhibitor &ScreenSaverInhibitor::shared()
{
    std::shared_ptr<ScreenSaverInhibitor> &inhibitor = installedScreenSaverInhibitor();
    if (!inhibitor)
        inhibitor = std::make_shared<ScreenSaverInhibitor>();
    return *inhibitor;
}

std::shared_ptr<ScreenSaverInhibitor>
ScreenSaverInhibitor::install(std::shared_ptr<ScreenSaverInhibitor> inhibitor)
{
    // The swap hands the previous inhibitor back to the caller; installing null makes the next
    // shared() build a fresh session-bus inhibitor.
    std::swap(installedScreenSaverInhibitor(), inhibitor);
    return inhibitor;
}

void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    // A repeated value does nothing, so asks counts only false-to-true changes: the sequence true,
    // true, false, true leaves it at 2.
    if (inhibited == m_state->wanted)
        return;
    m_state->wanted = inhibited;
    if (inhibited)
        ++m_state->asks;
    m_state->update();
}

bool ScreenSaverInhibitor::isInhibited() const
{
    return m_state->wanted;
}

} // namespace velmorant::platform
