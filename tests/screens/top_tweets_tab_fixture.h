#pragma once

#include "screens/top_posts/content_items_table_view_cell.h"
#include "screens/top_posts/content_items_view_controller.h"
#include "shell/shell_fixture.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "support/temp_home.h"
#include "ui_kit/tips/tip_manager.h"

#include <gtest/gtest.h>

namespace velmorant::test {

/// The app's tab bar with the top tweets on its second tab, signed in on its first session, on a store
/// holding the user's ranked tweets that the test seeds; the test answers the list's download.
class TopTweetsTabTest : public ShellTest
{
protected:
    /// One of the user's tweets: a photo when it has a picture, else a text.
    struct Tweet
    {
        QString text;
        float activity = 1;
        QString picture = {};
    };

    TopTweetsTabTest()
    {
        EXPECT_FALSE(DatabaseHelper::setupStore(testHome() + QStringLiteral("/TopTweetsTab.sqlite")));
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
        hooks.showShareAppAutomatically = [](const std::shared_ptr<platform::uik::UIBarButtonItem> &) {
            return false;
        };
        m_hooks = ShellHooks::install(std::move(hooks));
        setSession(1);
    }
    ~TopTweetsTabTest() override
    {
        TipManager::hideAllTips();
        tabBar.reset();
        screen.reset();
        window.reset();
        clock->settle();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
    }

    /// Stores the tweets, ranked in the order given, and the manager's figures for them.
    void seed(const std::vector<Tweet> &tweets)
    {
        float sum = 0;
        float max = 0;
        ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            Profile own = Profile::findOrCreateEntityInContext(context, ownId);
            own.name = QStringLiteral("Ada Lindqvist");
            own.save(context);
            for (std::size_t i = 0; i < tweets.size(); ++i) {
                const Tweet &tweet = tweets[i];
                ContentItem item
                    = ContentItem::findOrCreateEntityInContext(context, QString::number(1000 + i));
                item.type = tweet.picture.isEmpty() ? 0 : 1;
                item.text = tweet.text;
                item.actor = own.rowId;
                if (!tweet.picture.isEmpty()) {
                    Attachment picture;
                    picture.type = 1;
                    picture.url = tweet.picture;
                    picture.save(context);
                    item.media = picture.rowId;
                }
                item.save(context);
                TopContentItem ranked
                    = TopContentItem::findOrCreateWithReferenceProfile(context, own.rowId, item.rowId);
                ranked.activityIndex = tweet.activity;
                ranked.save(context);
                sum += tweet.activity;
                max = std::max(max, tweet.activity);
            }
        }));
        manager->setActivityIndexSum(sum);
        manager->setActivityIndexMax(max);
    }

    /// The tab bar on a window of the device's size, the followers' placeholder on show.
    void showTabBar(const platform::uik::DeviceProfile &device)
    {
        platform::uik::UIDevice::setProfile(device);
        window = std::make_unique<platform::uik::UIWindow>();
        auto storyboard = platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        std::weak_ptr<platform::uik::UIStoryboard> board = storyboard;
        storyboard->registerScene(*TabBarController::tabIdentifier(AppFeature::lunderwick), [this, board] {
            screen = std::make_shared<ContentItemsViewController>(
                manager, [this](const Profile &, ContentItemManager::CountCompletion completion) {
                    downloads.push_back(std::move(completion));
                });
            screen->setStoryboard(board.lock(), ContentItemsViewController::sceneIdentifier);
            screen->setPictureLoader(
                [](const QString &, const QSizeF &, ContentItemsViewController::PictureCompletion) {});
            return platform::uik::UINavigationController::withRoot(screen);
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
        ASSERT_TRUE(platform::uik::drive::tapTab(*tabBar, 1));
        clock->settle();
        ASSERT_EQ(downloads.size(), 1u);
    }
    /// Lets the top tweets' download end; the list shows its rows as soon as the loading overlay has gone.
    void answerDownload()
    {
        ASSERT_EQ(downloads.size(), 1u);
        auto completion = std::move(downloads.front());
        downloads.clear();
        completion(1, std::nullopt);
        clock->runPending();
    }
    platform::uik::UITableView &list() const { return *screen->contentItemsTable(); }
    ContentItemsTableViewCell *cell(qint64 row) const
    {
        return dynamic_cast<ContentItemsTableViewCell *>(list().cellForRow({0, row}));
    }

    inline static const QString ownId = QStringLiteral("42");

    /// The top-tweets manager of the signed-in user, whose download the test answers.
    class SignedInManager : public ContentItemManager
    {
    public:
        void checkLoginWithCompletionHandler(LoginCompletion completion) override
        {
            completion(false, std::nullopt);
        }
        std::optional<QString> loggedInUserID() const override { return ownId; }
    };

    std::shared_ptr<SignedInManager> manager = std::make_shared<SignedInManager>();
    std::shared_ptr<ContentItemsViewController> screen;
    std::shared_ptr<TabBarController> tabBar;
    std::vector<ContentItemManager::CountCompletion> downloads;

private:
    ShellHooks m_hooks;
};

} // namespace velmorant::test
