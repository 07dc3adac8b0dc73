#include "twitter_json.h"

#include "world.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace velmorant::sandbox {

namespace {
/// Twitter counts entity positions in code points, Qt strings in UTF-16 units.
std::vector<int> codePointOffsets(const QString &text)
{
    std::vector<int> offsets(size_t(text.size()) + 1, 0);
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets[size_t(i)] = points;
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++points;
    }
    offsets[size_t(text.size())] = points;
    return offsets;
}

QJsonArray indices(const std::vector<int> &offsets, qsizetype start, qsizetype end)
{
    return QJsonArray {offsets[size_t(start)], offsets[size_t(end)]};
}

QJsonObject size(int width, int height, int limit, const char *resize)
{
    const double scale = std::min(1.0, double(limit) / std::max(width, height));
    return QJsonObject {{"w", int(width * scale)}, {"h", int(height * scale)}, {"resize", resize}};
}

QJsonValue idValue(qint64 id)
{
    return QJsonValue(id);
}
} // namespace

TwitterJson::TwitterJson(const World &world, QString imageBaseUrl)
    : m_world(world)
    , m_imageBase(std::move(imageBaseUrl))
{
}

QString TwitterJson::createdAt(qint64 msecs)
{
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC),
                                 QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy"));
}

QString TwitterJson::pictureUrl(const QString &imageBaseUrl, const UserRecord &user, const QString &variant)
{
    return QStringLiteral("%1/profile_images/%2/%3%4.jpg")
        .arg(imageBaseUrl)
        .arg(user.id)
        .arg(user.pictureStem, variant);
}

QJsonObject TwitterJson::user(const UserRecord &user, bool includeEntities) const
{
    const QString picture = pictureUrl(m_imageBase, user, QStringLiteral("_normal"));
    QJsonObject object {
        {"id", idValue(user.id)},
        {"id_str", QString::number(user.id)},
        {"name", user.name},
        {"screen_name", user.screenName},
        {"location", user.location},
        {"description", user.description},
        {"url", QJsonValue::Null},
        {"protected", user.isProtected},
        {"followers_count", user.followersCount},
        {"friends_count", user.friendsCount},
        {"listed_count", 0},
        {"created_at", createdAt(user.createdMsecs)},
        {"favourites_count", user.favouritesCount},
        {"verified", user.verified},
        {"statuses_count", user.statusesCount},
        {"lang", QJsonValue::Null},
        {"profile_image_url", picture},
        {"profile_image_url_https", picture},
        {"default_profile", false},
        {"default_profile_image", false},
    };
    if (includeEntities)
        object.insert("entities", QJsonObject {{"description", QJsonObject {{"urls", QJsonArray()}}}});
    return object;
}

QJsonObject TwitterJson::media(const TweetRecord &tweet, const MediaRecord &media, int position, bool asPhoto,
                               const QString &text) const
{
    const bool video = media.kind == MediaRecord::Kind::Video && !asPhoto;
    const QString picture = QStringLiteral("%1/media/%2.jpg").arg(m_imageBase).arg(media.id);
    const std::optional<UserRecord> author = m_world.user(tweet.authorId);
    const qsizetype start = text.indexOf(media.shortUrl);
    const std::vector<int> offsets = codePointOffsets(text);
    QJsonObject object {
        {"id", idValue(media.id)},
        {"id_str", QString::number(media.id)},
        {"media_url", picture},
        {"media_url_https", picture},
        {"url", media.shortUrl},
        {"display_url", QStringLiteral("pic.twitter.com/") + media.shortUrl.section(u'/', -1)},
        {"expanded_url",
         QStringLiteral("https://twitter.com/%1/status/%2/%3/%4")
             .arg(author ? author->screenName : QString())
             .arg(tweet.id)
             .arg(media.kind == MediaRecord::Kind::Video ? "video" : "photo")
             .arg(position + 1)},
        {"type", video ? "video" : "photo"},
        {"sizes",
         QJsonObject {{"thumb", QJsonObject {{"w", 150}, {"h", 150}, {"resize", "crop"}}},
                      {"small", size(media.width, media.height, 680, "fit")},
                      {"medium", size(media.width, media.height, 1200, "fit")},
                      {"large", size(media.width, media.height, 2048, "fit")}}},
    };
    if (start >= 0)
        object.insert("indices", indices(offsets, start, start + media.shortUrl.size()));
    if (video) {
        const QString base = QStringLiteral("%1/ext_tw_video/%2/pu/vid").arg(m_imageBase).arg(media.id);
        const bool portrait = media.height > media.width;
        object.insert(
            "video_info",
            QJsonObject {
                {"aspect_ratio", portrait ? QJsonArray {9, 16} : QJsonArray {16, 9}},
                {"duration_millis", media.durationMillis},
                {"variants",
                 QJsonArray {
                     QJsonObject {
                         {"bitrate", 2176000},
                         {"content_type", "video/mp4"},
                         {"url",
                          QStringLiteral("%1/%2x%3/clip.mp4").arg(base).arg(media.width).arg(media.height)}},
                     QJsonObject {{"bitrate", 832000},
                                  {"content_type", "video/mp4"},
                                  {"url",
                                   QStringLiteral("%1/%2x%3/clip.mp4")
                                       .arg(base)
                                       .arg(media.width / 2)
                                       .arg(media.height / 2)}},
                     QJsonObject {{"content_type", "application/x-mpegURL"},
                                  {"url", QStringLiteral("%1/pl/playlist.m3u8").arg(base)}},
                 }},
            });
    }
    return object;
}

QJsonObject TwitterJson::entities(const TweetRecord &tweet, bool extended) const
{
    if (extended) {
        QJsonArray list;
        for (int i = 0; i < tweet.media.size(); ++i)
            list.append(media(tweet, tweet.media[i], i, false, tweet.text));
        return QJsonObject {{"media", list}};
    }
    static const QRegularExpression hashtag(QStringLiteral("(?<![\\p{L}\\p{N}_&])#([\\p{L}\\p{M}\\p{N}_]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression mention(QStringLiteral("(?<![\\p{L}\\p{N}_])@([A-Za-z0-9_]{1,15})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const std::vector<int> offsets = codePointOffsets(tweet.text);
    QJsonArray hashtags;
    for (auto it = hashtag.globalMatch(tweet.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        hashtags.append(
            QJsonObject {{"text", match.captured(1)},
                         {"indices", indices(offsets, match.capturedStart(), match.capturedEnd())}});
    }
    QJsonArray mentions;
    for (auto it = mention.globalMatch(tweet.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<qint64> id = m_world.userIdForScreenName(match.captured(1));
        const std::optional<UserRecord> user = id ? m_world.user(*id) : std::nullopt;
        if (!user)
            continue;
        mentions.append(
            QJsonObject {{"screen_name", user->screenName},
                         {"name", user->name},
                         {"id", idValue(user->id)},
                         {"id_str", QString::number(user->id)},
                         {"indices", indices(offsets, match.capturedStart(), match.capturedEnd())}});
    }
    QJsonObject object {{"hashtags", hashtags},
                        {"symbols", QJsonArray()},
                        {"user_mentions", mentions},
                        {"urls", QJsonArray()}};
    // The first medium only, always as a photo (a video's still): what 1.1 writes into "entities".
    if (!tweet.media.isEmpty())
        object.insert("media", QJsonArray {media(tweet, tweet.media.first(), 0, true, tweet.text)});
    return object;
}

QJsonObject TwitterJson::tweet(const TweetRecord &tweet, const TweetStyle &style) const
{
    QJsonObject object {
        {"created_at", createdAt(tweet.createdMsecs)},
        {"id", idValue(tweet.id)},
        {"id_str", QString::number(tweet.id)},
        {"text", tweet.text},
        {"truncated", false},
        {"source", "<a href=\"https://example.invalid\" rel=\"nofollow\">Sandbox</a>"},
        {"in_reply_to_status_id", QJsonValue::Null},
        {"in_reply_to_status_id_str", QJsonValue::Null},
        {"in_reply_to_user_id", QJsonValue::Null},
        {"in_reply_to_user_id_str", QJsonValue::Null},
        {"in_reply_to_screen_name", QJsonValue::Null},
        {"geo", QJsonValue::Null},
        {"coordinates", QJsonValue::Null},
        {"contributors", QJsonValue::Null},
        {"is_quote_status", false},
        {"retweet_count", tweet.retweetCount},
        {"favorite_count", tweet.favoriteCount},
        {"favorited", false},
        {"retweeted", false},
        {"lang", "en"},
    };
    if (style.trimUser) {
        object.insert(
            "user",
            QJsonObject {{"id", idValue(tweet.authorId)}, {"id_str", QString::number(tweet.authorId)}});
    } else if (const std::optional<UserRecord> author = m_world.user(tweet.authorId)) {
        object.insert("user", user(*author, style.includeUserEntities));
    }
    if (tweet.place >= 0 && tweet.place < World::placeNames().size()) {
        const QString fullName = World::placeNames()[tweet.place];
        object.insert("place",
                      QJsonObject {{"id", QString::number(0x5a110000 + tweet.place, 16)},
                                   {"place_type", "city"},
                                   {"name", fullName.section(u',', 0, 0)},
                                   {"full_name", fullName},
                                   {"country_code", ""},
                                   {"country", ""}});
    } else {
        object.insert("place", QJsonValue::Null);
    }
    if (style.includeEntities) {
        object.insert("entities", entities(tweet, false));
        if (!tweet.media.isEmpty()) {
            object.insert("extended_entities", entities(tweet, true));
            object.insert("possibly_sensitive", false);
        }
    }
    if (tweet.retweetedId) {
        if (const TweetRecord *source = m_world.tweet(tweet.retweetedId))
            object.insert("retweeted_status", this->tweet(*source, style));
    }
    return object;
}

} // namespace velmorant::sandbox
