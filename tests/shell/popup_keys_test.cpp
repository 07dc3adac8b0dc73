/*
 * Drives the shell's pop-ups with real Escape and Return key presses and checks what is displayed
 * afterward. The fixture shows a root screen named Feature and sets session 4. It also makes the
 * URL opener report failure and answers every support-mail attempt as not opened, so the settings'
 * links end in alerts. For each table row and each key, the test clears recorded openings,
 * requests and analytics, then shows the pop-up and presses the key on the main window. It then
 * checks the display and any row-specific effects before cleaning up.
 */
#include "shell/prompts/notification_auth_request_view_controller.h"
#include "shell/settings/settings_view_controller.h"
#include "shell_fixture.h"

using namespace velmorant;
namespace uik = platform::uik;

namespace {

class PopupKeysTest : public test::ShellTest
{
protected:
    PopupKeysTest()
    {
        feature = showRoot(QStringLiteral("Feature"));
        opener->opens = false;
        AppUserAccess::shared().sendEmailToSupport = [](platform::UrlOpener::Outcome outcome) {
            test::answerOpening(std::move(outcome), false, std::nullopt);
        };
        setSession(4);
    }

    std::shared_ptr<SettingsViewController> openSettings()
    {
        // The settings open by sending the action of their bar button item, as a tap on it would.
        SettingsViewController::getBarButtonItemWithHandler({}, QStringLiteral("dashboard"), {})
            ->sendAction();
        clock->settle();
        return displayedAs<SettingsViewController>();
    }
    /// The settings' button, then what opens in their place.
    void fromSettings(uik::UIButton *(SettingsViewController::*button)())
    {
        auto settings = openSettings();
        ASSERT_TRUE(settings);
        // The settings must finish entering before their button is tapped.
        waitForPopUpEntrance();
        // Calls the chosen button getter through the member pointer, then taps what it returns.
        ASSERT_TRUE(uik::drive::tap(*((*settings).*button)()));
        clock->settle();
    }
    QString displayedName() const
    {
        // "nothing" is the name the table's rows use for an empty display.
        return displayed() ? displayed()->className() : QStringLiteral("nothing");
    }

    std::shared_ptr<test::NamedScreen> feature;
};

} // namespace

// The shell's pop-ups by real key presses: Escape does what their close (x), Cancel or only button does,
// Return presses their default or only button; the settings have neither, so Return leaves them up.
TEST_F(PopupKeysTest, EscapeAndReturnOnTheShellsPopUps)
{
    struct Row
    {
        const char *name;
        std::function<void()> show;
        QString shown;
        QString afterEscape;
        QString afterReturn;
        std::function<void(Qt::Key)> check;
    };
    const std::vector<Row> rows {
        {"settings",
         [&] { openSettings(); },
         "SettingsViewController",
         "nothing",
         "SettingsViewController",
         {}},
        {"the page did not open", [&] { fromSettings(&SettingsViewController::openTOSButton); },
         "AlertViewControllerSwift", "nothing", "nothing",
         [&](Qt::Key) {
             // The terms page is tried once, although the opener refuses it.
             EXPECT_EQ(opener->opened.size(), 1);
         }},
        {"the mail did not open",
         [&] { fromSettings(&SettingsViewController::emailUsButton); },
         "AlertViewControllerSwift",
         "nothing",
         "nothing",
         {}},
        {"notification question",
         [&] {
             // Clears the shown flag; otherwise the prompt could count as already shown and not
             // appear again.
             Utils::setGlobalVariable(QStringLiteral("notificationAuthRequestShown"), QVariant());
             NotificationAuthRequestViewController::instantiate()->showWithIsSourceStart(false);
         },
         "NotificationAuthRequestViewController", "nothing", "nothing",
         [&](Qt::Key key) {
             // Cancel asks quietly; enable is the logged button.
             EXPECT_EQ(center->requestedOptions.size(), 1);
             // Both keys make one request: Escape through cancel, Return through enable. Only
             // enable logs the button event.
             EXPECT_EQ(
                 analytics.usage().eventsNamed(QStringLiteral("a_notificationAuthRequestButton")).size(),
                 key == Qt::Key_Return ? 1 : 0);
         }},
    };
    for (const Row &row : rows) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(row.name, QKeySequence(key).toString()).toStdString());
            opener->opened.clear();
            center->requestedOptions.clear();
            analytics.usage().clear();
            row.show();
            clock->settle();
            ASSERT_EQ(displayedName(), row.shown);
            waitForPopUpEntrance();
            ASSERT_TRUE(uik::drive::pressKey(*window, key));
            clock->settle();
            EXPECT_EQ(displayedName(), key == Qt::Key_Escape ? row.afterEscape : row.afterReturn);
            if (row.check)
                row.check(key);
            // Each key press starts from an empty display.
            clean();
        }
    }
}
