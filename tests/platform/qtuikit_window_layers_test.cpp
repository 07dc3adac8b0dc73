// Every window after the app's first is a layer inside it: what a user can reach, and what the screens hear.

#include "platform/qtuikit/ui_alert_controller.h"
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

/// A screen that answers keys, and tells which it heard.
class KeyScreen : public uik::UIViewController
{
public:
    KeyScreen(QString name, QList<Qt::Key> keys)
        : m_name(std::move(name))
        , m_keys(std::move(keys))
    {
    }
    std::vector<uik::UIKeyCommand> keyCommands() override
    {
        std::vector<uik::UIKeyCommand> commands;
        for (Qt::Key key : m_keys)
            commands.push_back({key, [this, key] {
                                    heard.append(m_name + u' ' + QKeySequence(key).toString());
                                }});
        return commands;
    }
    static QStringList heard;

private:
    QString m_name;
    QList<Qt::Key> m_keys;
};
QStringList KeyScreen::heard;

// The keys go to the screen in front in the layer that has them, and a layer's keys never fall through to
// the screens beneath it. A layer made key under a higher one that has the keys (a pop-up under the system's
// question) waits for them until that one has gone.
TEST_F(WindowLayers, KeysGoToTheFrontScreenOfTheLayerThatHasThem)
{
    KeyScreen::heard.clear();
    auto main = std::make_shared<KeyScreen>(QStringLiteral("Main"), QList {Qt::Key_Left, Qt::Key_Escape});
    show(main);
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Left));
    EXPECT_EQ(KeyScreen::heard, QStringList {QStringLiteral("Main Left")});

    auto question = std::make_unique<uik::UIWindow>(window->bounds());
    question->setWindowLevel(uik::UIWindow::levelAlert);
    question->setRootViewController(test::screen(QStringLiteral("QuestionRoot")));
    question->makeKeyAndVisible();
    QStringList answers;
    auto alert = std::make_shared<uik::UIAlertController>(QStringLiteral("Notify?"), std::nullopt,
                                                          uik::UIAlertController::Style::alert);
    const auto answer = [&answers](uik::UIAlertAction &action) {
        answers.append(action.title());
    };
    alert->addAction(std::make_shared<uik::UIAlertAction>(QStringLiteral("No"),
                                                          uik::UIAlertAction::Style::cancel, answer));
    alert->addAction(std::make_shared<uik::UIAlertAction>(QStringLiteral("Yes"),
                                                          uik::UIAlertAction::Style::defaultStyle, answer));
    ASSERT_TRUE(question->rootViewController()->present(alert, false));

    auto beneath = std::make_unique<uik::UIWindow>(window->bounds());
    beneath->setWindowLevel(uik::UIWindow::levelStatusBar);
    beneath->setRootViewController(
        std::make_shared<KeyScreen>(QStringLiteral("Beneath"), QList {Qt::Key_Escape}));
    beneath->makeKeyAndVisible();
    EXPECT_TRUE(question->isKeyWindow()) << "the layer above keeps the keys";
    EXPECT_FALSE(beneath->isKeyWindow());

    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    clock->settle();
    EXPECT_EQ(answers, QStringList {QStringLiteral("No")}) << "Escape is the alert's cancel action";
    EXPECT_EQ(question->rootViewController()->presentedViewController(), nullptr);
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Left));
    EXPECT_EQ(KeyScreen::heard, QStringList {QStringLiteral("Main Left")}) << "nothing falls through a layer";

    question.reset();
    EXPECT_TRUE(beneath->isKeyWindow()) << "the layer that waited has the keys now";
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Left));
    EXPECT_EQ(KeyScreen::heard, (QStringList {QStringLiteral("Main Left"), QStringLiteral("Beneath Esc")}));

    beneath.reset();
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    EXPECT_EQ(KeyScreen::heard.last(), QStringLiteral("Main Esc"));
    EXPECT_EQ(answers.size(), 1);
}

// A layer keeps the keys when the widget of its own that had them goes (a field hidden, a pop-up's view taken
// away): they come to the main window then, which hands them up to the key layer, not to its own screens.
TEST_F(WindowLayers, AKeyLayerKeepsTheKeysWhenItsFocusedWidgetGoes)
{
    KeyScreen::heard.clear();
    show(std::make_shared<KeyScreen>(QStringLiteral("Main"), QList {Qt::Key_Escape}));
    auto popUp = std::make_unique<uik::UIWindow>(window->bounds());
    popUp->setWindowLevel(uik::UIWindow::levelStatusBar);
    auto screen = std::make_shared<KeyScreen>(QStringLiteral("PopUp"), QList {Qt::Key_Escape});
    auto *field = new uik::UITextField(QRectF(20, 100, 200, 34));
    screen->view()->addSubview(field);
    popUp->setRootViewController(screen);
    popUp->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setHidden(true);
    delete field;
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    EXPECT_EQ(KeyScreen::heard, QStringList {QStringLiteral("PopUp Esc")});

    popUp.reset();
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
    EXPECT_EQ(KeyScreen::heard.last(), QStringLiteral("Main Esc")) << "once the layer has gone";
}

} // namespace
} // namespace velmorant
