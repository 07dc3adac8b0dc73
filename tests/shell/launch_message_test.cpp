#include "shell/prompts/app_launch_message_view_controller.h"
#include "shell_fixture.h"
#include "support/http_test_server.h"

#include <QCoreApplication>

using namespace velmorant;
using Message = AppLaunchMessageViewController;

namespace {

class LaunchMessageTest : public test::ShellTest
{
protected:
    LaunchMessageTest() { showRoot(QStringLiteral("Splash")); }

    std::shared_ptr<Message> show(const QString &remote, bool *completed)
    {
        setRemote({{QStringLiteral("appLaunchMessageSubscribers"), remote}});
        Message::show([completed] { *completed = true; });
        clock->settle();
        return displayedAs<Message>();
    }
};

} // namespace

TEST_F(LaunchMessageTest, NoMessageShowsNothingAndGoesOnAtOnce)
{
    bool completed = false;
    setRemote({});
    Message::show([&completed] { completed = true; });
    EXPECT_TRUE(completed) << "synchronously";
    EXPECT_EQ(displayed(), nullptr);
}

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
        EXPECT_EQ(
            message->textView()->browser()->document()->toHtml().contains(QLatin1String("font-weight:700")),
            QString::fromLatin1(row.remote).contains(QLatin1String("<b>")));
        platform::uik::drive::tap(*message->actionButton());
        clock->settle();
        EXPECT_TRUE(completed);
        EXPECT_EQ(displayed(), nullptr);
    }
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_appLaunchMessageButton")).size(), 3);
}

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
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewController"))->present(false));
    bool completed = false;
    setRemote({{QStringLiteral("appLaunchMessageSubscribers"), QStringLiteral("News")}});
    Message::show([&completed] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(displayed()->className(), QStringLiteral("AlertViewController"));
}

TEST_F(LaunchMessageTest, RemoteHtmlLoadsNothingAndOpensOnlyHttpsLinks)
{
    test::HttpTestServer server;
    const QString image = server.url(QStringLiteral("/picture.png")).toString();
    bool completed = false;
    auto message = show(
        QStringLiteral(
            "<p>See <a href=\"file:///etc/passwd\">this</a> <img src=\"%1\"/>"
            "<link rel=\"stylesheet\" href=\"%1\"/> and <a href=\"https://example.org/x\">that</a></p>")
            .arg(image),
        &completed);
    ASSERT_TRUE(message);
    message->view()->repaint();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty()) << "no connection is made";
    EXPECT_FALSE(message->textView()->browser()->openLinks());
    EXPECT_FALSE(message->textView()->browser()->openExternalLinks());

    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    emit message->textView()->browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_EQ(opener->opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/x"))});
    EXPECT_EQ(message->textView()->browser()->source(), QUrl()) << "the view followed nothing";
}
