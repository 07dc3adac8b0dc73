#include "status_endpoints.h"

#include "api_error.h"
#include "media_store.h"
#include "posting_limits.h"
#include "request_context.h"
#include "router.h"
#include "sandbox_settings.h"
#include "seeded_random.h"
#include "tweet_length.h"
#include "world.h"

namespace velmorant::sandbox {

namespace {
constexpr qsizetype MaxMediaPerTweet = 4;

bool isDuplicate(World &world, qint64 author, const QString &text, const QList<qint64> &mediaIds)
{
    for (const qint64 id : world.postedTweets(author)) {
        const TweetRecord *earlier = world.tweet(id);
        if (!earlier || earlier->text != text)
            continue;
        QList<qint64> earlierMedia;
        for (const MediaRecord &media : earlier->media)
            earlierMedia.append(media.id);
        if (earlierMedia == mediaIds)
            return true;
    }
    return false;
}

/// A stable value of a text, the same in every process (qHash is seeded per process).
quint64 textHash(const QString &text)
{
    quint64 h = 0xCBF29CE484222325ULL;
    for (const char byte : text.toUtf8()) {
        h ^= quint8(byte);
        h *= 0x100000001B3ULL;
    }
    return h;
}

/// The text with every link the service finds replaced by a t.co link, as the service stores it; the
/// pairs of t.co link and address go to `links`. The same address always gets the same t.co link.
QString wrapLinks(const QString &text, QList<std::pair<QString, QString>> &links)
{
    QString wrapped;
    qsizetype position = 0;
    for (auto it = TweetLength::linkPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString address = match.captured();
        if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            address.prepend(QLatin1String("http://"));
        const QString link = shortLink(SeededRandom::hash(textHash(address), 0x71C));
        wrapped += text.mid(position, match.capturedStart() - position) + link;
        position = match.capturedEnd();
        links.append({link, address});
    }
    return wrapped + text.mid(position);
}

/// The tweet a new one answers: the one named by in_reply_to_status_id, when it exists, is visible and
/// the new text mentions its author (or the client asks for the mention to be implied). Otherwise the
/// service ignores the parameter and posts a tweet that answers nothing.
const TweetRecord *replyTarget(RequestContext &context, const QString &text)
{
    World &world = context.services.world;
    const std::optional<qint64> id = context.id("in_reply_to_status_id");
    const TweetRecord *answered = id ? world.tweet(*id) : nullptr;
    if (!answered || !world.isVisible(answered->authorId))
        return nullptr;
    const std::optional<UserRecord> author = world.user(answered->authorId);
    const QRegularExpression mention(QStringLiteral("(?<![A-Za-z0-9_])@%1(?![A-Za-z0-9_])")
                                         .arg(QRegularExpression::escape(author->screenName)),
                                     QRegularExpression::CaseInsensitiveOption);
    const bool implied = context.flag("auto_populate_reply_metadata", false);
    return implied || mention.match(text).hasMatch() ? answered : nullptr;
}

HttpResponse update(RequestContext &context)
{
    World &world = context.services.world;
    MediaStore &media = context.services.media;
    const QString text = context.text("status").value_or(QString());
    qsizetype terms = 0;
    const QList<qint64> mediaIds = context.idList("media_ids", &terms);
    if (text.isEmpty() && terms == 0)
        return ApiError::missingStatus();
    if (terms != mediaIds.size() || terms > MaxMediaPerTweet)
        return ApiError::invalidMedia();
    for (const qint64 id : mediaIds) {
        if (!media.isUsable(id, context.userId(), context.nowMsecs))
            return ApiError::invalidMedia();
    }
    if (TweetLength::weighted(text) > TweetLength::Maximum)
        return ApiError::statusTooLong();
    QList<MediaRecord> attached;
    for (const qint64 id : mediaIds) {
        const MediaUpload *upload = media.find(id);
        MediaRecord record;
        record.id = id;
        record.kind = upload->isVideo() ? MediaRecord::Kind::Video
            : upload->isAnimatedGif()   ? MediaRecord::Kind::AnimatedGif
                                        : MediaRecord::Kind::Photo;
        record.width = upload->width > 0 ? upload->width : (upload->isVideo() ? 1280 : 1200);
        record.height = upload->height > 0 ? upload->height : (upload->isVideo() ? 720 : 1200);
        attached.append(record);
    }
    TweetRecord draft;
    draft.authorId = context.userId();
    QString stored = wrapLinks(text, draft.links);
    // The service ends the text of a tweet with media with one link to them.
    if (!attached.isEmpty()) {
        attached.first().shortUrl = shortLink(SeededRandom::hash(quint64(attached.first().id), 0x3ED));
        stored += (stored.isEmpty() ? QString() : QStringLiteral(" ")) + attached.first().shortUrl;
    }
    if (isDuplicate(world, context.userId(), stored, mediaIds))
        return ApiError::duplicateStatus();
    if (!context.services.posting.takeUpdate(context.userId(), context.nowMsecs,
                                             context.services.settings.statusUpdateLimit))
        return ApiError::updateLimit();

    draft.text = stored;
    draft.media = attached;
    if (const TweetRecord *answered = replyTarget(context, text)) {
        draft.inReplyToStatusId = answered->id;
        draft.inReplyToUserId = answered->authorId;
    }
    const TweetRecord &tweet = world.post(std::move(draft), context.nowMsecs);
    TweetStyle style;
    style.trimUser = context.flag("trim_user", false);
    style.extended = context.text("tweet_mode") == "extended";
    return ApiError::json(200, context.json().tweet(tweet, style));
}
HttpResponse show(RequestContext &context)
{
    World &world = context.services.world;
    if (!context.fields.has("id"))
        return ApiError::missingParameter("id");
    const std::optional<qint64> id = context.id("id");
    const TweetRecord *tweet = id ? world.tweet(*id) : nullptr;
    if (!tweet || !world.isVisible(tweet->authorId))
        return ApiError::noStatusFound();
    if (!world.canRead(context.userId(), tweet->authorId))
        return ApiError::notAuthorizedToSeeStatus();
    TweetStyle style;
    style.trimUser = context.flag("trim_user", false);
    style.includeEntities = context.flag("include_entities", true);
    style.extended = context.text("tweet_mode") == "extended";
    return ApiError::json(200, context.json().tweet(*tweet, style));
}
} // namespace

void StatusEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"POST"}, "/1.1/statuses/update\\.json", Signing::AccessToken, {}, update);
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/show\\.json", Signing::AccessToken, "statuses/show", show);
}

} // namespace velmorant::sandbox
