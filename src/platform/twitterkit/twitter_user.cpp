/*
 * Builds a TwitterUser from a user's JSON object through TwitterJSONReader. An object without a
 * readable id yields no user at all; any other missing or wrongly typed field falls back to a null
 * text or false.
 */
#include "twitter_user.h"

#include "twitter_id.h"
#include "twitter_json_reader.h"

namespace velmorant::platform {

std::optional<TwitterUser> TwitterUser::fromJSON(const QJsonObject &object)
{
    using R = TwitterJSONReader;
    const std::optional<QString> id = R::id(object);
    if (!id)
        return std::nullopt;
    TwitterUser user;
    user.userID = *id;
    user.name = R::string(object, QLatin1StringView("name")).value_or(QString());
    user.screenName = R::string(object, QLatin1StringView("screen_name")).value_or(QString());
    user.isProtected = R::boolean(object, QLatin1StringView("protected")).value_or(false);
    user.isVerified = R::boolean(object, QLatin1StringView("verified")).value_or(false);
    // The https address wins; the plain one is read only when the https field is absent or not a
    // string, and a null text is left when both are.
    user.profileImageURL
        = R::string(object, QLatin1StringView("profile_image_url_https"))
              .value_or(R::string(object, QLatin1StringView("profile_image_url")).value_or(QString()));
    // A null address gets no large variant. The replacement hits every "_normal." in the address,
    // so "abc_normal.jpg" becomes "abc_reasonably_small.jpg", and an address without it is copied
    // unchanged.
    if (!user.profileImageURL.isNull()) {
        user.profileImageLargeURL = user.profileImageURL;
        user.profileImageLargeURL.replace(QLatin1String("_normal."), QLatin1String("_reasonably_small."));
    }
    return user;
}

bool TwitterUser::hasMalformedID(const QJsonObject &object)
{
    return TwitterID::read(object).isMalformed();
}

} // namespace velmorant::platform
