#pragma once

#include "platform/twitterkit/twitter_session.h"

#include <QLoggingCategory>
#include <optional>

namespace velmorant {

/// The log of the app's Twitter client: who signs in, and what keeps a sign-in from happening.
Q_DECLARE_LOGGING_CATEGORY(lcTwitter)

/// Says who the session is of, by handle (never by token), or that nobody is signed in.
void logTwitterSession(const std::optional<platform::TwitterSession> &session);

} // namespace velmorant
