/*
 * Exercises UIKit-style controls, gesture recognizers, the stack view, the animator, fonts and
 * container controllers built on Qt widgets. Each test uses the window from test::UIKitTest. place
 * and placeOnBar put bare views or bar items on that window, and show installs a view controller.
 * The drive helpers then send taps, segment taps, tab and back taps, and typing the way a user
 * would. Animations run on the fixture's clock, so their completions fire only from runPending or
 * advance. Tests check logs filled by actions and delegates, frames, appearance states, and pixels
 * grabbed from the rendered widgets.
 */
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_stack_view.h"
#include "platform/qtuikit/ui_switch.h"
#include "support/uikit_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>

using namespace velmorant;
using namespace velmorant::platform::uik;
using namespace std::chrono_literals;
using test::screen;

namespace {

// Fixture for single controls and views; it adds nothing to the shared UIKit test setup.
class Controls : public test::UIKitTest
{
};

// Dispatch works on a copy of the action list taken when the event starts. An action added from
// inside a handler therefore runs from the next tap on. Actions tied to a QObject or weak_ptr
// owner are dropped once that owner dies, and a disabled control runs no action.
TEST_F(Controls, ActionsRunInOrderFromASnapshotAndNotAfterTheirOwnerIsGone)
{
    UIButton button;
    QStringList log;
    auto owner = std::make_unique<QObject>();
    auto sharedOwner = std::make_shared<int>(0);
    button.addAction(UIControl::touchUpInside, [&](UIControl &) { log << "first"; });
    button.addAction(
        UIControl::touchUpInside, [&](UIControl &) { log << "owned"; }, owner.get());
    button.addAction(
        UIControl::touchUpInside, [&](UIControl &) { log << "shared"; },
        std::weak_ptr<const void>(sharedOwner));
    // Registered while the actions run: not part of this tap.
    button.addAction(UIControl::touchUpInside, [&](UIControl &b) {
        log << "adder";
        // Each tap adds one more 'late' action. The second log shows a single 'late' because the
        // one added during that tap is again outside the snapshot.
        static_cast<UIButton &>(b).addAction(UIControl::touchUpInside, [&](UIControl &) { log << "late"; });
    });
    // A tap sends touchUpInside, not valueChanged, so 'value' never appears in any log.
    button.addAction(UIControl::valueChanged, [&](UIControl &) { log << "value"; });
    place(button);
    drive::tap(button);
    EXPECT_EQ(log, QStringList({"first", "owned", "shared", "adder"}));

    log.clear();
    // Destroying both owners removes 'owned' and 'shared' from later dispatches, while the unowned
    // actions stay.
    owner.reset();
    sharedOwner.reset();
    drive::tap(button);
    EXPECT_EQ(log, QStringList({"first", "adder", "late"}));

    log.clear();
    // With the control disabled no action runs, not even the two 'late' actions added by the
    // earlier taps.
    button.setEnabled(false);
    drive::tap(button);
    EXPECT_TRUE(log.isEmpty());
}

// Once an action deletes its own control, the remaining actions for that event are not run, so
// calls stays at 1.
TEST_F(Controls, AnActionThatDeletesItsControlEndsTheDispatch)
{
    auto *button = new UIButton;
    int calls = 0;
    button->addAction(UIControl::touchUpInside, [&](UIControl &b) {
        ++calls;
        delete &b;
    });
    button->addAction(UIControl::touchUpInside, [&](UIControl &) { ++calls; });
    place(*button);
    drive::tap(*button); // clean under ASan: nothing touches the deleted button
    EXPECT_EQ(calls, 1);
}

// A state without its own title (highlighted) shows the normal title, while disabled shows its
// own. Switch and segmented control send valueChanged for user taps only.
TEST_F(Controls, ButtonFallsBackToTheNormalStateAndSwitchAndSegmentsSendValueChanged)
{
    UIButton button(UIButton::ButtonType::custom);
    button.setTitle("Normal");
    button.setTitle("Off", UIControl::disabled);
    EXPECT_EQ(button.currentTitle(), "Normal");
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitle(), "Normal");
    button.setEnabled(false);
    EXPECT_EQ(button.currentTitle(), "Off");

    UISwitch toggle;
    int changes = 0;
    toggle.addAction(UIControl::valueChanged, [&](UIControl &) { ++changes; });
    place(toggle);
    drive::tap(toggle);
    EXPECT_TRUE(toggle.isOn());
    toggle.setOn(false); // in code: no event
    // The one change came from the tap; setOn(false) added none.
    EXPECT_EQ(changes, 1);

    UISegmentedControl segments({"Day", "Week", "Month"});
    segments.setEnabledForSegment(false, 2);
    QList<int> selected;
    segments.addAction(UIControl::valueChanged, [&](UIControl &c) {
        selected << static_cast<UISegmentedControl &>(c).selectedSegmentIndex();
    });
    place(segments);
    drive::tapSegment(segments, 1);
    drive::tapSegment(segments, 2); // disabled segment
    // Only segment 1 was recorded: the tap on disabled segment 2 neither selected it nor sent
    // valueChanged.
    EXPECT_EQ(selected, QList<int>({1}));
}

// setText is not typing, so it sends no editingChanged. The single event comes from typing '!',
// and the handler then reads the whole text, 'code!'.
TEST_F(Controls, TextFieldSendsEditingChangedForTypingOnly)
{
    UITextField field(QRectF(0, 0, 200, 34));
    QStringList seen;
    field.addAction(UIControl::editingChanged,
                    [&](UIControl &c) { seen << static_cast<UITextField &>(c).text(); });
    field.setText("code");
    drive::typeText(field, "!");
    EXPECT_EQ(seen, QStringList({"code!"}));
}

TEST_F(Controls, AFieldDestroyedWithTheFocusEndsNoEditing)
{
    auto *field = new UITextField();
    int ended = 0;
    field->didEndEditing = [&](UITextField &) { ++ended; };
    place(*field);
    // Makes the fixture window active so the focus request can land on the inner QLineEdit, as the
    // next assertion checks.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(field->lineEdit()));
    // Deleted while it has the focus: the focus leaves from its line edit's destructor.
    delete field;
    // didEndEditing must not fire for a field that is deleted while it holds the focus.
    EXPECT_EQ(ended, 0);
}

// The target without an owner runs on both recognitions (a = 2), while the owned target stops
// after its QObject dies (b = 1). view() reports the view the recognizer was added to.
TEST_F(Controls, GestureRecognizerRunsEveryLiveTarget)
{
    auto *view = new UIView(QRectF(0, 0, 100, 100));
    std::unique_ptr<UIView> holder(view);
    auto tap = std::make_shared<UIGestureRecognizer>();
    int a = 0, b = 0;
    auto owner = std::make_unique<QObject>();
    tap->addTarget([&](UIGestureRecognizer &) { ++a; });
    tap->addTarget([&](UIGestureRecognizer &) { ++b; }, owner.get());
    view->addGestureRecognizer(tap);
    tap->simulateRecognized();
    owner.reset();
    tap->simulateRecognized();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(tap->view(), view);
}

// Hidden arranged views get neither a slot nor spacing. With b hidden, two views share 300 - 10 =
// 290 points, 145 each. a spans 0..145 and c starts at 145 + 10 = 155; both take the stack's full
// 40-point height.
TEST_F(Controls, StackViewSkipsHiddenViewsAndFillsEqually)
{
    UIStackView stack(QRectF(0, 0, 300, 40));
    stack.setSpacing(10);
    stack.setDistribution(UIStackView::Distribution::fillEqually);
    auto *a = new UIView(QRectF(0, 0, 10, 10));
    auto *b = new UIView(QRectF(0, 0, 10, 10));
    auto *c = new UIView(QRectF(0, 0, 10, 10));
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(b);
    stack.addArrangedSubview(c);
    b->setHidden(true);
    // Marks the stack dirty and lays it out now, so the frames read below reflect b being hidden.
    stack.setNeedsLayout();
    stack.layoutIfNeeded();
    EXPECT_EQ(a->frame(), QRectF(0, 0, 145, 40));
    EXPECT_EQ(c->frame(), QRectF(155, 0, 145, 40));
}

// animate runs the change block at once, so the new value is visible immediately and the duration
// only decides when completion is called. A second animation on the same view and key ends the
// first, whose completion gets false on the next runPending. The newer one completes with true
// only when its full second has passed; 999 ms is not enough.
TEST_F(Controls, AnimatorSetsValuesAtOnceAndANewerAnimationEndsTheOlder)
{
    UIView view(QRectF(0, 0, 10, 10));
    QList<bool> finished;
    Animator::shared().animate(
        1s, &view, "alpha", [&] { view.setAlpha(0.5); }, [&](bool done) { finished << done; });
    EXPECT_DOUBLE_EQ(view.alpha(), 0.5);
    Animator::shared().animate(
        1s, &view, "alpha", [&] { view.setAlpha(0.2); }, [&](bool done) { finished << done; });
    clock->runPending();
    EXPECT_EQ(finished, QList<bool>({false}));
    clock->advance(999ms);
    EXPECT_EQ(finished, QList<bool>({false}));
    clock->advance(1ms);
    EXPECT_EQ(finished, QList<bool>({false, true}));

    bool instant = false;
    // A zero duration with no change block still reports completion later, through the clock's
    // pending queue, and reports true.
    Animator::shared().animate(0ms, &view, "frame", {}, [&](bool done) { instant = done; });
    EXPECT_FALSE(instant); // never inside the call
    clock->runPending();
    EXPECT_TRUE(instant);
}

// Every family the registry knows must be installed, and the system font name must have an alias.
// HelveticaNeue-CondensedBold resolves to a bold Nimbus Sans Narrow face at exactly the requested
// 19 px. An unmapped name such as 'Comic Sans' yields no font.
TEST_F(Controls, EveryFontNameResolvesToAnInstalledFamily)
{
    EXPECT_EQ(platform::FontRegistry::missingFamilies(), QStringList());
    EXPECT_TRUE(platform::FontRegistry::alias(UIFont::systemFontName()));
    const auto condensed = UIFont::named("HelveticaNeue-CondensedBold", 19);
    ASSERT_TRUE(condensed);
    const QFontInfo info(condensed->qfont());
    // On failure the message names the family Qt actually matched.
    EXPECT_TRUE(info.family().startsWith("Nimbus Sans Narrow")) << info.family().toStdString();
    EXPECT_TRUE(info.bold());
    EXPECT_EQ(info.pixelSize(), 19);
    EXPECT_FALSE(UIFont::named("Comic Sans", 12));
}

// Fixture for containers: tab bar, navigation, storyboard, bar items and the window.
class Containers : public test::UIKitTest
{
};

// Logs each should/did call with the controller's class name and answers should with allow, so a
// test can veto tab switches.
struct RecordingTabDelegate : UITabBarControllerDelegate
{
    bool allow = true;
    QStringList log;
    bool tabBarControllerShouldSelect(UITabBarController &,
                                      const std::shared_ptr<UIViewController> &c) override
    {
        log << "should " + c->className();
        return allow;
    }
    void tabBarControllerDidSelect(UITabBarController &, const std::shared_ptr<UIViewController> &c) override
    {
        log << "did " + c->className();
    }
};

// A refused should keeps tab 0 and sends no did, and the allowed retry selects B. A tap on a
// disabled item asks the delegate nothing, and setSelectedIndex from code skips the delegate,
// which leaves exactly three log entries. The switch back to A leaves A appeared and B
// disappeared.
TEST_F(Containers, TabTapsAskTheDelegateAndDisabledItemsIgnoreTaps)
{
    auto tabs = std::make_shared<UITabBarController>();
    auto a = screen("A"), b = screen("B"), c = screen("C");
    tabs->setViewControllers({a, b, c});
    auto delegate = std::make_shared<RecordingTabDelegate>();
    tabs->setDelegate(delegate);
    show(tabs);

    delegate->allow = false;
    drive::tapTab(*tabs, 1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    delegate->allow = true;
    drive::tapTab(*tabs, 1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    c->tabBarItem().setEnabled(false);
    drive::tapTab(*tabs, 2);
    tabs->setSelectedIndex(0); // in code: no questions
    EXPECT_EQ(delegate->log, QStringList({"should B", "should B", "did B"}));
    EXPECT_EQ(a->appearanceState(), UIViewController::AppearanceState::appeared);
    EXPECT_EQ(b->appearanceState(), UIViewController::AppearanceState::disappeared);
}

// With only the root on the stack, tapBack returns false. The bar shows the top controller's title
// and follows later changes to its navigationItem. After the pop it shows the root's title again,
// and the popped controller has no parent.
TEST_F(Containers, BackButtonPopsAndTheBarShowsTheTopTitle)
{
    auto a = screen("A");
    a->setTitle("Followers");
    auto navigation = UINavigationController::withRoot(a);
    show(navigation);
    EXPECT_FALSE(drive::tapBack(*navigation));
    auto b = screen("B");
    b->setTitle("Profile");
    navigation->pushViewController(b, true);
    EXPECT_EQ(navigation->navigationBar()->displayedTitle(), "Profile");
    EXPECT_EQ(b->navigationController(), navigation);
    b->navigationItem().setTitle("Renamed");
    EXPECT_EQ(navigation->navigationBar()->displayedTitle(), "Renamed");
    ASSERT_TRUE(drive::tapBack(*navigation));
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(navigation->navigationBar()->displayedTitle(), "Followers");
    EXPECT_EQ(b->parent(), nullptr);
}

// The back button shows the previous title only when it fits beside the centred top title;
// otherwise it reads 'Back'. 'Home' fits next to 'Top 20 hashtags', but 'Top 20 hashtags' does not
// fit next to 'Top Tweets'.
TEST_F(Containers, ABackTitleTooLongForItsRoomBecomesBack)
{
    struct Case
    {
        QString previous, top, shown;
    };
    const Case cases[] = {
        {"Home", "Top 20 hashtags", "Home"},
        {"Top 20 hashtags", "Top Tweets", "Back"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.previous.toStdString() + " / " + each.top.toStdString());
        auto a = screen("A");
        a->setTitle(each.previous);
        auto navigation = UINavigationController::withRoot(a);
        show(navigation);
        auto b = screen("B");
        b->setTitle(each.top);
        navigation->pushViewController(b, false);
        UINavigationBar &bar = *navigation->navigationBar();
        UIBarItemView *back = bar.backButton();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->item()->title(), each.shown);
        // Whole, and clear of the title written in the middle.
        EXPECT_EQ(back->frame().width(), back->intrinsicContentSize().width());
        // Width of the centred title, capped at half the bar. Its left edge then lies at (bar
        // width - titleWidth) / 2, and the back button must end before that edge.
        const qreal titleWidth
            = std::min(QFontMetricsF(bar.appearance().titleFont.qfont()).horizontalAdvance(each.top),
                       bar.bounds().width() / 2);
        EXPECT_LT(back->frame().right(), (bar.bounds().width() - titleWidth) / 2);
        ASSERT_TRUE(drive::tapBack(*navigation));
        EXPECT_EQ(navigation->topViewController(), a);
    }
}

// A bar item whose image loaded draws that image, so red pixels are found. One with an empty image
// draws its title instead, wider than the 22-pixel picture, and it still handles taps.
TEST_F(Containers, ABarItemShowsItsPictureAndItsTitleOnlyWhenThePictureDidNotLoad)
{
    QImage red(22, 22, QImage::Format_ARGB32);
    red.fill(Qt::red);
    auto pictured = UIBarButtonItem::withImage(UIImage(red).withRenderingMode(UIImage::RenderingMode::alwaysOriginal));
    pictured->setTitle("Settings");
    auto failed = UIBarButtonItem::withImage(UIImage());
    failed->setTitle("Rate");
    placeOnBar({pictured, failed});

    // Finds the view that renders a given item by searching every UIBarItemView under the window,
    // and returns nullptr if none matches.
    const auto viewOf = [this](const std::shared_ptr<UIBarButtonItem> &item) -> UIBarItemView * {
        for (auto *view : window->findChildren<UIBarItemView *>()) {
            if (view->item() == item)
                return view;
        }
        return nullptr;
    };
    // True if any pixel of the image is exactly the pure red used to fill the test picture.
    const auto hasRed = [](const QImage &shot) {
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    return true;
            }
        }
        return false;
    };
    UIBarItemView *withPicture = viewOf(pictured);
    UIBarItemView *withTitle = viewOf(failed);
    ASSERT_TRUE(withPicture && withTitle);
    EXPECT_TRUE(hasRed(withPicture->grab().toImage()));
    const QImage titleShot = withTitle->grab().toImage();
    EXPECT_FALSE(hasRed(titleShot));
    EXPECT_GT(titleShot.width(), 30) << "room for the text, more than a picture takes";
    // The title is drawn, and the item can be tapped like any other.
    QSet<QRgb> colours;
    for (int y = 0; y < titleShot.height(); ++y) {
        for (int x = 0; x < titleShot.width(); ++x)
            colours.insert(titleShot.pixel(x, y));
    }
    // More than two distinct pixel values is taken as evidence that text was painted over the
    // background.
    EXPECT_GT(colours.size(), 2);
    bool tapped = false;
    failed->setAction([&](UIBarButtonItem &) { tapped = true; });
    EXPECT_TRUE(drive::tap(*failed));
    EXPECT_TRUE(tapped);
}

// The system share item is drawn in the item's tint alone. Every non-background pixel must be red,
// or red blended toward a grey background. More than 40 such pixels show that a glyph was drawn at
// all, and the item must still respond to taps.
TEST_F(Containers, TheShareItemIsDrawnInItsTintAlone)
{
    auto share = UIBarButtonItem::withSystemItem(UIBarButtonItem::SystemItem::action);
    share->setTintColor(QColor(Qt::red));
    placeOnBar({share});
    UIBarItemView *view = window->findChild<UIBarItemView *>();
    ASSERT_TRUE(view);
    // Converted so pixelColor compares plain ARGB values; the top-left pixel is taken as the bar
    // background.
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor background = shot.pixelColor(0, 0);
    int tinted = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c == background)
                continue;
            ++tinted;
            // Antialiased edges mix the tint with the bar behind it, never with another hue.
            EXPECT_TRUE(c.red() >= c.green() && c.green() == c.blue())
                << "pixel " << x << "," << y << " is " << c.name().toStdString();
        }
    }
    EXPECT_GT(tinted, 40);
    bool tapped = false;
    share->setAction([&](UIBarButtonItem &) { tapped = true; });
    EXPECT_TRUE(drive::tap(*share));
    EXPECT_TRUE(tapped);
}

// instantiate returns null for an unregistered scene, and instantiateInitial builds the initial
// scene with its identifier set. A push segue from a controller inside a navigation controller
// pushes the destination, and an unknown segue returns false. The source's own segue is looked up
// before one registered for AnySource.
TEST_F(Containers, StoryboardInstantiatesRegisteredScenesAndRunsSegues)
{
    auto board = UIStoryboard::named("Main");
    board->registerScene("List", [] { return screen("List"); });
    board->registerScene("Detail", [] { return screen("Detail"); });
    board->setInitialScene("List");
    board->registerSegue("List", "showDetail", "Detail", UIStoryboard::SegueKind::push);
    EXPECT_EQ(board->instantiate("Nothing"), nullptr);
    auto list = board->instantiateInitial();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->storyboardIdentifier(), "List");
    auto navigation = UINavigationController::withRoot(list);
    show(navigation);
    EXPECT_TRUE(list->performSegue("showDetail"));
    EXPECT_EQ(navigation->topViewController()->className(), "Detail");
    EXPECT_FALSE(list->performSegue("unknown"));

    // A segue of any source serves every class, and a class's own segue of that name comes first.
    board->registerScene("Other", [] { return screen("Other"); });
    board->registerSegue(UIStoryboard::AnySource, "showDetail", "Other", UIStoryboard::SegueKind::push);
    board->registerSegue(UIStoryboard::AnySource, "showOther", "Other", UIStoryboard::SegueKind::push);
    EXPECT_TRUE(list->performSegue("showDetail"));
    EXPECT_EQ(navigation->topViewController()->className(), "Detail");
    EXPECT_TRUE(navigation->topViewController()->performSegue("showOther"));
    EXPECT_EQ(navigation->topViewController()->className(), "Other");
}

// The root's appearance callbacks wait for makeKeyAndVisible. Once the local shared_ptr leaves
// scope, resetting the window must release A, even though A is still presenting B.
TEST_F(Containers, AWindowOnlyOnViewRunsAppearanceAndReleasesItsScreensWithIt)
{
    std::weak_ptr<UIViewController> weak;
    {
        auto a = screen("A");
        weak = a;
        window->setRootViewController(a);
        EXPECT_TRUE(appearance().isEmpty());
        window->makeKeyAndVisible();
        EXPECT_EQ(appearance(), QStringList({"A.viewWillAppear", "A.viewDidAppear"}));
        a->present(screen("B"), false);
    }
    window.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
