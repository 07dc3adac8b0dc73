/*
 * Drives word-cloud publications end to end against a simulated Twitter service. A hosted
 * availability check, answered by embedded remote functions, decides whether the picture is
 * tweeted directly or handed to a share sheet that the test answers. SetUp signs in, installs
 * fresh functions and builds a PublicationEnvironment, then fetches so the remote values stand;
 * TearDown undoes these in reverse. The tests then check publication states, tweets in the sandbox
 * log, analytics events, tips, and bar moves stamped with the virtual clock.
 */
#include "core/statistics/statistics_helper.h"
#include "platform/backend/embedded_remote_functions.h"
#include "publication_fixture.h"
#include "sandbox/fault_injector.h"
#include "social/twitter_client_fixture.h"
#include "support/uikit_fixture.h"
#include "ui_kit/share/desktop_share_sheet.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

using namespace velmorant;
using State = PublishMediaViewControllerProtocol::PublicationState;

namespace {

/// What the screen's completion heard.
struct Outcome
{
    // How many times the completion ran; more than one would mean the publication ended twice.
    int calls = 0;
    // The success value from the most recent call.
    bool success = false;
};

/// A screen that leaves the share sheet to the publication: the app's one sheet over its own view.
class SheetLeavingScreen final : public PublishMediaViewControllerProtocol
{
public:
    // Holds the controller by shared pointer, so the view handed out by rootView lives as long as
    // this screen.
    explicit SheetLeavingScreen(std::shared_ptr<platform::uik::UIViewController> controller)
        : m_controller(std::move(controller))
    {
    }

protected:
    // Completes the dismissal at once, on the calling stack, whereas PublishingScreen posts it to
    // the scheduler.
    void dismissPresented(std::function<void()> completion) override { completion(); }
    platform::uik::UIView *rootView() override { return m_controller->view(); }

private:
    std::shared_ptr<platform::uik::UIViewController> m_controller;
};

/// The app's share sheet, kept from showing; the test ends it.
class KeptPublicationShareSheet final : public ShareActivitySheet
{
public:
    // Records the presenter, rectangle and request and keeps the completion without calling it, so
    // nothing is shown and the sheet ends only when the test calls pending.
    void share(const std::shared_ptr<platform::uik::UIViewController> &presenter, const QRectF &sourceRect,
               const ShareSheetRequest &request, Completion completion) override
    {
        this->presenter = presenter;
        this->sourceRect = sourceRect;
        requests.append(request);
        pending = std::move(completion);
    }
    std::shared_ptr<platform::uik::UIViewController> presenter;
    QRectF sourceRect;
    QList<ShareSheetRequest> requests;
    Completion pending;
};

/// Publications of the word cloud against the simulated Twitter service, with the hosted check answered by
/// the embedded remote functions and the share sheet answered by the test.
class PublicationFlowTest : public test::TwitterClientTest
{
protected:
    // Order matters: sign in, install the functions while keeping the ones they replace, then
    // build the environment and call fetched(), so availability and the direct-publication switch
    // come from the remote service rather than the in-code defaults.
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
        m_previousFunctions = platform::RemoteFunctions::install(functions);
        env = std::make_unique<test::PublicationEnvironment>();
        env->fetched();
    }

    // Tips go first because they may still point at the screen's views. The screen is released
    // before env because it holds a pointer to env's configuration; the previous functions are
    // restored before the base teardown.
    void TearDown() override
    {
        TipManager::hideAllTips();
        screen.reset();
        env.reset();
        platform::RemoteFunctions::install(m_previousFunctions);
        TwitterClientTest::TearDown();
    }

    // Sets what the embedded availability function returns; a test that never calls this leaves
    // the function missing, which the "the check fails" case relies on.
    void availability(const QVariant &answer)
    {
        functions->setResult(PublishMediaViewControllerProtocol::availabilityFunctionName(), answer);
    }

    /// A Twitter screen with a proposed message and the fans' tags in it.
    void twitterScreen()
    {
        // The proposed message is copied into both the properties and the message view; the tags
        // then extend the view's text, which ends with " @ann @bob" (checked at 779).
        screen = env->screen(Platform::twitter);
        const QString message = screen->getMessageText(false);
        screen->publishMediaProperties.message = message;
        screen->publicationViews.messageView->text = message;
        screen->setTagString(QStringLiteral("@ann @bob"));
    }

    // The Outcome is shared so the completion stays valid after this returns; EXPECT_TRUE checks
    // that publish accepted the request.
    std::shared_ptr<Outcome> publish()
    {
        auto outcome = std::make_shared<Outcome>();
        EXPECT_TRUE(screen->publish([outcome](bool success) {
            ++outcome->calls;
            outcome->success = success;
        }));
        return outcome;
    }

    // Spins until the publication has handed a completion to the screen's share sheet; the result
    // is what spin reports.
    bool sheetShown()
    {
        return spin([&] { return bool(screen->pendingSheet); });
    }
    // Spins until the publication is idle again; whether it got there is not checked.
    void settle()
    {
        spin([&] { return screen->publicationState() == State::idle; });
    }

    QList<test::AnalyticsCall> events(const QString &name)
    {
        return env->analytics.usage().eventsNamed(name);
    }

    /// The parameters a publication event carries of its own.
    static QVariantMap own(const test::AnalyticsCall &event)
    {
        QVariantMap parameters;
        for (const char *key :
             {"Type", "Direct", "Application", "Message", "Velmorant hashtag", "Url", "Tags"}) {
            if (event.parameters.contains(key))
                parameters.insert(key, event.parameters.value(key));
        }
        return parameters;
    }

    // Counts requests to the status update endpoint in the sandbox log, failed ones included; the
    // 403 case counts as one.
    qsizetype tweets() const { return sandbox->log().count("/1.1/statuses/update.json"); }

    /// The views are usable again and the bar is empty.
    void expectViewsReady()
    {
        // Every view the publication disabled or showed is back, the percentage is 0, and the
        // loading view's width is 0.
        const PublicationViews &views = screen->publicationViews;
        EXPECT_EQ(screen->publicationState(), State::idle);
        EXPECT_TRUE(views.publishButton->isEnabled);
        EXPECT_FALSE(views.publishButtonActivityIndicatorView->isAnimating);
        EXPECT_TRUE(views.messageView->isEditable);
        EXPECT_TRUE(views.addTagsSwitch->isEnabled);
        EXPECT_TRUE(views.publishButtonLoading->isHidden);
        EXPECT_EQ(screen->publishMediaProperties.publishProgressPercentage, 0);
        EXPECT_EQ(views.publishButtonLoadingView->width, 0);
    }

    // Replaced for each case in the table test so that results set earlier do not carry over.
    std::shared_ptr<platform::EmbeddedRemoteFunctions> functions
        = std::make_shared<platform::EmbeddedRemoteFunctions>();
    std::unique_ptr<test::PublicationEnvironment> env;
    std::unique_ptr<test::PublishingScreen> screen;

private:
    // The functions that SetUp replaced, put back in TearDown.
    std::shared_ptr<platform::RemoteFunctions> m_previousFunctions;
};

TEST_F(PublicationFlowTest, ADirectPublicationTweetsThePictureAndLogsItAsDirect)
{
    availability(true);
    twitterScreen();
    const qint32 positiveActions = StatisticsHelper::positiveUserActionsCount();
    const QString text = screen->publicationViews.messageView->text;
    ASSERT_TRUE(text.endsWith(" @ann @bob"));

    const auto outcome = publish();
    // Straight after publish the check is pending, editing and publishing are blocked, and the
    // loading bar is visible.
    EXPECT_EQ(screen->publicationState(), State::checkingAvailability);
    EXPECT_FALSE(screen->publicationViews.publishButton->isEnabled);
    EXPECT_FALSE(screen->publicationViews.messageView->isEditable);
    EXPECT_FALSE(screen->publicationViews.publishButtonLoading->isHidden);
    // The completion comes later, after the check and the tweet have been answered.
    ASSERT_TRUE(spin([&] { return outcome->calls > 0; }));

    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->success);
    ASSERT_EQ(tweets(), 1);
    const sandbox::LogEntry &update = sandbox->log().last();
    EXPECT_EQ(update.status, 200);
    // The tweet's status is exactly the message view's text, tags included, and it carries
    // uploaded media.
    EXPECT_EQ(update.field("status"), text);
    EXPECT_FALSE(update.field("media_ids").isEmpty());
    EXPECT_TRUE(screen->sheets.isEmpty());
    EXPECT_TRUE(screen->doneAlerts.isEmpty()); // the screen's completion heard of it

    const auto published = events("a_wordCloudPublished");
    ASSERT_EQ(published.size(), 1);
    // A direct tweet logs Direct "Yes" and no Application; Url is "No" for a photo publication.
    EXPECT_EQ(own(published.first()),
              (QVariantMap {{"Type", "Photo"},
                            {"Direct", "Yes"},
                            {"Message", "Yes"},
                            {"Velmorant hashtag", "Yes"},
                            {"Url", "No"},
                            {"Tags", "Yes"}}));
    EXPECT_TRUE(events("a_wordCloudSentToApplication").isEmpty());
    // A successful publication adds exactly one positive user action.
    EXPECT_EQ(StatisticsHelper::positiveUserActionsCount(), positiveActions + 1);
    expectViewsReady();

    // Without a completion of its own, the screen shows the message alert.
    ASSERT_TRUE(screen->publish());
    // publish() with no completion shows the alert instead; settle waits for it to end.
    settle();
    EXPECT_EQ(screen->doneAlerts, QStringList {"Your picture is published!"});
}

TEST_F(PublicationFlowTest, TheTipsOnShowGoBeforeThePictureIsTweetedOrShared)
{
    platform::uik::UIView container(QRectF(0, 0, 375, 667));
    auto *anchor = new platform::uik::UIView(QRectF(40, 40, 60, 30));
    container.addSubview(anchor);
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "share sheet");
        availability(direct);
        twitterScreen();
        const qsizetype tweetsBefore = tweets();
        // What had gone out when each tip went: tweets and share sheets.
        QList<std::pair<qsizetype, qsizetype>> outWhenHidden;
        for (int i = 0; i < 2; ++i) {
            // Each tip's hide callback records how many tweets and share sheets existed when it
            // went; it captures outWhenHidden and the screen by reference.
            TipManager::showTip(QStringLiteral("Tap here"), &container, PopTip::Direction::automatic, anchor,
                                std::nullopt, false, 0, AppUI::font(AppUI::fontNameBold(), 14), Qt::darkGray,
                                {}, [&] {
                                    outWhenHidden.append({tweets() - tweetsBefore, screen->sheets.size()});
                                });
        }
        ASSERT_EQ(TipManager::visibleTips().size(), 2);

        const auto outcome = publish();
        if (direct) {
            ASSERT_TRUE(spin([&] { return outcome->calls > 0; }));
            EXPECT_EQ(tweets() - tweetsBefore, 1);
            EXPECT_TRUE(TipManager::visibleTips().isEmpty());
        } else {
            ASSERT_TRUE(sheetShown());
            // On the share-sheet path both tips are gone and the publication shows its own tip in
            // their place.
            ASSERT_EQ(TipManager::visibleTips().size(), 1) << "only the share sheet's own tip";
            EXPECT_NE(TipManager::visibleTips().first()->text(), QStringLiteral("Tap here"));
            screen->answerShareSheet(std::nullopt, false);
            settle();
        }
        // Both entries being (0, 0) means each tip was removed before any tweet or sheet went out.
        EXPECT_EQ(outWhenHidden, (QList<std::pair<qsizetype, qsizetype>> {{0, 0}, {0, 0}}))
            << "each tip went before anything was published";
    }
}

TEST_F(PublicationFlowTest, WithoutADirectPublicationTheShareSheetTakesThePicture)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString errorNotes; // of the error report, none when empty
        bool tweetErrorEvent = false;
        qsizetype tweetsTried = 0;
    };
    // Five ways the direct path is refused or fails. Only a missing function and a failed tweet
    // are reported as errors, and only the failed tweet counts a tweet attempt. The string "true"
    // is not taken as a Boolean answer.
    const QList<Case> cases {
        {"the check answers false", [&] { availability(false); }, {}, false, 0},
        {"the check fails", [] { /* no such function */ }, "Publication availability remote function", false,
         0},
        {"the check answers no Boolean", [&] { availability(QStringLiteral("true")); }, {}, false, 0},
        {"direct publication switched off",
         [&] {
             availability(true);
             env->service->set("isPublishMediaDirectPublicationEnabled", "false");
         },
         {},
         false,
         0},
        {"the tweet fails",
         [&] {
             availability(true);
             sandbox->faults().add(sandbox::FaultRule::always(
                 "^/1.1/statuses/update.json$", sandbox::Fault::error(403, 187, "Status is a duplicate.")));
         },
         "Direct publication", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh functions and a fresh environment for each case, so an answer or switch set by the
        // previous case does not carry over.
        functions = std::make_shared<platform::EmbeddedRemoteFunctions>();
        platform::RemoteFunctions::install(functions);
        env.reset(); // the old one puts back what it replaced
        env = std::make_unique<test::PublicationEnvironment>();
        env->fetched();
        // Clears the log and faults left by the previous case, so tweets() and the fault rule
        // cover this case only.
        sandbox->log().clear();
        sandbox->faults().clear();
        c.arrange();
        twitterScreen();
        const qint32 positiveActions = StatisticsHelper::positiveUserActionsCount();
        const QString text = screen->publicationViews.messageView->text;

        const auto outcome = publish();
        ASSERT_TRUE(sheetShown());
        // The publication stays in the sharing state while the sheet is open.
        EXPECT_EQ(screen->publicationState(), State::sharing);
        ASSERT_EQ(screen->sheets.size(), 1);
        const ShareSheetRequest &sheet = screen->sheets.first();
        EXPECT_EQ(sheet.text, text);
        EXPECT_TRUE(sheet.image);
        EXPECT_FALSE(sheet.videoURL);
        // The sheet excludes 18 activity types, and Twitter is not one of them, so the user can
        // still post there.
        EXPECT_EQ(sheet.excludedActivityTypes.size(), 18);
        EXPECT_FALSE(sheet.excludedActivityTypes.contains(activity_type::postToTwitter));
        ASSERT_EQ(TipManager::visibleTips().size(), 1);
        // Only the publication's own tip, pointing the user to save the picture and post it by
        // hand.
        EXPECT_EQ(TipManager::visibleTips().first()->text(),
                  "Tweeting from the app is not available right now: save your picture here, then post it on "
                  "Twitter.");
        EXPECT_EQ(tweets(), c.tweetsTried);
        // The bar keeps creeping while the user shares.
        EXPECT_GT(screen->publishMediaProperties.publishProgressPercentage, 0);

        const auto errors = events("e_error");
        if (c.errorNotes.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors.first().parameters.value("Notes"), c.errorNotes);
            EXPECT_EQ(errors.first().parameters.value("Source"), "wordCloud");
            EXPECT_EQ(errors.first().parameters.value("Is managed"), "Yes");
        }
        // The tweet error event is logged only when a tweet was tried and failed.
        EXPECT_EQ(events("e_wordCloudTweet").size(), c.tweetErrorEvent ? 1 : 0);

        // Shared to Twitter: published, not directly, and sent to that application.
        screen->answerShareSheet(activity_type::postToTwitter, true);
        EXPECT_TRUE(TipManager::visibleTips().isEmpty());
        ASSERT_TRUE(spin([&] { return outcome->calls > 0; }));
        EXPECT_TRUE(outcome->success);
        // Completing the sheet dismisses it once.
        EXPECT_EQ(screen->dismissals, 1);
        const QVariantMap shared {{"Type", "Photo"},  {"Direct", "No"},
                                  {"Message", "Yes"}, {"Velmorant hashtag", "Yes"},
                                  {"Url", "No"},      {"Tags", "Yes"}};
        const auto published = events("a_wordCloudPublished");
        ASSERT_EQ(published.size(), 1);
        EXPECT_EQ(own(published.first()), shared);
        const auto sent = events("a_wordCloudSentToApplication");
        ASSERT_EQ(sent.size(), 1);
        // The sent-to-application event carries the same parameters as the published one, plus the
        // activity type as Application.
        QVariantMap withApplication = shared;
        withApplication.insert("Application", activity_type::postToTwitter);
        EXPECT_EQ(own(sent.first()), withApplication);
        EXPECT_EQ(StatisticsHelper::positiveUserActionsCount(), positiveActions + 1);
        expectViewsReady();
    }
}

TEST_F(PublicationFlowTest, AShareSheetLeftWithoutSharingEndsWithoutSuccess)
{
    availability(false);
    twitterScreen();
    // Availability is false, so the publication goes to the share sheet.
    const auto outcome = publish();
    ASSERT_TRUE(sheetShown());
    screen->answerShareSheet(std::nullopt, false);
    // Closing the sheet without an activity ends the publication once, without success, and logs
    // and dismisses nothing.
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    EXPECT_TRUE(events("e_error").isEmpty());
    EXPECT_TRUE(events("a_wordCloudPublished").isEmpty());
    EXPECT_TRUE(events("a_wordCloudSentToApplication").isEmpty());
    EXPECT_TRUE(screen->errorAlerts.isEmpty());
    EXPECT_EQ(screen->dismissals, 0);
    expectViewsReady();

    // An activity that fails: reported as unmanaged, shown as the publication's error; the screen's
    // completion does not hear of it.
    const auto failing = publish();
    ASSERT_TRUE(sheetShown());
    const platform::Error error {"com.example.share", 7, "The note could not be saved.", {}};
    screen->answerShareSheet(activity_type::mail, false, error);
    // A failed activity does not call the completion, but it is logged as an unmanaged error with
    // "Activity " plus the type and no Source, and shown as an alert sourced "wordCloud.tweet".
    EXPECT_EQ(failing->calls, 0);
    const auto errors = events("e_error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().parameters.value("Notes"), "Activity " + activity_type::mail);
    EXPECT_EQ(errors.first().parameters.value("Is managed"), "No");
    EXPECT_FALSE(errors.first().parameters.contains("Source"));
    ASSERT_EQ(screen->errorAlerts.size(), 1);
    EXPECT_EQ(screen->errorAlerts.first().source, "wordCloud.tweet");
    EXPECT_EQ(screen->errorAlerts.first().title, "Your picture could not be published");
    EXPECT_EQ(screen->errorAlerts.first().error.code, 7);
    expectViewsReady();

    // Without an event name there is no alert.
    screen->publishMediaProperties.eventName.reset();
    publish();
    ASSERT_TRUE(sheetShown());
    screen->answerShareSheet(activity_type::mail, false, error);
    // No new alert after the event name is cleared; the count stays at the earlier 1.
    EXPECT_EQ(screen->errorAlerts.size(), 1);
}

TEST_F(PublicationFlowTest, TheFallbackIsTheAppsSheetWhereThePictureCanStillBeSaved)
{
    // Installs the kept sheet and saves the previous one, restored at the end of the test.
    auto sheet = std::make_shared<KeptPublicationShareSheet>();
    const auto previous = ShareActivitySheet::install(sheet);
    auto controller = test::screen(QStringLiteral("WordCloud"));
    SheetLeavingScreen leaving(controller);
    bool succeeded = false;
    // Asks for the sheet with a text, an image and no video, and records the success its
    // completion reports.
    leaving.showActivityViewController(QStringLiteral("My fans"),
                                       platform::Image(QImage(40, 30, QImage::Format_RGB32)), std::nullopt,
                                       QStringList {activity_type::postToTwitter},
                                       [&](bool success, platform::OptionalError) { succeeded = success; });
    ASSERT_TRUE(spin([&] { return !sheet->requests.isEmpty(); }));
    EXPECT_EQ(sheet->presenter, controller);
    // The sheet is anchored to the whole controller view.
    EXPECT_EQ(sheet->sourceRect, controller->view()->bounds());
    const ShareSheetRequest &request = sheet->requests.first();
    EXPECT_EQ(request.text, QStringLiteral("My fans"));
    EXPECT_TRUE(request.image);
    EXPECT_EQ(request.excludedActivityTypes.size(), 18);
    // For this request the desktop sheet offers nothing but saving to a file.
    EXPECT_EQ(DesktopShareSheet::offeredActivityTypes(request), QStringList {activity_type::saveToFile});

    // Ends the kept sheet directly as a completed save, which reaches the completion as success.
    std::exchange(sheet->pending, nullptr)(activity_type::saveToFile, true, std::nullopt);
    EXPECT_TRUE(succeeded);
    ShareActivitySheet::install(previous);
}

TEST_F(PublicationFlowTest, OtherNetworksGoStraightToTheShareSheet)
{
    // The check would allow a direct tweet, yet these networks never make one (tweets() stays 0
    // below).
    availability(true);
    const qint32 positiveActions = StatisticsHelper::positiveUserActionsCount();
    for (Platform network : {Platform::facebook, Platform::instagram}) {
        SCOPED_TRACE(platformDisplayName(network).toStdString());
        env->analytics.usage().clear();
        screen = env->screen(network);
        screen->publicationViews.messageView->text = QStringLiteral("Not for this network");

        ASSERT_TRUE(screen->publish());
        // No progress runs for these networks, so the button stays enabled.
        EXPECT_TRUE(screen->publicationViews.publishButton->isEnabled); // no progress for these
        ASSERT_TRUE(sheetShown());
        const ShareSheetRequest &sheet = screen->sheets.first();
        // The sheet carries no text, so the message view's text is dropped.
        EXPECT_FALSE(sheet.text);
        EXPECT_TRUE(sheet.image);
        EXPECT_EQ(sheet.excludedActivityTypes.size(), 18);
        EXPECT_FALSE(sheet.excludedActivityTypes.contains(activity_type::postToFacebook));
        // Here Twitter is excluded and Facebook is not, the reverse of the Twitter screen's sheet.
        EXPECT_TRUE(sheet.excludedActivityTypes.contains(activity_type::postToTwitter));

        screen->answerShareSheet(activity_type::postToFacebook, true);
        settle();
        // Only a sent-to-application event, with just Type and Application; no published event.
        EXPECT_TRUE(events("a_wordCloudPublished").isEmpty());
        const auto sent = events("a_wordCloudSentToApplication");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(own(sent.first()),
                  (QVariantMap {{"Type", "Photo"}, {"Application", activity_type::postToFacebook}}));
        // publish() had no completion, so the screen shows the alert.
        EXPECT_EQ(screen->doneAlerts, QStringList {"Your picture is published!"});
    }
    EXPECT_EQ(tweets(), 0);
    // Sharing to these networks adds no positive user action.
    EXPECT_EQ(StatisticsHelper::positiveUserActionsCount(), positiveActions);

    // No network: nothing at all.
    screen = env->screen(Platform::none);
    // With no network, publish is refused and the state never leaves idle.
    EXPECT_FALSE(screen->publish());
    EXPECT_EQ(screen->publicationState(), State::idle);
}

TEST_F(PublicationFlowTest, WithoutMediaAPublicationEndsAtOnce)
{
    availability(true);
    screen = env->screen(Platform::twitter, false);
    const auto outcome = publish();
    // Without a photo the completion runs at once with failure, before any sheet, tweet or event.
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(screen->sheets.isEmpty());
    EXPECT_TRUE(env->analytics.usage().events().isEmpty());
    expectViewsReady();
    // Ten more virtual seconds bring no late sheet or tweet.
    clock->settle(std::chrono::seconds(10));
    EXPECT_TRUE(screen->sheets.isEmpty());
    EXPECT_EQ(tweets(), 0);
}

TEST_F(PublicationFlowTest, APublishWhileOneRunsIsIgnored)
{
    availability(false);
    twitterScreen();
    const auto first = publish();
    auto second = std::make_shared<Outcome>();
    // A second publish is refused while the check runs, and again at 1080 while the sheet is open;
    // its completion never runs.
    EXPECT_FALSE(screen->publish([second](bool) { ++second->calls; }));
    ASSERT_TRUE(sheetShown());
    EXPECT_FALSE(screen->publish([second](bool) { ++second->calls; }));
    screen->answerShareSheet(activity_type::postToTwitter, true);
    ASSERT_TRUE(spin([&] { return first->calls > 0; }));
    clock->settle(std::chrono::seconds(10));
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(screen->sheets.size(), 1);
    // Once the first publication has ended, publish is accepted again.
    EXPECT_TRUE(screen->publish()); // once it has ended, the next one starts
}

TEST_F(PublicationFlowTest, OnlyASelectedVideoTypeWaitsForTheVideo)
{
    availability(false);
    struct Case
    {
        const char *name;
        QList<MediaType> types;
        std::optional<int> segment; // none: the screen has no type control
        bool waits;
    };
    const QList<Case> cases {
        {"photos only, no type control", {MediaType::photo}, std::nullopt, false},
        {"the photo segment", {MediaType::photo, MediaType::video}, 0, false},
        {"the video segment", {MediaType::photo, MediaType::video}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen = env->screen(Platform::twitter);
        screen->publishMediaProperties.mediaTypes = c.types;
        // Segment 0 picks the photo and segment 1 the video; with the control removed, the type is
        // not chosen by segment.
        if (c.segment)
            screen->publicationViews.typeSegmentedControl->selectedSegment = *c.segment;
        else
            screen->publicationViews.typeSegmentedControl.reset();
        // Row 3 becomes the video to publish, but only when the video type is selected.
        screen->publicationViews.variantCollectionView->firstSelectedRow = 3;
        ASSERT_TRUE(screen->publish());
        if (c.waits) {
            EXPECT_EQ(screen->publicationState(), State::waitingForVideo);
            EXPECT_EQ(screen->publishMediaProperties.videoToPublish, 3);
            // While waiting for the video the bar steps every 0.3 s, against 0.075 s for a photo
            // (checked at 1138).
            EXPECT_DOUBLE_EQ(screen->publishMediaProperties.publishProgressInterval, 0.3);
            continue;
        }
        // -1 means no video to publish; the photo goes to the share sheet at once.
        EXPECT_EQ(screen->publishMediaProperties.videoToPublish, -1);
        ASSERT_TRUE(sheetShown());
        screen->answerShareSheet(std::nullopt, false);
        EXPECT_EQ(screen->publicationState(), State::idle);
    }
}

TEST_F(PublicationFlowTest, TheBarCreepsToEightyInSixSecondsThenFillsAndEmpties)
{
    availability(true);
    twitterScreen();
    screen->barMoves.clear();
    const platform::Duration start = clock->monotonicNow();
    const auto outcome = publish();
    // The tweet's answer needs the event loop; the clock alone moves the bar.
    clock->advance(std::chrono::seconds(7));
    ASSERT_EQ(outcome->calls, 0);
    EXPECT_EQ(screen->publishMediaProperties.publishProgressInterval, 0.075);

    auto moves = screen->barMoves;
    ASSERT_EQ(moves.size(), 81); // emptied as the views are disabled, then 80 steps
    EXPECT_EQ(moves.first().width, 0);
    for (int percent = 1; percent <= 80; ++percent) {
        const auto &move = moves[percent];
        SCOPED_TRACE(percent);
        // Step n starts 75 × (n − 1) ms after publish, so the first step starts at once; its width
        // is 2 points per percent of the 200-point button.
        EXPECT_EQ(move.at - start, std::chrono::milliseconds(75 * (percent - 1)));
        EXPECT_DOUBLE_EQ(move.width, 2.0 * percent); // of the loading button's 200 points
        EXPECT_EQ(move.duration, std::chrono::milliseconds(75));
    }
    // The last step starts at 79 × 75 = 5925 ms and ends at 6000 ms.
    EXPECT_EQ(moves.last().at + moves.last().duration - start, std::chrono::seconds(6));
    // The bar holds at 80 % while the tweet is still pending.
    EXPECT_EQ(screen->publishMediaProperties.publishProgressPercentage, 80);

    // The tweet lands: 0.2 s to fill the last 20 %, and the end of the publication empties the bar.
    screen->barMoves.clear();
    ASSERT_TRUE(spin([&] { return outcome->calls > 0; }));
    EXPECT_TRUE(outcome->success);
    moves = screen->barMoves;
    // Two moves: a fill to 200 points over 200 ms, then an instant empty to 0 as the publication
    // ends.
    ASSERT_EQ(moves.size(), 2);
    EXPECT_DOUBLE_EQ(moves[0].width, 200);
    EXPECT_EQ(moves[0].duration, std::chrono::milliseconds(200));
    EXPECT_EQ(moves[1].width, 0);
    EXPECT_EQ(moves[1].duration, platform::Duration::zero());
    clock->advance(std::chrono::seconds(1));
    // No further move follows when the fill's time is up.
    EXPECT_EQ(screen->barMoves.size(), 2); // the fill's end finds the bar empty already
    EXPECT_EQ(screen->publishMediaProperties.publishProgressPercentage, 0);
}

} // namespace

TEST(PublicationVideoPreview, ThePublishButtonIsReadyOnlyOnceBothPartsOfThePreviewAreThere)
{
    test::ScopedVirtualClock clock;
    test::PublicationEnvironment env;
    env.fetched();
    const std::unique_ptr<test::PublishingScreen> screen = env.screen(Platform::twitter, false);
    const PublicationViews &views = screen->publicationViews;
    // A progress of 30 disables the button and starts the indicator.
    screen->setPublishProgressPercentage(30);
    ASSERT_FALSE(views.publishButton->isEnabled);
    ASSERT_TRUE(views.publishButtonActivityIndicatorView->isAnimating);

    const QUrl cut = QUrl::fromLocalFile(QStringLiteral("/tmp/preview.mp4"));
    QWidget layer;
    const std::function<QWidget *()> animation = [&layer] {
        return &layer;
    };
    // The three incomplete previews: neither part, only the video file, and only the animation
    // layer.
    const struct
    {
        std::optional<QUrl> asset;
        std::function<QWidget *()> layer;
    } halves[] = {{std::nullopt, {}}, {cut, {}}, {std::nullopt, animation}};
    // None of the halves enables the button or resets the progress of 30.
    for (const auto &half : halves) {
        screen->enablePublishButton(half.asset, half.layer);
        EXPECT_FALSE(views.publishButton->isEnabled);
        EXPECT_TRUE(views.publishButtonActivityIndicatorView->isAnimating);
        EXPECT_EQ(screen->publishMediaProperties.publishProgressPercentage, 30);
    }

    // With both parts the button is enabled, the indicator stops, and the progress and loading
    // view return to 0.
    screen->enablePublishButton(cut, animation);
    EXPECT_TRUE(views.publishButton->isEnabled);
    EXPECT_FALSE(views.publishButtonActivityIndicatorView->isAnimating);
    EXPECT_EQ(screen->publishMediaProperties.publishProgressPercentage, 0);
    EXPECT_EQ(views.publishButtonLoadingView->width, 0);
}
