#pragma once

#include "platform/dispatch/clock.h"

#include <QUrl>

namespace velmorant::platform {

/// Where the kit talks to and how long a sign-in may wait. Deployments and local runs point the hosts
/// elsewhere through the environment; tests set them directly.
struct TwitterKitSettings
{
    /// The REST host (with the OAuth endpoints): VELMORANT_TWITTER_API_URL.
    QUrl restBaseUrl = QUrl(QStringLiteral("https://api.twitter.com"));
    /// The media-upload host: VELMORANT_TWITTER_UPLOAD_URL.
    QUrl uploadBaseUrl = QUrl(QStringLiteral("https://upload.twitter.com"));
    /// The loopback port the sign-in callback comes back to: VELMORANT_TWITTER_CALLBACK_PORT. The
    /// callback address is registered with Twitter, so the port is fixed; 0 lets the system choose (tests).
    /// The default lies below Linux's range for outgoing connections (32768-60999), where any connection
    /// of the machine could be holding it.
    quint16 callbackPort = 27253;
    /// How long a sign-in waits for the user before it gives up.
    Duration loginTimeout = std::chrono::minutes(5);
    /// How long a request may go without a byte moving before it fails as timed out.
    Duration requestTimeout = std::chrono::seconds(60);
    /// How long a connection to the callback listener may stay silent before it is dropped.
    Duration callbackIdleTimeout = std::chrono::seconds(10);

    /// The defaults, with what the environment sets.
    static TwitterKitSettings fromEnvironment();
};

} // namespace velmorant::platform
