#include "qt_url_opener.h"

#include <QDesktopServices>
#include <QProcess>

namespace velmorant::platform {

namespace {
constexpr int kQueryTimeoutMs = 3000;
} // namespace

bool QtUrlOpener::canOpenUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty())
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return !schemeHandler(scheme).isEmpty();
}

void QtUrlOpener::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        qWarning("No application opened %s", qPrintable(url.toDisplayString()));
}

QString QtUrlOpener::schemeHandler(const QString &scheme)
{
    // The scheme goes in as one argument of its own: no shell ever reads it.
    QProcess process;
    process.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace velmorant::platform
