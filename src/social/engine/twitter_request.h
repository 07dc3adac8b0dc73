#pragma once

#include "social/model/entity.h"

#include <QMap>
#include <QString>
#include <optional>

namespace velmorant {

/// One page asked for by a download: its type (also the index of its rate-limit slot), the stored row and
/// the id it concerns, and the paging parameters of a later page (none for a first page). A value: every
/// page is a request of its own, copied freely between the queues of a download.
class TwitterRequest
{
public:
    /// The request types; each has its query name, its rate-limit slot and its paging.
    enum Type : qint32 {
        referenceProfile = 0, // the user's own profile
        referenceProfileTimeline = 1, // a user's tweets, by "max_id"
        retweetedTweets = 2, // the user's tweets that others retweeted, by "max_id"
        retweets = 3, // the retweets of one tweet (objectID)
        mentions = 4, // the mentions of the user, by "max_id"
        userRelationship = 5, // friendships of up to 100 comma-joined users (objectID)
        followers = 6, // follower ids, by "cursor"
        following = 7, // followed ids, by "cursor"
    };
    static constexpr int typeCount = 8;
    using Parameters = QMap<QString, QString>;

    TwitterRequest() = default;
    TwitterRequest(qint32 type, std::optional<RowId> managedObject = std::nullopt,
                   std::optional<QString> objectID = std::nullopt);
    /// The request for the next page of the same query.
    TwitterRequest nextPage(Parameters paginationParameters) const;

    /// The query name errors and rate-limit events carry ("Followers", ...); empty for an unknown type.
    static QString queryName(qint32 type);
    QString queryName() const { return queryName(type); }
    bool isFirstPage() const { return !paginationParameters; }

    qint32 type = referenceProfile;
    std::optional<RowId> managedObject;
    std::optional<QString> objectID;
    std::optional<Parameters> paginationParameters;
    /// The download the request belongs to; the engine stamps it when the request is started.
    quint64 downloadNumber = 0;
};

} // namespace velmorant
