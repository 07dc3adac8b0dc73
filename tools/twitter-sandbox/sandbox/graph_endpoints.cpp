#include "graph_endpoints.h"

#include "api_error.h"
#include "request_context.h"
#include "router.h"
#include "sandbox_settings.h"
#include "seeded_random.h"
#include "world.h"

#include <QJsonArray>
#include <limits>

namespace velmorant::sandbox {

namespace {
constexpr int MaxPage = 5000;
// Cursors are opaque 19-digit numbers: a base, then the snapshot number above bit 32, the position above
// bit 8, and a check value (1-255) in the low 8 bits. The check catches cursors the server never issued:
// a cursor rounded through a double loses its low bits, so it fails loudly rather than skipping ids. A
// cursor belongs to one list (a user's followers or friends): the check mixes in the list, and a
// snapshot answers only for the list it was taken of, so a cursor sent to another list is refused
// rather than paging through ids of the wrong list.
constexpr qint64 CursorBase = 1500000000000000000LL;
constexpr int SnapshotShift = 32;
constexpr int PositionShift = 8;
constexpr qint64 PositionMask = (qint64(1) << (SnapshotShift - PositionShift)) - 1;

struct Cursor
{
    quint64 snapshot = 0; // 0: the live list
    qint64 position = 0;
    bool backwards = false; // a previous_cursor: the page that ends at the position
};

/// The list a cursor pages through.
struct ListKey
{
    qint64 user = 0;
    FollowGraph::Direction direction = FollowGraph::Direction::Followers;
};

qint64 check(const ListKey &list, quint64 snapshot, qint64 position)
{
    const quint64 owner = SeededRandom::hash(quint64(list.user), quint64(list.direction), 0xC6);
    return qint64(SeededRandom::hash(snapshot, quint64(position), 0xC5 ^ owner) % 255) + 1;
}

qint64 encode(const ListKey &list, quint64 snapshot, qint64 position)
{
    return CursorBase + qint64(snapshot << SnapshotShift) + (position << PositionShift)
        + check(list, snapshot, position);
}

/// A cursor the server issued for this list, or none: "0", text, rounded and made-up values and cursors
/// of other lists are not cursors here.
std::optional<Cursor> decode(const ListKey &list, const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    Cursor cursor;
    cursor.backwards = value < 0;
    const qint64 magnitude = value < 0 ? -value : value;
    if (magnitude < CursorBase)
        return std::nullopt;
    const qint64 payload = magnitude - CursorBase;
    cursor.snapshot = quint64(payload >> SnapshotShift);
    cursor.position = (payload >> PositionShift) & PositionMask;
    if ((payload & 0xFF) != check(list, cursor.snapshot, cursor.position))
        return std::nullopt;
    return cursor;
}

QJsonObject answer(const QJsonArray &ids, qint64 next, qint64 previous)
{
    return {{"ids", ids},
            {"next_cursor", QJsonValue(next)},
            {"next_cursor_str", QString::number(next)},
            {"previous_cursor", QJsonValue(previous)},
            {"previous_cursor_str", QString::number(previous)}};
}

HttpResponse ids(RequestContext &context, FollowGraph::Direction direction)
{
    World &world = context.services.world;
    std::optional<qint64> userId = context.id("user_id");
    if (!userId && context.fields.has("screen_name"))
        userId = world.userIdForScreenName(context.text("screen_name").value_or(QString()));
    if (!userId && !context.fields.has("user_id") && !context.fields.has("screen_name"))
        userId = context.userId();
    const std::optional<UserRecord> user = userId ? world.user(*userId) : std::nullopt;
    if (!user || user->deleted)
        return ApiError::pageDoesNotExist();
    if (user->suspended)
        return ApiError::userSuspended();
    if (!world.canRead(context.userId(), *userId))
        return ApiError::notAuthorized(context.http.path);

    const int count = context.count("count", MaxPage, MaxPage);
    const bool stringify = context.flag("stringify_ids", false);
    FollowGraph &graph = world.graph();
    const ListKey key {*userId, direction};
    FollowGraph::Snapshot list;
    quint64 snapshot = 0;
    qint64 start = 0;
    const QString cursorText = context.text("cursor").value_or("-1");
    if (cursorText == "-1") {
        list = graph.list(*userId, direction);
        if (context.services.settings.cursorMode == CursorMode::Stable)
            snapshot = graph.remember(list, *userId, direction);
    } else {
        const std::optional<Cursor> cursor = decode(key, cursorText);
        if (!cursor)
            return ApiError::invalidParameter();
        list = cursor->snapshot ? graph.remembered(cursor->snapshot, *userId, direction)
                                : graph.list(*userId, direction);
        if (!list)
            return ApiError::invalidParameter();
        snapshot = cursor->snapshot;
        start = cursor->backwards ? std::max<qint64>(0, cursor->position - count) : cursor->position;
    }
    const qint64 size = qint64(list->size());
    start = std::min(start, size);
    const qint64 end = std::min(size, start + count);
    QJsonArray page;
    for (qint64 i = start; i < end; ++i) {
        const qint64 id = (*list)[size_t(i)];
        if (!world.isVisible(id))
            continue; // suspended and deleted accounts leave holes: pages come back short
        page.append(stringify ? QJsonValue(QString::number(id)) : QJsonValue(id));
    }
    const qint64 next = end < size ? encode(key, snapshot, end) : 0;
    const qint64 previous = start > 0 ? -encode(key, snapshot, start) : 0;
    return ApiError::json(200, answer(page, next, previous));
}
} // namespace

void GraphEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"GET"}, "/1.1/followers/ids\\.json", Signing::AccessToken, "followers/ids",
               [](RequestContext &context) { return ids(context, FollowGraph::Direction::Followers); });
    router.add(Host::Rest, {"GET"}, "/1.1/friends/ids\\.json", Signing::AccessToken, "friends/ids",
               [](RequestContext &context) { return ids(context, FollowGraph::Direction::Friends); });
}

} // namespace velmorant::sandbox
