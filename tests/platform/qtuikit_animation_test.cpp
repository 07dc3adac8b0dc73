/*
 * Tests the shared Animator on the UIKit test fixture's virtual clock. Each test places views on
 * the fixture's window, starts animations through the one shared Animator, advances the clock, and
 * compares presentation values, on-screen geometry and completion calls against the model values
 * that were set inside the animation block. The model takes each new value at once, and only the
 * presentation moves. Because the Animator is shared by every test, the fixture finishes
 * everything at teardown so that no animation carries into the next test.
 */
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_control.h"
#include "support/gallery.h"
#include "support/slow_resizes.h"
#include "support/uikit_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <numbers>

using namespace velmorant;
using namespace velmorant::platform::uik;
using namespace std::chrono_literals;
using platform::Duration;

namespace {

constexpr double pi = std::numbers::pi;

// Sets only the curve and the delay; every other field keeps the default of AnimationOptions.
AnimationOptions with(AnimationCurve curve, Duration delay = 0ms)
{
    AnimationOptions options;
    options.curve = curve;
    options.delay = delay;
    return options;
}

class Animation : public test::UIKitTest
{
protected:
    // Puts the view on the window at (0, 100, 100, 40), the frame most tests animate away from.
    Animation() { place(*view, QRectF(0, 100, 100, 40)); }
    // Animator::shared() is one instance for all tests, so whatever a test left running is ended
    // here before the next test starts.
    ~Animation() override { Animator::shared().finishAll(); }

    Animator &animator = Animator::shared();
    UIView *view = new UIView(); // the window's screen owns it
};

// One row of expected progress per curve, compared at a quarter and at half of a 400 ms animation.
struct CurveCase
{
    const char *name;
    AnimationCurve curve;
    double at25, at50; // the progress at 25 % and 50 % of the time (0 and 1 at the ends)
};

// UIKit's timing Béziers, evaluated independently: ease-in (0.42, 0, 1, 1), ease-out (0, 0, 0.58, 1),
// ease-in-ease-out (0.42, 0, 0.58, 1).
const CurveCase curves[] = {
    {"linear", AnimationCurve::linear(), 0.25, 0.5},
    {"easeIn", AnimationCurve::easeIn(), 0.0935, 0.3154},
    {"easeOut", AnimationCurve::easeOut(), 0.3781, 0.6846},
    {"easeInOut", AnimationCurve::easeInOut(), 0.1292, 0.5},
};

TEST_F(Animation, EveryPropertyMovesAlongTheCurveWhileTheModelTakesItsValueAtOnce)
{
    // Each curve starts from the same model values, so no case depends on where the previous one
    // ended.
    for (const CurveCase &c : curves) {
        SCOPED_TRACE(c.name);
        view->setFrame(QRectF(0, 100, 100, 40));
        view->setAlpha(1);
        view->setBackgroundColor(QColor(255, 0, 0));
        view->setTransform({});
        std::optional<bool> finished;
        // The block sets the targets on the model, which the checks right after it read back at
        // once, before any time passes.
        animator.animate(
            400ms, with(c.curve),
            [&] {
                view->setFrame(QRectF(200, 300, 300, 80));
                view->setAlpha(0);
                view->setBackgroundColor(QColor(0, 0, 255));
                // The checks below read this target as rotation π and scaleX 3.
                view->setTransform({pi, 3, 1});
            },
            [&](bool done) { finished = done; });
        EXPECT_EQ(view->frame(), QRectF(200, 300, 300, 80));
        EXPECT_EQ(view->alpha(), 0);
        EXPECT_EQ(view->backgroundColor(), QColor(0, 0, 255));

        // Offsets are measured from this start. Each step advances only by the gap to the next
        // offset, because the clock keeps moving between steps: going from 100 ms to 200 ms adds
        // 100 ms.
        const auto start = clock->monotonicNow();
        for (auto [elapsed, p] : {std::pair {0ms, 0.0}, {100ms, c.at25}, {200ms, c.at50}, {400ms, 1.0}}) {
            SCOPED_TRACE(elapsed.count());
            clock->advance(start + elapsed - clock->monotonicNow());
            // The expected progress is given to four places.
            const double tolerance = 1e-4;
            const QRectF frame = view->presentationFrame();
            // Each property moves start + span × p. The frame goes from (0, 100, 100, 40) to (200,
            // 300, 300, 80), so linear at 200 ms (p = 0.5) shows (100, 200, 200, 60). Each
            // tolerance is scaled by its span.
            EXPECT_NEAR(frame.x(), 200 * p, 200 * tolerance);
            EXPECT_NEAR(frame.y(), 100 + 200 * p, 200 * tolerance);
            EXPECT_NEAR(frame.width(), 100 + 200 * p, 200 * tolerance);
            EXPECT_NEAR(frame.height(), 40 + 40 * p, 40 * tolerance);
            EXPECT_NEAR(view->presentationAlpha(), 1 - p, tolerance);
            const QColor colour = view->presentationBackgroundColor();
            EXPECT_NEAR(colour.redF(), 1 - p, 2e-3); // 16-bit channels
            EXPECT_NEAR(colour.blueF(), p, 2e-3);
            // Rotation runs from 0 to π and scaleX from 1 to 3, the span of 2 giving 1 + 2p.
            EXPECT_NEAR(view->presentationTransform().rotation, pi * p, pi * tolerance);
            EXPECT_NEAR(view->presentationTransform().scaleX, 1 + 2 * p, 2 * tolerance);
            // On screen within one frame of the presentation.
            EXPECT_NEAR(view->geometry().x(), 200 * p, 200 * 0.05 + 1);
            // The completion is heard only at the end, and with true.
            EXPECT_EQ(finished, elapsed == 400ms ? std::optional(true) : std::nullopt);
        }
        EXPECT_EQ(view->geometry(), QRect(200, 300, 300, 80));
    }
}

TEST_F(Animation, ANewerAnimationTakesOverFromWhatIsShownAndEndsTheOlder)
{
    QList<std::pair<char, bool>> finished;
    animator.animate(
        400ms, with(AnimationCurve::linear()), [&] { view->setFrame(QRectF(100, 100, 100, 40)); },
        [&](bool done) {
            finished.append({'a', done});
        });
    clock->advance(200ms);
    // Linear from x 0 to 100, so half the time gives x 50.
    EXPECT_EQ(view->presentationFrame().x(), 50);

    animator.animate(
        400ms, with(AnimationCurve::linear()), [&] { view->setFrame(QRectF(0, 100, 100, 40)); },
        [&](bool done) {
            finished.append({'b', done});
        });
    // The newer animation starts from the 50 that is shown, not from the old model value of 100.
    EXPECT_EQ(view->presentationFrame().x(), 50) << "no jump";
    // The older animation's completion arrives through the clock's pending work, with false
    // because it was cut off.
    clock->runPending();
    EXPECT_EQ(finished, (QList<std::pair<char, bool>> {{'a', false}}));
    clock->advance(200ms);
    // From 50 to 0 over 400 ms: 25 after 200 ms.
    EXPECT_EQ(view->presentationFrame().x(), 25);
    clock->advance(200ms);
    EXPECT_EQ(view->presentationFrame().x(), 0);
    EXPECT_EQ(finished, (QList<std::pair<char, bool>> {{'a', false}, {'b', true}}));

    // A property the newer one leaves alone goes on to its end, though the older block has ended.
    animator.animate(400ms, with(AnimationCurve::linear()), [&] {
        view->setAlpha(0);
        view->setFrame(QRectF(100, 100, 100, 40));
    });
    clock->advance(100ms);
    // This newer block, with default options, touches only the frame, so the alpha animation begun
    // 100 ms earlier keeps running.
    animator.animate(400ms, [&] { view->setFrame(QRectF(0, 100, 100, 40)); });
    clock->advance(100ms);
    // Alpha goes from 1 to 0 over 400 ms linearly; 200 ms in, it is at 0.5.
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
    // Runs the clock on until nothing is pending, which takes the remaining alpha motion to its
    // end.
    clock->settle();
    EXPECT_EQ(view->presentationAlpha(), 0);
}

TEST_F(Animation, NoTimeNoViewOnScreenOrADirectSetShowTheValueAtOnce)
{
    bool done = false;
    // A zero duration shows the new value at once and starts no frames, yet the completion still
    // comes through the pending work.
    animator.animate(
        0ms, [&] { view->setAlpha(0.2); }, [&](bool finished) { done = finished; });
    EXPECT_EQ(view->presentationAlpha(), 0.2);
    EXPECT_FALSE(animator.isTicking());
    clock->runPending();
    EXPECT_TRUE(done);

    animator.animate(400ms, [&] { view->setAlpha(1); });
    clock->advance(200ms);
    EXPECT_GT(view->presentationAlpha(), 0.2);
    view->setAlpha(0.7); // outside a block: the motion stops there
    EXPECT_EQ(view->presentationAlpha(), 0.7);

    // This view is never placed on the window, so its new frame shows at once.
    UIView offScreen(QRectF(0, 0, 10, 10));
    animator.animate(400ms, [&] { offScreen.setFrame(QRectF(50, 0, 10, 10)); });
    EXPECT_EQ(offScreen.presentationFrame(), QRectF(50, 0, 10, 10));
}

TEST_F(Animation, ADelayedAnimationHoldsTheEarlierValueUntilItStarts)
{
    std::optional<bool> finished;
    // The animation waits for 300 ms and then runs for 200 ms, so it ends 500 ms after it is
    // started.
    animator.animate(
        200ms, with(AnimationCurve::linear(), 300ms), [&] { view->setAlpha(0); },
        [&](bool done) { finished = done; });
    clock->advance(300ms);
    // At the end of the delay the earlier alpha of 1 still shows.
    EXPECT_EQ(view->presentationAlpha(), 1);
    clock->advance(100ms);
    // 100 ms into the 200 ms run is half way: 0.5.
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
    EXPECT_FALSE(finished.has_value());
    clock->advance(100ms);
    EXPECT_EQ(finished, true);
    EXPECT_EQ(view->presentationAlpha(), 0);
}

TEST_F(Animation, ASpringOvershootsOnlyWhenUnderdampedAndRestsAtTheTargetWhenItEnds)
{
    struct Case
    {
        double damping, velocity;
        bool overshoots;
    };
    // A damping of 1 or more must rise without passing the target. A damping of 0.3, or of 0.7
    // with a starting velocity of 5, must pass it.
    for (const Case c : {Case {1, 0, false}, Case {2, 0, false}, Case {0.3, 0, true}, Case {0.7, 5, true}}) {
        SCOPED_TRACE(c.damping);
        view->setFrame(QRectF(0, 100, 100, 40));
        animator.animate(1000ms, with(AnimationCurve::spring(c.damping, c.velocity)),
                         [&] { view->setFrame(QRectF(100, 100, 100, 40)); });
        qreal highest = 0, previous = 0;
        bool monotonic = true;
        // Samples x every 10 ms over the whole second, keeping the highest value seen and whether
        // x ever went backwards.
        for (int ms = 0; ms < 1000; ms += 10) {
            clock->advance(10ms);
            const qreal x = view->presentationFrame().x();
            highest = std::max(highest, x);
            monotonic = monotonic && x >= previous;
            previous = x;
        }
        // Passing 100.5 counts as overshoot, so a value that passes 100 by less than half a point
        // does not count.
        EXPECT_EQ(highest > 100.5, c.overshoots);
        EXPECT_EQ(monotonic, !c.overshoots);
        // However it swung, the spring rests exactly at the target once its time is up.
        EXPECT_EQ(view->presentationFrame().x(), 100);
    }
    // The initial velocity starts it faster.
    view->setFrame(QRectF(0, 100, 100, 40));
    animator.animate(1000ms, with(AnimationCurve::spring(1, 0)),
                     [&] { view->setFrame(QRectF(100, 100, 100, 40)); });
    // A second view, so that the two springs, with equal damping and different starting
    // velocities, run side by side.
    UIView *other = new UIView();
    place(*other, QRectF(0, 200, 100, 40));
    animator.animate(1000ms, with(AnimationCurve::spring(1, 10)),
                     [&] { other->setFrame(QRectF(100, 200, 100, 40)); });
    clock->advance(30ms);
    // After 30 ms the spring that started with velocity 10 is ahead of the one that started with
    // 0.
    EXPECT_GT(other->presentationFrame().x(), view->presentationFrame().x());
}

/// A view that lays out a bar from a width constraint, as screens built from a storyboard do.
class BarView : public UIView
{
public:
    // The bar starts 20 points wide; layoutSubviews reads the constant each time it runs.
    BarView()
    {
        bar = new UIView();
        addSubview(bar);
        width->constant = 20;
    }
    // The bar's width comes only from the constraint's constant, so changing the constant does
    // nothing until the next layout.
    void layoutSubviews() override { bar->setFrame(QRectF(0, 0, width->constant, 10)); }

    UIView *bar;
    std::shared_ptr<LayoutConstraint> width = std::make_shared<LayoutConstraint>();
};

TEST_F(Animation, AConstraintConstantLaidOutInsideABlockGrowsTheBar)
{
    auto *cell = new BarView();
    place(*cell, QRectF(0, 200, 300, 10));
    // Lays out before the block so the bar starts at 20 wide; otherwise the animation would have
    // no earlier width to start from.
    cell->layoutIfNeeded();
    animator.animate(2000ms, with(AnimationCurve::easeOut()), [&] {
        cell->width->constant = 220;
        cell->setNeedsLayout();
        // Laying out inside the block is what makes the bar's frame change animate rather than
        // jump.
        cell->layoutIfNeeded();
    });
    EXPECT_EQ(cell->bar->frame().width(), 220);
    clock->advance(1000ms);
    // Half the time on ease-out gives 0.6846 (see the table above): 20 + 200 × 0.6846 ≈ 156.9.
    EXPECT_NEAR(cell->bar->presentationFrame().width(), 20 + 200 * 0.6846, 0.1);
    clock->advance(1000ms);
    EXPECT_EQ(cell->bar->presentationFrame().width(), 220);
}

TEST_F(Animation, AGrowingBarEndsAtItsWidthWhenQtReportsTheSizesOfItsWayLate)
{
    // Qt may tell a view of a size it gave its widget for an earlier moment of the motion: no resize from
    // outside, and the bar still grows to its width. It grows a point a millisecond, so that any moment
    // between two frames shows another width.
    const struct
    {
        const char *name;
        std::function<void(UIView &row, UIView &bar)> meanwhile;
    } cases[] = {
        {"its row goes off view and comes back between two frames",
         [this](UIView &row, UIView &) {
             row.setHidden(true);
             // The row stays hidden for 107 ms, so it comes back between two frames with the bar
             // somewhere else.
             clock->advance(100ms);
             clock->advance(7ms);
             row.setHidden(false);
         }},
        {"the clock ticks on before Qt reports each size",
         [this](UIView &, UIView &bar) {
             // The case name gives the purpose: the clock ticks on before each of the bar's sizes
             // is reported.
             test::SlowResizes busy(clock.clock(), 5ms);
             busy.watch(bar);
             clock->advance(100ms);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *row = new UIView();
        place(*row, QRectF(0, 200, 375, 30));
        auto *bar = new UIView();
        row->addSubview(bar);
        bar->setFrame(QRectF(20, 6, 0, 18));
        animator.animate(300ms, with(AnimationCurve::linear()),
                         [&] { bar->setFrame(QRectF(20, 6, 300, 18)); });
        clock->advance(50ms);
        c.meanwhile(*row, *bar);
        // 50 ms, then the meanwhile step, then 300 ms, which always passes the 300 ms end.
        clock->advance(300ms);
        EXPECT_EQ(bar->frame().width(), 300);
        EXPECT_EQ(bar->presentationFrame().width(), 300);
        EXPECT_EQ(bar->geometry(), QRect(20, 6, 300, 18));
        // The row is removed, so the next case starts on a window without it.
        delete row;
    }
}

TEST_F(Animation, AWindowResizedFromOutsideTakesTheNewSize)
{
    window->makeKeyAndVisible();
    // As the user drags the window's edge: Qt resizes the widget, and the view follows.
    window->setFixedSize(320, 568);
    EXPECT_EQ(window->frame().size(), QSizeF(320, 568));
}

TEST_F(Animation, AnAdditiveRotationThatFillsForwardsKeepsTheNeedleAtItsEndAngle)
{
    struct Case
    {
        bool fillsForwards, removedOnCompletion;
        double endRotation; // on top of the view's own 0.1
    };
    // The three cases are: held after the end and kept, which stays at π/2 over the view's own
    // 0.1; removed on completion, which returns to 0.1; and not filling forwards, which also
    // returns to 0.1.
    for (const Case c : {Case {true, false, pi / 2}, Case {true, true, 0}, Case {false, false, 0}}) {
        SCOPED_TRACE(c.fillsForwards * 10 + c.removedOnCompletion);
        view->setTransform(ViewTransform::rotated(0.1));
        LayerAnimation rotate;
        rotate.keyPath = QStringLiteral("transform.rotation");
        rotate.fromValue = -pi / 24;
        rotate.toValue = pi / 2;
        rotate.duration = 1750ms;
        rotate.additive = true;
        rotate.fillsForwards = c.fillsForwards;
        rotate.removedOnCompletion = c.removedOnCompletion;
        animator.addAnimation(view, QStringLiteral("rotate"), rotate);
        // Additive, so the shown angle is the model's 0.1 plus the fromValue of −π/24.
        EXPECT_NEAR(view->presentationTransform().rotation, 0.1 - pi / 24, 1e-9);
        clock->advance(875ms);
        // 875 ms is half of 1750 ms, so the angle added is the midpoint of −π/24 and π/2.
        EXPECT_NEAR(view->presentationTransform().rotation, 0.1 + (pi / 2 - pi / 24) / 2, 1e-9);
        clock->advance(2000ms);
        EXPECT_NEAR(view->presentationTransform().rotation, 0.1 + c.endRotation, 1e-9);
        EXPECT_EQ(view->transform(), ViewTransform::rotated(0.1)) << "the model stays";
        EXPECT_EQ(animator.hasAnimation(view, QStringLiteral("rotate")), !c.removedOnCompletion);
        // An angle that is only held, or an animation already removed, leaves nothing to move.
        EXPECT_FALSE(animator.isTicking()) << "a held angle needs no frames";
        animator.removeAnimation(view, QStringLiteral("rotate"));
        // Removing the animation brings back the model's own rotation of 0.1.
        EXPECT_NEAR(view->presentationTransform().rotation, 0.1, 1e-9);
    }
}

TEST_F(Animation, AFadeTransitionDissolvesTheEarlierContentsIntoTheNew)
{
    view->setBackgroundColor(QColor(255, 0, 0));
    // Reads the pixel that is actually drawn at the view's centre, after pending events have been
    // handled, because a dissolve shows on screen and not in the presentation colour.
    auto colourAtCentre = [&] {
        QApplication::processEvents();
        return window->grab().toImage().pixelColor(view->geometry().center());
    };
    std::optional<bool> finished;
    animator.transition(
        view, 400ms, with(AnimationCurve::linear()), [&] { view->setBackgroundColor(QColor(0, 0, 255)); },
        [&](bool done) { finished = done; });
    EXPECT_EQ(view->presentationBackgroundColor(), QColor(0, 0, 255)) << "no colour motion under a dissolve";
    EXPECT_EQ(colourAtCentre(), QColor(255, 0, 0));
    clock->advance(200ms);
    const QColor half = colourAtCentre();
    // Half way through, red 255 and blue 255 each blend to about 128.
    EXPECT_NEAR(half.red(), 128, 8);
    EXPECT_NEAR(half.green(), 0, 8);
    EXPECT_NEAR(half.blue(), 128, 8);
    clock->advance(200ms);
    EXPECT_EQ(finished, true);
    EXPECT_EQ(colourAtCentre(), QColor(0, 0, 255));

    // On the layer, under a key: the next change fades in; a newer one under the key starts afresh.
    auto *image = new UIImageView();
    place(*image, QRectF(0, 200, 20, 20));
    QImage green(20, 20, QImage::Format_ARGB32);
    green.fill(Qt::green);
    image->setImage(UIImage(green));
    // The fade is added under a key before the change, so the next change, the image being
    // cleared, fades.
    animator.addFadeTransition(image, QStringLiteral("changeTextTransition"), 400ms);
    image->setImage(std::nullopt);
    clock->advance(100ms);
    ASSERT_TRUE(animator.fadingContents(*image));
    // After 100 of 400 ms the earlier contents show at 0.75.
    EXPECT_DOUBLE_EQ(animator.fadingContents(*image)->second, 0.75);
    animator.addFadeTransition(image, QStringLiteral("changeTextTransition"), 400ms);
    // A second fade under the same key starts afresh, with the earlier contents fully shown again.
    EXPECT_DOUBLE_EQ(animator.fadingContents(*image)->second, 1);
    clock->advance(400ms);
    // After the fade's time, no earlier contents are left to draw.
    EXPECT_FALSE(animator.fadingContents(*image));
}

TEST_F(Animation, FramesRunOnlyWhileSomethingMovesAndNeverTouchAViewThatWent)
{
    EXPECT_FALSE(animator.isTicking());
    auto *leaving = new UIView();
    place(*leaving, QRectF(0, 200, 10, 10));
    bool done = false;
    animator.animate(
        400ms, [&] { leaving->setAlpha(0); }, [&](bool finished) { done = finished; });
    std::vector<double> progress;
    // Reports the linear progress on each frame, with no view involved.
    animator.animateProgress(400ms, with(AnimationCurve::linear()), [&](double p) { progress.push_back(p); });
    EXPECT_TRUE(animator.isTicking());
    clock->advance(100ms);
    delete leaving; // ASan: no frame may reach it
    clock->advance(300ms);
    EXPECT_TRUE(done);
    // 20 ms after both have ended, the frames stop and nothing is left on the clock.
    clock->advance(20ms);
    EXPECT_FALSE(animator.isTicking());
    EXPECT_EQ(clock->pendingCount(), 0u);
    // About one step a frame, from 0 to exactly 1, never backwards.
    EXPECT_GE(progress.size(), 400u / 16);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(Animation, FinishingAllEndsEveryKindAtItsEndState)
{
    QList<bool> finished;
    animator.animate(
        400ms, [&] { view->setAlpha(0.25); }, [&](bool done) { finished << done; });
    double reached = 0;
    // Empty options, with a completion, so its finishing is recorded alongside the block's.
    animator.animateProgress(
        400ms, {}, [&](double p) { reached = p; }, [&](bool done) { finished << done; });
    LayerAnimation rotate;
    rotate.keyPath = QStringLiteral("transform.rotation.z");
    rotate.toValue = 1;
    rotate.duration = 1000ms;
    rotate.fillsForwards = true;
    rotate.removedOnCompletion = false;
    // Kept and held after its end, so finishing leaves the rotation shown at its toValue of 1.
    animator.addAnimation(view, QStringLiteral("rotate"), rotate);
    clock->advance(100ms);

    // Ends every kind at once: the block and the progress report true, the alpha is at 0.25, the
    // progress at 1, the rotation at 1, and none is left running.
    animator.finishAll();
    EXPECT_EQ(finished, QList<bool>({true, true}));
    EXPECT_EQ(view->presentationAlpha(), 0.25);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(view->presentationTransform().rotation, 1);
    EXPECT_EQ(animator.runningCount(), 0u);
}

/// A needle over a dial: a bar whose right half is drawn, turning about the hub at its centre.
UIView *needle(UIView &dial, QPointF hub)
{
    // The bar is 120 wide and centred on the hub, so turning it about its centre turns it about
    // the hub. The tip is its right half, from 60 to 120.
    auto *n = new UIView(QRectF(hub.x() - 60, hub.y() - 4, 120, 8));
    auto *tip = new UIView(QRectF(60, 0, 60, 8));
    tip->setBackgroundColor(QColor(200, 30, 30));
    tip->layer().cornerRadius = 4;
    n->addSubview(tip);
    dial.addSubview(n);
    // The pin is added after the needle, so it is drawn over the needle's hub.
    auto *pin = new UIView(QRectF(hub.x() - 7, hub.y() - 7, 14, 14));
    pin->setBackgroundColor(QColor(40, 40, 40));
    pin->layer().cornerRadius = 7;
    dial.addSubview(pin);
    return n;
}

TEST_F(Animation, AGalleryNeedleTurnsItsDrawingMidWayAndStaysWhereItEnded)
{
    auto *dial = new UIView();
    dial->setBackgroundColor(QColor(245, 245, 240));
    place(*dial, QRectF(0, 100, 340, 200));
    const QPointF left(85, 130), right(255, 130);
    UIView *turning = needle(*dial, right);
    UIView *midWay = needle(*dial, left);
    for (auto [x, text] : {std::pair {0.0, "mid-way (45°)"}, {170.0, "ended (90°)"}}) {
        auto *label = new UILabel(QRectF(x, 10, 170, 24));
        label->setTextAlignment(Qt::AlignCenter);
        label->setText(QString::fromUtf8(text));
        dial->addSubview(label);
    }

    LayerAnimation rotate;
    rotate.keyPath = QStringLiteral("transform.rotation");
    rotate.fromValue = 0;
    rotate.toValue = -pi / 2; // upwards: y grows downwards on screen
    rotate.duration = 2000ms;
    rotate.additive = true;
    rotate.fillsForwards = true;
    rotate.removedOnCompletion = false;
    animator.addAnimation(turning, QStringLiteral("rotate"), rotate);
    clock->advance(1000ms);
    // 1000 of 2000 ms, half of −π/2.
    EXPECT_NEAR(turning->presentationTransform().rotation, -pi / 4, 1e-9);
    // The picture ends every animation; the left needle keeps the mid-way angle for it.
    midWay->setTransform(turning->presentationTransform());

    // The written image is then checked pixel by pixel.
    const QString path = test::writeGalleryShot(*dial, QStringLiteral("animation_needle"));
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    // A pixel counts as the tip's red when red is high and green is low, which neither the dial's
    // pale grey nor the pin's dark grey meets.
    auto red = [&](QPointF p) {
        const QColor c = shot.pixelColor(p.toPoint());
        return c.red() > 150 && c.green() < 100;
    };
    // The tips lie along the turned directions, not where the unturned bar would be.
    EXPECT_TRUE(red(left + QPointF(35, -35)));
    // At −45° the tip lies up and to the right of the hub: (35, −35) is about 49.5 points out. The
    // unturned spot at (50, 0) must be empty.
    EXPECT_FALSE(red(left + QPointF(50, 0)));
    // At −90° the tip points straight up from the right hub.
    EXPECT_TRUE(red(right + QPointF(0, -50)));
    EXPECT_FALSE(red(right + QPointF(50, 0)));
}

} // namespace
