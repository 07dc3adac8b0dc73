#pragma once

#include <QString>

namespace velmorant::platform {

/// A signed-in Twitter user: the user id and the access token with its secret that sign its requests.
struct TwitterSession
{
    QString userID;
    QString authToken;
    QString authTokenSecret;

    bool isValid() const { return !userID.isEmpty() && !authToken.isEmpty() && !authTokenSecret.isEmpty(); }

    friend bool operator==(const TwitterSession &, const TwitterSession &) = default;
};

} // namespace velmorant::platform
