/*
 * Tests for the launch message, which Message::show takes from the remote value
 * appLaunchMessageSubscribers. The completion runs when the message is acted on, or at once when
 * there is nothing to show or the message cannot be presented. The later tests check that HTML
 * from the remote value opens no local file, keeps only inline markup, and lets links open only
 * over https and only when tapped.
 */
#include "shell/prompts/app_launch_message_view_controller.h"
#include "shell_fixture.h"
#include "support/refused_opens.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QTextFrame>

using namespace velmorant;
using Message = AppLaunchMessageViewController;

namespace {

// Each test starts on the Splash root.
class LaunchMessageTest : public test::ShellTest
{
protected:
    LaunchMessageTest() { showRoot(QStringLiteral("Splash")); }

    // Sets the remote message, shows it, settles the clock and returns the displayed message, or
    // null. completed must outlive the message, because the completion writes through it.
    std::shared_ptr<Message> show(const QString &remote, bool *completed)
    {
        setRemote({{QStringLiteral("appLaunchMessageSubscribers"), remote}});
        Message::show([completed] { *completed = true; });
        clock->settle();
        return displayedAs<Message>();
    }
};

} // namespace

// An empty remote shows nothing, and the completion has already run when show() returns.
TEST_F(LaunchMessageTest, NoMessageShowsNothingAndGoesOnAtOnce)
{
    bool completed = false;
    setRemote({});
    Message::show([&completed] { completed = true; });
    EXPECT_TRUE(completed) << "synchronously";
    EXPECT_EQ(displayed(), nullptr);
}

// The first row is treated as plain text, so "<3 > 2" shows as typed. In the HTML rows the escaped
// \n becomes a space ("Hello bold world"), and only <br/> breaks the line.
TEST_F(LaunchMessageTest, PlainAndHtmlMessagesWithLineBreaks)
{
    const struct
    {
        const char *remote;
        const char *shown;
    } rows[] = {
        {"Hello\\nworld <3 > 2", "Hello\nworld <3 > 2"},
        {"Hello\\n<b>bold</b> world", "Hello bold world"},
        {"one<br/>two", "one\ntwo"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.remote);
        clean();
        bool completed = false;
        auto message = show(QString::fromLatin1(row.remote), &completed);
        ASSERT_TRUE(message);
        EXPECT_FALSE(completed);
        EXPECT_EQ(message->textView()->plainText(), QString::fromLatin1(row.shown));
        // Bold is detected as font-weight:700 in the document's HTML and is expected only in the
        // row that used <b>.
        EXPECT_EQ(
            message->textView()->browser()->document()->toHtml().contains(QLatin1String("font-weight:700")),
            QString::fromLatin1(row.remote).contains(QLatin1String("<b>")));
        platform::uik::drive::tap(*message->actionButton());
        clock->settle();
        EXPECT_TRUE(completed);
        EXPECT_EQ(displayed(), nullptr);
    }
    // Each of the three rows taps the action once.
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_appLaunchMessageButton")).size(), 3);
}

// The first showing has no close button. After doAction ends it, the second showing offers one.
TEST_F(LaunchMessageTest, TheCloseButtonIsOfferedOnlyAfterAFirstShowing)
{
    bool completed = false;
    auto first = show(QStringLiteral("News"), &completed);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->closeButton(), nullptr);
    first->doAction();
    clock->settle();
    auto second = show(QStringLiteral("News"), &completed);
    ASSERT_TRUE(second);
    ASSERT_NE(second->closeButton(), nullptr);
    platform::uik::drive::tap(*second->closeButton());
    clock->settle();
    EXPECT_EQ(displayed(), nullptr);
}

TEST_F(LaunchMessageTest, ARefusedMessageLetsTheLaunchGoOn)
{
    // Another popup is already up, so the message cannot be presented. The launch must still go
    // on, and the alert stays on screen.
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewController"))->present(false));
    bool completed = false;
    setRemote({{QStringLiteral("appLaunchMessageSubscribers"), QStringLiteral("News")}});
    Message::show([&completed] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(displayed()->className(), QStringLiteral("AlertViewController"));
}

TEST_F(LaunchMessageTest, RemoteHtmlReadsNothingItNamesAndKeepsOnlyInlineMarkup)
{
    // A picture and a style sheet the view could read, named by file address, absolute and relative path
    // (relative to the working folder), and a device that never ends.
    const QString folder = test::testHome() + QStringLiteral("/named");
    // A picture and a style sheet the message could load, placed in a folder under the test home.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder + QStringLiteral("/red.png")));
    QFile sheet(folder + QStringLiteral("/sheet.css"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("* { color: #ff0000; background-color: #ff0000 }");
    sheet.close();
    const QString previousFolder = QDir::currentPath();
    // Makes the relative names "red.png" and "sheet.css" resolve into that folder. The scope guard
    // restores the working folder even if an ASSERT returns early.
    QDir::setCurrent(folder);
    const auto restoreFolder = qScopeGuard([&previousFolder] { QDir::setCurrent(previousFolder); });

    QString html = QStringLiteral("<p>files");
    for (const QString &name : {QStringLiteral("file://%1/red.png"), QStringLiteral("%1/red.png"),
                                QStringLiteral("red.png"), QStringLiteral("/dev/zero"),
                                QStringLiteral("file:///dev/zero")})
        html += QStringLiteral("<img src=\"%1\"/>").arg(name.arg(folder));
    for (const QString &name : {QStringLiteral("file://%1/sheet.css"), QStringLiteral("%1/sheet.css"),
                                QStringLiteral("sheet.css")})
        html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"/>").arg(name.arg(folder));
    html += QStringLiteral("<style>@import url(\"%1/sheet.css\");</style>"
                           "<span style=\"background-image: url(file://%1/red.png)\">x</span>"
                           "<table><tr><td><table><tr><td>cell</td></tr></table></td></tr></table></p>")
                .arg(folder);

    // Records any attempt to open these paths; an empty record means nothing was read.
    const test::RefusedOpens refused({folder + QStringLiteral("/red.png"), folder + QStringLiteral("/sheet.css"),
                                      QStringLiteral("/dev/zero")});
    bool completed = false;
    auto message = show(html, &completed);
    ASSERT_TRUE(message);
    // Repainting and processing events forces layout and painting, when a view would load the
    // resources it names.
    message->view()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused.attempts().isEmpty())
        << "read: " << refused.attempts().join(QStringLiteral(", ")).toStdString();

    const QTextDocument *document = message->textView()->browser()->document();
    EXPECT_EQ(message->textView()->plainText().trimmed().toStdString(), "filesxcell");
    EXPECT_TRUE(document->rootFrame()->childFrames().isEmpty()) << "tables are laid out as their text";
    // Looks for any pure red pixel in the grabbed viewport; the loops stop at the first one found.
    const QImage shown = message->textView()->browser()->viewport()->grab().toImage();
    bool anyRed = false;
    for (int y = 0; y < shown.height() && !anyRed; ++y)
        for (int x = 0; x < shown.width() && !anyRed; ++x)
            anyRed = shown.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_FALSE(anyRed) << "neither the picture nor the style sheet shows";
    // Taken down while the files are refused: a view that would read them reads at every layout.
    clean();
}

// The browser must neither follow nor open links itself, and only an https link reaches the opener
// when a tap is signalled.
TEST_F(LaunchMessageTest, LinksInRemoteHtmlOpenOnlyOnATapAndOnlyOverHttps)
{
    bool completed = false;
    auto message = show(QStringLiteral("<p>See <a href=\"file:///etc/passwd\">this</a> and "
                                       "<a href=\"https://example.org/x\">that</a></p>"),
                        &completed);
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->textView()->browser()->openLinks());
    EXPECT_FALSE(message->textView()->browser()->openExternalLinks());
    EXPECT_TRUE(opener->opened.isEmpty());

    // Emitting anchorClicked stands in for a tap. The file and http links must not reach the
    // opener.
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/x"))});
    // An empty source shows that the browser itself navigated nowhere.
    EXPECT_EQ(message->textView()->browser()->source(), QUrl()) << "the view followed nothing";

    // Where nothing opens it, the window says so and gives its address.
    opener->opens = false;
    // With opening refused, the tap must show an alert that gives the link's address.
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    clock->settle();
    auto alert = displayedAs<AlertViewControllerSwift>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->addressView()->text(), QStringLiteral("https://example.org/x"));
}
