// theme-preview: prints the word-cloud groups, items and variants that the app would offer at a given date,
// time zone and region, with the remote configuration of an optional file, for checking a theme change by
// eye.
//
//   theme-preview [--date 2026-07-04T12:00] [--time-zone America/New_York] [--region US] [--config
//   values.json]
//
// The date is local to the time zone (default: now, the system's zone and region). The configuration file is
// a JSON object of remote parameters, read as a fetched configuration; without "remoteConfigAppVersion" at or
// above the app's version, the in-code defaults stand in for the parameters that have one, as in the app.

#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "platform/backend/embedded_remote_config.h"
#include "platform/foundation/bundle_info.h"
#include "sharing/themes/seasonal_presets.h"
#include "sharing/themes/word_cloud_group_loading.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

using namespace velmorant;

namespace {

// Pins the theme context's clock to one instant, kept in UTC; the monotonic clock returns a
// default Duration on every call.
class FixedClock final : public platform::Clock
{
public:
    explicit FixedClock(QDateTime now)
        : m_now(now.toUTC())
    {
    }
    QDateTime now() const override { return m_now; }
    platform::Duration monotonicNow() const override { return {}; }

private:
    QDateTime m_now;
};

// Reports to stderr under the tool's name and returns 2, the exit status main passes on for every
// bad option or unreadable file.
int fail(const QString &message)
{
    std::fprintf(stderr, "theme-preview: %s\n", qPrintable(message));
    return 2;
}

// Quotes a present text, so an empty string prints as "" and stays distinct from an absent one,
// which prints none.
QString orNone(const std::optional<QString> &text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("none");
}

// Three states: yes, no, and - for unset.
QString flag(const std::optional<bool> &value)
{
    return value ? (*value ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("-");
}

// The caller's fallback text is printed in place of a colour name when no colour is set.
QString colour(const std::optional<QColor> &value, const char *fallback)
{
    return value ? value->name() : QString::fromLatin1(fallback);
}

QString background(const std::optional<ShareableContentBackground> &b)
{
    if (!b)
        return QStringLiteral("none");
    // An image name whose image() finds no picture is marked "(no picture)", so a name with
    // nothing behind it stands out.
    return QStringLiteral("%1%2, text %3, border %4, shadow %5, scrim %6")
        .arg(orNone(b->imageName), b->imageName && !b->image() ? QStringLiteral(" (no picture)") : QString(),
             b->textColor.name(), flag(b->isOverlayBorderNeeded), flag(b->isTextShadowVisible),
             flag(b->isScrimNeeded));
}

void printVariant(QTextStream &out, const char *label, const WordCloudItemVariant &v)
{
    // An empty grid means the variant uses the whole canvas; otherwise columns, rows and the
    // usable-cell count are shown, e.g. "3×2 grid, 5 usable cells".
    const TemplateGrid grid(v.cells);
    const QString cells = grid.isEmpty() ? QStringLiteral("whole canvas")
                                         : QStringLiteral("%1×%2 grid, %3 usable cells")
                                               .arg(grid.columns())
                                               .arg(grid.rows())
                                               .arg(grid.usableCount());
    out << "    " << label << ": " << cells << ", shape " << orNone(v.backgroundShape) << ", text size "
        << v.textFontSize << " at (" << v.textPosition.x() << ", " << v.textPosition.y() << ") max width "
        << v.textMaxWidth << "\n      background: " << background(v.background) << "\n";
}

void printGroups(QTextStream &out, const QList<WordCloudGroup> &groups)
{
    // Groups, and the items inside each group, are numbered from 1 in the order loadGroups
    // returned them.
    int number = 0;
    for (const WordCloudGroup &g : groups) {
        out << "Group " << ++number << ": " << g.name << "  (preset "
            << (g.preset ? group_presets::rawValue(*g.preset) : QStringLiteral("none")) << ")\n";
        out << "  title " << orNone(g.title) << ", stats " << orNone(g.statsName) << ", hashtags "
            << (g.hashtags ? g.hashtags->join(u' ') : QStringLiteral("none")) << "\n";
        if (g.button) {
            out << "  button \"" << g.button->title << "\", background "
                << colour(g.button->backgroundColor, "palette primary") << ", title "
                << colour(g.button->titleColor, "default") << ", icon " << orNone(g.button->iconName) << "\n";
        }
        // The popup's picture is shown only when it has a background; a background without an
        // image prints none.
        if (g.rawPopup) {
            out << "  popup \"" << g.rawPopup->title << "\", text " << orNone(g.rawPopup->text)
                << ", picture "
                << (g.rawPopup->background ? orNone(g.rawPopup->background->image) : QStringLiteral("none"))
                << "\n";
        } else {
            out << "  no popup\n";
        }
        int itemNumber = 0;
        for (const WordCloudItem &item : g.items) {
            out << "  Item " << ++itemNumber << ": \"" << item.name << "\", stats " << orNone(item.statsName)
                << ", media text " << orNone(item.mediaText) << " in \"" << item.mediaTextFont
                << "\", particles "
                << (item.particleLayerStyle ? rawValue(item.particleLayerStyle->styleID)
                                            : QStringLiteral("none"))
                << ", soundtrack " << orNone(item.soundtrack) << "\n";
            // Each item is printed once per variant, photo before video.
            printVariant(out, "photo", item.photo);
            printVariant(out, "video", item.video);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("theme-preview"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the word-cloud themes offered at a date."));
    parser.addHelpOption();
    const QCommandLineOption dateOption(
        QStringLiteral("date"), QStringLiteral("Local date and time (ISO 8601)."), QStringLiteral("date"));
    const QCommandLineOption zoneOption(QStringLiteral("time-zone"), QStringLiteral("IANA time zone."),
                                        QStringLiteral("zone"));
    const QCommandLineOption regionOption(QStringLiteral("region"), QStringLiteral("Two-letter region code."),
                                          QStringLiteral("code"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("JSON file of remote configuration values."),
                                          QStringLiteral("file"));
    parser.addOptions({dateOption, zoneOption, regionOption, configOption});
    parser.process(app);

    // Starts from the system's zone and region; each option then overrides only its own part.
    ThemeContext context = ThemeContext::system();
    if (parser.isSet(zoneOption)) {
        // The zone is read before the date because the date is interpreted in it; an unknown IANA
        // id gives an invalid zone and ends the run with status 2.
        context.timeZone = QTimeZone(parser.value(zoneOption).toUtf8());
        if (!context.timeZone.isValid())
            return fail(QStringLiteral("unknown time zone ") + parser.value(zoneOption));
    }
    // Without --date the instant is the current time.
    QDateTime date = QDateTime::currentDateTimeUtc();
    if (parser.isSet(dateOption)) {
        const QDateTime local = QDateTime::fromString(parser.value(dateOption), Qt::ISODate);
        if (!local.isValid())
            return fail(QStringLiteral("unreadable date ") + parser.value(dateOption));
        // Keeps the wall-clock date and time but places them in the chosen zone, dropping any
        // offset the ISO text carried; 12:00 in a zone at UTC−4 becomes 16:00 UTC.
        date = QDateTime(local.date(), local.time(), context.timeZone);
    }
    // context holds pointers to clock and, later, config, so both must outlive every use of
    // context; all of them live until main returns.
    const FixedClock clock(date);
    context.clock = &clock;
    if (parser.isSet(regionOption))
        context.region = parser.value(regionOption);

    auto service = std::make_shared<platform::EmbeddedRemoteConfig>(
        QString(), parser.isSet(configOption) ? parser.value(configOption) : QString());
    // The configuration is tied to the app's short version, which decides whether the file's
    // values or the in-code defaults stand.
    auto configuration = std::make_shared<RemoteConfiguration>(service, platform::BundleInfo::shortVersion());
    if (parser.isSet(configOption)) {
        // The configuration reports any unreadable source as a lost connection; say what is wrong with the
        // file.
        QFile file(parser.value(configOption));
        // These checks run before the fetch, so a missing file, bad JSON and a non-object top
        // level each get a specific message.
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + file.fileName() + QStringLiteral(": ")
                        + file.errorString());
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return fail(file.fileName() + QStringLiteral(" is not JSON: ") + parseError.errorString());
        if (!document.isObject())
            return fail(file.fileName() + QStringLiteral(" is not a JSON object of parameters"));
        // The callback may run synchronously inside fetchAndActivate; done then skips exec,
        // because a quit issued before exec would not stop the loop.
        QEventLoop loop;
        platform::OptionalError failure;
        bool done = false;
        configuration->fetchAndActivate([&](platform::OptionalError error) {
            failure = std::move(error);
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        if (failure)
            return fail(QStringLiteral("the configuration file could not be read: ") + failure->description);
    }
    // config is built only after any fetch has finished.
    const AppConfigSwift config(configuration);
    context.config = &config;

    QTextStream out(stdout);
    // The date is printed in the chosen zone rather than UTC, followed by the zone id.
    out << "Date: " << date.toTimeZone(context.timeZone).toString(Qt::ISODate) << " "
        << QString::fromUtf8(context.timeZone.id()) << ", region "
        << context.region.value_or(QStringLiteral("none")) << "\n";
    // useDefaultConfig decides which of the two lines is printed.
    out << "Configuration: "
        << (config.useDefaultConfig() ? "in-code defaults stand in where they exist" : "fetched values stand")
        << "\n";
    const SeasonalPresetChoice choice = seasonal_presets::selectSeasonalPresets(context);
    if (choice.isAutomatic) {
        out << "Automatic choice: seasonal "
            << (choice.seasonal ? group_presets::rawValue(*choice.seasonal) : QStringLiteral("none"))
            << ", end of the month " << (choice.endOfTheMonth ? "due" : "not due") << "\n";
    } else {
        out << "Automatic choice: off; groups from customWordCloud, recurringWordCloud, standardWordCloud\n";
    }
    // loadGroups appends each group text it could not use to skipped; these are listed after all
    // the groups.
    QList<SkippedGroupText> skipped;
    printGroups(out, word_cloud::loadGroups(context, &skipped));
    for (const SkippedGroupText &s : skipped)
        out << "Skipped " << s.parameter << ": " << s.reason << "\n";
    // The exit status is 0 even when some groups were skipped.
    return 0;
}
