// Every window after the app's first is a layer inside it: what a user can reach, and what the screens hear.

#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_text_field.h"
#include "support/uikit_fixture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace velmorant {
namespace {

namespace uik = platform::uik;

class WindowLayers : public test::UIKitTest
{
protected:
    /// A window over the main one whose screen is one button filling it, which counts its taps.
    std::unique_ptr<uik::UIWindow> layer(uik::UIWindow::Level level, int &taps)
    {
        auto made = std::make_unique<uik::UIWindow>(window->bounds());
        made->setWindowLevel(level);
        auto root = test::screen(QStringLiteral("Layer%1").arg(level));
        auto *button = new uik::UIButton(uik::UIButton::ButtonType::custom);
        button->setFrame(root->view()->bounds());
        button->setAutoresizingMask(uik::UIView::flexibleWidth | uik::UIView::flexibleHeight);
        button->addAction(uik::UIControl::touchUpInside, [&taps](uik::UIControl &) { ++taps; });
        root->view()->addSubview(button);
        made->setRootViewController(root);
        made->makeKeyAndVisible();
        return made;
    }
    static uik::UIButton *buttonOf(uik::UIWindow &layer)
    {
        return layer.rootViewController()->view()->findChild<uik::UIButton *>();
    }
};

TEST_F(WindowLayers, LaterWindowsAreLayersStackedByLevelAboveEverythingTheMainWindowShows)
{
    show(test::screen(QStringLiteral("Main")));
    int highTaps = 0, lowTaps = 0;
    auto high = layer(uik::UIWindow::levelAlert, highTaps);
    auto low = layer(uik::UIWindow::levelStatusBar, lowTaps);
    EXPECT_EQ(uik::UIApplication::shared().mainWindow(), window.get());
    EXPECT_TRUE(high->isLayer());
    EXPECT_FALSE(window->isLayer());
    EXPECT_EQ(test::desktopWindowsOnView(), QList<QWindow *> {window->windowHandle()})
        << "nothing but the main window for the desktop to move or close";
    EXPECT_EQ(high->window(), window.get());

    // Made later, the lower level still lies below: a tap reaches the higher layer.
    ASSERT_TRUE(uik::drive::tap(*buttonOf(*high)));
    EXPECT_EQ(highTaps, 1);
    high->setWindowLevel(uik::UIWindow::levelNormal);
    ASSERT_TRUE(uik::drive::tap(*buttonOf(*low)));
    EXPECT_EQ(lowTaps, 1);

    // What the main window brings up later (a presented screen, a new root) stays under its layers.
    window->rootViewController()->present(test::screen(QStringLiteral("Presented")), false);
    window->setRootViewController(test::screen(QStringLiteral("NewRoot")));
    clock->settle();
    ASSERT_TRUE(uik::drive::tap(*buttonOf(*low)));
    EXPECT_EQ(lowTaps, 2);

    // The layers take every size the main window takes, and go with it off the screen.
    window->setFixedSize(300, 500);
    window->setFrame(QRectF(0, 0, 300, 500));
    EXPECT_EQ(high->frame(), QRectF(0, 0, 300, 500));
    EXPECT_EQ(buttonOf(*low)->frame().size(), QSizeF(300, 500));
    window->hide();
    EXPECT_FALSE(low->isVisible());
    EXPECT_TRUE(test::desktopWindowsOnView().isEmpty());
}

TEST_F(WindowLayers, AMainWindowThatGoesLeavesTheNextOneAsTheDesktopWindow)
{
    show(test::screen(QStringLiteral("Main")));
    int taps = 0;
    auto next = layer(uik::UIWindow::levelNormal, taps);
    window.reset();
    EXPECT_EQ(uik::UIApplication::shared().mainWindow(), next.get());
    EXPECT_FALSE(next->isLayer());
    EXPECT_TRUE(next->isWindow());
    EXPECT_FALSE(next->isVisible()) << "it left the screen with the window it was in";
    next->makeKeyAndVisible();
    ASSERT_TRUE(uik::drive::tap(*buttonOf(*next)));
    EXPECT_EQ(taps, 1);
}

TEST_F(WindowLayers, AKeyLayerTakesTheKeysAndGivesThemBackToTheFieldBeingEdited)
{
    auto *field = new uik::UITextField();
    place(*field, QRectF(20, 100, 200, 44));
    field->becomeFirstResponder();
    ASSERT_TRUE(field->isEditing());
    const auto typeOnTheKeyboard = [this](const QString &letter) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter.at(0).unicode() - 'a'), Qt::NoModifier, letter);
        QCoreApplication::sendEvent(window->windowHandle(), &press);
    };
    typeOnTheKeyboard(QStringLiteral("a"));
    int taps = 0;
    auto popup = layer(uik::UIWindow::levelAlert, taps);
    typeOnTheKeyboard(QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("a")) << "nothing typed reaches a field under a pop-up";
    EXPECT_TRUE(field->isEditing()) << "its editing waits for the pop-up to go";
    popup.reset();
    typeOnTheKeyboard(QStringLiteral("c"));
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
}

TEST_F(WindowLayers, TheRootReplacedUnderAKeyLayerHearsItLeaveAndTheNewOneHearsItCome)
{
    show(test::screen(QStringLiteral("Old")));
    int taps = 0;
    auto popup = layer(uik::UIWindow::levelAlert, taps);
    ASSERT_TRUE(popup->isKeyWindow());
    ASSERT_FALSE(window->isKeyWindow());
    clearTrace();
    window->setRootViewController(test::screen(QStringLiteral("New")));
    EXPECT_EQ(appearance(),
              (QStringList {"Old.viewWillDisappear", "New.viewWillAppear", "New.viewDidAppear",
                            "Old.viewDidDisappear"}));
}

} // namespace
} // namespace velmorant
