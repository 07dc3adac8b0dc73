#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace velmorant {

/// The first result of an App Store look-up: an object whose values are all texts ("version", ...).
using AppStoreLookupResult = QHash<QString, QString>;

/// The daily look-up of the newest version of the app published on the App Store
/// (`UtilsSwift.checkAppStoreLatestVersion` and its helpers). The newest version is kept in the persistent
/// variable "appLatestVersion", the time of the last answer in "appLatestVersionLastUpdate".
class AppStoreVersionCheck
{
public:
    using LookupCompletion = std::function<void(std::optional<AppStoreLookupResult>)>;

    /// Starts the look-up when it is due (no answer within the last 86400 s, or no version stored) and an
    /// App Store locale with a region is recorded; returns at once.
    static void checkAppStoreLatestVersion();

    /// Records the locale of the user's App Store; a different locale makes the next check due at once.
    static void setAppStoreLocale(const std::optional<QLocale> &locale);
    /// The recorded locale, or none (also when what is stored is not a well-formed locale identifier).
    static std::optional<QLocale> appStoreLocale();
    /// Records the store front's locale at start-up: the deployment's locale when it fixes one, otherwise
    /// the system locale when it names a region.
    static void recordAppStoreLocaleAtStartUp();

    /// Sends one look-up (with the region code when given, retried once without it when the answer has no
    /// result) and hands the first result, or nothing, to the completion on the main thread. An address
    /// that does not form a valid URL sends nothing and never completes.
    static void requestAppStoreLatestVersion(const std::optional<QString> &regionCode,
                                             LookupCompletion completion);
    /// The check's completion: stores the result's "version" as the newest version and now as the time of
    /// the last answer; nothing without a result.
    static void recordAppStoreLatestVersion(const std::optional<AppStoreLookupResult> &result);
};

} // namespace velmorant
