#pragma once

#include <QList>
#include <QString>

namespace velmorant::sandbox {

struct MediaRecord
{
    enum class Kind { Photo, Video };

    Kind kind = Kind::Photo;
    qint64 id = 0;
    int width = 0; // of the "large" size
    int height = 0;
    int durationMillis = 0;
    QString shortUrl; // the t.co link at the end of the tweet's text
};

/// One tweet. Entities (hashtags, mentions) are read from the text when the tweet is answered.
struct TweetRecord
{
    qint64 id = 0;
    qint64 authorId = 0;
    qint64 createdMsecs = 0;
    QString text;
    qint64 retweetedId = 0; // set on a retweet: the original tweet
    int favoriteCount = 0;
    int retweetCount = 0;
    int place = -1; // index into the place table, or none
    QList<MediaRecord> media;
    bool posted = false; // made through statuses/update
};

} // namespace velmorant::sandbox
