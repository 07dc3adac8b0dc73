/*
 * Checks that the appearance hooks of view controllers fire in a fixed order, and only once each,
 * across pushes, pops, tab switches, presentations, dismissals, root replacements and manual child
 * transitions. A parameterized suite runs each TransitionCase in turn: setup builds a root and
 * records its named screens, show puts that root in the window, action performs one transition,
 * and the fixture's recorded hook calls are compared right after the action and again once the
 * clock has settled. The Presentation tests use the fake clock to check refusals, when completions
 * run, how long screens stay alive during transitions, popovers under each device profile, and
 * when a new root is painted.
 */
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "support/uikit_fixture.h"

using namespace velmorant;
using namespace velmorant::platform::uik;
using test::screen;

namespace {

using Screens = std::map<QString, std::shared_ptr<UIViewController>>;

// One row of the table. Each name becomes a test name once it is sanitized, so names must still
// differ after non-alphanumerics are replaced.
struct TransitionCase
{
    const char *name;
    /// Builds the window's starting state; returns the screens the action needs by name.
    std::function<std::shared_ptr<UIViewController>(Screens &)> setup;
    // Runs after setup's root is shown, and gets the same Screens map that setup filled.
    std::function<void(UIWindow &, Screens &)> action;
    // The hook calls in the order they must arrive, each written as "Name.hook".
    QStringList expected;
};

// Keeps the order of the literals, so the result can be compared directly with the recorded calls.
QStringList calls(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromLatin1(s));
    return out;
}

// The first name ends up at the bottom of the stack and the last on top. Every screen is also
// stored in s so that actions can reach it by name.
std::shared_ptr<UINavigationController> nav(Screens &s, std::initializer_list<const char *> names)
{
    auto n = std::make_shared<UINavigationController>();
    std::vector<std::shared_ptr<UIViewController>> stack;
    for (const char *name : names) {
        auto c = screen(QString::fromLatin1(name));
        s[QString::fromLatin1(name)] = c;
        stack.push_back(c);
    }
    // Not animated, so building the stack leaves no transition pending for the case to see.
    n->setViewControllers(stack, false);
    return n;
}

// Makes one named screen and records it, for cases whose root is a single screen.
std::shared_ptr<UIViewController> single(Screens &s, const char *name)
{
    auto c = screen(QString::fromLatin1(name));
    s[QString::fromLatin1(name)] = c;
    return c;
}

class Transitions : public test::UIKitTest, public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(Transitions, CallTheAppearanceHooksInTheContractOrderOnce)
{
    const TransitionCase &c = GetParam();
    Screens s;
    show(c.setup(s));
    c.action(*window, s);
    // Each comparison is tagged with the case name, because all cases share this one test body.
    EXPECT_EQ(appearance(), c.expected) << c.name;
    // Nothing more arrives once the transition's time has passed.
    clock->settle();
    // Checking again after settle catches hooks that arrive late or arrive twice.
    EXPECT_EQ(appearance(), c.expected) << c.name;
}

const TransitionCase cases[] = {
    {"push", [](Screens &s) { return nav(s, {"A"}); },
     [](UIWindow &w, Screens &) {
         // The unchecked cast depends on setup having returned a navigation controller.
         std::static_pointer_cast<UINavigationController>(w.rootViewController())
             ->pushViewController(screen("B"), true);
     },
     calls({"A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear", "A.viewDidDisappear"})},
    {"pop",
     [](Screens &s) {
         return nav(s, {"A", "B"});
     },
     [](UIWindow &w, Screens &) {
         std::static_pointer_cast<UINavigationController>(w.rootViewController())->popViewController(true);
     },
     calls({"B.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "B.viewDidDisappear"})},
    {"pop to root skips the screens between",
     [](Screens &s) {
         return nav(s, {"A", "B", "C"});
     },
     [](UIWindow &w, Screens &) {
         // Only the top screen C and the root A take part. B, which lies between them, hears
         // nothing.
         std::static_pointer_cast<UINavigationController>(w.rootViewController())
             ->popToRootViewController(false);
     },
     calls({"C.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "C.viewDidDisappear"})},
    {"tab switch",
     [](Screens &s) {
         auto tabs = std::make_shared<UITabBarController>();
         tabs->setViewControllers({single(s, "A"), single(s, "B")});
         return tabs;
     },
     [](UIWindow &w, Screens &) {
         // Selects index 1 through a tap on the tab bar, while the next case sets the index
         // directly; both must give the same order.
         drive::tapTab(*std::static_pointer_cast<UITabBarController>(w.rootViewController()), 1);
     },
     calls({"A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear", "A.viewDidDisappear"})},
    {"tab switch forwards through navigation controllers",
     [](Screens &s) {
         auto tabs = std::make_shared<UITabBarController>();
         tabs->setViewControllers({nav(s, {"A"}), nav(s, {"B"})});
         return tabs;
     },
     [](UIWindow &w, Screens &) {
         // Each tab is a navigation controller, which has no name, so it is logged under its class
         // name, and it hears each hook just before its top screen does.
         std::static_pointer_cast<UITabBarController>(w.rootViewController())->setSelectedIndex(1);
     },
     calls({"UINavigationController.viewWillDisappear", "A.viewWillDisappear",
            "UINavigationController.viewWillAppear", "B.viewWillAppear",
            "UINavigationController.viewDidAppear", "B.viewDidAppear",
            "UINavigationController.viewDidDisappear", "A.viewDidDisappear"})},
    {"full-screen present", [](Screens &s) { return single(s, "A"); },
     [](UIWindow &, Screens &s) { EXPECT_TRUE(s["A"]->present(screen("B"), true)); },
     calls({"A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear", "A.viewDidDisappear"})},
    {"full-screen present from a pushed screen covers the whole stack",
     [](Screens &s) { return nav(s, {"A"}); },
     [](UIWindow &, Screens &s) { EXPECT_TRUE(s["A"]->present(screen("B"), false)); },
     calls({"UINavigationController.viewWillDisappear", "A.viewWillDisappear", "B.viewWillAppear",
            "B.viewDidAppear", "UINavigationController.viewDidDisappear", "A.viewDidDisappear"})},
    {"full-screen dismiss",
     [](Screens &s) {
         auto a = single(s, "A");
         return a;
     },
     [](UIWindow &, Screens &s) {
         auto b = screen("B");
         // Presented without animation and the trace cleared afterwards, so only the dismissal's
         // hooks are compared.
         s["A"]->present(b, false);
         Trace::shared().clear();
         b->dismiss(true);
     },
     calls({"B.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "B.viewDidDisappear"})},
    {"over-full-screen present leaves the covered screen alone", [](Screens &s) { return single(s, "A"); },
     [](UIWindow &, Screens &s) {
         auto b = screen("B");
         // With this style A stays on view, so A hears nothing.
         b->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
         EXPECT_TRUE(s["A"]->present(b, true));
     },
     calls({"B.viewWillAppear", "B.viewDidAppear"})},
    {"over-full-screen dismiss", [](Screens &s) { return single(s, "A"); },
     [](UIWindow &, Screens &s) {
         auto b = screen("B");
         b->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
         s["A"]->present(b, true);
         Trace::shared().clear();
         // Called on the presenter rather than on B; it still dismisses B.
         s["A"]->dismiss(true);
     },
     calls({"B.viewWillDisappear", "B.viewDidDisappear"})},
    {"dismissing a presented screen takes what it presents along, the top first",
     [](Screens &s) { return single(s, "A"); },
     [](UIWindow &, Screens &s) {
         auto b = screen("B");
         auto c = screen("C");
         s["A"]->present(b, false);
         b->present(c, false);
         Trace::shared().clear();
         // A's dismiss removes both B and C, which is stacked on it.
         s["A"]->dismiss(false);
     },
     // B is covered by C already: only the screens on view take part.
     calls({"C.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "C.viewDidDisappear"})},
    {"root replacement", [](Screens &s) { return single(s, "A"); },
     [](UIWindow &w, Screens &) { w.setRootViewController(screen("B")); },
     calls({"A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear", "A.viewDidDisappear"})},
    {"root replacement with a cross-dissolve also ends what the old root presents",
     [](Screens &s) { return single(s, "A"); },
     [](UIWindow &w, Screens &s) {
         auto over = screen("Over");
         over->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
         s["A"]->present(over, false);
         Trace::shared().clear();
         // The screen presented over the old root leaves together with that root: Over is listed
         // before A in both the will and the did phase.
         w.setRootViewController(screen("B"), UIWindow::RootTransition::crossDissolve);
     },
     calls({"Over.viewWillDisappear", "A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear",
            "Over.viewDidDisappear", "A.viewDidDisappear"})},
    {"manual child: nothing without begin and end", [](Screens &s) { return single(s, "P"); },
     [](UIWindow &, Screens &s) {
         auto child = screen("C");
         s["P"]->addChild(child);
         s["P"]->view()->addSubview(child->view());
         // Completes the containment by hand. From here on the child hears hooks only through
         // begin and end calls.
         child->didMoveToParentViewController(s["P"].get());
         Trace::shared().clear();
         child->beginAppearanceTransition(true, false);
         child->beginAppearanceTransition(true, false); // repeated: dropped
         child->endAppearanceTransition();
         child->endAppearanceTransition(); // nothing in progress: dropped
         // false starts a disappearance. It is accepted because the previous transition has ended.
         child->beginAppearanceTransition(false, false);
         child->endAppearanceTransition();
     },
     calls({"C.viewWillAppear", "C.viewDidAppear", "C.viewWillDisappear", "C.viewDidDisappear"})},
};

INSTANTIATE_TEST_SUITE_P(Contract, Transitions, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<TransitionCase> &param) {
                             std::string name;
                             for (const char *p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

class Presentation : public test::UIKitTest
{
};

TEST_F(Presentation, RefusesWhileSomethingIsPresentedAndRunsCompletionsOnlyAfterTheTransition)
{
    auto a = screen("A");
    show(a);
    int completions = 0;
    auto b = screen("B");
    // Animated, so the completion may only run once the fake clock passes the transition's length.
    ASSERT_TRUE(a->present(b, true, [&] { ++completions; }));
    EXPECT_EQ(completions, 0); // never inside the call
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);

    auto c = screen("C");
    // A already presents B, so this is refused. Its +100 must never run, as the later totals of 1
    // and 11 show.
    EXPECT_FALSE(a->present(c, false, [&] { completions += 100; }));
    EXPECT_TRUE(Trace::shared().lines("present").contains("refused C by A: already presenting"));
    // The refused screen never starts to appear.
    EXPECT_EQ(c->appearanceState(), UIViewController::AppearanceState::disappeared);

    // 299 ms and then 1 more ms pins the completion to exactly 300 ms after the present call.
    clock->advance(std::chrono::milliseconds(299));
    EXPECT_EQ(completions, 0);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(completions, 1);

    // Even a dismissal without animation defers its completion; runPending is what runs it.
    b->dismiss(false, [&] { completions += 10; });
    EXPECT_EQ(completions, 1);
    clock->runPending();
    EXPECT_EQ(completions, 11);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->appearanceState(), UIViewController::AppearanceState::appeared);
}

TEST_F(Presentation, AChildPresentsForItsRootAndAScreenOutsideAWindowCannotPresent)
{
    auto navigation = std::make_shared<UINavigationController>();
    auto a = screen("A");
    navigation->setViewControllers({a}, false);
    show(navigation);
    auto b = screen("B");
    // A is inside the navigation controller, so the presentation is recorded on the navigation
    // controller, which then refuses a second one.
    ASSERT_TRUE(a->present(b, false));
    EXPECT_EQ(navigation->presentedViewController(), b);
    EXPECT_FALSE(navigation->present(screen("C"), false));

    auto loose = screen("Loose");
    // Loose was never shown, so it has no window to present in.
    EXPECT_FALSE(loose->present(screen("D"), false));
    EXPECT_TRUE(Trace::shared().lines("present").contains("refused D by Loose: not in a window"));
}

TEST_F(Presentation, PopoverFloatsOnThePadAndIsFullScreenOnThePhone)
{
    auto a = screen("A");
    show(a);
    auto b = screen("B");
    b->setModalPresentationStyle(ModalPresentationStyle::popover);
    ASSERT_TRUE(a->present(b, false));
    // On the phone profile a popover acts as full-screen, so A disappears.
    EXPECT_EQ(appearance(),
              calls({"A.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear", "A.viewDidDisappear"}));
    b->dismiss(false);

    UIDevice::setProfile(DeviceProfile::pad());
    // A fresh window after the profile change, so the pad rules apply to everything shown from
    // here on.
    window = std::make_unique<UIWindow>();
    auto p = screen("P");
    show(p);
    auto pop = screen("Pop");
    pop->setModalPresentationStyle(ModalPresentationStyle::popover);
    pop->setPreferredContentSize(QSizeF(300, 200));
    ASSERT_TRUE(p->present(pop, false));
    // On the pad only the popover's hooks fire, and P stays on view.
    EXPECT_EQ(appearance(), calls({"Pop.viewWillAppear", "Pop.viewDidAppear"}));
    // The popover takes its preferred content size as its frame.
    EXPECT_EQ(pop->view()->frame().size(), QSizeF(300, 200));
    EXPECT_TRUE(Trace::shared().lines("present").contains("popover Pop by P"));
    clearTrace();
    // A click beside the popover closes it and reaches nothing behind it; its delegate hears of it once it
    // has gone.
    struct Delegate : UIPopoverPresentationControllerDelegate
    {
        int heard = 0;
        void popoverPresentationControllerDidDismissPopover() override { ++heard; }
    };
    auto delegate = std::make_shared<Delegate>();
    pop->popoverAnchor().delegate = delegate;
    auto *behind = new UIButton(UIButton::ButtonType::system);
    behind->setFrame(QRectF(0, 0, 60, 40));
    p->view()->addSubview(behind);
    int behindTapped = 0;
    behind->addAction(
        UIControl::primaryActionTriggered, [&](UIControl &) { ++behindTapped; }, behind);
    // (30, 20) is the centre of the 60 by 40 button, a point the popover does not cover.
    ASSERT_TRUE(drive::tapAt(*window, QPointF(30, 20)));
    EXPECT_EQ(appearance(), calls({"Pop.viewWillDisappear", "Pop.viewDidDisappear"}));
    EXPECT_EQ(p->presentedViewController(), nullptr);
    EXPECT_EQ(behindTapped, 0);
    // The delegate is told only after the dismissal has finished, not during the tap.
    EXPECT_EQ(delegate->heard, 0);
    clock->settle();
    EXPECT_EQ(delegate->heard, 1);
    // Nothing is left around it: the next click reaches the screen.
    ASSERT_TRUE(drive::tap(*behind));
    EXPECT_EQ(behindTapped, 1);
    EXPECT_EQ(delegate->heard, 1);
}

TEST_F(Presentation, ADismissedScreenLivesUntilItsTransitionEnds)
{
    auto a = screen("A");
    show(a);
    std::weak_ptr<UIViewController> weak;
    {
        // Once this block ends the test holds only a weak reference, so only the presentation
        // keeps B alive.
        auto b = screen("B");
        weak = b;
        a->present(b, false);
    }
    a->dismiss(true);
    // An animated dismissal keeps B alive until the clock settles.
    EXPECT_FALSE(weak.expired()); // its own button may still be running
    clock->settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Presentation, RootReplacementReleasesTheOldScreensAfterTheCrossDissolve)
{
    auto a = screen("A");
    std::weak_ptr<UIViewController> weakA = a;
    show(a);
    // Leaves the window as A's only owner, so weakA shows when the window lets A go.
    a.reset();
    bool done = false;
    window->setRootViewController(screen("B"), UIWindow::RootTransition::crossDissolve, [&] { done = true; });
    // 249 ms and then 1 more ms puts the end of the cross-dissolve at exactly 250 ms, the moment
    // both the completion runs and A is freed.
    clock->advance(std::chrono::milliseconds(249));
    EXPECT_FALSE(done);
    EXPECT_FALSE(weakA.expired());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(done);
    EXPECT_TRUE(weakA.expired());
    // The root trace line has the form "old -> new (transition)".
    EXPECT_EQ(Trace::shared().lines("root"), QStringList {"A -> B (crossDissolve)"});
}

TEST_F(Presentation, ANewRootIsPaintedBeforeTheWorkItsAppearanceQueued)
{
    // The phone draws a new root in the turn that set it; the work its first appearance queues comes after.
    class PaintSpy final : public QObject
    {
    public:
        explicit PaintSpy(UIWindow &w)
            : m_window(w)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Records the current root's class name for each paint of the window. Returning false
            // lets the paint go on as usual.
            if (event->type() == QEvent::Paint && m_window.rootViewController())
                painted << m_window.rootViewController()->className();
            return false;
        }
        QStringList painted;

    private:
        UIWindow &m_window;
    };
    class Queuing final : public test::NamedScreen
    {
    public:
        using NamedScreen::NamedScreen;
        void viewWillAppear(bool animated) override
        {
            NamedScreen::viewWillAppear(animated);
            // Queues work on the main queue. next stays alive through the settle in the same loop
            // turn, so capturing this is sound there.
            platform::MainQueue::async([this] { queuedRan = true; });
        }
        bool queuedRan = false;
    };
    show(screen("A"));
    // Lets A's pending paints finish before the spy is installed, so they are not recorded.
    QCoreApplication::processEvents();
    PaintSpy spy(*window);
    window->installEventFilter(&spy);
    // The paint must come first whether the root is swapped at once or cross-dissolved.
    for (const auto transition : {UIWindow::RootTransition::none, UIWindow::RootTransition::crossDissolve}) {
        spy.painted.clear();
        auto next = std::make_shared<Queuing>(QStringLiteral("B"));
        window->setRootViewController(next, transition);
        // value(0) gives an empty string when nothing was painted, so the check fails instead of
        // reading out of range.
        EXPECT_EQ(spy.painted.value(0), QStringLiteral("B"));
        // The queued work has not run yet when setRootViewController returns.
        EXPECT_FALSE(next->queuedRan);
        clock->settle();
        EXPECT_TRUE(next->queuedRan);
    }
    // Removed before the spy goes out of scope, so the window is not left holding a dangling
    // filter.
    window->removeEventFilter(&spy);
}

} // namespace
