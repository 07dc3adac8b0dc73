#pragma once

#include "twitter_user.h"

#include <QDateTime>
#include <QList>
#include <QMap>

namespace velmorant::platform {

/// One named size of a medium ("thumb", "small", "medium", "large"), in pixels.
struct TwitterMediaSize
{
    double width = 0;
    double height = 0;
};

/// What the kit keeps of a video: the address of its best MP4 rendition.
struct TwitterVideoMetaData
{
    QString videoURL;
    QString contentType;
    qint64 bitrate = 0;
    qint64 durationMillis = 0;
};

/// A photo, a video or an animated picture attached to a tweet.
struct TwitterMediaEntity
{
    QString mediaID;
    QString mediaType; // "photo", "video", "animated_gif"
    QString mediaURL; // the picture (a video's still)
    QMap<QString, TwitterMediaSize> sizes;
    std::optional<TwitterVideoMetaData> videoMetaData;
};

/// A tweet as the kit reads it from the tweet's JSON object.
struct TwitterTweet
{
    QString tweetID;
    std::optional<TwitterUser> author;
    std::optional<QDateTime> createdAt;
    QString text;
    qint64 likeCount = 0;
    qint64 retweetCount = 0;
    /// From "extended_entities" when present (every medium), else from "entities".
    QList<TwitterMediaEntity> media;

    /// None when the object has no valid id, or when its author's id is malformed (hasMalformedID); every
    /// other field is taken when it has the right type.
    static std::optional<TwitterTweet> fromJSON(const QJsonObject &object);
    /// Whether the tweet's own id, or the id of its "user" object, is present but no Twitter id: an answer
    /// holding such a tweet is malformed.
    static bool hasMalformedID(const QJsonObject &object);
};

} // namespace velmorant::platform
