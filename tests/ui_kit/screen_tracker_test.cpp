/*
 * Exercises the view controller manager, which keeps a stack of the screens that are really on
 * display and tells them when they change state. In the log, status 0 marks a real appearance or
 * disappearance, 2 marks being covered or uncovered by the screen above, and 1 marks the app going
 * to the background or returning to the foreground. Each screen is only asked the operations it
 * says it answers. A "v_" analytics event is logged only on a real appearance or a return to the
 * foreground, never on an uncovering. The fixture resets the shared manager and both statistics
 * helpers before and after each test, so no stack or first-ever flag leaks between tests.
 */
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/settings/user_defaults.h"
#include "support/recording_analytics.h"
#include "support/uikit_fixture.h"
#include "ui_kit/base/base_view_controller.h"
#include "ui_kit/base/base_view_controller_swift.h"
#include "ui_kit/tracking/screen_tracker_receiver.h"
#include "ui_kit/tracking/view_controller_manager.h"

using namespace velmorant;
using namespace velmorant::platform::uik;
using Op = BaseViewControllerProtocol::Operation;

namespace {

/// A tracked screen that answers the operations it is told to and records the notices it gets.
class Tracked final : public UIViewController, public BaseViewControllerProtocol
{
public:
    Tracked(QString name, QStringList *log,
            std::set<Op> answers = {Op::getViewEventName, Op::viewDidAppearExtendedWithStatus,
                                    Op::viewDidDisappearExtendedWithStatus})
        : m_name(std::move(name))
        , m_log(log)
        , m_answers(std::move(answers))
    {
    }
    // The class name is what the stack lists and what event names are derived from.
    QString className() const override { return m_name; }
    // The manager checks this before calling any of the operations below, so a screen answering
    // nothing is still stacked but never called.
    bool responds(Op op) const override { return m_answers.count(op) > 0; }
    std::optional<QString> getViewEventName() override { return m_name; }
    std::optional<QVariantMap> getViewEventParameters() override { return QVariantMap {{"Screen", m_name}}; }
    // Logs "name+status" for an appearance and "name−status" for a disappearance, the entries the
    // tests compare.
    void viewDidAppearExtendedWithStatus(qint64 status) override
    {
        *m_log << QStringLiteral("%1+%2").arg(m_name).arg(status);
    }
    void viewDidDisappearExtendedWithStatus(qint64 status) override
    {
        *m_log << QStringLiteral("%1-%2").arg(m_name).arg(status);
    }

private:
    QString m_name;
    QStringList *m_log;
    std::set<Op> m_answers;
};

class ScreenTracker : public test::UIKitTest
{
protected:
    ScreenTracker()
    {
        // Resets both statistics helpers and the manager, and clears the container, so a test
        // starts with an empty stack and no content-loaded history.
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        ViewControllerManager::shared().reset();
        ViewControllerManager::shared().setContainerController(nullptr);
    }
    ~ScreenTracker() override
    {
        ViewControllerManager::shared().reset();
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
    }
    // By default a screen answers its event name and both notices, but not its event parameters.
    std::shared_ptr<Tracked> tracked(const QString &name,
                                     std::set<Op> answers
                                     = {Op::getViewEventName, Op::viewDidAppearExtendedWithStatus,
                                        Op::viewDidDisappearExtendedWithStatus})
    {
        return std::make_shared<Tracked>(name, &log, std::move(answers));
    }
    // Keeps only the recorded analytics events whose names start with "v_", in the order they were
    // sent.
    QStringList viewEvents() const
    {
        QStringList names;
        for (const auto &call : analytics.usage().events()) {
            if (call.name.startsWith("v_"))
                names << call.name;
        }
        return names;
    }
    // Lists the active screens bottom first, so the screen on top comes last.
    QStringList stack() const
    {
        QStringList names;
        for (const auto &s : ViewControllerManager::shared().activeControllers())
            names << s->className();
        return names;
    }

    // Mutable so that the const helper `viewEvents` can read the recorded usage.
    mutable test::ScopedRecordingAnalytics analytics;
    QStringList log;
};

using VCM = ViewControllerManager;

TEST_F(ScreenTracker, CoverAndUncoverSendStatusTwoAndLogOnlyRealAppearances)
{
    auto a = tracked("A"), b = tracked("B");
    VCM::viewDidAppear(a, 0);
    VCM::viewDidAppear(b, 0);
    // When B appears over A, A is told it is covered (status 2) before B is told it appears.
    EXPECT_EQ(log, QStringList({"A+0", "A-2", "B+0"}));
    EXPECT_EQ(stack(), QStringList({"A", "B"}));
    EXPECT_EQ(viewEvents(), QStringList({"v_A", "v_B"}));
    // The Screen parameter is missing because the screen was never asked for its parameters: that
    // operation is not among its answers.
    EXPECT_EQ(analytics.usage().eventsNamed("v_B").first().parameters.value("Screen"),
              QVariant()); // not asked

    log.clear();
    VCM::viewDidDisappear(b, 0);
    // B leaves first, then A is told it is uncovered. Uncovering logs no event.
    EXPECT_EQ(log, QStringList({"B-0", "A+2"}));
    EXPECT_EQ(stack(), QStringList({"A"}));
    EXPECT_EQ(viewEvents(), QStringList({"v_A", "v_B"})); // uncovering logs nothing

    log.clear();
    // A screen that appears while already on top changes nothing.
    VCM::viewDidAppear(a, 0); // already on top
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(viewEvents().size(), 2);
}

TEST_F(ScreenTracker, RemovalFromBelowAndUnknownScreensTellNobody)
{
    auto a = tracked("A"), b = tracked("B"), c = tracked("C"), stranger = tracked("Stranger");
    for (const auto &s : {a, b, c})
        VCM::viewDidAppear(s, 0);
    log.clear();
    // Removing B from the middle of the stack uncovers nobody, so only B is told. A screen that
    // was never stacked gets no notice at all.
    VCM::viewDidDisappear(b, 0);
    EXPECT_EQ(log, QStringList({"B-0"}));
    EXPECT_EQ(stack(), QStringList({"A", "C"}));
    VCM::viewDidDisappear(stranger, 0);
    EXPECT_EQ(log, QStringList({"B-0"}));
}

TEST_F(ScreenTracker, ForegroundAndBackgroundTellTheContainerThenTheTop)
{
    auto container
        = tracked("Tabs", {Op::viewDidAppearExtendedWithStatus, Op::viewDidDisappearExtendedWithStatus});
    VCM::shared().setContainerController(container);
    ScreenTrackerLifecycle lifecycle;

    // With an empty stack, entering the foreground tells only the container. The container answers
    // no event name, so nothing is logged.
    lifecycle.applicationWillEnterForeground(); // empty stack: only the container
    EXPECT_EQ(log, QStringList({"Tabs+1"}));
    EXPECT_TRUE(viewEvents().isEmpty());

    auto a = tracked("A");
    VCM::viewDidAppear(a, 0);
    log.clear();
    lifecycle.applicationDidEnterBackground();
    // Going to the background tells the container, then the top screen, with status 1. The screen
    // stays on the stack.
    EXPECT_EQ(log, QStringList({"Tabs-1", "A-1"}));
    EXPECT_EQ(stack(), QStringList({"A"}));
    lifecycle.applicationWillEnterForeground();
    // Returning to the foreground tells them in the same order and logs the top screen's event
    // again.
    EXPECT_EQ(log, QStringList({"Tabs-1", "A-1", "Tabs+1", "A+1"}));
    EXPECT_EQ(viewEvents(), QStringList({"v_A", "v_A"}));
}

TEST_F(ScreenTracker, AScreenAnsweringNothingIsStillStackedAndSilent)
{
    auto mute = tracked("Mute", {});
    // A plain screen that is not a tracked screen is also stacked, and its disappearance pops it.
    auto plain = test::screen("Plain"); // not even a tracked screen
    VCM::viewDidAppear(mute, 0);
    VCM::viewDidAppear(plain, 0);
    EXPECT_EQ(stack(), QStringList({"Mute", "Plain"}));
    VCM::viewDidDisappear(plain, 0);
    EXPECT_EQ(stack(), QStringList({"Mute"}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(viewEvents().isEmpty());
}

TEST_F(ScreenTracker, EventNameRule)
{
    // The expected names show the rule. A module prefix before a dot is dropped. "ViewController",
    // "Swift" and "Modal" are removed wherever they stand, so
    // "ViewControllerSwiftModalViewController" leaves "". The first letter is lowered, as in "Ab"
    // becoming "ab", but "A" and "URLPreview" keep their capitals.
    const std::pair<const char *, const char *> cases[] = {
        {"SettingsViewController", "settings"},
        {"ConsentModalViewController", "consent"},
        {"AlertViewControllerSwift", "alert"},
        {"SplashScreenViewController", "splashScreen"},
        {"LoadingViewController", "loading"},
        {"Velmorant.TopFansViewController", "topFans"},
        {"URLPreviewViewController", "URLPreview"},
        {"ViewControllerSwiftModalViewController", ""},
        {"A", "A"},
        {"a", "a"},
        {"Ab", "ab"},
        {"FeatureViewControllerSwiftSwift", "feature"},
    };
    for (const auto &[className, expected] : cases)
        EXPECT_EQ(VCM::getViewEventNameForType(className), expected) << className;
}

class Older final : public BaseViewController
{
public:
    UIK_CLASS_NAME("TopFansViewController")
};

class NewerScreen : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("WordCloudViewControllerSwift")
};

class NamedNewer final : public NewerScreen
{
public:
    UIK_CLASS_NAME("RateAppViewController")
    std::optional<QString> getViewEventName() override { return QStringLiteral("rateAppRequest"); }
};

TEST_F(ScreenTracker, ContentLoadedOncePerInstanceAndFirstEverOnlyOnce)
{
    auto first = std::make_shared<Older>();
    // The first report from an instance logs the event with its parameters. It returns true only
    // for the first report ever made under that event name.
    EXPECT_TRUE(first->contentLoadedWithEventParamters(QVariantMap {{"Count", 3}}));
    EXPECT_FALSE(first->contentLoadedWithEventParamters(std::nullopt)); // same instance: nothing
    auto second = std::make_shared<Older>();
    // A second instance logs the event again, but returns false because the event is not the first
    // ever.
    EXPECT_FALSE(second->contentLoadedWithEventParamters(std::nullopt)); // logged, but not the first ever
    EXPECT_EQ(viewEvents(), QStringList({"v_topFansLoaded", "v_topFansLoaded"}));
    EXPECT_EQ(analytics.usage().eventsNamed("v_topFansLoaded").first().parameters.value("Count"), 3);

    auto nameless = tracked("Nameless", {Op::getContentLoadedEventName});
    // This screen answers only for the content-loaded name, so nothing is logged and the call
    // returns false.
    EXPECT_FALSE(VCM::contentLoaded(*nameless, std::nullopt)); // answers none
    EXPECT_EQ(viewEvents().size(), 2);

    auto newer = std::make_shared<NamedNewer>();
    // The content-loaded name is the view event name with "Loaded" appended.
    EXPECT_EQ(newer->getContentLoadedEventName(), "rateAppRequestLoaded");
    newer->reportContentLoaded(std::nullopt);
    // A repeated report from the same instance is not logged again, so the count goes from 2 to 3
    // only.
    newer->reportContentLoaded(std::nullopt);
    EXPECT_TRUE(newer->isContentLoaded());
    EXPECT_EQ(viewEvents().last(), "v_rateAppRequestLoaded");
    EXPECT_EQ(viewEvents().size(), 3);
}

TEST_F(ScreenTracker, BaseScreensReportTheirRealAppearancesThroughTheLayer)
{
    auto older = std::make_shared<Older>();
    auto navigation = UINavigationController::withRoot(older);
    show(navigation);
    auto newer = std::make_shared<NewerScreen>();
    navigation->pushViewController(newer, false);
    // A pushed-over screen really disappears, so it leaves the stack and really appears again on the pop.
    EXPECT_EQ(viewEvents(), QStringList({"v_topFans", "v_wordCloud"}));
    // The covered screen has left the stack, so only the pushed screen is listed.
    EXPECT_EQ(stack(), QStringList({"WordCloudViewControllerSwift"}));
    navigation->popViewController(false);
    EXPECT_EQ(stack(), QStringList({"TopFansViewController"}));
    EXPECT_EQ(viewEvents(), QStringList({"v_topFans", "v_wordCloud", "v_topFans"}));

    // An over-full-screen pop-up covers without a real disappearance: uncovering logs nothing.
    auto popup = std::make_shared<NamedNewer>();
    popup->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    // The over-full-screen pop-up logs its own event. Its dismissal brings no new "v_topFans", and
    // the stack returns to TopFansViewController.
    older->present(popup, false);
    popup->dismiss(false);
    EXPECT_EQ(stack(), QStringList({"TopFansViewController"}));
    EXPECT_EQ(viewEvents(), QStringList({"v_topFans", "v_wordCloud", "v_topFans", "v_rateAppRequest"}));
}

TEST_F(ScreenTracker, ANewRootStartsANewStackAndDestroyedScreensArePruned)
{
    auto older = std::make_shared<Older>();
    show(older);
    auto covering = std::make_shared<NewerScreen>();
    covering->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    older->present(covering, false);
    EXPECT_EQ(stack(), QStringList({"TopFansViewController", "WordCloudViewControllerSwift"}));

    // Sign-out: the root is replaced and the old screens go away.
    std::weak_ptr<UIViewController> weakOlder = older;
    older.reset();
    covering.reset();
    auto fresh = std::make_shared<NamedNewer>();
    // Replacing the root drops the old screens from the stack, leaving only the new root.
    window->setRootViewController(fresh);
    clock->settle();
    EXPECT_TRUE(weakOlder.expired());
    EXPECT_EQ(stack(), QStringList({"RateAppViewController"}));

    // A screen destroyed without a word drops out; the next notices reach only live screens.
    {
        auto ghost = tracked("Ghost");
        // The ghost is destroyed at the end of this block without ever disappearing.
        VCM::viewDidAppear(ghost, 0);
    }
    log.clear();
    auto next = tracked("Next");
    VCM::viewDidAppear(next, 0);
    EXPECT_EQ(stack(), QStringList({"RateAppViewController", "Next"}));
    // Only "Next" is told anything. The destroyed ghost is neither covered nor listed, and the
    // root, which is not a tracked screen, writes nothing to the log.
    EXPECT_EQ(log, QStringList({"Next+0"}));
    EXPECT_EQ(viewEvents().last(), "v_Next");
}

} // namespace
