/*
 * Flattens a support request into the key–value map written to the remote database.
 */
#include "app_user_email_to_support.h"

#include "core/backend/remote_database_helper.h"

namespace velmorant {

QVariantMap AppUserEmailToSupport::toDictionary() const
{
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("appId"), appId},
            {QStringLiteral("appVersion"), appVersion},
            {QStringLiteral("language"), language},
            {QStringLiteral("systemVersion"), systemVersion},
            {QStringLiteral("date"), double(RemoteDatabaseHelper::convertDateToTimestamp(date))}};
}

} // namespace velmorant
