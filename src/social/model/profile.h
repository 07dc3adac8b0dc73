#pragma once

#include "entity.h"

/// The columns Profile::fromRow reads, in its order, for a profile table named "p".
#define PROFILE_SELECT_COLUMNS                                                                               \
    "p.id, p.profile_id, p.username, p.name, p.about, p.website, p.picture_url, p.picture_mini_url,"         \
    " p.content_item_count, p.follower_count, p.following_count, p.is_private, p.is_active, p.spam_score,"   \
    " p.account_type, p.converted_date"

#include <QList>
#include <QStringList>

namespace velmorant {

/// One Twitter account, the user's own or another's.
struct Profile
{
    static QString entityName() { return QStringLiteral("Profile"); }
    /// "profileID".
    static QString primaryKey() { return primaryKeyOfEntity(entityName()); }

    RowId rowId = 0;
    QString profileID; // key: the account's user id, in decimal
    std::optional<QString> username;
    std::optional<QString> name;
    std::optional<QString> about;
    std::optional<QString> website;
    std::optional<QString> pictureUrl;
    std::optional<QString> pictureMiniUrl;
    std::optional<qint64> contentItemCount;
    std::optional<qint64> followerCount;
    std::optional<qint64> followingCount;
    std::optional<bool> isPrivate;
    bool isActive = false;
    float spamScore = 0;
    qint16 type = 0;
    OptionalDate lastUpdateDate; // when the account's data were last converted

    /// A row selected with PROFILE_SELECT_COLUMNS, the first of them at `firstColumn`.
    static Profile fromRow(const platform::Statement &row, int firstColumn = 0);

    /// The row with this key in the context, created with the key alone when there is none.
    static Profile findOrCreateEntityInContext(StoreContext &context, const QString &objectId);
    static std::optional<Profile> fetch(StoreContext &context, RowId rowId);
    static std::optional<Profile> find(StoreContext &context, const QString &profileID);
    /// The stored profiles among the ids, in no particular order; unknown ids are left out.
    static QList<Profile> fetchWithProfileIDs(StoreContext &context, const QStringList &profileIDs);

    /// How a key is stored: the canonical decimal text of a 64-bit integer (every Twitter id) as that
    /// integer, any other text as text. A statement that binds a profile key binds this form, since an
    /// integer key never equals its text.
    static std::optional<qint64> storedKey(const QString &profileID);
    /// Runs `fn` with the key in its stored form (a qint64 or a QString).
    template<typename Fn> static decltype(auto) withStoredKey(const QString &profileID, Fn &&fn)
    {
        if (const std::optional<qint64> number = storedKey(profileID))
            return fn(*number);
        return fn(profileID);
    }

    /// Writes every attribute. A value that was never stored is first found or created by its key, so
    /// saving never makes a second row for an account.
    void save(StoreContext &context);

    /// True when `other` follows this profile: an edge from it to this one with value 1.
    bool isFollowedBy(const Profile &other, StoreContext &context) const;
    /// True when this profile follows `other`.
    bool follows(const Profile &other, StoreContext &context) const;
    /// The raw value of this profile's RelationshipType towards the reference profile.
    qint16 getRelationshipTypeWithReferenceProfile(const Profile &reference, StoreContext &context) const;

    friend bool operator==(const Profile &, const Profile &) = default;
};

} // namespace velmorant
