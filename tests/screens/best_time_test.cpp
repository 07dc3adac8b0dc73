/*
 * Tests the best-time-to-post screen at two levels. BestTimeModelTest drives BestTimeModel and its
 * three grids (legend, day parts, hours) with no screen, under a UTC calendar and a clock fixed on
 * a Wednesday noon. It checks the shading, column widths, localized labels, the sentence and the
 * read from the hosted database. BestTimeScreenTest builds the real screen from the storyboard on
 * the second tab of a tab bar, against the simulated Twitter service, and checks the download,
 * analytics, the failure alert and what happens on the next appearance. Each fixture sets shared
 * singletons such as the time zone, hooks, storyboards, user defaults and dialog presenters in
 * setup and puts them back in teardown, so later tests start from defaults.
 */
#include "core/backend/remote_database_helper.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "platform/backend/realtime_database.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "platform/settings/user_defaults.h"
#include "sandbox/fault_injector.h"
#include "screens/best_time/best_time_cells.h"
#include "screens/best_time/best_time_model.h"
#include "screens/best_time/best_time_scenes.h"
#include "screens/best_time/best_time_view_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/engine/top_element_manager_twitter.h"
#include "social/rankings/dashboard_manager.h"
#include "social/twitter_client_fixture.h"
#include "support/gallery.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <limits>

using namespace velmorant;
namespace uik = velmorant::platform::uik;

namespace {

/// The locale the grids and the sentence are written in, for the test's length.
class ScopedLocale
{
public:
    // The member m_previous is initialized before this body runs, so it still holds the default
    // locale in force at construction.
    explicit ScopedLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    // Copying is deleted so that only one object restores the previous default.
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    // A default-constructed QLocale copies the process default at that moment, and the destructor
    // sets it back.
    QLocale m_previous;
};

/// No post anywhere but at the given times: (weekday from 0 for Sunday, hour, value).
BestTimeToPostStats statsWith(std::initializer_list<std::tuple<int, int, double>> values)
{
    // A value of -1 marks a time with no post, which the grids draw with the shading pattern
    // instead of a colour.
    BestTimeToPostStats stats;
    for (auto &day : stats.hours)
        day.fill(-1);
    for (auto &day : stats.dayParts)
        day.fill(-1);
    for (const auto &[weekday, hour, value] : values) {
        stats.hours[std::size_t(weekday)][std::size_t(hour)] = value;
        // The hour is mapped to a quarter of the day by integer division: 9 h gives part 1, 15 h
        // gives part 2, 23 h gives part 3.
        stats.dayParts[std::size_t(weekday)][std::size_t(hour / 6)] = value;
        stats.hoursMax = std::max(stats.hoursMax, value);
        stats.dayPartsMax = std::max(stats.dayPartsMax, value);
        // The best hour follows the running maximum, and on a tie the later entry wins. With {3,
        // 9, 10} then {1, 15, 2.5}, the maximum stays 10, so bestHour stays 9.
        if (value == stats.hoursMax)
            stats.bestHour = hour;
    }
    return stats;
}

// Looks up the localized string for the given key under the fixture's English language preference.
QString text(const char *key)
{
    return Utils::getLocalizedString(QString::fromLatin1(key));
}

QString labelOf(uik::GridView &grid, qint64 row, qint64 column)
{
    auto *cell = dynamic_cast<TitleCell *>(grid.cellForItem({row, column}));
    // Returns a placeholder instead of crashing, so a missing cell or one that is not a title cell
    // fails the EXPECT_EQ with a readable value.
    return cell ? cell->label()->text() : QStringLiteral("<no title cell>");
}

/// A hosted database that answers every read with the value set, or with the error set.
class AnsweringDatabase final : public platform::RealtimeDatabase
{
public:
    QVariant value;
    platform::OptionalError error;
    QStringList readPaths;

protected:
    void writeValue(const QStringList &, const QVariant &, WriteCompletion completion) override
    {
        // Writes succeed at once with no error, because these tests only exercise reads.
        completion(std::nullopt);
    }
    void readValue(const QStringList &path, const platform::QueryParameters &,
                   ReadCompletion completion) override
    {
        // Records each path read, joined with slashes, so a test can check which node the model
        // asked for.
        readPaths << path.join(u'/');
        // The snapshot is keyed by the last path component. When an error is set, the value is
        // replaced with an empty QVariant, so a failed read carries no data for the model to use.
        completion(platform::DataSnapshot(path.value(path.size() - 1), error ? QVariant() : value), error);
    }
};

/// The model and its grids without a screen: the drawing, the texts and the sentence.
class BestTimeModelTest : public test::UIKitTest
{
protected:
    BestTimeModelTest()
    {
        // Fixing the zone to UTC makes the weekday and hour of the fixed clock the same on every
        // machine.
        Calendar::setTimeZoneForTesting(QTimeZone::utc());
        // A Wednesday noon.
        clock->setNow(QDateTime(QDate(2026, 1, 14), QTime(12, 0), Qt::UTC));
    }
    // Clears the override so that later tests use the real time zone again.
    ~BestTimeModelTest() override { Calendar::setTimeZoneForTesting(std::nullopt); }

    /// A grid 320 pt wide set up by the model as the legend, the day parts or the hours.
    std::unique_ptr<uik::GridView> grid(void (BestTimeModel::*setup)(uik::GridView &), qreal height = 800)
    {
        auto view = std::make_unique<uik::GridView>();
        // The view gets its 320 pt frame before setup, so the model computes column widths from
        // that width.
        place(*view, QRectF(0, 0, 320, height));
        (model.get()->*setup)(*view);
        // Reloading builds the cells, which the tests then read through cellForItem.
        view->reloadData();
        return view;
    }

    // Forces English so that text() and the expected labels agree whatever the machine's language
    // is.
    test::ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
    std::shared_ptr<BestTimeModel> model = std::make_shared<BestTimeModel>();
};

TEST_F(BestTimeModelTest, ShadesWidthsAndShapesOfTheGrids)
{
    struct Shade
    {
        double value;
        int index;
    };
    // Each value is shaded against a maximum of 10, and the index of the five shades rises with
    // the value: 2.5 gives 1, 7 gives 3, and 10 gives 4.
    for (const Shade &c :
         {Shade {1, 0}, Shade {2, 0}, Shade {2.5, 1}, Shade {7, 3}, Shade {10, 4}, Shade {0, 0}})
        EXPECT_EQ(BestTimeModel::shadeIndex(c.value, 10), c.index) << c.value;
    EXPECT_EQ(BestTimeModel::shadeIndex(5, 0), 0) << "no maximum yet";
    // Hosted figures out of all proportion, or not numbers at all, still give a shade.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The extremes are pinned down: an overflowing ratio or an infinite value clamps to the top
    // shade, while infinity over infinity and NaN, which have no meaningful ratio, fall to shade
    // 0.
    EXPECT_EQ(BestTimeModel::shadeIndex(1e300, 1e-300), 4);
    EXPECT_EQ(BestTimeModel::shadeIndex(1e39, 1), 4);
    EXPECT_EQ(BestTimeModel::shadeIndex(inf, 10), 4);
    EXPECT_EQ(BestTimeModel::shadeIndex(inf, inf), 0);
    EXPECT_EQ(BestTimeModel::shadeIndex(nan, 10), 0);

    // w = (320 - 10) / 9 = 34.4, cut to 34, less 2.
    EXPECT_EQ(BestTimeModel::columnWidth(320, 0, false), 74);
    // A day column takes the 32 pt from the comment above, while column 0 is the 74 pt title
    // column.
    EXPECT_EQ(BestTimeModel::columnWidth(320, 3, false), 32);
    EXPECT_EQ(BestTimeModel::columnWidth(320, 0, true), 74);
    // When the flag is set, column 6 is 72 pt wide, which is the width the legend's maximum title
    // is checked for below.
    EXPECT_EQ(BestTimeModel::columnWidth(320, 6, true), 72);

    // Wednesday 9 h has 10 and Monday 15 h has 2.5, so the maximum is 10 and the best hour is 9.
    model->setStats(statsWith({{3, 9, 10}, {1, 15, 2.5}}));
    auto legend = grid(&BestTimeModel::setupLegend, 28);
    auto dayParts = grid(&BestTimeModel::setupChart);
    auto hours = grid(&BestTimeModel::setupTimeTable, 400);
    struct Shape
    {
        uik::GridView *grid;
        qint64 rows, columns;
    };
    // The legend is one row of a minimum title, five shades and a maximum title. The day-part grid
    // has a header row plus four day parts, by a title column plus seven days. The hour grid has a
    // header row, 24 hours and a closing weekday row.
    for (const Shape &s :
         {Shape {legend.get(), 1, 7}, Shape {dayParts.get(), 5, 8}, Shape {hours.get(), 26, 8}}) {
        EXPECT_EQ(s.grid->numberOfRows(), s.rows);
        EXPECT_EQ(s.grid->numberOfColumns(), s.columns);
        EXPECT_EQ(s.grid->frozenRows(), 1);
        EXPECT_EQ(s.grid->frozenColumns(), 1);
        // The first day column starts at x = 74 + 2 = 76 in every grid, so the three grids line up
        // above one another.
        EXPECT_EQ(s.grid->rectForItem({0, 1}), QRectF(76, 0, 32, 28))
            << "spacing 2 after the 74 pt title column";
        EXPECT_EQ(s.grid->gridStyle().width, 2);
        EXPECT_EQ(s.grid->gridStyle().color, QColor(Qt::white));
    }
    EXPECT_EQ(legend->rectForItem({0, 6}).width(), 72);

    // The legend: the five shades between its two titles.
    EXPECT_EQ(labelOf(*legend, 0, 0), text("BEST_TIME_TO_POST_LEGEND_MIN"));
    EXPECT_EQ(labelOf(*legend, 0, 6), text("BEST_TIME_TO_POST_LEGEND_MAX"));
    auto *maxTitle = dynamic_cast<TitleCell *>(legend->cellForItem({0, 6}));
    ASSERT_TRUE(maxTitle);
    EXPECT_EQ(maxTitle->label()->font().fontName(), AppUI::fontNameBold());
    EXPECT_EQ(maxTitle->label()->textColor(), AppUI::textHighlightedColor());
    // The shades sit in columns 1 to 5, in the same order as colors().
    for (int shade = 0; shade < BestTimeModel::shadeCount; ++shade)
        EXPECT_EQ(legend->cellForItem({0, shade + 1})->backgroundColor(),
                  BestTimeModel::colors()[std::size_t(shade)]);

    // Shaded against the grid's own maximum; no post at a time shows the pattern.
    const auto expectShade = [](uik::GridView &view, uik::GridIndex index, std::optional<int> shade) {
        uik::GridViewCell *cell = view.cellForItem(index);
        // An ASSERT inside the lambda returns only from the lambda, so the remaining checks in the
        // test still run.
        ASSERT_TRUE(dynamic_cast<ContentCell *>(cell)) << index.row << "," << index.column;
        if (shade) {
            EXPECT_FALSE(cell->backgroundPatternImage()) << index.row << "," << index.column;
            EXPECT_EQ(cell->backgroundColor(), BestTimeModel::colors()[std::size_t(*shade)]);
        } else {
            ASSERT_TRUE(cell->backgroundPatternImage()) << index.row << "," << index.column;
            EXPECT_EQ(cell->backgroundPatternImage()->image().bitmap(),
                      uik::UIImage::named(QStringLiteral("ShadingPattern"))->image().bitmap());
        }
    };
    // Cells are addressed as (row, column). Row 2 is day part 1, because the header takes row 0,
    // and column 4 is Wednesday, because the title column takes column 0.
    expectShade(*dayParts, {2, 4}, 4); // Wednesday morning: 10
    // Hour 15 falls in day part 2, which is row 3, and Monday is column 2. 2.5 against 10 gives
    // shade 1.
    expectShade(*dayParts, {3, 2}, 1); // Monday afternoon: 2.5
    expectShade(*dayParts, {1, 1}, std::nullopt);
    // Hour 9 is row 10, because the header takes row 0.
    expectShade(*hours, {10, 4}, 4); // Wednesday 9 h
    expectShade(*hours, {5, 4}, std::nullopt);
    // The hour grid is only 400 pt high, so it is scrolled until row 16 (hour 15) is in view
    // before that cell is asked for.
    hours->setContentOffset(QPointF(0, 300));
    expectShade(*hours, {16, 2}, 1); // Monday 15 h, scrolled to
}

TEST_F(BestTimeModelTest, WeekdaysAndHoursAreWrittenInTheLocalesOwnStyle)
{
    struct Case
    {
        const char *locale;
        QStringList headers; // Sunday, Saturday
        QStringList hours; // 0 h, 13 h, 23 h
    };
    const Case cases[] = {
        {"en_US", {"Sun", "Sat"}, {"12 AM", "1 PM", "11 PM"}},
        {"de_DE", {"So.", "Sa."}, {"00", "13", "23"}},
    };
    // A fresh grid is built under each locale, so every label is formatted with that locale in
    // force.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale locale(QString::fromLatin1(c.locale));
        auto hours = grid(&BestTimeModel::setupTimeTable);
        // The weekdays head the hour grid at its top and at its bottom, from Sunday.
        for (qint64 row : {0, 25}) {
            EXPECT_EQ(labelOf(*hours, row, 1), c.headers[0]);
            EXPECT_EQ(labelOf(*hours, row, 7), c.headers[1]);
        }
        EXPECT_EQ(labelOf(*hours, 0, 0), text("BEST_TIME_TO_POST_TIME_TABLE_TIME_TITLE"));
        EXPECT_EQ(labelOf(*hours, 1, 0), c.hours[0]);
        // Row 14 is hour 13, because the header row comes first.
        EXPECT_EQ(labelOf(*hours, 14, 0), c.hours[1]);
        EXPECT_EQ(labelOf(*hours, 24, 0), c.hours[2]);
        auto dayParts = grid(&BestTimeModel::setupChart);
        // The day-part grid's corner cell has an empty title.
        EXPECT_EQ(labelOf(*dayParts, 0, 0), QString());
        EXPECT_EQ(labelOf(*dayParts, 0, 1), c.headers[0]);
        EXPECT_EQ(labelOf(*dayParts, 4, 0), text("BEST_TIME_TO_POST_DAY_PART_EVENING"));
    }
}

TEST_F(BestTimeModelTest, TheSentenceNamesTodaysBestHourAndTheHourAfterIt)
{
    ScopedLocale locale(QStringLiteral("en_US"));
    const QString format = text("BEST_TIME_TO_POST_TEXT");
    // Fills the first %@ with the start hour and the remaining one with the next hour, matching
    // how the model is expected to fill the format.
    const auto sentence = [&format](const QString &from, const QString &to) {
        return QString(format)
            .replace(format.indexOf(QStringLiteral("%@")), 2, from)
            .replace(QStringLiteral("%@"), to);
    };
    struct Case
    {
        const char *name;
        BestTimeToPostStats stats;
        QString expected;
    };
    const Case cases[] = {
        // Today is a Wednesday (3): its own best hour wins over the week's.
        {"today's hour", statsWith({{3, 9, 4}, {1, 15, 10}}), sentence("9 AM", "10 AM")},
        {"the week's when today has none", statsWith({{1, 15, 10}}), sentence("3 PM", "4 PM")},
        {"the last hour of the day", statsWith({{3, 23, 4}}), sentence("11 PM", "12 AM")},
        {"no post at all", BestTimeToPostStats {}, text("BEST_TIME_TO_POST_NO_DATA_TEXT")},
    };
    // Platform 0 selects the plain sentence format.
    model->setPlatform(0);
    for (const Case &c : cases) {
        model->setStats(c.stats);
        EXPECT_EQ(model->getBestHourText(), c.expected) << c.name;
    }
    // Three days later, a Saturday without a value: the week's best hour.
    model->setStats(statsWith({{3, 9, 4}, {1, 15, 10}}));
    // Wednesday noon plus 72 h is Saturday noon. Saturday has no values, so the week's best hour,
    // Monday 15 h, is named.
    clock->advance(std::chrono::hours(72));
    EXPECT_EQ(model->getBestHourText(), sentence("3 PM", "4 PM"));

    model->setPlatform(3);
    // Only the text before the first % is compared, because the hours are filled in after that
    // point.
    EXPECT_TRUE(
        model->getBestHourText().startsWith(text("BEST_TIME_TO_POST_TEXT_TWITTER").section(u'%', 0, 0)));
    // This guarantees the prefix check above tells the Twitter format apart from the plain one.
    EXPECT_NE(text("BEST_TIME_TO_POST_TEXT_TWITTER"), format);
}

TEST_F(BestTimeModelTest, EveryTextTheScreenShowsHasItsEnglishText)
{
    for (const char *key : {"BEST_TIME_TO_POST_TEXT", "BEST_TIME_TO_POST_TEXT_TWITTER",
                            "BEST_TIME_TO_POST_NO_DATA_TEXT", "BEST_TIME_TO_POST_LEGEND_MIN",
                            "BEST_TIME_TO_POST_LEGEND_MAX", "BEST_TIME_TO_POST_TIME_TABLE_TIME_TITLE",
                            "BEST_TIME_TO_POST_DAY_PART_NIGHT", "BEST_TIME_TO_POST_DAY_PART_MORNING",
                            "BEST_TIME_TO_POST_DAY_PART_AFTERNOON", "BEST_TIME_TO_POST_DAY_PART_EVENING"}) {
        const QString found = text(key);
        // An empty result, or the key echoed back, both mean the key has no English text.
        EXPECT_FALSE(found.isEmpty()) << key;
        EXPECT_NE(found, QString::fromLatin1(key));
    }
}

TEST_F(BestTimeModelTest, OnInstagramTheStatisticsAreReadFromTheHostedDatabaseAndKeptWhenTheReadFails)
{
    auto database = std::make_shared<AnsweringDatabase>();
    RemoteDatabaseHelper::sharedInstance().setRef(database->reference());
    QVariantList week;
    for (int d = 0; d < 7; ++d)
        week << QVariant(QVariantList(24, d == 3 ? 2.0 : 1.0));
    database->value = QVariantMap {{QStringLiteral("week"), week}, {QStringLiteral("bestHour"), 7}};
    // Starts a load, lets the clock settle for a second so that the completion can run, and
    // returns the error the completion reported.
    const auto load = [this] {
        std::optional<platform::OptionalError> answer;
        model->loadDataWithCompletionHandler([&answer](platform::OptionalError error) { answer = error; });
        clock->settle(std::chrono::seconds(1));
        EXPECT_TRUE(answer.has_value()) << "the completion ran";
        // If the completion never ran, the check above has already failed, and the load is then
        // treated as having returned no error.
        return answer.value_or(std::nullopt);
    };

    model->setPlatform(qint32(Platform::instagram));
    EXPECT_FALSE(load());
    // Exactly one node is read, and it is bestTimeToPost.
    EXPECT_EQ(database->readPaths, QStringList {QStringLiteral("bestTimeToPost")});
    EXPECT_EQ(model->stats().bestHour, 7);
    EXPECT_EQ(model->stats().hoursMax, 2);

    // From here every read answers with this error and an empty value.
    database->error = platform::Error {QStringLiteral("test"), 4, QStringLiteral("denied"), {}};
    EXPECT_TRUE(load());
    EXPECT_EQ(model->stats().bestHour, 7) << "a failed read keeps what was on show";
    EXPECT_EQ(model->stats().hoursMax, 2);

    RemoteDatabaseHelper::sharedInstance().setRef(platform::RealtimeDatabase::sharedPointer()->reference());
}

/// The screen on the second tab of a tab bar, against the simulated Twitter service with a store of its own,
/// the English texts, recorded analytics and a dashboard manager of the test's own.
class BestTimeScreenTest : public test::TwitterClientTest
{
protected:
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        // Signs in the demo account before the screen or the manager is built.
        signInDemo();
        Calendar::setTimeZoneForTesting(QTimeZone::utc());
        uik::UIDevice::setProfile(uik::DeviceProfile::phone());
        uik::Appearance::reset();
        uik::UIStoryboard::resetAll();
        uik::Trace::shared().clear();
        // Resets the shared statistics helpers, user defaults and tracked view controllers so that
        // no state is left over from an earlier test.
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        ViewControllerManager::shared().reset();
        cleanDialogs();
        // Copies the current hooks, changes only the platform to Twitter, and keeps the hooks that
        // were installed before so TearDown can put them back.
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        m_hooks = ShellHooks::install(std::move(hooks));
        auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        // Both sets of scenes must be registered before the navigation controller below is
        // instantiated from the storyboard.
        registerDialogScenes(storyboard);
        registerBestTimeScenes(storyboard);

        configuration = std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0"));
        manager->setConfiguration(configuration);
        manager->setFormulaConfiguration(configuration);
        // Creates the demo user's own profile row in the store.
        const QString me = QString::number(sandbox->demoUserId());
        write([&](StoreContext &context) { Profile::findOrCreateEntityInContext(context, me); });

        navigation = std::dynamic_pointer_cast<uik::UINavigationController>(
            storyboard->instantiate(QStringLiteral("BestTimeNavigationController")));
        ASSERT_TRUE(navigation);
        screen = std::dynamic_pointer_cast<BestTimeViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        // Gives the screen the test's own dashboard manager, whose state the tests read directly.
        screen->setTopElementManager(manager);
        screen->setFeature(AppFeature(AppFeature::bestTimeToPost).rawValue());
        tabs = std::make_shared<uik::UITabBarController>();
        // The screen sits on the second tab, so it first appears only when showTab selects that
        // tab.
        tabs->setViewControllers({test::screen(QStringLiteral("First")), navigation});
        window = std::make_unique<uik::UIWindow>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        clock->settle(std::chrono::seconds(1));
    }

    void TearDown() override
    {
        // Requests still on their way end as lost connections before the manager goes.
        sandbox->stopListening(sandbox::Host::Rest);
        // Waits until the Twitter half of the manager has no requests running. If the cast yields
        // null, there is nothing to wait for.
        spin([&] {
            const auto half = std::dynamic_pointer_cast<TopElementManagerTwitter>(manager->managerPlatform());
            return !half || half->runningRequestCount() == 0;
        });
        // The references are dropped before the clock settles and deferred deletes are flushed, so
        // the views are destroyed inside this test.
        screen.reset();
        navigation.reset();
        tabs.reset();
        window.reset();
        clock->settle();
        uik::drive::flushDeferredDeletes();
        cleanDialogs();
        // Puts back the hooks that were saved in SetUp.
        ShellHooks::install(m_hooks);
        uik::UIStoryboard::resetAll();
        ViewControllerManager::shared().reset();
        platform::UserDefaults::resetStandardForTesting();
        Calendar::setTimeZoneForTesting(std::nullopt);
        TwitterClientTest::TearDown();
    }

    static void cleanDialogs()
    {
        PopupPresenter::shared().reset();
        ModalViewControllerManager::sharedInstance().setControllers({});
        ModalViewControllerSwift::resetCurrentModalForTesting();
        error_alert::resetSignOutForTesting();
    }

    /// Shows the best-time tab and runs the network, the store and the clock until the screen is done. The
    /// clock stands still while the manager downloads, so that no time-out of the download fires early.
    void showTab(const std::function<bool()> &done)
    {
        tabs->setSelectedIndex(1);
        QElapsedTimer guard;
        guard.start();
        // The loop is bounded by four minutes of real time, so a screen that never finishes fails
        // the test instead of hanging it.
        while (!done() && guard.elapsed() < 240000) {
            clock->runPending();
            // A 2 ms nested event loop lets replies from the simulated service be delivered
            // between passes.
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
            DatabaseHelper::store()->waitUntilIdle();
            // The virtual clock moves forward only when the manager is not downloading, as the
            // comment on this method requires.
            if (!manager->isDownloadingData() && clock->pendingCount() > 0)
                clock->advance(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(done()) << "the screen did not get there";
        clock->settle(std::chrono::seconds(1));
    }

    std::shared_ptr<AlertViewController> alert() const
    {
        return std::dynamic_pointer_cast<AlertViewController>(
            ModalViewControllerManager::sharedInstance().top());
    }

    int timelineRequests() const
    {
        // Counts timeline requests in the sandbox log. Tests compare this count before and after
        // to show that nothing was downloaded again.
        return int(sandbox->log().matching(QStringLiteral("statuses/user_timeline")).size());
    }

    /// The names of the timed events started or ended.
    QStringList timed(test::AnalyticsCall::Kind kind)
    {
        QStringList found;
        for (const test::AnalyticsCall &call : analytics.usage().calls())
            if (call.kind == kind)
                found << call.name;
        return found;
    }

    std::shared_ptr<RemoteConfiguration> configuration;
    std::shared_ptr<DashboardManager> manager = std::make_shared<DashboardManager>();
    std::unique_ptr<uik::UIWindow> window;
    std::shared_ptr<uik::UITabBarController> tabs;
    std::shared_ptr<uik::UINavigationController> navigation;
    std::shared_ptr<BestTimeViewController> screen;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};

private:
    ShellHooks m_hooks;
};

TEST_F(BestTimeScreenTest, WithNoPostStoredTheFirstAppearanceDownloadsThenShowsTheWeek)
{
    ScopedLocale locale(QStringLiteral("en_US"));
    // Before any download, the manager has no best hour.
    EXPECT_EQ(manager->getBestTimeToPostValues().bestHour, -1);
    // The tab counts as done once the sentence label has text.
    showTab([&] { return !screen->textLabel()->text().isEmpty(); });

    EXPECT_GT(timelineRequests(), 0);
    const QStringList loading {QStringLiteral("t_bestTimeToPostLoading")};
    // The loading event is both started and ended exactly once.
    EXPECT_EQ(timed(test::AnalyticsCall::Kind::timedEventStart), loading);
    EXPECT_EQ(timed(test::AnalyticsCall::Kind::timedEventEnd), loading);
    EXPECT_FALSE(alert());
    const BestTimeToPostStats stats = manager->getBestTimeToPostValues();
    ASSERT_GE(stats.bestHour, 0);
    EXPECT_EQ(screen->model()->stats(), stats);
    EXPECT_EQ(screen->textLabel()->text(), screen->model()->getBestHourText());
    EXPECT_NE(screen->textLabel()->text(), text("BEST_TIME_TO_POST_NO_DATA_TEXT"));
    // Row 1 of the hour grid is hour 0 in 12-hour style, and column 1 of the day-part grid is
    // Sunday.
    EXPECT_EQ(labelOf(*screen->timeTableView(), 1, 0), QStringLiteral("12 AM"));
    EXPECT_EQ(labelOf(*screen->dayPartTableView(), 0, 1), QStringLiteral("Sun"));
    EXPECT_EQ(labelOf(*screen->legendView(), 0, 0), text("BEST_TIME_TO_POST_LEGEND_MIN"));

    // The grids follow a change of the screen's size.
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle(std::chrono::seconds(1));
    EXPECT_EQ(screen->scrollView()->frame().width(), 320);
    for (const uik::GridView *grid :
         {screen->legendView(), screen->dayPartTableView(), screen->timeTableView()})
        EXPECT_EQ(grid->frame().width(), 320 - 2 * 8);
    window->setFrame(QRectF(0, 0, 375, 667));
    clock->settle(std::chrono::seconds(1));

    // Again on view: nothing is loaded again.
    const int requests = timelineRequests();
    tabs->setSelectedIndex(0);
    clock->settle(std::chrono::seconds(1));
    showTab([] { return true; });
    EXPECT_FALSE(screen->isLoadingScreenVisible());
    EXPECT_EQ(timelineRequests(), requests);

    // The pictures, as shown, then written again in a 24-hour locale.
    tabs->setViewControllers({test::screen(QStringLiteral("First"))});
    clock->settle(std::chrono::seconds(1));
    EXPECT_FALSE(
        test::writeScreenShot(navigation, uik::DeviceProfile::phone(), QStringLiteral("best_time_12h"))
            .isEmpty());
    // Under the German locale, showData rebuilds the labels in 24-hour style from the stats
    // already held, with no new download.
    ScopedLocale germany(QStringLiteral("de_DE"));
    screen->loadViewIfNeeded();
    screen->showData();
    EXPECT_FALSE(
        test::writeScreenShot(navigation, uik::DeviceProfile::phone(), QStringLiteral("best_time_24h"))
            .isEmpty());
    EXPECT_EQ(timelineRequests(), requests);
}

TEST_F(BestTimeScreenTest, AFailedDownloadIsReportedOnceAlertedAndNotTriedAgainOnTheNextAppearance)
{
    // Every timeline reply is cut off partway through its body, so the download fails.
    sandbox->faults().add(
        sandbox::FaultRule::always(QStringLiteral("user_timeline"), sandbox::Fault::dropMidBody()));
    showTab([&] { return alert() != nullptr; });

    EXPECT_EQ(timed(test::AnalyticsCall::Kind::timedEventStart),
              QStringList {QStringLiteral("t_bestTimeToPostLoading")});
    // The loading event is never ended, because the download failed.
    EXPECT_TRUE(timed(test::AnalyticsCall::Kind::timedEventEnd).isEmpty());
    const auto reports = analytics.usage().eventsNamed(QStringLiteral("e_bestTimeToPost"));
    // Exactly one best-time report is sent, and it carries a non-empty Query parameter.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0].parameters.value(QStringLiteral("Query")).toString().isEmpty());
    int noted = 0;
    for (const test::AnalyticsCall &call : analytics.usage().eventsNamed(QStringLiteral("e_error")))
        noted += call.parameters.value(QStringLiteral("Notes"))
            == QStringLiteral("User content data retrieval");
    // Only one error event carries this note, so the failure is reported once.
    EXPECT_EQ(noted, 1);
    EXPECT_TRUE(screen->textLabel()->text().isEmpty());

    // Tapping the alert's button sends the user back to the first tab.
    ASSERT_TRUE(uik::drive::tap(*alert()->alertButton()));
    clock->settle(std::chrono::seconds(1));
    EXPECT_EQ(tabs->selectedIndex(), 0);

    const int requests = timelineRequests();
    // Showing the tab again starts no download, raises no alert and sends no further report.
    showTab([] { return true; });
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_FALSE(screen->isLoadingScreenVisible());
    EXPECT_FALSE(manager->isDownloadingData());
    EXPECT_EQ(timed(test::AnalyticsCall::Kind::timedEventStart).size(), 1);
    EXPECT_EQ(timelineRequests(), requests);
    EXPECT_FALSE(alert());
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("e_bestTimeToPost")).size(), 1);
}

TEST_F(BestTimeScreenTest, TheScreenIsRegisteredForItsTabAndForBeingPushed)
{
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    const AppFeature feature(AppFeature::bestTimeToPost);
    // The tab identifier and the feature's own view-controller identifier must both lead to the
    // screen: one when it is a tab, one when it is pushed.
    auto tab = std::dynamic_pointer_cast<uik::UINavigationController>(
        storyboard->instantiate(*TabBarController::tabIdentifier(feature)));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(std::dynamic_pointer_cast<BestTimeViewController>(tab->topViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BestTimeViewController>(
        storyboard->instantiate(*feature.viewControllerIdentifier())));
}

} // namespace
