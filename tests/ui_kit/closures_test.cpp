/*
 * Checks the screen layer's closure helpers and small view utilities. It covers per-event closures
 * that a screen runs as it appears and disappears, and closure sleeves and blocks attached to
 * gesture recognizers, buttons and bar button items. It also covers relative frames, rounded
 * paths, owner lookup, left images and corner badges. Each test builds its views directly, drives
 * them with the fixture's show, place and tap helpers, and records what ran in a log or counter to
 * compare with an expected order. Work that a helper defers is released with the fixture's clock
 * before its result is checked.
 */
#include "support/uikit_fixture.h"
#include "ui_kit/base/base_view_controller_swift.h"
#include "ui_kit/closures/closure_sleeve.h"
#include "ui_kit/closures/view_utilities.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QPainterPath>

using namespace velmorant;
using namespace velmorant::platform::uik;
using Event = BaseViewControllerSwift::ViewRelatedEvent;

namespace {

class Closures : public test::UIKitTest
{
protected:
    // The shared view controller tracker is cleared before and after each test, so screens
    // registered by one test cannot reach the next.
    Closures() { ViewControllerManager::shared().reset(); }
    ~Closures() override { ViewControllerManager::shared().reset(); }
};

// Minimal concrete screen; it adds nothing but the class name given through the macro.
class Newer final : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("NewerViewController")
};

TEST_F(Closures, ScreenClosuresRunInRegistrationOrderTwiceWhenAddedTwiceAndLateAdditionsWait)
{
    auto screen = std::make_shared<Newer>();
    EXPECT_FALSE(screen->viewRelatedEventsClosures()); // no registration: no dictionary
    QStringList log;
    auto first = [&] {
        log << "first";
    };
    screen->addClosure(Event::viewDidAppear, first);
    // Captures a raw pointer, not the shared pointer: a closure stored in the screen that held a
    // shared pointer to it would keep the screen alive. While the did-appear closures run, it
    // registers a "late" closure.
    screen->addClosure(Event::viewDidAppear, [&, raw = screen.get()] {
        log << "adder";
        raw->addClosure(Event::viewDidAppear, [&] { log << "late"; });
    });
    screen->addClosure(Event::viewDidAppear, first);
    screen->addClosure(Event::viewDidAppearExtended, [&] { log << "extended"; });
    screen->addClosure(Event::viewWillAppear, [&] { log << "will"; });
    screen->addClosure(Event::viewDidLoad, [&] { log << "load"; });

    // Showing runs load, will-appear and the extended did-appear closures, then the did-appear
    // ones in registration order: first, adder, first. The "late" closure that adder registers
    // during this pass does not run in it.
    show(screen);
    // The tracker's notice (and its closures) comes before the screen's own did-appear closures.
    EXPECT_EQ(log, QStringList({"load", "will", "extended", "first", "adder", "first"}));
    log.clear();
    // A second run includes "late" at its end. Adder now registers another late closure, which
    // would run only on a later pass.
    screen->runClosures(Event::viewDidAppear);
    EXPECT_EQ(log, QStringList({"first", "adder", "first", "late"}));
}

TEST_F(Closures, BackgroundReachesTheTopScreensExtendedClosuresWithoutDisappearing)
{
    auto screen = std::make_shared<Newer>();
    QStringList log;
    screen->addClosure(Event::viewDidDisappearExtended, [&] { log << "extended"; });
    screen->addClosure(Event::viewWillDisappear, [&] { log << "will"; });
    show(screen);
    // Entering the background is expected to run only the extended did-disappear closure. The
    // will-disappear closure stays silent and the screen stays appeared.
    ViewControllerManager::applicationDidEnterBackground();
    EXPECT_EQ(log, QStringList({"extended"}));
    EXPECT_EQ(screen->appearanceState(), UIViewController::AppearanceState::appeared);
}

TEST_F(Closures, SleevesLiveWithTheirObjectAndNeverRunAfterIt)
{
    int a = 0, b = 0;
    std::weak_ptr<ClosureSleeve> weak;
    {
        auto tap = std::make_shared<UIGestureRecognizer>();
        // Two sleeves on one recognizer both fire on a single recognition.
        ClosureSleeve::attach(*tap, [&] { ++a; });
        weak = ClosureSleeve::attach(*tap, [&] { ++b; });
        tap->simulateRecognized();
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);
        // The test keeps only a weak pointer, yet the sleeve lives as long as the recognizer does.
        EXPECT_FALSE(weak.expired());
    }
    EXPECT_TRUE(weak.expired()); // gone with the recognizer

    auto button = std::make_unique<UIButton>();
    auto sleeve = ClosureSleeve::attach(*button, [&] { ++a; });
    std::weak_ptr<ClosureSleeve> buttonSleeve = sleeve;
    // Dropping the returned pointer does not end the sleeve, because the button keeps it. The tap
    // below still raises a to 2, and only destroying the button expires the sleeve.
    sleeve.reset();
    place(*button);
    drive::tap(*button);
    EXPECT_EQ(a, 2);
    button.reset();
    EXPECT_TRUE(buttonSleeve.expired());
}

TEST_F(Closures, BarButtonItemClosuresRunWithTheirItemAndBlocksReplaceEachOther)
{
    QList<UIBarButtonItem *> seen;
    // The closure receives the tapped item itself, so two taps record the same pointer twice.
    auto item = initWithSystemItemClosure(UIBarButtonItem::SystemItem::done,
                                          [&](UIBarButtonItem &tapped) { seen << &tapped; });
    placeOnBar({item});
    drive::tap(*item);
    drive::tap(*item);
    EXPECT_EQ(seen, QList<UIBarButtonItem *>({item.get(), item.get()}));

    auto plain = UIBarButtonItem::withTitle("Plain");
    closureAction(*plain); // no wrapper: nothing
    // The second setClosure replaces the first. One tap therefore adds the plain item, never
    // nullptr, and takes seen to 3 entries.
    setClosure(*plain, [&](UIBarButtonItem &) { seen << nullptr; });
    setClosure(*plain, [&](UIBarButtonItem &tapped) { seen << &tapped; });
    placeOnBar({plain});
    drive::tap(*plain);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last(), plain.get());

    UIButton button;
    QStringList log;
    // Setting a block again for the same event replaces the earlier one instead of adding a second
    // target.
    setBlock(
        button, [&](UIControl &) { log << "old"; }, UIControl::touchUpInside);
    setBlock(
        button, [&](UIControl &) { log << "new"; }, UIControl::touchUpInside);
    place(button);
    drive::tap(button);
    EXPECT_EQ(log, QStringList({"new"})); // replaced, and the button is its target once

    // A block that drops its own item keeps running safely to its end.
    auto doomed = UIBarButtonItem::withTitle("Doomed");
    std::shared_ptr<UIBarButtonItem> holder = doomed;
    setBlock(*doomed, [&](UIBarButtonItem &) {
        holder.reset();
        log << "dropped";
    });
    // From here on, holder is the item's only owner. The block resets holder during sendAction,
    // and the test expects the block to go on and log "dropped".
    doomed.reset();
    holder->sendAction();
    EXPECT_EQ(log.last(), "dropped");
}

TEST_F(Closures, RelativeFramesAndRoundedPaths)
{
    UIView superview(QRectF(0, 0, 400, 800));
    auto *child = new UIView;
    superview.addSubview(child);
    // The fractions scale the superview's 400 by 800 bounds: x 0.1 × 400 = 40, y 0.2 × 800 = 160,
    // width 0.5 × 400 = 200, height 0.25 × 800 = 200.
    setRelativeFrame(*child, QRectF(0.1, 0.2, 0.5, 0.25));
    EXPECT_EQ(child->frame(), QRectF(40, 160, 200, 200));
    superview.setFrame(QRectF(0, 0, 800, 800));
    EXPECT_EQ(child->frame(), QRectF(40, 160, 200, 200)); // not on resizes
    // Only an explicit refresh applies the fractions again to the 800-wide superview. That gives x
    // 80 and width 400, while y and height stay 160 and 200.
    refreshFrame(*child);
    EXPECT_EQ(child->frame(), QRectF(80, 160, 400, 200));

    UIView loose(QRectF(5, 5, 10, 10));
    // A view with no superview has nothing to scale against, and its frame is expected to become
    // empty. An empty relative rect leaves the frame as it was.
    setRelativeFrame(loose, QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(loose.frame(), QRectF());
    UIView untouched(QRectF(5, 5, 10, 10));
    setRelativeFrame(untouched, QRectF());
    EXPECT_EQ(untouched.frame(), QRectF(5, 5, 10, 10));

    // With radius 0 or 10 the path starts at the top edge's midpoint (50, 0) and spans the whole
    // rect. With radius 10 the very corner point (1, 1) falls outside, while the centre stays
    // inside.
    const QPainterPath square = createRoundedRectPathFor(QRectF(0, 0, 100, 50), 0);
    EXPECT_EQ(square.elementAt(0), QPointF(50, 0));
    EXPECT_EQ(square.boundingRect(), QRectF(0, 0, 100, 50));
    const QPainterPath rounded = createRoundedRectPathFor(QRectF(0, 0, 100, 50), 10);
    EXPECT_EQ(rounded.elementAt(0), QPointF(50, 0));
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    EXPECT_TRUE(rounded.contains(QPointF(50, 25)));
    EXPECT_TRUE(rounded.contains(QPointF(3.5, 3.5 + 0.5 * 7))); // inside the top-left arc's reach
}

TEST_F(Closures, OwningViewControllerWalksUpTheViews)
{
    auto screen = test::screen("Owner");
    auto *deep = new UIView;
    auto *middle = new UIView;
    middle->addSubview(deep);
    screen->view()->addSubview(middle);
    // The lookup goes from deep through middle to the screen's root view and returns that view's
    // controller. A view in no controller's hierarchy gives nullptr.
    EXPECT_EQ(owningViewController(*deep), screen);
    UIView loose;
    EXPECT_EQ(owningViewController(loose), nullptr);
}

TEST_F(Closures, LeftImageWorksOnTheNextTurnAndWithoutAnImageOnlyClearsTheTitleInsets)
{
    UIButton button(UIButton::ButtonType::custom);
    button.setFrame(QRectF(0, 0, 200, 44));
    button.setTitle("Share");
    button.setTitleEdgeInsets({0, 5, 0, 5});
    // With no image, only the title insets are reset, and only after the clock's pending work
    // runs. Until then the earlier insets remain.
    setLeftImage(button, std::nullopt);
    EXPECT_EQ(button.titleEdgeInsets(), (EdgeInsets {0, 5, 0, 5}));
    clock->runPending();
    EXPECT_EQ(button.titleEdgeInsets(), EdgeInsets {});
    EXPECT_EQ(button.contentEdgeInsets(), EdgeInsets {});

    button.setContentEdgeInsets({0, 10, 0, 10});
    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::black);
    // With a 20 by 20 image the insets are also recomputed on the next turn. The test expects a
    // right content inset of 18, with the image at the left content edge.
    setLeftImage(button, UIImage(icon));
    clock->runPending();
    const EdgeInsets content = button.contentEdgeInsets();
    EXPECT_EQ(content.right, 18); // s = min(2 L, 8)
    // The image sits at the left content edge.
    EXPECT_NEAR(button.imageRect().left(), content.left, 0.5);
}

TEST_F(Closures, CornerBadgeIsDrawnOnTheBackgroundAndInstalledLater)
{
    UIButton button(UIButton::ButtonType::custom);
    button.setFrame(QRectF(0, 0, 120, 40));
    QImage background(120, 40, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::white);
    button.setBackgroundImage(UIImage(background));
    // The badge is deferred: the background stays the plain white image until pending work runs.
    setAccessoryLabelWithText(button, "NEW", UIFont::boldSystemFont(10), Qt::white, Qt::red, 20);
    EXPECT_EQ(button.backgroundImageForState(UIControl::normal)->image().bitmap(), background);
    clock->runPending();
    const UIImage badge = *button.backgroundImageForState(UIControl::normal);
    // For size 20 the expected right cap inset is 1.5 × 20 + 20 = 50, and the right content inset
    // is 40.
    EXPECT_EQ(badge.capInsets().right, 1.5 * 20 + 20);
    EXPECT_EQ(button.contentEdgeInsets().right, 40);
    const QImage pixels = badge.image().bitmap();
    // The bottom-right pixel is red from the badge, while a pixel near the top-left corner keeps
    // the white background.
    EXPECT_EQ(QColor(pixels.pixel(119, 39)).red(), 255); // the corner is red
    EXPECT_EQ(QColor(pixels.pixel(119, 39)).green(), 0);
    EXPECT_EQ(QColor(pixels.pixel(2, 2)), QColor(Qt::white)); // outside the triangle
}

} // namespace
