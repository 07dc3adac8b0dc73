#pragma once

#include "platform/foundation/error.h"
#include "storyboard_host.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace velmorant {

using platform::Error;
using platform::OptionalError;

/// The shared helpers of the older classes: persistent and global variables, localized texts, strings,
/// dates, JSON, bundle information, folders, store pages and the app's errors. Class operations only,
/// plus one shared instance that holds the process-wide global variables.
class Utils
{
public:
    static Utils &sharedInstance();

    // Global variables: kept for the life of the process only.
    static void setGlobalVariable(const QString &key, const QVariant &value); // invalid removes
    static QVariant getGlobalVariable(const QString &key);

    // Persistent variables: the standard user defaults, synchronised after every write.
    static void setPersistentVariable(const QString &key, const QVariant &value); // invalid removes
    static void setPersistentBoolVariable(const QString &key, bool value);
    static void setPersistentIntVariable(const QString &key, qint32 value);
    /// Takes a whole number and stores it as a float.
    static void setPersistentFloatVariable(const QString &key, qint32 value);
    static QVariant getPersistentVariable(const QString &key);
    static bool getPersistentBoolVariable(const QString &key);
    static qint32 getPersistentIntVariable(const QString &key);
    static float getPersistentFloatVariable(const QString &key);
    static void removePersistentVariable(const QString &key);

    // Localized texts of the table "Velmorant"; the key comes back when no text exists.
    static std::optional<QString> getLocalizedStringOfDefaultLanguage(const QString &key);
    static QString getLocalizedStringWithFallbackToDefaultLanguage(const QString &key);
    static std::optional<QString> getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(
        const QStringList &keys);
    /// The older lookup: "OverrideLocalizable", then the current language, then English, then the key.
    static QString getLocalizedString(const QString &key);
    static QString localizationNotNeeded(const QString &text) { return text; }

    // Strings, dates, numbers and JSON.
    static QString capitalizeFirstChar(const QString &text);
    static QString uncapitalizeString(const QString &text);
    static const QRegularExpression &getHashtagRegularExpression();
    static bool isCharacter(char16_t character, const QFont &font);
    /// Whole seconds since 1970, 64 bits wide so that it stays right after 2038.
    static qint64 unixTimeNow();
    static std::optional<QDateTime> dateFromString(const QString &text, const QString &format,
                                                   const QString &localeIdentifier);
    static std::optional<QDateTime> dateFromString(const QString &text, const QString &format);
    static QDateTime dateByAddingDays(int days, const QDateTime &date);
    static QDateTime dateToday();
    static int daysBetweenDate(const QDateTime &first, const QDateTime &second);
    static QString countdownStringFromTimeInterval(double seconds);
    /// The locale whose formats the user reads numbers and dates in: the system's, or, when the system has
    /// none chosen (C, POSIX), that of the app's language.
    static QLocale userLocale();
    /// A moment as every screen shows it: in the calendar's time zone, in the user's short date and short
    /// time styles ("12/15/26 3:30 PM").
    static QString shortDateTimeString(const QDateTime &date);
    static QString getPriceStringFromPrice(double price, const QString &localeIdentifier);
    static QColor colorFromHexString(const QString &text);
    static QString convertObjectToJson(const QVariant &object);
    template<typename T>
    static QList<QList<T>> splitArray(const QList<T> &list, qsizetype size);

    // Bundle, folders and store pages.
    static QString appId();
    static QString appVersion();
    static std::optional<QString> appLatestVersion();
    static std::optional<QString> appInternalId();
    static QUrl appStoreUrl();
    static QUrl appStoreTrackedUrl();
    /// Characters allowed in one URL query value: the query set without "&", "+", "=" and "?".
    static QByteArray URLQueryPartAllowedCharacterSet();
    static QString getDocumentsPath();
    static QString getApplicationSupportPath();
    static void deleteContentsOfDirectory(const QString &path);
    static void deleteAllAppFiles();
    /// Screens come from the screen layer through its installed StoryboardHost; none before it is there.
    static std::shared_ptr<uik::UIStoryboard> mainStoryboard();
    static std::shared_ptr<uik::UIViewController> iPhoneStoryboardInstantiateViewControllerWithIdentifier(
        const QString &identifier);
    static qint64 FacebookFanPageId();
    static QString FacebookFanPageName();

    // The app's errors (domain "com.kelvor").
    static Error errorWithMessage(const QString &message);
    static Error errorInternetConnectionTimeout();
    static Error errorAuthentication();
    static Error errorPermissions();
    static Error errorDatabase();
    static bool isNoInternetConnectionError(const Error &error);
    static bool isAuthenticationError(const Error &error);
    static bool isPermissionError(const Error &error);

    /// The process-wide global variables; callers using them from several threads go through this lock.
    QVariantMap globalVariables() const;

private:
    Utils() = default;
    mutable std::mutex m_mutex;
    QVariantMap m_globalVariables;
};

template<typename T>
QList<QList<T>> Utils::splitArray(const QList<T> &list, qsizetype size)
{
    QList<QList<T>> chunks;
    if (size <= 0)
        return chunks;
    for (qsizetype start = 0; start < list.size(); start += size)
        chunks.append(list.mid(start, size));
    return chunks;
}

} // namespace velmorant
