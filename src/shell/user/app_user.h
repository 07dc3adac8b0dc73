#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace velmorant {

/// The app's user as the backend keeps it under "user/<uid>": the anonymous backend user linked to the
/// signed-in Twitter account.
class AppUser
{
public:
    AppUser() = default;
    /// Sets only `uid`.
    explicit AppUser(const QString &uid);

    /// The node under the database root that holds the records of this class.
    static QString remoteObjectClassName() { return QStringLiteral("user"); }
    static AppUser initWithUid(const QString &uid) { return AppUser(uid); }
    /// A record read from the database: `uid` from its key, "twitterId" and "date" as stored.
    static AppUser initWithRemoteDatabaseObject(const QVariantMap &object, const QString &objectId);

    /// "uid" when set, "twitterId" when set, and always "date": `date`, or now when it is unset, in whole
    /// milliseconds since 1970 as a floating-point number.
    QVariantMap toDictionary() const;
    /// What is written under "user/<uid>": `toDictionary` without "uid".
    QVariantMap toRemoteDatabaseObject() const;
    /// Merges a stored record into this one; true when this one differs from it and must be written back.
    /// A different key counts only when this record is the manager's current user. A stored "twitterId"
    /// that is missing or differs counts when this record has its own (which is kept); without one the
    /// stored one is taken over.
    bool updateWithRemoteDatabaseObject(const QVariantMap &object, const QString &objectId);
    /// Whether this object is the manager's current user (the same object, not an equal one).
    bool isLoggedUser() const;

    const QString &uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }
    const std::optional<QString> &facebookId() const { return m_facebookId; }
    const std::optional<QString> &instagramId() const { return m_instagramId; }
    const std::optional<QString> &twitterId() const { return m_twitterId; }
    void setTwitterId(std::optional<QString> twitterId) { m_twitterId = std::move(twitterId); }
    /// Unset on the current user; a record read from the database carries the stored value as it is.
    const QVariant &date() const { return m_date; }
    void setDate(const QVariant &date) { m_date = date; }

private:
    QString m_uid;
    std::optional<QString> m_facebookId;
    std::optional<QString> m_instagramId;
    std::optional<QString> m_twitterId;
    QVariant m_date;
};

/// One consent to the terms of service, kept under "userConsent/<new key>".
class AppUserConsent
{
public:
    /// The date is the time of creation.
    AppUserConsent(QString uid, QString appId, QString appVersion, std::optional<QString> language,
                   QString documentsVersion);

    static QString remoteObjectClassName() { return QStringLiteral("userConsent"); }

    /// "uid", "appId", "appVersion", "language" (null when the device lists no language),
    /// "documentsVersion" and "date" (whole milliseconds since 1970).
    QVariantMap toRemoteDatabaseObject() const;

    const QString &uid() const { return m_uid; }
    const QString &appId() const { return m_appId; }
    const QString &appVersion() const { return m_appVersion; }
    const std::optional<QString> &language() const { return m_language; }
    const QString &documentsVersion() const { return m_documentsVersion; }
    const QDateTime &date() const { return m_date; }

private:
    QString m_uid;
    QString m_appId;
    QString m_appVersion;
    std::optional<QString> m_language;
    QString m_documentsVersion;
    QDateTime m_date;
};

} // namespace velmorant
