/*
 * Builds a seeded world of users, follows and tweets on a Population of indexed users. Each
 * account gets blocks of population indices for its audience and for followed users who do not
 * follow back. The FollowGraph then generates follow lists on demand through the plannedSize and
 * generate callbacks. User records are synthesized from the population, or frozen as overrides
 * once suspension or deletion is set, and take their follower and friend counts from the graph.
 * Timelines, mentions and retweets are filled by TweetGenerator the first time they are asked for;
 * posts and follower churn then change the stored lists.
 */
#include "world.h"

#include "seeded_random.h"
#include "snowflake.h"
#include "tweet_generator.h"

#include <algorithm>
#include <numeric>

namespace velmorant::sandbox {

namespace {
// Size of the block of users outside every audience, used by strangerId.
constexpr qint64 StrangerCount = 2000;

/// Visits 0..n-1 in a seeded order without storing the order: k -> (a*k + c) mod n with a prime to n.
class Permutation
{
public:
    // n is raised to 1 so that the modulo never divides by zero on an empty list.
    Permutation(qint64 n, quint64 salt)
        : m_n(std::max<qint64>(n, 1))
    {
        // An odd a, stepped by 2 until it is prime to n, makes k -> a*k + c visit each of 0..n-1
        // once. Example: n = 10 and salt 14 give 14 % 10 | 1 = 5, which shares 5 with 10, so a
        // becomes 7; c comes from the salt's high 32 bits.
        m_a = qint64(salt % quint64(m_n)) | 1;
        while (std::gcd(m_a, m_n) != 1)
            m_a += 2;
        m_c = qint64((salt >> 32) % quint64(m_n));
    }
    // Reducing a and k modulo n first keeps the product below n squared.
    qint64 operator()(qint64 k) const { return (m_a % m_n * (k % m_n) + m_c) % m_n; }

private:
    qint64 m_n;
    qint64 m_a;
    qint64 m_c;
};
} // namespace

// The population is dated as though anchored at anchor minus the shift, no later than
// IdReferenceMsecs, so the users it makes do not move with a later anchor.
World::World(WorldOptions options, qint64 anchorMsecs)
    : m_options(std::move(options))
    , m_anchorMsecs(anchorMsecs)
    , m_idShiftMsecs(std::max<qint64>(0, anchorMsecs - IdReferenceMsecs))
    , m_population(m_options.seed, anchorMsecs - m_idShiftMsecs)
    , m_graph({[this](qint64 user, FollowGraph::Direction d) { return plannedSize(user, d); },
               [this](qint64 user, FollowGraph::Direction d) {
                   return generate(user, d);
               }})
{
    const AccountSpec &demo = m_options.demo;
    Account account;
    account.index = 0;
    account.spec = demo;
    // The demo audience starts with the legacy users, so small ids are always among its followers.
    account.followersFirst = 1;
    // Only the part of the audience beyond the legacy users' count is allocated here.
    m_population.allocate(std::max<qint64>(0, demo.followers - Population::legacyCount()));
    // Example: 300 friends at share 0.6 give 180 mutual, rounded half up, then capped by the
    // followers, because mutuals are drawn from the audience.
    account.mutualCount = std::min(demo.friends, qint64(demo.friends * demo.mutualShare + 0.5));
    account.mutualCount = std::min(account.mutualCount, demo.followers);
    // Only friends who do not follow back get a block of their own: 120 in that example.
    account.friendsFirst = m_population.allocate(demo.friends - account.mutualCount);
    // The demo account is population index 0.
    m_demoId = m_population.idOf(0);
    m_accounts.insert(m_demoId, account);
    // The stranger block is allocated after the demo's blocks.
    m_strangersFirst = m_population.allocate(StrangerCount);
    m_strangersCount = StrangerCount;
}

qint64 World::seededId(qint64 msecs, quint32 low) const
{
    // Example: with the anchor one day past the reference, a tweet made at the anchor gets an id
    // for the reference moment.
    return Snowflake::make(msecs - m_idShiftMsecs, low);
}

qint64 World::addAccount(const AccountSpec &spec)
{
    Account account;
    account.spec = spec;
    // Its own index comes first, then its whole audience, then its friends who do not follow back;
    // a negative index from any of these leaves the account unstored and answers 0.
    account.index = m_population.allocate(1);
    account.followersFirst = m_population.allocate(spec.followers);
    account.mutualCount
        = std::min({spec.friends, spec.followers, qint64(spec.friends * spec.mutualShare + 0.5)});
    account.friendsFirst = m_population.allocate(spec.friends - account.mutualCount);
    if (account.index < 0 || account.followersFirst < 0 || account.friendsFirst < 0)
        return 0;
    const qint64 id = m_population.idOf(account.index);
    m_accounts.insert(id, account);
    return id;
}

std::optional<UserRecord> World::user(qint64 id) const
{
    // An override, once set, replaces the synthesized record.
    const auto override = m_overrides.constFind(id);
    UserRecord record;
    if (override != m_overrides.constEnd()) {
        record = *override;
    } else {
        const std::optional<qint64> index = m_population.indexOf(id);
        if (!index)
            return std::nullopt;
        record = m_population.synthesize(*index);
        const auto account = m_accounts.constFind(id);
        if (account != m_accounts.constEnd()) {
            record.screenName = account->spec.screenName;
            record.name = account->spec.name;
            record.isProtected = account->spec.isProtected;
            // An account shows as neither suspended nor deleted unless an override says so.
            record.suspended = record.deleted = false;
        }
    }
    // The status count of an account is set even over an override, so posts made after a
    // suspension still count.
    const auto account = m_accounts.constFind(id);
    if (account != m_accounts.constEnd()) {
        // The seeded history may be longer than what a timeline reaches; the count keeps the whole of it.
        record.statusesCount = account->spec.tweets + m_posted.value(id).size();
    }
    // Counts come from the graph, so churn and generated lists show in them.
    record.followersCount = m_graph.size(id, FollowGraph::Direction::Followers);
    record.friendsCount = m_graph.size(id, FollowGraph::Direction::Friends);
    return record;
}

std::optional<qint64> World::userIdForScreenName(const QString &screenName) const
{
    for (auto it = m_accounts.constBegin(); it != m_accounts.constEnd(); ++it) {
        // Accounts are matched first, case-insensitively, by the screen name of their spec.
        if (it->spec.screenName.compare(screenName, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    const std::optional<qint64> index = m_population.indexOfScreenName(screenName);
    // A population name whose index belongs to an account is not answered, since that account goes
    // by its spec's name.
    if (!index || m_accounts.contains(m_population.idOf(*index)))
        return std::nullopt;
    return m_population.idOf(*index);
}

bool World::isVisible(qint64 id) const
{
    const auto override = m_overrides.constFind(id);
    // An override decides visibility for every user it covers, accounts included.
    if (override != m_overrides.constEnd())
        return !override->suspended && !override->deleted;
    if (m_accounts.contains(id))
        return true;
    const std::optional<qint64> index = m_population.indexOf(id);
    return index && !m_population.isSuspended(*index) && !m_population.isDeleted(*index);
}

bool World::follows(qint64 a, qint64 b)
{
    // When b is an account, or a is not, b's follower list decides; only an edge from an account a
    // to a non-account b is read from a's friend list, so an edge touching an account is always
    // read from a list of that account.
    if (isAccount(b) || !isAccount(a))
        return m_graph.contains(b, FollowGraph::Direction::Followers, a);
    return m_graph.contains(a, FollowGraph::Direction::Friends, b);
}

bool World::canRead(qint64 viewer, qint64 owner)
{
    if (viewer == owner)
        return true;
    const std::optional<UserRecord> record = user(owner);
    // An unknown owner counts as readable.
    return !record || !record->isProtected || follows(viewer, owner);
}

void World::setSuspended(qint64 id, bool suspended)
{
    std::optional<UserRecord> record = user(id);
    if (!record)
        return;
    record->suspended = suspended;
    // The override keeps the whole record as it stands now, though user() still refreshes its
    // counts.
    m_overrides.insert(id, *record);
}

void World::setDeleted(qint64 id, bool deleted)
{
    std::optional<UserRecord> record = user(id);
    if (!record)
        return;
    record->deleted = deleted;
    m_overrides.insert(id, *record);
}

qint64 World::plannedSize(qint64 user, FollowGraph::Direction direction) const
{
    const auto account = m_accounts.constFind(user);
    if (account != m_accounts.constEnd())
        return direction == FollowGraph::Direction::Followers ? account->spec.followers
                                                              : account->spec.friends;
    const std::optional<qint64> index = m_population.indexOf(user);
    if (!index)
        return 0;
    const UserRecord record = m_population.synthesize(*index);
    const qint64 wanted
        = direction == FollowGraph::Direction::Followers ? record.followersCount : record.friendsCount;
    // A synthesized user cannot link to more users than the population holds besides itself, hence
    // size minus one.
    return std::min(wanted, m_population.size() - 1);
}

FollowGraph::Ids World::generate(qint64 user, FollowGraph::Direction direction) const
{
    const bool followers = direction == FollowGraph::Direction::Followers;
    const qint64 count = plannedSize(user, direction);
    FollowGraph::Ids ids;
    ids.reserve(size_t(count));
    // The salt differs by user and by direction, so each list gets its own order, the same for a
    // seed on every run.
    const quint64 salt = SeededRandom::hash(m_options.seed, quint64(user), followers ? 21 : 22);
    const auto account = m_accounts.constFind(user);
    if (account != m_accounts.constEnd()) {
        const AccountSpec &spec = account->spec;
        std::vector<qint64> indices;
        if (followers) {
            for (qint64 i = 0; i < spec.followers; ++i)
                indices.push_back(account->followersFirst + i);
        } else {
            // Followed accounts that follow back are spread over the audience.
            const qint64 stride
                = std::max<qint64>(1, spec.followers / std::max<qint64>(1, account->mutualCount));
            for (qint64 i = 0; i < account->mutualCount; ++i)
                indices.push_back(account->followersFirst
                                  + (i * stride) % std::max<qint64>(1, spec.followers));
            for (qint64 i = 0; i < spec.friends - account->mutualCount; ++i)
                indices.push_back(account->friendsFirst + i);
        }
        // The indices are then shuffled by the salted permutation before being turned into ids.
        const Permutation order(qint64(indices.size()), salt);
        for (qint64 k = 0; k < qint64(indices.size()); ++k)
            ids.push_back(m_population.idOf(indices[size_t(order(k))]));
        return ids;
    }
    const std::optional<qint64> self = m_population.indexOf(user);
    const qint64 domain = m_population.size();
    const Permutation order(domain, salt);
    // For other users the whole population is walked in permuted order, skipping the user itself,
    // until the planned count is met; that count is at most size minus one, so the walk fills it.
    for (qint64 k = 0; qint64(ids.size()) < count && k < domain; ++k) {
        const qint64 index = order(k);
        if (index != self)
            ids.push_back(m_population.idOf(index));
    }
    return ids;
}

qint64 World::strangerId(quint64 pick) const
{
    // pick wraps into the stranger block, so any value gives a stranger.
    return m_population.idOf(m_strangersFirst + qint64(pick % quint64(m_strangersCount)));
}

const TweetStore::Ids &World::timeline(qint64 user)
{
    if (!m_tweets.hasTimeline(user)) {
        const auto account = m_accounts.constFind(user);
        int count = 0;
        if (account != m_accounts.constEnd()) {
            count = account->spec.tweets;
        } else if (const std::optional<UserRecord> record = this->user(user)) {
            // Accounts get their whole seeded history; other users are capped at TimelineCap
            // tweets.
            count = int(std::min<qint64>(record->statusesCount, TweetGenerator::TimelineCap));
        }
        TweetGenerator(*this).fillTimeline(user, count);
    }
    return m_tweets.timeline(user);
}

const TweetStore::Ids &World::mentionsOf(qint64 user)
{
    if (!m_tweets.hasMentions(user)) {
        const auto account = m_accounts.constFind(user);
        TweetGenerator(*this).fillMentions(user,
                                           account == m_accounts.constEnd() ? 0 : account->spec.mentions);
    }
    return m_tweets.mentions(user);
}

const TweetStore::Ids &World::retweetsOf(qint64 tweet)
{
    if (!m_tweets.hasRetweets(tweet))
        TweetGenerator(*this).fillRetweets(tweet);
    return m_tweets.retweets(tweet);
}

const TweetRecord &World::post(TweetRecord draft, qint64 nowMsecs)
{
    const qint64 author = draft.authorId;
    // The seeded timeline is filled before the post is put at its front, so the post sits ahead of
    // the whole seeded history.
    timeline(author);
    TweetRecord tweet = std::move(draft);
    // Later than every seeded tweet and every earlier post, even within one millisecond.
    tweet.id = std::max(Snowflake::make(nowMsecs, m_postCount++), m_lastPostedId + 1);
    m_lastPostedId = tweet.id;
    tweet.createdMsecs = nowMsecs;
    tweet.posted = true;
    const qint64 id = tweet.id;
    TweetStore::Ids &ids = m_tweets.timeline(author);
    ids.insert(ids.begin(), id);
    m_tweets.insert(std::move(tweet));
    m_posted[author].append(id);
    return *m_tweets.find(id);
}

void World::churnFollowers(qint64 user, const Churn &churn)
{
    // The churn counter changes the salt on each call, so each churn draws a new stream, the same
    // for a seed on every run.
    SeededRandom random(SeededRandom::hash(m_options.seed, quint64(user), 100 + m_churns++));
    const FollowGraph::Snapshot current = m_graph.list(user, FollowGraph::Direction::Followers);
    QSet<qint64> lost;
    QList<qint64> lostInOrder; // sets iterate in a per-process order; the pool must not
    // Up to four draws per wanted loss, with duplicates skipped, so a small audience may lose
    // fewer than asked.
    for (qint64 attempt = 0;
         qint64(lost.size()) < churn.lostFollowers && attempt < churn.lostFollowers * 4 && !current->empty();
         ++attempt) {
        const qint64 id = (*current)[random.below(qint64(current->size()))];
        if (!lost.contains(id)) {
            lost.insert(id);
            lostInOrder.append(id);
        }
    }
    m_graph.remove(user, FollowGraph::Direction::Followers, lost);

    FollowGraph::Ids arriving;
    QList<qint64> &pool = m_lostFollowers[user];
    // Returning followers are taken from the front of the pool, the earliest lost first.
    while (qint64(arriving.size()) < churn.returningFollowers && !pool.isEmpty())
        arriving.push_back(pool.takeFirst());
    // New followers get fresh indices; a negative first adds none.
    const qint64 first = m_population.allocate(churn.newFollowers);
    for (qint64 i = 0; first >= 0 && i < churn.newFollowers; ++i)
        arriving.push_back(m_population.idOf(first + i));
    // After the reversal the newest new follower comes first, the new ones ahead of the returning
    // ones.
    std::reverse(arriving.begin(), arriving.end()); // the newest arrival comes first
    m_graph.prepend(user, FollowGraph::Direction::Followers, arriving);
    // This churn's losses join the pool only after the returners are taken, so no follower leaves
    // and returns in the same churn.
    pool.append(lostInOrder);
}

const QStringList &World::placeNames()
{
    static const QStringList names = {"Paris, France",    "São Paulo, Brasil", "Zürich, Switzerland",
                                      "Minato-ku, Tokyo", "Brooklyn, NY",      "Kraków, Polska"};
    return names;
}

} // namespace velmorant::sandbox
