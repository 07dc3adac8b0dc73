/*
 * Checks how the URL opener decides which URLs it can open, how scheme handlers are looked up in
 * desktop association lists, and how a page open is reported. Each test builds its own desktop
 * files and lists through DesktopAssociations, then asks SchemeHandlers::handler or QtUrlOpener.
 * The lookup tests pin down the order in which lists are consulted, that only small regular files
 * are read as lists, and that an application counts only while its program can start. The last
 * test puts its own xdg-open script first on PATH and moves a virtual clock to check when
 * openUrlReporting calls back and with what.
 */
#include "platform/foundation/qt_url_opener.h"
#include "platform/foundation/scheme_handlers.h"
#include "support/desktop_associations.h"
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

using test::DesktopAssociations;

// Web schemes need no association; any other scheme is openable only when a list names an
// installed desktop file for it.
TEST(QtUrlOpener, WebPagesAlwaysOpenCustomSchemesNeedAnInstalledHandler)
{
    DesktopAssociations desktop;
    // Both the velmorant-test default and the other added association point here; removed.desktop
    // is never installed, so gone has a listed handler that does not exist.
    desktop.install(QStringLiteral("velmorant-test.desktop"));
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Added Associations]\nx-scheme-handler/other=velmorant-test.desktop;\n"
                  "[Default Applications]\nx-scheme-handler/velmorant-test=velmorant-test.desktop\n"
                  "x-scheme-handler/gone=removed.desktop\n");
    QtUrlOpener opener;
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("https://example.org/page"))));
    // An upper-case web scheme is still taken as a web page.
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("HTTP://example.org/"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("velmorant-test://open/1"))));
    // Entries under Added Associations count, not only those under Default Applications.
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("other://x")))) << "an added association";
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("gone://x")))) << "its application is not installed";
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("fb://profile/1"))));
    // An empty URL and a string that parses without a scheme are both refused.
    EXPECT_FALSE(opener.canOpenUrl(QUrl()));
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("no-scheme-here"))));
}

TEST(SchemeHandlers, TheDesktopsOwnListComesFirstThenTheSystemsThenTheDeclaredTypes)
{
    DesktopAssociations desktop;
    // generic.desktop is what the user's plain mimeapps.list names for tw, yet the expected answer
    // is gnome-app.desktop, which only the desktop-specific list names.
    desktop.install(QStringLiteral("generic.desktop"), true);
    desktop.install(QStringLiteral("gnome-app.desktop"));
    desktop.install(QStringLiteral("vendor/nested.desktop"), true);
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=generic.desktop\n");
    // missing.desktop is listed first but never installed, so lookup moves on to the next entry in
    // the same list instead of stopping.
    desktop.write(desktop.m_config + QStringLiteral("/gnome-mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=missing.desktop;gnome-app.desktop;\n");
    // A desktop file in a subfolder is known by its path with the slash turned into a dash, so
    // vendor/nested.desktop answers as vendor-nested.desktop.
    desktop.write(desktop.m_system + QStringLiteral("/xdg/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/ig=vendor-nested.desktop\n");
    // fb appears only in the declared-types cache, so it is answered only after every mimeapps
    // list has been passed over.
    desktop.write(desktop.m_system + QStringLiteral("/applications/mimeinfo.cache"),
                  "[MIME Cache]\nx-scheme-handler/fb=generic.desktop;\n");
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("tw")), QStringLiteral("gnome-app.desktop"));
    // Scheme names are matched without regard to case.
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("TW")), QStringLiteral("gnome-app.desktop"));
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("ig")),
              QStringLiteral("vendor-nested.desktop"));
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("fb")), QStringLiteral("generic.desktop"));
    // A scheme nobody handles gives a null string, not an error.
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("none")), QString());
}

TEST(SchemeHandlers, OnlySmallRegularFilesAreReadAsLists)
{
    DesktopAssociations desktop;
    desktop.install(QStringLiteral("listed.desktop"));
    desktop.install(QStringLiteral("oversized.desktop"));
    // In the order they are read: a FIFO would wait for a writer, /dev/zero never ends, and a list that
    // is too large is passed over as a whole, so the system's list is the one that answers.
    const QString fifo = desktop.m_config + QStringLiteral("/test-mimeapps.list");
    const QString zero = desktop.m_config + QStringLiteral("/gnome-mimeapps.list");
    // mkfifo does not create folders, so the config folder has to exist first.
    QDir().mkpath(desktop.m_config);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // The megabyte of padding pushes this list over the size limit, so oversized.desktop is
    // ignored even though it is installed and named first.
    desktop.write(desktop.m_config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/tw=oversized.desktop\n"
                      + QByteArray(1024 * 1024, '#'));
    // CRLF line endings must parse like LF ones for the system list to answer.
    desktop.write(desktop.m_system + QStringLiteral("/xdg/mimeapps.list"),
                  "[Default Applications]\r\nx-scheme-handler/tw=listed.desktop\r\n");

    // RefusedOpens records any attempt to open these paths; expecting none means the reader checks
    // a file's kind and size before opening it, not after.
    const test::RefusedOpens refused({fifo, zero, QStringLiteral("/dev/zero")});
    EXPECT_EQ(platform::SchemeHandlers::handler(QStringLiteral("tw")).toStdString(), "listed.desktop");
    EXPECT_TRUE(refused.attempts().isEmpty())
        << "opened: " << refused.attempts().join(QStringLiteral(", ")).toStdString();
}

// The desktop's opener passes over an application that cannot start, so it opens nothing of its types;
// a folder nobody made a cache of the declared types for is read desktop file by desktop file.
TEST(SchemeHandlers, AnApplicationCountsWhileItsProgramCanStart)
{
    DesktopAssociations desktop;
    // The space in the folder name checks that a quoted Exec path is taken as one program.
    const QString programs = test::testHome() + QStringLiteral("/My Programs");
    desktop.write(programs + QStringLiteral("/mail"), "#!/bin/sh\n");
    // Owner read and execute are enough for the script to count as a program that can start.
    QFile::setPermissions(programs + QStringLiteral("/mail"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    desktop.install(QStringLiteral("hidden.desktop"), true);
    // The user's copy keeps a runnable Exec, so Hidden=true is the only reason the hidden scheme
    // gets no handler.
    desktop.install(QStringLiteral("hidden.desktop"), false, "Hidden=true\nExec=sh %u\n");
    // Exec names a program that is not on PATH, so the application is passed over.
    desktop.install(QStringLiteral("gone.desktop"), true, "Exec=velmorant-no-such-program %u\n");
    // TryExec fails even though Exec itself would run, and that alone rules the application out.
    desktop.install(QStringLiteral("tried.desktop"), true, "TryExec=velmorant-no-such-program\nExec=sh %u\n");
    // With no Exec line at all the application does not count, unlike bus.desktop below, which has
    // none but is D-Bus activatable.
    desktop.install(QStringLiteral("noexec.desktop"), true, "Name=Mail\n");
    desktop.install(QStringLiteral("quoted.desktop"), true,
                    "Exec=\"" + QFile::encodeName(programs) + "/mail\" --compose %u\n");
    desktop.install(QStringLiteral("bus.desktop"), true, "DBusActivatable=true\n");
    // shipped.desktop is named only in defaults.list, which is still consulted.
    desktop.install(QStringLiteral("shipped.desktop"), true);
    // declared.desktop is named by no list; it is found only through its own MimeType line.
    desktop.install(QStringLiteral("vendor/declared.desktop"), false,
                    "Exec=sh %u\nMimeType=text/plain;x-scheme-handler/declared;\n");
    desktop.write(desktop.m_system + QStringLiteral("/xdg/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/hidden=hidden.desktop\n"
                  "x-scheme-handler/gone=gone.desktop\nx-scheme-handler/tried=tried.desktop\n"
                  "x-scheme-handler/noexec=noexec.desktop\nx-scheme-handler/quoted=quoted.desktop\n"
                  "x-scheme-handler/bus=bus.desktop\n");
    desktop.write(desktop.m_system + QStringLiteral("/applications/defaults.list"),
                  "[Default Applications]\nx-scheme-handler/shipped=shipped.desktop\n");
    desktop.write(desktop.m_system + QStringLiteral("/applications/mimeinfo.cache"), "[MIME Cache]\n");

    const QList<std::pair<QString, QString>> cases {
        {QStringLiteral("hidden"), QString()}, // the user's copy hides the system's
        {QStringLiteral("gone"), QString()},
        {QStringLiteral("tried"), QString()},
        {QStringLiteral("noexec"), QString()},
        {QStringLiteral("quoted"), QStringLiteral("quoted.desktop")},
        {QStringLiteral("bus"), QStringLiteral("bus.desktop")},
        {QStringLiteral("shipped"), QStringLiteral("shipped.desktop")},
        {QStringLiteral("declared"), QStringLiteral("vendor-declared.desktop")},
    };
    // Each failure is labelled with its scheme, so the case that broke is named.
    for (const auto &[scheme, handler] : cases)
        EXPECT_EQ(platform::SchemeHandlers::handler(scheme), handler) << scheme.toStdString();
}

TEST(QtUrlOpener, TheDesktopsOpenerSaysWhetherAProgramTookThePageAndOneStillAtItIsPresumedToHave)
{
    // The desktop's opener is a stand-in on PATH that ends as the test says: held while "hold" exists, then
    // with the status in "status".
    const QString bin = test::testHome() + QStringLiteral("/bin");
    // The script folder is prepended to PATH below, so the opener runs this xdg-open before any
    // installed one.
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends the URL it was given to asked, loops while hold exists, then exits with
    // the number in status.
    script.write("#!/bin/sh\ndir=\"$(dirname \"$0\")\"\necho \"$1\" >>\"$dir/asked\"\n"
                 "while [ -e \"$dir/hold\" ]; do sleep 0.02; done\nexit \"$(cat \"$dir/status\")\"\n");
    script.close();
    // Without the execute bit the PATH lookup would skip the script.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The old PATH is captured first so the scope guard can put it back however the test leaves.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // With a virtual clock, presumedOpenAfter can pass without real waiting, and only when the
    // test advances it.
    test::ScopedVirtualClock clock;
    // Truncate makes each case's status replace the previous case's status entirely.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(bin + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };

    // whileHeld is what must have been reported exactly when presumedOpenAfter is reached; reports
    // is everything reported once the process is gone.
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
        // hold is created before the open, so the script is already blocked when it starts.
        if (c.held)
            write(QStringLiteral("hold"), "");
        // Clearing asked lets the test see when this case's script, not an earlier one, has
        // started.
        QFile::remove(bin + QStringLiteral("/asked"));
        QList<bool> reports;
        QtUrlOpener().openUrlReporting(QUrl(QStringLiteral("https://example.com/page?x=1")),
                                       [&](bool opened) { reports.append(opened); });
        // openUrlReporting returns before the process ends, so no report may come synchronously.
        EXPECT_TRUE(reports.isEmpty()) << "nothing is waited for";
        if (c.held) {
            // The clock is moved only once the script has written asked, so the opener is known to
            // be running by then.
            ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(bin + QStringLiteral("/asked")); }));
            // One millisecond short of presumedOpenAfter nothing is reported; the last millisecond
            // brings the presumed true.
            clock->advance(platform::UrlOpener::presumedOpenAfter - std::chrono::milliseconds(1));
            EXPECT_TRUE(reports.isEmpty());
            clock->advance(std::chrono::milliseconds(1));
            EXPECT_EQ(reports, c.whileHeld);
            // Removing hold lets the script finish and exit with the case's status.
            QFile::remove(bin + QStringLiteral("/hold"));
        }
        // The opener's end is handled as it is seen: once it has been, the report has come or never will.
        const auto openerEnded = [&] {
            // Only QProcess objects that are children of the application object are seen here; the
            // opener counts as ended when none is still running.
            for (const QProcess *process : QCoreApplication::instance()->findChildren<QProcess *>()) {
                if (process->state() != QProcess::NotRunning)
                    return false;
            }
            return QFile::exists(bin + QStringLiteral("/asked"));
        };
        ASSERT_TRUE(test::processEventsUntil(openerEnded));
        // settle runs what is still due, so a late failure (still at it, then failed) adds false,
        // while a clean exit adds nothing after the presumed true.
        clock->settle();
        EXPECT_EQ(reports, c.reports);
    }
}
