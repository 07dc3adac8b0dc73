#pragma once

#include "core/app/app_receivers.h"

namespace velmorant {

/// The shared deep-link manager as the application delegate and the app-life manager reach it.
class SharedDeepLinkReceiver final : public DeepLinkReceiver
{
public:
    bool applicationOpenOptions(platform::Application &application, const QUrl &url,
                                const QVariantMap &options) override;
    void applicationDidReceiveRemoteNotification(platform::Application &application,
                                                 const QVariantMap &payload) override;
    bool setPendingUrl(const QUrl &url) override;
};

} // namespace velmorant
