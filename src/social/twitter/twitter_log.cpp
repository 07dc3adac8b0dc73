/*
 * Defines the Twitter log category and writes one info line about a session: not signed in, the
 * handle, or the user id when the screen name is empty.
 */
#include "twitter_log.h"

namespace velmorant {

Q_LOGGING_CATEGORY(lcTwitter, "velmorant.twitter")

void logTwitterSession(const std::optional<platform::TwitterSession> &session)
{
    if (!session)
        qCInfo(lcTwitter, "Not signed in to Twitter");
    else if (!session->userName.isEmpty())
        qCInfo(lcTwitter, "Signed in to Twitter as @%s", qPrintable(session->userName));
    else // a session kept before the screen name was
        qCInfo(lcTwitter, "Signed in to Twitter as the user with id %s", qPrintable(session->userID));
}

} // namespace velmorant
