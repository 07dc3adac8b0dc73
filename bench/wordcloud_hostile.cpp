// The word-cloud layout on inputs built to make it run on: a canvas a billion points a side, a
// 2,000 x 2,000 checkerboard template, 10,000 words of one weight and 5,000 distinct weights, each a whole
// layout on the main thread's terms (one call, synchronous). Each iteration also makes, as the baseline of
// the same run, the layout the app makes every day: 64 fan names on the photo canvas. Reported per call:
// milliseconds of each, and of the hostile one the words placed and the candidate places tested.

#include "platform/foundation/font_registry.h"
#include "sharing/wordcloud/random_source.h"
#include "sharing/wordcloud/word_cloud_layout.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace velmorant;

namespace {

WordList names(int count, quint64 seed, bool equalWeights)
{
    SeededRandom random(seed);
    WordList words;
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("@");
        const int length = 3 + int(random.randomIndex(12));
        for (int k = 0; k < length; ++k)
            name += QChar(char16_t(u'a' + random.randomIndex(26)));
        words << std::make_shared<WordElement>(name, equalWeights ? 1.0 : double(count - i),
                                               WordElement::defaultFontName);
    }
    return words;
}

QStringList checkerboard(int side)
{
    QStringList rows;
    for (int r = 0; r < side; ++r) {
        QString row(side, QChar(u'█'));
        for (int c = r % 2; c < side; c += 2)
            row[c] = QLatin1Char(' ');
        rows << row;
    }
    return rows;
}

struct Outcome
{
    int placed = 0;
    qint64 tests = 0;
    double ms = 0;
};

Outcome layOut(QSizeF canvas, const QStringList &cells, const WordList &words)
{
    const auto start = std::chrono::steady_clock::now();
    SeededRandom random(7);
    Rand48 generator;
    WordCloudLayout layout(canvas, random, generator);
    layout.occupyMargins();
    layout.occupyCells(cells);
    WordList copy;
    for (const auto &w : words)
        copy << w->copy();
    Outcome outcome;
    outcome.placed = layout.layout(copy);
    outcome.tests = layout.statistics().candidateTests;
    outcome.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

/// The hostile case and the everyday layout, one after the other in every iteration.
void run(benchmark::State &state, QSizeF canvas, const QStringList &cells, const WordList &words)
{
    const WordList everyday = names(64, 1, false);
    Outcome sum, baseline;
    for (auto _ : state) {
        const Outcome hostile = layOut(canvas, cells, words);
        const Outcome usual = layOut(QSizeF(1200, 1200), {}, everyday);
        state.SetIterationTime((hostile.ms + usual.ms) / 1000);
        sum.placed += hostile.placed;
        sum.tests += hostile.tests;
        sum.ms += hostile.ms;
        baseline.ms += usual.ms;
    }
    const double n = double(state.iterations());
    state.counters["hostile_ms"] = sum.ms / n;
    state.counters["everyday_ms"] = baseline.ms / n;
    state.counters["words"] = sum.placed / n;
    state.counters["tests"] = double(sum.tests) / n;
}

void HugeCanvas(benchmark::State &state)
{
    run(state, QSizeF(1e9, 1e9), {}, names(64, 1, false));
}
void FineCheckerboard(benchmark::State &state)
{
    run(state, QSizeF(1200, 1200), checkerboard(2000), names(64, 1, false));
}
void TenThousandEqualWords(benchmark::State &state)
{
    run(state, QSizeF(1200, 1200), {}, names(10000, 2, true));
}
void FiveThousandWeights(benchmark::State &state)
{
    run(state, QSizeF(1200, 1200), {}, names(5000, 3, false));
}
BENCHMARK(HugeCanvas)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(FineCheckerboard)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(TenThousandEqualWords)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(FiveThousandWeights)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!platform::FontRegistry::missingFamilies().isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
