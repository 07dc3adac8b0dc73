/*
 * Fetches Twitter's friendship between two profiles and hands both follow flags to
 * RelationshipPairRefresh::save. The request goes through TwitterManager, and the answer is read
 * along relationship.source. Every path ends in the given completion.
 */
#include "twitter_relationship_refresh.h"

#include "core/utils/platform_kind.h"
#include "platform/twitterkit/twitter_json_reader.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/relationships/relationship_pair_refresh.h"
#include "twitter_manager.h"

#include <QJsonDocument>

namespace velmorant {

void TwitterRelationshipRefresh::updateRelationshipWithPlatform(const Profile &profile, qint32 platformValue,
                                                                const Profile &referenceProfile,
                                                                Completion completion)
{
    // Checked before anything is sent, so skipped profiles cost no request.
    if (platformValue != qint32(Platform::twitter) || profile.profileID.isEmpty()
        || TwitterManager::isTwitterAPINotAvailable()) {
        completion(std::nullopt);
        return;
    }
    // Taken before the request, so both stored edges carry the time the refresh began, not the
    // time the answer arrived.
    const DateMs date = storeNow();
    // The ids are copied, so the callback does not hold references to the profiles.
    const QString referenceID = referenceProfile.profileID;
    const QString profileID = profile.profileID;
    TwitterManager::sendTwitterRequestWithMethod(
        QStringLiteral("GET"), platform::TwitterKit::shared().restAddress(Path),
        {{QStringLiteral("source_id"), referenceID}, {QStringLiteral("target_id"), profileID}},
        [=](const std::optional<platform::HttpUrlResponse> &, const QByteArray &data,
            platform::OptionalError error) {
            // An empty body without an error completes without error and stores nothing.
            if (error || data.isEmpty()) {
                completion(error);
                return;
            }
            if (platform::OptionalError parse = platform::jsonParseError(data)) {
                completion(parse);
                return;
            }
            using Reader = platform::TwitterJSONReader;
            // A missing relationship or source object gives an empty object here, which then fails
            // the Boolean check below.
            const QJsonObject source = Reader::object(
                Reader::object(QJsonDocument::fromJson(data).object(), QLatin1StringView("relationship")),
                QLatin1StringView("source"));
            const std::optional<bool> following = Reader::boolean(source, QLatin1StringView("following"));
            const std::optional<bool> followedBy = Reader::boolean(source, QLatin1StringView("followed_by"));
            // Both flags must be present; a half answer stores neither edge.
            if (!following || !followedBy) {
                completion(platform::Error {platform::TwitterKitJSONErrorDomain,
                                            -1,
                                            QStringLiteral("The friendship answer lacks the relationship."),
                                            {}});
                return;
            }
            RelationshipPairRefresh::save(referenceID, profileID, *following, *followedBy, date, completion);
        });
}

} // namespace velmorant
