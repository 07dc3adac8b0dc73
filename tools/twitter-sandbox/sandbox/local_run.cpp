/*
 * Reads a local run's command line into a LocalRun. The options are defined once in Options and
 * used both for the help text and for parsing. fromArguments checks the arguments, draws random
 * consumer credentials when none are given, applies a scenario file to the options, and then lets
 * --seed override. Errors come back as a message through the out parameter, with no result.
 */
#include "local_run.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRandomGenerator>

namespace velmorant::sandbox {

namespace {
QString randomText(int length)
{
    // The table holds 62 characters; sizeof minus 1 leaves out the terminating NUL, so indexes run
    // from 0 to 61.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

struct Options
{
    QCommandLineOption seed {"seed", "Seed of the generated data (same seed, same world).", "n"};
    QCommandLineOption scenario {"scenario", "JSON scenario: accounts, sign-in mode, limits, faults.",
                                 "file"};
    QCommandLineOption consumerKey {"consumer-key", "Consumer key to accept (default: random).", "key"};
    QCommandLineOption consumerSecret {"consumer-secret", "Consumer secret to accept (default: random).",
                                       "secret"};
    QCommandLineOption infoFile {"info-file",
                                 "Write the start-up JSON line to this file (mode 0600) instead of standard "
                                 "output.",
                                 "file"};
    QCommandLineOption quiet {"quiet", "Do not log requests to standard error."};

    // Shared by helpText and fromArguments, so the help text lists exactly the options that are
    // parsed.
    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            "Simulated Twitter 1.1 service on the loopback interface, for local runs.");
        parser.addHelpOption();
        parser.addOptions({seed, scenario, consumerKey, consumerSecret, infoFile, quiet});
    }
};
} // namespace

QString LocalRun::helpText()
{
    QCommandLineParser parser;
    Options().addTo(parser);
    return parser.helpText();
}

std::optional<LocalRun> LocalRun::fromArguments(const QStringList &arguments, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<LocalRun> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    // parse() reports bad arguments here instead of exiting the process.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    LocalRun run;
    // Help returns before any other check, so it works even alongside otherwise invalid arguments.
    if (parser.isSet("help")) {
        run.helpRequested = true;
        return run;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
    // Key and secret must be given together or not at all.
    if (parser.isSet(options.consumerKey) != parser.isSet(options.consumerSecret))
        return fail("--consumer-key and --consumer-secret go together");

    // Random credentials are 25 characters for the key and 50 for the secret.
    run.options.consumerKey
        = parser.isSet(options.consumerKey) ? parser.value(options.consumerKey) : randomText(25);
    run.options.consumerSecret
        = parser.isSet(options.consumerSecret) ? parser.value(options.consumerSecret) : randomText(50);
    if (parser.isSet(options.scenario)) {
        QFile file(parser.value(options.scenario));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        QString problem;
        run.scenario = Scenario::parse(file.readAll(), &problem);
        if (!run.scenario)
            return fail(QStringLiteral("%1: %2").arg(file.fileName(), problem));
        // The scenario is applied before --seed is read, so an explicit seed is written after
        // anything the scenario set.
        run.scenario->applyTo(run.options);
    }
    if (parser.isSet(options.seed)) {
        bool ok = false;
        // A negative or non-numeric value fails the conversion.
        run.options.world.seed = parser.value(options.seed).toULongLong(&ok);
        if (!ok)
            return fail("--seed takes a number");
    }
    // Empty when the option is not set.
    run.infoFile = parser.value(options.infoFile);
    run.quiet = parser.isSet(options.quiet);
    return run;
}

} // namespace velmorant::sandbox
