#pragma once

#include <QString>

namespace velmorant::platform {

/// A signed-in Twitter user: the user id and the access token with its secret that sign its requests, and
/// the user's screen name as the sign-in gave it (empty for a session kept before the name was kept).
struct TwitterSession
{
    QString userID;
    QString authToken;
    QString authTokenSecret;
    QString userName = {};

    bool isValid() const { return !userID.isEmpty() && !authToken.isEmpty() && !authTokenSecret.isEmpty(); }

    friend bool operator==(const TwitterSession &, const TwitterSession &) = default;
};

} // namespace velmorant::platform
