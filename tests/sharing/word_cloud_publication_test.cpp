/*
 * Tests publishing the word cloud to the simulated Twitter service. SetUp signs in a demo account
 * and installs embedded remote functions whose availability check answers true. It also installs a
 * share sheet that records requests and holds their completion, plus the catalogue hooks. It then
 * shows the word-cloud screen for 64 ranked fans and waits for the photo, and TearDown puts every
 * install back. The tests tap Publish and check the tweet, the progress bar, and the fallback to
 * the share sheet after a failed tweet. On the phone and the tablet, they also check that the tip
 * stays clear of the app's share dialog.
 */
#include "platform/backend/embedded_remote_functions.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/settings/user_defaults.h"
#include "publication_fixture.h"
#include "sandbox/fault_injector.h"
#include "sharing/publication/share_activities.h"
#include "sharing/wordcloud_screen/word_cloud_view_controller.h"
#include "shell/launch/shell_setup.h"
#include "social/twitter_client_fixture.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs/revoked_login.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/share/desktop_share_sheet.h"
#include "ui_kit/share/share_dialog_view_controller.h"
#include "ui_kit/tips/tip_manager.h"
#include "ui_kit/tracking/view_controller_manager.h"
#include "word_cloud_screen_fixture.h"

using namespace velmorant;
namespace uik = platform::uik;

namespace {

/// The app's share sheet, kept from showing; the test ends it.
class KeptWordCloudShareSheet final : public ShareActivitySheet
{
public:
    // The request is recorded and the completion kept without calling it. The publication stays
    // open until the test calls `pending`.
    void share(const std::shared_ptr<uik::UIViewController> &, const QRectF &,
               const ShareSheetRequest &request, Completion completion) override
    {
        requests.append(request);
        pending = std::move(completion);
    }
    QList<ShareSheetRequest> requests;
    Completion pending;
};

/// The word-cloud screen of 64 fans on view, publishing to the simulated Twitter service: the hosted check
/// answered by the embedded remote functions, the share sheet by the test.
class WordCloudPublicationTest : public test::TwitterClientTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first. It provides the sandbox, the clock and spin(), which
        // everything below uses.
        TwitterClientTest::SetUp();
        signInDemo();
        uik::UIDevice::setProfile(deviceProfile());
        uik::UIStoryboard::resetAll();
        ViewControllerManager::shared().reset();
        cleanDialogs();
        registerDialogScenes(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        // Each install returns the one it replaces. TearDown puts these back in reverse order.
        m_previousFunctions = platform::RemoteFunctions::install(functions);
        m_previousSheet = ShareActivitySheet::install(sheet);
        // The hooks are copied, the catalogue hooks are added to the copy, and the copy is
        // installed.
        ShellHooks hooks = ShellHooks::shared();
        installCatalogueHooks(hooks);
        m_previousHooks = ShellHooks::install(std::move(hooks));
        env = std::make_unique<test::PublicationEnvironment>();
        env->fetched();
        functions->setResult(PublishMediaViewControllerProtocol::availabilityFunctionName(), true);

        // The fan manager answers every request with the 64 ranked fans and a total of 64.
        manager->autoAnswer = test::FakeFanManager::Answer {test::rankedFans(64), 64};
        screen = std::make_shared<WordCloudViewController>();
        screen->setConfiguration(&env->config);
        ThemeContext context = ThemeContext::system();
        context.config = &env->config;
        screen->setThemeContext(context);
        screen->setTopElementManager(manager);
        screen->setFanLoader(manager->loader());
        screen->setFeature(QStringLiteral("WordCloud"));
        window = std::make_unique<uik::UIWindow>();
        window->setRootViewController(uik::UINavigationController::withRoot(screen));
        window->makeKeyAndVisible();
        // Waits until the screen has rendered its photo, then settles the clock so pending timers
        // finish before the platform and button checks.
        ASSERT_TRUE(spin([&] { return screen->publishMediaProperties.photo.has_value(); }));
        clock->settle();
        ASSERT_EQ(screen->publishMediaProperties.platform, Platform::twitter);
        ASSERT_TRUE(screen->publishButton()->isControlEnabled());
        // The message is captured before any tap. Both the tweet's status and the share-sheet text
        // are compared against it.
        message = screen->messageTextView()->text();
    }

    // The tips, window and screen go first, then the dialog state and the environment. Last of
    // all, the installs from SetUp are undone.
    void TearDown() override
    {
        TipManager::hideAllTips();
        window.reset();
        screen.reset();
        cleanDialogs();
        env.reset();
        ShareActivitySheet::install(m_previousSheet);
        ShellHooks::install(m_previousHooks);
        platform::RemoteFunctions::install(m_previousFunctions);
        uik::UIStoryboard::resetAll();
        ViewControllerManager::shared().reset();
        TwitterClientTest::TearDown();
    }

    // Virtual so the parameterised subclass can choose the tablet. SetUp applies it before any
    // view is built.
    virtual uik::DeviceProfile deviceProfile() const { return uik::DeviceProfile::phone(); }

    // Resets the process-wide popup, modal and sign-out state, so an alert or modal from one test
    // cannot show up in the next. It runs at both ends of each test.
    static void cleanDialogs()
    {
        PopupPresenter::shared().reset();
        ModalViewControllerManager::sharedInstance().setControllers({});
        ModalViewControllerSwift::resetCurrentModalForTesting();
        error_alert::resetSignOutForTesting();
    }

    // Counts the logged requests to the update endpoint, each one an attempted tweet.
    qsizetype tweets() const { return sandbox->log().count("/1.1/statuses/update.json"); }
    std::shared_ptr<AlertViewControllerSwift> alert() const
    {
        // Null unless the displayed popup is an alert, which is why the tests spin until it
        // appears.
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(
            PopupPresenter::shared().displayedContent());
    }
    QList<test::AnalyticsCall> events(const QString &name)
    {
        return env->analytics.usage().eventsNamed(name);
    }

    std::shared_ptr<platform::EmbeddedRemoteFunctions> functions
        = std::make_shared<platform::EmbeddedRemoteFunctions>();
    std::shared_ptr<KeptWordCloudShareSheet> sheet = std::make_shared<KeptWordCloudShareSheet>();
    std::unique_ptr<test::PublicationEnvironment> env;
    std::shared_ptr<test::FakeFanManager> manager = std::make_shared<test::FakeFanManager>();
    std::shared_ptr<WordCloudViewController> screen;
    std::unique_ptr<uik::UIWindow> window;
    QString message;

private:
    std::shared_ptr<platform::RemoteFunctions> m_previousFunctions;
    std::shared_ptr<ShareActivitySheet> m_previousSheet;
    ShellHooks m_previousHooks;
};

// Tapping locks the screen while the tweet is in flight: the button is disabled, the loading copy
// is shown and the text is frozen. Once the alert appears, there must be exactly one tweet
// carrying the screen's message and a single media id. The sheet must never be asked, and after
// settling the controls are usable again.
TEST_F(WordCloudPublicationTest, PublishingTweetsThePictureOnceWithTheMessageOnScreen)
{
    ASSERT_TRUE(uik::drive::tap(*screen->publishButton()));
    EXPECT_FALSE(screen->publishButton()->isControlEnabled());
    EXPECT_FALSE(screen->publishButtonLoading()->isHidden()) << "the progress copy of the button";
    EXPECT_FALSE(screen->messageTextView()->isEditable());
    ASSERT_TRUE(spin([&] { return alert() != nullptr; }));

    ASSERT_EQ(tweets(), 1);
    const sandbox::LogEntry &update = sandbox->log().last();
    EXPECT_EQ(update.status, 200);
    EXPECT_EQ(update.field("status"), message);
    const QString media = update.field("media_ids");
    EXPECT_FALSE(media.isEmpty());
    EXPECT_FALSE(media.contains(',')) << "one picture";
    EXPECT_EQ(alert()->textLabel()->text(),
              QStringLiteral("Your word cloud is on Twitter. Thank you for sharing it!"));
    EXPECT_EQ(events("a_wordCloudPublishButton").size(), 1);
    EXPECT_EQ(events("a_wordCloudPublished").size(), 1);
    EXPECT_TRUE(sheet->requests.isEmpty());
    clock->settle();
    EXPECT_TRUE(screen->publishButton()->isControlEnabled());
    EXPECT_TRUE(screen->publishButtonLoading()->isHidden());
    EXPECT_TRUE(screen->messageTextView()->isEditable());
}

TEST_F(WordCloudPublicationTest, TheProgressBarMovesOverEachStepsTime)
{
    ASSERT_TRUE(uik::drive::tap(*screen->publishButton()));
    // 24 s to 80 %, four times faster for a photo: one percent every 75 ms. The tweet's answer waits for
    // the event loop, so the bar creeps all along.
    const qreal onePercent = screen->publishButtonLoading()->bounds().width() / 100;
    test::expectBarMovesOverItsSteps(clock.clock(), *screen->publishButtonLoadingView(), onePercent,
                                     std::chrono::seconds(1));
    EXPECT_GT(screen->publishButtonLoadingView()->frame().width(), 10 * onePercent);

    // The bar reads on the loading copy: above the title, its part differs from the rest.
    StyledButton &loading = *screen->publishButtonLoading();
    QImage drawn(loading.size(), QImage::Format_ARGB32);
    // A black base gives transparent parts of the button a known colour to compare against.
    drawn.fill(Qt::black);
    loading.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // Pixels at 5 % and 60 % of the width on row 8 must differ by more than 60 in summed channel
    // distance. This shows the bar is visible over the button.
    const QColor onBar = drawn.pixelColor(int(5 * onePercent), 8);
    const QColor offBar = drawn.pixelColor(int(60 * onePercent), 8);
    EXPECT_GT(std::abs(onBar.red() - offBar.red()) + std::abs(onBar.green() - offBar.green())
                  + std::abs(onBar.blue() - offBar.blue()),
              60)
        << "bar " << onBar.name().toStdString() << ", button " << offBar.name().toStdString();
    ASSERT_TRUE(spin([&] { return alert() != nullptr; }));
}

// Every tweet is answered with a 403 duplicate error. The screen must try once, then hand the
// sheet the same message and the same 1200 x 1200 bitmap it rendered.
TEST_F(WordCloudPublicationTest, AFailedTweetFallsBackToTheShareSheetWithThePictureAndNoErrorEvent)
{
    sandbox->faults().add(sandbox::FaultRule::always(
        "^/1.1/statuses/update.json$", sandbox::Fault::error(403, 187, "Status is a duplicate.")));
    ASSERT_TRUE(uik::drive::tap(*screen->publishButton()));
    ASSERT_TRUE(spin([&] { return bool(sheet->pending); }));
    EXPECT_EQ(tweets(), 1);
    ASSERT_EQ(sheet->requests.size(), 1);
    const ShareSheetRequest &request = sheet->requests.first();
    EXPECT_EQ(request.text, message);
    ASSERT_TRUE(request.image);
    EXPECT_EQ(request.image->size(), QSizeF(1200, 1200));
    EXPECT_EQ(request.image->bitmap(), screen->publishMediaProperties.photo->bitmap());
    // The screen names no event, so the failed tweet is reported only as an error.
    EXPECT_TRUE(events("e_wordCloudTweet").isEmpty());
    EXPECT_EQ(events("e_error").size(), 1);

    // Left without sharing: no alert of any kind, and the screen is usable again.
    std::exchange(sheet->pending, nullptr)(std::nullopt, false, std::nullopt);
    clock->settle();
    EXPECT_FALSE(alert());
    EXPECT_TRUE(screen->publishButton()->isControlEnabled());
}

/// The same screen on the phone (false) or the tablet (true).
class WordCloudPublicationOnDeviceTest : public WordCloudPublicationTest,
                                         public testing::WithParamInterface<bool>
{
protected:
    // The parameter picks the device profile that SetUp applies.
    uik::DeviceProfile deviceProfile() const override
    {
        return GetParam() ? uik::DeviceProfile::pad() : uik::DeviceProfile::phone();
    }
};

TEST_P(WordCloudPublicationOnDeviceTest, TheTipOfAFailedTweetCanBeReadWholeWhileTheAppsShareSheetIsUp)
{
    // Replaces the kept sheet with the app's own dialog. TearDown restores the sheet saved in
    // SetUp.
    ShareActivitySheet::install(std::make_shared<DesktopShareSheet>());
    sandbox->faults().add(sandbox::FaultRule::always(
        "^/1.1/statuses/update.json$", sandbox::Fault::error(403, 187, "Status is a duplicate.")));
    ASSERT_TRUE(uik::drive::tap(*screen->publishButton()));
    std::shared_ptr<ShareDialogViewController> dialog;
    // Waits until the root controller presents the share dialog.
    ASSERT_TRUE(spin([&] {
        auto host = window->rootViewController();
        dialog = std::dynamic_pointer_cast<ShareDialogViewController>(host->presentedViewController());
        return bool(dialog);
    }));
    clock->settle();

    ASSERT_EQ(TipManager::visibleTips().size(), 1);
    const PopTip *tip = TipManager::visibleTips().first();
    // The tip's covered area is converted to window coordinates and must lie fully inside the
    // window.
    const QRectF tipRect = tip->superview()->convertRect(tip->coveredRect(), nullptr);
    EXPECT_TRUE(window->bounds().contains(tipRect));
    QRectF sheetRect;
    // The sheet's area is the union of its visible, non-empty subviews in window coordinates. As a
    // popover, the dialog's whole view is added too.
    for (uik::UIView *part : dialog->view()->subviews()) {
        if (!part->isHidden() && !part->bounds().isEmpty())
            sheetRect |= part->convertRect(part->bounds(), nullptr);
    }
    if (dialog->modalPresentationStyle() == uik::ModalPresentationStyle::popover)
        sheetRect |= dialog->view()->convertRect(dialog->view()->bounds(), nullptr);
    EXPECT_FALSE(sheetRect.intersects(tipRect))
        << "the tip reaches down to y " << tipRect.bottom() << ", the sheet up to y " << sheetRect.top();

    // The sheet still offers its way of saving the picture, and Cancel ends the publication.
    const QStringList offered {ShareActivityType::saveToFile};
    ASSERT_EQ(dialog->activityTypes(), offered);
    uik::UIButton *save = dialog->button(ShareActivityType::saveToFile);
    ASSERT_TRUE(save);
    EXPECT_TRUE(window->bounds().contains(save->convertRect(save->bounds(), nullptr)));
    // The button with no activity type is Cancel. Tapping it ends the publication and re-enables
    // Publish.
    ASSERT_TRUE(uik::drive::tap(*dialog->button(std::nullopt)));
    clock->settle();
    EXPECT_TRUE(screen->publishButton()->isControlEnabled());
}

// Names the two instances Phone and Tablet instead of by their bool value.
INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, WordCloudPublicationOnDeviceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &device) {
                             return device.param ? "Tablet" : "Phone";
                         });

} // namespace
