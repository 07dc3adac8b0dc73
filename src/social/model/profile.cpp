/*
 * Reads and writes Profile rows in the store, always binding a profile's key in its stored form
 * (an integer when the text is a canonical 64-bit decimal, text otherwise) so that lookups and
 * inserts by key match the row. readProfile maps the PROFILE_SELECT_COLUMNS layout onto the
 * struct, and every query here selects that layout. save first finds or creates the row by key
 * when the value has no row id, then rewrites every column. The follow checks ask Relationship for
 * an edge of value 1 in one direction or the other.
 */
#include "profile.h"

#include "social/relationships/relationship.h"
#include "social/relationships/relationship_type.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant {

namespace {

// Reads the 16 columns of PROFILE_SELECT_COLUMNS starting at column `o`, in that macro's order, so
// the macro and these indexes must change together; the account type comes from account_type and
// lastUpdateDate from converted_date.
Profile readProfile(const platform::Statement &s, int o)
{
    Profile p;
    p.rowId = s.column<RowId>(o + 0);
    p.profileID = s.column<QString>(o + 1);
    p.username = s.column<std::optional<QString>>(o + 2);
    p.name = s.column<std::optional<QString>>(o + 3);
    p.about = s.column<std::optional<QString>>(o + 4);
    p.website = s.column<std::optional<QString>>(o + 5);
    p.pictureUrl = s.column<std::optional<QString>>(o + 6);
    p.pictureMiniUrl = s.column<std::optional<QString>>(o + 7);
    p.contentItemCount = s.column<std::optional<qint64>>(o + 8);
    p.followerCount = s.column<std::optional<qint64>>(o + 9);
    p.followingCount = s.column<std::optional<qint64>>(o + 10);
    p.isPrivate = s.column<std::optional<bool>>(o + 11);
    p.isActive = s.column<bool>(o + 12);
    p.spamScore = s.column<float>(o + 13);
    p.type = s.column<qint16>(o + 14);
    p.lastUpdateDate = s.column<OptionalDate>(o + 15);
    return p;
}

// Gives readProfile the one-argument form that context.fetch takes, for a select whose first
// column is the profile's id.
Profile readWholeProfile(const platform::Statement &s)
{
    return readProfile(s, 0);
}

// ON CONFLICT DO NOTHING makes the insert add nothing when the key already has a row, and the
// select then yields that row's id, so one key never gets two rows.
RowId insertOrFindProfileKey(StoreContext &context, const QString &profileID)
{
    return Profile::withStoredKey(profileID, [&](const auto &key) {
        return context.insertOrFind(
            "INSERT INTO profile(profile_id) VALUES (?) ON CONFLICT(profile_id) DO NOTHING",
            "SELECT id FROM profile WHERE profile_id = ?", key);
    });
}

} // namespace

Profile Profile::fromRow(const platform::Statement &row, int firstColumn)
{
    return readProfile(row, firstColumn);
}

Profile Profile::findOrCreateEntityInContext(StoreContext &context, const QString &objectId)
{
    const RowId rowId = insertOrFindProfileKey(context, objectId);
    // Dereferences without a check because the row was just found or inserted through the same
    // context.
    return *fetch(context, rowId);
}

std::optional<Profile> Profile::fetch(StoreContext &context, RowId rowId)
{
    const QList<Profile> rows = context.fetch(
        "SELECT " PROFILE_SELECT_COLUMNS " FROM profile p WHERE p.id = ?", readWholeProfile, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<qint64> Profile::storedKey(const QString &profileID)
{
    bool ok = false;
    // toLongLong fails on empty text and on values outside 64 bits, so those stay text.
    const qint64 number = profileID.toLongLong(&ok);
    // The round trip rejects non-canonical text: "0123" parses to 123, but QString::number gives
    // "123", so it is kept as text; "-7" round-trips and is stored as the integer -7.
    if (!ok || QString::number(number) != profileID)
        return std::nullopt;
    return number;
}

std::optional<Profile> Profile::find(StoreContext &context, const QString &profileID)
{
    // Binds the stored form, since an integer column value never equals the same digits bound as
    // text.
    const QList<Profile> rows = withStoredKey(profileID, [&](const auto &key) {
        return context.fetch("SELECT " PROFILE_SELECT_COLUMNS " FROM profile p WHERE p.profile_id = ?",
                             readWholeProfile, key);
    });
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

QList<Profile> Profile::fetchWithProfileIDs(StoreContext &context, const QStringList &profileIDs)
{
    // The whole list is one bound parameter, a JSON array that SQLite unpacks itself: numbers for the keys
    // stored as integers (JSON integers keep all 64 bits there), texts for the others.
    QJsonArray keys;
    for (const QString &id : profileIDs) {
        if (const std::optional<qint64> number = storedKey(id))
            keys.append(QJsonValue(*number));
        else
            keys.append(id);
    }
    // An empty id list gives "[]", for which json_each yields nothing, so the result is empty; a
    // repeated id still matches its row once, because IN only tests membership.
    const QByteArray ids = QJsonDocument(keys).toJson(QJsonDocument::Compact);
    return context.fetch("SELECT " PROFILE_SELECT_COLUMNS
                         " FROM profile p WHERE p.profile_id IN (SELECT value FROM json_each(?))",
                         readWholeProfile, QString::fromUtf8(ids));
}

void Profile::save(StoreContext &context)
{
    // A row id of 0 marks a value never stored; finding by key here also adopts a row another
    // caller created for the same account.
    if (rowId == 0)
        rowId = insertOrFindProfileKey(context, profileID);
    // The update also rewrites profile_id with the stored form and writes `type` to account_type
    // and lastUpdateDate to converted_date.
    withStoredKey(profileID, [&](const auto &key) {
        context.execute(
            "UPDATE profile SET profile_id = ?, username = ?, name = ?, about = ?, website = ?,"
            " picture_url = ?, picture_mini_url = ?, content_item_count = ?, follower_count = ?,"
            " following_count = ?, is_private = ?, is_active = ?, spam_score = ?, account_type = ?,"
            " converted_date = ? WHERE id = ?",
            key, username, name, about, website, pictureUrl, pictureMiniUrl, contentItemCount, followerCount,
            followingCount, isPrivate, isActive, spamScore, type, lastUpdateDate, rowId);
    });
}

bool Profile::isFollowedBy(const Profile &other, StoreContext &context) const
{
    // The edge runs from `other` to this profile, the reverse of follows().
    return Relationship::hasValue(context, other.rowId, rowId, 1);
}

bool Profile::follows(const Profile &other, StoreContext &context) const
{
    return Relationship::hasValue(context, rowId, other.rowId, 1);
}

qint16 Profile::getRelationshipTypeWithReferenceProfile(const Profile &reference, StoreContext &context) const
{
    // The first argument is this profile following the reference, the second the reference
    // following this profile; each costs its own store query.
    return static_cast<qint16>(
        relationshipTypeFromEdges(follows(reference, context), isFollowedBy(reference, context)));
}

} // namespace velmorant
