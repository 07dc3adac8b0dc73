/*
 * Tests for the share-app pop-up and the desktop share sheet, run on the growth fixture with a
 * settling clock, recorded analytics, a recording URL opener and a share sheet that records its
 * requests. Most tests open the pop-up through showPopup, which counts dismissions. They then
 * drive taps and typing and check the text, pixels of the layout, the logged events and what stays
 * displayed. Publishing is completed through finish(): success leads to a done alert, and failure
 * hands the same text to the share sheet. The desktop-sheet tests install GrowthServices holding a
 * DesktopShareSheet with a FixedPathChooser, then put the previous services back at their end.
 */
#include "growth_fixture.h"
#include "platform/qtuikit/test_driver.h"
#include "shell/catalogue/app_manager.h"
#include "shell/growth/share_app_view_controller.h"
#include "support/gallery.h"
#include "support/http_test_server.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/share/desktop_share_sheet.h"
#include "ui_kit/share/share_dialog_view_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;

// The link each test's pop-up shares unless the test sets shareAppURL again; an empty message
// posts this alone.
const QString kUrl = QStringLiteral("https://example.com/app");

class ShareAppTest : public test::GrowthTest
{
protected:
    // Every test starts with the root shown and shareAppURL set to kUrl; the device test rebuilds
    // the window and calls showRoot again for each profile.
    ShareAppTest()
    {
        showRoot();
        set(QStringLiteral("shareAppURL"), kUrl);
    }

    /// Shows the pop-up with a dismission handler that counts.
    std::shared_ptr<ShareAppViewController> showPopup()
    {
        // show returns whether the pop-up appeared, and the handler counts each time the pop-up's
        // end runs, so tests can check when it ran.
        auto popup = ShareAppViewController::instantiate();
        EXPECT_TRUE(popup->show([this] { ++dismissions; }));
        // Settling lets the presentation's timed steps end before the caller reads frames or taps
        // buttons.
        clock->settle();
        return popup;
    }
    // Null unless the displayed pop-up is an AlertViewControllerSwift, so ASSERT_TRUE(alert())
    // checks that the done alert is what is on show.
    std::shared_ptr<AlertViewControllerSwift> alert() const
    {
        return std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    }

    // A new fixture is built for each test, so the count starts at 0 each time.
    int dismissions = 0;
};

// The rows agree with a rule that the text's length, minus the replaced length, plus the
// replacement's length may be at most 250. For example, 250 - 5 + 5 = 250 is allowed, 250 - 5 + 6
// = 251 is refused, 200 + 51 = 251 is refused, and a range of 2 + 5 past a 3-character text is
// refused. The second half checks the same limit through the live text view.
TEST_F(ShareAppTest, TheMessageKeepsTo250Characters)
{
    const QString full(250, u'x');
    struct Row
    {
        const char *what;
        QString text;
        // start and length give the range being replaced; a length of 0 is a plain insertion at
        // start.
        qsizetype start, length;
        QString replacement;
        bool allowed;
    };
    const Row rows[] = {
        {"typing into 249", QString(249, u'x'), 249, 0, QStringLiteral("y"), true},
        {"typing into 250", full, 250, 0, QStringLiteral("y"), false},
        {"replacing a selection by as much", full, 10, 5, QStringLiteral("abcde"), true},
        {"replacing a selection by more", full, 10, 5, QStringLiteral("abcdef"), false},
        {"pasting past the limit", QString(200, u'x'), 0, 0, QString(51, u'p'), false},
        {"deleting from 250", full, 0, 250, QString(), true},
        {"a range beyond the text", QStringLiteral("abc"), 2, 5, QString(), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ShareAppViewController::shouldChangeText(row.text, row.start, row.length, row.replacement),
                  row.allowed)
            << row.what;

    // The text view asks for every edit the user makes, typed or pasted.
    auto popup = showPopup();
    uik::UITextView *view = popup->messageTextView();
    view->setText(QString(249, u'x'));
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange(uik::TextRange {249, 0});
    // The 'y' takes the text from 249 to 250 characters, which the limit allows.
    EXPECT_TRUE(uik::drive::typeText(*view, QStringLiteral("y")));
    // The 'z' would make 251, so the view refuses it; typeText still reports true, and the refusal
    // shows only in the text compared next.
    EXPECT_TRUE(uik::drive::typeText(*view, QStringLiteral("z")));
    EXPECT_EQ(view->text(), QString(249, u'x') + u'y');
    view->editor()->selectAll();
    // Replacing all 250 characters with 300 would leave 300, over the limit, so the paste is
    // refused.
    view->editor()->insertPlainText(QString(300, u'q'));
    EXPECT_EQ(view->text().size(), 250);
    // The editor widget and the view's text must agree, so the refused paste is not left in the
    // underlying editor either.
    EXPECT_EQ(view->editor()->toPlainText(), view->text()) << "a refused paste leaves the text as it was";
}

TEST_F(ShareAppTest, TheKeyboardToolbarShowsWhileTheMessageIsEditedAndItsDoneEndsTheEditing)
{
    auto popup = showPopup();
    test::expectTheKeyboardBarWhileEditing(*popup->messageTextView());
}

TEST_F(ShareAppTest, FillsTheMessageAndFallsBackToTheStoreLink)
{
    test::ScopedLocalization texts(
        {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"),
          QJsonObject {{"ShareApp.Message", "Try %appName@"},
                       {"ShareApp.Message.Twitter", "Try %appName@ %hashtag@ %url@"},
                       {"ShareApp.PublishButton.Twitter", "Tweet it"}}}});
    set(QStringLiteral("shareAppURL"), QStringLiteral("line\\nbreak"));
    auto popup = showPopup();
    // The Twitter template is used, not the plain one: the app name, the hashtag and then the link
    // are filled in.
    EXPECT_EQ(popup->messageTextView()->text(),
              QStringLiteral("Try %1 #corvanthes line\nbreak")
                  .arg(GrowthServices::shared().catalogue->currentApp()->localizedName()));
    EXPECT_EQ(popup->publishButton()->titleForState(uik::UIControl::normal), QStringLiteral("Tweet it"));
    EXPECT_FALSE(popup->moreOptionsButton()->isHidden());
    EXPECT_EQ(popup->getViewEventName(), QStringLiteral("shareApp"));
    // With a null bar button item the automatic showing reports false.
    EXPECT_FALSE(ShareAppViewController::showAutomaticallyWithBarButtonItem(nullptr));

    set(QStringLiteral("shareAppURL"), QString());
    // With shareAppURL empty, the share link falls back to the current app's store link.
    EXPECT_EQ(ShareAppViewController::shareURL(),
              GrowthServices::shared().catalogue->currentApp()->appStoreUrlString());
}

TEST_F(ShareAppTest, TheMessageIsDarkOnItsLightBubble)
{
    auto popup = showPopup();
    popup->messageTextView()->setText(QStringLiteral("Enjoying Velmorant? Tell your followers!"));
    uik::UIView *bubble = popup->messageContentView();
    ASSERT_FALSE(bubble->isHidden());
    // value() is the HSV value from 0 to 255, so above 200 is light and below 100 is dark.
    const QImage shot = bubble->grab().toImage();
    // The bubble is light; its text is the dark ink on it.
    EXPECT_GT(shot.pixelColor(shot.width() / 2, shot.height() - 8).value(), 200);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).value() < 100)
                ++ink;
    // More than 200 dark pixels are needed, which ordinary text fills easily and an empty bubble
    // does not.
    EXPECT_GT(ink, 200) << "no dark text on the bubble";
    test::writeGalleryShot(*popup->view(), QStringLiteral("share_app_popup"));
}

TEST_F(ShareAppTest, TheMessageKeepsAnInsetFromBothSidesOfItsBox)
{
    auto popup = showPopup();
    popup->messageTextView()->setText(
        QStringLiteral("Enjoying Velmorant? Tell your followers! Wrapping words fill every line of the box "
                       "from its left side to its right side"));
    const QImage shot = popup->messageContentView()->grab().toImage();
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (const QColor seen = shot.pixelColor(x, y); seen.alpha() == 255 && seen.value() < 100)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // The box, where the bubble's picture turns opaque on the first line of text, above the arrow.
    const int row = ink.top() + 2;
    // The box begins where the picture is at least half opaque; each scan walks in from one side
    // until it meets it.
    const auto inBox = [&](int x) { return shot.pixelColor(x, row).alpha() >= 128; };
    int left = 0;
    while (left < shot.width() && !inBox(left))
        ++left;
    int right = shot.width() - 1;
    while (right > 0 && !inBox(right))
        --right;
    ASSERT_LT(left, right);
    // At least 8 pixels must separate the leftmost ink from the box's left edge; the next line
    // checks the same on the right.
    EXPECT_GE(ink.left() - left, 8) << "text at " << ink.left() << ", box from " << left;
    EXPECT_GE(right - ink.right(), 8) << "text to " << ink.right() << ", box to " << right;
}

// The panel holds the pop-up's whole content on every device: "More options" keeps the panel's inset from
// its bottom edge.
TEST_F(ShareAppTest, MoreOptionsKeepsThePanelsInsetFromItsBottomOnPhoneAndTablet)
{
    const std::pair<const char *, uik::DeviceProfile> devices[]
        = {{"phone", uik::DeviceProfile::phone()}, {"tablet", uik::DeviceProfile::pad()}};
    for (const auto &[name, device] : devices) {
        SCOPED_TRACE(name);
        uik::UIDevice::setProfile(device);
        // A new window and root are made after each profile is set, so each device's pop-up is
        // laid out for that device.
        window = std::make_unique<uik::UIWindow>();
        showRoot();
        auto popup = showPopup();
        waitForPopUpEntrance();
        const uik::UIView &panel = *popup->view();
        const QRectF more = popup->moreOptionsButton()->frame();
        const QRectF title = popup->titleLabel()->frame();
        // The title's frame must be at least as tall as its text needs at its width; 1000 is only
        // a height large enough not to limit the fit.
        EXPECT_GE(title.height(), popup->titleLabel()->sizeThatFits(QSizeF(title.width(), 1000)).height());
        // Exactly 16 points must lie between the bottom of "More options" and the bottom of the
        // panel.
        EXPECT_EQ(panel.bounds().height() - more.bottom(), 16)
            << "panel " << panel.bounds().height() << ", button to " << more.bottom();
        // The pop-up is closed and settled, so the next device's showPopup does not meet this one
        // still on display.
        popup->dismiss();
        clock->settle();
    }
}

// A click anywhere in the message's white bubble, from its arrow to its edges, is a click on the text: the
// letter typed next lands at the place nearest to it.
TEST_F(ShareAppTest, AClickAnywhereInTheMessagesBubbleEditsTheTextAtTheNearestPlace)
{
    auto popup = showPopup();
    // The pop-up's window is made active first, so the clicks and the typing after them go to it.
    QApplication::setActiveWindow(popup->view()->window());
    uik::UITextView &message = *popup->messageTextView();
    uik::UIView &bubble = *popup->messageContentView();
    test::expectClicksEditAtTheNearestPlace(message, bubble, test::threeLines,
                                            test::clicksAroundThreeLines(bubble, message, 14, 5));
}

TEST_F(ShareAppTest, ASuccessfulTweetEndsInTheDoneAlert)
{
    auto popup = showPopup();
    popup->messageTextView()->setText(QString());
    uik::drive::tap(*popup->publishButton());
    // An empty message posts the share link alone, as the single item in the list of posts.
    EXPECT_EQ(posted, (QStringList {kUrl})) << "an empty message posts the share URL alone";
    // While the post is out, the button is disabled and its spinner runs, so a second tap cannot
    // post twice.
    EXPECT_FALSE(popup->publishButton()->isControlEnabled());
    EXPECT_TRUE(popup->publishButtonActivityIndicatorView()->isAnimating());
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_shareAppPublishButton")).size(), 1);

    finish();
    clock->settle();
    ASSERT_TRUE(alert());
    // On success the dismission handler goes to the done alert, so it runs only when the alert's
    // action is taken.
    EXPECT_EQ(dismissions, 0) << "the handler moved to the alert";
    alert()->doAction();
    clock->settle();
    EXPECT_EQ(dismissions, 1);
    EXPECT_FALSE(displayed());
}

TEST_F(ShareAppTest, AFailedTweetGoesToTheShareSheetWithTheSameText)
{
    auto popup = showPopup();
    const QString message = popup->messageTextView()->text();
    uik::drive::tap(*popup->publishButton());
    // The usage log is cleared after the tap, so eventNames lists only what the failure logs:
    // e_error, then e_shareApp.
    analytics.usage().clear();
    finish(platform::Error {QStringLiteral("TwitterAPIErrorDomain"), 187, QStringLiteral("Duplicate"), {}});
    ASSERT_EQ(shareSheet->requests.size(), 1);
    EXPECT_EQ(shareSheet->requests.first().text, message);
    EXPECT_EQ(shareSheet->requests.first().excluded, ShareAppViewController::excludedActivityTypes());
    EXPECT_EQ(eventNames(), (QStringList {"e_error", "e_shareApp"}));
    // The button stays disabled for as long as the share sheet is open.
    EXPECT_FALSE(popup->publishButton()->isControlEnabled()) << "disabled until the sheet ends";

    // Cancelled: back to idle.
    shareSheet->complete(std::nullopt, false);
    EXPECT_TRUE(popup->publishButton()->isControlEnabled());
    EXPECT_FALSE(popup->publishButtonActivityIndicatorView()->isAnimating());
    EXPECT_EQ(displayed(), popup);

    // More options, saved: logged with the way of sharing, and the pop-up closes.
    uik::drive::tap(*popup->moreOptionsButton());
    ASSERT_EQ(shareSheet->requests.size(), 2);
    // A completed save is logged under "Application" with its activity type, and the pop-up then
    // closes, running the handler once.
    shareSheet->complete(ShareActivityType::saveToFile, true);
    clock->settle();
    const auto sent = analytics.usage().eventsNamed(QStringLiteral("a_shareAppSentToApplication"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().parameters.value("Application"), ShareActivityType::saveToFile);
    EXPECT_FALSE(displayed());
    EXPECT_EQ(dismissions, 1);
}

TEST_F(ShareAppTest, TheBarButtonLogsAndShowsThePopUp)
{
    bool handled = false;
    ShellHooks hooks;
    installGrowthHooks(hooks);
    // The source "fans" is built into the event's name, giving a_fansShareAppButton.
    auto item = hooks.shareAppBarAction([&] { handled = true; }, QStringLiteral("fans"));
    ASSERT_TRUE(item);
    placeOnBar({item});
    uik::drive::tap(*item);
    EXPECT_TRUE(handled);
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_fansShareAppButton")).size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareAppViewController>(displayed()));
}

// ---- The desktop's share sheet

class FixedPathChooser final : public SavePathChooser
{
public:
    // The path is handed back at once; an empty optional acts as a cancelled file dialog, which
    // reports neither completion nor an error.
    void choosePath(const QString &, Completion completion) override { completion(path); }
    std::optional<QString> path;
};

TEST_F(ShareAppTest, TheDesktopSheetOffersCopySaveAndMailForTheMessage)
{
    auto chooser = std::make_shared<FixedPathChooser>();
    DesktopShareSheet sheet(chooser);
    auto root = std::dynamic_pointer_cast<uik::UIViewController>(window->rootViewController());
    struct Outcome
    {
        std::optional<QString> type;
        bool completed = false;
        platform::OptionalError error;
    };
    QList<Outcome> outcomes;
    // Presents a new sheet on the root, settles, and returns the dialog, or null if something else
    // was presented; each choice closes the dialog, so every step opens a new one.
    const auto open = [&] {
        sheet.share(root, {},
                    ShareSheetRequest {QStringLiteral("Hello & welcome"), std::nullopt, std::nullopt,
                                       ShareAppViewController::excludedActivityTypes()},
                    [&](std::optional<QString> type, bool completed, platform::OptionalError error) {
                        outcomes.append({type, completed, error});
                    });
        clock->settle();
        return std::dynamic_pointer_cast<ShareDialogViewController>(root->presentedViewController());
    };

    // Mail is offered only when a program opens mailto links, so the scheme is installed before
    // the first open.
    opener->installedSchemes.insert(QStringLiteral("mailto"));
    auto dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->activityTypes(), (QStringList {ShareActivityType::copyToPasteboard,
                                                     ShareActivityType::saveToFile, ShareActivityType::mail}));
    // The message with its link goes to the clipboard, for any other program to take.
    uik::drive::tap(*dialog->button(ShareActivityType::copyToPasteboard));
    clock->settle();
    ASSERT_TRUE(QApplication::clipboard()->mimeData());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello & welcome"));
    EXPECT_FALSE(root->presentedViewController());
    dialog = open();

    chooser->path = test::testHome() + QStringLiteral("/message.txt");
    uik::drive::tap(*dialog->button(ShareActivityType::saveToFile));
    clock->settle();
    EXPECT_FALSE(root->presentedViewController());
    // The file is written in the background, so the test waits for the save's outcome before
    // reading the file.
    ASSERT_TRUE(test::processEventsUntil([&] { return outcomes.size() == 2; }))
        << "written in the background";
    QFile saved(*chooser->path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("Hello & welcome"));

    dialog = open();
    uik::drive::tap(*dialog->button(ShareActivityType::mail));
    clock->settle();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first().scheme(), QStringLiteral("mailto"));
    // The decoded query keeps the ampersand inside the body, so the message is not cut off at the
    // '&'.
    EXPECT_EQ(opener->opened.first().query(QUrl::FullyDecoded), QStringLiteral("body=Hello & welcome"));

    chooser->path.reset();
    dialog = open();
    uik::drive::tap(*dialog->button(ShareActivityType::saveToFile)); // the file dialog cancelled
    clock->settle();
    dialog = open();
    uik::drive::tap(*dialog->button(std::nullopt));
    clock->settle();
    chooser->path = test::testHome() + QStringLiteral("/no/such/folder/message.txt");
    dialog = open();
    uik::drive::tap(*dialog->button(ShareActivityType::saveToFile));
    clock->settle();
    // The wait's result is not asserted here; the size check after it reports a shortfall.
    test::processEventsUntil([&] { return outcomes.size() == 6; });

    ASSERT_EQ(outcomes.size(), 6);
    EXPECT_EQ(outcomes[0].type, ShareActivityType::copyToPasteboard);
    EXPECT_TRUE(outcomes[0].completed);
    EXPECT_EQ(outcomes[1].type, ShareActivityType::saveToFile);
    EXPECT_TRUE(outcomes[1].completed);
    EXPECT_EQ(outcomes[2].type, ShareActivityType::mail);
    EXPECT_TRUE(outcomes[2].completed);
    EXPECT_EQ(outcomes[3].type, ShareActivityType::saveToFile);
    EXPECT_FALSE(outcomes[3].completed);
    EXPECT_FALSE(outcomes[3].error);
    // Tapping the button for no activity reports a null type and no completion.
    EXPECT_EQ(outcomes[4].type, std::nullopt);
    EXPECT_FALSE(outcomes[4].completed);
    EXPECT_FALSE(outcomes[5].completed);
    // Writing into a folder that does not exist ends with an error instead of a completed save.
    EXPECT_TRUE(outcomes[5].error) << "an unwritable path is reported";
}

// Where no program opens mail links, the sheet leaves mail out, as the phone's does where no mail account
// is set up: a choice that could only fail is not offered.
TEST_F(ShareAppTest, MoreOptionsOffersMailOnlyWhereAProgramOpensMailLinks)
{
    GrowthServices services = GrowthServices::shared();
    services.shareSheet = std::make_shared<DesktopShareSheet>(std::make_shared<FixedPathChooser>());
    // install returns the services in place before, which the last line puts back.
    const GrowthServices previous = GrowthServices::install(services);
    auto popup = showPopup();
    const auto sheet = [&] {
        return std::dynamic_pointer_cast<ShareDialogViewController>(popup->presentedViewController());
    };
    // false runs first because installedSchemes is only ever added to; in the other order, mailto
    // would still be installed for the no-program case.
    for (const bool mailProgram : {false, true}) {
        SCOPED_TRACE(mailProgram ? "a mail program" : "no mail program");
        if (mailProgram)
            opener->installedSchemes.insert(QStringLiteral("mailto"));
        uik::drive::tap(*popup->moreOptionsButton());
        clock->settle();
        ASSERT_TRUE(sheet());
        QStringList expected {ShareActivityType::copyToPasteboard, ShareActivityType::saveToFile};
        if (mailProgram)
            expected.append(ShareActivityType::mail);
        EXPECT_EQ(sheet()->activityTypes(), expected);
        EXPECT_EQ(static_cast<bool>(sheet()->button(ShareActivityType::mail)), mailProgram);
        uik::drive::tap(*sheet()->button(std::nullopt));
        clock->settle();
    }
    // Neither cancel opened a link, and the pop-up stays on display.
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(displayed(), popup);
    GrowthServices::install(previous);
}

TEST_F(ShareAppTest, ThePopUpsMoreOptionsOpenTheDesktopSheet)
{
    auto chooser = std::make_shared<FixedPathChooser>();
    GrowthServices services = GrowthServices::shared();
    services.shareSheet = std::make_shared<DesktopShareSheet>(chooser);
    const GrowthServices previous = GrowthServices::install(services);
    auto popup = showPopup();
    const auto sheet = [&] {
        return std::dynamic_pointer_cast<ShareDialogViewController>(popup->presentedViewController());
    };

    uik::drive::tap(*popup->moreOptionsButton());
    clock->settle();
    ASSERT_TRUE(sheet());
    uik::drive::tap(*sheet()->button(std::nullopt));
    clock->settle();
    EXPECT_FALSE(sheet());
    // Cancelling the sheet leaves the publish button enabled and the pop-up displayed.
    EXPECT_TRUE(popup->publishButton()->isControlEnabled());
    EXPECT_EQ(displayed(), popup);

    chooser->path = test::testHome() + QStringLiteral("/shared.txt");
    uik::drive::tap(*popup->moreOptionsButton());
    clock->settle();
    ASSERT_TRUE(sheet());
    uik::drive::tap(*sheet()->button(ShareActivityType::saveToFile));
    clock->settle();
    // The event is logged only once the background write ends, so the test waits for it.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return !analytics.usage().eventsNamed(QStringLiteral("a_shareAppSentToApplication")).isEmpty();
    })) << "reported once the file is written";
    // A further settle lets the dismissal that follows the event run before the pop-up is checked.
    clock->settle();
    const auto sent = analytics.usage().eventsNamed(QStringLiteral("a_shareAppSentToApplication"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().parameters.value("Application"), ShareActivityType::saveToFile);
    EXPECT_FALSE(displayed());
    EXPECT_TRUE(QFile::exists(*chooser->path));
    GrowthServices::install(previous);
}

} // namespace
} // namespace velmorant
