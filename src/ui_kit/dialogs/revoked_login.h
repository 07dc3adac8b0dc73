#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

/// What both alert generations share about errors: the event parameters of an error dialog, and the
/// sign-out that follows an alert for a revoked login.
namespace error_alert {

/// "Code", "Description", "Failure reason" ("" when none) and "Source" ("" when none).
QVariantMap errorEventParameters(const platform::Error &error, const std::optional<QString> &source);

/// Twitter's code 89 and the HTTP status 401, by the code alone, in any domain.
bool isRevokedLogin(const platform::Error &error);

/// Starts a sign-out: signs out of Twitter through the shell's hook and forgets every open older dialog.
/// Only one runs at a time: false, and nothing happens, while one is pending (until the root is replaced).
bool beginSignOut();
/// Ends the pending sign-out: the main window's root becomes the initial screen of its storyboard.
void finishSignOut();
bool isSignOutPending();
void resetSignOutForTesting();

} // namespace error_alert
} // namespace velmorant
