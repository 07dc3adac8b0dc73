/*
 * Tests the update prompt that AppUpdateViewController::showWithCompletionHandler shows, or skips,
 * on a launch. The completion runs only when the launch may go on: at once when nothing is shown,
 * and after closing when an optional prompt is shown. A forced prompt, driven by the remote
 * earliestCompatibleAppVersion, withholds it. The optional prompt depends on the latest version
 * stored in user defaults and a per-version show count. The tests settle the virtual clock after
 * each step, then inspect the top modal, the URL opener's record and analytics events.
 */
#include "platform/settings/user_defaults.h"
#include "shell/prompts/app_update_view_controller.h"
#include "shell_fixture.h"
#include "support/scoped_localization.h"
#include "support/title_ink.h"

using namespace velmorant;

namespace {

class AppUpdatePromptTest : public test::ShellTest
{
protected:
    // A root controller is shown first so the prompt has something to be presented over.
    AppUpdatePromptTest() { showRoot(QStringLiteral("Splash")); }

    void setLatest(const std::optional<QString> &version)
    {
        // nullopt removes the key, so "no latest version known" is tested apart from any stored
        // string.
        if (version)
            platform::UserDefaults::standard().set(QStringLiteral("appLatestVersion"), *version);
        else
            platform::UserDefaults::standard().remove(QStringLiteral("appLatestVersion"));
    }
    /// One launch's decision: whether the prompt showed; a shown one is closed again.
    bool launch()
    {
        bool completed = false;
        AppUpdateViewController::showWithCompletionHandler([&completed] { completed = true; });
        // Settling runs the pending virtual timers so presentation, or the immediate completion,
        // has happened before the check.
        clock->settle();
        auto shown = ModalViewControllerManager::sharedInstance().top();
        // Nothing shown means the launch was allowed straight through, so the completion must
        // already have run.
        if (!shown) {
            EXPECT_TRUE(completed);
            return false;
        }
        auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(shown);
        EXPECT_TRUE(dialog);
        EXPECT_FALSE(completed) << "the launch waits for the prompt";
        // Closing the optional prompt is what releases the held completion.
        platform::uik::drive::tap(*dialog->closeButton());
        clock->settle();
        EXPECT_TRUE(completed);
        return true;
    }
};

} // namespace

// Traced: with the running version 1.0.0, latest 1.0.10 is newer, so it shows on two launches and
// then stops. Latest 1.1 is newer again and gets its own two showings, leaving versionKey at "1.1"
// and countKey at 2.
TEST_F(AppUpdatePromptTest, TheOptionalPromptShowsTwicePerLatestVersion)
{
    // The app runs version 1.0.0.
    setLatest(std::nullopt);
    EXPECT_FALSE(launch()) << "no latest version known";
    setLatest(QStringLiteral("1.0.0"));
    EXPECT_FALSE(launch()) << "already the latest";
    setLatest(QStringLiteral("1.0.10"));
    EXPECT_TRUE(launch());
    // The second showing for 1.0.10 brings its count to two.
    EXPECT_TRUE(launch());
    EXPECT_FALSE(launch()) << "a third launch shows nothing";
    setLatest(QStringLiteral("1.1"));
    EXPECT_TRUE(launch()) << "a newer latest version starts the count again";
    EXPECT_TRUE(launch());
    EXPECT_FALSE(launch());
    // The count and the version it belongs to are persisted, so they survive between launches.
    EXPECT_EQ(Utils::getPersistentVariable(AppUpdateViewController::versionKey).toString(),
              QStringLiteral("1.1"));
    EXPECT_EQ(Utils::getPersistentIntVariable(AppUpdateViewController::countKey), 2);
}

TEST_F(AppUpdatePromptTest, VersionsCompareAsNumbersPartByPart)
{
    // "1.0.0" is older than "1.0.10" though it is not as text; the table is of the forced prompt.
    const struct
    {
        const char *earliest;
        bool forced;
    } rows[] = {{"", false},      {"1.0.0", false}, {"0.9.9", false},
                {"1.0.10", true}, {"1.10", true},   {"1.0.0.1", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.earliest);
        // Each row starts clean so a prompt, count or remote value from the previous row does not
        // carry over.
        clean();
        setRemote({{QStringLiteral("earliestCompatibleAppVersion"), QString::fromLatin1(row.earliest)}});
        bool completed = false;
        AppUpdateViewController::showWithCompletionHandler([&completed] { completed = true; });
        clock->settle();
        auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
            ModalViewControllerManager::sharedInstance().top());
        // A forced prompt both shows and withholds the completion. No latest version is set here,
        // so the optional prompt never stands in for it.
        EXPECT_EQ(dialog != nullptr, row.forced);
        EXPECT_EQ(completed, !row.forced);
        // Dismissing clears the top modal so the next row's check sees only its own prompt.
        if (dialog)
            dialog->dismissViewControllerAnimated(false);
        clock->settle();
    }
}

TEST_F(AppUpdatePromptTest, AForcedPromptCannotBeClosedAndItsButtonOpensTheDownloadPage)
{
    // 2.0 is above the running 1.0.0, so the prompt is forced.
    setRemote({{QStringLiteral("earliestCompatibleAppVersion"), QStringLiteral("2.0")}});
    bool completed = false;
    AppUpdateViewController::showWithCompletionHandler([&completed] { completed = true; });
    clock->settle();
    auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(dialog);
    // A forced prompt offers no way to close it, only the update button.
    EXPECT_TRUE(dialog->closeButton()->isHidden());
    EXPECT_TRUE(dialog->textLabel()->text().contains(QStringLiteral("Velmorant")));

    platform::uik::drive::tap(*dialog->updateButton());
    // Two taps open the page twice and leave the prompt up, so it can be used repeatedly.
    platform::uik::drive::tap(*dialog->updateButton());
    clock->settle();
    EXPECT_EQ(opener->opened,
              (QList<QUrl> {AppUpdateViewController::downloadPageUrl(),
                            AppUpdateViewController::downloadPageUrl()}));
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().top(), dialog) << "the forced prompt stays";
    EXPECT_FALSE(completed) << "the launch never goes on";
    // Each tap records one a_appUpdateButton event marked Forced=Yes; the shown prompt records
    // v_appUpdate with the same marking.
    const auto taps = analytics.usage().eventsNamed(QStringLiteral("a_appUpdateButton"));
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps.first().parameters.value(QStringLiteral("Forced")), QStringLiteral("Yes"));
    EXPECT_EQ(analytics.usage()
                  .eventsNamed(QStringLiteral("v_appUpdate"))
                  .first()
                  .parameters.value(QStringLiteral("Forced")),
              QStringLiteral("Yes"));
}

TEST_F(AppUpdatePromptTest, ALongButtonTitleShrinksToStayInsideTheButton)
{
    // German is made the only language, with an update button title long enough that it cannot fit
    // at the normal font size.
    test::ScopedLocalization texts(
        {QStringLiteral("de")},
        {{QStringLiteral("de"), QStringLiteral("Velmorant"),
          test::tableTexts({{"APP_UPDATE_ADVICE_BUTTON",
                             "Die neueste Version jetzt herunterladen und sofort installieren"}})}});
    // 3.0 is newer than the running version, so the optional prompt shows.
    setLatest(QStringLiteral("3.0"));
    AppUpdateViewController::showWithCompletionHandler([] {});
    clock->settle();
    auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(dialog);
    platform::uik::UIButton &button = *dialog->updateButton();
    // titleInk gives the area the drawn title actually covers. Left above 0 and right below width
    // − 1 mean no pixel touches either edge.
    const QRect ink = test::titleInk(button);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left(), 0);
    EXPECT_LT(ink.right(), button.width() - 1);
    // The title fits because the displayed font was shrunk below the configured one, not because
    // it was clipped.
    EXPECT_LT(button.displayedTitleFont().pointSize(), button.titleFont().pointSize());
    dialog->dismissViewControllerAnimated(false);
    clock->settle();
}

TEST_F(AppUpdatePromptTest, TheOptionalPromptsButtonOpensThePageAndGoesOn)
{
    setLatest(QStringLiteral("3.0"));
    bool completed = false;
    AppUpdateViewController::showWithCompletionHandler([&completed] { completed = true; });
    clock->settle();
    auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(dialog);
    // The close button is visible on the optional prompt, unlike the forced one.
    EXPECT_FALSE(dialog->closeButton()->isHidden());
    platform::uik::drive::tap(*dialog->updateButton());
    clock->settle();
    // For the optional prompt, one tap opens the page, runs the completion and dismisses the
    // prompt.
    EXPECT_EQ(opener->opened, QList<QUrl> {AppUpdateViewController::downloadPageUrl()});
    EXPECT_TRUE(completed);
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().top(), nullptr);
}

TEST_F(AppUpdatePromptTest, WhereNothingOpensTheDownloadPageTheWindowGivesItsAddressAndTheForcedPromptStays)
{
    setRemote({{QStringLiteral("earliestCompatibleAppVersion"), QStringLiteral("2.0")}});
    // The opener now fails, so tapping has to show the address in an alert instead of silently
    // doing nothing.
    opener->opens = false;
    AppUpdateViewController::showWithCompletionHandler([] {});
    clock->settle();
    auto dialog = std::dynamic_pointer_cast<AppUpdateViewController>(
        ModalViewControllerManager::sharedInstance().top());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(platform::uik::drive::tap(*dialog->updateButton()));
    clock->settle();
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert) << "the tap is not left without a sign";
    EXPECT_EQ(alert->addressView()->text(), AppUpdateViewController::downloadPageUrl().toDisplayString());
    waitForPopUpEntrance();
    // The alert's button is tapped only after its entrance has finished.
    ASSERT_TRUE(platform::uik::drive::tap(*alert->button()));
    clock->settle();
    // Dismissing the alert returns to the same forced prompt, still on top.
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().top(), dialog);
    EXPECT_TRUE(platform::uik::drive::tap(*dialog->updateButton())) << "the prompt can be used again";
}
