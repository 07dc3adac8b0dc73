/*
 * Converts the app user and the consent records to and from the maps the remote database stores. A
 * user read from the database takes its uid from the record's key and keeps "twitterId" and "date"
 * as stored. `toDictionary` fills in the current time when no date is set, and
 * `toRemoteDatabaseObject` drops the uid because it is already the node's key.
 * `updateWithRemoteDatabaseObject` reads the stored map into a temporary user, merges it into this
 * one and reports whether this copy must be written back.
 */
#include "app_user.h"

#include "app_user_manager.h"
#include "core/backend/remote_database_helper.h"
#include "platform/dispatch/scheduler.h"

namespace velmorant {

namespace {
const QString UidKey = QStringLiteral("uid");
const QString TwitterIdKey = QStringLiteral("twitterId");
const QString DateKey = QStringLiteral("date");

// Widens the helper's timestamp to a double, the number type both record kinds store under "date".
double timestamp(const QDateTime &date)
{
    return double(RemoteDatabaseHelper::convertDateToTimestamp(date));
}

// A null value, whether the key is absent or stored as null, yields nullopt rather than an empty
// string, so a missing "twitterId" stays distinct from an empty one.
std::optional<QString> storedText(const QVariantMap &object, const QString &key)
{
    const QVariant value = object.value(key);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}
} // namespace

AppUser::AppUser(const QString &uid)
    : m_uid(uid)
{
}

AppUser AppUser::initWithRemoteDatabaseObject(const QVariantMap &object, const QString &objectId)
{
    AppUser user(objectId);
    user.m_twitterId = storedText(object, TwitterIdKey);
    // The raw variant is kept, so whatever type the database holds is written back unchanged by
    // `toDictionary` while it is valid.
    user.m_date = object.value(DateKey);
    return user;
}

QVariantMap AppUser::toDictionary() const
{
    QVariantMap dictionary;
    if (!m_uid.isEmpty())
        dictionary.insert(UidKey, m_uid);
    if (m_twitterId)
        dictionary.insert(TwitterIdKey, *m_twitterId);
    // An invalid (unset) date becomes the current time, so every written user record carries a
    // date.
    dictionary.insert(DateKey,
                      m_date.isValid() ? m_date : QVariant(timestamp(platform::Scheduler::shared().now())));
    return dictionary;
}

QVariantMap AppUser::toRemoteDatabaseObject() const
{
    QVariantMap object = toDictionary();
    // The uid is the node's key under "user", so it is not repeated in the body.
    object.remove(UidKey);
    return object;
}

bool AppUser::updateWithRemoteDatabaseObject(const QVariantMap &object, const QString &objectId)
{
    const AppUser stored = initWithRemoteDatabaseObject(object, objectId);
    bool differs = false;
    // A key change counts only when this record had a key and is the current user; in every case
    // the stored key replaces this one on the next line.
    if (!m_uid.isEmpty() && isLoggedUser() && m_uid != stored.m_uid)
        differs = true;
    m_uid = stored.m_uid;
    // The local Twitter id wins. For example, local "a" and stored "b" reports a difference and
    // keeps "a"; no local id and stored "b" takes "b" and reports none. The date is never merged.
    if (m_twitterId) {
        if (!stored.m_twitterId || *stored.m_twitterId != *m_twitterId)
            differs = true;
    } else {
        m_twitterId = stored.m_twitterId;
    }
    return differs;
}

bool AppUser::isLoggedUser() const
{
    // Compares identity, so a copy of the current user answers false.
    return AppUserManager::sharedInstance().isCurrentUserObject(this);
}

AppUserConsent::AppUserConsent(QString uid, QString appId, QString appVersion,
                               std::optional<QString> language, QString documentsVersion)
    : m_uid(std::move(uid))
    , m_appId(std::move(appId))
    , m_appVersion(std::move(appVersion))
    , m_language(std::move(language))
    , m_documentsVersion(std::move(documentsVersion))
    , m_date(platform::Scheduler::shared().now())
{
}

QVariantMap AppUserConsent::toRemoteDatabaseObject() const
{
    return {{UidKey, m_uid},
            {QStringLiteral("appId"), m_appId},
            {QStringLiteral("appVersion"), m_appVersion},
            {QStringLiteral("language"), m_language ? QVariant(*m_language) : QVariant()},
            {QStringLiteral("documentsVersion"), m_documentsVersion},
            {DateKey, timestamp(m_date)}};
}

} // namespace velmorant
