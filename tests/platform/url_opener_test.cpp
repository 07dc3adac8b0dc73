#include "platform/foundation/qt_url_opener.h"
#include "support/http_test_server.h"
#include "support/refused_opens.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmorant;
using platform::QtUrlOpener;

namespace {
// The desktop's association files in the test's own home, with the system's folders out of sight.
class DesktopAssociations
{
public:
    DesktopAssociations()
        : m_configDirs(qgetenv("XDG_CONFIG_DIRS"))
        , m_dataDirs(qgetenv("XDG_DATA_DIRS"))
        , m_desktop(qgetenv("XDG_CURRENT_DESKTOP"))
    {
        const QString home = test::testHome();
        m_config = home + QStringLiteral("/.config");
        m_applications = home + QStringLiteral("/.local/share/applications");
        m_system = home + QStringLiteral("/system");
        QDir().mkpath(m_applications);
        QDir().mkpath(m_system + QStringLiteral("/applications"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_system + QStringLiteral("/xdg")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_system));
        qputenv("XDG_CURRENT_DESKTOP", "Test:GNOME");
    }
    ~DesktopAssociations()
    {
        qputenv("XDG_CONFIG_DIRS", m_configDirs);
        qputenv("XDG_DATA_DIRS", m_dataDirs);
        qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    }

    void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void install(const QString &desktopFile, bool system = false)
    {
        write((system ? m_system + QStringLiteral("/applications") : m_applications) + u'/' + desktopFile,
              "[Desktop Entry]\nType=Application\n");
    }

    QString m_config, m_applications, m_system;

private:
    QByteArray m_configDirs, m_dataDirs, m_desktop;
};
} // namespace

TEST(QtUrlOpener, WebPagesAlwaysOpenCustomSchemesNeedAnInstalledHandler)
{
    DesktopAssociations desktop;
    desktop.install(QStringLiteral("velmorant-test.desktop"));
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Added Associations]\nx-scheme-handler/other=velmorant-test.desktop;\n"
                  "[Default Applications]\nx-scheme-handler/velmorant-test=velmorant-test.desktop\n"
                  "x-scheme-handler/gone=removed.desktop\n");
    QtUrlOpener opener;
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("https://example.org/page"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("HTTP://example.org/"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("velmorant-test://open/1"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("other://x")))) << "an added association";
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("gone://x")))) << "its application is not installed";
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("fb://profile/1"))));
    EXPECT_FALSE(opener.canOpenUrl(QUrl()));
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("no-scheme-here"))));
}

TEST(QtUrlOpener, TheDesktopsOwnListComesFirstThenTheSystemsThenTheDeclaredTypes)
{
    DesktopAssociations desktop;
    desktop.install(QStringLiteral("generic.desktop"), true);
    desktop.install(QStringLiteral("gnome-app.desktop"));
    desktop.install(QStringLiteral("vendor/nested.desktop"), true);
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=generic.desktop\n");
    desktop.write(desktop.m_config + QStringLiteral("/gnome-mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=missing.desktop;gnome-app.desktop;\n");
    desktop.write(desktop.m_system + QStringLiteral("/xdg/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/ig=vendor-nested.desktop\n");
    desktop.write(desktop.m_system + QStringLiteral("/applications/mimeinfo.cache"),
                  "[MIME Cache]\nx-scheme-handler/fb=generic.desktop;\n");
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("tw")), QStringLiteral("gnome-app.desktop"));
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("TW")), QStringLiteral("gnome-app.desktop"));
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("ig")), QStringLiteral("vendor-nested.desktop"));
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("fb")), QStringLiteral("generic.desktop"));
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("none")), QString());
}

TEST(QtUrlOpener, OnlySmallRegularFilesAreReadAsLists)
{
    DesktopAssociations desktop;
    desktop.install(QStringLiteral("listed.desktop"));
    desktop.install(QStringLiteral("oversized.desktop"));
    // In the order they are read: a FIFO would wait for a writer, /dev/zero never ends, and a list that
    // is too large is passed over as a whole, so the system's list is the one that answers.
    const QString fifo = desktop.m_config + QStringLiteral("/test-mimeapps.list");
    const QString zero = desktop.m_config + QStringLiteral("/gnome-mimeapps.list");
    QDir().mkpath(desktop.m_config);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=oversized.desktop\n"
                      + QByteArray(1024 * 1024, '#'));
    desktop.write(desktop.m_system + QStringLiteral("/xdg/mimeapps.list"),
                  "[Default Applications]\r\nx-scheme-handler/tw=listed.desktop\r\n");

    const test::RefusedOpens refused({fifo, zero, QStringLiteral("/dev/zero")});
    EXPECT_EQ(QtUrlOpener::schemeHandler(QStringLiteral("tw")).toStdString(), "listed.desktop");
    EXPECT_TRUE(refused.attempts().isEmpty())
        << "opened: " << refused.attempts().join(QStringLiteral(", ")).toStdString();
}

TEST(QtUrlOpener, TheDesktopsOpenerSaysWhetherAProgramTookThePageAndOneStillAtItIsPresumedToHave)
{
    // The desktop's opener is a stand-in on PATH that ends as the test says: held while "hold" exists, then
    // with the status in "status".
    const QString bin = test::testHome() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ndir=\"$(dirname \"$0\")\"\necho \"$1\" >>\"$dir/asked\"\n"
                 "while [ -e \"$dir/hold\" ]; do sleep 0.02; done\nexit \"$(cat \"$dir/status\")\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    test::ScopedVirtualClock clock;
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(bin + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };

    struct Case
    {
        const char *name;
        const char *status;
        bool held;
        QList<bool> whileHeld;
        QList<bool> reports;
    };
    const Case cases[] = {
        {"no program", "3", false, {}, {false}},
        {"a program took it", "0", false, {}, {true}},
        // A browser keeps its opener until it is closed: presumed open, and a late failure still told.
        {"still at it, then failed", "3", true, {true}, {true, false}},
        {"still at it, then done", "0", true, {true}, {true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("status"), c.status);
        if (c.held)
            write(QStringLiteral("hold"), "");
        QFile::remove(bin + QStringLiteral("/asked"));
        QList<bool> reports;
        QtUrlOpener().openUrlReporting(QUrl(QStringLiteral("https://example.com/page?x=1")),
                                       [&](bool opened) { reports.append(opened); });
        EXPECT_TRUE(reports.isEmpty()) << "nothing is waited for";
        if (c.held) {
            ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(bin + QStringLiteral("/asked")); }));
            clock->advance(platform::UrlOpener::presumedOpenAfter - std::chrono::milliseconds(1));
            EXPECT_TRUE(reports.isEmpty());
            clock->advance(std::chrono::milliseconds(1));
            EXPECT_EQ(reports, c.whileHeld);
            QFile::remove(bin + QStringLiteral("/hold"));
        }
        // The opener's end is handled as it is seen: once it has been, the report has come or never will.
        const auto openerEnded = [&] {
            for (const QProcess *process : QCoreApplication::instance()->findChildren<QProcess *>()) {
                if (process->state() != QProcess::NotRunning)
                    return false;
            }
            return QFile::exists(bin + QStringLiteral("/asked"));
        };
        ASSERT_TRUE(test::processEventsUntil(openerEnded));
        clock->settle();
        EXPECT_EQ(reports, c.reports);
    }
}
