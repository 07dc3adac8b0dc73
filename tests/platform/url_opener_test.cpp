#include "platform/foundation/qt_url_opener.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::QtUrlOpener;

namespace {
// Puts a stand-in "xdg-mime" first on PATH that logs its arguments and answers with a handler for the
// scheme "velmorant-test" only.
class FakeXdgMime
{
public:
    FakeXdgMime()
        : m_oldPath(qgetenv("PATH"))
    {
        const QString bin = test::testHome() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        m_log = test::testHome() + QStringLiteral("/xdg-mime.log");
        QFile script(bin + QStringLiteral("/xdg-mime"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \""
                     + m_log.toUtf8()
                     + "\"; done\n"
                       "[ \"$3\" = \"x-scheme-handler/velmorant-test\" ] && echo velmorant-test.desktop\n"
                       "exit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);
    }
    ~FakeXdgMime() { qputenv("PATH", m_oldPath); }

    QStringList loggedArguments() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QByteArray m_oldPath;
    QString m_log;
};
} // namespace

TEST(QtUrlOpener, WebPagesAlwaysOpenCustomSchemesNeedAHandler)
{
    FakeXdgMime xdgMime;
    QtUrlOpener opener;
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("https://example.org/page"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("HTTP://example.org/"))));
    EXPECT_TRUE(xdgMime.loggedArguments().isEmpty()); // web pages need no query

    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("velmorant-test://open/1"))));
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("fb://profile/1"))));
    EXPECT_FALSE(opener.canOpenUrl(QUrl()));
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("no-scheme-here"))));

    EXPECT_EQ(xdgMime.loggedArguments(),
              (QStringList {QStringLiteral("query"), QStringLiteral("default"),
                            QStringLiteral("x-scheme-handler/velmorant-test"), QStringLiteral("query"),
                            QStringLiteral("default"), QStringLiteral("x-scheme-handler/fb")}));
}

TEST(QtUrlOpener, WithoutTheDesktopToolNothingCustomCanBeOpened)
{
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(test::testHome() + QStringLiteral("/empty-bin")));
    QtUrlOpener opener;
    EXPECT_FALSE(opener.canOpenUrl(QUrl(QStringLiteral("velmorant-test://open/1"))));
    EXPECT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("https://example.org/"))));
    qputenv("PATH", oldPath);
}
