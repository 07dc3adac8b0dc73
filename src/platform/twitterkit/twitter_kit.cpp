/*
 * Holds the app's Twitter configuration, session store, network access and running sign-in, and
 * hands out API clients for the signed-in user. One shared kit is made lazily under a global mutex
 * unless another is installed. The consumer pair and settings are guarded by m_mutex, and each
 * settings change also sets the session store's service address. logInWithCompletion cancels any
 * running flow, copies the configuration under the lock and starts a TwitterLoginFlow; the kit
 * keeps it in m_login and routes callback URLs and listener queries to it while it is unfinished.
 */
#include "twitter_kit.h"

#include "dialog_pin_prompt.h"
#include "twitter_kit_errors.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <utility>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcKit, "velmorant.twitterkit")

const QString NotConfigured = QStringLiteral(
    "Twitter sign-in is disabled: the consumer key and secret are not configured. Set "
    "VELMORANT_TWITTER_CONSUMER_KEY and VELMORANT_TWITTER_CONSUMER_SECRET, or put TwitterConsumerKey and "
    "TwitterConsumerSecret into the private secrets file.");

std::mutex g_sharedKitMutex;
std::shared_ptr<TwitterKit> &sharedSlot()
{
    static std::shared_ptr<TwitterKit> kit;
    return kit;
}
} // namespace

TwitterKit::TwitterKit()
    : m_settings(TwitterKitSettings::fromEnvironment())
{
    m_sessionStore.setServiceAddress(m_settings.restBaseUrl);
}

TwitterKit::~TwitterKit()
{
    // The login flow is released before the network manager is scheduled for deletion; deleteLater
    // defers that deletion to the event loop.
    m_login.reset();
    if (m_network)
        m_network->deleteLater();
}

TwitterKit &TwitterKit::shared()
{
    // The reference stays valid only while the slot holds this kit; install can replace it.
    return *sharedPointer();
}

std::shared_ptr<TwitterKit> TwitterKit::sharedPointer()
{
    std::lock_guard lock(g_sharedKitMutex);
    std::shared_ptr<TwitterKit> &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<TwitterKit>();
    return slot;
}

std::shared_ptr<TwitterKit> TwitterKit::install(std::shared_ptr<TwitterKit> kit)
{
    std::lock_guard lock(g_sharedKitMutex);
    // The previous kit is returned so the caller decides its lifetime; installing null empties the
    // slot, and the next sharedPointer makes a fresh kit.
    std::shared_ptr<TwitterKit> previous = std::move(sharedSlot());
    sharedSlot() = std::move(kit);
    return previous;
}

void TwitterKit::startWithConsumerKey(const QString &consumerKey, const QString &consumerSecret)
{
    std::lock_guard lock(m_mutex);
    m_consumerKey = consumerKey;
    m_consumerSecret = consumerSecret;
    // Settings are read again from the environment, replacing any given earlier through
    // setSettings.
    m_settings = TwitterKitSettings::fromEnvironment();
    m_sessionStore.setServiceAddress(m_settings.restBaseUrl);
    // An empty key or secret is still stored; isConfigured then reports false and sign-in fails
    // with notConfigured.
    if (consumerKey.isEmpty() || consumerSecret.isEmpty())
        qCWarning(lcKit, "%s", qPrintable(NotConfigured));
}

bool TwitterKit::isConfigured() const
{
    std::lock_guard lock(m_mutex);
    return !m_consumerKey.isEmpty() && !m_consumerSecret.isEmpty();
}

TwitterKitSettings TwitterKit::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void TwitterKit::setSettings(const TwitterKitSettings &settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
    m_sessionStore.setServiceAddress(settings.restBaseUrl);
}

QString TwitterKit::restAddress(const QString &path) const
{
    // settings() takes the lock and returns a copy, so the base address is read consistently.
    return settings().restBaseUrl.toString(QUrl::StripTrailingSlash) + path;
}

QString TwitterKit::uploadAddress(const QString &path) const
{
    return settings().uploadBaseUrl.toString(QUrl::StripTrailingSlash) + path;
}

std::optional<TwitterAPIClient> TwitterKit::apiClientForCurrentUser(Error *error)
{
    if (!isConfigured()) {
        if (error)
            *error = twitterKitError(TwitterKitError::notConfigured, NotConfigured);
        return std::nullopt;
    }
    const std::optional<TwitterSession> session = m_sessionStore.session();
    if (!session) {
        if (error)
            *error = twitterKitError(TwitterKitError::notSignedIn,
                                     QStringLiteral("Nobody is signed in to Twitter."));
        return std::nullopt;
    }
    const QPointer<QNetworkAccessManager> access = network();
    std::lock_guard lock(m_mutex);
    // The client holds copies of the consumer pair, tokens and settings, so later setSettings
    // calls do not change it.
    return TwitterAPIClient({m_consumerKey, m_consumerSecret, session->authToken, session->authTokenSecret},
                            session->userID, m_settings, access);
}

void TwitterKit::logInWithCompletion(LoginCompletion completion)
{
    // Cancelling comes before the configuration check, so even a call that fails ends the previous
    // sign-in.
    cancelLogIn();
    if (!isConfigured()) {
        completion(std::nullopt, twitterKitError(TwitterKitError::notConfigured, NotConfigured));
        return;
    }
    QString key, secret;
    TwitterKitSettings settings;
    {
        // Copies taken under the lock let the flow be built and started without holding m_mutex.
        std::lock_guard lock(m_mutex);
        key = m_consumerKey;
        secret = m_consumerSecret;
        settings = m_settings;
    }
    auto flow = std::make_shared<TwitterLoginFlow>(key, secret, settings, QPointer(network()), m_sessionStore,
                                                   pinPrompt(), std::move(completion));
    // m_login is set before start, so calls made from within start find this flow as the current
    // one.
    m_login = flow;
    flow->start();
}

void TwitterKit::cancelLogIn()
{
    // The flow may be replaced from its own completion; it stays alive until its cancel has returned.
    if (const std::shared_ptr<TwitterLoginFlow> flow = std::exchange(m_login, nullptr))
        flow->cancel();
}

bool TwitterKit::isAwaitingPin() const
{
    return m_login && !m_login->isFinished() && m_login->isAwaitingPin();
}

bool TwitterKit::application(Application *, const QUrl &url, const QVariantMap &)
{
    // Other URLs, or no unfinished flow, return false so another handler can take the URL.
    if (!url.toString().startsWith(callbackSchemePrefix()) || !m_login || m_login->isFinished())
        return false;
    // The local copy keeps the flow alive through handleCallback even if m_login is replaced
    // meanwhile.
    const std::shared_ptr<TwitterLoginFlow> flow = m_login;
    return flow->handleCallback(QUrlQuery(url));
}

QHostAddress TwitterKit::loginListenerAddress() const
{
    // No flow, or a finished one, gives a null address and port 0.
    return m_login && !m_login->isFinished() ? m_login->listenerAddress() : QHostAddress();
}

quint16 TwitterKit::loginListenerPort() const
{
    return m_login && !m_login->isFinished() ? m_login->listenerPort() : 0;
}

void TwitterKit::setPinPrompt(std::shared_ptr<PinPrompt> prompt)
{
    m_pinPrompt = std::move(prompt);
}

std::shared_ptr<PinPrompt> TwitterKit::pinPrompt()
{
    // The dialog prompt is made lazily; being shared, it stays alive for a flow that holds it
    // after setPinPrompt replaces it.
    if (!m_pinPrompt)
        m_pinPrompt = std::make_shared<DialogPinPrompt>();
    return m_pinPrompt;
}

QNetworkAccessManager *TwitterKit::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return m_network;
}

} // namespace velmorant::platform
