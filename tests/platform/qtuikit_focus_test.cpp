// Keys reach only what is on display: a text control that leaves it (its screen going, scrolled out of
// sight, covered by a screen presented over it) gives the keys up, and its keyboard bar goes with it.

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/ui_text_field.h"
#include "support/uikit_fixture.h"

#include <QApplication>
#include <QTextEdit>

namespace velmorant {
namespace {

namespace uik = platform::uik;

/// The word cloud's shape: a screen with a message being written, with a keyboard bar under it or none (the
/// bar lies over the tab bar, as the phone's keyboard does).
class MessageScreen : public uik::UIViewController
{
public:
    explicit MessageScreen(bool withBar = true)
        : m_withBar(withBar)
    {
    }
    QString className() const override { return QStringLiteral("Message"); }
    void viewDidLoad() override
    {
        message = new uik::UITextView(QRectF(20, 100, 300, 120));
        message->setText(QStringLiteral("Hi"));
        if (m_withBar) {
            bar = new uik::UIView(QRectF(0, 0, 375, 44));
            message->setInputAccessoryView(bar);
        }
        view()->addSubview(message);
    }
    uik::UITextView *message = nullptr;
    uik::UIView *bar = nullptr;

private:
    bool m_withBar;
};

/// A screen that answers Return while it is in front, counting it.
class ReturnScreen : public uik::UIViewController
{
public:
    QString className() const override { return QStringLiteral("Dialog"); }
    std::vector<uik::UIKeyCommand> keyCommands() override
    {
        return {{Qt::Key_Return, [this] {
                     ++returns;
                 }}};
    }
    int returns = 0;
};

class Focus : public test::UIKitTest
{
protected:
    /// Clicks in the middle of the message, where the user sees it, and types there.
    void clickInMessage()
    {
        QWidget *editor = static_cast<QWidget *>(screen->message->editor());
        const QPointF middle = editor->mapTo(window.get(), editor->rect().center());
        ASSERT_TRUE(uik::drive::tapAt(*window, middle));
        ASSERT_TRUE(screen->message->isFirstResponder());
        ASSERT_TRUE(!screen->bar || screen->bar->isVisible());
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("!")));
        ASSERT_EQ(screen->message->text(), QStringLiteral("Hi!"));
    }
    /// Types letters and Return: none of them must reach the message any more, and its bar is gone.
    void expectTheMessageLeftAlone(const char *after)
    {
        SCOPED_TRACE(after);
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("typed\n")));
        EXPECT_EQ(screen->message->text(), QStringLiteral("Hi!"));
        EXPECT_FALSE(screen->message->isFirstResponder());
        EXPECT_TRUE(!screen->bar || !screen->bar->isVisible());
    }

    std::shared_ptr<MessageScreen> screen = std::make_shared<MessageScreen>();
};

// The tab left, a tab switched from a pop-up's button while the pop-up's layer has the keys, a screen pushed
// over the message (a link's): the keys never come back to the message out of sight.
TEST_F(Focus, AScreenThatLeavesTheDisplayGivesUpTheKeysAndItsKeyboardBar)
{
    screen = std::make_shared<MessageScreen>(false);
    auto tabs = std::make_shared<uik::UITabBarController>();
    tabs->setViewControllers(
        {test::screen(QStringLiteral("Followers")), uik::UINavigationController::withRoot(screen)});
    show(tabs);
    ASSERT_TRUE(uik::drive::tapTab(*tabs, 1));
    clickInMessage();
    ASSERT_TRUE(uik::drive::tapTab(*tabs, 0));
    expectTheMessageLeftAlone("a tab switch");

    ASSERT_TRUE(uik::drive::tapTab(*tabs, 1));
    screen->message->setText(QStringLiteral("Hi"));
    clickInMessage();
    auto layer = std::make_unique<uik::UIWindow>(window->bounds());
    layer->setWindowLevel(uik::UIWindow::levelStatusBar);
    auto popUp = test::screen(QStringLiteral("PopUp"));
    auto *button = new uik::UIButton(uik::UIButton::ButtonType::custom);
    button->setFrame(QRectF(40, 300, 200, 44));
    button->addAction(uik::UIControl::touchUpInside,
                      [&tabs](uik::UIControl &) { tabs->setSelectedIndex(0); });
    popUp->view()->addSubview(button);
    layer->setRootViewController(popUp);
    layer->makeKeyAndVisible();
    ASSERT_TRUE(uik::drive::tap(*button));
    layer.reset();
    expectTheMessageLeftAlone("a tab switched from a pop-up");

    screen = std::make_shared<MessageScreen>();
    auto navigation = uik::UINavigationController::withRoot(screen);
    show(navigation);
    clickInMessage();
    navigation->pushViewController(test::screen(QStringLiteral("TopTweets")), true);
    clock->settle();
    expectTheMessageLeftAlone("a screen pushed over it");
}

// In a window the desktop has made active, Qt hands the keys of a widget that is hidden on to the next one
// of its focus chain, and activating a window that no widget holds the keys of hands them to the first one:
// neither gives them to a field of its own accord, not the search field of the screen pushed over the
// message (the first of the chain) when the message's screen leaves, nor that field after its editing ended.
TEST_F(Focus, AWindowActivatedAgainGivesTheKeysToNoField)
{
    auto navigation = uik::UINavigationController::withRoot(screen);
    show(navigation);
    QApplication::setActiveWindow(window.get());
    clickInMessage();
    auto topTweets = test::screen(QStringLiteral("TopTweets"));
    auto *search = new uik::UITextField(QRectF(10, 120, 300, 34));
    auto *searchBar = new uik::UIView(QRectF(0, 0, 375, 44));
    search->setInputAccessoryView(searchBar);
    topTweets->view()->addSubview(search);
    navigation->pushViewController(topTweets, true);
    clock->settle();
    for (const char *step : {"after the screen left", "after the search's editing ended"}) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(search->isEditing());
        EXPECT_FALSE(searchBar->isVisible());
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(window.get());
        EXPECT_FALSE(search->isEditing());
        EXPECT_FALSE(searchBar->isVisible());
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("kk\n")));
        EXPECT_EQ(search->text(), QString());
        EXPECT_EQ(screen->message->text(), QStringLiteral("Hi!"));

        ASSERT_TRUE(uik::drive::tap(*search));
        ASSERT_TRUE(search->isEditing());
        search->resignFirstResponder(); // its bar's Done
    }
}

// A field scrolled wholly out of its scroll view (a search panel hidden by its button) is typed into no
// more; one still partly on view keeps its editing.
TEST_F(Focus, AFieldScrolledOutOfSightGivesUpTheKeysAndItsKeyboardBar)
{
    show(test::screen(QStringLiteral("Search")));
    auto *list = new uik::UIScrollView(QRectF(0, 64, 375, 500));
    list->setContentSize(QSizeF(375, 2000));
    window->rootViewController()->view()->addSubview(list);
    auto *field = new uik::UITextField(QRectF(10, 100, 300, 34));
    list->addSubview(field);
    auto *bar = new uik::UIView(QRectF(0, 0, 375, 44));
    field->setInputAccessoryView(bar);
    auto *searchButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    searchButton->setFrame(QRectF(275, 20, 90, 40));
    searchButton->addAction(uik::UIControl::touchUpInside, [list](uik::UIControl &) {
        list->setContentOffset(QPointF(0, list->contentOffset().y() + 70), true);
    });
    window->rootViewController()->view()->addSubview(searchButton);

    ASSERT_TRUE(uik::drive::tap(*field));
    ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("cat")));
    ASSERT_EQ(field->text(), QStringLiteral("cat"));
    ASSERT_TRUE(uik::drive::tap(*searchButton));
    EXPECT_TRUE(field->isEditing()) << "the field still shows its lower half";
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(uik::drive::tap(*searchButton));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("s\n")));
    EXPECT_EQ(field->text(), QStringLiteral("cat"));
}

// From the moment a screen is presented over the message, before its entrance is over, the keys are its
// own; once it has gone, the editing goes on where it was.
TEST_F(Focus, KeysGoToAScreenPresentedOverTheMessageAndComeBackWhenItGoes)
{
    show(screen);
    clickInMessage();
    QString expected = screen->message->text();
    for (const auto style :
         {uik::ModalPresentationStyle::overFullScreen, uik::ModalPresentationStyle::custom}) {
        SCOPED_TRACE(uik::toString(style).toStdString());
        auto dialog = std::make_shared<ReturnScreen>();
        dialog->setModalPresentationStyle(style);
        ASSERT_TRUE(screen->present(dialog, true));
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("x")));
        EXPECT_EQ(dialog->returns, 1);
        EXPECT_EQ(screen->message->text(), expected);
        clock->settle();
        dialog->dismiss(true);
        clock->settle();
        EXPECT_TRUE(screen->message->isFirstResponder());
        ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("?")));
        EXPECT_EQ(screen->message->text(), expected += u'?');
    }

    // A full-screen one hides the message: its editing ends, as for any screen that leaves.
    auto cover = std::make_shared<ReturnScreen>();
    ASSERT_TRUE(screen->present(cover, true));
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    EXPECT_EQ(cover->returns, 1);
    ASSERT_TRUE(uik::drive::typeText(*window, QStringLiteral("typed\n")));
    EXPECT_EQ(screen->message->text(), expected);
    EXPECT_FALSE(screen->message->isFirstResponder());
    EXPECT_FALSE(screen->bar->isVisible());
}

} // namespace
} // namespace velmorant
