#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmorant::platform {

/// A Twitter user as the kit reads it from the user's JSON object. Texts that the object lacks are null.
struct TwitterUser
{
    QString userID;
    QString name;
    QString screenName;
    bool isProtected = false;
    bool isVerified = false;
    /// The normal (48 px) profile picture.
    QString profileImageURL;
    /// The larger thumbnail (128 px): the normal picture's "_reasonably_small" variant, the one the
    /// app's picture variants are derived from.
    QString profileImageLargeURL;

    /// None when the object has no valid id; every other field is taken when it has the right type.
    static std::optional<TwitterUser> fromJSON(const QJsonObject &object);
    /// Whether the object carries an id that is no Twitter id (TwitterID): an answer holding such a user
    /// is malformed.
    static bool hasMalformedID(const QJsonObject &object);
};

} // namespace velmorant::platform
