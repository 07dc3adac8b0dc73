/*
 * Hands every call from the core straight to DeepLinkManager. A pending URL goes to the shared
 * manager's open, so it passes the same acceptance check and holds as an opened link.
 */
#include "deep_link_receiver.h"

#include "deep_link_manager.h"

namespace velmorant {

bool SharedDeepLinkReceiver::applicationOpenOptions(platform::Application &application, const QUrl &url,
                                                    const QVariantMap &options)
{
    return DeepLinkManager::applicationOpenOptions(application, url, options);
}

void SharedDeepLinkReceiver::applicationDidReceiveRemoteNotification(platform::Application &application,
                                                                     const QVariantMap &payload)
{
    DeepLinkManager::applicationDidReceiveRemoteNotification(application, payload);
}

bool SharedDeepLinkReceiver::setPendingUrl(const QUrl &url)
{
    return DeepLinkManager::shared().open(url);
}

} // namespace velmorant
