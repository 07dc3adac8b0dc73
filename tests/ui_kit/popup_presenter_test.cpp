/*
 * Exercises the pop-up presenter, which shows one modal view controller at a time in a panel over
 * the window. Each test presents pop-ups through `present(replace, isDark, dimAlpha, handler)` and
 * checks three things: the shared current modal, the panel on display and the lines written to the
 * "popup" trace. Time only moves when a test calls `clock->advance` or `clock->settle`, so the
 * entrance and exit animations can be stopped and inspected midway. A refused call must leave the
 * whole state as it was. A replaced or dismissed pop-up's handler runs only once its exit
 * animation has finished.
 */
#include "dialogs_fixture.h"
#include "support/gallery.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWindow>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using platform::seconds;
namespace uik = platform::uik;

class PopupTest : public test::DialogsTest
{
protected:
    // Reads the shared trace's "popup" channel, where the presenter records each display,
    // replacement, refusal and departure as a line of text.
    QStringList popupTrace() const { return uik::Trace::shared().lines(QStringLiteral("popup")); }
};

TEST(PopupKindTest, KindsStripViewControllerThenSwiftAndKeepTheCase)
{
    // Each class name maps to its kind. The last row shows that every occurrence of
    // "ViewController" and "Swift" is removed, wherever it stands: "SwiftViewControllerSwiftX"
    // becomes "SwiftSwiftX" and then "X".
    const std::vector<std::pair<QString, QString>> rows {
        {"AlertViewControllerSwift", "Alert"},
        {"AlertImageViewController", "AlertImage"},
        {"LoginViewController", "Login"},
        {"NotificationAuthRequestViewController", "NotificationAuthRequest"},
        {"SwiftViewControllerSwiftX", "X"},
    };
    for (const auto &[className, kind] : rows)
        EXPECT_EQ(ModalViewControllerSwift::kindName(className), kind) << className.toStdString();
    EXPECT_EQ(ModalViewControllerSwift::kindWithName("Alert"), ModalViewControllerSwift::ModalKind::Alert);
    // The lookup matches case exactly, so "alert" names no kind.
    EXPECT_EQ(ModalViewControllerSwift::kindWithName("alert"), std::nullopt);
    EXPECT_EQ(ModalViewControllerSwift::name(ModalViewControllerSwift::ModalKind::ZodIzevod), "ZodIzevod");
}

TEST_F(PopupTest, ASecondPopUpWithoutReplaceIsRefusedAndTheFirstStays)
{
    showRoot();
    auto a = test::popup("RateAppViewController");
    auto b = test::popup("ShareAppViewController");
    int aGone = 0, bGone = 0;
    // Passing false as the first argument means "do not replace", so while A is current the second
    // call returns false.
    ASSERT_TRUE(a->present(false, std::nullopt, std::nullopt, [&] { ++aGone; }));
    EXPECT_FALSE(b->present(false, std::nullopt, std::nullopt, [&] { ++bGone; }));
    // Settling lets any pending animation finish, so the assertions below see the final state
    // rather than a frame midway.
    clock->settle();
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), a);
    EXPECT_EQ(displayed(), a);
    EXPECT_EQ(aGone, 0);
    EXPECT_EQ(bGone, 0);
    // A refusal leaves only this trace line behind: neither handler runs and A stays current.
    EXPECT_TRUE(popupTrace().contains("refused ShareApp: RateApp is current"));
}

TEST_F(PopupTest, ReplacingRunsTheOldHandlerOnceAfterItsShrinkAndFade)
{
    showRoot();
    auto a = test::popup("RateAppViewController");
    auto b = test::popup("LoginViewController");
    int aGone = 0, bGone = 0;
    a->present(false, std::nullopt, std::nullopt, [&] { ++aGone; });
    clock->settle();
    // Replacing makes B current and displayed at once, even though A is still on its way out.
    ASSERT_TRUE(b->present(true, std::nullopt, 0.8, [&] { ++bGone; }));
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), b);
    EXPECT_EQ(displayed(), b);
    EXPECT_EQ(aGone, 0) << "A is still leaving";
    // A's exit takes 0.3 s, the "out 0.3 s replaced scale 0.7 fade" of the display line. Its
    // handler runs exactly when that time is up, and the presenter drops A as its parent at the
    // same moment.
    clock->advance(seconds(0.3));
    EXPECT_EQ(aGone, 1);
    EXPECT_EQ(a->parent(), nullptr) << "the presenter let A go";
    clock->settle();
    // Settling further must not run A's handler a second time. B, still on display, has not been
    // dismissed, so its handler has not run either.
    EXPECT_EQ(aGone, 1);
    EXPECT_EQ(bGone, 0);
    EXPECT_TRUE(popupTrace().contains("replace RateApp by Login"));
    EXPECT_TRUE(popupTrace().contains("gone RateApp (replaced)"));
}

TEST_F(PopupTest, TheEntryAttributesFollowTheArguments)
{
    showRoot();
    struct Row
    {
        std::optional<bool> isDark;
        std::optional<qreal> dimAlpha;
        QString panel;
        QString background;
    };
    // The panel is white unless isDark is true, and is then the dark ARGB colour shown. The
    // background is "dim" with the given alpha when dimAlpha is set, otherwise "blur". A dimAlpha
    // of 0.0 still dims ("dim 0"), so zero is not read as absent.
    const std::vector<Row> rows {
        {std::nullopt, std::nullopt, "#ffffffff", "blur"},
        {false, 0.8, "#ffffffff", "dim 0.8"},
        {true, std::nullopt, "#e6000000", "blur"},
        {true, 0.0, "#e6000000", "dim 0"},
    };
    for (const Row &row : rows) {
        auto p = test::popup("ShareAppViewController");
        // Clearing the trace first makes `last()` this row's own display line.
        clearTrace();
        ASSERT_TRUE(p->present(true, row.isDark, row.dimAlpha));
        const auto attributes = PopupPresenter::shared().displayedAttributes();
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->panelBackground.name(QColor::HexArgb), row.panel);
        EXPECT_EQ(attributes->dimAlpha, row.dimAlpha);
        // The "max 365x657" limit here is the screen less five points on each side, the same bound
        // the last test checks.
        EXPECT_EQ(
            popupTrace().last(),
            QStringLiteral("display ShareApp centre size 280x200 max 365x657 until dismissed rotates no "
                           "absorbs yes panel %1 %2 in 0.3 s out 0.3 s replaced scale 0.7 fade")
                .arg(row.panel, row.background));
        // Each row dismisses and settles its pop-up so that the next row's non-replacing present
        // is not refused.
        p->dismiss();
        clock->settle();
    }
}

TEST_F(PopupTest, TheCloseButtonDismissesOnceAndClearsTheCurrentPopUp)
{
    showRoot();
    auto a = test::popup("RateAppViewController");
    int gone = 0;
    a->addCloseButton();
    a->addNavigationBar();
    a->present(false, std::nullopt, std::nullopt, [&] { ++gone; });
    clock->settle();
    // The navigation bar is moved into the presenter's container view only after the pop-up's
    // did-appear.
    ASSERT_TRUE(a->navigationBar()->parentWidget()) << "pinned in the presenter's container after did-appear";
    EXPECT_EQ(a->navigationBar()->parentWidget(), PopupPresenter::shared().container()->view());

    // The tap clears the current modal and unpins the bar at once. The handler, the displayed
    // panel and the presenter's window wait for the exit animation to settle.
    uik::drive::tap(*a->closeButton());
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), nullptr);
    EXPECT_EQ(a->navigationBar()->parentWidget(), nullptr);
    clock->settle();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(displayed(), nullptr);
    EXPECT_EQ(PopupPresenter::shared().window(), nullptr) << "the presenter's window closes when idle";
    // With the presenter's window gone, the main window is the key window again.
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(PopupTest, TheNavigationBarHasNoBackgroundOfItsOwnWhateverTheBarsLook)
{
    AppUI::applicationDidFinishLaunching(); // the bars' look: the texture's gradient
    showRoot();
    auto a = test::popup("RateAppViewController");
    a->addNavigationBar();
    a->present(false, std::nullopt, std::nullopt);
    clock->settle();
    uik::UINavigationBar *bar = a->navigationBar();
    ASSERT_TRUE(bar->parentWidget());
    EXPECT_EQ(bar->appearance().tintColor, uik::Appearance::shared().navigationBar.tintColor)
        << "its buttons keep the bars' tint";
    // Drawn alone over green: left of its button, the green shows as it is.
    QImage drawn(bar->size(), QImage::Format_RGB32);
    drawn.fill(Qt::green);
    QPainter painter(&drawn);
    // Passing only DrawChildren leaves out the widget's auto-filled window background. Any colour
    // that reaches the image must therefore be painted by the bar or its children, and the green
    // must survive where the bar has no background of its own.
    bar->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    // Both probes, near the top-left corner and a third of the way across at mid-height, lie left
    // of the bar's button.
    for (const QPoint at : {QPoint(4, 4), QPoint(drawn.width() / 3, drawn.height() / 2)})
        EXPECT_EQ(drawn.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
    a->dismiss();
    clock->settle();
}

TEST_F(PopupTest, ThePanelMovesInFromBelowTakesTapsOnceInPlaceAndMovesOutAgain)
{
    showRoot();
    auto p = test::popup("RateAppViewController");
    int gone = 0;
    p->addCloseButton();
    ASSERT_TRUE(p->present(false, std::nullopt, std::nullopt, [&] { ++gone; }));
    // The panel is the parent of the pop-up's view. The QPointer turns null when the panel is
    // destroyed, which the final check relies on.
    QPointer<uik::UIView> panel = static_cast<uik::UIView *>(p->view()->parentWidget());
    ASSERT_TRUE(panel);
    // A 280x200 panel centred on a 375x667 screen: (375 − 280) / 2 = 47.5 and (667 − 200) / 2 =
    // 233.5.
    const QRectF place(47.5, 233.5, 280, 200);
    const qreal screenBottom = uik::UIScreen::bounds().bottom();
    EXPECT_EQ(panel->frame(), place) << "the model is in place at once";
    EXPECT_EQ(panel->presentationFrame().top(), screenBottom) << "on screen it starts just below";

    QStringList refusals;
    // Collects refusal messages in place of the default handler, and puts the previous handler
    // back right after the tap.
    const auto previous = uik::drive::setRefusalHandler(
        [&](const QString &message, const std::source_location &) { refusals << message; });
    // The button is drawn just below the window at this moment, so the tap is refused instead of
    // reaching it.
    EXPECT_FALSE(uik::drive::tap(*p->closeButton()));
    uik::drive::setRefusalHandler(previous);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.front().contains("outside its window")) << refusals.front().toStdString();

    // Halfway through the 0.3 s entrance, the panel keeps its size and is drawn between its place
    // and the screen's bottom.
    clock->advance(seconds(0.15));
    const QRectF midway = panel->presentationFrame();
    EXPECT_EQ(midway.size(), place.size());
    EXPECT_GT(midway.top(), place.top());
    EXPECT_LT(midway.top(), screenBottom);

    clock->advance(seconds(0.15));
    EXPECT_EQ(panel->presentationFrame(), place);
    test::writeGalleryShot(*PopupPresenter::shared().window(), QStringLiteral("popup_in_place"));
    // Only now that the panel is drawn in place does a tap on the close button get through.
    ASSERT_TRUE(uik::drive::tap(*p->closeButton()));

    // Dismissed, it goes the way it came while its handler waits.
    clock->advance(seconds(0.15));
    ASSERT_TRUE(panel);
    EXPECT_GT(panel->presentationFrame().top(), place.top());
    EXPECT_LT(panel->presentationFrame().top(), screenBottom);
    EXPECT_EQ(gone, 0);
    // The exit also takes 0.3 s. At its end the handler runs once and the panel is destroyed.
    clock->advance(seconds(0.15));
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(panel);
}

TEST_F(PopupTest, AStaleDismissNeverClosesANewerPopUp)
{
    showRoot();
    auto login = test::popup("LoginViewController");
    int loginGone = 0;
    login->present(true, std::nullopt, 0.8, [&] { ++loginGone; });
    clock->settle();
    // Another screen's error alert takes the login pop-up's place; then the sign-in completes and the login
    // pop-up dismisses itself.
    auto alert = test::popup("AlertViewControllerSwift");
    int alertGone = 0;
    alert->present(true, std::nullopt, std::nullopt, [&] { ++alertGone; });
    clock->settle();
    // The alert replaced the login pop-up, so the login pop-up's handler has already run once.
    EXPECT_EQ(loginGone, 1);
    // A dismiss from the replaced pop-up must touch neither the alert nor the handlers.
    login->dismiss();
    clock->settle();
    EXPECT_EQ(displayed(), alert) << "the alert stays";
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), alert);
    EXPECT_EQ(alertGone, 0);
    EXPECT_EQ(loginGone, 1);
}

TEST_F(PopupTest, TheSettingsButtonSwapsThePopUpForSettingsAndBringsItBackInTheStandardLook)
{
    showRoot();
    // As with the login pop-up, nothing but the presenter holds the pop-up: the feature screen waits for
    // its dismission handler.
    std::weak_ptr<test::NamedPopup> share;
    int shareGone = 0;
    {
        auto popup = test::popup("ShareAppViewController");
        popup->addNavigationBar();
        // Presented dark (isDark true), so the white panel checked later shows that the pop-up
        // comes back in the standard look, not in the look it asked for.
        popup->present(false, true, std::nullopt, [&] { ++shareGone; });
        share = popup;
    }
    clock->settle();
    ASSERT_EQ(settingsEvents, QStringList {});
    ASSERT_FALSE(share.lock()->navigationBar()->itemViews().empty());
    // The bar's first item is the settings button. Tapping it reports the pop-up's kind to the
    // fixture's settings events.
    uik::drive::tap(*share.lock()->navigationBar()->itemViews().front()->item());
    ASSERT_EQ(settingsEvents, QStringList {"ShareApp"});

    // The shell's settings pop-up replaces this one.
    auto settings = test::popup("SettingsViewController");
    // The settings pop-up replaces the share pop-up. The fixture's handler is expected to bring
    // the share pop-up back once the settings are dismissed.
    settings->present(true, std::nullopt, std::nullopt, settingsDismissionHandler);
    clock->settle();
    EXPECT_EQ(shareGone, 1);
    // After its handler has run, the share pop-up is still alive, but its bar is no longer pinned.
    ASSERT_FALSE(share.expired()) << "kept while the settings are open";
    EXPECT_EQ(share.lock()->navigationBar()->parentWidget(), nullptr);
    settings->dismiss();
    clock->settle();
    auto back = share.lock();
    ASSERT_TRUE(back);
    EXPECT_EQ(displayed(), back);
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), back);
    const auto attributes = PopupPresenter::shared().displayedAttributes();
    EXPECT_EQ(attributes->panelBackground, QColor(Qt::white));
    EXPECT_EQ(attributes->dimAlpha, std::nullopt);
    EXPECT_TRUE(back->navigationBar()->parentWidget()) << "the bar is pinned again";
    EXPECT_TRUE(back->view()->isVisible());

    back->dismiss();
    // Dropping the test's last strong reference means the expiry below shows that the presenter
    // itself let the pop-up go.
    back.reset();
    clock->settle();
    EXPECT_EQ(shareGone, 2) << "its own closing still reaches the waiting screen";
    EXPECT_TRUE(share.expired()) << "nothing holds it once it has gone";
}

TEST_F(PopupTest, APopUpOverARootStillFadingInKeepsTheSettledRootBehindIt)
{
    // The launch's first pop-ups come while the tab bar fades in over the splash screen: the blurred picture
    // behind a pop-up is of the screen as it is about to look, not of a frame of the fade.
    showRoot()->view()->setBackgroundColor(QColor(200, 0, 0));
    // Lets the red root paint before the cross-dissolve starts.
    QCoreApplication::processEvents();
    auto next = test::screen(QStringLiteral("Next"));
    next->view()->setBackgroundColor(QColor(0, 200, 0));
    window->setRootViewController(next, uik::UIWindow::RootTransition::crossDissolve);
    // Fifty milliseconds into the dissolve, the window still shows a mix of red and green.
    clock->advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(test::popup("RateAppViewController")->present(false, std::nullopt, std::nullopt, {}));
    waitForPopUpEntrance();
    // The pixel at (3, 3) lies outside the centred panel. It must be mostly green with little red,
    // the settled new root, and not a frame of the fade.
    const QColor behind = window->grab().toImage().pixelColor(3, 3);
    EXPECT_GT(behind.green(), 60) << behind.name().toStdString();
    EXPECT_LT(behind.red(), 20) << behind.name().toStdString();
}

TEST_F(PopupTest, APopUpMovesWithItsWindowAndTakesTheTapsWhereItIsDrawn)
{
    showRoot();
    int answered = 0;
    // The alert's handler counts the answer that the button tap gives.
    auto alert = AlertViewControllerSwift::show(QStringLiteral("Text"), QStringLiteral("Title"), std::nullopt,
                                                std::nullopt, std::nullopt, [&] { ++answered; });
    ASSERT_TRUE(alert);
    waitForPopUpEntrance();
    const QPoint before = alert->button()->mapToGlobal(QPoint(0, 0));
    const QPoint windowBefore = window->mapToGlobal(QPoint(0, 0));
    // Where the desktop puts the window when the user drags it by its title bar.
    window->windowHandle()->setPosition(window->windowHandle()->position() + QPoint(140, 90));
    QCoreApplication::processEvents();
    // Checks that the window really moved before requiring the button to have moved by the same
    // offset.
    ASSERT_EQ(window->mapToGlobal(QPoint(0, 0)) - windowBefore, QPoint(140, 90));
    EXPECT_EQ(alert->button()->mapToGlobal(QPoint(0, 0)) - before, QPoint(140, 90));
    ASSERT_TRUE(uik::drive::tap(*alert->button()));
    EXPECT_EQ(answered, 1);
}

TEST_F(PopupTest, ARefusedPopUpChangesNothing)
{
    showRoot();
    auto a = test::popup("RateAppViewController");
    int aGone = 0;
    a->addNavigationBar();
    ASSERT_TRUE(a->present(false, std::nullopt, std::nullopt, [&] { ++aGone; }));
    clock->settle();
    // The state that every refused call below must leave untouched.
    const auto onDisplayWhole = [&] {
        EXPECT_EQ(displayed(), a);
        EXPECT_EQ(ModalViewControllerSwift::currentModal(), a);
        EXPECT_TRUE(a->view()->isVisible()) << "its view is in the panel on display";
        EXPECT_TRUE(a->navigationBar()->parentWidget()) << "its bar stays";
        EXPECT_EQ(aGone, 0);
    };

    // A class of no pop-up kind, even replacing.
    auto unknown = test::popup("NoSuchViewController");
    int unknownGone = 0;
    // A class that maps to no kind is refused even when replacing, and its handler is not kept.
    EXPECT_FALSE(unknown->present(true, std::nullopt, std::nullopt, [&] { ++unknownGone; }));
    EXPECT_FALSE(unknown->dismissionHandler());
    clock->settle();
    onDisplayWhole();

    // The pop-up on display, again, even replacing: no second panel.
    EXPECT_FALSE(a->present(true, true, 0.5, [&] { aGone += 100; }));
    clock->settle();
    onDisplayWhole();
    EXPECT_EQ(PopupPresenter::shared().displayedAttributes()->panelBackground, QColor(Qt::white));

    // Again while it is leaving: once it has gone, nothing is left on the screen to take the touches.
    a->dismiss();
    // A present while the pop-up is leaving is refused too. Once it has gone, there is no panel,
    // current modal or presenter window left.
    EXPECT_FALSE(a->present(false));
    clock->settle();
    EXPECT_EQ(aGone, 1);
    EXPECT_EQ(displayed(), nullptr);
    EXPECT_EQ(ModalViewControllerSwift::currentModal(), nullptr);
    EXPECT_EQ(PopupPresenter::shared().window(), nullptr);
    EXPECT_EQ(unknownGone, 0);

    // Gone, it may come back.
    EXPECT_TRUE(a->present(false));
    clock->settle();
    EXPECT_TRUE(a->view()->isVisible());
    EXPECT_TRUE(popupTrace().contains("refused RateApp: on display or leaving"));
}

TEST_F(PopupTest, TheActivityIndicatorTakesThePlaceOfTheContent)
{
    showRoot();
    auto p = test::popup("RateAppViewController");
    auto *content = new uik::UIView(QRectF(0, 0, 280, 200));
    p->view()->addSubview(content);
    p->addCloseButton();
    p->present(false);
    clock->settle();
    // The indicator hides the content and the close button, and animates at the view's centre.
    // Hiding the indicator shows them both again.
    p->showActivityIndicator(true);
    EXPECT_TRUE(content->isHidden());
    EXPECT_TRUE(p->closeButton()->isHidden());
    EXPECT_TRUE(p->activityIndicatorView()->isAnimating());
    EXPECT_EQ(p->activityIndicatorView()->frame().center(), p->view()->bounds().center());
    p->hideActivityIndicator();
    EXPECT_FALSE(content->isHidden());
    EXPECT_FALSE(p->closeButton()->isHidden());
    EXPECT_FALSE(p->activityIndicatorView()->isAnimating());
}

TEST_F(PopupTest, ThePanelStaysWithinTheScreenLessFivePointsEachSide)
{
    showRoot();
    auto p = test::popup("RateAppViewController");
    // The preferred 1000x1000 is larger than the screen and gets clamped.
    p->setPreferredContentSize(QSizeF(1000, 1000));
    p->present(false);
    // The frame is read right after present, without settling, because the model frame is set in
    // place at once. An empty rect stands in for a missing panel so that the comparison fails
    // instead of crashing.
    const QRectF panel = p->view()->parentWidget()
        ? static_cast<uik::UIView *>(p->view()->parentWidget())->frame()
        : QRectF();
    EXPECT_EQ(panel, QRectF(5, 5, 365, 657));
}

} // namespace
} // namespace velmorant
