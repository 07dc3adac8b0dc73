/*
 * Builds the list of share-sheet activity types that a publication leaves out, and lets a
 * publication take some of them back. excludedActivityTypes starts from the fixed list of
 * publicationExclusions and drops every entry that the allowed list names, keeping the order of
 * the rest.
 */
#include "share_activities.h"

namespace velmorant::activity_type {

QStringList publicationExclusions()
{
    return {addToReadingList,
            airDrop,
            assignToContact,
            copyToPasteboard,
            mail,
            message,
            openInIBooks,
            postToFacebook,
            postToFlickr,
            postToTencentWeibo,
            postToTwitter,
            postToVimeo,
            postToWeibo,
            print,
            saveToCameraRoll,
            QStringLiteral("com.apple.mobilenotes.SharingExtension"),
            QStringLiteral("com.apple.reminders.sharingextension"),
            QStringLiteral("com.facebook.Messenger.ShareExtension"),
            QStringLiteral("com.google.Drive.ShareExtension")};
}

QStringList excludedActivityTypes(const std::optional<QStringList> &allowed)
{
    QStringList excluded = publicationExclusions();
    // With no allowed list every exclusion stays. Allowed names that are not in the list change
    // nothing.
    if (allowed)
        excluded.removeIf([&](const QString &type) { return allowed->contains(type); });
    return excluded;
}

} // namespace velmorant::activity_type
