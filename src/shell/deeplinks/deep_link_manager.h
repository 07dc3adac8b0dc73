#pragma once

#include "platform/app/application.h"

#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

/// The pending deep link: a URL of the app's own scheme whose host names a feature (or a step such as a
/// promoted app) and whose path carries further steps, kept as a queue of lower-cased components that the
/// screens take from the front, each only the components it understands. Links arrive as opened URLs, in
/// push payloads and from quick actions; only the app's scheme "doviridadi" (in any case) with a known
/// head is taken, anything else leaves the pending link as it was. Main thread only.
class DeepLinkManager
{
public:
    /// The app's own scheme.
    static inline const QString scheme = QStringLiteral("doviridadi");
    /// The head of a link to a promoted app.
    static inline const QString promotedAppHead = QStringLiteral("promotedapp");

    DeepLinkManager() = default;

    static DeepLinkManager &shared();

    /// An opened URL for the shared manager: true when it became the pending link.
    static bool applicationOpenOptions(platform::Application &application, const QUrl &url,
                                       const QVariantMap &options);
    /// A push payload for the shared manager: its text under "deepLink" (else "deeplink") becomes the pending
    /// link; a text that is no URL drops the pending link.
    static void applicationDidReceiveRemoteNotification(platform::Application &application,
                                                        const QVariantMap &payload);

    const std::optional<QUrl> &url() const { return m_url; }
    const QStringList &pathComponents() const { return m_pathComponents; }

    /// Makes the URL the pending link when the app takes it; true when it did. While arrivals are held, a
    /// link it takes waits aside (the newest one) until they are not.
    bool open(const QUrl &url);
    /// Holds the links that arrive for as long as the answer lives: something stands over the app where a
    /// screen that a link opened would not be seen. Each such link waits out of the queue, so that no screen
    /// takes its components meanwhile, and when the last hold has gone the newest of them becomes the
    /// pending link and its followers are told.
    [[nodiscard]] std::shared_ptr<void> holdArrivals();
    /// Told each time a link becomes the pending link (the tab bar follows it while it is on screen).
    void setLinkArrivedObserver(std::function<void()> observer) { m_linkArrived = std::move(observer); }
    void takeLinkFromPayload(const QVariantMap &payload);
    /// Clears the pending link.
    void clear();
    /// Makes the queue anew from the pending link: empty without one.
    void parseURL();

    /// Appends the texts, lower-cased, to the queue.
    void addPathComponents(const QStringList &components);
    /// Takes the front component, whatever it is.
    std::optional<QString> getNextPathComponent();
    /// Takes the front component when it is one of the allowed texts (exact comparison; the queue is lower
    /// case) or when none are given; the pending link ends with its last component.
    std::optional<QString> getNextPathComponentWithAllowedElements(const QStringList &allowed);

    /// Whether the app takes the URL as a link: its scheme, a host, and a head that is one of the running
    /// app's features or the promoted-app step.
    static bool isAcceptedUrl(const QUrl &url);
    /// The queue of a URL: the host, then each step of the path, lower-cased. The path is split before it
    /// is decoded, so an encoded "/" stays inside its step.
    static QStringList components(const QUrl &url);

private:
    void setUrl(std::optional<QUrl> url);
    void arrive(const QUrl &url);
    void releaseHold();

    std::optional<QUrl> m_url;
    QStringList m_pathComponents;
    std::function<void()> m_linkArrived;
    int m_holds = 0;
    std::optional<QUrl> m_heldUrl;
};

} // namespace velmorant
