#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace velmorant::sandbox {

/// A t.co link made from a hash: the same hash, the same link.
inline QString shortLink(quint64 h)
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 10; ++i) {
        code += QLatin1Char(alphabet[h % (sizeof(alphabet) - 1)]);
        h /= (sizeof(alphabet) - 1);
    }
    return QStringLiteral("https://t.co/") + code;
}

struct MediaRecord
{
    enum class Kind { Photo, Video, AnimatedGif };

    Kind kind = Kind::Photo;
    qint64 id = 0;
    int width = 0; // of the "large" size
    int height = 0;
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
    qint64 quotedId = 0; // set on a quote: the quoted tweet, linked at the end of the text
    QString quoteLink; // that link
    int favoriteCount = 0;
    int retweetCount = 0;
    int place = -1; // index into the place table, or none
    QList<MediaRecord> media;
    /// The t.co links that stand in the text for the addresses a poster wrote, with those addresses.
    QList<std::pair<QString, QString>> links;
    qint64 inReplyToStatusId = 0; // set on a reply: the tweet it answers
    qint64 inReplyToUserId = 0; // and that tweet's author
    /// Code points at the start of the text that a client does not display: a reply's mentions that the
    /// service filled in.
    int displayStart = 0;
    bool posted = false; // made through statuses/update
};

} // namespace velmorant::sandbox
