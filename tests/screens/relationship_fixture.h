#pragma once

#include "core/app_fakes.h"
#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_manager.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "screens/detail/detail_scenes.h"
#include "screens/detail/user_detail_view_controller.h"
#include "screens/relationships/relationship_scenes.h"
#include "screens/relationships/relationship_table_view_cell.h"
#include "screens/relationships/relationship_tile_view.h"
#include "screens/relationships/relationship_view_controller.h"
#include "social/model/database_helper.h"
#include "social/relationships/relationship_manager.h"
#include "social/relationships/relationship_manager_platform_protocol.h"
#include "support/temp_home.h"
#include "ui_kit/controls/no_results_table_view_cell.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/dialogs_fixture.h"

#include <QLocale>
#include <deque>

namespace velmorant::test {

/// The relationship download and the profile look-ups of a page, answered by the test: downloads at once
/// (or with the error set), look-ups at once or, while `deferLookups` is set, when the test says.
class FakeRelationshipHalf final : public TopElementManagerPlatformProtocol,
                                   public RelationshipManagerPlatformProtocol
{
public:
    void stopDownload(bool) override { }
    void downloadDataWithProfile(const Profile &, ProgressHandler, CompletionHandler completion) override
    {
        ++downloads;
        auto answer = [completion = std::move(completion), error = downloadError] {
            completion(error, bool(error));
        };
        if (deferDownloads)
            pendingDownloads.push_back(std::move(answer));
        else
            platform::MainQueue::async(std::move(answer));
    }
    void downloadUserDetails(const QList<Relationship> &relationships,
                             UserDetailsCompletion completion) override
    {
        auto answer = [relationships, completion = std::move(completion)] {
            completion(relationships, std::nullopt, false);
        };
        if (deferLookups)
            pending.push_back(std::move(answer));
        else
            answer();
    }
    /// Answers the look-up at `index` of those waiting.
    void answer(std::size_t index)
    {
        ASSERT_LT(index, pending.size());
        auto run = std::move(pending[index]);
        pending.erase(pending.begin() + qsizetype(index));
        run();
    }

    int downloads = 0;
    platform::OptionalError downloadError;
    bool deferLookups = false;
    std::deque<std::function<void()>> pending;
    bool deferDownloads = false;
    std::vector<std::function<void()>> pendingDownloads;
};

/// The shared manager's behaviour on a manager of the test's own, signed in as the stored user "1".
class TestRelationshipManager final : public RelationshipManager
{
public:
    void setPlatform(qint32 platform) override { TopElementManager::setPlatform(platform); }
    std::optional<QString> loggedInUserID() const override { return QStringLiteral("1"); }
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        ++loginChecks;
        if (!storesOwnProfile) {
            completion(needsLogin, std::nullopt);
            return;
        }
        // As the app's manager does: the signed-in user's profile is written before any data is asked for.
        DatabaseHelper::saveWithBlock(
            [](StoreContext &context) {
                Profile own = Profile::findOrCreateEntityInContext(context, QStringLiteral("1"));
                own.spamScore = -1;
                own.save(context);
            },
            [completion = std::move(completion)](bool, platform::OptionalError error) {
                completion(false, std::move(error));
            });
    }
    bool needsLogin = false;
    bool storesOwnProfile = false;
    int loginChecks = 0;
};

/// The followers and following screens over a seeded store, at a fixed moment of the virtual clock, with
/// the English texts in the en_US number formats.
class RelationshipScreenTest : public DialogsTest
{
protected:
    RelationshipScreenTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_FALSE(DatabaseHelper::setupStore(testHome() + QStringLiteral("/Velmorant.sqlite")));
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        hooks.showLogin = [this](int, const QSet<QString> &, ShellHooks::LoginCompletion completion) {
            ++logins;
            manager->needsLogin = false;
            completion(std::nullopt);
        };
        m_hooks = ShellHooks::install(std::move(hooks));
        registerDetailScenes(platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        registerRelationshipScenes(platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        configService->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        // One word-cloud group, with a button and a pop-up.
        configService->setValue(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("false"));
        configService->setValue(QStringLiteral("customWordCloud"),
                                QStringLiteral(R"({"name":"promo","preset":"standard",)"
                                               R"("button":{"title":"Word cloud"},)"
                                               R"("popup":{"title":"A new theme","text":"Try it"}})"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        manager->setManagerPlatform(half);
        me = storeProfile(QStringLiteral("1"), QStringLiteral("Me"), 1234567);
    }
    ~RelationshipScreenTest() override
    {
        screen.reset();
        navigation.reset();
        window.reset();
        clock->settle();
        platform::uik::drive::flushDeferredDeletes();
        ShellHooks::install(m_hooks);
        DatabaseHelper::cleanUp();
        QLocale::setDefault(QLocale::c());
    }

    static Profile storeProfile(const QString &id, const QString &name, std::optional<qint64> followers = {})
    {
        Profile profile;
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            profile = Profile::findOrCreateEntityInContext(context, id);
            profile.name = name;
            profile.followerCount = followers;
            profile.followingCount = followers ? std::optional<qint64>(12) : std::nullopt;
            profile.save(context);
        }));
        return profile;
    }

    DateMs daysAgo(double days) { return clock->now().toMSecsSinceEpoch() - qint64(days * 86400000); }

    /// A follow edge towards the user (or from the user for `following`): created `createdDaysAgo`, its last
    /// change `changedDaysAgo` (its creation when none), begun `startedDaysAgo` when given.
    void edge(const QString &account, qint16 value, double createdDaysAgo,
              std::optional<double> changedDaysAgo = {}, std::optional<double> startedDaysAgo = {},
              bool following = false)
    {
        const Profile other = storeProfile(account, QStringLiteral("Account ") + account);
        const DateMs created = daysAgo(createdDaysAgo);
        const DateMs changed = changedDaysAgo ? daysAgo(*changedDaysAgo) : created;
        const std::optional<DateMs> started
            = startedDaysAgo ? std::optional<DateMs>(daysAgo(*startedDaysAgo)) : std::nullopt;
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            context.execute(
                "INSERT INTO relationship(actor, recipient, value, created_date, start_date,"
                " value_changed_date, checked_date, created_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                following ? me.rowId : other.rowId, following ? other.rowId : me.rowId, value, created,
                started, changed, changed, value);
        }));
    }

    /// Records past relationship downloads, which the time frames start at.
    void downloadsDaysAgo(const QList<double> &days)
    {
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
            for (const double each : days)
                StatisticsManager::recordRelationshipDownload(
                    context, me.rowId, QDateTime::fromMSecsSinceEpoch(daysAgo(each)), false);
        }));
    }

    /// A visit after the first: the screen's content was reported before.
    void seenBefore(const QString &name = QStringLiteral("followers"))
    {
        StatisticsHelperSwift::log(
            StatisticsHelperSwift::Event::custom(QStringLiteral("v_") + name + QStringLiteral("Loaded")));
        analytics.usage().clear();
    }

    /// Opens the screen of the feature in a navigation controller in the main window and lets its load end
    /// (the overlay gone), without running anything later than a second.
    void open(const QString &feature = QStringLiteral("Followers"), bool forcedDownloadPending = true)
    {
        // As the tab bar makes it: the tab's scene, its feature set before it shows.
        navigation = std::dynamic_pointer_cast<platform::uik::UINavigationController>(
            platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
                ->instantiate(QStringLiteral("RelationshipsNavigationController")));
        ASSERT_TRUE(navigation);
        screen = std::dynamic_pointer_cast<RelationshipViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        screen->setTopElementManager(manager);
        screen->setConfiguration(&config);
        screen->setThemeContext(ThemeContext {&clock.clock(), QTimeZone::utc(), std::nullopt, &config});
        screen->setOpenWordCloud([this] { ++wordCloudOpenings; });
        screen->setFeature(feature);
        manager->setPlatformForceRefresh(forcedDownloadPending);
        show(navigation);
        settle();
    }
    void settle(double seconds = 1)
    {
        clock->runPending();
        clock->advance(platform::seconds(seconds));
    }

    QStringList eventNames()
    {
        QStringList names;
        for (const AnalyticsCall &call : analytics.usage().events())
            if (call.kind == AnalyticsCall::Kind::event)
                names << call.name;
        return names;
    }
    std::optional<AnalyticsCall> lastEvent(const QString &name)
    {
        std::optional<AnalyticsCall> found;
        for (const AnalyticsCall &call : analytics.usage().events())
            if (call.kind == AnalyticsCall::Kind::event && call.name == name)
                found = call;
        return found;
    }
    QString tileValue(RelationshipFilter::Kind kind) { return screen->tile(kind)->valueLabel()->text(); }
    qsizetype rowCount() const { return screen->relationships() ? screen->relationships()->size() : -1; }
    bool overlayUp() const
    {
        return std::dynamic_pointer_cast<LoadingViewController>(navigation->presentedViewController())
            != nullptr;
    }
    std::shared_ptr<AlertViewControllerSwift> shownAlert() const
    {
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    }
    /// Taps the shown alert's button and lets it go.
    void dismissAlert()
    {
        waitForPopUpEntrance();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(platform::uik::drive::tap(*alert->button()));
        settle();
    }

    /// Lets the pop-up a load may have shown go, so that the screen under it can be tapped.
    void dismissAnyAlert()
    {
        if (shownAlert())
            dismissAlert();
    }

    std::shared_ptr<FakeRemoteConfigService> configService = std::make_shared<FakeRemoteConfigService>();
    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(configService, QStringLiteral("1.0.0"));
    AppConfigSwift config {configuration};
    std::shared_ptr<FakeRelationshipHalf> half = std::make_shared<FakeRelationshipHalf>();
    std::shared_ptr<TestRelationshipManager> manager = std::make_shared<TestRelationshipManager>();
    std::shared_ptr<platform::uik::UINavigationController> navigation;
    std::shared_ptr<RelationshipViewController> screen;
    Profile me;
    int logins = 0;
    int wordCloudOpenings = 0;

private:
    ShellHooks m_hooks;
};

} // namespace velmorant::test
