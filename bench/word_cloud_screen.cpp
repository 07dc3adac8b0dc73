// The word-cloud screen with 64 fans, from a tap on an item of its strip to its window painted with the new
// picture: the selection's event, the render (the layout of each template is kept after its first use,
// as on the phone), the photo handed to the publication views and drawn onto the widgets, the queued
// hashtag step, and the whole window painted. Baseline, in the same iteration on the same item: the engine
// alone renders the same word cloud and the picture is painted plainly at the picture view's size into an
// image of the window's size. The items are taken in turn; every template has been laid out once before
// the timing starts.

#include "platform/foundation/font_registry.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "sharing/wordcloud_screen/fan_words.h"
#include "sharing/wordcloud_screen/word_cloud_view_controller.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace velmorant;
namespace uik = platform::uik;

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QList<RankedFan> fans(int count)
{
    QList<RankedFan> list;
    for (int i = 0; i < count; ++i) {
        RankedFan fan;
        fan.profile.profileID = QString::number(1000 + i);
        fan.profile.username
            = QStringLiteral("fan_%1_%2").arg(i + 1).arg(QString(QChar(u'a' + i % 26)).repeated(i % 7));
        list.append(fan);
    }
    return list;
}

/// The fan manager, signed in.
class SignedInFans final : public FanManager
{
public:
    void setPlatform(qint32) override { }
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        completion(false, std::nullopt);
    }
    std::optional<QString> loggedInUserID() const override { return std::nullopt; }
};

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_SelectionToPaintedPicture(benchmark::State &state)
{
    ShellHooks hooks = ShellHooks::shared();
    hooks.currentAppPlatform = [] {
        return Platform::twitter;
    };
    const ShellHooks previous = ShellHooks::install(hooks);
    WordCloud::clearLayoutCache();

    auto manager = std::make_shared<SignedInFans>();
    auto screen = std::make_shared<WordCloudViewController>();
    screen->setTopElementManager(manager);
    screen->setFanLoader([](const Profile &, int visibleCount, FanManager::FansCompletion completion) {
        completion(fans(visibleCount), visibleCount, std::nullopt);
    });
    screen->setFeature(QStringLiteral("WordCloud"));
    auto window = std::make_unique<uik::UIWindow>(QRectF(0, 0, 375, 667));
    window->setRootViewController(uik::UINavigationController::withRoot(screen));
    window->makeKeyAndVisible();
    for (int i = 0; i < 200 && !screen->publishMediaProperties.photo; ++i)
        drain();
    const int items = int(screen->variants().size());
    if (!screen->publishMediaProperties.photo || items == 0) {
        state.SkipWithError("the screen showed no picture");
        ShellHooks::install(previous);
        return;
    }
    uik::UICollectionView &strip = *screen->variantCollectionView();
    // Every template laid out once, as the strip's thumbnails do on the phone.
    for (int i = 0; i < items; ++i) {
        strip.selectItem(uik::IndexPath {0, i}, false, uik::UICollectionView::none);
        screen->didSelectItem(strip, {0, i});
        drain();
    }
    const QSize windowSize = window->size();
    const QRectF pictureRect = screen->pictureView()->frame();
    const WordList words = *screen->words();

    double oursMs = 0;
    double plainMs = 0;
    int item = 0;
    for (auto _ : state) {
        item = (item + 1) % items;
        auto start = std::chrono::steady_clock::now();
        strip.selectItem(uik::IndexPath {0, item}, false, uik::UICollectionView::none);
        screen->didSelectItem(strip, {0, item});
        drain();
        QImage painted(windowSize, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&painted);
            window->render(&painter);
        }
        benchmark::DoNotOptimize(painted.constBits());
        const double ours = msSince(start);
        oursMs += ours;
        state.SetIterationTime(ours / 1000);

        start = std::chrono::steady_clock::now();
        WordCloud plain(screen->variantGroups().at(item), screen->variants().at(item), false,
                        fan_words::copied(words), WordCloudViewController::fontNames());
        const auto [picture, placed] = plain.render();
        QImage canvas(windowSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (picture)
                painter.drawImage(pictureRect, picture->bitmap());
        }
        benchmark::DoNotOptimize(canvas.constBits());
        benchmark::DoNotOptimize(placed);
        plainMs += msSince(start);
    }
    state.counters["items"] = items;
    state.counters["ours_ms"] = oursMs / double(state.iterations());
    state.counters["plain_ms"] = plainMs / double(state.iterations());

    window.reset();
    screen.reset();
    drain();
    ShellHooks::install(previous);
    WordCloud::clearLayoutCache();
}

} // namespace

BENCHMARK(BM_SelectionToPaintedPicture)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!platform::FontRegistry::missingFamilies().isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
