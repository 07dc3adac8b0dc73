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
    quint16 callbackPort = 53682;
    /// How long a sign-in waits for the user before it gives up.
    Duration loginTimeout = std::chrono::minutes(5);

    /// The defaults, with what the environment sets.
    static TwitterKitSettings fromEnvironment();
};

} // namespace velmorant::platform
