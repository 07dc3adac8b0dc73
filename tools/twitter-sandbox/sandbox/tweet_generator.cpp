/*
 * Builds the seeded history and writes it straight into World's tweet store: users' timelines,
 * mentions and the retweets of a tweet. Each fill method seeds its own SeededRandom from the world
 * seed, the user or tweet id and a per-list tag, so the draws for one list follow no matter which
 * lists were filled before. Within a method the draws happen in a fixed order, and adding,
 * removing or reordering any of them changes every later tweet for that seed. original() makes one
 * tweet's text, counts, place and media; fillTimeline and fillMentions step back in time from the
 * world's anchor, while fillRetweets places retweets after their source.
 */
#include "tweet_generator.h"

#include "tweet_length.h"
#include "world.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velmorant::sandbox {

namespace {
constexpr qint64 Minute = 60 * 1000;
constexpr qint64 Hour = 60 * Minute;

const QStringList &words()
{
    static const QStringList list
        = {"morning", "coffee",      "build",   "release", "garden", "rain", "train",
           "thread",  "photo",       "weekend", "concert", "draft",  "city", "river",
           "naïve",   "smörgåsbord", "crème",   "idea",    "update", "walk", "notes"};
    return list;
}

const QStringList &hashtags()
{
    static const QStringList list = {"#café", "#日本", "#qt", "#sunset", "#München", "#data", "#opensource"};
    return list;
}

int heavyTail(SeededRandom &random, double zeroShare, double scale)
{
    if (random.chance(zeroShare))
        return 0;
    return int(std::exp(random.unit() * scale));
}

} // namespace

TweetGenerator::TweetGenerator(World &world)
    : m_world(world)
{
}

// Unknown, suspended or deleted users never count as visible, so they are never picked as authors
// or retweeters.
bool TweetGenerator::isVisible(qint64 user) const
{
    const std::optional<UserRecord> record = m_world.user(user);
    return record && !record->suspended && !record->deleted;
}

qint64 TweetGenerator::someAudienceMember(qint64 user, SeededRandom &random, bool followers)
{
    const FollowGraph::Direction direction
        = followers ? FollowGraph::Direction::Followers : FollowGraph::Direction::Friends;
    const FollowGraph::Snapshot list = m_world.graph().list(user, direction);
    // Up to 8 draws from the list; an empty list or 8 hidden picks fall back to a stranger, which
    // takes one more draw.
    for (int attempt = 0; attempt < 8 && !list->empty(); ++attempt) {
        const qint64 id = (*list)[random.below(qint64(list->size()))];
        if (isVisible(id))
            return id;
    }
    return m_world.strangerId(random.next());
}

QString TweetGenerator::sentence(qint64 author, SeededRandom &random)
{
    QStringList parts;
    // One tweet in eight is longer than the 140 characters that clients not asking for extended tweets
    // see, so their cut text and "truncated" flag show up in every history.
    const bool long_ = random.chance(0.12);
    // Long tweets take 24 to 34 words, the rest 4 to 12.
    const int length = int(long_ ? random.between(24, 34) : random.between(4, 12));
    for (int i = 0; i < length; ++i)
        parts.append(words()[random.below(words().size())]);
    if (random.chance(0.45))
        parts.insert(random.below(parts.size() + 1), hashtags()[random.below(hashtags().size())]);
    if (random.chance(0.15))
        parts.append(hashtags()[random.below(hashtags().size())]);
    if (random.chance(0.25)) {
        const std::optional<UserRecord> friendUser = m_world.user(someAudienceMember(author, random, false));
        if (friendUser)
            parts.insert(random.below(parts.size() + 1), u'@' + friendUser->screenName);
    }
    // Room for a mention in front and a link at the end within the 280 a tweet may weigh.
    while (parts.size() > 1 && TweetLength::weighted(parts.join(u' ')) > TweetLength::Maximum - 45)
        parts.removeLast();
    QString text = parts.join(u' ');
    // At least one part is left, so the text is never empty; when it starts with a mention, the
    // '@' stays unchanged.
    text[0] = text[0].toUpper();
    return text;
}

TweetRecord TweetGenerator::original(qint64 author, qint64 msecs, SeededRandom &random)
{
    TweetRecord tweet;
    // The id carries the tweet's time in its high bits, so ids follow creation time.
    tweet.id = m_world.seededId(msecs, quint32(random.next()));
    tweet.authorId = author;
    tweet.createdMsecs = msecs;
    tweet.text = sentence(author, random);
    tweet.retweetCount = heavyTail(random, 0.45, 5.2);
    // Likes are always at least three times the retweets.
    tweet.favoriteCount = tweet.retweetCount * 3 + heavyTail(random, 0.25, 5.0);
    if (random.chance(0.1))
        tweet.place = int(random.below(World::placeNames().size()));
    const double kind = random.unit();
    // One draw picks the kind: below 0.05 video, below 0.08 animated GIF, below 0.23 photo, i.e.
    // 5%, 3% and 15% of tweets.
    if (kind < 0.23) {
        MediaRecord media;
        media.kind = kind < 0.05 ? MediaRecord::Kind::Video
            : kind < 0.08        ? MediaRecord::Kind::AnimatedGif
                                 : MediaRecord::Kind::Photo;
        // The media id is two seconds older than the tweet, as an upload comes before the post.
        media.id = m_world.seededId(msecs - 2000, quint32(random.next()));
        if (media.kind == MediaRecord::Kind::AnimatedGif) {
            media.width = 498;
            media.height = random.chance(0.5) ? 280 : 498;
        } else if (media.kind == MediaRecord::Kind::Video) {
            const bool portrait = random.chance(0.3);
            media.width = portrait ? 720 : 1280;
            media.height = portrait ? 1280 : 720;
            // Videos play their clip's length (VideoClips); the draw of a length stays, so that a seed
            // still gives the world it gave.
            random.between(3000, 60000);
        } else {
            // Four sizes, matching the below(4) draw.
            static const int sizes[][2] = {{2048, 1536}, {1536, 2048}, {1200, 1200}, {2048, 1152}};
            const auto &size = sizes[random.below(4)];
            media.width = size[0];
            media.height = size[1];
        }
        // Like a posted tweet with media, the text ends with one link to them.
        media.shortUrl = shortLink(random.next());
        tweet.text += u' ' + media.shortUrl;
        tweet.media.append(media);
    }
    return tweet;
}

void TweetGenerator::fillTimeline(qint64 user, int count)
{
    SeededRandom random(SeededRandom::hash(m_world.seed(), quint64(user), 11));
    TweetStore::Ids &timeline = m_world.tweets().timeline(user);
    // The newest tweet lies 5 minutes to 3 hours before the anchor; each next one is 20 minutes to
    // 30 hours older.
    qint64 msecs = m_world.anchorMsecs() - random.between(5 * Minute, 3 * Hour);
    // The count is cut at TimelineCap.
    count = std::min(count, TimelineCap);
    for (int i = 0; i < count; ++i) {
        // About 15% of entries are retweets of a tweet dated 1 minute to 48 hours earlier by
        // someone the user follows.
        if (random.chance(0.15)) {
            const qint64 originalAuthor = someAudienceMember(user, random, false);
            TweetRecord source = original(originalAuthor, msecs - random.between(Minute, 48 * Hour), random);
            const std::optional<UserRecord> sourceAuthor = m_world.user(originalAuthor);
            TweetRecord retweet;
            retweet.id = m_world.seededId(msecs, quint32(random.next()));
            retweet.authorId = user;
            retweet.createdMsecs = msecs;
            retweet.retweetedId = source.id;
            retweet.retweetCount = source.retweetCount;
            retweet.text = QStringLiteral("RT @%1: %2")
                               .arg(sourceAuthor ? sourceAuthor->screenName : QString(), source.text);
            // The source goes into the store but not into this timeline; only the retweet's id is
            // listed there.
            m_world.tweets().insert(std::move(source));
            timeline.push_back(retweet.id);
            m_world.tweets().insert(std::move(retweet));
        } else {
            TweetRecord tweet = original(user, msecs, random);
            // Only tweets without media become quotes, about 8% of them.
            if (tweet.media.isEmpty() && random.chance(0.08)) {
                // A quote: the quoted tweet, older, by someone the user follows, linked at the end.
                const qint64 quotedAuthor = someAudienceMember(user, random, false);
                TweetRecord quoted
                    = original(quotedAuthor, msecs - random.between(Minute, 48 * Hour), random);
                tweet.quotedId = quoted.id;
                tweet.quoteLink = shortLink(random.next());
                tweet.text += u' ' + tweet.quoteLink;
                m_world.tweets().insert(std::move(quoted));
            }
            // msecs only falls, so ids are appended in falling order and the list stays newest
            // first, as paging needs.
            timeline.push_back(tweet.id);
            m_world.tweets().insert(std::move(tweet));
        }
        msecs -= random.between(20 * Minute, 30 * Hour);
    }
}

void TweetGenerator::fillMentions(qint64 user, int count)
{
    SeededRandom random(SeededRandom::hash(m_world.seed(), quint64(user), 12));
    TweetStore::Ids &mentions = m_world.tweets().mentions(user);
    const std::optional<UserRecord> mentioned = m_world.user(user);
    // For an unknown user the list is left as it is.
    if (!mentioned)
        return;
    qint64 msecs = m_world.anchorMsecs() - random.between(Minute, 2 * Hour);
    for (int i = 0; i < count; ++i) {
        // About 70% of mentions come from followers, the rest from strangers.
        const qint64 author
            = random.chance(0.7) ? someAudienceMember(user, random, true) : m_world.strangerId(random.next());
        TweetRecord tweet = original(author, msecs, random);
        // The mention goes in front, inside the room sentence() leaves for it.
        tweet.text = u'@' + mentioned->screenName + u' ' + tweet.text;
        mentions.push_back(tweet.id);
        m_world.tweets().insert(std::move(tweet));
        msecs -= random.between(10 * Minute, 20 * Hour);
    }
}

void TweetGenerator::fillRetweets(qint64 tweetId)
{
    const TweetRecord *source = m_world.tweet(tweetId);
    TweetStore::Ids &retweets = m_world.tweets().retweets(tweetId);
    if (!source)
        return;
    const qint64 sourceId = source->id;
    const qint64 author = source->authorId;
    const qint64 created = source->createdMsecs;
    // At most 100 retweets are made, even when retweetCount is higher.
    const int count = std::min(source->retweetCount, 100);
    const std::optional<UserRecord> authorRecord = m_world.user(author);
    const QString text
        = QStringLiteral("RT @%1: %2").arg(authorRecord ? authorRecord->screenName : QString(), source->text);
    SeededRandom random(SeededRandom::hash(m_world.seed(), quint64(tweetId), 13));
    QSet<qint64> retweeters;
    std::vector<TweetRecord> made;
    // At most four attempts per wanted retweet; picks of the author, repeats or hidden users can
    // leave fewer than `count`.
    for (int attempt = 0; int(made.size()) < count && attempt < count * 4; ++attempt) {
        const qint64 retweeter = random.chance(0.8) ? someAudienceMember(author, random, true)
                                                    : m_world.strangerId(random.next());
        if (retweeter == author || retweeters.contains(retweeter) || !isVisible(retweeter))
            continue;
        retweeters.insert(retweeter);
        TweetRecord retweet;
        retweet.createdMsecs
            = std::min(created + random.between(Minute, 72 * Hour), m_world.anchorMsecs() - Minute);
        retweet.id = m_world.seededId(retweet.createdMsecs, quint32(random.next()));
        retweet.authorId = retweeter;
        retweet.retweetedId = sourceId;
        retweet.text = text;
        made.push_back(std::move(retweet));
    }
    // Sorting by id, highest first, gives the newest-first order page() expects; retweets clamped
    // to the same minute still differ in their low bits.
    std::sort(made.begin(), made.end(),
              [](const TweetRecord &a, const TweetRecord &b) { return a.id > b.id; });
    for (TweetRecord &retweet : made) {
        retweets.push_back(retweet.id);
        m_world.tweets().insert(std::move(retweet));
    }
}

} // namespace velmorant::sandbox
