// The tweet detail playing a video tweet of the simulated service through Qt Multimedia, as the running app
// does: offscreen, with no sound server, the clip fetched from the service's picture host.

#include "platform/media/qt_media_player.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/twitterkit/twitter_tweet.h"
#include "sandbox_screen_fixture.h"
#include "screens/detail/element_detail_view_controller.h"
#include "social/model/attachment.h"
#include "support/http_test_server.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <algorithm>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using Status = platform::MediaPlayer::TimeControlStatus;

namespace {

/// Whether a picture is black all over (the empty square), allowing for scaling's grey edges.
bool isBlack(const QImage &picture)
{
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            if (qGray(picture.pixel(x, y)) > 40)
                return false;
        }
    }
    return true;
}

class ElementDetailVideoTest : public test::SandboxScreenTest
{
protected:
    void TearDown() override
    {
        screen.reset();
        navigation.reset();
        SandboxScreenTest::TearDown();
    }

    /// The first video tweet of the demo account, fetched through the app's client and stored as the
    /// downloads store it.
    ContentItem storedVideoTweet()
    {
        QByteArray page;
        bool done = false;
        TwitterManager::sendTwitterRequestWithMethod(
            "GET", kit->restAddress("/1.1/statuses/user_timeline.json?user_id=" + me + "&count=200"), {},
            [&](std::optional<platform::HttpUrlResponse>, QByteArray data, OptionalError error) {
                EXPECT_FALSE(error);
                page = std::move(data);
                done = true;
            });
        EXPECT_TRUE(spin([&] { return done; }));
        for (const QJsonValue &node : QJsonDocument::fromJson(page).array()) {
            const QJsonArray media
                = node.toObject().value("extended_entities").toObject().value("media").toArray();
            if (media.isEmpty() || media.at(0).toObject().value("type") != "video")
                continue;
            std::optional<ContentItem> item;
            write([&](StoreContext &context) {
                item = TwitterManager::convertTweetNode(node.toObject(), context);
            });
            if (item)
                return *item;
        }
        ADD_FAILURE() << "the demo account has no video tweet";
        return {};
    }

    /// The stored tweet's video.
    Attachment video(const ContentItem &item)
    {
        std::optional<Attachment> video;
        read([&](StoreContext &context) { video = Attachment::fetch(context, item.media.value_or(0)); });
        return video.value_or(Attachment {});
    }
    QString videoAddress(const ContentItem &item) { return video(item).url.value_or(QString()); }

    void open(const ContentItem &item)
    {
        screen = std::make_shared<ElementDetailViewController>();
        screen->setElement(item);
        navigation = uik::UINavigationController::withRoot(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    /// The screen's player once the still picture has come and the video was laid out.
    platform::QtMediaPlayer *waitForPlayer()
    {
        EXPECT_TRUE(test::processEventsUntil([&] { return screen->player(); }, std::chrono::seconds(60)));
        auto *player = dynamic_cast<platform::QtMediaPlayer *>(screen->player());
        EXPECT_TRUE(player) << "the screen does not play through Qt Multimedia";
        return player;
    }

    std::shared_ptr<ElementDetailViewController> screen;
    std::shared_ptr<uik::UINavigationController> navigation;
};

TEST_F(ElementDetailVideoTest, AVideoTweetPlaysItsClipToTheEndWithoutASoundServer)
{
    const ContentItem tweet = storedVideoTweet();
    const QString address = videoAddress(tweet);
    ASSERT_TRUE(address.startsWith(sandbox->baseUrl(sandbox::Host::Images).toString()))
        << address.toStdString();
    open(tweet);
    platform::QtMediaPlayer *player = waitForPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentItem(), QUrl(address));
    QWidget *square = screen->playerLayer();
    ASSERT_TRUE(square);

    // Frames arrive and the time goes on until the end, where the player stops. How many frames show and
    // how often the time is seen depend on the machine's load (late frames are dropped): one of each is
    // enough.
    int ends = 0;
    player->onPlayedToEnd = [&ends] { ++ends; };
    bool played = false;
    qint64 latestTime = 0;
    bool pictureShown = false;
    const bool ended = test::processEventsUntil(
        [&] {
            if (ends > 0)
                return true;
            latestTime = std::max(latestTime, player->currentTime());
            played = played || player->timeControlStatus() == Status::playing;
            pictureShown = pictureShown || !isBlack(square->grab().toImage());
            return false;
        },
        std::chrono::seconds(90));
    ASSERT_TRUE(ended) << "at " << player->currentTime() << " ms, played " << played;
    EXPECT_TRUE(played);
    EXPECT_GT(latestTime, 0);
    EXPECT_TRUE(pictureShown) << "the square showed no picture";
    EXPECT_EQ(player->timeControlStatus(), Status::paused);
    EXPECT_NEAR(double(player->duration().value_or(0)), 3000, 200);
    // It keeps a picture at its end, whole: black bars where the shapes of clip and square differ, and the
    // colour bars along the clip's whole width and height.
    const QImage last = square->grab().toImage();
    EXPECT_FALSE(isBlack(last));
    const Attachment clip = video(tweet);
    ASSERT_GT(clip.width, 0);
    ASSERT_GT(clip.height, 0);
    QRectF picture(QPointF(0, 0),
                   QSizeF(clip.width, clip.height).scaled(QSizeF(last.size()), Qt::KeepAspectRatio));
    picture.moveCenter(QRectF(last.rect()).center());
    const QRect inside = picture.toRect().adjusted(3, 3, -3, -3);
    const auto dark = [&](int x, int y) {
        const QRgb pixel = last.pixel(x, y);
        return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 40;
    };
    // The bars of the test picture run across its top.
    EXPECT_FALSE(dark(inside.left(), inside.top()));
    EXPECT_FALSE(dark(inside.right(), inside.top()));
    if (clip.width > clip.height) {
        EXPECT_GT(picture.top(), 10);
        EXPECT_TRUE(dark(last.width() / 2, int(picture.top()) / 2));
        EXPECT_TRUE(dark(last.width() / 2, (int(picture.bottom()) + last.height()) / 2));
    } else {
        EXPECT_GT(picture.left(), 10);
        EXPECT_TRUE(dark(int(picture.left()) / 2, last.height() / 2));
        EXPECT_TRUE(dark((int(picture.right()) + last.width()) / 2, last.height() / 2));
    }

    const QList<const sandbox::LogEntry *> gets = sandbox->log().matching(QStringLiteral("^/ext_tw_video/"));
    ASSERT_FALSE(gets.isEmpty());
    for (const sandbox::LogEntry *get : gets) {
        EXPECT_EQ(get->method, "GET");
        EXPECT_EQ(get->path, QUrl(address).path());
        EXPECT_TRUE(get->status == 200 || get->status == 206) << get->status;
    }
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("e_error")).isEmpty());
}

TEST_F(ElementDetailVideoTest, AVideoAddressThatAnswers404LeavesTheEmptySquareAndReportsNothing)
{
    const ContentItem tweet = storedVideoTweet();
    const QString missing
        = sandbox->baseUrl(sandbox::Host::Images).toString() + "/ext_tw_video/123/pu/vid/1280x720/clip.mp4";
    write([&](StoreContext &context) {
        std::optional<Attachment> video = Attachment::fetch(context, tweet.media.value_or(0));
        ASSERT_TRUE(video);
        video->url = missing;
        video->save(context);
    });
    open(tweet);
    platform::QtMediaPlayer *player = waitForPlayer();
    ASSERT_TRUE(player);
    QWidget *square = screen->playerLayer();
    ASSERT_TRUE(square);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return sandbox->log().count(QStringLiteral("^/ext_tw_video/123/")) > 0; },
        std::chrono::seconds(60)));
    EXPECT_EQ(sandbox->log().matching(QStringLiteral("^/ext_tw_video/123/")).front()->status, 404);
    // Qt's player gives up (it says why); what is left is the square, black, and nothing told of it.
    ASSERT_TRUE(test::processEventsUntil([&] { return !player->errorString().isEmpty(); },
                                         std::chrono::seconds(60)));
    EXPECT_NE(player->timeControlStatus(), Status::playing);
    EXPECT_FALSE(square->isHidden());
    const qreal side = screen->imageViewWidth()->constant;
    EXPECT_EQ(square->size(), uik::UIView::toPixels(QRectF(0, 0, side, side)).size());
    EXPECT_TRUE(isBlack(square->grab().toImage()));
    EXPECT_TRUE(analytics.usage().eventsNamed(QStringLiteral("e_error")).isEmpty());
}

} // namespace
