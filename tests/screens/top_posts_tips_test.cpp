#include "screens/top_posts/content_items_view_controller.h"
#include "shell/shell_fixture.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "support/temp_home.h"
#include "ui_kit/tips/tip_manager.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using namespace std::chrono_literals;

const QString kTipsOwnId = QStringLiteral("42");

class TipsSignedInManager : public ContentItemManager
{
public:
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        completion(false, std::nullopt);
    }
    std::optional<QString> loggedInUserID() const override { return kTipsOwnId; }
};

/// The app's tab bar, the top tweets on its second tab, on a store holding a photo tweet of the user, so
/// that the collage tip comes with the first list; and the link tab's tip of the first session.
class TipsOverTopTweets : public test::ShellTest
{
protected:
    TipsOverTopTweets()
    {
        EXPECT_FALSE(
            DatabaseHelper::setupStore(test::testHome() + QStringLiteral("/TipsOverTopTweets.sqlite")));
        ShellHooks hooks = ShellHooks::shared();
        hooks.tabBar = std::make_shared<CurrentTabBarHost>();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        hooks.showRateAppIfNeeded = [] {
            return false;
        };
        hooks.showFollowPageAutomatically = [](bool) {
            return false;
        };
        hooks.showFanPageModalAutomatically = [] {
            return false;
        };
        hooks.showShareAppAutomatically = [](const std::shared_ptr<uik::UIBarButtonItem> &) {
            return false;
        };
        m_hooks = ShellHooks::install(std::move(hooks));
        setSession(1);
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
            Profile own = Profile::findOrCreateEntityInContext(context, kTipsOwnId);
            own.name = QStringLiteral("Ada Lindqvist");
            own.save(context);
            Attachment picture;
            picture.type = 1;
            picture.url = QStringLiteral("https://p.test/a.jpg");
            picture.save(context);
            ContentItem item = ContentItem::findOrCreateEntityInContext(context, QStringLiteral("1000"));
            item.type = 1;
            item.text = QStringLiteral("Sunrise");
            item.actor = own.rowId;
            item.media = picture.rowId;
            item.save(context);
            TopContentItem ranked
                = TopContentItem::findOrCreateWithReferenceProfile(context, own.rowId, item.rowId);
            ranked.activityIndex = 1;
            ranked.save(context);
        }));
        manager->setActivityIndexSum(1);
        manager->setActivityIndexMax(1);
    }
    ~TipsOverTopTweets() override
    {
        TipManager::hideAllTips();
        tabBar.reset();
        screen.reset();
        window.reset();
        clock->settle();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
    }

    /// The tab bar on a window of the device's size, the followers' placeholder on show.
    void showTabBar(const uik::DeviceProfile &device)
    {
        uik::UIDevice::setProfile(device);
        window = std::make_unique<uik::UIWindow>();
        auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        std::weak_ptr<uik::UIStoryboard> board = storyboard;
        storyboard->registerScene(*TabBarController::tabIdentifier(AppFeature::lunderwick), [this, board] {
            screen = std::make_shared<ContentItemsViewController>(
                manager, [this](const Profile &, ContentItemManager::CountCompletion completion) {
                    downloads.push_back(std::move(completion));
                });
            screen->setStoryboard(board.lock(), ContentItemsViewController::sceneIdentifier);
            screen->setPictureLoader(
                [](const QString &, const QSizeF &, ContentItemsViewController::PictureCompletion) {});
            return uik::UINavigationController::withRoot(screen);
        });
        setRemote({{QStringLiteral("menu"),
                    QStringLiteral(R"(["Followers","Lunderwick","Following","Dashboard"])")}});
        tabBar = std::dynamic_pointer_cast<TabBarController>(
            storyboard->instantiate(QStringLiteral("TabBarController")));
        ASSERT_TRUE(tabBar);
        show(tabBar);
        clock->settle();
        ASSERT_TRUE(screen);
    }
    /// Selects the top tweets' tab, whose first download is asked for.
    void openTopTweets()
    {
        ASSERT_TRUE(uik::drive::tapTab(*tabBar, 1));
        clock->settle();
        ASSERT_EQ(downloads.size(), 1u);
    }
    /// Lets the top tweets' download end: the list shows the photo, and the collage tip comes.
    QPointer<PopTip> answer()
    {
        EXPECT_EQ(downloads.size(), 1u);
        if (downloads.empty())
            return nullptr;
        auto completion = std::move(downloads.front());
        downloads.clear();
        completion(1, std::nullopt);
        clock->runPending();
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

    std::shared_ptr<TipsSignedInManager> manager = std::make_shared<TipsSignedInManager>();
    std::shared_ptr<ContentItemsViewController> screen;
    std::shared_ptr<TabBarController> tabBar;
    std::vector<ContentItemManager::CountCompletion> downloads;

private:
    ShellHooks m_hooks;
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
