// Scrolling a horizontal strip of 1,000 picture items of different widths by one strip's width per frame
// (cells taken from the reuse pool, given their picture, placed and painted), next to painting the same
// number of visible items once without scrolling, interleaved in the same run. Painting goes to an
// offscreen image of the strip's size.

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace velmorant::platform::uik;

namespace {

class PictureCell final : public UICollectionViewCell
{
public:
    explicit PictureCell(const QString &id)
        : UICollectionViewCell(id)
        , picture(new UIImageView(QRectF(), contentView()))
    {
        // Aspect fill can draw the picture past the image view's frame; masking the layer keeps it
        // inside the cell's inset rectangle.
        picture->setContentMode(ContentMode::scaleAspectFill);
        picture->layer().masksToBounds = true;
        picture->show();
        auto *frame = new UIView();
        frame->setBackgroundColor(QColor(36, 147, 207));
        setSelectedBackgroundView(frame);
    }
    void layoutSubviews() override
    {
        UICollectionViewCell::layoutSubviews();
        // Runs after the base layout so a reused cell that gets a new size moves its picture too;
        // a 100 x 90 cell gives a 94 x 84 picture at (3, 3).
        picture->setFrame(bounds().adjusted(3, 3, -3, -3));
    }
    UIImageView *picture;
};

struct Strip final : UICollectionViewDataSource, UICollectionViewDelegate
{
    // Sixteen pictures shared by all items: row r shows pictures[r % 16], so rows 0 and 16 show
    // the same one.
    std::vector<UIImage> pictures;

    Strip()
    {
        // A few thumbnails shared by the items, as a strip of theme previews would have.
        for (int i = 0; i < 16; ++i) {
            QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 120, 120);
            // Hue steps of 22 over 16 images give hues 0 to 330, so each thumbnail differs from
            // the others.
            gradient.setColorAt(0, QColor::fromHsv(i * 22, 160, 230));
            gradient.setColorAt(1, QColor::fromHsv(i * 22, 220, 140));
            painter.fillRect(image.rect(), gradient);
            pictures.emplace_back(image);
        }
    }
    qint64 numberOfItems(UICollectionView &, qint64) override { return 1000; }
    UICollectionViewCell *cellForItem(UICollectionView &view, const IndexPath &path) override
    {
        // The static_cast holds only because "picture" is registered with a PictureCell factory in
        // Fixture before any reload.
        auto *cell = static_cast<PictureCell *>(view.dequeueReusableCell(QStringLiteral("picture")));
        cell->picture->setImage(pictures[std::size_t(path.row) % pictures.size()]);
        return cell;
    }
    std::optional<QSizeF> sizeForItem(UICollectionView &, const IndexPath &path) override
    {
        // Widths cycle by row % 5 through 60, 80, 100, 120 and 140 at a fixed height of 90; row 7
        // is 100 x 90.
        return QSizeF(60 + qreal(path.row % 5) * 20, 90);
    }
};

struct Fixture
{
    // Declared before view, so the data source is built first and outlives the view, since members
    // are destroyed in reverse order.
    std::shared_ptr<Strip> strip = std::make_shared<Strip>();
    // A height of 110 minus the 10-point top and bottom insets leaves 90 points, the height of
    // every item.
    UICollectionView view {QRectF(0, 0, 375, 110), layout()};
    QImage frame {375, 110, QImage::Format_ARGB32_Premultiplied};

    static UICollectionViewFlowLayout layout()
    {
        UICollectionViewFlowLayout layout;
        layout.scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
        layout.minimumLineSpacing = 8;
        layout.sectionInset = {10, 10, 10, 10};
        return layout;
    }
    Fixture()
    {
        view.registerCell(QStringLiteral("picture"), [](const QString &id) { return new PictureCell(id); });
        view.setDataSource(strip);
        view.setDelegate(strip);
        view.reloadData();
        // Selecting item 3 without animation puts a selected background into the frames near the
        // start of the strip.
        view.selectItem(IndexPath {0, 3}, false, UICollectionView::none);
        view.show();
    }
    void paint()
    {
        // A fresh painter each frame on the same image; the image is never cleared, so each render
        // paints over the last frame.
        QPainter painter(&frame);
        view.render(&painter);
    }
};

void ScrollOneStripPerFrame(benchmark::State &state)
{
    Fixture f;
    const qreal width = f.view.frame().width();
    const qreal end = f.view.maximumContentOffset().x();
    qreal x = 0;
    for (auto _ : state) {
        // Each step moves a whole strip width, so no cell stays visible from one frame to the
        // next; x wraps to 0 when the next step would pass the maximum offset, e.g. 0, 375, 750,
        // and so on.
        x = x + width > end ? 0 : x + width;
        f.view.setContentOffset(QPointF(x, 0));
        f.paint();
    }
    // Read after the loop: the visible cells at the last offset, and the cells created over the
    // whole run.
    state.counters["items_per_frame"] = double(f.view.visibleCells().size());
    state.counters["cells_created"] = double(f.view.cellsCreated());
}

void PaintVisibleItemsOnce(benchmark::State &state)
{
    Fixture f;
    // Half the maximum offset, far from the selected item, painted at the same place every
    // iteration.
    f.view.setContentOffset(QPointF(f.view.maximumContentOffset().x() / 2, 0));
    for (auto _ : state)
        f.paint();
    state.counters["items_per_frame"] = double(f.view.visibleCells().size());
}

} // namespace

BENCHMARK(ScrollOneStripPerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintVisibleItemsOnce)->Unit(benchmark::kMillisecond);
// Registering each pair again, in the same alternating order, shows drift within one run.
BENCHMARK(ScrollOneStripPerFrame)->Unit(benchmark::kMillisecond)->Name("ScrollOneStripPerFrame/again");
BENCHMARK(PaintVisibleItemsOnce)->Unit(benchmark::kMillisecond)->Name("PaintVisibleItemsOnce/again");

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
