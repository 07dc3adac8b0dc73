/*
 * Tests the modal dialog layer: the registry shared through the ModalViewControllerManager shared
 * instance, the stacking of dialogs over a parent screen, the close-button countdown, popover
 * presentation on a pad profile, and the layout of the panel and of the popover arrow. Every case
 * runs on the fixture's test clock, so fades and timers move only when a test calls settle or
 * advance. ModalLayerTest adds three helpers: one reads the registry, one builds a dialog with a
 * countdown and one reads the countdown label.
 */
#include "dialogs_fixture.h"
#include "ui_kit/dialogs/custom_popover_background_view.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::seconds;
namespace uik = platform::uik;

class ModalLayerTest : public test::DialogsTest
{
protected:
    // Returns the shared manager's list in stacking order, oldest first. The stacked cases compare
    // it against {a, b}, with the newest dialog last.
    std::vector<std::shared_ptr<ModalViewController>> registry() const
    {
        return ModalViewControllerManager::sharedInstance().controllers();
    }
    // The countdown value goes straight to setCloseButtonShowAfterTime. A value of 0 gives a
    // dialog with no countdown, as NoCountdownWithoutASecondsValue checks.
    static std::shared_ptr<ModalViewController> modal(qint32 countdown = 0)
    {
        auto m = std::make_shared<ModalViewController>();
        m->setCloseButtonShowAfterTime(countdown);
        return m;
    }
    // A hidden label is reported as "-". One string compare then covers both a running countdown
    // and no countdown on screen, and the expected tables rely on it.
    static QString label(ModalViewController &m)
    {
        auto *l = m.modalView()->closeButtonCountdownLabel();
        return l->isHidden() ? QStringLiteral("-") : l->text();
    }
};

TEST_F(ModalLayerTest, ADialogCoveredByAnotherComesBackWhenTheOtherIsDismissed)
{
    auto root = showRoot();
    auto a = modal();
    auto b = modal();
    ASSERT_TRUE(a->presentViewControllerAnimated(true));
    // Registered on did-appear, which follows the 0.4 s fade.
    EXPECT_TRUE(registry().empty());
    // Settling runs the fade to its end. After that, a is registered and sits in the root's view
    // together with its dimming background.
    clock->settle();
    EXPECT_EQ(registry(), (std::vector {a}));
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(a->modalView()->superview(), root->view());
    EXPECT_EQ(a->modalView()->backgroundView()->superview(), root->view());

    ASSERT_TRUE(b->presentViewControllerAnimated(true));
    clock->settle();
    EXPECT_EQ(registry(), (std::vector {a, b}));
    // A covered dialog is faded to alpha 0 but keeps its superview, so it can come back later
    // without being added again.
    EXPECT_EQ(a->modalView()->alpha(), 0.0) << "A is hidden below B";
    EXPECT_EQ(a->modalView()->superview(), root->view()) << "but stays in place";

    int completions = 0;
    // The counter shows that the completion waits for the fade, while the registry drops b at
    // once.
    b->dismissViewControllerAnimated(true, [&] { ++completions; });
    EXPECT_EQ(registry(), (std::vector {a})) << "at once, not after the fade";
    EXPECT_EQ(completions, 0);
    clock->settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(a->modalView()->alpha(), 1.0);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->modalView()->superview(), nullptr);
    EXPECT_EQ(b->modalView()->backgroundView()->superview(), nullptr) << "the dimming goes with the panel";
    EXPECT_EQ(registry(), (std::vector {a}));
}

TEST_F(ModalLayerTest, ADialogBelowWhosePanelLeftTheScreenIsDroppedInsteadOfShown)
{
    showRoot();
    auto a = modal();
    auto b = modal();
    a->presentViewControllerAnimated(false);
    b->presentViewControllerAnimated(false);
    clock->settle();
    // With A's panel taken out of the view tree, B's dismissal cannot bring A back. A is dropped
    // from the registry as well, so the registry ends empty.
    a->modalView()->setParent(nullptr); // A's screen went away under it
    b->dismissViewControllerAnimated(false);
    EXPECT_TRUE(registry().empty());
    clock->settle();
}

TEST_F(ModalLayerTest, ACloseButtonTapDismissesAndRunsTheDismissionHandlerOnce)
{
    showRoot();
    auto a = modal();
    int handled = 0;
    a->setDismissionCompletionHandler([&] { ++handled; });
    a->presentViewControllerAnimated(false);
    clock->settle();
    ASSERT_FALSE(a->closeButton()->isHidden());
    // The tap goes through the close button's own action, the same path a user takes. The handler
    // set above must run exactly once.
    uik::drive::tap(*a->closeButton());
    clock->settle();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(registry().empty());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(ModalLayerTest, TheCountdownShowsEachSecondAndTheCloseButtonAtItsEnd)
{
    showRoot();
    auto a = modal(3);
    // The last argument true leaves the close button hidden at first. With a countdown of 3, that
    // starts the timer.
    a->presentViewControllerAnimated(false, nullptr, nullptr, true);
    // The label shows the whole seconds left, rounded up. For example, at 0.999 s there are 2.001
    // s left, which shows "3"; at exactly 1.0 s it shows "2". At 3.0 s the label hides and the
    // close button appears.
    const std::vector<std::pair<double, QString>> expected {{0.0, "3"}, {0.999, "3"}, {1.0, "2"},
                                                            {2.0, "1"}, {2.999, "1"}, {3.0, "-"}};
    double now = 0;
    for (const auto &[at, text] : expected) {
        // Each step advances by the gap from the previous row, so the clock's total time always
        // equals the row's time.
        clock->advance(seconds(at - now));
        now = at;
        EXPECT_EQ(label(*a), text) << "at " << at << " s";
        EXPECT_EQ(a->closeButton()->isHidden(), at < 3.0) << "at " << at << " s";
    }
    // The timer stops by itself once the button is revealed.
    EXPECT_FALSE(a->isCloseButtonTimerRunning());
}

TEST_F(ModalLayerTest, NoCountdownWithoutASecondsValueOrWithTheCloseButtonShown)
{
    showRoot();
    auto none = modal(0);
    none->presentViewControllerAnimated(false, nullptr, nullptr, true);
    // With a countdown of 0 no timer runs, so even after five seconds the button is not revealed.
    clock->advance(seconds(5));
    EXPECT_EQ(label(*none), "-");
    EXPECT_TRUE(none->closeButton()->isHidden()) << "the close button keeps its state";
    none->dismissViewControllerAnimated(false);

    auto shown = modal(3);
    // The last argument false shows the close button at once, so no timer starts even with a
    // countdown of 3.
    shown->presentViewControllerAnimated(false, nullptr, nullptr, false);
    clock->advance(seconds(1));
    EXPECT_EQ(label(*shown), "-");
    EXPECT_FALSE(shown->isCloseButtonTimerRunning());
    clock->settle();
}

TEST_F(ModalLayerTest, ACoveredCountdownWaitsAndGoesOnFromTheSameCount)
{
    showRoot();
    auto a = modal(3);
    a->presentViewControllerAnimated(false, nullptr, nullptr, true);
    clock->advance(seconds(1.5));
    ASSERT_EQ(label(*a), "2");
    auto b = modal();
    // Covering a pauses its countdown: five seconds later it still reads "2" with the button
    // hidden.
    b->presentViewControllerAnimated(false);
    clock->advance(seconds(5));
    EXPECT_EQ(label(*a), "2");
    EXPECT_TRUE(a->closeButton()->isHidden());

    // The countdown resumes from the shown count of 2 whole seconds, not from the 1.5 s that were
    // actually left. The button is still hidden at 1.999 s and appears at exactly 2.0 s.
    b->dismissViewControllerAnimated(false);
    EXPECT_EQ(label(*a), "2");
    clock->advance(seconds(1.999));
    EXPECT_TRUE(a->closeButton()->isHidden());
    clock->advance(seconds(0.001));
    EXPECT_FALSE(a->closeButton()->isHidden());
    EXPECT_EQ(label(*a), "-");
    clock->settle();
}

TEST_F(ModalLayerTest, ADialogOverAGivenParentCoversOnlyTheTopOfThatParent)
{
    auto root = showRoot();
    auto child = test::screen(QStringLiteral("Child"));
    // The child is registered both as a child controller and as a subview, so it can serve as a
    // presentation parent.
    root->addChild(child);
    root->view()->addSubview(child->view());
    auto a = modal();
    a->presentViewControllerAnimated(false); // over the root
    clock->settle();
    auto b = modal();
    // The second argument picks the parent. b over the child does not fade a, which sits over the
    // root, yet both share one registry.
    b->presentViewControllerAnimated(false, child, nullptr, false);
    clock->settle();
    EXPECT_EQ(a->modalView()->alpha(), 1.0) << "A belongs to another parent";
    EXPECT_EQ(registry(), (std::vector {a, b}));
    b->dismissViewControllerAnimated(false);
    clock->settle();
}

TEST_F(ModalLayerTest, OnThePadABarButtonOpensAPopoverThatASecondTapCloses)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    // The window is created again after switching to the pad profile, before the root screen is
    // shown on it.
    window = std::make_unique<uik::UIWindow>();
    auto root = showRoot();
    auto share = uik::UIBarButtonItem::withTitle(QStringLiteral("Share"));
    auto rate = uik::UIBarButtonItem::withTitle(QStringLiteral("Rate"));

    auto a = modal();
    int closedByUser = 0;
    a->setDismissionCompletionHandler([&] { ++closedByUser; });
    // The third argument anchors the dialog to the share bar button, which on the pad makes it a
    // popover.
    ASSERT_TRUE(a->presentViewControllerAnimated(true, nullptr, share, false));
    clock->settle();
    EXPECT_TRUE(a->isShownAsPopover());
    EXPECT_EQ(root->presentedViewController(), a);
    EXPECT_EQ(registry(), (std::vector {a}));

    auto b = modal();
    // Presenting from an anchor whose popover is already up returns false. It closes the open
    // popover instead of showing b.
    EXPECT_FALSE(b->presentViewControllerAnimated(true, nullptr, share, false))
        << "the same button only closes";
    clock->settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(registry().empty());
    EXPECT_EQ(closedByUser, 0) << "closing by code replaced the user's handler";

    auto c = modal();
    ASSERT_TRUE(c->presentViewControllerAnimated(true, nullptr, share, false));
    clock->settle();
    // A different anchor, rate, first closes c's popover and then shows b, so the registry holds
    // only b.
    ASSERT_TRUE(b->presentViewControllerAnimated(true, nullptr, rate, false));
    clock->settle();
    EXPECT_EQ(root->presentedViewController(), b) << "another button closes the popover and opens its own";
    EXPECT_EQ(registry(), (std::vector {b}));

    // A click outside closes it and reaches the handler the creator set, once it has gone.
    int outside = 0;
    b->setDismissionCompletionHandler([&] { ++outside; });
    const QRectF popover = b->view()->geometry();
    // The point lies halfway between the window's left edge and the popover's left edge, 20 points
    // above the window's bottom. It is asserted to be outside the popover before the tap.
    const QPointF beside(popover.left() / 2, window->height() - 20);
    ASSERT_FALSE(popover.contains(beside));
    ASSERT_TRUE(uik::drive::tapAt(*window, beside));
    clock->settle();
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(registry().empty());
    EXPECT_EQ(closedByUser, 0);
}

TEST_F(ModalLayerTest, APanelNotScaledToFillKeepsItsSizeCentredOnTheSafeArea)
{
    auto root = showRoot();
    auto a = std::make_shared<ModalViewController>();
    // With scaleToFill off, the panel keeps the content size it was given.
    a->modalView()->setScaleToFill(false);
    a->modalView()->setContentSize(QSizeF(200, 100));
    a->presentViewControllerAnimated(false);
    const QRectF safe = root->view()->safeAreaInsets().inset(root->view()->bounds());
    EXPECT_EQ(a->modalView()->frame().size(), QSizeF(200, 100));
    // The panel is centred on the safe area, which is the bounds inset by the safe-area insets.
    // The dimming background still covers the full bounds.
    EXPECT_EQ(a->modalView()->frame().center(), safe.center());
    EXPECT_EQ(a->modalView()->backgroundView()->frame(), root->view()->bounds());

    a->modalView()->setScaleToFill(true);
    // Turning scaling on makes the panel fill the safe area, less a 6-point margin on each side.
    EXPECT_EQ(a->modalView()->frame(), safe.adjusted(6, 6, -6, -6));
    a->dismissViewControllerAnimated(false);
    clock->settle();
}

// framesFor is static, so the layout is checked from a table without building a view.
TEST(CustomPopoverBackgroundViewTest, TheArrowSitsOnItsEdgeAndKeepsClearOfTheCorners)
{
    using Direction = CustomPopoverBackgroundView::ArrowDirection;
    struct Row
    {
        Direction direction;
        QSizeF size;
        qreal offset;
        QRectF background;
        QRectF arrow;
    };
    // The arrow is 35 by 19 for up and down and 19 by 35 for left and right. The background is cut
    // back on the arrow's edge. For an unknown direction the background takes the whole size and
    // the arrow sits at the origin.
    const std::vector<Row> rows {
        {Direction::up, {300, 200}, 0, {0, 17, 300, 181}, {133, 0, 35, 19}}, // 150 - 17.5 = 132.5 -> 133
        {Direction::down, {300, 200}, 0, {0, 0, 300, 183}, {133, 181, 35, 19}},
        {Direction::left, {300, 200}, 10, {17, 0, 281, 200}, {0, 93, 19, 35}}, // 100 + 10 - 17.5 -> 93
        {Direction::right, {300, 200}, 0, {0, 0, 283, 200}, {281, 83, 19, 35}},
        {Direction::up, {300, 200}, 140, {0, 17, 300, 181}, {264, 0, 35, 19}}, // 273 + 35 > 291: 9 back
        {Direction::up,
         {300, 200},
         -150,
         {0, 17, 300, 181},
         {-9, 0, 35, 19}}, // -18 -> -9: never past 0 + 9 once
        {Direction::unknown, {300, 200}, 0, {0, 0, 300, 200}, {0, 0, 35, 19}},
    };
    for (const Row &row : rows) {
        const auto frames = CustomPopoverBackgroundView::framesFor(row.size, row.direction, row.offset);
        EXPECT_EQ(frames.background, row.background) << int(row.direction) << " offset " << row.offset;
        EXPECT_EQ(frames.arrow, row.arrow) << int(row.direction) << " offset " << row.offset;
    }
}

} // namespace
} // namespace velmorant
