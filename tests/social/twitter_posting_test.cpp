/*
 * Tests posting, media upload, follow and unfollow through TwitterManagerSwift against the
 * sandbox, with the demo user signed in before each test. run starts an operation with a recording
 * completion, waits on the virtual clock until it fires, and requires exactly one call. The
 * sandbox's request log is then read back as the sequence of upload commands and status updates.
 * videoFile writes a video of a chosen size to the test home, and the size decides which upload
 * path the post takes.
 */
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/twitter/twitter_manager_swift.h"
#include "support/temp_home.h"
#include "twitter_client_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace velmorant;
using velmorant::test::spinOnVirtualTime;

namespace {

// What a completion saw: how often it ran, the last error, and whether it ran on the application's
// main thread.
struct Outcome
{
    bool done = false;
    int calls = 0;
    platform::OptionalError error;
    bool onMainThread = false;
};

class TwitterPostingTest : public test::TwitterClientTest
{
protected:
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
    }

    // Each call counts and overwrites the error, so run can detect a second call that a plain flag
    // would hide.
    TwitterManagerSwift::Completion recorder(const std::shared_ptr<Outcome> &outcome)
    {
        return [outcome](platform::OptionalError error) {
            ++outcome->calls;
            outcome->done = true;
            outcome->error = std::move(error);
            outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }

    /// Runs the operation until its completion, moving the virtual clock over processing waits.
    std::shared_ptr<Outcome> run(const std::function<void(TwitterManagerSwift::Completion)> &operation)
    {
        auto outcome = std::make_shared<Outcome>();
        operation(recorder(outcome));
        EXPECT_TRUE(spinOnVirtualTime(clock.clock(), [&] { return outcome->done; }));
        EXPECT_EQ(outcome->calls, 1);
        return outcome;
    }

    QUrl videoFile(qsizetype bytes)
    {
        // Zero bytes with a marker every 4093 bytes; the marker is its index truncated to char, so
        // offset 8186 holds 2.
        QByteArray video(bytes, '\0');
        for (qsizetype i = 0; i < video.size(); i += 4093)
            video[i] = char(i / 4093); // Base64 of this holds "+" and "/", which a form body would escape
        // The size is in the file name, so each size in a test writes its own file.
        const QString path = test::testHome() + QStringLiteral("/clip-%1.mp4").arg(bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(video);
        return QUrl::fromLocalFile(path);
    }

    // Consecutive repeats collapse, so INIT, APPEND, APPEND, APPEND, FINALIZE, STATUS, update
    // reads as five names; entries with no command, such as the simple photo upload, are skipped.
    QStringList commands() const
    {
        QStringList seen;
        for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
            const QString command = entry.path == "/1.1/statuses/update.json"
                ? QStringLiteral("update")
                : entry.notes.value("command").toString();
            if (!command.isEmpty() && (seen.isEmpty() || seen.last() != command))
                seen.append(command);
        }
        return seen;
    }

    qsizetype updates() const { return sandbox->log().count("/1.1/statuses/update.json"); }

    // Reads relationship.source.following from friendships/show; a missing field or unparsable
    // body reads as not following.
    bool friendshipFollowing(const QString &target)
    {
        bool done = false;
        bool following = false;
        TwitterManager::sendTwitterRequestWithMethod(
            "GET", kit->restAddress("/1.1/friendships/show.json"),
            {{"source_id", QString::number(sandbox->demoUserId())}, {"target_id", target}},
            [&](const std::optional<platform::HttpUrlResponse> &, const QByteArray &data,
                platform::OptionalError) {
                following = QJsonDocument::fromJson(data)
                                .object()["relationship"]
                                .toObject()["source"]
                                .toObject()["following"]
                                .toBool();
                done = true;
            });
        EXPECT_TRUE(spin([&] { return done; }));
        return following;
    }
};

// Up to 250 characters stay; 251 become 247 plus "...", which is again 250, and the count is in
// characters, so a four-unit thumb counts once.
TEST(TwitterPostingText, LongTextsAreCutToTwoHundredFiftyCharactersWithoutSplittingOne)
{
    const QString thumb = QStringLiteral("👍🏽"); // one character, four UTF-16 units
    struct Case
    {
        const char *name;
        QString text;
        QString posted;
    };
    const QList<Case> cases {
        {"250 characters stay", QString(250, 'a'), QString(250, 'a')},
        {"251 become 247 and the dots", QString(251, 'b'), QString(247, 'b') + "..."},
        {"characters, not units", thumb.repeated(250), thumb.repeated(250)},
        {"a cut between characters", thumb.repeated(251), thumb.repeated(247) + "..."},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TwitterManagerSwift::postedText(c.text), c.posted);
    }
    using Stage = TwitterManagerSwift::UploadStage;
    const QByteArray video(12'000'000, 'v');
    // Segments hold 5,000,000 bytes, so segment 2 of 12,000,000 is the last 2,000,000, and segment
    // 0 of exactly 5,000,000 is all of it.
    EXPECT_EQ(Stage::mediaChunk(video, 2).size(), 2'000'000);
    EXPECT_EQ(Stage::mediaChunk(QByteArray(5'000'000, 'v'), 0).size(), 5'000'000);
    // Segment 1 of 5,000,001 bytes is the single final byte, so media_data is the Base64 of "x"
    // and no raw media field is sent.
    const Stage append {Stage::Kind::append, {}, "77", 1, QByteArray(5'000'001, 'x')};
    EXPECT_EQ(append.parameters().value("media_data"), QByteArray("x").toBase64());
    EXPECT_FALSE(append.parameters().contains("media"));
}

TEST_F(TwitterPostingTest, VideosTakeTheDirectOrTheChunkedPathAndTheStatusFollowsProcessing)
{
    struct Case
    {
        qsizetype bytes;
        QString segmentField;
        QList<qint64> segments;
    };
    // 4,999,999 bytes go up in one raw media segment; from 5,000,000 up the segments are Base64 in
    // media_data, and 12,000,000 needs three.
    for (const Case &c : {Case {4'999'999, "media", {4'999'999}}, Case {5'000'000, "media_data", {5'000'000}},
                          Case {12'000'000, "media_data", {5'000'000, 5'000'000, 2'000'000}}}) {
        SCOPED_TRACE(c.bytes);
        sandbox->log().clear();
        const QUrl video = videoFile(c.bytes);
        const auto outcome = run([&](auto done) {
            TwitterManagerSwift::tweet(QStringLiteral("A clip of %1 bytes").arg(c.bytes), std::nullopt, video,
                                       done);
        });
        ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();

        QList<qint64> segments;
        for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
            EXPECT_EQ(entry.verdict, sandbox::SignatureVerdict::Valid);
            if (entry.notes.value("command") == "APPEND") {
                segments.append(entry.notes.value("segment_bytes").toLongLong());
                EXPECT_FALSE(entry.field(c.segmentField).isEmpty());
            }
            if (entry.notes.value("command") == "FINALIZE") {
                // A FINALIZE status of 201 means the sandbox found the segment sizes summing to
                // the whole file.
                EXPECT_EQ(entry.status, 201); // the server found the segments adding up
            }
        }
        EXPECT_EQ(segments, c.segments);
        // Posted once, after STATUS reported the processing done.
        EXPECT_EQ(commands(), QStringList({"INIT", "APPEND", "FINALIZE", "STATUS", "update"}));
        EXPECT_EQ(updates(), 1);
        EXPECT_EQ(sandbox->log().last().status, 200);
        EXPECT_FALSE(sandbox->log().last().field("media_ids").isEmpty());
    }
}

TEST_F(TwitterPostingTest, AVideoWhoseProcessingFailsIsAnErrorAndNoTweet)
{
    // Failing processing makes the post end with mediaProcessingFailed and no status update.
    sandbox->settings().processing = sandbox::ProcessingScript::Failing;
    const QUrl video = videoFile(6'000'000);
    const auto outcome = run(
        [&](auto done) { TwitterManagerSwift::tweet(QStringLiteral("Broken"), std::nullopt, video, done); });
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, platform::TwitterKitError::mediaProcessingFailed);
    EXPECT_EQ(updates(), 0);

    const qsizetype uploads = sandbox->log().size();
    // An unreadable file fails before any request, so the log keeps its earlier size.
    const auto unreadable = run([&](auto done) {
        TwitterManagerSwift::tweet(QStringLiteral("Gone"), std::nullopt,
                                   QUrl::fromLocalFile("/nonexistent/clip.mp4"), done);
    });
    EXPECT_TRUE(unreadable->error);
    EXPECT_EQ(sandbox->log().size(), uploads);
}

TEST_F(TwitterPostingTest, APhotoWinsOverAVideoAndGoesUpBeforeTheStatus)
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    const QUrl video = videoFile(6'000'000);
    // With both a photo and a video only the photo goes up, as one simple upload, and the status
    // carries its media ID with empty text.
    const auto outcome = run(
        [&](auto done) { TwitterManagerSwift::tweet(std::nullopt, platform::Image(picture), video, done); });
    ASSERT_FALSE(outcome->error) << outcome->error->description.toStdString();
    EXPECT_EQ(commands(), QStringList({"update"})); // the simple upload has no command
    ASSERT_EQ(sandbox->log().size(), 2);
    EXPECT_EQ(sandbox->log().entries().front().path, "/1.1/media/upload.json");
    const sandbox::LogEntry &update = sandbox->log().last();
    EXPECT_EQ(update.field("status"), "");
    EXPECT_EQ(update.field("trim_user"), "true");
    const sandbox::MediaUpload *photo = sandbox->media().find(update.field("media_ids").toLongLong());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageType, "image/png");
    EXPECT_EQ(photo->width, 60);
}

TEST_F(TwitterPostingTest, TwitterRefusalsReachTheCompletionWithTheirCodeAndTheSwitchSendsNothing)
{
    const auto first
        = run([&](auto done) { TwitterManagerSwift::tweet(QStringLiteral("Twice"), {}, {}, done); });
    ASSERT_FALSE(first->error);
    const auto duplicate
        = run([&](auto done) { TwitterManagerSwift::tweet(QStringLiteral("Twice"), {}, {}, done); });
    ASSERT_TRUE(duplicate->error);
    EXPECT_EQ(duplicate->error->domain, platform::TwitterKitAPIErrorDomain);
    EXPECT_EQ(duplicate->error->code, 187);
    EXPECT_EQ(duplicate->error->userInfo.value(platform::TwitterKitStatusCodeKey).toInt(), 403);
    EXPECT_TRUE(duplicate->onMainThread);

    // With Twitter switched off, both the tweet and the unfollow fail with code 1 on the main
    // thread and send nothing.
    setTwitterSwitchedOff(true);
    sandbox->log().clear();
    const auto refused
        = run([&](auto done) { TwitterManagerSwift::tweet(QStringLiteral("Off"), {}, {}, done); });
    const auto unfollow = run([&](auto done) { TwitterManagerSwift::unfollowUserWithUserID("12", done); });
    for (const auto &outcome : {refused, unfollow}) {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, 1);
        EXPECT_EQ(outcome->error->description, "Twitter API not available.");
        EXPECT_TRUE(outcome->onMainThread);
    }
    EXPECT_TRUE(sandbox->log().isEmpty());
}

TEST_F(TwitterPostingTest, FollowAndUnfollowChangeTheFriendship)
{
    qint64 stranger = 0;
    // Tries stranger IDs from pick 0 upward until one is non-zero and not already followed by the
    // demo user.
    for (quint64 pick = 0; !stranger || sandbox->world().follows(sandbox->demoUserId(), stranger); ++pick)
        stranger = sandbox->world().strangerId(pick);
    const QString id = QString::number(stranger);
    ASSERT_FALSE(friendshipFollowing(id));

    // Following sends follow=true and friendships/show then reports it; unfollowing calls
    // friendships/destroy and clears it.
    const auto follow = run([&](auto done) { TwitterManagerSwift::followUserWithUserID(id, done); });
    ASSERT_FALSE(follow->error) << follow->error->description.toStdString();
    EXPECT_TRUE(follow->onMainThread);
    EXPECT_EQ(sandbox->log().last().field("follow"), "true");
    EXPECT_TRUE(friendshipFollowing(id));

    const auto unfollow = run([&](auto done) { TwitterManagerSwift::unfollowUserWithUserID(id, done); });
    ASSERT_FALSE(unfollow->error);
    EXPECT_EQ(sandbox->log().last().path, "/1.1/friendships/destroy.json");
    EXPECT_FALSE(friendshipFollowing(id));
}

} // namespace
