/*
 * Builds requests, derives the request for a later page from an earlier one, and names each
 * request type for errors and rate-limit events; a request is a plain value, so each page is a
 * separate copy.
 */
#include "twitter_request.h"

namespace velmorant {

TwitterRequest::TwitterRequest(qint32 type, std::optional<RowId> managedObject,
                               std::optional<QString> objectID)
    : type(type)
    , managedObject(managedObject)
    , objectID(std::move(objectID))
{
}

TwitterRequest TwitterRequest::nextPage(Parameters parameters) const
{
    // The copy keeps the type, row, object id and download number, so the next page stays in the
    // same query and download; only the paging parameters change, which also makes isFirstPage
    // false.
    TwitterRequest next = *this;
    next.paginationParameters = std::move(parameters);
    return next;
}

QString TwitterRequest::queryName(qint32 type)
{
    switch (type) {
    case referenceProfile:
        return QStringLiteral("Reference profile");
    case referenceProfileTimeline:
        return QStringLiteral("Reference profile timeline");
    case retweetedTweets:
        return QStringLiteral("Retweeted tweets");
    case retweets:
        return QStringLiteral("Retweets");
    case mentions:
        return QStringLiteral("Mentions");
    case userRelationship:
        return QStringLiteral("User relationship");
    case followers:
        return QStringLiteral("Followers");
    case following:
        return QStringLiteral("Following");
    }
    // Any type outside the eight cases gives an empty name.
    return {};
}

} // namespace velmorant
