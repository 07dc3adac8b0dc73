/*
 * Turns sandbox tweet and user records into API 1.1 JSON. tweet() renders the text once through
 * render(), which cuts long texts, adds the permalink and sets the display range. It then builds
 * the entities, extended entities, user and place from that text, and nests retweeted and quoted
 * tweets by calling itself with the same style. Entity and media indices are counted in code
 * points over the rendered text, so they match the string the client gets. The World supplies
 * users, tweets, places and visibility, and VideoClips supplies the playable variants of videos.
 */
#include "twitter_json.h"

#include "seeded_random.h"
#include "tweet_length.h"
#include "video_clips.h"
#include "world.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <numeric>
#include <vector>

namespace velmorant::sandbox {

namespace {
/// Twitter counts entity positions in code points, Qt strings in UTF-16 units.
std::vector<int> codePointOffsets(const QString &text)
{
    // One slot per UTF-16 unit plus one for the end, so an end position equal to text.size() is
    // valid. Example: "a😀b" is 4 units and gives [0,1,2,2,3].
    std::vector<int> offsets(size_t(text.size()) + 1, 0);
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets[size_t(i)] = points;
        // A low surrogate right after a high surrogate finishes the same code point and adds
        // nothing; a lone surrogate counts as one.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++points;
    }
    offsets[size_t(text.size())] = points;
    return offsets;
}

QJsonArray indices(const std::vector<int> &offsets, qsizetype start, qsizetype end)
{
    // start and end are UTF-16 positions in the same text the offsets were built from, within
    // 0..text.size().
    return QJsonArray {offsets[size_t(start)], offsets[size_t(end)]};
}

QJsonObject size(int width, int height, int limit, const char *resize)
{
    // Shrinks the longer side to limit and never enlarges. Example: 4000×3000 with limit 2048
    // gives scale 0.512, which is 2048×1536.
    const double scale = std::min(1.0, double(limit) / std::max(width, height));
    return QJsonObject {{"w", int(width * scale)}, {"h", int(height * scale)}, {"resize", resize}};
}

QJsonValue idValue(qint64 id)
{
    return QJsonValue(id);
}
} // namespace

TwitterJson::TwitterJson(const World &world, QString imageBaseUrl, VideoClips &clips)
    : m_world(world)
    , m_imageBase(std::move(imageBaseUrl))
    , m_clips(clips)
{
}

QString TwitterJson::createdAt(qint64 msecs)
{
    // The C locale keeps day and month names in English whatever the system locale is.
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC),
                                 QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy"));
}

QString TwitterJson::pictureUrl(const QString &imageBaseUrl, const UserRecord &user, const QString &variant)
{
    // Gives base/profile_images/<id>/<stem><variant>.jpg, for example with the variant "_normal".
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
    // The description has no links, and "url" above is null, so the list is empty.
    if (includeEntities)
        object.insert("entities", QJsonObject {{"description", QJsonObject {{"urls", QJsonArray()}}}});
    return object;
}

QJsonObject TwitterJson::media(const TweetRecord &tweet, const MediaRecord &media, int position, bool asPhoto,
                               const QString &text) const
{
    // asPhoto makes a video or GIF appear as its still image, which is how "entities" shows the
    // first medium.
    const bool video = media.kind != MediaRecord::Kind::Photo && !asPhoto;
    const bool gif = media.kind == MediaRecord::Kind::AnimatedGif;
    const QString picture = QStringLiteral("%1/media/%2.jpg").arg(m_imageBase).arg(media.id);
    const std::optional<UserRecord> author = m_world.user(tweet.authorId);
    // This is -1 when the text was cut before the link, and then no "indices" key is written.
    const qsizetype start = text.indexOf(media.shortUrl);
    const std::vector<int> offsets = codePointOffsets(text);
    // expanded_url says "video" only for Kind::Video, while GIFs and photos say "photo"; its last
    // segment is position counted from 1.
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
        {"type",
         !video    ? "photo"
             : gif ? "animated_gif"
                   : "video"},
        {"sizes",
         QJsonObject {{"thumb", QJsonObject {{"w", 150}, {"h", 150}, {"resize", "crop"}}},
                      {"small", size(media.width, media.height, 680, "fit")},
                      {"medium", size(media.width, media.height, 1200, "fit")},
                      {"large", size(media.width, media.height, 2048, "fit")}}},
    };
    if (start >= 0)
        object.insert("indices", indices(offsets, start, start + media.shortUrl.size()));
    if (video) {
        // Reduces the size by its greatest common divisor: 1280×720 has gcd 80, so the ratio is
        // [16,9]. The max keeps a 0×0 medium from dividing by zero.
        const int divisor = std::max(1, std::gcd(media.width, media.height));
        const QJsonArray aspect {media.width / divisor, media.height / divisor};
        QJsonArray variants;
        // Each variant path is relative to the image host, so it is prefixed with the base URL.
        for (const VideoVariant &variant : m_clips.variants(media)) {
            variants.append(QJsonObject {{"bitrate", variant.bitrate},
                                         {"content_type", "video/mp4"},
                                         {"url", m_imageBase + variant.path}});
        }
        if (gif) {
            // An animated GIF plays as one silent mp4 without bit rate or duration.
            object.insert("video_info", QJsonObject {{"aspect_ratio", aspect}, {"variants", variants}});
        } else {
            // Twitter also lists an HLS playlist; the picture host serves MP4 files only, so every address
            // given here answers.
            object.insert("video_info",
                          QJsonObject {{"aspect_ratio", aspect},
                                       {"duration_millis", m_clips.durationMillis(media)},
                                       {"variants", variants}});
        }
    }
    return object;
}

/// The text a client is given, and the links in it that lead to tweets.
struct TwitterJson::Text
{
    QString value;
    bool truncated = false;
    int displayStart = 0; // in code points
    int displayEnd = 0;
    QHash<QString, QString> tweetLinks; // t.co link -> the address it leads to (a tweet, or a posted link)
};

TwitterJson::Text TwitterJson::render(const TweetRecord &tweet, bool extended) const
{
    // The stored text stands unless one of the cuts below applies.
    Text text;
    text.value = tweet.text;
    if (!tweet.quoteLink.isEmpty()) {
        // The quote link gets a urls entity only when the quoted tweet exists.
        if (const TweetRecord *quoted = m_world.tweet(tweet.quotedId)) {
            const std::optional<UserRecord> author = m_world.user(quoted->authorId);
            text.tweetLinks.insert(tweet.quoteLink,
                                   QStringLiteral("https://twitter.com/%1/status/%2")
                                       .arg(author ? author->screenName : QString())
                                       .arg(quoted->id));
        }
    }
    // Posted links are inserted after the quote link, so a posted link with the same t.co key
    // replaces it.
    for (const auto &[link, address] : tweet.links)
        text.tweetLinks.insert(link, address);
    // Both cuts count code points, not the weighted length.
    const QList<uint> points = tweet.text.toUcs4();
    if (tweet.retweetedId) {
        // A retweet's own text is cut in either mode; the whole text is in "retweeted_status".
        if (points.size() > CompatibleLength) {
            // Keeps CompatibleLength-1 code points plus "…", which is exactly CompatibleLength.
            // truncated stays false for a retweet.
            text.value = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                                           CompatibleLength - 1)
                + u'…';
        }
    } else if (!extended && points.size() > CompatibleLength) {
        // "… " and a link to the whole tweet take the place of the rest, cut at a word where there is one.
        const QString permalink = shortLink(SeededRandom::hash(quint64(tweet.id), 0x7C0));
        // Leaves space for "… " (2) and the link (23), so room is CompatibleLength-25.
        const int room = CompatibleLength - 2 - TweetLength::LinkLength;
        // One extra code point is taken so that a space just past room still counts as a word
        // break.
        QString head = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), room + 1);
        const qsizetype space = head.lastIndexOf(u' ');
        // A space at index 0, or no space at all, falls back to a hard cut at room code points.
        head = space > 0 ? head.left(space)
                         : QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), room);
        // trimmed drops spaces before the ellipsis. The permalink is hashed from the tweet id, so
        // every request for this tweet gets the same link.
        text.value = head.trimmed() + QStringLiteral("… ") + permalink;
        text.truncated = true;
        text.tweetLinks.insert(permalink,
                               QStringLiteral("https://twitter.com/i/web/status/%1").arg(tweet.id));
    }
    // Counted in code points of the final text, after any cut.
    text.displayEnd = int(text.value.toUcs4().size());
    // The link of attached media closes the text and lies outside what a client displays.
    if (!tweet.media.isEmpty() && text.value.endsWith(tweet.media.first().shortUrl))
        text.displayEnd -= int(tweet.media.first().shortUrl.size()) + 1;
    // The start is clamped so the range never begins past its end, for example when a cut text is
    // shorter than the filled-in mentions.
    text.displayStart = std::min(tweet.displayStart, text.displayEnd);
    return text;
}

QJsonObject TwitterJson::extendedEntities(const TweetRecord &tweet, const Text &text) const
{
    QJsonArray list;
    // Every medium is listed with its real kind and its index, unlike the single photo in
    // "entities".
    for (int i = 0; i < tweet.media.size(); ++i)
        list.append(media(tweet, tweet.media[i], i, false, text.value));
    return QJsonObject {{"media", list}};
}

QJsonObject TwitterJson::entities(const TweetRecord &tweet, const Text &text) const
{
    // The lookbehind keeps "&#" character references and mid-word "#" out of hashtags.
    static const QRegularExpression hashtag(QStringLiteral("(?<![\\p{L}\\p{N}_&])#([\\p{L}\\p{M}\\p{N}_]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression mention(QStringLiteral("(?<![\\p{L}\\p{N}_])@([A-Za-z0-9_]{1,15})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression link(QStringLiteral("https://t\\.co/[A-Za-z0-9]+"));
    const std::vector<int> offsets = codePointOffsets(text.value);
    QJsonArray hashtags;
    for (auto it = hashtag.globalMatch(text.value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        hashtags.append(
            QJsonObject {{"text", match.captured(1)},
                         {"indices", indices(offsets, match.capturedStart(), match.capturedEnd())}});
    }
    QJsonArray mentions;
    for (auto it = mention.globalMatch(text.value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Unknown screen names get no entity. The reported screen_name is the stored spelling, not
        // the one typed.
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
    QJsonArray urls;
    for (auto it = link.globalMatch(text.value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Only links in tweetLinks become url entities: quote links, posted links and the
        // permalink.
        const QString expanded = text.tweetLinks.value(match.captured());
        if (expanded.isEmpty())
            continue; // a media link: under "media"
        // indexOf finds the first slash of "://", and +2 skips both slashes, which drops the
        // scheme. A display longer than 26 characters becomes 25 plus "…".
        QString display = expanded.mid(expanded.indexOf(u'/') + 2);
        if (display.size() > 26)
            display = display.left(25) + u'…';
        urls.append(QJsonObject {{"url", match.captured()},
                                 {"expanded_url", expanded},
                                 {"display_url", display},
                                 {"indices", indices(offsets, match.capturedStart(), match.capturedEnd())}});
    }
    QJsonObject object {
        {"hashtags", hashtags}, {"symbols", QJsonArray()}, {"user_mentions", mentions}, {"urls", urls}};
    // The first medium only, always as a photo (a video's still): what 1.1 writes into "entities". A text
    // cut before the media link carries none.
    if (!tweet.media.isEmpty() && text.value.contains(tweet.media.first().shortUrl))
        object.insert("media", QJsonArray {media(tweet, tweet.media.first(), 0, true, text.value)});
    return object;
}

QJsonObject TwitterJson::tweet(const TweetRecord &tweet, const TweetStyle &style) const
{
    // Rendered once, so the entities, media indices and the returned text all refer to the same
    // string.
    const Text text = render(tweet, style.extended);
    QJsonObject object {
        {"created_at", createdAt(tweet.createdMsecs)},
        {"id", idValue(tweet.id)},
        {"id_str", QString::number(tweet.id)},
        {"truncated", text.truncated},
        {"source", "<a href=\"https://example.invalid\" rel=\"nofollow\">Sandbox</a>"},
        {"geo", QJsonValue::Null},
        {"coordinates", QJsonValue::Null},
        {"contributors", QJsonValue::Null},
        {"is_quote_status", tweet.quotedId != 0},
        {"retweet_count", tweet.retweetCount},
        {"favorite_count", tweet.favoriteCount},
        {"favorited", false},
        {"retweeted", false},
        {"lang", "en"},
    };
    // An unknown replied-to user leaves the screen name null while the ids are still given.
    const std::optional<UserRecord> answered
        = tweet.inReplyToUserId ? m_world.user(tweet.inReplyToUserId) : std::nullopt;
    const auto idOrNull = [](qint64 id) {
        return id ? idValue(id) : QJsonValue(QJsonValue::Null);
    };
    const auto idTextOrNull = [](qint64 id) {
        return id ? QJsonValue(QString::number(id)) : QJsonValue::Null;
    };
    object.insert("in_reply_to_status_id", idOrNull(tweet.inReplyToStatusId));
    object.insert("in_reply_to_status_id_str", idTextOrNull(tweet.inReplyToStatusId));
    object.insert("in_reply_to_user_id", idOrNull(tweet.inReplyToUserId));
    object.insert("in_reply_to_user_id_str", idTextOrNull(tweet.inReplyToUserId));
    object.insert("in_reply_to_screen_name", answered ? QJsonValue(answered->screenName) : QJsonValue::Null);
    // Extended mode gives full_text with its display range, and compatibility mode gives only
    // "text".
    if (style.extended) {
        object.insert("full_text", text.value);
        object.insert("display_text_range", QJsonArray {text.displayStart, text.displayEnd});
    } else {
        object.insert("text", text.value);
    }
    // trimUser gives only the author's ids. An author World does not know gets no "user" key at
    // all.
    if (style.trimUser) {
        object.insert(
            "user",
            QJsonObject {{"id", idValue(tweet.authorId)}, {"id_str", QString::number(tweet.authorId)}});
    } else if (const std::optional<UserRecord> author = m_world.user(tweet.authorId)) {
        object.insert("user", user(*author, style.includeUserEntities));
    }
    // The place id is the hex of 0x5a110000 plus the index, so index 3 gives "5a110003". The name
    // is the part before the first comma.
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
    // Media are shown only if the first medium's link survived rendering, which a compatibility
    // cut can remove.
    const bool mediaShown = !tweet.media.isEmpty() && text.value.contains(tweet.media.first().shortUrl);
    if (style.includeEntities) {
        object.insert("entities", entities(tweet, text));
        if (mediaShown)
            object.insert("extended_entities", extendedEntities(tweet, text));
    }
    // This is written whenever media are shown, even when entities are left out.
    if (mediaShown)
        object.insert("possibly_sensitive", false);
    if (tweet.retweetedId) {
        // The source is rendered with the same style, so in compatibility mode it is cut and
        // linked on its own terms.
        if (const TweetRecord *source = m_world.tweet(tweet.retweetedId))
            object.insert("retweeted_status", this->tweet(*source, style));
    }
    if (tweet.quotedId) {
        object.insert("quoted_status_id", idValue(tweet.quotedId));
        object.insert("quoted_status_id_str", QString::number(tweet.quotedId));
        // The quoted ids are always given, but the quoted tweet itself only when it exists and its
        // author is visible.
        const TweetRecord *quoted = m_world.tweet(tweet.quotedId);
        if (quoted && m_world.isVisible(quoted->authorId))
            object.insert("quoted_status", this->tweet(*quoted, style));
    }
    return object;
}

} // namespace velmorant::sandbox
