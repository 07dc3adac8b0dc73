/*
 * Fetches profile pictures and refreshes profile data. A Twitter picture comes from a chain of
 * attempts: size-variant addresses derived from the stored picture address are downloaded one at a
 * time, and each failure first tries the PNG cached under the profile's numeric id, may then
 * refresh the profile's data once and restart, and finally tries a remotely configured default
 * address. Each downloaded picture is written to the cache before the caller hears of it, and
 * cache reads and writes run off the main thread and answer on the main queue. Full data comes
 * from a user request and is saved through the store's writer. The file also finds tweets two
 * profiles share and classifies account errors.
 */
#include "profile_operations.h"

#include "core/config/remote_configuration.h"
#include "core/images/image_helper.h"
#include "core/utils/file_helper.h"
#include "core/utils/platform_kind.h"
#include "core/utils/utils.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "platform/twitterkit/twitter_user.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_manager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

namespace velmorant {

namespace {
using platform::Image;
using platform::OptionalError;

// One picture size the suffix replacement yields; FullSize marks the address without a size
// suffix.
struct Variant
{
    qint64 size;
    QString replacement; // of the address's last "."
};

const QList<Variant> &variants()
{
    // Table order matters: twitterPictureCandidates walks it in this order and prepends or appends
    // each entry.
    static const QList<Variant> list {{ProfileOperations::FullSize, QStringLiteral(".")},
                                      {400, QStringLiteral("_400x400.")},
                                      {128, QStringLiteral("_reasonably_small.")},
                                      {73, QStringLiteral("_bigger.")}};
    return list;
}

// Five minutes in milliseconds; a failed download refreshes the profile's data only when its data
// were converted longer ago than this.
constexpr qint64 RefreshAgeMs = 300 * 1000;

QString picturesFolder()
{
    const QString cache = FileHelper::shared().applicationCachePath();
    // With no cache path the folder is empty, so no cache file is named: reads then answer nothing
    // and writes are skipped.
    return cache.isEmpty() ? QString() : cache + QLatin1Char('/') + ProfileOperations::PicturesFolderName;
}

QString fallbackAddress()
{
    const std::optional<platform::RemoteConfigValue> value = TwitterManager::configuration()->value(
        RemoteConfiguration::Facade::older, QStringLiteral("profileDefaultPictureUrl"));
    // A missing configuration value gives an empty address.
    return value ? value->stringValue() : QString();
}

/// The cached picture, read and decoded off the main thread; answers on the main queue.
void readCachedPicture(const QString &file, std::function<void(std::optional<Image>)> answer)
{
    if (file.isEmpty()) {
        // Answers through the main queue even here, so the caller is always answered later and
        // never from inside this call.
        platform::MainQueue::async([answer] { answer(std::nullopt); });
        return;
    }
    platform::DispatchQueue::runInBackground([file, answer] {
        QImage image;
        std::optional<Image> cached;
        // A missing file and a file that fails to decode as PNG both answer nothing.
        if (QFile::exists(file) && image.load(file, "PNG"))
            cached = Image(image);
        platform::MainQueue::async([cached, answer] { answer(cached); });
    });
}

/// Replaces the cached file with the picture's PNG, off the main thread, then answers on the main queue.
void writeCachedPicture(const QString &file, const Image &image, std::function<void()> done)
{
    platform::DispatchQueue::runInBackground([file, image, done] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Writes only when there is a file name, a bitmap and a successful PNG encoding; `done`
        // runs on the main queue in every case.
        if (!file.isEmpty() && image.hasBitmap() && image.uprightBitmap().save(&buffer, "PNG"))
            platform::AppFolders::writePrivateFile(file, png);
        platform::MainQueue::async(done);
    });
}

/// The profile as the main thread's context holds it now, or the given one when it is not stored.
Profile current(const Profile &profile)
{
    std::optional<Profile> stored;
    // The read's error is ignored; a failed read, like a profile with no row, falls back to the
    // given value.
    DatabaseHelper::readWithBlock(
        [&](StoreContext &context) { stored = Profile::find(context, profile.profileID); });
    return stored.value_or(profile);
}
} // namespace

QString ProfileOperations::pictureCacheFile(const QString &profileID)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Only all-digit ids get a cache file, so the file name is digits plus ".png"; an empty id
    // gets none.
    if (!digits.match(profileID).hasMatch())
        return {};
    const QString folder = picturesFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + profileID + QStringLiteral(".png");
}

QStringList ProfileOperations::twitterPictureCandidates(const QString &address, qint64 size)
{
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    // An empty or dotless address yields no candidates.
    if (address.isEmpty() || dot < 0)
        return {};
    QStringList list;
    for (const Variant &variant : variants()) {
        // For "a/p.jpg" the dot is at index 3, and the "_400x400." entry gives "a/p_400x400.jpg".
        const QString candidate = address.left(dot) + variant.replacement + address.mid(dot + 1);
        // Each variant at least as large as `size`, other than the 73 one, is prepended, so those
        // end up in reverse table order ahead of the rest; smaller ones and the 73 one are
        // appended in table order. With size 100, the 128 variant comes before the 400 one, and
        // the 73 one follows both.
        if (variant.size < size || variant.size == 73)
            list.append(candidate);
        else
            list.prepend(candidate);
    }
    return list;
}

void ProfileOperations::getPictureWithPlatform(const Profile &profile, qint32 platform, const QSizeF &size,
                                               PictureCompletion completionHandler)
{
    if (platform == qint32(Platform::twitter)) {
        // Uses the larger side as the wanted size, with no candidate list yet and the data check
        // on.
        getTwitterPictureWithSizeDimesion(profile, qint64(qMax(size.width(), size.height())), std::nullopt,
                                          true, std::move(completionHandler));
        return;
    }
    // Other platforms prefer the full address and fall back to the mini one, with no cache and no
    // retries.
    const QString address = !profile.pictureUrl.value_or(QString()).isEmpty()
        ? *profile.pictureUrl
        : profile.pictureMiniUrl.value_or(QString());
    if (address.isEmpty()) {
        completionHandler(std::nullopt, std::nullopt);
        return;
    }
    ImageHelper::sharedInstance().downloadWithURL(
        address,
        [completionHandler = std::move(completionHandler)](std::optional<Image> image, OptionalError error) {
            // On error, any image is dropped so the caller gets either an image or an error.
            completionHandler(error ? std::nullopt : std::move(image), error);
        });
}

void ProfileOperations::getTwitterPictureWithSizeDimesion(const Profile &profile, qint64 size,
                                                          std::optional<QStringList> sourceUrls,
                                                          bool isDataCheckNeeded,
                                                          PictureCompletion completionHandler)
{
    const QString folder = picturesFolder();
    // mkdir creates only the last level, so the cache path itself must already exist.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkdir(folder);
    const QString file = pictureCacheFile(profile.profileID);

    // The rest of the steps, once the switch's cached answer is ruled out.
    const auto tryNext = [=]() {
        // A null list means a first pass that builds the candidates; later passes carry the
        // candidates still untried.
        std::optional<QStringList> list = sourceUrls;
        bool refresh = false;
        QString address;
        if (!list) {
            // A refresh is only armed on a first pass with the data check on, and never for a
            // profile with no lastUpdateDate.
            refresh = isDataCheckNeeded && profile.lastUpdateDate
                && *profile.lastUpdateDate < storeNow() - RefreshAgeMs;
            const QString mini = profile.pictureMiniUrl.value_or(QString());
            const QString base = !mini.isEmpty()
                ? QString(mini).replace(QLatin1String("_reasonably_small."), QLatin1String("."))
                : profile.pictureUrl.value_or(QString());
            if (!base.isEmpty() && base.contains(QLatin1Char('.')))
                list = twitterPictureCandidates(base, size);
        }
        if (list && !list->isEmpty()) {
            // Takes the first candidate and keeps the rest; after the last candidate fails, the
            // list is empty but not null, so the next pass goes to the fallback.
            address = list->takeFirst();
        } else {
            // A null list marks the fallback attempt as the last one in the chain.
            address = fallbackAddress();
            list = std::nullopt;
        }
        ImageHelper::sharedInstance().downloadWithURL(
            address, [=](std::optional<Image> image, OptionalError error) {
                if (image) {
                    // Any downloaded picture, the fallback one included, replaces the profile's
                    // cached file before the caller is answered.
                    writeCachedPicture(file, *image, [=] { completionHandler(image, error); });
                    return;
                }
                if (!list) {
                    // The fallback attempt failed, so the chain ends with its error.
                    completionHandler(std::nullopt, error);
                    return;
                }
                // Before trying the next candidate, a cached copy answers the call with no error.
                readCachedPicture(file, [=](std::optional<Image> cached) {
                    if (cached)
                        return completionHandler(cached, std::nullopt);
                    if (refresh) {
                        // Refreshes at most once per chain: the restart re-reads the stored
                        // profile and turns the data check off, and the refresh's own error is
                        // ignored.
                        getFullDataWithPlatform(profile, qint32(Platform::twitter), [=](OptionalError) {
                            getTwitterPictureWithSizeDimesion(current(profile), size, std::nullopt, false,
                                                              completionHandler);
                        });
                        return;
                    }
                    // Moves on to the remaining candidates with the same profile.
                    getTwitterPictureWithSizeDimesion(profile, size, list, false, completionHandler);
                });
            });
    };

    // When the flag is false, downloads are tried first; when it is true, the cache is read first
    // and downloads follow only if the cache has nothing.
    if (!TwitterManager::isTwitterAPINotAvailable()) {
        tryNext();
        return;
    }
    readCachedPicture(file, [=](std::optional<Image> cached) {
        if (cached)
            completionHandler(cached, std::nullopt);
        else
            tryNext();
    });
}

void ProfileOperations::getFullDataWithPlatform(const Profile &profile, qint32 platform,
                                                Completion completionHandler)
{
    // Other platforms complete with no error and no request.
    if (platform != qint32(Platform::twitter))
        return completionHandler(std::nullopt);
    if (profile.profileID.isEmpty())
        return completionHandler(Utils::errorWithMessage(QString()));
    if (TwitterManager::isTwitterAPINotAvailable())
        return completionHandler(std::nullopt);
    const QString profileID = profile.profileID;
    TwitterManager::sendTwitterRequestWithMethod(
        QStringLiteral("GET"), platform::TwitterKit::shared().restAddress(UserShowPath),
        {{QStringLiteral("user_id"), profileID}},
        [profileID, completionHandler](const std::optional<platform::HttpUrlResponse> &,
                                       const QByteArray &data, OptionalError error) {
            // An empty body with no error completes as a success with nothing saved.
            if (error || data.isEmpty())
                return completionHandler(error);
            if (OptionalError parse = platform::jsonParseError(data))
                return completionHandler(parse);
            const QJsonObject object = QJsonDocument::fromJson(data).object();
            const std::optional<platform::TwitterUser> user = platform::TwitterUser::fromJSON(object);
            if (!user)
                return completionHandler(platform::Error {platform::TwitterKitJSONErrorDomain,
                                                          -1,
                                                          QStringLiteral("The user answer has no user."),
                                                          {}});
            // Saved through the store's writer; the main thread never waits for it.
            DatabaseHelper::saveWithBlock(
                [profileID, user = *user, object](StoreContext &context) {
                    // Finding or creating by key keeps a second row from appearing for the account
                    // before the answer is applied.
                    Profile stored = Profile::findOrCreateEntityInContext(context, profileID);
                    TwitterManager::updateProfile(stored, user, object, false, context);
                },
                [completionHandler](bool, OptionalError saveError) { completionHandler(saveError); });
        });
}

void ProfileOperations::getElementsInCommonWithProfile(const Profile &profile, const Profile &other, qint32,
                                                       ElementsCompletion completionHandler)
{
    QList<ContentItem> items;
    const OptionalError error = DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // ?1 is `profile` and ?2 is `other`. A tweet qualifies when `other` wrote it, is its
        // target or is tagged in it, and `profile` wrote it, liked it, reacted to it, tagged
        // someone in it, shared it, or has a comment on it in `commented`. `commented` holds the
        // comments `profile` wrote or liked, plus the parents of those comments. Newest come
        // first, with ties broken by descending id.
        const QList<RowId> rows = context.fetch(
            R"(WITH own(id) AS (SELECT id FROM comment WHERE actor = ?1
                                UNION SELECT comment FROM comment_like WHERE profile = ?1),
                    commented(id) AS (SELECT id FROM own
                                      UNION SELECT c.parent FROM comment c JOIN own ON c.id = own.id
                                      WHERE c.parent IS NOT NULL)
               SELECT ci.id FROM content_item ci
               WHERE (ci.actor = ?2 OR ci.target = ?2
                      OR EXISTS (SELECT 1 FROM tag t WHERE t.object = ci.id AND t.profile = ?2))
                 AND (ci.actor = ?1
                      OR EXISTS (SELECT 1 FROM content_item_like l WHERE l.content_item = ci.id AND l.profile = ?1)
                      OR EXISTS (SELECT 1 FROM reaction r WHERE r.object = ci.id AND r.actor = ?1)
                      OR EXISTS (SELECT 1 FROM tag t WHERE t.object = ci.id AND t.actor = ?1)
                      OR EXISTS (SELECT 1 FROM comment c WHERE c.object = ci.id AND c.id IN (SELECT id FROM commented))
                      OR EXISTS (SELECT 1 FROM content_item s WHERE s.shared_source = ci.id AND s.actor = ?1))
               ORDER BY ci.created_date DESC, ci.id DESC)",
            [](const platform::Statement &row) { return row.column<RowId>(0); }, profile.rowId, other.rowId);
        // Rows that ContentItem::fetch cannot load are skipped.
        for (const RowId row : rows) {
            if (std::optional<ContentItem> item = ContentItem::fetch(context, row))
                items.append(std::move(*item));
        }
    });
    // A read error discards any items gathered and passes only the error.
    if (error)
        completionHandler(std::nullopt, error);
    else
        completionHandler(items, std::nullopt);
}

ProfileOperations::AccountState ProfileOperations::accountState(const platform::OptionalError &error)
{
    if (!error)
        return AccountState::available;
    // An error with no status entry reads as 0 and so counts as available.
    const int status = error->userInfo.value(platform::TwitterKitStatusCodeKey).toInt();
    if (status == 404)
        return AccountState::deleted;
    // Only a 403 in the API error domain with code 63 means suspended; any other error counts as
    // available.
    if (status == 403 && error->domain == platform::TwitterKitAPIErrorDomain && error->code == 63)
        return AccountState::suspended;
    return AccountState::available;
}

} // namespace velmorant
