// wordcloud-render --words FILE [--template heart|full|cloud] [--canvas photo|video] [--seed N]
//                  [--png OUT.png] [--json OUT.json]
//
// Lays out the words of FILE (one a line: the word, then optionally a tab and its weight; without weights
// the first line weighs most) in a template of the standard theme, with seeded random sources, renders the
// picture and writes the placements, the counts, the attempts and the milliseconds.

#include "platform/foundation/font_registry.h"
#include "sharing/wordcloud/word_cloud.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

using namespace velmorant;

int main(int argc, char **argv)
{
    // Uses the offscreen platform so the tool runs without a display; a platform already set is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"words", "Words file, one a line, optionally <tab>weight.", "file"});
    parser.addOption({"template", "heart, full or cloud.", "name", "heart"});
    parser.addOption({"canvas", "photo (1200 x 1200) or video (900 x 720).", "kind", "photo"});
    parser.addOption({"seed", "Seed of the random sources.", "n", "1"});
    parser.addOption({"png", "Picture to write.", "file"});
    parser.addOption({"json", "Placements to write (standard output when absent).", "file"});
    parser.process(app);

    // Layout depends on the fonts, so the tool stops with 2 when the registry reports missing
    // families.
    const QStringList missing = platform::FontRegistry::missingFamilies();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "missing font families: %s\n", qPrintable(missing.join(", ")));
        return 2;
    }
    QFile wordsFile(parser.value("words"));
    if (!wordsFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read the words file\n");
        return 2;
    }
    WordList words;
    QTextStream in(&wordsFile);
    // line counts every line, blank ones too, so an unweighted word's weight depends on its place
    // in the file.
    for (int line = 0; !in.atEnd(); ++line) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.first().trimmed().isEmpty())
            continue;
        bool ok = false;
        const double value = fields.size() > 1 ? fields[1].toDouble(&ok) : 0;
        words << std::make_shared<WordElement>(fields.first().trimmed(), ok ? value : 1000.0 / (line + 1));
    }
    const auto preset = word_cloud::itemPresetNamed(parser.value("template"));
    const auto group = WordCloud::groupForPreset(GroupPreset::standard);
    if (!preset || !group) {
        std::fprintf(stderr, "unknown template\n");
        return 2;
    }
    const WordCloudItem *item = nullptr;
    // The preset's capitalized raw value is matched against the item names case-insensitively; the
    // last match wins.
    for (const WordCloudItem &i : group->items) {
        if (i.name.compare(word_cloud::capitalizedRawValue(*preset), Qt::CaseInsensitive) == 0)
            item = &i;
    }
    if (!item) {
        std::fprintf(stderr, "the standard theme has no such template\n");
        return 2;
    }
    const bool video = parser.value("canvas") == QLatin1String("video");
    // A seed that does not parse becomes 0.
    const quint64 seed = parser.value("seed").toULongLong();
    // Both random sources start from the same seed, so one seed gives the same layout on every
    // run.
    SeededRandom random(seed);
    Rand48 generator(seed);

    QElapsedTimer timer;
    // The timing covers building and rendering the cloud only, not reading words or writing
    // output.
    timer.start();
    WordCloud cloud(*group, *item, video, words,
                    {QStringLiteral("HelveticaNeue"), QStringLiteral("HelveticaNeue-CondensedBold")}, random,
                    generator);
    const auto [picture, count] = cloud.render();
    const double renderMs = double(timer.nsecsElapsed()) / 1e6;
    // Without a picture the PNG is skipped; only a failed save stops with 1.
    if (picture && parser.isSet("png") && !picture->bitmap().save(parser.value("png"))) {
        std::fprintf(stderr, "cannot write the picture\n");
        return 1;
    }

    QJsonArray placements;
    for (const auto &w : cloud.words) {
        const QRectF box = w->box();
        placements.append(QJsonObject {{"text", w->text},
                                       {"font", w->fontName},
                                       {"size", w->pointSize},
                                       {"vertical", w->isWordOrientationVertical},
                                       {"color", w->color.name()},
                                       {"box", QJsonArray {box.x(), box.y(), box.width(), box.height()}}});
    }
    const LayoutStatistics &stats = cloud.statistics();
    // excluded is the words not placed: the words read minus the count render answers.
    const QJsonObject report {{"template", parser.value("template")},
                              {"canvas", video ? "video" : "photo"},
                              {"seed", qint64(seed)},
                              {"words", int(words.size())},
                              {"placed", count},
                              {"excluded", int(words.size()) - count},
                              {"attempts", stats.attempts},
                              {"sizingPasses", stats.sizingPasses},
                              {"searches", stats.searches},
                              {"candidateTests", stats.candidateTests},
                              {"ms", renderMs},
                              {"placements", placements}};
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (parser.isSet("json")) {
        QFile out(parser.value("json"));
        // A failed open or a short write stops with 1 and no message.
        if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size())
            return 1;
    } else {
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    }
    return 0;
}
