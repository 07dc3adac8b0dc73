/*
 * Tests the desktop application host. Application turns state changes into delegate callbacks
 * named after phone lifecycle events, holds them back before launch and after termination, passes
 * only strictly valid URLs on, and calls state observers after the delegate. A recording delegate
 * logs each callback as a word, so whole sequences can be compared. LaunchRequest tests cover
 * command-line parsing and the one-line hand-over encoding. LifecycleTracker tests cover the
 * mapping from a Qt application state plus an all-minimised flag to the three states, and the rule
 * that losing focus during launch is not a resign.
 */
#include "platform/app/application.h"
#include "platform/app/launch_request.h"
#include "platform/app/lifecycle_tracker.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velmorant::platform;
using State = Application::State;

namespace {

// Records each delegate callback as a short word in `calls`, in call order. Opened URLs are
// recorded with their text, so normalisation can be checked. Launch and open both report success.
class RecordingDelegate final : public ApplicationDelegate
{
public:
    bool applicationDidFinishLaunchingWithOptions(Application &, const QVariantMap &) override
    {
        calls << QStringLiteral("launch");
        return true;
    }
    bool applicationOpenURLOptions(Application &, const QUrl &url, const QVariantMap &) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return true;
    }
    void applicationWillEnterForeground(Application &) override { calls << QStringLiteral("foreground"); }
    void applicationDidBecomeActive(Application &) override { calls << QStringLiteral("active"); }
    void applicationDidEnterBackground(Application &) override { calls << QStringLiteral("background"); }
    void applicationWillTerminate(Application &) override { calls << QStringLiteral("terminate"); }

    QStringList calls;
};

} // namespace

TEST(AppHostApplication, StateChangesBecomeThePhonesLifecycleEvents)
{
    struct Case
    {
        State from;
        State to;
        QStringList calls;
    };
    // Entering background from active or inactive sends only "background". Leaving background
    // sends "foreground", and "active" only when the target is active. Inactive to active sends
    // "active", while active to inactive and staying put send nothing.
    const Case cases[] = {
        {State::active, State::background, {"background"}},
        {State::inactive, State::background, {"background"}},
        {State::background, State::active, {"foreground", "active"}},
        {State::background, State::inactive, {"foreground"}},
        {State::inactive, State::active, {"active"}},
        {State::active, State::inactive, {}},
        {State::background, State::background, {}},
    };
    for (const Case &c : cases) {
        // A fresh application and delegate per case, so no state carries over between cases.
        Application application;
        auto delegate = std::make_shared<RecordingDelegate>();
        application.setDelegate(delegate);
        application.finishLaunching({});
        application.changeState(c.from);
        // finishLaunching and the move to `from` can fire callbacks of their own; clearing here
        // leaves only those of the transition under test.
        delegate->calls.clear();
        application.changeState(c.to);
        EXPECT_EQ(delegate->calls, c.calls) << int(c.from) << "->" << int(c.to);
        EXPECT_EQ(application.applicationState(), c.to);
    }
}

TEST(AppHostApplication, StateObserversSeeEveryMoveAfterTheDelegate)
{
    Application application;
    auto delegate = std::make_shared<RecordingDelegate>();
    application.setDelegate(delegate);
    QStringList seen;
    // Each observer call records previous->current and the delegate's last callback at that
    // moment, which shows the delegate ran first.
    application.addStateObserver([&](State previous, State current) {
        seen << QStringLiteral("%1->%2 after %3")
                    .arg(int(previous))
                    .arg(int(current))
                    .arg(delegate->calls.isEmpty() ? QString() : delegate->calls.last());
    });
    application.changeState(State::background); // before launch: only recorded
    application.finishLaunching({});
    application.changeState(State::inactive);
    application.changeState(State::active);
    // The strings give active = 0, inactive = 1, background = 2. The pre-launch move to background
    // (2) is not observed; launching then moves 2->0 after "active". Active to inactive is
    // observed with no new delegate call, so the last call is still "active". Returning to active
    // is observed after the delegate's new "active".
    EXPECT_EQ(seen, (QStringList {"2->0 after active", "0->1 after active", "1->0 after active"}));
}

TEST(AppHostApplication, NothingReachesTheDelegateBeforeLaunchOrAfterTermination)
{
    Application application;
    auto delegate = std::make_shared<RecordingDelegate>();
    application.setDelegate(delegate);
    application.changeState(State::background);
    application.changeState(State::inactive);
    // The state changed twice before launch, but the delegate heard nothing.
    EXPECT_TRUE(delegate->calls.isEmpty());

    application.finishLaunching({});
    // Launching from the recorded inactive state gives "launch" followed by "active".
    EXPECT_EQ(delegate->calls, (QStringList {"launch", "active"}));
    application.handleTermination();
    // A second termination adds no second "terminate", and a state change after termination
    // reaches no one.
    application.handleTermination();
    application.changeState(State::background);
    EXPECT_EQ(delegate->calls, (QStringList {"launch", "active", "terminate"}));
}

TEST(AppHostApplication, OnlyStrictUrlsAreHandedToTheDelegate)
{
    Application application;
    auto delegate = std::make_shared<RecordingDelegate>();
    application.setDelegate(delegate);
    application.finishLaunching({});
    delegate->calls.clear();
    // Text that is not a URL, a URL containing a space, and the empty string are all refused and
    // do not reach the delegate.
    for (const QString &text : {QStringLiteral("not a url"), QStringLiteral("doviridadi://a b"), QString()})
        EXPECT_FALSE(application.handleOpenUrl(text)) << text.toStdString();
    EXPECT_TRUE(delegate->calls.isEmpty());
    EXPECT_TRUE(application.handleOpenUrl(QStringLiteral("doviridadi://Followers/A")));
    // The delegate receives the URL with its host lower-cased and its path "A" unchanged.
    EXPECT_EQ(delegate->calls, QStringList {"open doviridadi://followers/A"});
}

TEST(AppHostApplication, DefaultDelegateCompletesPushesAndQuickActionsOnce)
{
    Application application;
    // The base delegate is used directly, with nothing overridden.
    application.setDelegate(std::make_shared<ApplicationDelegate>());
    QList<BackgroundFetchResult> results;
    application.handleRemoteNotification({}, [&](BackgroundFetchResult r) { results << r; });
    QList<bool> handled;
    application.handleShortcutItem({QStringLiteral("Velmorant"), {}, {}}, [&](bool h) { handled << h; });
    // The notification completion ran exactly once, with noData, and the shortcut completion ran
    // exactly once, with false.
    EXPECT_EQ(results, QList<BackgroundFetchResult> {BackgroundFetchResult::noData});
    EXPECT_EQ(handled, QList<bool> {false});
}

TEST(AppHostLaunchRequest, CommandLinesOfTheDesktopEntryAndItsActions)
{
    struct Case
    {
        QStringList arguments;
        LaunchRequest request;
    };
    // The first argument that is not an option is the URL, and later URLs are ignored. A quick
    // action comes as --quick-action=X or as --quick-action X; a trailing bare --quick-action
    // gives none. Other options such as --verbose are skipped.
    const Case cases[] = {
        {{"velmorant"}, {}},
        {{"velmorant", "doviridadi://followers"}, {QStringLiteral("doviridadi://followers"), std::nullopt}},
        {{"velmorant", "--quick-action=ZodIzevod"}, {std::nullopt, QStringLiteral("ZodIzevod")}},
        {{"velmorant", "--quick-action", "BestTimeToPost"}, {std::nullopt, QStringLiteral("BestTimeToPost")}},
        {{"velmorant", "--verbose", "a://1", "b://2"}, {QStringLiteral("a://1"), std::nullopt}},
        {{"velmorant", "--quick-action"}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaunchRequest::fromArguments(c.arguments), c.request)
            << c.arguments.join(u' ').toStdString();
}

TEST(AppHostLaunchRequest, TheHandOverLineCarriesTheRequestAndNothingElseDecodes)
{
    // The %2F escape in the URL checks that encoding and decoding keep escapes as they are.
    const LaunchRequest request {QStringLiteral("doviridadi://wordcloud/a%2Fb"), QStringLiteral("Velmorant")};
    const QByteArray line = request.encode();
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(LaunchRequest::decode(line), request);
    // The empty request survives a round trip too.
    EXPECT_EQ(LaunchRequest::decode(LaunchRequest {}.encode()), LaunchRequest {});
    // Text that is not JSON, a JSON array, and a url field of the wrong type all decode to no
    // request.
    for (const QByteArray &bad :
         {QByteArray("garbage\n"), QByteArray("[\"url\"]\n"), QByteArray("{\"url\":3}\n")})
        EXPECT_FALSE(LaunchRequest::decode(bad)) << bad.toStdString();
}

TEST(AppHostLifecycle, DesktopStatesMapToThePhonesStates)
{
    struct Case
    {
        Qt::ApplicationState qt;
        bool allMinimized;
        State expected;
    };
    // The all-minimised flag turns active and inactive into background; hidden and suspended are
    // background in any case.
    const Case cases[] = {
        {Qt::ApplicationActive, false, State::active},
        {Qt::ApplicationInactive, false, State::inactive},
        {Qt::ApplicationHidden, false, State::background},
        {Qt::ApplicationSuspended, false, State::background},
        {Qt::ApplicationActive, true, State::background},
        {Qt::ApplicationInactive, true, State::background},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LifecycleTracker::stateFor(c.qt, c.allMinimized), c.expected)
            << int(c.qt) << c.allMinimized;
}

TEST(AppHostLifecycle, MinimisingTheOnlyWindowSendsTheAppToTheBackground)
{
    Application application;
    auto delegate = std::make_shared<RecordingDelegate>();
    application.setDelegate(delegate);
    application.finishLaunching({});
    LifecycleTracker tracker(application);
    QWidget window;
    window.show();
    // update reads the current desktop state for the shown window, which must not be background.
    tracker.update();
    EXPECT_NE(application.applicationState(), State::background);

    window.showMinimized();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(LifecycleTracker::allWindowsMinimized());
    EXPECT_EQ(application.applicationState(), State::background);
    // Minimising the only window both changes the state and reaches the delegate as "background".
    EXPECT_TRUE(delegate->calls.contains(QStringLiteral("background")));
}

TEST(AppHostLifecycle, TheLaunchIsNoResignUntilTheDesktopHasGivenTheAppTheFocus)
{
    Application application;
    application.finishLaunching({});
    QStringList moves;
    application.addStateObserver([&](State previous, State current) {
        moves << QStringLiteral("%1->%2").arg(int(previous)).arg(int(current));
    });
    LifecycleTracker tracker(application);
    // The window is on its way to the screen and has no focus yet: the launch is still going on.
    tracker.apply(Qt::ApplicationInactive, false);
    tracker.apply(Qt::ApplicationActive, false);
    // An inactive-then-active pair during launch produces no moves at all.
    EXPECT_TRUE(moves.isEmpty()) << moves.join(' ').toStdString();

    // Once the desktop has given the focus, losing it is a resign; minimising still means the background.
    tracker.apply(Qt::ApplicationInactive, false);
    tracker.apply(Qt::ApplicationActive, false);
    tracker.apply(Qt::ApplicationInactive, true);
    // After focus was given: active to inactive (0->1), back again (1->0), then minimised straight
    // to background (0->2).
    EXPECT_EQ(moves, (QStringList {"0->1", "1->0", "0->2"}));

    // A launch that starts minimised is in the background at once.
    Application minimised;
    minimised.finishLaunching({});
    LifecycleTracker minimisedTracker(minimised);
    // Even an inactive state reported with all windows minimised puts the launch into background
    // at once.
    minimisedTracker.apply(Qt::ApplicationInactive, true);
    EXPECT_EQ(minimised.applicationState(), State::background);
}
