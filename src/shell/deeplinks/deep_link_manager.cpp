/*
 * Keeps one pending link and its queue of components. Every entry point reaches open, which
 * filters by isAcceptedUrl. An accepted link then either becomes pending through arrive or, while
 * holds are out, is parked, and releasing the last hold delivers the parked link. setUrl always
 * rebuilds the queue, and screens consume it through the getNext methods until the last component
 * ends the link.
 */
#include "deep_link_manager.h"

#include "shell/catalogue/app_manager.h"

#include <utility>

namespace velmorant {

namespace {
const QString kPayloadKey = QStringLiteral("deepLink");
const QString kPayloadKeyLowerCase = QStringLiteral("deeplink");

// Rebuilt on every check, so the accepted heads follow the running app's current feature list.
QStringList knownHeads()
{
    QStringList heads {DeepLinkManager::promotedAppHead};
    for (const AppFeature &feature : AppManager::shared().currentApp()->features())
        heads.append(feature.rawValue().toLower());
    return heads;
}
} // namespace

DeepLinkManager &DeepLinkManager::shared()
{
    static DeepLinkManager instance;
    return instance;
}

bool DeepLinkManager::applicationOpenOptions(platform::Application &, const QUrl &url, const QVariantMap &)
{
    return shared().open(url);
}

void DeepLinkManager::applicationDidReceiveRemoteNotification(platform::Application &,
                                                              const QVariantMap &payload)
{
    shared().takeLinkFromPayload(payload);
}

bool DeepLinkManager::isAcceptedUrl(const QUrl &url)
{
    // The scheme is compared without case, but the host must lower-case to one of the known heads.
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return false;
    return knownHeads().contains(url.host().toLower());
}

QStringList DeepLinkManager::components(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QStringList queue {url.host().toLower()};
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    // The fully encoded path is split first, so "/a%2Fb/c" gives "a/b" and "c". A step that
    // decodes to a lone "/" ("%2F") is dropped.
    for (const QString &step : encodedPath.split(u'/', Qt::SkipEmptyParts)) {
        const QString decoded = QUrl::fromPercentEncoding(step.toUtf8()).toLower();
        if (decoded != QLatin1String("/"))
            queue.append(decoded);
    }
    return queue;
}

bool DeepLinkManager::open(const QUrl &url)
{
    if (!isAcceptedUrl(url))
        return false;
    // While held, only the newest accepted link is kept and the current pending link stays
    // untouched; the answer is still true.
    if (m_holds > 0)
        m_heldUrl = url;
    else
        arrive(url);
    return true;
}

void DeepLinkManager::arrive(const QUrl &url)
{
    setUrl(url);
    if (m_linkArrived)
        m_linkArrived();
}

std::shared_ptr<void> DeepLinkManager::holdArrivals()
{
    ++m_holds;
    // The token owns no pointer; its deleter only releases the hold. It captures this, so the
    // manager must outlive every token.
    return std::shared_ptr<void>(nullptr, [this](void *) { releaseHold(); });
}

void DeepLinkManager::releaseHold()
{
    if (--m_holds > 0)
        return;
    // The parked link is taken out before arrive, so an observer that opens or holds again does
    // not see it twice.
    if (std::optional<QUrl> held = std::exchange(m_heldUrl, std::nullopt))
        arrive(*held);
}

void DeepLinkManager::takeLinkFromPayload(const QVariantMap &payload)
{
    const QVariant value
        = payload.contains(kPayloadKey) ? payload.value(kPayloadKey) : payload.value(kPayloadKeyLowerCase);
    // A missing or non-text value leaves everything as it was.
    if (value.typeId() != QMetaType::QString)
        return;
    const QUrl url(value.toString(), QUrl::StrictMode);
    // A text that is not a strict URL drops both the parked link and the pending one.
    if (!url.isValid()) {
        m_heldUrl.reset();
        clear();
        return;
    }
    open(url);
}

void DeepLinkManager::clear()
{
    setUrl(std::nullopt);
}

void DeepLinkManager::setUrl(std::optional<QUrl> url)
{
    m_url = std::move(url);
    parseURL();
}

void DeepLinkManager::parseURL()
{
    m_pathComponents = m_url ? components(*m_url) : QStringList();
}

void DeepLinkManager::addPathComponents(const QStringList &components)
{
    for (const QString &component : components)
        m_pathComponents.append(component.toLower());
}

std::optional<QString> DeepLinkManager::getNextPathComponent()
{
    return getNextPathComponentWithAllowedElements({});
}

std::optional<QString> DeepLinkManager::getNextPathComponentWithAllowedElements(const QStringList &allowed)
{
    if (m_pathComponents.isEmpty())
        return std::nullopt;
    if (!allowed.isEmpty() && !allowed.contains(m_pathComponents.first()))
        return std::nullopt;
    QString component = m_pathComponents.takeFirst();
    // Taking the last component also ends the link, so url() becomes empty along with the queue.
    if (m_pathComponents.isEmpty())
        clear();
    return component;
}

} // namespace velmorant
