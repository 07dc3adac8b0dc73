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

/// The screen names a text starts with ("@a @b hello" -> a, b).
QStringList leadingMentions(const QString &text)
{
    static const QRegularExpression mention(QStringLiteral("\\G@([A-Za-z0-9_]{1,15})(?:\\s+|$)"));
    QStringList names;
    for (auto it = mention.globalMatch(text); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

/// What a new tweet answers, from in_reply_to_status_id.
struct ReplyLink
{
    const TweetRecord *answered = nullptr; // none: the tweet answers nothing
    QString mentions; // "@a @b " put in front of the text, outside what a client displays
    bool refused = false; // the answered tweet does not exist or the poster may not see it
};

/// The service links a reply when its text mentions the answered author, or when the client asks it to
/// fill in the mentions (auto_populate_reply_metadata): then the author and the answered tweet's own
/// leading mentions go in front of the text, as a reply chain grows. Without either the parameter is
/// ignored. A tweet that is gone or hidden from the poster cannot be answered at all.
ReplyLink replyLink(RequestContext &context, const QString &text)
{
    ReplyLink link;
    const QString given = context.text("in_reply_to_status_id").value_or(QString()).trimmed();
    if (given.isEmpty())
        return link;
    World &world = context.services.world;
    const std::optional<qint64> id = RequestContext::parseId(given);
    const TweetRecord *answered = id ? world.tweet(*id) : nullptr;
    if (!answered || !world.isVisible(answered->authorId)
        || !world.canRead(context.userId(), answered->authorId)) {
        link.refused = true;
        return link;
    }
    const std::optional<UserRecord> author = world.user(answered->authorId);
    if (context.flag("auto_populate_reply_metadata", false)) {
        link.answered = answered;
        const std::optional<UserRecord> poster = world.user(context.userId());
        QStringList names {author->screenName};
        names += leadingMentions(answered->text);
        const QStringList already = leadingMentions(text);
        QStringList added;
        for (const QString &name : std::as_const(names)) {
            const auto same = [&name](const QString &other) {
                return other.compare(name, Qt::CaseInsensitive) == 0;
            };
            if ((poster && same(poster->screenName)) || std::any_of(added.begin(), added.end(), same)
                || std::any_of(already.begin(), already.end(), same))
                continue;
            added.append(name);
            link.mentions += u'@' + name + u' ';
        }
        return link;
    }
    const QRegularExpression mention(QStringLiteral("(?<![A-Za-z0-9_])@%1(?![A-Za-z0-9_])")
                                         .arg(QRegularExpression::escape(author->screenName)),
                                     QRegularExpression::CaseInsensitiveOption);
    if (mention.match(text).hasMatch())
        link.answered = answered;
    return link;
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
    const ReplyLink reply = replyLink(context, text);
    if (reply.refused)
        return ApiError::replyTargetGone();
    TweetRecord draft;
    draft.authorId = context.userId();
    if (reply.answered) {
        draft.inReplyToStatusId = reply.answered->id;
        draft.inReplyToUserId = reply.answered->authorId;
        draft.displayStart = int(reply.mentions.toUcs4().size());
    }
    QString stored = reply.mentions + wrapLinks(text, draft.links);
    // The service ends the text of a tweet with media with one link to them.
    if (!attached.isEmpty()) {
        attached.first().shortUrl = shortLink(SeededRandom::hash(quint64(attached.first().id), 0x3ED));
        // Mentions alone are no text: the link follows them at once.
        const bool textless = stored.isEmpty() || stored == reply.mentions;
        stored += (textless ? QString() : QStringLiteral(" ")) + attached.first().shortUrl;
    }
    if (isDuplicate(world, context.userId(), stored, mediaIds))
        return ApiError::duplicateStatus();
    if (!context.services.posting.takeUpdate(context.userId(), context.nowMsecs,
                                             context.services.settings.statusUpdateLimit))
        return ApiError::updateLimit();

    draft.text = stored;
    draft.media = attached;
    const TweetRecord &tweet = world.post(std::move(draft), context.nowMsecs);
    TweetStyle style;
    style.trimUser = context.flag("trim_user", false);
    style.extended = context.text("tweet_mode") == "extended";
    return ApiError::json(200, context.json().tweet(tweet, style));
}
HttpResponse showStatus(RequestContext &context)
{
    World &world = context.services.world;
    // The id comes in the query, or in the path of the form statuses/show/<id>.json.
    const std::optional<QString> given
        = context.captures.isEmpty() ? context.text("id") : std::optional(context.captures.first());
    if (!given)
        return ApiError::missingParameter("id");
    const std::optional<qint64> id = RequestContext::parseId(*given);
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
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/show(?:/([0-9]+))?\\.json", Signing::AccessToken,
               "statuses/show/:id", showStatus);
}

} // namespace velmorant::sandbox
