/*
 * Turns a Twitter API tweet object into a TwitterTweet, reading fields through TwitterJSONReader
 * and falling back to empty or zero values for absent ones. Only the id checks decide whether a
 * tweet is produced; text, counts and media are optional. Media come from extended_entities when
 * it holds a media array, else from entities, and each video keeps a single rendition.
 */
#include "twitter_tweet.h"

#include "twitter_id.h"
#include "twitter_json_reader.h"

#include <QJsonArray>

namespace velmorant::platform {

namespace {
using R = TwitterJSONReader;

/// The MP4 rendition with the highest bit rate; any rendition when none is MP4.
std::optional<TwitterVideoMetaData> videoMetaData(const QJsonObject &info)
{
    std::optional<TwitterVideoMetaData> best;
    bool bestIsMp4 = false;
    for (const QJsonValue &value : info.value(QLatin1String("variants")).toArray()) {
        const QJsonObject variant = value.toObject();
        const std::optional<QString> url = R::string(variant, QLatin1StringView("url"));
        // A variant without an address cannot be played, so it is never chosen.
        if (!url || url->isEmpty())
            continue;
        const QString type = R::string(variant, QLatin1StringView("content_type")).value_or(QString());
        const qint64 bitrate = R::integer(variant, QLatin1StringView("bitrate")).value_or(0);
        const bool isMp4 = type == QLatin1String("video/mp4");
        // MP4 beats any other type, and within the same kind a higher bit rate wins; ties keep the
        // earlier variant. For example, (mpegURL, 0), (mp4, 832000), (mp4, 2176000) ends with the
        // 2176000 MP4.
        if (!best || (isMp4 && !bestIsMp4) || (isMp4 == bestIsMp4 && bitrate > best->bitrate)) {
            best = TwitterVideoMetaData {*url, type, bitrate, 0};
            bestIsMp4 = isMp4;
        }
    }
    if (best)
        best->durationMillis = R::integer(info, QLatin1StringView("duration_millis")).value_or(0);
    return best;
}

/// The whole text: "full_text" in the extended mode, else "text" (cut at 140 characters by the service).
std::optional<QString> fullText(const QJsonObject &object)
{
    if (std::optional<QString> full = R::string(object, QLatin1StringView("full_text")))
        return full;
    return R::string(object, QLatin1StringView("text"));
}

TwitterMediaEntity mediaEntity(const QJsonObject &object)
{
    TwitterMediaEntity media;
    // Missing fields leave empty strings instead of dropping the entity.
    media.mediaID = R::id(object).value_or(QString());
    media.mediaType = R::string(object, QLatin1StringView("type")).value_or(QString());
    // An empty secure address is no address: the plain one is still the picture.
    media.mediaURL = R::string(object, QLatin1StringView("media_url_https")).value_or(QString());
    if (media.mediaURL.isEmpty())
        media.mediaURL = R::string(object, QLatin1StringView("media_url")).value_or(media.mediaURL);
    const QJsonObject sizes = R::object(object, QLatin1StringView("sizes"));
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        const QJsonObject size = it.value().toObject();
        const std::optional<double> width = R::number(size, QLatin1StringView("w"));
        const std::optional<double> height = R::number(size, QLatin1StringView("h"));
        // A size lacking a width or height is left out rather than stored as zero.
        if (width && height)
            media.sizes.insert(it.key(), TwitterMediaSize {*width, *height});
    }
    if (const QJsonObject info = R::object(object, QLatin1StringView("video_info")); !info.isEmpty())
        media.videoMetaData = videoMetaData(info);
    return media;
}
} // namespace

bool TwitterTweet::hasMalformedID(const QJsonObject &object)
{
    const QJsonValue user = object.value(QLatin1String("user"));
    // A malformed id on either the tweet or its embedded user makes the whole tweet unusable.
    return TwitterID::read(object).isMalformed()
        || (user.isObject() && TwitterUser::hasMalformedID(user.toObject()));
}

std::optional<TwitterTweet> TwitterTweet::fromJSON(const QJsonObject &object)
{
    const std::optional<QString> id = R::id(object);
    if (!id || hasMalformedID(object))
        return std::nullopt;
    TwitterTweet tweet;
    tweet.tweetID = *id;
    tweet.author = TwitterUser::fromJSON(R::object(object, QLatin1StringView("user")));
    if (const std::optional<QString> createdAt = R::string(object, QLatin1StringView("created_at")))
        tweet.createdAt = R::date(*createdAt);
    // A retweet's own text is cut even in the extended mode; the retweeted tweet carries it whole.
    std::optional<QString> text = fullText(R::object(object, QLatin1StringView("retweeted_status")));
    // When the retweeted tweet yields no text, or there is none, the tweet's own text is used.
    if (!text)
        text = fullText(object);
    tweet.text = text.value_or(QString());
    tweet.likeCount = R::integer(object, QLatin1StringView("favorite_count")).value_or(0);
    tweet.retweetCount = R::integer(object, QLatin1StringView("retweet_count")).value_or(0);
    QJsonObject entities = R::object(object, QLatin1StringView("extended_entities"));
    // extended_entities counts only when it holds a media array; otherwise the media list of
    // entities is read.
    if (!entities.value(QLatin1String("media")).isArray())
        entities = R::object(object, QLatin1StringView("entities"));
    for (const QJsonValue &value : entities.value(QLatin1String("media")).toArray()) {
        // Entries that are not objects are skipped.
        if (value.isObject())
            tweet.media.append(mediaEntity(value.toObject()));
    }
    return tweet;
}

} // namespace velmorant::platform
