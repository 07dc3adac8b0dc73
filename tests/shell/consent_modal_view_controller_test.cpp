/*
 * Tests the consent dialog the shell shows before the app is used. ConsentTest registers the
 * consent scene, shows the root and pins the virtual clock to a fixed instant. Its helpers show
 * the dialog, tap accept, sign in and read raw database values as an administrator. The tests
 * cover the dialog's text, links and layout, how a link no program opens is reported, the records
 * written on acceptance, and how a backend outage while accepting or reading is shown and retried.
 * AcceptConsentTest sets VELMORANT_ACCEPT_CONSENT and checks that the terms are accepted without a
 * tap only when the Twitter REST address is on this machine.
 */
#include "app_user_fixture.h"
#include "core/utils/utils.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/shell_setup.h"
#include "shell/user/consent_modal_view_controller.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"
#include "support/title_ink.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using platform::OptionalError;
namespace uik = platform::uik;

// The window and the clock used throughout come from the fixture bases; the user fixture supplies
// the database, its administrator view and the analytics recorder.
class ConsentTest : public test::DialogsTest, public test::AppUserFixture
{
protected:
    ConsentTest()
    {
        registerConsentScene(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        showRoot();
        // A fixed now makes the stored acceptance dates predictable; the storing test reads it
        // back through nowMsecsSinceEpoch.
        clock->setNow(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
    }
    // clean() runs in the derived destructor, before either base is torn down.
    ~ConsentTest() override { clean(); }

    // The top of the modal stack; the casts below give null when another kind of dialog is on top,
    // which lets tests tell the consent dialog from an alert.
    std::shared_ptr<ModalViewController> topDialog() const
    {
        return ModalViewControllerManager::sharedInstance().top();
    }
    std::shared_ptr<ConsentModalViewController> consentDialog() const
    {
        return std::dynamic_pointer_cast<ConsentModalViewController>(topDialog());
    }
    std::shared_ptr<AlertViewController> alertDialog() const
    {
        return std::dynamic_pointer_cast<AlertViewController>(topDialog());
    }
    void showConsent()
    {
        // Each call of the completion handler counts up completions; one second on the clock lets
        // the showing, and any acceptance that needs no tap, settle.
        ConsentModalViewController::showWithCompletionHandler([this] { ++completions; });
        clock->advance(1s);
    }
    void accept()
    {
        auto dialog = consentDialog();
        ASSERT_TRUE(dialog);
        // Tap the consent button, then one second for the write and the loading alert to finish.
        uik::drive::tap(*dialog->consentButton());
        clock->advance(1s);
    }
    /// The user has a backend record loaded in this run.
    QString signIn()
    {
        // Returns the signed-in uid, or an empty string when the sign-in gave no user, which
        // callers check with isEmpty.
        std::shared_ptr<AppUser> user;
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform::none, {}, [&](std::shared_ptr<AppUser> answer, OptionalError) { user = answer; });
        clock->advance(1s);
        return user ? user->uid() : QString();
    }
    // Reads as administrator so the test sees exactly what was stored; runPending delivers the
    // single event before returning, and an unanswered read returns an invalid QVariant.
    QVariant stored(const QString &path)
    {
        QVariant value;
        administrator()->reference(path).observeSingleEvent(
            [&](platform::DataSnapshot snapshot, OptionalError) { value = snapshot.value(); });
        clock->runPending();
        return value;
    }
    // QJsonObject keeps its keys sorted, so the expected strings list keys alphabetically; a value
    // that is not a map becomes {}.
    static QString json(const QVariant &value)
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
    }

    static constexpr qint64 now = 1768478400123;
    int completions = 0;
};

TEST_F(ConsentTest, TheDialogShowsTheTextThroughTheSafeImportAndOpensOnlyWebLinksOnATap)
{
    test::ScopedRecordingUrlOpener opener;
    showConsent();
    auto dialog = consentDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->closeButton()->isHidden());
    EXPECT_FALSE(dialog->modalView()->scaleToFill());
    EXPECT_EQ(dialog->nameLabel()->text(), AppManager::shared().currentApp()->localizedName());
    EXPECT_EQ(dialog->consentButton()->titleForState(uik::UIControl::normal), "Accept and continue");

    // With openLinks and openExternalLinks both off, the browser navigates nowhere by itself, and
    // clicks reach the dialog only through anchorClicked.
    QTextBrowser *browser = dialog->textView()->browser();
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    EXPECT_EQ(browser->toPlainText(),
              "To use Velmorant, please accept the Terms of Service and the Privacy Policy.");
    QStringList links;
    // Walks every fragment of every block and records each anchor's words with its target, so both
    // the wording and the addresses are checked in order.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                links.append(it.fragment().text() + " -> " + it.fragment().charFormat().anchorHref());
        }
    }
    EXPECT_EQ(links,
              (QStringList {"Terms of Service -> " + AppManager::appTermsOfServiceURLString(),
                            "Privacy Policy -> " + AppManager::appPrivacyPolicyURLString()}));

    // A web address, a local file and a script URL are clicked; only the web address reaches the
    // opener, and no click counts as acceptance.
    emit browser->anchorClicked(QUrl(AppManager::appTermsOfServiceURLString()));
    emit browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit browser->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(AppManager::appTermsOfServiceURLString())});
    EXPECT_EQ(completions, 0);
}

TEST_F(ConsentTest, ALinkNoProgramOpensGivesItsAddressAndTheDialogStaysWithReturnAccepting)
{
    test::ScopedRecordingUrlOpener opener;
    // The recording opener now reports failure, which should bring up an alert that shows the
    // address.
    opener->opens = false;
    showConsent();
    auto dialog = consentDialog();
    ASSERT_TRUE(dialog);
    for (const QString &link : {QStringLiteral("Terms of Service"), QStringLiteral("Privacy Policy")}) {
        SCOPED_TRACE(link.toStdString());
        // A click on the link's words, where the user sees them.
        QTextBrowser *browser = dialog->textView()->browser();
        // find selects the first occurrence of the link's words, and the click goes to the middle
        // of that selection.
        const QTextCursor words = browser->document()->find(link);
        ASSERT_FALSE(words.isNull());
        QTextCursor middle(browser->document());
        middle.setPosition((words.selectionStart() + words.selectionEnd()) / 2);
        const QPointF place
            = browser->viewport()->mapTo(dialog->textView(), browser->cursorRect(middle).center());
        ASSERT_TRUE(uik::drive::drag(*dialog->textView(), QPointF(), place, 1));
        clock->advance(1s);
        ASSERT_FALSE(opener->opened.isEmpty());
        auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
        ASSERT_TRUE(alert) << "the click is not left without a sign";
        // The alert shows the failed address as display text, so the user can open it some other
        // way.
        EXPECT_EQ(alert->addressView()->text(), opener->opened.last().toDisplayString());
        // The alert's button is tapped only after its entrance has finished.
        waitForPopUpEntrance();
        ASSERT_TRUE(uik::drive::tap(*alert->button()));
        clock->advance(1s);
        EXPECT_EQ(displayed(), nullptr);
        EXPECT_EQ(consentDialog(), dialog) << "the consent is still to be given";
        // Focus must leave the browser, or Return would go to the text instead of to the dialog's
        // button.
        EXPECT_NE(window->focusWidget(), browser) << "the link clicked keeps no keys";
    }
    EXPECT_EQ(opener->opened,
              (QList<QUrl> {QUrl(AppManager::appTermsOfServiceURLString()),
                            QUrl(AppManager::appPrivacyPolicyURLString())}));
    // Return is the card's, and presses its button.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    // Return must accept the consent rather than activate a link again.
    clock->advance(1s);
    EXPECT_EQ(opener->opened.size(), 2) << "no link opened again";
    EXPECT_EQ(completions, 1);
}

TEST_F(ConsentTest, TheDialogIsLaidOutWhenItComesOnViewAndATapOnItsButtonAccepts)
{
    showConsent();
    auto dialog = consentDialog();
    ASSERT_TRUE(dialog);
    const QRectF panel = dialog->modalView()->bounds();
    // The panel is 300 by 360, and each part must be visible, non-empty and inside it.
    EXPECT_EQ(panel.size(), QSizeF(300, 360));
    for (uik::UIView *part : std::initializer_list<uik::UIView *> {
             dialog->nameAndIconView(), dialog->textView(), dialog->consentButton()}) {
        EXPECT_TRUE(part->isVisible());
        EXPECT_FALSE(part->frame().isEmpty()) << part->metaObject()->className();
        EXPECT_TRUE(panel.contains(part->frame())) << part->metaObject()->className();
    }
    EXPECT_EQ(dialog->consentButton()->frame().size(), QSizeF(260, 44));
    // The browser must fill the text view, so none of the text is clipped.
    EXPECT_EQ(dialog->textView()->browser()->size(), dialog->textView()->size()) << "the text has room";

    EXPECT_TRUE(uik::drive::tap(*dialog->consentButton()));
    clock->advance(1s);
    EXPECT_EQ(completions, 1);
    // One tap logs exactly one a_consentAcceptButton event.
    EXPECT_EQ(test::AppUserFixture::analytics.usage().eventsNamed("a_consentAcceptButton").size(), 1);
}

TEST_F(ConsentTest, ALongButtonTitleShrinksToStayInsideTheButton)
{
    // A long German title for the consent button; its drawn pixels must stay inside the button,
    // and the displayed font must be smaller than the configured one.
    test::ScopedLocalization texts(
        {QStringLiteral("de")},
        {{QStringLiteral("de"), QStringLiteral("Velmorant"),
          test::tableTexts({{"CONSENT_BUTTON",
                             "Nutzungsbedingungen und Datenschutzerklärung akzeptieren und fortfahren"}})}});
    showConsent();
    auto dialog = consentDialog();
    ASSERT_TRUE(dialog);
    uik::UIButton &button = *dialog->consentButton();
    const QRect ink = test::titleInk(button);
    ASSERT_FALSE(ink.isEmpty());
    // ink.left() > 0 and ink.right() < width - 1 leave at least one clear pixel on each side.
    EXPECT_GT(ink.left(), 0);
    EXPECT_LT(ink.right(), button.width() - 1);
    EXPECT_LT(button.displayedTitleFont().pointSize(), button.titleFont().pointSize());
}

TEST_F(ConsentTest, NothingOfTheScreenBehindShowsThroughTheDialog)
{
    uik::UIView *behind = window->rootViewController()->view();
    // The screen behind is painted white, so any white seen inside the panel would have come from
    // it.
    behind->setBackgroundColor(Qt::white);
    showConsent();
    auto dialog = consentDialog();
    ASSERT_TRUE(dialog);
    const QImage shown = behind->grab().toImage();
    // Inside the panel, left of its content, where only its ground is drawn.
    const QRectF panel = dialog->modalView()->frame();
    // Eight pixels in from the panel's left edge at its vertical centre, where black is expected.
    const QPoint ground(qRound(panel.left() + 8), qRound(panel.center().y()));
    EXPECT_EQ(QColor(shown.pixel(ground)), QColor(Qt::black));
}

TEST_F(ConsentTest, MarkupInTheTextIsShownAsWrittenAndAnEmptyAddressGivesNoLink)
{
    // The localized text carries markup, an image tag and the placeholders %1$@ and %2$@, with
    // %1$@ written twice.
    test::ScopedLocalization texts(
        {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"),
          QJsonObject {{"CONSENT_TEXT", "<img src=\"file:///etc/hosts\"><b>Read</b> %1$@ / %2$@ %1$@"},
                       {"CONSENT_TERMS_OF_SERVICE", "<i>terms</i>"},
                       {"CONSENT_PRIVACY_POLICY", "privacy"}}}});
    // The privacy address is left empty.
    const platform::AttributedString text = ConsentModalViewController::consentText(
        QStringLiteral("https://example.org/t?a=1&b=\"2\""), QString());
    // Markup is kept as plain characters, each placeholder is filled once in order, and the second
    // %1$@ stays as written.
    EXPECT_EQ(text.string(), "<img src=\"file:///etc/hosts\"><b>Read</b> <i>terms</i> / privacy %1$@");
    const auto document = text.toDocument();
    int anchors = 0;
    // Exactly one anchor is expected: the terms words, underlined in white, with the address kept
    // as given; the privacy words get no anchor because their address is empty.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor()) {
                ++anchors;
                EXPECT_EQ(it.fragment().text(), "<i>terms</i>");
                EXPECT_EQ(format.anchorHref(), "https://example.org/t?a=1&b=\"2\"");
                EXPECT_TRUE(format.fontUnderline());
                EXPECT_EQ(format.foreground().color(), QColor(Qt::white));
            }
        }
    }
    EXPECT_EQ(anchors, 1);
}

TEST_F(ConsentTest, AcceptingStoresExactlyTheUserAndTheConsentRecords)
{
    showConsent();
    // Taken before accept() advances the clock, so it is the moment of the tap that both stored
    // dates must match.
    const QString acceptedAt = QString::number(clock->nowMsecsSinceEpoch());
    accept();
    EXPECT_EQ(completions, 1);
    // No dialog is left, not even the loading alert.
    EXPECT_FALSE(topDialog()) << "the loading alert has gone";
    // Accepting turns analytics collection on.
    EXPECT_TRUE(test::AppUserFixture::analytics.measurement().isCollectionEnabled());
    EXPECT_EQ(test::AppUserFixture::analytics.usage().eventsNamed("a_consentAcceptButton").size(), 1);

    const std::shared_ptr<AppUser> user = AppUserManager::sharedInstance().loggedInUser();
    ASSERT_TRUE(user);
    // The user record holds only the acceptance date.
    EXPECT_EQ(json(stored("user/" + user->uid())).toStdString(),
              "{\"date\":" + acceptedAt.toStdString() + "}");
    const QVariantMap consents = stored("userConsent").toMap();
    ASSERT_EQ(consents.size(), 1);
    // %4 fills both date and timestamp; %1 to %3 are the app id, the app version and the uid.
    const QString expected
        = QStringLiteral("{\"appId\":\"%1\",\"appVersion\":\"%2\",\"date\":%4,"
                         "\"documentsVersion\":\"1.0.2\",\"language\":\"en\",\"timestamp\":%4,"
                         "\"uid\":\"%3\"}")
              .arg(AppManager::shared().currentApp()->appId(), Utils::appVersion(), user->uid(), acceptedAt);
    EXPECT_EQ(json(consents.first()).toStdString(), expected.toStdString());

    // The next launch finds the consent and does not ask again.
    showConsent();
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(topDialog());
}

TEST_F(ConsentTest, AcceptingWithTheBackendDownShowsTheErrorAndThenTheDialogAgain)
{
    showConsent();
    // The backend becomes unreachable before the accept tap.
    database()->setReachable(false);
    accept();
    EXPECT_TRUE(alertDialog()) << "the loading alert";
    // Advancing by the user read timeout lets the pending read fail, and the loading alert gives
    // way to a single error alert.
    clock->advance(AppUserManager::userReadTimeout);
    auto error = alertDialog();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->panel(), AlertViewController::Panel::alert);
    EXPECT_EQ(ModalViewControllerManager::sharedInstance().controllers().size(), 1u)
        << "no loading alert left";
    // Closing the error alert brings the consent dialog back without completing.
    uik::drive::tap(*error->alertButton());
    clock->advance(1s);
    EXPECT_TRUE(consentDialog()) << "the dialog is back";
    EXPECT_EQ(completions, 0);

    // With the backend back, accepting goes through.
    database()->setReachable(true);
    accept();
    EXPECT_EQ(completions, 1);
}

TEST_F(ConsentTest, AFailedConsentReadIsShownAndClosingTheAlertReadsAgain)
{
    // Signs in first, so a consent record for this uid can be stored before it is read.
    const QString uid = signIn();
    ASSERT_FALSE(uid.isEmpty());
    // A consent record for this uid with documentsVersion 1.0.2, as acceptance writes it.
    administrator()
        ->reference("userConsent/k1")
        .setValue(QVariantMap {{"uid", uid}, {"documentsVersion", "1.0.2"}});
    database()->setReachable(false);
    showConsent();
    // Waiting out the database's transfer timeout makes the consent read fail.
    clock->advance(database()->transferTimeout());
    auto error = alertDialog();
    ASSERT_TRUE(error);
    const auto logged = test::AppUserFixture::analytics.usage().eventsNamed("e_error");
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.first().parameters.value("Notes"), "Remote database consent retrieval");

    database()->setReachable(true);
    // Closing the alert with the backend reachable reads again; the record is found and the flow
    // completes without showing the dialog.
    uik::drive::tap(*error->alertButton());
    clock->advance(1s);
    EXPECT_EQ(completions, 1) << "the stored consent was read on the second try";
    EXPECT_FALSE(topDialog());
}

// Messages caught by recordMessage, cleared when an AcceptConsentTest starts and before each
// address is tried.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

/// A run with VELMORANT_ACCEPT_CONSENT set, as local runs and the launch benchmark start the app, whose
/// Twitter address the test chooses; what the shell logs is recorded.
class AcceptConsentTest : public ConsentTest
{
protected:
    AcceptConsentTest()
    {
        // Set before the shell scenes are registered; the destructor undoes each step.
        qputenv(AcceptConsentVariable, "1");
        registerShellScenes(uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        g_messages.clear();
        // The previous handler is kept so the destructor can put it back.
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }
    ~AcceptConsentTest() override
    {
        qInstallMessageHandler(m_previousHandler);
        qunsetenv(AcceptConsentVariable);
        // Restores the Twitter settings captured when the fixture was built, undoing
        // talkToTwitterAt.
        platform::TwitterKit::shared().setSettings(m_previousSettings);
    }

    void talkToTwitterAt(const QString &address)
    {
        // Starts from the saved settings each time, so only restBaseUrl differs from the original,
        // whatever address was set before.
        platform::TwitterKitSettings settings = m_previousSettings;
        settings.restBaseUrl = QUrl(address);
        platform::TwitterKit::shared().setSettings(settings);
    }
    static bool logged(const QString &part)
    {
        return std::any_of(g_messages.cbegin(), g_messages.cend(),
                           [&](const QString &message) { return message.contains(part); });
    }

private:
    // Captured when the fixture is built, before any test changes the address.
    platform::TwitterKitSettings m_previousSettings = platform::TwitterKit::shared().settings();
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(AcceptConsentTest, AgainstATwitterServerOnThisMachineTheTermsAreAcceptedWithoutATap)
{
    // A loopback address: showing completes and stores one consent with no dialog, and the shell
    // logs why.
    talkToTwitterAt(QStringLiteral("http://127.0.0.1:45678"));
    showConsent();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(topDialog());
    EXPECT_EQ(stored("userConsent").toMap().size(), 1);
    EXPECT_TRUE(
        logged(QStringLiteral("VELMORANT_ACCEPT_CONSENT is set: the terms are accepted without a tap")))
        << g_messages.join('\n').toStdString();
}

TEST_F(AcceptConsentTest, AgainstAnyOtherTwitterAddressTheUserAnswersAsAlways)
{
    for (const char *address :
         {"https://api.twitter.com", "http://127.0.0.1.example.com:8080", "http://10.0.0.7"}) {
        SCOPED_TRACE(address);
        g_messages.clear();
        talkToTwitterAt(QString::fromLatin1(address));
        showConsent();
        clock->advance(5s);
        auto dialog = consentDialog();
        ASSERT_TRUE(dialog) << "the dialog waits for the user";
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(stored("userConsent").toMap().isEmpty());
        EXPECT_TRUE(logged(QStringLiteral("VELMORANT_ACCEPT_CONSENT is ignored")))
            << g_messages.join('\n').toStdString();
        // The dialog is dismissed and the clock settled, so the next address starts with no dialog
        // on top.
        dialog->dismissViewControllerAnimated(false);
        clock->settle();
    }
}

TEST(TwitterOnThisMachine, OnlyLoopbackAddressesAndLocalhostCount)
{
    const platform::TwitterKitSettings previous = platform::TwitterKit::shared().settings();
    // 127.x.x.x, [::1] and localhost in any case count; names that merely begin with a loopback
    // address or with localhost do not, nor does an IPv4-mapped private address.
    const std::pair<const char *, bool> rows[] = {
        {"http://127.0.0.1:8080", true},
        {"http://127.8.9.10", true},
        {"http://[::1]:8080", true},
        {"http://LocalHost:1234", true},
        {"https://api.twitter.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"http://[::ffff:10.0.0.1]", false},
    };
    for (const auto &[address, local] : rows) {
        platform::TwitterKitSettings settings = previous;
        settings.restBaseUrl = QUrl(QString::fromLatin1(address));
        platform::TwitterKit::shared().setSettings(settings);
        EXPECT_EQ(talksToTwitterOnThisMachine(), local) << address;
    }
    // Puts back the settings that were in force before the test.
    platform::TwitterKit::shared().setSettings(previous);
}

} // namespace
} // namespace velmorant
