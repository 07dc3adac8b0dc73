#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmorant {

/// What a profile offers besides its stored attributes: its picture at a wanted size (from Twitter's
/// picture variants, kept on disk as "ProfilePictures/<id>.png" in the app's cache folder), a refresh of its
/// details through Twitter's user query, and the tweets that link it with another profile. The operations
/// take the profile as it is stored; they start on the main thread and complete there.
class ProfileOperations
{
public:
    using PictureCompletion
        = std::function<void(std::optional<platform::Image> image, platform::OptionalError error)>;
    using Completion = std::function<void(platform::OptionalError error)>;
    using ElementsCompletion
        = std::function<void(std::optional<QList<ContentItem>> items, platform::OptionalError error)>;

    static inline const QString UserShowPath = QStringLiteral("/1.1/users/show.json");
    static inline const QString PicturesFolderName = QStringLiteral("ProfilePictures");
    /// Twitter's full-size picture, as a size.
    static constexpr qint64 FullSize = 2147483646;

    /// `Profile.getPictureWithPlatform:size:completionHandler:`. Twitter: the picture of the larger side,
    /// as below. Other platforms: the stored address, downloaded unchanged; without one, no picture and no
    /// error.
    static void getPictureWithPlatform(const Profile &profile, qint32 platform, const QSizeF &size,
                                       PictureCompletion completionHandler);
    /// `Profile.getTwitterPictureWithSizeDimesion:sourceUrls:isDataCheckNeeded:completionHandler:`. Tries
    /// the variants once each, best fitting first; after a failed one the cached file answers; a profile
    /// older than 300 s with the data check on is refreshed once after its first failure and its new
    /// addresses tried; the remote "profileDefaultPictureUrl" comes last. A loaded picture replaces the
    /// cached file.
    static void getTwitterPictureWithSizeDimesion(const Profile &profile, qint64 size,
                                                  std::optional<QStringList> sourceUrls,
                                                  bool isDataCheckNeeded,
                                                  PictureCompletion completionHandler);
    /// `Profile.getFullDataWithPlatform:completionHandler:`: asks "/1.1/users/show.json" for the profile and
    /// saves the answer into it through the store's writer. Twitter's, the network's or the parse error
    /// reach the completion unchanged (see accountState); a profile without id gets the message error with
    /// an empty message.
    static void getFullDataWithPlatform(const Profile &profile, qint32 platform,
                                        Completion completionHandler);
    /// `Profile.getElementsInCommonWithProfile:platform:completionHandler:`: the tweets that `other` wrote,
    /// was addressed in or is mentioned in, and that this profile wrote, liked, reacted to, mentioned someone
    /// in, commented on or shared; newest first. Read in the main thread's context and completed before
    /// it returns.
    static void getElementsInCommonWithProfile(const Profile &profile, const Profile &other, qint32 platform,
                                               ElementsCompletion completionHandler);

    /// The cache file of a profile id. Only an id of digits alone names a file: any other id (none, a
    /// path, a name) gives an empty path, and nothing is cached for it.
    static QString pictureCacheFile(const QString &profileID);
    /// The addresses to try for a picture address and a wanted size, in order.
    static QStringList twitterPictureCandidates(const QString &address, qint64 size);

    /// What the details refresh's error says about the account.
    enum class AccountState { available, deleted, suspended };
    /// Deleted: the user query answered 404. Suspended: it answered 403 with Twitter's code 63.
    static AccountState accountState(const platform::OptionalError &error);
};

} // namespace velmorant
