// twitter-sandbox: the simulated Twitter 1.1 service for local runs. Prints (or writes to --info-file) one
// JSON line with its base URLs and its consumer key and secret, then serves until stopped.

#include "sandbox/local_run.h"
#include "sandbox/twitter_sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace velmorant::sandbox;

namespace {
// Truncates on open, so a rerun replaces an older info line; the result is true only when every
// byte was written and flushed.
bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file carries the consumer secret: readable by its owner only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(content) == content.size() && file.flush();
}

// Returns 2, the exit status main uses for every startup failure.
int fail(const QString &message)
{
    std::fprintf(stderr, "twitter-sandbox: %s\n", qPrintable(message));
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("twitter-sandbox");

    QString error;
    // Bad arguments go to stderr with status 2; a help request prints to stdout and exits 0 before
    // anything is started.
    const std::optional<LocalRun> run = LocalRun::fromArguments(QCoreApplication::arguments(), &error);
    if (!run)
        return fail(error);
    if (run->helpRequested) {
        std::fputs(qPrintable(LocalRun::helpText()), stdout);
        return 0;
    }

    TwitterSandbox sandbox(run->options);
    // The scenario is applied before start, so it is already in place when the first request
    // arrives.
    if (run->scenario)
        run->scenario->applyTo(sandbox);
    // The capacity is set whether or not entries are printed; quiet only leaves the observer
    // unset.
    sandbox.log().setCapacity(10000);
    if (!run->quiet) {
        sandbox.log().setObserver([](const LogEntry &entry) {
            // A player fetches a video in byte ranges: the line names the range asked for.
            QByteArray range;
            for (const HttpHeader &header : entry.headers) {
                if (header.name.compare("Range", Qt::CaseInsensitive) == 0)
                    range = " (" + header.value + ")";
            }
            // A ranged video fetch prints as, e.g., "GET /v.mp4 (bytes=0-1023) -> 206" after the
            // host name.
            std::fprintf(stderr, "%s %s %s%s -> %d\n", qPrintable(hostName(entry.host)),
                         qPrintable(entry.method), qPrintable(entry.path), range.constData(), entry.status);
        });
    }
    if (!sandbox.start())
        return fail("cannot listen on 127.0.0.1");

    // demo_screen_name is empty when the demo user id has no record.
    const std::optional<UserRecord> demo = sandbox.world().user(sandbox.demoUserId());
    const QJsonObject info {
        {"rest", sandbox.baseUrl(Host::Rest).toString()},
        {"upload", sandbox.baseUrl(Host::Upload).toString()},
        {"images", sandbox.baseUrl(Host::Images).toString()},
        {"consumer_key", sandbox.consumerKey()},
        {"consumer_secret", sandbox.consumerSecret()},
        {"demo_user_id", QString::number(sandbox.demoUserId())},
        {"demo_screen_name", demo ? demo->screenName : QString()},
    };
    // One compact JSON object and a newline, so a reader can take the first line of output as the
    // whole record.
    const QByteArray line = QJsonDocument(info).toJson(QJsonDocument::Compact) + '\n';
    if (!run->infoFile.isEmpty()) {
        if (!writePrivateFile(run->infoFile, line))
            return fail(QStringLiteral("cannot write %1").arg(run->infoFile));
        std::fprintf(stderr, "twitter-sandbox: serving on %s, details in %s\n",
                     qPrintable(sandbox.baseUrl(Host::Rest).toString()), qPrintable(run->infoFile));
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    // Serves until the event loop ends.
    return app.exec();
}
