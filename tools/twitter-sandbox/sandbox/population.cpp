/*
 * Derives user records on demand from a seed and an index instead of storing them. idOf maps an
 * index to an id, either from the legacy table or as a Snowflake built from the creation time and
 * the index. indexOf reverses this and recomputes idOf to reject ids that only share the low bits.
 * Screen names end in the index in base 36, so indexOfScreenName inverts them the same way.
 * Creation time, suspension and deletion come from their own hash salts, so they can be computed
 * without synthesizing a record. m_size, grown only by allocate, is the only mutable state.
 */
#include "population.h"

#include "seeded_random.h"
#include "snowflake.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace velmorant::sandbox {

namespace {
const QStringList &firstNames()
{
    static const QStringList names
        = {"Ana",   "Bruno", "Chloé",  "Dmitri", "Émile", "Fatima", "Gustav",  "Hana", "Inès",   "Jonas",
           "Kenji", "Lea",   "Miguel", "Nora",   "Omar",  "Priya",  "Quentin", "Rosa", "Søren",  "Tomás",
           "Uma",   "Vera",  "Wei",    "Ximena", "Yusuf", "Zoë",    "美咲",    "太郎", "Łukasz", "Ayşe"};
    return names;
}

const QStringList &lastNames()
{
    static const QStringList names
        = {"Almeida", "Berg",     "Costa", "Dubois",   "Eriksen",  "Fischer", "García", "Hoffmann", "Ivanova",
           "Jansen",  "Kowalski", "López", "Moreau",   "Nakamura", "Okafor",  "Petrov", "Quinn",    "Rossi",
           "Schmidt", "Tanaka",   "Ueda",  "Virtanen", "Weber",    "Yılmaz",  "Zhang",  "山田",     "Müller"};
    return names;
}

const QStringList &handles()
{
    static const QStringList stems
        = {"lina", "moro",  "kite", "bytes", "sol",   "vanta", "pixel", "nord", "ember", "quill",
           "tide", "orbit", "fern", "juno",  "atlas", "miso",  "rook",  "zest", "opal",  "echo"};
    return stems;
}

const QStringList &places()
{
    // Three of the twelve entries are empty, so roughly a quarter of users have no location.
    static const QStringList list = {"Lisboa", "Berlin",   "Paris",  "São Paulo", "東京", "Zürich",
                                     "Lagos",  "Montréal", "Kraków", "",          "",     ""};
    return list;
}

// 2018-06-01: from here on, snowflake ids have 19 digits.
constexpr qint64 SnowflakeUsersFrom = 1527811200000LL;
constexpr qint64 Day = 24LL * 3600 * 1000;
} // namespace

Population::Population(quint64 seed, qint64 anchorMsecs)
    : m_seed(seed)
    , m_anchorMsecs(anchorMsecs)
    , m_size(1 + legacyCount())
{
}

const QList<qint64> &Population::legacyIds()
{
    static const QList<qint64> ids = {9, 10, 12, 98, 1000, 4000000000LL};
    return ids;
}

qint64 Population::allocate(qint64 count)
{
    // A negative count, or growth past Capacity, returns -1 and leaves the size as it was.
    // Example: at size 7, allocate(100) returns 7 and the size becomes 107.
    if (count < 0 || m_size + count > Capacity)
        return -1;
    const qint64 first = m_size;
    m_size += count;
    return first;
}

qint64 Population::createdMsecs(qint64 index) const
{
    // Legacy users are created 37 days apart from a fixed base.
    if (index >= 1 && index <= legacyCount())
        return 1142974214000LL + index * 37 * Day; // from March 2006
    // Generated creation times fall in [SnowflakeUsersFrom, latest). latest is 30 days before the
    // anchor, but never earlier than one day after the start, so the modulus stays positive.
    const qint64 latest = std::max(SnowflakeUsersFrom + Day, m_anchorMsecs - 30 * Day);
    const quint64 h = SeededRandom::hash(m_seed, quint64(index), 1);
    return SnowflakeUsersFrom + qint64(h % quint64(latest - SnowflakeUsersFrom));
}

qint64 Population::idOf(qint64 index) const
{
    if (index >= 1 && index <= legacyCount())
        return legacyIds()[index - 1];
    return Snowflake::make(createdMsecs(index), quint32(index));
}

std::optional<qint64> Population::indexOf(qint64 id) const
{
    if (id <= 0)
        return std::nullopt;
    const qsizetype legacy = legacyIds().indexOf(id);
    if (legacy >= 0)
        return legacy + 1;
    // The low bits only nominate a candidate. Legacy indices and indices at or past m_size are
    // refused, and regenerating the id checks the remaining bits.
    const qint64 index = Snowflake::low(id);
    if (index >= m_size || (index >= 1 && index <= legacyCount()) || idOf(index) != id)
        return std::nullopt;
    return index;
}

std::optional<qint64> Population::indexOfScreenName(const QString &screenName) const
{
    const qsizetype underscore = screenName.lastIndexOf(u'_');
    if (underscore < 0)
        return std::nullopt;
    bool ok = false;
    // Example: "kite_3k7" has the suffix 3k7 in base 36, which is 3·1296 + 20·36 + 7 = 4615. It is
    // accepted only if that index is in range and its regenerated screen name matches, ignoring
    // case, so a wrong stem fails.
    const qint64 index = screenName.mid(underscore + 1).toLongLong(&ok, 36);
    if (!ok || index <= 0 || index >= m_size)
        return std::nullopt;
    if (synthesize(index).screenName.compare(screenName, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return index;
}

bool Population::isSuspended(qint64 index) const
{
    // Both checks use the same hash value modulo 1000: 0 to 4 means suspended and 5 to 7 means
    // deleted, so no user is both. Index 0 and the legacy users are neither.
    return index > legacyCount() && SeededRandom::hash(m_seed, quint64(index), 3) % 1000 < 5;
}

bool Population::isDeleted(qint64 index) const
{
    const quint64 h = SeededRandom::hash(m_seed, quint64(index), 3) % 1000;
    return index > legacyCount() && h >= 5 && h < 8;
}

UserRecord Population::synthesize(qint64 index) const
{
    // The draws are consumed in a fixed order, so adding or reordering a call below changes every
    // generated user for a given seed.
    SeededRandom random(SeededRandom::hash(m_seed, quint64(index), 2));
    UserRecord user;
    user.id = idOf(index);
    const QString stem = handles()[random.below(handles().size())];
    user.screenName = stem + u'_' + QString::number(index, 36);
    user.name = firstNames()[random.below(firstNames().size())] + u' '
        + lastNames()[random.below(lastNames().size())];
    user.location = places()[random.below(places().size())];
    user.description = QStringLiteral("Notes on %1 and other things.").arg(stem);
    const bool legacy = index >= 1 && index <= legacyCount();
    user.isProtected = random.chance(0.04);
    user.verified = legacy || random.chance(0.01);
    user.suspended = isSuspended(index);
    user.deleted = isDeleted(index);
    // Heavy-tailed counts, as real audiences are.
    user.followersCount = qint64(std::pow(10.0, random.unit() * 3.7));
    user.friendsCount = qint64(std::pow(10.0, random.unit() * 3.2));
    user.statusesCount = qint64(std::pow(10.0, random.unit() * 4.0)) - 1;
    user.favouritesCount = qint64(std::pow(10.0, random.unit() * 4.0)) - 1;
    user.createdMsecs = createdMsecs(index);
    user.pictureStem = QStringLiteral("%1_%2").arg(stem).arg(random.next() % 100000);
    return user;
}

} // namespace velmorant::sandbox
