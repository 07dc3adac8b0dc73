#pragma once

#include "core/app_store/app_store_version_check.h"
#include "core/utils/time_limited_runner.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace velmorant {

/// The newer twin of Utils. It shares Utils' implementation and adds what only the newer callers use:
/// the optional-value persistent write, the store page of the current app and the maker's legal pages.
/// The time-limited calls and the App Store version check keep their state in their own classes;
/// these names forward to them.
class UtilsSwift
{
public:
    /// The shared instance, made on first use.
    static UtilsSwift &shared();

    /// Stores the value under the key (no value removes the key), then synchronises.
    static void setPersistentVariable(const QString &key, const std::optional<QVariant> &value);
    static std::optional<QString> getLocalizedStringOfDefaultLanguage(const QString &key);
    static std::optional<QString>
    getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(const QStringList &keys);
    static QString appVersion();
    static std::optional<QString> appInternalId();

    /// The store's web page of the current app's product. The desktop has no store app for the phone
    /// store's own scheme, so the page is the one a browser opens; the screens open it with
    /// openPageForUser, which says in the window when nothing opens it.
    static QUrl appStorePageURL();
    /// The maker's terms of service: "<site>tos", or "<site><name>-tos" for a name.
    static QUrl termsOfServiceURL(const QString &name);
    /// The maker's privacy policy: "<site>pp", or "<site><name>-pp" for a name.
    static QUrl privacyPolicyURL(const QString &name);

    using AsyncWithTimeoutError = velmorant::AsyncWithTimeoutError;
    static void asyncWithTimeout(TimeLimitedRunner::Operation operation, double period,
                                 TimeLimitedRunner::Completion completion)
    {
        TimeLimitedRunner::shared().asyncWithTimeout(std::move(operation), period, std::move(completion));
    }
    static void checkAppStoreLatestVersion() { AppStoreVersionCheck::checkAppStoreLatestVersion(); }
    static void setAppStoreLocale(const std::optional<QLocale> &locale)
    {
        AppStoreVersionCheck::setAppStoreLocale(locale);
    }
    static std::optional<QLocale> appStoreLocale() { return AppStoreVersionCheck::appStoreLocale(); }
    static void requestAppStoreLatestVersion(const std::optional<QString> &regionCode,
                                             AppStoreVersionCheck::LookupCompletion completion)
    {
        AppStoreVersionCheck::requestAppStoreLatestVersion(regionCode, std::move(completion));
    }
    /// The ids of the time-limited calls not yet resolved.
    QList<QUuid> isAsyncWithTimeoutCompleted() const
    {
        return TimeLimitedRunner::shared().isAsyncWithTimeoutCompleted();
    }

private:
    UtilsSwift() = default;
};

} // namespace velmorant
