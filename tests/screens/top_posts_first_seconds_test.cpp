#include "platform/qtuikit/test_driver.h"
#include "screens/top_tweets_tab_fixture.h"
#include "support/slow_resizes.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/tips/pop_tip.h"

#include <functional>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using namespace std::chrono_literals;

/// The first list of the top tweets on a phone: a photo on top, texts below. The first two rows fit
/// above the tab bar, the second partly hidden by it; their bars grow together once they show, and the
/// collage tip floats over the photo.
class TopTweetsFirstSeconds : public test::TopTweetsTabTest
{
protected:
    TopTweetsFirstSeconds()
    {
        seed({{.text = QStringLiteral("Sunrise over the bay"),
               .activity = 60,
               .picture = QStringLiteral("https://p.test/bay.jpg")},
              {.text = QStringLiteral("Second"), .activity = 59},
              {.text = QStringLiteral("Third"), .activity = 20},
              {.text = QStringLiteral("Fourth"), .activity = 10},
              {.text = QStringLiteral("Fifth"), .activity = 5}});
    }

    /// Opens the top tweets and lets the download end: the rows show, their bars hidden until they grow.
    void showFirstList()
    {
        showTabBar(uik::DeviceProfile::phone());
        openTopTweets();
        answerDownload();
        for (int step = 0; step < 100 && !cell(1); ++step)
            clock->advance(10ms);
        ASSERT_TRUE(cell(1));
    }
    /// The middle of the first row's photo, in the window.
    QPointF photoMiddle() const
    {
        const uik::UIView &photo = *cell(0)->photoImage();
        return photo.convertRect(photo.bounds(), nullptr).center();
    }
    bool wheelOverTheList(int notches) { return uik::drive::wheel(list(), QPoint(0, -120 * notches)); }
};

TEST_F(TopTweetsFirstSeconds, EveryGrowingFanBarEndsAtItsWidthThoughTheListIsScrolledAndShownAgain)
{
    const struct
    {
        const char *name;
        /// Tells each bar of its new size 5 ms after the bar set it, as a busy phone does.
        bool busy;
        std::function<void()> whileTheyGrow;
    } cases[] = {
        {"on a busy main thread", true,
         [this] {
             clock->advance(600ms);
         }},
        {"while the user looks at another tab and comes back", false,
         [this] {
             ASSERT_TRUE(uik::drive::tapTab(*tabBar, 0));
             clock->advance(300ms);
             ASSERT_TRUE(uik::drive::tapTab(*tabBar, 1));
             clock->advance(300ms);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::UserDefaults::standard().remove(QStringLiteral("collageButtonTip"));
        showFirstList();
        struct Bar
        {
            QPointer<ContentItemsTableViewCell> cell;
            qreal width;
            QString label;
        };
        std::vector<Bar> bars;
        test::SlowResizes slow(clock.clock(), 5ms);
        for (const uik::IndexPath &row : list().indexPathsForVisibleRows()) {
            ContentItemsTableViewCell *shown = cell(row.row);
            bars.push_back({shown, shown->fanBarImageWidth()->constant, shown->fanBarLabel()->text()});
            if (c.busy)
                slow.watch(*shown->fanBarImage());
        }
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[1].width, 177);
        clock->advance(250ms);
        ASSERT_TRUE(screen->fanBarAnimation().isCounting());

        // The list moves under the wheel while they grow, and comes back.
        const qreal top = list().contentOffset().y();
        ASSERT_TRUE(wheelOverTheList(1));
        EXPECT_EQ(list().contentOffset().y(), top + 40);
        c.whileTheyGrow();
        ASSERT_TRUE(screen->fanBarAnimation().isCounting()) << "still growing";
        ASSERT_TRUE(wheelOverTheList(-1));
        EXPECT_EQ(list().contentOffset().y(), top);
        clock->advance(3s);

        for (std::size_t row = 0; row < bars.size(); ++row) {
            SCOPED_TRACE(row);
            const Bar &bar = bars[row];
            ASSERT_EQ(bar.cell, cell(qint64(row))) << "the row kept its cell";
            const uik::UIImageView &image = *bar.cell->fanBarImage();
            EXPECT_EQ(image.frame().width(), bar.width);
            EXPECT_EQ(image.presentationFrame().width(), bar.width);
            EXPECT_EQ(image.width(), qRound(bar.width)) << "on screen";
            EXPECT_EQ(bar.cell->fanBarLabel()->text(), bar.label);
        }
        TipManager::hideAllTips();
        tabBar.reset();
        screen.reset();
        window.reset();
        clock->settle();
    }
}

TEST_F(TopTweetsFirstSeconds, TheListTakesTheWheelUnderTheTipAndAClickOnThePhotoFromTheMomentItShows)
{
    showFirstList();
    // The collage tip comes with the list and stays a while, over the photo of the first row.
    const QList<PopTip *> tips = TipManager::visibleTips();
    ASSERT_EQ(tips.size(), 1);
    QPointer<PopTip> tip = tips.first();
    ASSERT_TRUE(tip->convertRect(tip->bounds(), nullptr).contains(photoMiddle()));

    // Two notches of the wheel over the tip, as soon as the rows show, scroll the list beneath it.
    const qreal top = list().contentOffset().y();
    for (int notch = 0; notch < 2; ++notch)
        ASSERT_TRUE(uik::drive::wheel(*window, QPoint(0, -120), Qt::NoModifier, photoMiddle()));
    EXPECT_EQ(list().contentOffset().y(), top + 80);
    EXPECT_FALSE(tip->isDismissed()) << "the wheel is no tap";

    clock->advance(700ms);
    ASSERT_TRUE(screen->fanBarAnimation().isCounting());
    const auto browser = [this] {
        return std::dynamic_pointer_cast<PhotoBrowserViewController>(
            screen->navigationController()->topViewController());
    };
    // A click on the tip is the tip's: it goes, and nothing beneath it opens.
    ASSERT_TRUE(uik::drive::tapAt(*window, tip->convertRect(tip->bounds(), nullptr).center()));
    clock->advance(100ms);
    EXPECT_TRUE(!tip || tip->isDismissed());
    EXPECT_FALSE(browser());
    // A click on the photo while the bars still grow opens it.
    ASSERT_TRUE(screen->fanBarAnimation().isCounting());
    ASSERT_TRUE(uik::drive::tapAt(*window, photoMiddle()));
    clock->advance(1s);
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->currentIndex(), 0);
    EXPECT_EQ(browser()->numberOfPhotos(), 1);
}

} // namespace
} // namespace velmorant
