// One frame of N views sliding at once (the animator samples each view's frame along its curve and moves
// the widget), next to the same N views moved by hand to the same places, interleaved in the same run. The
// frames are stepped on a scheduler of the benchmark's own, so that no real time is waited for.

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>

using namespace velmorant::platform;
using namespace velmorant::platform::uik;
using namespace std::chrono_literals;

namespace {

/// Time moves only when the benchmark says so; due calls run in order.
class SteppedScheduler final : public Scheduler
{
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_now.count(), Qt::UTC); }
    Duration monotonicNow() const override { return m_now; }
    void post(Task task) override { postAfter(0ms, std::move(task)); }
    TimerId postAfter(Duration delay, Task task) override
    {
        m_due.emplace(std::pair(m_now + delay, ++m_id), Call {m_id, std::move(task)});
        return m_id;
    }
    TimerId repeatEvery(Duration interval, Task task) override
    {
        return postAfter(interval, std::move(task));
    }
    void cancel(TimerId id) override
    {
        std::erase_if(m_due, [id](const auto &entry) { return entry.second.id == id; });
    }
    void advance(Duration by)
    {
        const Duration until = m_now + by;
        while (!m_due.empty() && m_due.begin()->first.first <= until) {
            auto node = m_due.extract(m_due.begin());
            m_now = node.key().first;
            node.mapped().task();
        }
        m_now = until;
    }

private:
    struct Call
    {
        TimerId id;
        Task task;
    };
    Duration m_now {0};
    TimerId m_id = 0;
    std::map<std::pair<Duration, TimerId>, Call> m_due;
};

struct Fixture
{
    std::shared_ptr<SteppedScheduler> scheduler = std::make_shared<SteppedScheduler>();
    std::shared_ptr<Scheduler> previous = Scheduler::install(scheduler);
    UIWindow window {QRectF(0, 0, 375, 667)};
    std::vector<UIView *> views;

    explicit Fixture(int count)
    {
        window.show();
        for (int i = 0; i < count; ++i) {
            auto *view = new UIView(QRectF(0, i % 600, 40, 20));
            view->setBackgroundColor(Qt::red);
            window.addSubview(view);
            views.push_back(view);
        }
    }
    ~Fixture()
    {
        Animator::shared().finishAll();
        Scheduler::install(previous);
    }
};

void AnimatedFrame(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    // Long enough never to end within the run, and far enough to move each view about 1.6 points a frame.
    AnimationOptions linear;
    linear.curve = AnimationCurve::linear();
    Animator::shared().animate(100000s, linear, [&] {
        for (UIView *view : f.views)
            view->setFrame(view->frame().translated(1e7, 0));
    });
    for (auto _ : state)
        f.scheduler->advance(16ms);
}

void HandMovedFrame(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    qreal x = 0;
    for (auto _ : state) {
        x += 1.6;
        for (UIView *view : f.views)
            view->setFrame(QRectF(QPointF(x, view->frame().y()), view->frame().size()));
    }
}

} // namespace

BENCHMARK(AnimatedFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandMovedFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimatedFrame)->Arg(1000)->Unit(benchmark::kMicrosecond)->Name("AnimatedFrame/again");
BENCHMARK(HandMovedFrame)->Arg(1000)->Unit(benchmark::kMicrosecond)->Name("HandMovedFrame/again");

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
