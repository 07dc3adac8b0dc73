// The conversion of Twitter's users and tweets into stored rows.

#include "core/utils/utils.h"
#include "platform/twitterkit/twitter_json_reader.h"
#include "social/model/attachment.h"
#include "social/model/profile_history.h"
#include "twitter_manager.h"

#include <algorithm>
#include <limits>

namespace velmorant {

namespace {
using Reader = platform::TwitterJSONReader;

std::optional<QString> text(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

qint32 clampedInt(double value)
{
    // Whole pixels, fractions cut; the reader gives finite numbers only.
    return qint32(std::clamp(value, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

qint32 clampedCount(qint64 value)
{
    return qint32(std::clamp<qint64>(value, 0, std::numeric_limits<qint32>::max()));
}

/// Whether a user object carries nothing but the id.
bool isTrimmedUser(const QJsonObject &user)
{
    const QStringList keys = user.keys();
    return std::all_of(keys.begin(), keys.end(), [](const QString &key) {
        return key == QLatin1String("id") || key == QLatin1String("id_str");
    });
}

/// Removes a tweet's medium together with the still picture that belongs to it.
void deleteMedia(RowId media, StoreContext &context)
{
    if (const std::optional<Attachment> attachment = Attachment::fetch(context, media);
        attachment && attachment->image)
        context.execute("DELETE FROM attachment WHERE id = ?", *attachment->image);
    context.execute("DELETE FROM attachment WHERE id = ?", media);
}

/// The first medium's picture, and its video when it has one; nothing without a picture address or a
/// "large" size. Later media are ignored.
void attachMedia(ContentItem &item, const platform::TwitterTweet &tweet, StoreContext &context)
{
    if (tweet.media.isEmpty())
        return;
    const platform::TwitterMediaEntity &first = tweet.media.first();
    const auto large = first.sizes.constFind(QStringLiteral("large"));
    if (first.mediaURL.isEmpty() || large == first.sizes.constEnd())
        return;
    Attachment picture;
    picture.type = 1;
    picture.url = first.mediaURL;
    picture.width = clampedInt(large->width);
    picture.height = clampedInt(large->height);
    picture.save(context);
    if (first.videoMetaData && !first.videoMetaData->videoURL.isEmpty()) {
        Attachment video;
        video.type = 2;
        video.url = first.videoMetaData->videoURL;
        video.width = picture.width;
        video.height = picture.height;
        video.image = picture.rowId;
        video.save(context);
        item.media = video.rowId;
        item.type = 2;
        return;
    }
    item.media = picture.rowId;
    item.type = 1;
}
} // namespace

void TwitterManager::updateProfile(Profile &profile, const platform::TwitterUser &twitterUser,
                                   const std::optional<QJsonObject> &userDictionary, bool updateHistory,
                                   StoreContext &context)
{
    profile.type = 0;
    profile.name = text(twitterUser.name);
    profile.username = text(twitterUser.screenName);
    profile.isPrivate = twitterUser.isProtected;
    profile.pictureUrl = std::nullopt;
    if (!twitterUser.profileImageURL.isNull()) {
        QString fullSize = twitterUser.profileImageURL;
        profile.pictureUrl = fullSize.replace(QLatin1String("_normal."), QLatin1String("."));
    }
    profile.pictureMiniUrl = text(twitterUser.profileImageLargeURL);
    if (userDictionary) {
        profile.contentItemCount = Reader::integer(*userDictionary, QLatin1StringView("statuses_count"));
        profile.followerCount = Reader::integer(*userDictionary, QLatin1StringView("followers_count"));
        profile.followingCount = Reader::integer(*userDictionary, QLatin1StringView("friends_count"));
    }
    profile.lastUpdateDate = storeNow();
    profile.save(context);
    if (userDictionary && updateHistory) {
        ProfileHistory history;
        history.profile = profile.rowId;
        history.date = profile.lastUpdateDate;
        history.followerCount = profile.followerCount;
        history.followingCount = profile.followingCount;
        history.contentItemCount = profile.contentItemCount;
        history.insert(context);
    }
}

Profile TwitterManager::convertTwitterUser(const platform::TwitterUser &twitterUser,
                                           const std::optional<QJsonObject> &userDictionary,
                                           bool updateHistory, StoreContext &context)
{
    Profile profile = Profile::findOrCreateEntityInContext(context, twitterUser.userID);
    updateProfile(profile, twitterUser, userDictionary, updateHistory, context);
    return profile;
}

std::optional<ContentItem> TwitterManager::convertTweetNode(const QJsonObject &tweetNode,
                                                            StoreContext &context)
{
    const std::optional<platform::TwitterTweet> tweet = platform::TwitterTweet::fromJSON(tweetNode);
    if (!tweet)
        return std::nullopt;
    ContentItem item = ContentItem::findOrCreateEntityInContext(context, tweet->tweetID);
    // Answers asked without entities (the retweeted own tweets) say nothing about media: what is stored
    // stays.
    const bool carriesMedia = tweetNode.contains(QLatin1String("entities"))
        || tweetNode.contains(QLatin1String("extended_entities"));
    if (carriesMedia)
        item.type = 0;
    if (tweet->author) {
        const QJsonObject user = tweetNode.value(QLatin1String("user")).toObject();
        // A tweet asked for with "trim_user" names its author by id alone: the stored names, counts and
        // date of the last update stay as they are.
        item.actor = isTrimmedUser(user)
            ? Profile::findOrCreateEntityInContext(context, tweet->author->userID).rowId
            : convertTwitterUser(*tweet->author, user, false, context).rowId;
    }
    item.createdDate = tweet->createdAt ? std::optional(toStoreDate(*tweet->createdAt)) : std::nullopt;
    item.text = text(tweet->text);
    if (const QJsonValue place = tweetNode.value(QLatin1String("place")); place.isObject())
        item.place = Reader::string(place.toObject(), QLatin1StringView("full_name"));
    if (carriesMedia) {
        if (item.media) {
            deleteMedia(*item.media, context);
            item.media = std::nullopt;
        }
        attachMedia(item, *tweet, context);
    }
    item.likeCount = clampedCount(tweet->likeCount);
    item.shareCount = clampedCount(tweet->retweetCount);
    item.save(context);
    return item;
}

std::optional<QDateTime> TwitterManager::getDatetimeFromString(const QString &text)
{
    // "EEE MMM dd HH:mm:ss Z yyyy" in en_US_POSIX; Qt's letters, in the fixed C locale.
    return Utils::dateFromString(text, QStringLiteral("ddd MMM dd HH:mm:ss t yyyy"));
}

} // namespace velmorant
