#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace velmorant {

/// One request to support, kept under "emailToSupport/<new key>" before the mail opens; its key travels
/// in the mail's subject.
struct AppUserEmailToSupport
{
    QString uid;
    QString appId;
    QString appVersion;
    /// The device's first preferred language, or empty.
    QString language;
    QString systemVersion;
    QDateTime date;

    static QString remoteObjectClassName() { return QStringLiteral("emailToSupport"); }
    /// The texts as they are and "date" in whole milliseconds since 1970, as a double.
    QVariantMap toDictionary() const;
};

} // namespace velmorant
