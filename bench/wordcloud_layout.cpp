// Word-cloud layout. Two sets of cases:
//
// 1. Requested sizes: 100, 200 and 400 random words on 800 x 600, sizes linear by rank from 40 (and from
//    72) down to 10 px, no rotation, padding 1, DejaVu Sans, seeds 1 to 5. Our placement (one ring
//    search around a random start near the centre; a place is free when the word's padded box, or else
//    each of its padded glyph rectangles, misses the glyph rectangles of the words placed before; a bit
//    grid answers the tests) runs next to a C++ port of the published sprite algorithm of the best-known web
//    layout, on the same words in the same iteration: Archimedean spiral from a random start near the centre,
//    words drawn in batches onto a 2048 x 2048 canvas and read back as 1-bit sprites packed into 32-bit
//    words, a bounding-box test and then a shifted AND against a board of bits; a word with no place on its
//    spiral is dropped. Both measure or draw their text inside the timed part. Reported per iteration:
//    milliseconds and words placed at their requested size (neither shrinks a word).
// 2. The app's own layout (area-budget sizing, attempts, orientation), 64 fan names in each template on
//    the photo (1200 x 1200) and video (900 x 720) canvases, seeds 1 to 5. Beside it in the same
//    iteration, the plain part of that work: the words it kept, at the sizes and orientations it gave
//    them, placed once in the same template (no sizing, no second attempt). Each is reported in wall and in
//    the thread's processor milliseconds.

#include "platform/foundation/font_registry.h"
#include "sharing/themes/word_cloud_groups.h"
#include "sharing/wordcloud/random_source.h"
#include "sharing/wordcloud/word_cloud_layout.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

using namespace velmorant;

namespace {

struct FixtureWord
{
    QString text;
    int size;
};

std::vector<FixtureWord> fixture(int count, int maxSize, quint64 seed)
{
    SeededRandom random(seed * 7919 + quint64(count));
    std::vector<FixtureWord> words;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int length = 3 + int(random.randomIndex(8));
        for (int k = 0; k < length; ++k)
            text += QChar(char16_t(u'a' + random.randomIndex(26)));
        const double size = maxSize - double(maxSize - 10) * i / std::max(1, count - 1);
        words.push_back({text, int(std::lround(size))});
    }
    return words;
}

const QString fixtureFont = QStringLiteral("DejaVu Sans");

// ---- ours -------------------------------------------------------------------------------------------

qint64 g_candidateTests = 0;

int placeOurs(const std::vector<FixtureWord> &fixtureWords, QSize canvas, quint64 seed)
{
    SeededRandom random(seed);
    Rand48 generator(seed);
    WordCloudLayout layout(canvas, random, generator);
    WordList words;
    words.reserve(qsizetype(fixtureWords.size()));
    for (const FixtureWord &f : fixtureWords) {
        auto w = std::make_shared<WordElement>(f.text, f.size, fixtureFont);
        w->pointSize = f.size;
        words << w;
    }
    PlacementOptions options;
    // One ring search from the start, as the spiral baseline makes one spiral walk.
    options.maxSearches = 1;
    options.alongPadding = 1;
    options.acrossPadding = 1;
    options.verticalProbabilityAfterSearch = 0;
    options.startInsideCanvas = true;
    options.testGlyphs = true;
    const int placed = layout.placeAtGivenSizes(words, options);
    g_candidateTests = layout.statistics().candidateTests;
    return placed;
}

// ---- the sprite baseline ----------------------------------------------------------------------------

class SpriteCloud
{
public:
    SpriteCloud(QSize size, quint64 seed)
        : m_width(size.width())
        , m_height(size.height())
        , m_random(seed)
        , m_canvas(canvasWidth, canvasHeight, QImage::Format_Alpha8)
    {
        // Writes reach one word past a row's end, as in the original.
        m_board.assign(size_t(m_width >> 5) * size_t(m_height) + 2, 0);
    }

    int run(const std::vector<FixtureWord> &fixtureWords)
    {
        std::vector<Tag> tags;
        tags.reserve(fixtureWords.size());
        for (const FixtureWord &f : fixtureWords) {
            Tag tag;
            tag.text = f.text;
            tag.size = f.size;
            tags.push_back(std::move(tag));
        }
        std::stable_sort(tags.begin(), tags.end(),
                         [](const Tag &a, const Tag &b) { return a.size > b.size; });
        int placed = 0;
        bool haveBounds = false;
        for (size_t i = 0; i < tags.size(); ++i) {
            Tag &tag = tags[i];
            tag.x = int(m_width * (m_random.next() + .5)) >> 1;
            tag.y = int(m_height * (m_random.next() + .5)) >> 1;
            sprite(tags, i);
            if (tag.hasText && place(tag, haveBounds)) {
                ++placed;
                if (haveBounds) {
                    m_bounds[0] = std::min(m_bounds[0], tag.x + tag.x0);
                    m_bounds[1] = std::min(m_bounds[1], tag.y + tag.y0);
                    m_bounds[2] = std::max(m_bounds[2], tag.x + tag.x1);
                    m_bounds[3] = std::max(m_bounds[3], tag.y + tag.y1);
                } else {
                    m_bounds = {tag.x + tag.x0, tag.y + tag.y0, tag.x + tag.x1, tag.y + tag.y1};
                    haveBounds = true;
                }
            }
        }
        return placed;
    }

private:
    static constexpr int canvasWidth = 1 << 11;
    static constexpr int canvasHeight = 1 << 11;
    static constexpr int padding = 1;

    struct Tag
    {
        QString text;
        int size = 0;
        int x = 0, y = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        int width = 0, height = 0, xoff = 0, yoff = 0;
        bool hasText = false;
        bool hasSprite = false;
        std::vector<uint32_t> sprite;
    };

    // Draws this word and the following ones that fit onto the canvas, then reads their sprites back.
    void sprite(std::vector<Tag> &tags, size_t first)
    {
        if (tags[first].hasSprite)
            return;
        m_canvas.fill(0);
        QPainter painter(&m_canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QPen stroke(Qt::black, 2 * padding);
        int x = 0, y = 0, maxh = 0;
        size_t end = first;
        for (; end < tags.size(); ++end) {
            Tag &d = tags[end];
            const QFont font = *platform::FontRegistry::font(fixtureFont, d.size + 1);
            const qreal textWidth = QFontMetricsF(font).horizontalAdvance(d.text);
            const int anchor = -int(std::floor(textWidth / 2));
            int w = int(textWidth + 1);
            const int h = d.size << 1;
            w = (w + 0x1f) >> 5 << 5;
            if (h > maxh)
                maxh = h;
            if (x + w >= canvasWidth) {
                x = 0;
                y += maxh;
                maxh = 0;
            }
            if (y + h >= canvasHeight)
                break;
            QPainterPath path;
            path.addText(QPointF(x + (w >> 1) + anchor, y + (h >> 1)), font, d.text);
            painter.fillPath(path, Qt::black);
            painter.strokePath(path, stroke);
            d.width = w;
            d.height = h;
            d.xoff = x;
            d.yoff = y;
            d.x1 = w >> 1;
            d.y1 = h >> 1;
            d.x0 = -d.x1;
            d.y0 = -d.y1;
            d.hasText = true;
            x += w;
        }
        painter.end();
        for (size_t k = first; k < end; ++k) {
            Tag &d = tags[k];
            const int w = d.width, w32 = w >> 5;
            int h = d.y1 - d.y0;
            std::vector<uint32_t> sprite(size_t(h) * size_t(w32), 0);
            int yoff = d.yoff;
            uint32_t seen = 0;
            int seenRow = -1;
            for (int j = 0; j < h; ++j) {
                const uchar *line = m_canvas.constScanLine(yoff + j) + d.xoff;
                for (int i = 0; i < w; ++i) {
                    const uint32_t m = line[i] ? 1u << (31 - (i % 32)) : 0;
                    sprite[size_t(w32 * j + (i >> 5))] |= m;
                    seen |= m;
                }
                if (seen) {
                    seenRow = j;
                } else {
                    // Empty rows at the top are dropped.
                    ++d.y0;
                    --h;
                    --j;
                    ++yoff;
                }
            }
            d.y1 = d.y0 + seenRow;
            sprite.resize(size_t(std::max(0, d.y1 - d.y0)) * size_t(w32));
            d.sprite = std::move(sprite);
            d.hasSprite = true;
        }
    }

    // Shifts as the original's 32-bit integer arithmetic does: the count of a left shift is taken modulo 32.
    static uint32_t shiftedPair(uint32_t last, uint32_t next, int sx, bool haveNext)
    {
        return (last << ((32 - sx) & 31)) | (haveNext ? next >> sx : 0);
    }

    bool collides(const Tag &tag) const
    {
        const int sw = m_width >> 5, w = tag.width >> 5, lx = tag.x - (w << 4), sx = lx & 31;
        const int h = tag.y1 - tag.y0;
        size_t x = size_t((tag.y + tag.y0) * sw + (lx >> 5));
        for (int j = 0; j < h; ++j) {
            uint32_t last = 0;
            for (int i = 0; i <= w; ++i) {
                const uint32_t next = i < w ? tag.sprite[size_t(j * w + i)] : 0;
                if (shiftedPair(last, next, sx, i < w) & m_board[x + size_t(i)])
                    return true;
                last = next;
            }
            x += size_t(sw);
        }
        return false;
    }

    void mark(const Tag &tag)
    {
        const int sw = m_width >> 5, w = tag.width >> 5, lx = tag.x - (w << 4), sx = lx & 31;
        const int h = tag.y1 - tag.y0;
        size_t x = size_t((tag.y + tag.y0) * sw + (lx >> 5));
        for (int j = 0; j < h; ++j) {
            uint32_t last = 0;
            for (int i = 0; i <= w; ++i) {
                const uint32_t next = i < w ? tag.sprite[size_t(j * w + i)] : 0;
                m_board[x + size_t(i)] |= shiftedPair(last, next, sx, i < w);
                last = next;
            }
            x += size_t(sw);
        }
    }

    bool place(Tag &tag, bool haveBounds)
    {
        const int startX = tag.x, startY = tag.y;
        const double maxDelta = std::sqrt(double(m_width) * m_width + double(m_height) * m_height);
        const double e = double(m_width) / m_height;
        const int dt = m_random.next() < .5 ? 1 : -1;
        for (int t = 0;; t += dt) {
            const double s = t * 0.1;
            const int dx = int(e * s * std::cos(s)), dy = int(s * std::sin(s));
            if (std::min(std::abs(dx), std::abs(dy)) >= maxDelta)
                break;
            tag.x = startX + dx;
            tag.y = startY + dy;
            if (tag.x + tag.x0 < 0 || tag.y + tag.y0 < 0 || tag.x + tag.x1 > m_width
                || tag.y + tag.y1 > m_height)
                continue;
            if (haveBounds
                && !(tag.x + tag.x1 > m_bounds[0] && tag.x + tag.x0 < m_bounds[2]
                     && tag.y + tag.y1 > m_bounds[1] && tag.y + tag.y0 < m_bounds[3]))
                continue;
            if (haveBounds && collides(tag))
                continue;
            mark(tag);
            return true;
        }
        return false;
    }

    int m_width, m_height;
    Rand48 m_random;
    QImage m_canvas;
    std::vector<uint32_t> m_board;
    std::array<int, 4> m_bounds {};
};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's processor time: on a loaded machine the wall time also counts the time the thread
// waited for a core, which no change to the layout can win back.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Each iteration runs both on the same words, alternating which goes first.
void BM_RequestedSizes(benchmark::State &state)
{
    const int count = int(state.range(0)), maxSize = int(state.range(1));
    const auto seed = quint64(state.range(2));
    const QSize canvas(800, 600);
    const std::vector<FixtureWord> words = fixture(count, maxSize, seed);
    double oursMs = 0, spriteMs = 0;
    int oursPlaced = 0, spritePlaced = 0;
    qint64 iterations = 0;
    for (auto _ : state) {
        const double before = oursMs + spriteMs;
        for (int order = 0; order < 2; ++order) {
            if ((order == 0) == (iterations % 2 == 0)) {
                const auto start = std::chrono::steady_clock::now();
                oursPlaced = placeOurs(words, canvas, seed);
                oursMs += msSince(start);
            } else {
                const auto start = std::chrono::steady_clock::now();
                SpriteCloud cloud(canvas, seed);
                spritePlaced = cloud.run(words);
                spriteMs += msSince(start);
            }
        }
        ++iterations;
        // The benchmark's own time is the pair; the counters split it.
        state.SetIterationTime((oursMs + spriteMs - before) / 1000);
    }
    state.counters["ours_ms"] = oursMs / double(iterations);
    state.counters["sprites_ms"] = spriteMs / double(iterations);
    state.counters["speedup"] = spriteMs / std::max(oursMs, 1e-9);
    state.counters["ours_at_size"] = oursPlaced;
    state.counters["ours_tests"] = double(g_candidateTests);
    state.counters["sprites_at_size"] = spritePlaced;
}

QStringList templateCells(int which)
{
    const WordCloudItemPreset presets[]
        = {WordCloudItemPreset::heart, WordCloudItemPreset::full, WordCloudItemPreset::cloud};
    return word_cloud::grid(presets[which]);
}

void BM_FansInTemplate(benchmark::State &state)
{
    const int which = int(state.range(0));
    const QSize canvas = state.range(1) ? QSize(900, 720) : QSize(1200, 1200);
    const auto seed = quint64(state.range(2));
    const QStringList cells = templateCells(which);
    SeededRandom names(seed);
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz_0123456789");
    std::vector<std::pair<QString, double>> fans;
    for (int i = 0; i < 64; ++i) {
        QString name = QStringLiteral("@");
        const int length = 3 + int(names.randomIndex(12));
        for (int k = 0; k < length; ++k)
            name += alphabet[names.randomIndex(k > 0 ? 37 : 26)];
        fans.emplace_back(name, 100.0 - 80.0 * i / 63 + names.randomIndex(5));
    }
    int placed = 0, attempts = 0, plainPlaced = 0;
    double smallest = 0, oursMs = 0, plainMs = 0, oursCpuMs = 0, plainCpuMs = 0;
    size_t fingerprint = 0; // of the words placed: texts, sizes, places and orientations
    qint64 iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        SeededRandom random(seed);
        Rand48 generator(seed);
        WordCloudLayout layout(canvas, random, generator);
        layout.occupyMargins();
        layout.occupyCells(cells);
        WordList words;
        for (const auto &[name, value] : fans)
            words << std::make_shared<WordElement>(name, value);
        placed = layout.layout(words);
        const double ours = msSince(start);
        oursMs += ours;
        oursCpuMs += threadCpuMs() - cpuStart;
        state.SetIterationTime(ours / 1000);
        attempts = layout.statistics().attempts;
        smallest = 1e9;
        fingerprint = 0;
        for (const auto &w : words) {
            smallest = std::min(smallest, w->pointSize);
            fingerprint = qHashMulti(fingerprint, w->text, w->pointSize, w->boundsCenter.x(),
                                     w->boundsCenter.y(), w->isWordOrientationVertical);
        }
        // The yardstick: the words this layout kept, at the sizes and orientations it gave them, placed
        // once in the same template.
        const auto plainStart = std::chrono::steady_clock::now();
        const double plainCpuStart = threadCpuMs();
        SeededRandom plainRandom(seed);
        Rand48 plainGenerator(seed);
        WordCloudLayout plain(canvas, plainRandom, plainGenerator);
        plain.occupyMargins();
        plain.occupyCells(cells);
        WordList given;
        for (const auto &w : words) {
            auto copy = std::make_shared<WordElement>(w->text, w->value, w->fontName);
            copy->pointSize = w->pointSize;
            copy->isWordOrientationVertical = w->isWordOrientationVertical;
            given << copy;
        }
        PlacementOptions options;
        options.verticalProbabilityAfterSearch = 0;
        plainPlaced = plain.placeAtGivenSizes(given, options);
        plainMs += msSince(plainStart);
        plainCpuMs += threadCpuMs() - plainCpuStart;
        ++iterations;
    }
    state.counters["ours_ms"] = oursMs / double(iterations);
    state.counters["ours_cpu_ms"] = oursCpuMs / double(iterations);
    state.counters["placement_ms"] = plainMs / double(iterations);
    state.counters["placement_cpu_ms"] = plainCpuMs / double(iterations);
    state.counters["placement_placed"] = plainPlaced;
    state.counters["placed"] = placed;
    state.counters["attempts"] = attempts;
    state.counters["smallest_px"] = placed ? smallest : 0;
    // Equal before and after a change that is only to make the layout faster.
    state.counters["layout_id"] = double(fingerprint % 1000000007);
}

} // namespace

BENCHMARK(BM_RequestedSizes)
    ->ArgNames({"words", "max_px", "seed"})
    ->ArgsProduct({{100, 200, 400}, {40, 72}, {1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_FansInTemplate)
    ->ArgNames({"heart_full_cloud", "video", "seed"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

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
