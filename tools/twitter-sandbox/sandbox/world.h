#pragma once

#include "follow_graph.h"
#include "population.h"
#include "tweet_store.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace velmorant::sandbox {

/// An account with a seeded history: its audience, the accounts it follows, its tweets and mentions.
struct AccountSpec
{
    QString screenName;
    QString name;
    qint64 followers = 1200;
    qint64 friends = 300;
    int tweets = 400;
    int mentions = 250;
    /// The share of followed accounts that follow back.
    double mutualShare = 0.6;
    /// Tweets and lists shown to followers only.
    bool isProtected = false;
};

struct WorldOptions
{
    quint64 seed = 1;
    /// The "now" of the seeded history: its newest tweets are a few hours older. None: the server clock
    /// at start, so the history is as recent on every day it runs.
    std::optional<qint64> anchorMsecs;
    AccountSpec demo {QStringLiteral("sandbox_demo"), QStringLiteral("Sandbox Demo")};
};

/// Changes to an audience between two runs of the app.
struct Churn
{
    qint64 newFollowers = 0;
    qint64 lostFollowers = 0;
    /// Followers lost in an earlier churn who follow again.
    qint64 returningFollowers = 0;
};

/// Everything the server knows: users, the follow graph and the tweets, deterministic from the seed and
/// dated back from the anchor time (the "now" of the seeded history). Large lists are generated on first
/// use.
class World
{
public:
    /// Seeded ids are made as though the history ended no later than this moment (2026-01-15 12:00 UTC):
    /// a history anchored later is dated later but keeps its ids, so a seed gives the same accounts and
    /// tweets on every start and a client's store of yesterday's run still matches today's.
    static constexpr qint64 IdReferenceMsecs = 1768478400000LL;

    World(WorldOptions options, qint64 anchorMsecs);

    quint64 seed() const { return m_options.seed; }
    qint64 anchorMsecs() const { return m_anchorMsecs; }
    /// The id of a seeded tweet, retweet or medium made at that time: a snowflake of the time moved back
    /// to the id reference when the anchor lies beyond it. Ids still grow with time, and stay below those
    /// of everything posted while the server runs.
    qint64 seededId(qint64 msecs, quint32 low) const;
    qint64 demoUserId() const { return m_demoId; }
    const Population &population() const { return m_population; }

    /// Adds an account with its own audience; answers its id, or 0 when the population is full.
    qint64 addAccount(const AccountSpec &spec);
    bool isAccount(qint64 id) const { return m_accounts.contains(id); }
    /// The user with that id (suspended and deleted ones included), or none.
    std::optional<UserRecord> user(qint64 id) const;
    std::optional<qint64> userIdForScreenName(const QString &screenName) const;
    /// Known, and neither suspended nor deleted: what lists and look-ups show.
    bool isVisible(qint64 id) const;
    /// Whether a follows b. An account's own lists decide for edges that touch it.
    bool follows(qint64 a, qint64 b);
    /// Whether the viewer may read the owner's tweets and lists: the owner is public, is the viewer, or
    /// is protected and followed by the viewer.
    bool canRead(qint64 viewer, qint64 owner);
    void setSuspended(qint64 id, bool suspended);
    void setDeleted(qint64 id, bool deleted);

    FollowGraph &graph() { return m_graph; }
    TweetStore &tweets() { return m_tweets; }
    const TweetRecord *tweet(qint64 id) const { return m_tweets.find(id); }
    /// A user's tweets, newest first.
    const TweetStore::Ids &timeline(qint64 user);
    /// Tweets of others mentioning the user, newest first.
    const TweetStore::Ids &mentionsOf(qint64 user);
    /// Retweets of a known tweet, newest first (at most 100, as the interface gives).
    const TweetStore::Ids &retweetsOf(qint64 tweet);
    /// Stores a new tweet of the draft's author (text, media, links, reply), newest of all.
    const TweetRecord &post(TweetRecord draft, qint64 nowMsecs);
    /// The tweets made through the posting endpoint, oldest first.
    QList<qint64> postedTweets(qint64 author) const { return m_posted.value(author); }

    void churnFollowers(qint64 user, const Churn &churn);
    /// A user outside every audience, for mentions and retweets by strangers.
    qint64 strangerId(quint64 pick) const;

    static const QStringList &placeNames();

private:
    struct Account
    {
        qint64 index = 0;
        AccountSpec spec;
        qint64 followersFirst = 0; // index block of the audience
        qint64 friendsFirst = 0; // index block of followed accounts that do not follow back
        qint64 mutualCount = 0;
    };

    qint64 plannedSize(qint64 user, FollowGraph::Direction direction) const;
    FollowGraph::Ids generate(qint64 user, FollowGraph::Direction direction) const;

    WorldOptions m_options;
    qint64 m_anchorMsecs;
    qint64 m_idShiftMsecs; // how far ids are dated back from the times of their tweets
    Population m_population;
    FollowGraph m_graph;
    TweetStore m_tweets;
    QHash<qint64, Account> m_accounts;
    QHash<qint64, UserRecord> m_overrides;
    QHash<qint64, QList<qint64>> m_posted;
    QHash<qint64, QList<qint64>> m_lostFollowers;
    qint64 m_demoId = 0;
    qint64 m_strangersFirst = 0;
    qint64 m_strangersCount = 0;
    qint64 m_lastPostedId = 0;
    quint32 m_postCount = 0;
    quint64 m_churns = 0;
};

} // namespace velmorant::sandbox
