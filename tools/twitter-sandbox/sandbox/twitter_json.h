#pragma once

#include "tweet_record.h"
#include "user_record.h"

#include <QJsonObject>

namespace velmorant::sandbox {

class VideoClips;
class World;

struct TweetStyle
{
    bool trimUser = false; // the author as {"id","id_str"} only
    bool includeEntities = true; // "entities" and "extended_entities"
    bool includeUserEntities = true;
    /// tweet_mode=extended: the whole text as "full_text" with "display_text_range"; otherwise "text" cut
    /// to 140 characters, as clients from before longer tweets expect.
    bool extended = false;
};

/// Users and tweets as Twitter 1.1 writes them. Ids are JSON integers (exact: 64-bit, never through a
/// double) next to their "_str" text.
class TwitterJson
{
public:
    /// Videos are described by the clips the picture host serves for them.
    TwitterJson(const World &world, QString imageBaseUrl, VideoClips &clips);

    QJsonObject user(const UserRecord &user, bool includeEntities = true) const;
    QJsonObject tweet(const TweetRecord &tweet, const TweetStyle &style = {}) const;

    /// "Wed Oct 10 20:19:24 +0000 2018".
    static QString createdAt(qint64 msecs);
    /// The profile picture of a user in a variant: "_normal", "_bigger", "_reasonably_small", "_400x400"
    /// or "" for the original.
    static QString pictureUrl(const QString &imageBaseUrl, const UserRecord &user, const QString &variant);

    /// Texts longer than this are cut when the client does not ask for extended tweets.
    static constexpr int CompatibleLength = 140;

private:
    struct Text;
    Text render(const TweetRecord &tweet, bool extended) const;
    QJsonObject entities(const TweetRecord &tweet, const Text &text) const;
    QJsonObject extendedEntities(const TweetRecord &tweet, const Text &text) const;
    QJsonObject media(const TweetRecord &tweet, const MediaRecord &media, int position, bool asPhoto,
                      const QString &text) const;

    const World &m_world;
    QString m_imageBase;
    VideoClips &m_clips;
};

} // namespace velmorant::sandbox
