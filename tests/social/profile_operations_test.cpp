/*
 * Tests ProfileOperations against a sandboxed Twitter client: the order of picture size variants,
 * caching a downloaded picture under the account's numeric id, serving or falling back to that
 * cache, the configured default picture, a single data refresh for a stale profile, the account
 * state shown by refresh errors, and finding the tweets that link two accounts. Each fixture test
 * signs in the sandbox demo account. picture() and refresh() start an asynchronous operation and
 * spin until its callback runs. The sandbox log shows which image addresses were requested and in
 * what order. FileHelper's shared state is reset around each test, so every test starts with an
 * empty picture cache.
 */
#include "core/utils/file_helper.h"
#include "core/utils/platform_kind.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/model/tag.h"
#include "social/profiles/profile_operations.h"
#include "twitter_client_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace velmorant;
using platform::Image;
using platform::OptionalError;

namespace {

// The platform as the qint32 value these operations take.
constexpr qint32 Twitter = qint32(Platform::twitter);

// Filled by the picture callback. `calls` counts how many times the callback ran, so picture() can
// require exactly one answer.
struct Picture
{
    bool done = false;
    int calls = 0;
    std::optional<Image> image;
    OptionalError error;
};

class ProfileOperationsTest : public test::TwitterClientTest
{
protected:
    void SetUp() override
    {
        // The reset runs before the base setup, so both the fixture and the test see a fresh
        // shared FileHelper and cache root.
        FileHelper::resetSharedForTesting();
        TwitterClientTest::SetUp();
        signInDemo();
        demoID = QString::number(sandbox->demoUserId());
    }

    void TearDown() override
    {
        TwitterClientTest::TearDown();
        FileHelper::resetSharedForTesting();
    }

    /// The address of one of the demo account's pictures on the picture host.
    QString pictureAddress(const QString &variant, qint64 userId = 0) const
    {
        // An id of 0 selects the signed-in demo account.
        const qint64 id = userId ? userId : sandbox->demoUserId();
        return QStringLiteral("%1/profile_images/%2/%3%4.jpg")
            .arg(sandbox->baseUrl(sandbox::Host::Images).toString())
            .arg(id)
            .arg(sandbox->world().user(id)->pictureStem, variant);
    }

    // Asks for a picture of the given wanted size and waits for the answer. The state sits in a
    // shared_ptr copied into the callback, so a callback that arrives after a failed spin still
    // writes to live memory.
    Picture picture(const Profile &profile, qint64 size, bool dataCheck = true)
    {
        auto result = std::make_shared<Picture>();
        ProfileOperations::getTwitterPictureWithSizeDimesion(
            profile, size, std::nullopt, dataCheck,
            [result](std::optional<Image> image, OptionalError error) {
                ++result->calls;
                result->done = true;
                result->image = std::move(image);
                result->error = std::move(error);
            });
        EXPECT_TRUE(spin([&] { return result->done; }));
        EXPECT_EQ(result->calls, 1);
        return *result;
    }

    // Runs the full data refresh for the profile and returns its error, which is empty on success.
    OptionalError refresh(const Profile &profile)
    {
        bool done = false;
        OptionalError result;
        ProfileOperations::getFullDataWithPlatform(profile, Twitter, [&](OptionalError error) {
            result = std::move(error);
            done = true;
        });
        EXPECT_TRUE(spin([&] { return done; }));
        return result;
    }

    // The last path segment of every request to the image host, in request order. This shows which
    // variant files were fetched.
    QStringList picturePaths() const
    {
        QStringList paths;
        for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
            if (entry.host == sandbox::Host::Images)
                paths.append(entry.path.section(QLatin1Char('/'), -1));
        }
        return paths;
    }

    static QStringList filesUnder(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    QString demoID;
};

TEST(ProfilePictureNames, VariantsComeBestFittingFirstAndOnlyDigitIdsNameACacheFile)
{
    const QString a = "https://pbs/abc.jpg";
    // For 200 the 400x400 variant comes first, then the original, then the smaller ones. For 50
    // the reasonably_small variant leads, and for 1000 the original does.
    EXPECT_EQ(ProfileOperations::twitterPictureCandidates(a, 200),
              QStringList({"https://pbs/abc_400x400.jpg", "https://pbs/abc.jpg",
                           "https://pbs/abc_reasonably_small.jpg", "https://pbs/abc_bigger.jpg"}));
    EXPECT_EQ(ProfileOperations::twitterPictureCandidates(a, 50),
              QStringList({"https://pbs/abc_reasonably_small.jpg", "https://pbs/abc_400x400.jpg",
                           "https://pbs/abc.jpg", "https://pbs/abc_bigger.jpg"}));
    EXPECT_EQ(ProfileOperations::twitterPictureCandidates(a, 1000).first(), "https://pbs/abc.jpg");
    // A URL with no dot gives no candidates at all.
    EXPECT_TRUE(ProfileOperations::twitterPictureCandidates("no-dot", 200).isEmpty());

    FileHelper::resetSharedForTesting();
    EXPECT_TRUE(ProfileOperations::pictureCacheFile("123").endsWith("-Cache/ProfilePictures/123.png"));
    // Each id is empty or holds a non-digit, so none of them names a cache file.
    for (const QString id : {"", "../x", "12a", "-1", "1/2", " 12"})
        EXPECT_TRUE(ProfileOperations::pictureCacheFile(id).isEmpty()) << id.toStdString();
    FileHelper::resetSharedForTesting();
}

TEST_F(ProfileOperationsTest, APictureIsCachedOnceUnderItsIdAndServedFromTheCacheAfter)
{
    Profile profile;
    profile.profileID = demoID;
    profile.pictureMiniUrl = pictureAddress("_reasonably_small");
    const Picture first = picture(profile, 200);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->bitmap().size(), QSize(400, 400)); // the 400 variant fits 200 best
    const QString file = ProfileOperations::pictureCacheFile(demoID);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(filesUnder(QFileInfo(file).path()), QStringList({file}));
    // A single image request: the first candidate was fetched and cached.
    EXPECT_EQ(picturePaths().size(), 1);

    // With Twitter switched off, the cached file answers and nothing is downloaded.
    setTwitterSwitchedOff(true);
    sandbox->log().clear();
    const Picture cached = picture(profile, 200);
    ASSERT_TRUE(cached.image);
    EXPECT_EQ(cached.image->bitmap().size(), QSize(400, 400));
    EXPECT_TRUE(picturePaths().isEmpty());

    // With the picture host gone, the first failed variant falls back to the cached file.
    setTwitterSwitchedOff(false);
    sandbox->stopListening(sandbox::Host::Images);
    // With the host down, a failed download answers from the cache and reports no error.
    const Picture offline = picture(profile, 200, false);
    ASSERT_TRUE(offline.image);
    EXPECT_FALSE(offline.error);
}

TEST_F(ProfileOperationsTest, AnIdOfAnyOtherFormWritesNothing)
{
    const QString cacheRoot = FileHelper::shared().applicationCachePath();
    // Ids that are not all digits still get the picture, but no file appears under the cache root.
    // The ../x case must not place x.png beside the cache folder either.
    for (const QString id : {"../x", ""}) {
        SCOPED_TRACE(id.toStdString());
        Profile profile;
        profile.profileID = id;
        profile.pictureMiniUrl = pictureAddress("_reasonably_small");
        EXPECT_TRUE(picture(profile, 50).image);
        EXPECT_TRUE(filesUnder(cacheRoot).isEmpty());
        EXPECT_FALSE(QFile::exists(cacheRoot + "/x.png"));
    }
}

TEST_F(ProfileOperationsTest, AnOldProfileIsRefreshedOnceAfterItsFirstFailureAndItsNewAddressesTried)
{
    write([&](StoreContext &context) {
        Profile stored = Profile::findOrCreateEntityInContext(context, demoID);
        stored.pictureMiniUrl
            = sandbox->baseUrl(sandbox::Host::Images).toString() + "/profile_images/1/gone.jpg";
        // The profile was last updated ten minutes ago, which lets a failed download trigger a
        // refresh of its data.
        stored.lastUpdateDate = storeNow() - 10 * 60 * 1000;
        stored.save(context);
    });
    std::optional<Profile> profile;
    read([&](StoreContext &context) { profile = Profile::find(context, demoID); });

    const Picture result = picture(*profile, 200);
    ASSERT_TRUE(result.image);
    // Exactly one user lookup: the refresh happens once, not once per failed variant.
    EXPECT_EQ(sandbox->log().count("/1\\.1/users/show\\.json"), 1);
    // One try of the old address; the refreshed addresses give the variant that fits 200 best.
    const QString stem = sandbox->world().user(sandbox->demoUserId())->pictureStem;
    EXPECT_EQ(picturePaths(), QStringList({"gone_400x400.jpg", stem + "_400x400.jpg"}));
    EXPECT_EQ(result.image->bitmap().size(), QSize(400, 400));
    EXPECT_TRUE(QFile::exists(ProfileOperations::pictureCacheFile(demoID)));
}

TEST_F(ProfileOperationsTest, AProfileWithoutAddressesGetsTheFallbackPictureCachedAsItsOwn)
{
    Profile profile;
    profile.profileID = "42";
    // The profile has no picture addresses, so the configured default address is downloaded and
    // cached under the profile's own id.
    config->set("profileDefaultPictureUrl", pictureAddress("_400x400"));
    const Picture fallback = picture(profile, 100);
    ASSERT_TRUE(fallback.image);
    EXPECT_EQ(fallback.image->bitmap().size(), QSize(400, 400));
    EXPECT_TRUE(QFile::exists(ProfileOperations::pictureCacheFile("42")));

    config->set("profileDefaultPictureUrl", pictureAddress("_missing"));
    profile.profileID = "43";
    const Picture failed = picture(profile, 100);
    EXPECT_FALSE(failed.image);
    ASSERT_TRUE(failed.error);
    // When the default address is missing too, the host's 404 comes back as the error code and
    // there is no image.
    EXPECT_EQ(failed.error->code, 404);
}

TEST_F(ProfileOperationsTest, TheDetailsRefreshSavesTheUserAndTellsDeletedAndSuspendedAccounts)
{
    Profile profile;
    profile.profileID = demoID;
    ASSERT_FALSE(refresh(profile));
    std::optional<Profile> stored;
    read([&](StoreContext &context) { stored = Profile::find(context, demoID); });
    ASSERT_TRUE(stored);
    // A successful refresh writes the user into the store, with the demo account's username and a
    // picture address.
    EXPECT_EQ(stored->username, "sandbox_demo");
    EXPECT_TRUE(stored->pictureUrl && stored->pictureUrl->endsWith(".jpg"));

    const qint64 deleted = sandbox->world().strangerId(1);
    const qint64 suspended = sandbox->world().strangerId(2);
    sandbox->world().setDeleted(deleted, true);
    sandbox->world().setSuspended(suspended, true);
    Profile gone;
    gone.profileID = QString::number(deleted);
    Profile banned;
    banned.profileID = QString::number(suspended);
    const OptionalError notFound = refresh(gone);
    const OptionalError suspendedError = refresh(banned);
    // The sandbox's errors for a deleted and a suspended account map to distinct account states.
    // Suspension carries code 63, and no error at all means available.
    EXPECT_EQ(ProfileOperations::accountState(notFound), ProfileOperations::AccountState::deleted);
    EXPECT_EQ(ProfileOperations::accountState(suspendedError), ProfileOperations::AccountState::suspended);
    EXPECT_EQ(suspendedError->code, 63);
    EXPECT_EQ(ProfileOperations::accountState(std::nullopt), ProfileOperations::AccountState::available);

    Profile anonymous;
    const OptionalError noID = refresh(anonymous);
    ASSERT_TRUE(noID);
    // A profile with no id fails at once with code 1 and an empty description.
    EXPECT_EQ(noID->code, 1);
    EXPECT_TRUE(noID->description.isEmpty());
}

TEST_F(ProfileOperationsTest, ElementsInCommonAreTheTweetsLinkingBothNewestFirst)
{
    std::optional<Profile> me, other, third;
    write([&](StoreContext &context) {
        me = Profile::findOrCreateEntityInContext(context, "1");
        other = Profile::findOrCreateEntityInContext(context, "2");
        third = Profile::findOrCreateEntityInContext(context, "3");
        const auto item = [&](const QString &id, RowId actor, DateMs created) {
            ContentItem tweet = ContentItem::findOrCreateEntityInContext(context, id);
            tweet.actor = actor;
            tweet.createdDate = created;
            tweet.save(context);
            return tweet.rowId;
        };
        // Creation times are chosen so that the expected order below follows them and not the
        // insertion order.
        const RowId liked = item("10", other->rowId, 1000); // other wrote, I liked
        context.execute("INSERT INTO content_item_like(content_item, profile, position) VALUES (?, ?, 0)",
                        liked, me->rowId);
        const RowId mention = item("11", me->rowId, 3000); // I wrote, mentioning other
        Tag tag;
        tag.object = mention;
        tag.actor = me->rowId;
        tag.profile = other->rowId;
        tag.save(context);
        // This tweet involves `other` alone, so it must not be listed.
        item("12", other->rowId, 2000); // other wrote, nothing of mine
        const RowId shared = item("13", other->rowId, 500); // other wrote, I retweeted
        ContentItem retweet = ContentItem::findOrCreateEntityInContext(context, "14");
        retweet.actor = me->rowId;
        retweet.sharedSource = shared;
        retweet.save(context);
        item("15", third->rowId, 4000);
    });
    const auto common = [](const Profile &a, const Profile &b) {
        QStringList ids;
        bool answered = false;
        ProfileOperations::getElementsInCommonWithProfile(
            a, b, Twitter, [&](std::optional<QList<ContentItem>> items, OptionalError error) {
                answered = true;
                EXPECT_FALSE(error);
                for (const ContentItem &item : items.value_or(QList<ContentItem>()))
                    ids.append(item.contentItemID);
            });
        EXPECT_TRUE(answered); // before returning
        return ids;
    };
    // The mention (3000), the liked tweet (1000) and the retweeted original (500), newest first.
    // The retweet "14" itself is not listed, only its source.
    EXPECT_EQ(common(*me, *other), QStringList({"11", "10", "13"}));
    // `third` only wrote a tweet that `me` never touched, so the two share nothing.
    EXPECT_TRUE(common(*me, *third).isEmpty());
}

} // namespace
