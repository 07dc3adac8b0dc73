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
    // The service ends the text of a tweet with media with one link to them.
    QString stored = text;
    if (!attached.isEmpty()) {
        attached.first().shortUrl = shortLink(SeededRandom::hash(quint64(attached.first().id), 0x3ED));
        stored += (stored.isEmpty() ? QString() : QStringLiteral(" ")) + attached.first().shortUrl;
    }
    if (isDuplicate(world, context.userId(), stored, mediaIds))
        return ApiError::duplicateStatus();
    if (!context.services.posting.takeUpdate(context.userId(), context.nowMsecs,
                                             context.services.settings.statusUpdateLimit))
        return ApiError::updateLimit();

    const TweetRecord &tweet = world.post(context.userId(), stored, attached, context.nowMsecs);
    TweetStyle style;
    style.trimUser = context.flag("trim_user", false);
    style.extended = context.text("tweet_mode") == "extended";
    return ApiError::json(200, context.json().tweet(tweet, style));
}
} // namespace

void StatusEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"POST"}, "/1.1/statuses/update\\.json", Signing::AccessToken, {}, update);
}

} // namespace velmorant::sandbox
