// twitter-sandbox: the simulated Twitter 1.1 service for local runs. Prints (or writes to --info-file) one
// JSON line with its base URLs and its consumer key and secret, then serves until stopped.

#include "sandbox/scenario.h"
#include "sandbox/twitter_sandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cstdio>

using namespace velmorant::sandbox;

namespace {
QString randomText(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file carries the consumer secret: readable by its owner only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(content) == content.size() && file.flush();
}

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

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated Twitter 1.1 service on the loopback interface, for local runs.");
    parser.addHelpOption();
    const QCommandLineOption seed("seed", "Seed of the generated data.", "n");
    const QCommandLineOption scenarioFile("scenario",
                                          "JSON scenario: accounts, sign-in mode, limits, faults.", "file");
    const QCommandLineOption consumerKey("consumer-key", "Consumer key to accept (default: random).", "key");
    const QCommandLineOption consumerSecret("consumer-secret", "Consumer secret to accept (default: random).",
                                            "secret");
    const QCommandLineOption infoFile("info-file",
                                      "Write the start-up JSON line to this file (mode 0600) "
                                      "instead of standard output.",
                                      "file");
    const QCommandLineOption quiet("quiet", "Do not log requests to standard error.");
    parser.addOptions({seed, scenarioFile, consumerKey, consumerSecret, infoFile, quiet});
    parser.process(app);

    if (parser.isSet(consumerKey) != parser.isSet(consumerSecret))
        return fail("--consumer-key and --consumer-secret go together");

    SandboxOptions options;
    options.consumerKey = parser.isSet(consumerKey) ? parser.value(consumerKey) : randomText(25);
    options.consumerSecret = parser.isSet(consumerSecret) ? parser.value(consumerSecret) : randomText(50);
    std::optional<Scenario> scenario;
    if (parser.isSet(scenarioFile)) {
        QFile file(parser.value(scenarioFile));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        QString error;
        scenario = Scenario::parse(file.readAll(), &error);
        if (!scenario)
            return fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
        scenario->applyTo(options);
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        options.world.seed = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail("--seed takes a number");
    }

    TwitterSandbox sandbox(options);
    if (scenario)
        scenario->applyTo(sandbox);
    sandbox.log().setCapacity(10000);
    if (!parser.isSet(quiet)) {
        sandbox.log().setObserver([](const LogEntry &entry) {
            std::fprintf(stderr, "%s %s %s -> %d\n", qPrintable(hostName(entry.host)),
                         qPrintable(entry.method), qPrintable(entry.path), entry.status);
        });
    }
    if (!sandbox.start())
        return fail("cannot listen on 127.0.0.1");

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
    const QByteArray line = QJsonDocument(info).toJson(QJsonDocument::Compact) + '\n';
    if (parser.isSet(infoFile)) {
        if (!writePrivateFile(parser.value(infoFile), line))
            return fail(QStringLiteral("cannot write %1").arg(parser.value(infoFile)));
        std::fprintf(stderr, "twitter-sandbox: serving on %s, details in %s\n",
                     qPrintable(sandbox.baseUrl(Host::Rest).toString()), qPrintable(parser.value(infoFile)));
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    return app.exec();
}
