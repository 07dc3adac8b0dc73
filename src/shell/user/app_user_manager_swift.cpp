/*
 * Builds the support mail. When a user with a key is signed in, it first stores a support-request
 * record under a newly generated database key. Once that write completes, it opens the mail with
 * the key as a reference, or without one if the write failed. `supportEmailContext` gathers what
 * the mail names: the app's name and platform, the app version, the first preferred language and
 * the OS version. Without a user, key or generated key, the mail opens at once with no record.
 */
#include "app_user_manager_swift.h"

#include "core/backend/remote_database_helper.h"
#include "core/support/app_user_email_to_support.h"
#include "core/utils/utils.h"
#include "platform/backend/database_reference.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/localization.h"
#include "shell/catalogue/app_manager.h"

#include <QSysInfo>

namespace velmorant {

AppUserManagerSwift &AppUserManagerSwift::shared()
{
    static AppUserManagerSwift instance;
    return instance;
}

SupportEmailContext AppUserManagerSwift::supportEmailContext()
{
    SupportEmailContext context;
    // Without a current app, name and platform keep their default values.
    if (const std::shared_ptr<App> app = AppManager::shared().currentApp()) {
        context.appName = app->name();
        context.platform = app->platform();
    }
    context.appVersion = Utils::appVersion();
    const QStringList languages = platform::Localization::preferredLanguages();
    // An empty list of languages gives an empty string here, not an absent value.
    context.language = languages.isEmpty() ? QString() : languages.first();
    context.systemVersion = QSysInfo::productVersion();
    return context;
}

void AppUserManagerSwift::sendEmailToSupport(platform::UrlOpener::Outcome outcome)
{
    const SupportEmailContext context = supportEmailContext();
    const std::shared_ptr<AppUser> user = loggedInUser();
    // No user, or one without a key: nothing is stored and the mail has no reference.
    if (!user || user->uid().isEmpty()) {
        EmailHelper::sendSupportEmail(context, std::nullopt, std::move(outcome));
        return;
    }
    const platform::DatabaseReference node = RemoteDatabaseHelper::sharedInstance()
                                                 .ref()
                                                 .child(AppUserEmailToSupport::remoteObjectClassName())
                                                 .childByAutoId();
    // The key is generated on the client before any write.
    const QString key = node.key();
    // An empty generated key means no reference can be given, so the mail opens without a record.
    if (key.isEmpty()) {
        EmailHelper::sendSupportEmail(context, std::nullopt, std::move(outcome));
        return;
    }
    AppUserEmailToSupport record;
    record.uid = user->uid();
    // The current app's id, or the manager's current id when no app object is loaded.
    record.appId = AppManager::shared().currentApp() ? AppManager::shared().currentApp()->appId()
                                                     : AppManager::shared().currentAppId();
    record.appVersion = context.appVersion;
    record.language = context.language;
    record.systemVersion = context.systemVersion;
    // The client's time is stored as "date" and the server's write time as "timestamp".
    record.date = platform::Scheduler::shared().now();
    QVariantMap value = record.toDictionary();
    value.insert(QStringLiteral("timestamp"), platform::ServerValue::timestamp());
    node.setValue(value, [context, key, outcome = std::move(outcome)](platform::OptionalError error) {
        // On success the reference is the key with a leading space; after a failure it is absent.
        EmailHelper::sendSupportEmail(context, error ? std::nullopt : std::optional(u' ' + key), outcome);
    });
}

} // namespace velmorant
