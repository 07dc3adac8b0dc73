// One collage of four photos, as the collage screen makes its picture: the 2 x 2 template at the size the
// phone gives the collage (the 355-point square of a 375-point screen), at the phone's scale and at 2 and
// 3 for denser screens. Each photo is 1200 x 900 pixels, filled into its tile (aspect fill, centred) as a
// tile shows it before any zoom. Our drawing (white collage, each tile clipped, smooth scaling, the empty
// tiles' "+") runs next to the same four photos drawn plainly into their rectangles with one painter: no
// clipping, no white, the source rectangle cropped by hand.

#include "platform/qtuikit/ui_screen.h"
#include "sharing/collage/collage.h"
#include "sharing/collage/collage_geometry.h"
#include "sharing/collage/collage_renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace velmorant;

namespace {

constexpr qreal kCollageSide = 355;

struct Fixture
{
    QList<CollageTilePicture> tiles;
    /// For the plain drawing: the part of each photo its tile shows.
    QList<QRectF> sources;
};

Fixture fixture()
{
    Collage collage = collage_templates::read().at(5);
    const QSizeF size(kCollageSide, kCollageSide);
    const QList<QColor> colors {QColor(200, 60, 50), QColor(60, 160, 90), QColor(50, 100, 200), QColor(230, 190, 40)};
    Fixture result;
    for (qsizetype i = 0; i < collage.elements.size(); ++i) {
        const QRectF frame = collage_geometry::scaled(collage_geometry::tileFrame(collage, collage.elements[i]), size);
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(colors[i % colors.size()]);
        QPainter(&photo).fillRect(QRect(300, 200, 600, 500), Qt::white);
        const qreal zoom = std::max(frame.width() / photo.width(), frame.height() / photo.height());
        const QSizeF shown = QSizeF(photo.size()) * zoom;
        const QPointF offset((shown.width() - frame.width()) / 2, (shown.height() - frame.height()) / 2);
        result.tiles.append({frame, photo, QRectF(-offset, shown)});
        result.sources.append(QRectF(offset / zoom, frame.size() / zoom));
    }
    return result;
}

void BM_CollageRender(benchmark::State &state)
{
    const qreal scale = state.range(0) == 0 ? platform::uik::DeviceProfile::phone().scale : qreal(state.range(0));
    const Fixture data = fixture();
    for (auto _ : state) {
        QImage picture = collage_renderer::render(QSizeF(kCollageSide, kCollageSide), scale, data.tiles);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["scale"] = scale;
}

void BM_PlainDrawing(benchmark::State &state)
{
    const qreal scale = state.range(0) == 0 ? platform::uik::DeviceProfile::phone().scale : qreal(state.range(0));
    const Fixture data = fixture();
    for (auto _ : state) {
        QImage picture(QSize(int(kCollageSide * scale), int(kCollageSide * scale)), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(scale);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (qsizetype i = 0; i < data.tiles.size(); ++i)
            painter.drawImage(data.tiles[i].frame, *data.tiles[i].photo, data.sources[i]);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["scale"] = scale;
}

} // namespace

// 0: the phone profile's own scale.
BENCHMARK(BM_CollageRender)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawing)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
