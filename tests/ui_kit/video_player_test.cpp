/*
 * Tests the VideoPlayer view against fake media players, recording analytics, a recording URL
 * opener and a fake scheme probe held by the fixture. Each test builds a player over a 320×180
 * frame loaded with one local file. It then drives taps, or the fake player's time and end-of-item
 * events, and checks the calls the fake recorded, the buttons' visibility and frames, and the
 * logged usage events. Statistics singletons and user defaults are reset both when the fixture is
 * built and when it is destroyed, so no test sees state another left behind.
 */
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/settings/user_defaults.h"
#include "support/fake_media_player.h"
#include "support/fake_url_scheme_probe.h"
#include "support/recording_analytics.h"
#include "support/recording_url_opener.h"
#include "support/uikit_fixture.h"
#include "ui_kit/video_player.h"

using namespace velmorant;
using Status = platform::MediaPlayer::TimeControlStatus;

namespace {

class VideoPlayerTest : public test::UIKitTest
{
protected:
    VideoPlayerTest() { restartStatistics(); }
    ~VideoPlayerTest() override { restartStatistics(); }

    static void restartStatistics()
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }

    std::unique_ptr<VideoPlayer> makePlayer()
    {
        auto view = std::make_unique<VideoPlayer>(QRectF(0, 0, 320, 180));
        // The first test shows what this load leaves behind: a muted, paused player whose fake has
        // recorded exactly one replace call.
        view->load(QUrl(QStringLiteral("file:///videos/intro.mp4")), false);
        place(*view, view->frame());
        return view;
    }
    test::FakeMediaPlayer &fake(const VideoPlayer &view)
    {
        // The unchecked static_cast relies on every player the view creates during a test being a
        // FakeMediaPlayer.
        return *static_cast<test::FakeMediaPlayer *>(view.player());
    }

    test::ScopedFakeMediaPlayers players;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedFakeUrlSchemeProbe probe;
};

TEST_F(VideoPlayerTest, StartsMutedAndPausedWithThePlayButtonShowing)
{
    auto view = makePlayer();
    EXPECT_TRUE(view->player()->isMuted());
    EXPECT_EQ(fake(*view).actionAtItemEnd, platform::MediaPlayer::ActionAtItemEnd::pause);
    EXPECT_EQ(view->player()->timeControlStatus(), Status::paused);
    EXPECT_FALSE(view->playButton()->isHidden());
    EXPECT_EQ(fake(*view).calls, QStringList {"replace file:///videos/intro.mp4"});
    // Play button centred; sound button 4 points inside the top-right corner.
    EXPECT_EQ(view->playButton()->frame().center(), QPointF(160, 90));
    EXPECT_EQ(view->soundButton()->frame().right(), 316);
    EXPECT_EQ(view->soundButton()->frame().top(), 4);
    // The player layer fills the whole view frame.
    EXPECT_EQ(view->playerLayer()->geometry(), QRect(0, 0, 320, 180));
}

TEST_F(VideoPlayerTest, SoundButtonLogsTheStateBeforeTheTapAndFlipsMute)
{
    auto view = makePlayer();
    // Setting soundButtonEvent is what makes sound taps log; WithoutEventsTapsLogNothing checks
    // the unset case.
    view->soundButtonEvent = StatisticsManager::EventCustom::userCustom(QStringLiteral("videoSound"));
    uik::drive::tap(*view->soundButton());
    EXPECT_TRUE(view->soundButton()->isSelected());
    EXPECT_FALSE(view->player()->isMuted());
    uik::drive::tap(*view->soundButton());
    EXPECT_TRUE(view->player()->isMuted());
    // Each event records the state before its tap: the first tap unmutes and logs Enabled=No, the
    // second mutes and logs Yes.
    const auto events = analytics.usage().eventsNamed(QStringLiteral("a_videoSound"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].parameters.value(QStringLiteral("Enabled")).toString(), QStringLiteral("No"));
    EXPECT_EQ(events[1].parameters.value(QStringLiteral("Enabled")).toString(), QStringLiteral("Yes"));
}

TEST_F(VideoPlayerTest, PlayRestartsAfterTheEndAndResumesAfterAPause)
{
    auto view = makePlayer();
    view->playButtonEvent = StatisticsManager::EventCustom::userCustom(QStringLiteral("videoPlay"));
    auto &player = fake(*view);
    // Drops the initial replace call so only calls caused by this test are compared.
    player.calls.clear();
    uik::drive::tap(*view->playButton());
    EXPECT_TRUE(view->playButton()->isHidden());
    // Moves the fake to 800 and pauses it directly, not through the view, so the play button
    // reappearing shows the view follows the player's own status.
    player.advance(800);
    player.pause();
    EXPECT_FALSE(view->playButton()->isHidden());
    view->play();
    // A resume after a pause plays from 800 with no seek, unlike the restart after the end below.
    EXPECT_EQ(player.calls, (QStringList {"play", "pause", "play"}));
    EXPECT_EQ(player.currentTime(), 800);

    // After the end the view is marked finished; the next play seeks to 0 first and clears the
    // mark.
    player.finishItem();
    EXPECT_TRUE(view->didPlayToEndTime());
    EXPECT_FALSE(view->playButton()->isHidden());
    player.calls.clear();
    uik::drive::tap(*view->playButton());
    EXPECT_EQ(player.calls, (QStringList {"seek 0", "play"}));
    EXPECT_FALSE(view->didPlayToEndTime());
    // Two events, not three: the taps at the start and after the end log, while the direct
    // view->play() in between does not.
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_videoPlay")).size(), 2);
}

TEST_F(VideoPlayerTest, WithoutEventsTapsLogNothing)
{
    auto view = makePlayer();
    uik::drive::tap(*view->playButton());
    uik::drive::tap(*view->soundButton());
    EXPECT_TRUE(analytics.usage().events().isEmpty());
}

TEST_F(VideoPlayerTest, AnotherPlayersEndIsNotThisOnes)
{
    // Each view gets its own fake, so b's end must not mark a as finished; a then resumes with a
    // bare play and no seek.
    auto a = makePlayer();
    auto b = makePlayer();
    a->play();
    fake(*a).advance(500);
    fake(*a).pause();
    b->play();
    fake(*b).finishItem();
    EXPECT_TRUE(b->didPlayToEndTime());
    EXPECT_FALSE(a->didPlayToEndTime());
    fake(*a).calls.clear();
    a->play();
    EXPECT_EQ(fake(*a).calls, QStringList {"play"});

    // A player that went stops listening: another end reaches nobody (clean under ASan).
    a.reset();
    // b still receives its own end after a has gone.
    fake(*b).finishItem();
    EXPECT_TRUE(b->didPlayToEndTime());
}

TEST_F(VideoPlayerTest, ASyncLayerIsReloadedInsteadOfSeekingAndDroppedOnReset)
{
    auto view = makePlayer();
    auto *sync = new QWidget();
    view->setSyncLayer(sync);
    // With a sync layer set, load returns false and only stores the new URL; the fake keeps the
    // old item until a play after the end.
    EXPECT_FALSE(view->load(QUrl(QStringLiteral("file:///videos/other.mp4")), false));
    EXPECT_EQ(view->url(), QUrl(QStringLiteral("file:///videos/other.mp4")));
    EXPECT_EQ(fake(*view).currentItem(), QUrl(QStringLiteral("file:///videos/intro.mp4")));
    // The sync layer takes the view's 320×180 frame when it is set.
    EXPECT_EQ(sync->geometry(), QRect(0, 0, 320, 180));
    view->play();
    fake(*view).finishItem();
    fake(*view).calls.clear();
    view->play();
    // After the end, play replaces the item with the stored URL instead of seeking to 0, and the
    // sync layer is dropped.
    EXPECT_EQ(fake(*view).calls, (QStringList {"replace file:///videos/other.mp4", "play"}));
    EXPECT_EQ(view->syncLayer(), nullptr);
}

} // namespace
