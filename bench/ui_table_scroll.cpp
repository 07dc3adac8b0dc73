// Scrolling a 1,000,000-row table by one screen of rows per frame (cells taken from the reuse pool, placed
// and painted), next to painting the same number of visible rows once without scrolling, interleaved in
// the same run; and the cost of pushing and popping one screen on a navigation stack that is on view.
// Painting goes to an offscreen image of the window's size.

#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_table_view.h"
#include "platform/qtuikit/ui_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace velmorant::platform::uik;

namespace {

struct Rows final : UITableViewDataSource
{
    qint64 numberOfRows(UITableView &, qint64) override { return 1'000'000; }
    UITableViewCell *cellForRow(UITableView &table, const IndexPath &path) override
    {
        UITableViewCell *cell = table.dequeueReusableCell(QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("Follower %1").arg(path.row));
        cell->detailTextLabel()->setText(QStringLiteral("@handle_%1").arg(path.row));
        cell->setAccessoryType(UITableViewCell::AccessoryType::disclosureIndicator);
        return cell;
    }
};

struct Fixture
{
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    UITableView table {QRectF(0, 0, 375, 667)};
    QImage frame {375, 667, QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        table.registerCell(QStringLiteral("row"), [](const QString &id) {
            return new UITableViewCell(UITableViewCell::Style::subtitle, id);
        });
        table.setDataSource(rows);
        table.reloadData();
        table.show();
    }
    void paint()
    {
        QPainter painter(&frame);
        table.render(&painter);
    }
};

void ScrollOneScreenPerFrame(benchmark::State &state)
{
    Fixture f;
    const qreal screen = f.table.frame().height();
    const qreal bottom = f.table.maximumContentOffset().y();
    qreal y = 0;
    for (auto _ : state) {
        y = y + screen > bottom ? 0 : y + screen;
        f.table.setContentOffset(QPointF(0, y));
        f.paint();
    }
    state.counters["rows_per_frame"] = double(f.table.visibleCells().size());
    state.counters["cells_created"] = double(f.table.cellsCreated());
}

void PaintVisibleRowsOnce(benchmark::State &state)
{
    Fixture f;
    f.table.setContentOffset(QPointF(0, 44.0 * 500'000));
    for (auto _ : state)
        f.paint();
    state.counters["rows_per_frame"] = double(f.table.visibleCells().size());
}

class Screen final : public UIViewController
{
public:
    UIK_CLASS_NAME("BenchScreen")
};

void PushAndPopOneScreen(benchmark::State &state)
{
    UIWindow window;
    auto navigation = UINavigationController::withRoot(std::make_shared<Screen>());
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    for (auto _ : state) {
        auto next = std::make_shared<Screen>();
        next->setTitle(QStringLiteral("Profile"));
        navigation->pushViewController(next, false);
        navigation->popViewController(false);
        // The popped screen is released on the next turn of the main queue.
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

BENCHMARK(ScrollOneScreenPerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintVisibleRowsOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollOneScreenPerFrame)->Unit(benchmark::kMillisecond)->Name("ScrollOneScreenPerFrame/again");
BENCHMARK(PaintVisibleRowsOnce)->Unit(benchmark::kMillisecond)->Name("PaintVisibleRowsOnce/again");
BENCHMARK(PushAndPopOneScreen)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
