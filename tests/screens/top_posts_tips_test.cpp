#include "screens/top_tweets_tab_fixture.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using namespace std::chrono_literals;

/// The top tweets in the app's tab bar on a store holding a photo tweet of the user, so that the collage
/// tip comes with the first list; and the link tab's tip of the first session.
class TipsOverTopTweets : public test::TopTweetsTabTest
{
protected:
    TipsOverTopTweets()
    {
        seed({{.text = QStringLiteral("Sunrise"), .picture = QStringLiteral("https://p.test/a.jpg")}});
    }

    /// Lets the top tweets' download end: the list shows the photo, and the collage tip comes.
    QPointer<PopTip> answer()
    {
        answerDownload();
        for (PopTip *tip : TipManager::visibleTips()) {
            if (tip->text() == QStringLiteral("Make a collage of your best photos"))
                return tip;
        }
        return nullptr;
    }
    static QRectF inWindow(const uik::UIView &view) { return view.convertRect(view.bounds(), nullptr); }
    /// Whether the tip's arrow points at the middle of the control's facing edge, 6 pt away (within the
    /// half point a view's place is rounded to).
    static bool pointsAt(const PopTip &tip, const QRectF &control)
    {
        const QPointF point = tip.superview()->convertPoint(tip.frame().topLeft() + tip.arrowTip(), nullptr);
        QPointF expected;
        switch (tip.resolvedDirection()) {
        case PopTip::Direction::up:
            expected = QPointF(control.center().x(), control.top() - 6);
            break;
        case PopTip::Direction::down:
            expected = QPointF(control.center().x(), control.bottom() + 6);
            break;
        case PopTip::Direction::left:
            expected = QPointF(control.left() - 6, control.center().y());
            break;
        case PopTip::Direction::right:
            expected = QPointF(control.right() + 6, control.center().y());
            break;
        case PopTip::Direction::automatic:
            return false;
        }
        return std::abs(point.x() - expected.x()) <= 0.5 && std::abs(point.y() - expected.y()) <= 0.5;
    }
};

} // namespace

TEST_F(TipsOverTopTweets, TheCollageTipAndTheLinkTipAreOnShowTogetherOnTimeNeitherCoveringTheOther)
{
    enum class Order { collageFirst, linkFirst, linkFirstFromAnotherTab };
    const struct
    {
        const char *name;
        uik::DeviceProfile device;
        Order order;
    } rows[] = {
        {"phone, collage tip first", uik::DeviceProfile::phone(), Order::collageFirst},
        {"phone, link tip first", uik::DeviceProfile::phone(), Order::linkFirst},
        {"phone, link tip first, from another tab", uik::DeviceProfile::phone(),
         Order::linkFirstFromAnotherTab},
        {"tablet, collage tip first", uik::DeviceProfile::pad(), Order::collageFirst},
        {"tablet, link tip first", uik::DeviceProfile::pad(), Order::linkFirst},
        {"tablet, link tip first, from another tab", uik::DeviceProfile::pad(),
         Order::linkFirstFromAnotherTab},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        platform::UserDefaults::standard().remove(
            QStringLiteral("collageButtonTip")); // once per installation
        showTabBar(row.device);
        QPointer<PopTip> collage;
        if (row.order != Order::linkFirstFromAnotherTab)
            openTopTweets();
        if (row.order == Order::collageFirst) {
            collage = answer();
            ASSERT_TRUE(collage);
            EXPECT_TRUE(collage->hasAppeared()) << "at once, as the list shows its photo";
        }

        // The link tip comes 2 s after it is asked for, as the word cloud does when it is left.
        tabBar->showMenuTip();
        QPointer<PopTip> link = tabBar->linkedAppTip();
        ASSERT_TRUE(link);
        clock->advance(1999ms);
        EXPECT_FALSE(link->hasAppeared());
        clock->advance(1ms);
        EXPECT_TRUE(link->hasAppeared());

        if (row.order == Order::linkFirstFromAnotherTab)
            openTopTweets();
        if (row.order != Order::collageFirst) {
            collage = answer();
            ASSERT_TRUE(collage);
            EXPECT_TRUE(collage->hasAppeared()) << "at once, as the list shows its photo";
        }
        ASSERT_TRUE(link);
        EXPECT_FALSE(collage->isHidden());
        EXPECT_FALSE(link->isHidden());
        // Neither covers the other, even as the link tip floats 3 pt towards its tab; each points at its
        // control.
        const QRectF collageFrame = inWindow(*collage);
        const QRectF linkFrame = inWindow(*link);
        EXPECT_FALSE(collageFrame.intersects(linkFrame.adjusted(0, 0, 0, 3)))
            << test::rectText(collageFrame) << " " << test::rectText(linkFrame);
        EXPECT_TRUE(pointsAt(*collage, inWindow(*screen->collageButton())));
        const uik::UITabBar &bar = *tabBar->tabBar();
        EXPECT_TRUE(pointsAt(*link, bar.convertRect(bar.itemRect(bar.itemCount() - 1), nullptr)));
        EXPECT_EQ(link->resolvedDirection(), PopTip::Direction::up);

        TipManager::hideAllTips();
        tabBar.reset();
        screen.reset();
        window.reset();
        clock->settle();
    }
}

} // namespace velmorant
