/*
 * Tests the publish modal for photos and videos in two stages. The first tests call its helpers
 * with no screen: time formatting, the tweet-length edit limit and adding tags to a message. The
 * rest go through a fixture that shows the modal in a window against the simulated Twitter
 * service, with a virtual clock driving its timers and animations. The fixture installs embedded
 * remote functions to answer the availability check, and a share sheet the test answers by hand;
 * TearDown puts the earlier ones back. HeldProvider holds media requests so a test can answer them
 * late or out of order. Each outcome is read from analytics events, the sandbox request log, the
 * modal stack and widget state.
 */
#include "core/statistics/statistics_helper.h"
#include "platform/backend/embedded_remote_functions.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/qtuikit/ui_window.h"
#include "publication_fixture.h"
#include "sandbox/fault_injector.h"
#include "sharing/publish_modal/publish_photo_modal_view_controller.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/growth/growth_scenes.h"
#include "shell/growth/share_app_view_controller.h"
#include "social/twitter_client_fixture.h"
#include "support/fake_media_player.h"
#include "support/gallery.h"
#include "support/scoped_localization.h"
#include "support/test_video.h"
#include "support/title_ink.h"
#include "support/uikit_fixture.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_scenes.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/video_player.h"

#include <QApplication>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>

using namespace velmorant;
namespace uik = platform::uik;
namespace drive = uik::drive;

namespace {

// Each case pairs a number of seconds with the text expected for it. Minutes are counted within
// the hour and seconds are truncated. So 3725.9 s, which is 1 h 2 min 5.9 s, shows as 2:05, and
// 3600 wraps to 0:00.
TEST(PublishPhotoModal, MediaTimesAreMinutesWithinTheHourAndSeconds)
{
    const QList<std::pair<double, QString>> cases {
        {3725.9, "2:05"}, {0, "0:00"}, {59.99, "0:59"}, {60, "1:00"}, {3599.5, "59:59"}, {3600, "0:00"},
    };
    // The number of seconds is added to the failure message, so a failing case names its input.
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PublishPhotoModalViewController::getFormatedTime(seconds), text) << seconds;
}

// shouldChangeText says whether replacing length units at start with the replacement keeps a
// Twitter message within 250 UTF-16 units. The emoji counts as two units, so 249 + 2 = 251 is
// refused and 248 + 2 = 250 is allowed.
TEST(PublishPhotoModal, TheMessageStaysWithinATweetOfUtf16UnitsWithoutSplittingAPair)
{
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
    PublishPhotoModalViewController modal;
    modal.platform = Platform::twitter;
    // One proposed edit: the current text, the replaced range as a start and a length in UTF-16
    // units, the text to insert, and the expected answer.
    struct Edit
    {
        const char *name;
        QString text;
        qsizetype start;
        qsizetype length;
        QString replacement;
        bool allowed;
    };
    // 249 units leave room for exactly one more unit under the 250 limit.
    const QString full(249, u'a');
    // A replaced selection keeps the length at 250, so it passes. A range outside the text is
    // refused whatever it inserts: 249 + 2 runs past a 249-unit text, and a start of -1 is before
    // it.
    const QList<Edit> edits {
        {"one unit to 250", full, 249, 0, "b", true},
        {"two units past 250", full, 249, 0, emoji, false},
        {"a pair to exactly 250", QString(248, u'a'), 248, 0, emoji, true},
        {"replacing a selection", QString(250, u'a'), 10, 5, "bbbbb", true},
        {"deleting from a full text", QString(250, u'a'), 0, 1, "", true},
        {"a range past the end", full, 249, 2, "", false},
        {"a negative start", full, -1, 0, "", false},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        EXPECT_EQ(modal.shouldChangeText(edit.text, edit.start, edit.length, edit.replacement), edit.allowed);
    }
    // On Facebook the same text accepts four more units, reaching 253, so the 250-unit limit is
    // not applied to this platform.
    modal.platform = Platform::facebook;
    EXPECT_TRUE(modal.shouldChangeText(full, 249, 0, emoji + emoji));

    // Tags switched on and off: a 300-unit word is cut to 250 units, a pair at the cut goes whole.
    const QString word(300, u'w');
    // With tags on or off, a 300-unit word with no space is cut to its first 250 units, and no tag
    // is added to it.
    EXPECT_EQ(PublishPhotoModalViewController::messageWithTags(word, "@ann @bob", true), word.left(250));
    EXPECT_EQ(PublishPhotoModalViewController::messageWithTags(word, "@ann @bob", false), word.left(250));
    // The pair starts at unit 249, so keeping it would need units 249 and 250. The cut drops the
    // whole pair and keeps 249 units instead of half a pair.
    const QString paired = QString(249, u'w') + emoji + QString(10, u'w');
    EXPECT_EQ(PublishPhotoModalViewController::cutToTweetLength(paired), QString(249, u'w'));
    // A space within the first 251 units: cut before the last one.
    EXPECT_EQ(PublishPhotoModalViewController::messageWithTags(QString(240, u'm') + " hi", "@ann @bob", true),
              QString(240, u'm') + " hi @ann");
    // With tags off, the listed tags are taken out of the message and the spacing closes up around
    // them.
    EXPECT_EQ(PublishPhotoModalViewController::messageWithTags("Look @ann at @bob", "@ann @bob", false),
              "Look at");
    // With tags on, only tags missing from the message are added: @ann is already there, so only
    // @bob is appended.
    EXPECT_EQ(PublishPhotoModalViewController::messageWithTags("Look @ann", "@ann @bob", true),
              "Look @ann @bob");
}

// Builds a preview with only an image and a message set; every other field keeps its default.
PublishPhotoModalPreview preview(std::optional<platform::Image> image, const QString &message)
{
    PublishPhotoModalPreview preview;
    preview.preview = std::move(image);
    preview.message = message;
    return preview;
}

/// A provider whose answers the test gives, one request at a time.
class HeldProvider final : public PublishPhotoModalDelegate
{
public:
    // Everything one getMediaForIndex call received, kept so the test can call its handlers later,
    // out of order, or never.
    struct Request
    {
        int index;
        bool isVideo;
        QString message;
        PreviewHandler preview;
        CompletionHandler completion;
    };

    // The mutex guards the list because the test's spin loops call count and take while requests
    // are recorded. The qreal argument is unnamed and ignored.
    void getMediaForIndex(int index, bool isVideo, const QString &message, qreal, PreviewHandler preview,
                          CompletionHandler completion) override
    {
        std::lock_guard lock(m_mutex);
        // The strip's thumbnails ask without a message; only the item on view is asked with one.
        if (!message.isEmpty())
            m_requests.append({index, isVideo, message, std::move(preview), std::move(completion)});
    }
    // Hands over all held requests and empties the list in one locked step, so a request that
    // arrives afterwards waits for the next take.
    QList<Request> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_requests, {});
    }
    // Polled inside spin to wait for the modal's next request that carries a message.
    qsizetype count()
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }

private:
    std::mutex m_mutex;
    QList<Request> m_requests;
};

/// The share sheet, kept from showing; the test ends it.
class KeptShareSheet final : public ShareActivitySheet
{
public:
    // Records the presenter and the request and holds the completion without showing anything. A
    // second share before an answer replaces the held completion.
    void share(const std::shared_ptr<uik::UIViewController> &presenter, const QRectF &,
               const ShareSheetRequest &request, Completion completion) override
    {
        presenters.append(presenter);
        requests.append(request);
        pending = std::move(completion);
    }
    // Fails the test if no sheet is waiting. pending is cleared before the old completion is
    // called, so a sheet opened from inside that completion is kept, and a second answer to the
    // same sheet fails.
    void answer(std::optional<QString> activityType, bool completed)
    {
        ASSERT_TRUE(pending) << "no share sheet is on screen";
        std::exchange(pending, nullptr)(std::move(activityType), completed, std::nullopt);
    }
    // presenters and requests keep growing across shares; tests clear requests between cases so
    // that first() refers to the current one.
    QList<std::shared_ptr<uik::UIViewController>> presenters;
    QList<ShareSheetRequest> requests;
    // Non-null exactly while a sheet waits for an answer; tests poll it to learn that the modal
    // has asked for the sheet.
    Completion pending;
};

/// The collage's modal against the simulated Twitter service, in a shown window, with the hosted check
/// answered by the embedded remote functions and the share sheet by the test.
class PublishModalTest : public test::TwitterClientTest
{
protected:
    // The remote functions and the share sheet are installed before the environment and any modal
    // exist, so the modal is built with these ones already in place.
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
        uik::UIDevice::setProfile(uik::DeviceProfile::phone());
        // The value that install returns is kept here and installed again in TearDown; the sheet
        // is handled the same way.
        m_previousFunctions = platform::RemoteFunctions::install(functions);
        m_previousSheet = ShareActivitySheet::install(sheet);
        env = std::make_unique<test::PublicationEnvironment>();
        // Dialog scenes are registered on the main storyboard, which is where the alerts the tests
        // look for come from.
        registerDialogScenes(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        // A named root screen is shown beneath the modal. The share-sheet test expects this
        // screen, not the modal, as the presenter.
        root = std::make_shared<test::NamedScreen>(QStringLiteral("Root"));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // The modal stack is emptied before the modal and the window are released. The clock then runs
    // 30 virtual seconds so pending timers and animations fire while the environment still exists.
    // The two swapped services are restored in the reverse order of SetUp.
    void TearDown() override
    {
        ModalViewControllerManager::sharedInstance().setControllers({});
        modal.reset();
        window.reset();
        clock->settle(std::chrono::seconds(30));
        env.reset();
        ShareActivitySheet::install(m_previousSheet);
        platform::RemoteFunctions::install(m_previousFunctions);
        uik::UIStoryboard::resetAll();
        TwitterClientTest::TearDown();
    }

    /// The modal as the collage presents it on Twitter.
    void present(Platform platform = Platform::twitter,
                 std::optional<QString> message = QStringLiteral("My photos in one collage"))
    {
        // Each call builds a new controller, so tests that present again inside a loop start
        // fresh. The default message is the text the tests expect in statuses and share requests.
        modal = std::make_shared<PublishPhotoModalViewController>();
        modal->setConfiguration(&env->config);
        modal->platform = platform;
        modal->titleText = QStringLiteral("Tweet your collage");
        modal->eventName = QStringLiteral("collage");
        modal->setPhoto(test::PublicationEnvironment::picture());
        modal->message = std::move(message);
        // Only the Twitter post activity is allowed; share requests are still expected to leave it
        // off their list of excluded types.
        modal->allowedActivityTypes = QStringList {ShareActivityType::postToTwitter};
        // An animated presentation; the one virtual second that follows lets it finish before the
        // test acts.
        ASSERT_TRUE(modal->presentViewControllerAnimated(true));
        clock->settle(std::chrono::seconds(1));
    }

    // Null unless the top of the modal stack is an alert; tests mostly use it as a yes or no.
    std::shared_ptr<AlertViewController> alert() const
    {
        return std::dynamic_pointer_cast<AlertViewController>(
            ModalViewControllerManager::sharedInstance().top());
    }
    bool isPresented() const { return ModalViewControllerManager::sharedInstance().top() == modal; }

    // Event names are built from the modal's eventName, for example a_collagePublished for
    // "collage".
    QList<test::AnalyticsCall> events(const QString &name)
    {
        return env->analytics.usage().eventsNamed(name);
    }

    // The state expected when a publication ends and the modal stays: button enabled, message
    // editable, loading copy hidden, spinner stopped, progress at 0.
    void expectReadyAgain()
    {
        EXPECT_TRUE(modal->publishButton()->isControlEnabled());
        EXPECT_TRUE(modal->messageTextView()->isEditable());
        EXPECT_TRUE(modal->publishButtonLoading()->isHidden());
        EXPECT_FALSE(modal->publishButtonActivityIndicatorView()->isAnimating());
        EXPECT_EQ(modal->publishProgressPercentage(), 0);
    }

    /// The modal's video plays on the virtual clock.
    test::ScopedFakeMediaPlayers players;
    // One test replaces this field for each case, so setResult always reaches the functions
    // currently installed.
    std::shared_ptr<platform::EmbeddedRemoteFunctions> functions
        = std::make_shared<platform::EmbeddedRemoteFunctions>();
    std::shared_ptr<KeptShareSheet> sheet = std::make_shared<KeptShareSheet>();
    std::unique_ptr<test::PublicationEnvironment> env;
    // Made with the fixture and released in TearDown before the environment is.
    std::unique_ptr<uik::UIWindow> window = std::make_unique<uik::UIWindow>();
    std::shared_ptr<test::NamedScreen> root;
    std::shared_ptr<PublishPhotoModalViewController> modal;

private:
    std::shared_ptr<platform::RemoteFunctions> m_previousFunctions;
    std::shared_ptr<ShareActivitySheet> m_previousSheet;
};

// A true answer from the availability check makes the tap tweet directly. The done alert waits for
// the bar's last animation to finish.
TEST_F(PublishModalTest, ADirectTweetShowsTheDoneAlertOnlyOnceTheBarHasFilled)
{
    functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), true);
    present();
    ASSERT_TRUE(drive::tap(*modal->publishButton()));
    EXPECT_FALSE(modal->publishButton()->isControlEnabled());
    EXPECT_FALSE(modal->publishButtonLoading()->isHidden());
    EXPECT_EQ(events("a_collagePublishButton").size(), 1);
    EXPECT_EQ(events("a_collagePublishButton").first().parameters.value("Type"), "Photo");
    // The registered 24 s to 80 %, four times faster for a photo.
    EXPECT_DOUBLE_EQ(modal->publishProgressInterval(), 24.0 / 80 / 4);

    // spin waits until the publication event is logged; the test stops here if it never comes.
    ASSERT_TRUE(spin([&] { return !events("a_collagePublished").isEmpty(); }));
    // Exactly one status update is sent, and its status field is the modal's message.
    EXPECT_EQ(sandbox->log().count("/1.1/statuses/update.json"), 1);
    EXPECT_EQ(sandbox->log().last().field("status"), "My photos in one collage");
    const auto published = events("a_collagePublished");
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().parameters.value("Direct"), "Yes");
    EXPECT_EQ(published.first().parameters.value("Type"), "Photo");
    // A direct tweet never asks for the share sheet.
    EXPECT_TRUE(sheet->requests.isEmpty());

    // The bar moves to 100 over the rest of its way; until that move ends the modal stays.
    EXPECT_EQ(modal->publishProgressPercentage(), 100);
    EXPECT_TRUE(isPresented());
    EXPECT_FALSE(alert());
    // After 100 ms the bar is still moving, so the modal stays. Two more seconds end the move;
    // then the modal is gone, the alert is on top and the progress is back to 0.
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(isPresented());
    clock->settle(std::chrono::seconds(2));
    EXPECT_FALSE(isPresented());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertMessageLabel()->text(), "Your picture is published!");
    EXPECT_EQ(modal->publishProgressPercentage(), 0);
}

TEST_F(PublishModalTest, TheBarMovesOverEachStepsTimeAndFillsOverTheRestOfItsWay)
{
    functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), true);
    present();
    // titleInk is the box around the title's drawn pixels; it is compared with the loading copy
    // after the tap.
    const QRect buttonTitle = test::titleInk(*modal->publishButton());
    ASSERT_FALSE(buttonTitle.isEmpty());
    ASSERT_TRUE(drive::tap(*modal->publishButton()));
    // The loading copy's title lies where the button's was, which shows through it, faded now that the
    // button is disabled: one title is read.
    EXPECT_EQ(test::titleInk(*modal->publishButtonLoading()), buttonTitle);
    uik::UIView &bar = *modal->publishButtonLoadingView();
    // The bar's full width is the publish button's width, so one percent is full / 100.
    const qreal full = modal->publishButton()->frame().width();
    // One percent every 75 ms while the tweet's answer waits for the event loop.
    test::expectBarMovesOverItsSteps(clock.clock(), bar, full / 100, std::chrono::seconds(1));

    // The tweet lands: the bar is going to full, 10 ms a percent of the way left, from where it is shown.
    ASSERT_TRUE(spin([&] { return !events("a_collagePublished").isEmpty(); }));
    // The model's width is already full, while presentationFrame gives the width on screen as the
    // animation moves.
    ASSERT_EQ(modal->publishProgressPercentage(), 100);
    EXPECT_DOUBLE_EQ(bar.frame().width(), full);
    const qreal from = bar.presentationFrame().width();
    // The tweet landed well before 24 s, so the bar on screen is still short of its 80 % mark.
    ASSERT_LT(from, full * 0.8);
    // At 10 ms per remaining percent, 100 ms covers about ten percent, so the width lies strictly
    // between the start and full.
    clock->advance(std::chrono::milliseconds(100));
    const qreal between = bar.presentationFrame().width();
    EXPECT_GT(between, from);
    EXPECT_LT(between, full);
    clock->settle(std::chrono::seconds(2));
    EXPECT_FALSE(isPresented());
}

TEST_F(PublishModalTest, AFailedTweetIsReportedAndFallsBackToTheShareSheet)
{
    functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), true);
    // Every status update answers 403 with service code 187, so the direct tweet fails.
    sandbox->faults().add(sandbox::FaultRule::always(
        "^/1.1/statuses/update.json$", sandbox::Fault::error(403, 187, "Status is a duplicate.")));
    present();
    ASSERT_TRUE(drive::tap(*modal->publishButton()));
    // The failure falls back to the share sheet; the wait ends once the sheet's completion is
    // held.
    ASSERT_TRUE(spin([&] { return bool(sheet->pending); }));
    // The faults are cleared here, so no later request in this test is refused.
    sandbox->faults().clear();
    // A failure is logged under the e_ prefix with the code, the description and the failure
    // reason.
    const auto failed = events("e_collagePublished");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().parameters.contains("Code"));
    EXPECT_TRUE(failed.first().parameters.contains("Description"));
    EXPECT_TRUE(failed.first().parameters.contains("Failure reason"));
    EXPECT_TRUE(events("a_collagePublished").isEmpty());
    EXPECT_EQ(sheet->requests.first().text, "My photos in one collage");
    EXPECT_TRUE(sheet->requests.first().image);
    // Cancelling the fallback sheet leaves the modal ready again, with no alert.
    sheet->answer(std::nullopt, false);
    clock->settle(std::chrono::seconds(30));
    expectReadyAgain();
    EXPECT_FALSE(alert());
}

TEST_F(PublishModalTest, AFailedOrFalseCheckOpensTheShareSheetWhichCanBeCancelledOrCompleted)
{
    struct Case
    {
        const char *name;
        std::optional<QVariant> answer; // none: the check fails
    };
    // Each case keeps the direct path closed: no result, a false, or the string "true" rather than
    // a boolean true.
    const QList<Case> cases {{"the check fails", std::nullopt},
                             {"the check says false", QVariant(false)},
                             {"the check says a text", QVariant(QStringLiteral("true"))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New functions for each case, so a result set in an earlier case does not carry over.
        // TearDown still restores what SetUp replaced.
        functions = std::make_shared<platform::EmbeddedRemoteFunctions>();
        platform::RemoteFunctions::install(functions);
        if (c.answer)
            functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), *c.answer);
        present();
        // requests builds up across cases and is cleared here so that first() is this case's
        // request.
        sheet->requests.clear();
        ASSERT_TRUE(drive::tap(*modal->publishButton()));
        ASSERT_TRUE(spin([&] { return bool(sheet->pending); }));
        const ShareSheetRequest &request = sheet->requests.first();
        EXPECT_EQ(request.text, "My photos in one collage");
        EXPECT_TRUE(request.image);
        // The Twitter post stays available; of the two reminders extensions, only the editor one
        // is expected among the excluded types.
        EXPECT_FALSE(request.excludedActivityTypes.contains(ShareActivityType::postToTwitter));
        EXPECT_TRUE(request.excludedActivityTypes.contains("com.apple.reminders.RemindersEditorExtension"));
        EXPECT_FALSE(request.excludedActivityTypes.contains("com.apple.reminders.sharingextension"));
        // The sheet is presented from the root screen, not from the modal.
        EXPECT_EQ(sheet->presenters.first(), root);
        // With the check closed, no status update is ever sent.
        EXPECT_EQ(sandbox->log().count("/1.1/statuses/update.json"), 0);

        // Cancelled: the modal is usable again.
        sheet->answer(std::nullopt, false);
        clock->settle(std::chrono::seconds(30));
        expectReadyAgain();
        EXPECT_TRUE(isPresented());

        // Completed on Twitter: a publication that is not direct, then the share with its application.
        ASSERT_TRUE(drive::tap(*modal->publishButton()));
        ASSERT_TRUE(spin([&] { return bool(sheet->pending); }));
        // Events build up across cases, so the count is taken before this answer.
        const qsizetype before = events("a_collageSentToApplication").size();
        sheet->answer(ShareActivityType::postToTwitter, true);
        clock->settle(std::chrono::seconds(30));
        const auto sent = events("a_collageSentToApplication");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.last().parameters.value("Type"), "Photo");
        EXPECT_EQ(sent.last().parameters.value("Application"), ShareActivityType::postToTwitter);
        // A completed share counts as a publication that is not direct, and the modal leaves.
        EXPECT_EQ(events("a_collagePublished").last().parameters.value("Direct"), "No");
        EXPECT_FALSE(isPresented());
        // The stack is emptied so the next case presents on a clean stack.
        ModalViewControllerManager::sharedInstance().setControllers({});
    }
}

// Typed text goes through the same limit as shouldChangeText. At 249 units the two-unit emoji is
// refused and the length stays 249, while one letter brings it to 250.
TEST_F(PublishModalTest, TheEditLimitHoldsForTypedText)
{
    present();
    uik::UITextView &message = *modal->messageTextView();
    message.setText(QString(249, u'a'));
    ASSERT_TRUE(message.becomeFirstResponder());
    message.setSelectedRange(uik::TextRange {249, 0});
    // typeText reports the key as delivered even when the modal refuses the change.
    EXPECT_TRUE(drive::typeText(message, QStringLiteral("\U0001F600")));
    EXPECT_EQ(message.text().size(), 249);
    EXPECT_TRUE(drive::typeText(message, QStringLiteral("b")));
    EXPECT_EQ(message.text().size(), 250);
}

// The window is active, as the app's is where the user clicks: there Qt would give the message the keys on
// the press, before the tap could clear the placeholder.
TEST_F(PublishModalTest, WithoutAMessageATapOnThePlaceholderEditsAsATapAroundItDoes)
{
    // With no message set, the text view shows a placeholder text.
    present(Platform::twitter, std::nullopt);
    // Activating the window sets up the condition described in the comment above the test.
    QApplication::setActiveWindow(window.get());
    uik::UITextView &message = *modal->messageTextView();
    uik::UIImageView &bubble = *modal->messageBackgroundImageView();
    const QString placeholder = message.text();
    ASSERT_FALSE(placeholder.isEmpty());
    // Three tap points in the bubble's coordinates: on the placeholder's text, on the arrow at the
    // left edge, and one pixel below the top.
    const struct
    {
        const char *where;
        QPointF at; // on the bubble
    } taps[] = {{"on the placeholder", test::caretOn(bubble, message, 3).center()},
                {"on the bubble's arrow", QPointF(5, bubble.bounds().height() / 2)},
                {"above the bubble's box", QPointF(bubble.bounds().width() / 2, 1)}};
    // Each round first unfocuses the view and puts the placeholder back, so every tap starts from
    // the same state.
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.where);
        message.resignFirstResponder();
        message.setText(placeholder);
        ASSERT_TRUE(test::clickAt(bubble, tap.at));
        EXPECT_TRUE(message.isFirstResponder());
        // The tap clears the placeholder before typing, so the typed letter is the whole text.
        EXPECT_EQ(message.text(), QString());
        ASSERT_TRUE(drive::typeText(message, QStringLiteral("L")));
        EXPECT_EQ(message.text(), QStringLiteral("L"));
    }
    // While it is edited, a tap in the message is the message's own: what was typed stays.
    ASSERT_TRUE(drive::typeText(message, QStringLiteral("ook")));
    // A press inside the message during editing must not put the placeholder back; "Look" is
    // expected to stay.
    ASSERT_TRUE(drive::drag(message, QPointF(), std::nullopt, 1));
    EXPECT_TRUE(message.isFirstResponder());
    EXPECT_EQ(message.text(), QStringLiteral("Look"));
}

// A click anywhere in the message's white bubble, from the arrow to the right edge, is a click on the text:
// before any editing, in the active window, the letter typed next lands at the place nearest to it.
TEST_F(PublishModalTest, AClickAnywhereInTheMessagesBubbleEditsTheTextAtTheNearestPlace)
{
    present();
    QApplication::setActiveWindow(window.get());
    uik::UITextView &message = *modal->messageTextView();
    uik::UIImageView &bubble = *modal->messageBackgroundImageView();
    // The helper spreads its clicks around three lines of text inside the bubble; the two numbers
    // are passed through to it as they stand.
    const auto clicks = test::clicksAroundThreeLines(bubble, message, 12, 6);
    // The text lies where the bubble has always shown it, right of the arrow and clear of the box's edges.
    EXPECT_EQ(test::caretOn(bubble, message, 0).topLeft(), QPointF(19, 12));
    // For each click, the next letter typed must land at the text position nearest to that click.
    test::expectClicksEditAtTheNearestPlace(message, bubble, test::threeLines, clicks);
}

TEST_F(PublishModalTest, TheKeyboardToolbarShowsWhileTheMessageIsEditedAndItsDoneEndsTheEditing)
{
    // The helper checks that the toolbar shows during editing and that its done button ends the
    // editing.
    present();
    test::expectTheKeyboardBarWhileEditing(*modal->messageTextView());
}

TEST_F(PublishModalTest, AProviderAnswerForAnEarlierSelectionIsIgnored)
{
    // Built by hand, with no photo and with the held provider as its delegate, so every media
    // answer is controlled by the test.
    auto provider = std::make_shared<HeldProvider>();
    modal = std::make_shared<PublishPhotoModalViewController>();
    modal->setConfiguration(&env->config);
    modal->platform = Platform::twitter;
    modal->eventName = QStringLiteral("fanMedia");
    modal->itemCount = 3;
    modal->delegate = provider;
    ASSERT_TRUE(modal->presentViewControllerAnimated(false));
    // The first request with a message is for item 0, the default selection; HeldProvider drops
    // the thumbnails' requests.
    ASSERT_TRUE(spin([&] { return provider->count() >= 1; }));
    QList<HeldProvider::Request> first = provider->take();
    // With no media yet, publishing is disabled.
    EXPECT_FALSE(modal->publishButton()->isControlEnabled());

    // Selecting row 1 logs a select event with index 1 and sends a new request.
    ASSERT_TRUE(drive::select(*modal->pictureCollectionView(), uik::IndexPath {0, 1}));
    EXPECT_EQ(events("a_fanMediaSelect").last().parameters.value("Index"), 1);
    ASSERT_TRUE(spin([&] { return provider->count() >= 1; }));
    QList<HeldProvider::Request> second = provider->take();

    // The answers for item 0 come late: nothing of them shows.
    QImage stale(40, 40, QImage::Format_RGB32);
    stale.fill(Qt::red);
    // The latest request held for item 0 is the one answered late.
    const auto &itemZero = first.last();
    ASSERT_EQ(itemZero.index, 0);
    itemZero.preview(preview(platform::Image(stale), QStringLiteral("stale message")));
    itemZero.completion(platform::Image(stale), std::nullopt, std::nullopt);
    // Pending work runs twice, so anything the late answers queued, and anything that work queued
    // in turn, gets its turn before the checks.
    clock->runPending();
    clock->runPending();
    EXPECT_FALSE(modal->pictureView()->image());
    EXPECT_FALSE(modal->photo());
    EXPECT_NE(modal->messageTextView()->text(), "stale message");
    EXPECT_FALSE(modal->publishButton()->isControlEnabled());

    // Item 1's answers show.
    QImage fresh(40, 40, QImage::Format_RGB32);
    fresh.fill(Qt::green);
    ASSERT_EQ(second.last().index, 1);
    PublishPhotoModalPreview freshPreview = preview(platform::Image(fresh), QStringLiteral("fresh message"));
    // The preview's flag is carried onto the modal, yet the button is still expected to be enabled
    // once the photo arrives.
    freshPreview.isPublicationAllowed = false;
    second.last().preview(freshPreview);
    second.last().completion(platform::Image(fresh), std::nullopt, std::nullopt);
    ASSERT_TRUE(spin([&] { return modal->photo().has_value(); }));
    EXPECT_EQ(modal->messageTextView()->text(), "fresh message");
    EXPECT_FALSE(modal->isPublicationAllowed);
    EXPECT_TRUE(modal->publishButton()->isControlEnabled());
    // A green pixel shows the image came from item 1's answer, not from the red stale one.
    EXPECT_EQ(modal->photo()->bitmap().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(PublishModalTest, ADeepLinkChoosesTheTypeAndTheItem)
{
    struct Case
    {
        const char *name;
        QStringList components;
        int segment;
        int row;
    };
    // The type is matched in any letter case. A number alone, an unknown type or no link each
    // leave the photo segment and row 0.
    const QList<Case> cases {
        {"video and 2", {"video", "2"}, 1, 2},
        {"any letter case", {"Video", "2"}, 1, 2},
        {"a number without a type is not taken", {"1"}, 0, 0},
        {"an unknown type", {"gif", "2"}, 0, 0},
        {"no link", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The links are cleared before each case so no path components carry over; they are
        // cleared again after the loop.
        DeepLinkManager::shared().clear();
        DeepLinkManager::shared().addPathComponents(c.components);
        auto provider = std::make_shared<HeldProvider>();
        modal = std::make_shared<PublishPhotoModalViewController>();
        modal->setConfiguration(&env->config);
        modal->platform = Platform::twitter;
        modal->eventName = QStringLiteral("fanMedia");
        modal->mediaTypes = {MediaType::photo, MediaType::video};
        modal->itemCount = 3;
        modal->delegate = provider;
        ASSERT_TRUE(modal->presentViewControllerAnimated(false));
        ASSERT_TRUE(spin([&] { return provider->count() >= 1; }));
        // The last held request is for the item the link chose.
        const HeldProvider::Request request = provider->take().last();
        EXPECT_EQ(modal->typeSegmentedControl()->selectedSegmentIndex(), c.segment);
        EXPECT_FALSE(modal->typeSegmentedControl()->isHidden());
        EXPECT_EQ(request.index, c.row);
        // Segment 1 is the video type, so the request asks for a video exactly when segment 1 is
        // chosen.
        EXPECT_EQ(request.isVideo, c.segment == 1);
        const auto selected = modal->pictureCollectionView()->indexPathsForSelectedItems();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected.front().row, c.row);
        modal->dismissViewControllerAnimated(false);
        ModalViewControllerManager::sharedInstance().setControllers({});
    }
    DeepLinkManager::shared().clear();
}

// The configured sessions are 1 and 5. Session 5 is still refused when a link was shared today,
// and the prompt shows at most once per modal.
TEST_F(PublishModalTest, TheShareTheAppPromptIsDueInTheDeclaredSessionsOnly)
{
    registerGrowthScenes(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
    struct Case
    {
        const char *name;
        int sessions;
        bool linkSharedToday;
        bool shown;
    };
    const QList<Case> cases {
        {"session 1, default configuration", 1, false, true},
        {"session 2", 2, false, false},
        {"session 5, a link shared today", 5, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is rebuilt for each case before its configuration is checked.
        env.reset();
        env = std::make_unique<test::PublicationEnvironment>();
        ASSERT_EQ(env->config.remoteParameterJSON(
                      AppConfigSwift::Parameter::shareAppModalAfterFanMediaPublishedSessions),
                  QJsonValue(QJsonArray {1, 5}));
        // Logging session starts raises sessionCount; the assertion after the loop catches a count
        // that was already above the case's value.
        while (StatisticsHelper::sessionCount() < c.sessions)
            StatisticsHelper::logActionEvent(QStringLiteral("sessionStart"));
        ASSERT_EQ(StatisticsHelper::sessionCount(), c.sessions);
        if (c.linkSharedToday)
            StatisticsHelper::linkShared();
        present();
        modal->showShareAppModal();
        clock->settle(std::chrono::seconds(1));
        // The prompt is found as the current modal only when it was shown.
        const auto prompt
            = std::dynamic_pointer_cast<ShareAppViewController>(ModalViewControllerSwift::currentModal());
        EXPECT_EQ(bool(prompt), c.shown);
        if (prompt) {
            prompt->dismiss();
            clock->settle(std::chrono::seconds(1));
        }
        // Once per modal.
        modal->showShareAppModal();
        clock->settle(std::chrono::seconds(1));
        EXPECT_FALSE(ModalViewControllerSwift::currentModal());
        // The stack is emptied so the next case presents on a clean stack.
        ModalViewControllerManager::sharedInstance().setControllers({});
    }
}

TEST_F(PublishModalTest, ALongPublishTitleShrinksToStayInsideTheButtonAndItsLoadingCopy)
{
    // The German table gives the Twitter publish button a long title, long enough that it has to
    // shrink.
    test::ScopedLocalization texts(
        {QStringLiteral("de")},
        {{QStringLiteral("de"), QStringLiteral("Velmorant"),
          test::tableTexts({{"PublishMedia.PublishBtutton.Twitter",
                             "Die Collage jetzt sofort als Tweet an alle Follower veröffentlichen"}})}});
    // A false check sends the tap to the share sheet, which keeps the loading copy on screen until
    // the test answers.
    functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), false);
    present();
    // The drawn title must start after column 0, end before the last column, and use a smaller
    // font than the button's own, which shows it shrank.
    const auto expectInside = [](uik::UIButton &button) {
        const QRect ink = test::titleInk(button);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), 0);
        EXPECT_LT(ink.right(), button.width() - 1);
        EXPECT_LT(button.displayedTitleFont().pointSize(), button.titleFont().pointSize());
    };
    {
        SCOPED_TRACE("the publish button");
        expectInside(*modal->publishButton());
    }
    // The loading copy shows over the button while the publication runs, here until the share sheet ends.
    ASSERT_TRUE(drive::tap(*modal->publishButton()));
    ASSERT_TRUE(spin([&] { return bool(sheet->pending); }));
    ASSERT_FALSE(modal->publishButtonLoading()->isHidden());
    {
        SCOPED_TRACE("its loading copy");
        expectInside(*modal->publishButtonLoading());
    }
    // Cancelling ends the publication so TearDown finds nothing pending.
    sheet->answer(std::nullopt, false);
    clock->settle(std::chrono::seconds(1));
}

TEST_F(PublishModalTest, WithoutAPictureThePublishButtonReportsAnError)
{
    present();
    // The photo is removed and tweetWithPhoto is called directly with no media. The expected
    // result is an alert, a ready modal and no share sheet.
    modal->setPhoto(std::nullopt);
    modal->tweetWithPhoto(std::nullopt, std::nullopt);
    clock->settle(std::chrono::seconds(1));
    ASSERT_TRUE(alert());
    expectReadyAgain();
    EXPECT_TRUE(sheet->requests.isEmpty());
}

/// The modal of a provider's series of one item, offering its photo and its video, with the players' test
/// video as the video.
class PublishModalVideoTest : public PublishModalTest
{
protected:
    // A failure to write the test clip fails SetUp, so the video tests do not run without a file.
    void SetUp() override
    {
        PublishModalTest::SetUp();
        ASSERT_TRUE(test::writeTestVideo(folder.filePath(QStringLiteral("clip.ogv"))))
            << "gst-launch-1.0 (scripts/deps) could not write the test video";
    }

    /// Presents the modal and switches it to the video by a tap on the type control; answers the request
    /// for the photo that comes first, and hands back the one for the video.
    HeldProvider::Request presentWithVideoSelected()
    {
        modal = std::make_shared<PublishPhotoModalViewController>();
        modal->setConfiguration(&env->config);
        modal->platform = Platform::twitter;
        modal->eventName = QStringLiteral("fanMedia");
        modal->message = QStringLiteral("My fans in motion");
        modal->mediaTypes = {MediaType::photo, MediaType::video};
        modal->itemCount = 1;
        modal->delegate = provider;
        // EXPECT is used here rather than ASSERT, since googletest's ASSERT only works in
        // functions that return void.
        EXPECT_TRUE(modal->presentViewControllerAnimated(false));
        EXPECT_TRUE(spin([&] { return provider->count() >= 1; }));
        // The first request is for the photo, segment 0; it is taken and left unanswered.
        EXPECT_FALSE(provider->take().last().isVideo);
        // Tapping segment 1 makes the modal ask again, this time for the video.
        EXPECT_TRUE(drive::tapSegment(*modal->typeSegmentedControl(), 1));
        EXPECT_TRUE(spin([&] { return provider->count() >= 1; }));
        const HeldProvider::Request request = provider->take().last();
        EXPECT_TRUE(request.isVideo);
        return request;
    }

    // Takes the most recently made fake player.
    test::FakeMediaPlayer &player() const { return *players.made.back(); }
    bool isPlaying() const
    {
        return player().timeControlStatus() == platform::MediaPlayer::TimeControlStatus::playing;
    }

    // The folder is declared before clip, so it exists when clip's path is built from it.
    // QTemporaryDir removes it by default when the fixture is destroyed.
    QTemporaryDir folder;
    QUrl clip = QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.ogv")));
    std::shared_ptr<HeldProvider> provider = std::make_shared<HeldProvider>();
};

TEST_F(PublishModalVideoTest, TheVideoPlaysMutedWithItsCounterAndButtonsAndPausesWhenTheModalGoes)
{
    // The counter flag reaches the configuration through the service once fetched is called.
    env->service->set(QStringLiteral("isPublishVideoTimeCounterVisible"), QStringLiteral("true"));
    env->fetched();
    HeldProvider::Request request = presentWithVideoSelected();
    // Before any answer, both the player and the play button are hidden.
    EXPECT_TRUE(modal->videoPlayerContainer()->isHidden());
    EXPECT_TRUE(modal->videoPlayButton()->isHidden());

    // No quick cut: the file plays once it is made, muted, over the picture.
    request.preview(preview(std::nullopt, QStringLiteral("My fans in motion")));
    // The completion brings a file URL and no image, which starts playback.
    request.completion(std::nullopt, clip, std::nullopt);
    ASSERT_TRUE(spin([&] { return isPlaying(); }));
    EXPECT_EQ(player().currentItem(), clip);
    EXPECT_EQ(modal->videoURL, clip);
    EXPECT_TRUE(player().isMuted());
    EXPECT_FALSE(modal->videoPlayerContainer()->isHidden());
    EXPECT_EQ(modal->videoPlayerContainer()->frame(), modal->pictureView()->frame());
    // With a 2000 ms duration, one second in, the counter reads 0:01 / 0:02 in getFormatedTime's
    // format.
    player().setDuration(2000); // as loading would
    clock->advance(std::chrono::seconds(1));
    EXPECT_FALSE(modal->videoTimeCounterLabel()->isHidden());
    EXPECT_EQ(modal->videoTimeCounterLabel()->text(), "0:01 / 0:02");

    // The sound button reports the sound as it was, then switches it.
    ASSERT_TRUE(drive::tap(*modal->videoSoundButton()));
    EXPECT_FALSE(player().isMuted());
    EXPECT_TRUE(modal->videoSoundButton()->isSelected());
    ASSERT_TRUE(drive::tap(*modal->videoSoundButton()));
    EXPECT_TRUE(player().isMuted());
    const auto sound = events("a_fanMediaVideoSoundButton");
    ASSERT_EQ(sound.size(), 2);
    // The first tap starts from muted, so it logs Enabled No; the second starts from sound on and
    // logs Yes.
    EXPECT_EQ(sound[0].parameters.value("Enabled"), "No");
    EXPECT_EQ(sound[1].parameters.value("Enabled"), "Yes");
    EXPECT_EQ(sound[0].parameters.value("Type"), "Video");

    // At its end the video stops and offers to play again, which asks for the item anew.
    clock->advance(std::chrono::seconds(1));
    // At 2 s the 2000 ms video has ended.
    EXPECT_FALSE(isPlaying());
    EXPECT_EQ(modal->videoTimeCounterLabel()->text(), "0:02 / 0:02");
    ASSERT_TRUE(drive::tap(*modal->videoPlayButton()));
    EXPECT_EQ(events("a_fanMediaPlayButton").size(), 1);
    EXPECT_TRUE(modal->videoPlayButton()->isHidden());
    // The play button does not replay the file it has; it asks the provider again.
    ASSERT_TRUE(spin([&] { return provider->count() >= 1; }));
    request = provider->take().last();
    EXPECT_TRUE(request.isVideo);
    request.completion(std::nullopt, clip, std::nullopt);
    ASSERT_TRUE(spin([&] { return isPlaying(); }));
    // The new answer starts from time 0.
    EXPECT_EQ(player().currentTime(), 0);
    player().setDuration(2000);
    clock->advance(std::chrono::milliseconds(500));

    // Going pauses it where it is.
    modal->dismissViewControllerAnimated(false);
    // Dismissing pauses at 500 ms, the point reached, and shows the play button again.
    clock->settle(std::chrono::seconds(1));
    EXPECT_FALSE(isPlaying());
    EXPECT_EQ(player().currentTime(), 500);
    EXPECT_FALSE(modal->videoPlayButton()->isHidden());
}

TEST_F(PublishModalVideoTest, AQuickCutPlaysWithItsAnimationUntilTheFileIsMade)
{
    HeldProvider::Request request = presentWithVideoSelected();
    const QUrl cut = QUrl::fromLocalFile(folder.filePath(QStringLiteral("cut.ogv")));
    QPointer<QWidget> animation;
    PublishPhotoModalPreview quickCut;
    quickCut.videoAsset = cut;
    // QPointer becomes null if the widget is deleted, so the later check also shows the animation
    // widget is still alive.
    quickCut.animationLayer = [&animation] {
        animation = new QWidget();
        return animation.data();
    };
    request.preview(quickCut);
    ASSERT_TRUE(spin([&] { return isPlaying(); }));
    EXPECT_EQ(player().currentItem(), cut);
    ASSERT_TRUE(animation);
    // The animation fills the video, above the picture and below the buttons.
    EXPECT_EQ(animation->parentWidget(), modal->videoPlayerContainer()->syncLayer());
    EXPECT_EQ(animation->geometry().size(), modal->videoPlayerContainer()->syncLayer()->size());

    // The file made meanwhile waits for the cut; it is kept for the publication.
    request.completion(std::nullopt, clip, std::nullopt);
    // The cut keeps playing after the file arrives, but videoURL already holds the file for
    // publishing.
    clock->runPending();
    EXPECT_EQ(player().currentItem(), cut);
    EXPECT_EQ(modal->videoURL, clip);
}

TEST_F(PublishModalVideoTest, AVideoPublishedBeforeItIsMadeGoesUpInChunksOnceItIs)
{
    functions->setResult(PublishPhotoModalViewController::availabilityFunctionName(), true);
    sandbox->settings().processing = sandbox::ProcessingScript::Instant;
    HeldProvider::Request request = presentWithVideoSelected();
    request.preview(preview(std::nullopt, QStringLiteral("My fans in motion")));
    // A preview alone enables publishing before the file exists.
    ASSERT_TRUE(spin([&] { return modal->publishButton()->isControlEnabled(); }));
    ASSERT_TRUE(drive::tap(*modal->publishButton()));
    const auto pressed = events("a_fanMediaPublishButton");
    ASSERT_EQ(pressed.size(), 1);
    // The press is logged with Content ready set to No, and no tweet is sent yet.
    EXPECT_EQ(pressed.first().parameters.value("Content ready"), "No");
    EXPECT_EQ(modal->videoToPublish(), 0);
    EXPECT_EQ(sandbox->log().count("/1.1/statuses/update.json"), 0);

    // The file's arrival starts the chunked upload and then the tweet.
    request.completion(std::nullopt, clip, std::nullopt);
    ASSERT_TRUE(spin([&] { return !events("a_fanMediaPublished").isEmpty(); }));
    EXPECT_EQ(events("a_fanMediavideoReadyForPublication").size(), 1);
    EXPECT_EQ(events("a_fanMediaPublished").first().parameters.value("Type"), "Video");
    EXPECT_EQ(events("a_fanMediaPublished").first().parameters.value("Direct"), "Yes");

    // The whole file went up by INIT, APPEND and FINALIZE, and the tweet carries it.
    QStringList commands;
    qint64 appended = 0;
    // Only log entries with a command note belong to the upload. INIT must declare the file's
    // size, and the APPEND segment sizes add up to it.
    for (const sandbox::LogEntry &entry : sandbox->log().entries()) {
        const QString command = entry.notes.value("command").toString();
        if (command.isEmpty())
            continue;
        commands.append(command);
        if (command == "INIT") {
            EXPECT_EQ(entry.field("total_bytes").toLongLong(), QFileInfo(clip.toLocalFile()).size());
        }
        if (command == "APPEND")
            appended += entry.notes.value("segment_bytes").toLongLong();
    }
    // Exactly one APPEND is expected, so the test clip goes up in a single segment.
    EXPECT_EQ(commands, QStringList({"INIT", "APPEND", "FINALIZE"}));
    EXPECT_EQ(appended, QFileInfo(clip.toLocalFile()).size());
    // The tweet is the last request; it carries the message and a non-empty media_ids.
    EXPECT_EQ(sandbox->log().last().path, "/1.1/statuses/update.json");
    EXPECT_EQ(sandbox->log().last().field("status"), "My fans in motion");
    EXPECT_FALSE(sandbox->log().last().field("media_ids").isEmpty());
}

TEST_F(PublishModalTest, Screenshot)
{
    modal = std::make_shared<PublishPhotoModalViewController>();
    modal->setConfiguration(&env->config);
    modal->platform = Platform::twitter;
    modal->titleText = QStringLiteral("Tweet your collage");
    modal->eventName = QStringLiteral("collage");
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QList<QColor> colors {QColor(220, 80, 60), QColor(70, 160, 90), QColor(60, 110, 200),
                                QColor(230, 190, 50)};
    // Squares 282 px wide start at 12 and 306 px, leaving 12 px margins and a 12 px gap in the 600
    // px picture.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRectF(12 + (i % 2) * 294, 12 + (i / 2) * 294, 282, 282), colors[i]);
    painter.end();
    modal->setPhoto(platform::Image(picture, 2));
    modal->message = QStringLiteral("My photos in one collage via https://example.org/velmorant");
    ASSERT_TRUE(modal->presentViewControllerAnimated(false));
    clock->settle(std::chrono::seconds(1));
    const QString path = test::writeGalleryShot(*window, QStringLiteral("publish_modal_phone"));
    // The shot shows the picture whole: each of its four coloured squares covers a good part of the window.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    for (const QColor &color : colors) {
        qsizetype shown = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            shown += std::count(line, line + shot.width(), color.rgb());
        }
        // Each colour must cover more than width² / 50 pixels exactly matching it, that is 2 % of
        // a square as wide as the shot; for a 400 px wide shot that is 3200 pixels.
        EXPECT_GT(shown, qsizetype(shot.width()) * shot.width() / 50) << color.name().toStdString();
    }
}

} // namespace
