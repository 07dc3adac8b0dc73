// The pop-ups of every kind lie inside the app's one window: the desktop can neither move nor close them
// apart from it, and closing it ends the app whatever shows.

#include "app_user_fixture.h"
#include "shell/login/login_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;

class PopupWindowTest : public test::DialogsTest, public test::AppUserFixture
{
protected:
    PopupWindowTest()
    {
        registerLoginScene(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        m_previousKit = platform::TwitterKit::install(kit);
        showRoot();
    }
    ~PopupWindowTest() override
    {
        clean();
        platform::TwitterKit::install(m_previousKit);
    }


    /// Runs the app's event loop, in which the desktop closes the main window as its close button does;
    /// the loop's status, or -1 when it was still running long after (the test would hang otherwise).
    int closeMainWindowInEventLoop()
    {
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        stillRunning.start(std::chrono::seconds(30));
        QPointer<QWindow> handle = window->windowHandle();
        QTimer::singleShot(0, handle, [handle] {
            QCloseEvent close;
            QCoreApplication::sendEvent(handle, &close);
        });
        return QApplication::exec();
    }

    std::shared_ptr<test::ScriptedTwitterKit> kit = std::make_shared<test::ScriptedTwitterKit>();

private:
    std::shared_ptr<platform::TwitterKit> m_previousKit;
};

TEST_F(PopupWindowTest, ClosingTheWindowEndsTheAppWhicheverPopUpShows)
{
    const std::vector<std::pair<QString, std::function<void()>>> kinds {
        {"alert",
         [] {
             AlertViewControllerSwift::show(QStringLiteral("Text"), QStringLiteral("Title"));
         }},
        {"tip",
         [] {
             AlertViewControllerSwift::show(
                 QStringLiteral("Tap the button to see them."), QStringLiteral("Meet your top fans"),
                 std::nullopt, std::nullopt, std::nullopt, [] {}, {},
                 AlertViewControllerSwift::AlertClass::alertImage);
         }},
        {"sign-in card",
         [] {
             LoginViewController::showWithPlatform(Platform::twitter, std::nullopt, [] {});
         }},
        {"pop-up",
         [] {
             test::popup(QStringLiteral("RateAppViewController"))->present(false);
         }},
    };
    for (const auto &[kind, showIt] : kinds) {
        SCOPED_TRACE(kind.toStdString());
        window->makeKeyAndVisible();
        showIt();
        waitForPopUpEntrance();
        const auto popup = displayed();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->view()->window(), window.get()) << "it lies inside the main window";
        EXPECT_EQ(test::desktopWindowsOnView(), QList<QWindow *> {window->windowHandle()})
            << "no window of its own for the desktop to move or close";

        EXPECT_EQ(closeMainWindowInEventLoop(), 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(popup->view()->isVisible());
        EXPECT_TRUE(test::desktopWindowsOnView().isEmpty());
        EXPECT_FALSE(displayed()) << "the app's quitting ended the pop-ups";
        clean();
    }
}

} // namespace
} // namespace velmorant
