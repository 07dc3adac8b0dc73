#pragma once

#include <QString>

namespace velmorant::sandbox {

/// One account as the server knows it. The follower and friend counts come from the follow graph.
struct UserRecord
{
    qint64 id = 0;
    QString screenName;
    QString name;
    QString description;
    QString location;
    bool isProtected = false;
    bool verified = false;
    bool suspended = false;
    bool deleted = false;
    qint64 followersCount = 0;
    qint64 friendsCount = 0;
    qint64 statusesCount = 0;
    qint64 favouritesCount = 0;
    qint64 createdMsecs = 0;
    /// The file name of the profile picture without variant suffix and extension.
    QString pictureStem;
};

} // namespace velmorant::sandbox
