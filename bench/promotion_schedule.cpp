// Reading the promotion schedule, a remote value whose key order carries meaning, with 1,000 and 16,000
// keys under one milestone: the schedule's own one-pass reader next to a tree of ordered JSON objects
// (each new key looked up among all earlier ones) turned into the same entries, alternating document by
// document in the same run. Time per document.

#include "shell/growth/promotion_schedule.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <nlohmann/json.hpp>

using velmorant::PromotionSchedule;

namespace {

QByteArray scheduleOf(int keys)
{
    QByteArray json = R"({"startupEnd":{)";
    for (int i = 0; i < keys; ++i)
        json
            += (i ? "," : "") + QByteArray("\">") + QByteArray::number(i) + "\":" + QByteArray::number(i % 7);
    return json + "}}";
}

qsizetype readAsTree(const QByteArray &json)
{
    const auto document
        = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    QList<std::pair<QString, qint64>> entries;
    for (const auto &[name, rules] : document.items()) {
        for (const auto &[key, value] : rules.items())
            entries.append({QString::fromStdString(key), value.get<qint64>()});
    }
    return entries.size();
}

void Schedule(benchmark::State &state)
{
    const QByteArray json = scheduleOf(int(state.range(0)));
    double ours = 0;
    double tree = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto schedule = PromotionSchedule::parse(json);
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readAsTree(json));
        const auto end = std::chrono::steady_clock::now();
        if (!schedule || schedule->node("startupEnd")->size() != state.range(0))
            state.SkipWithError("the schedule lost keys");
        ours += std::chrono::duration<double, std::milli>(middle - start).count();
        tree += std::chrono::duration<double, std::milli>(end - middle).count();
    }
    state.counters["ours_ms"] = ours / double(state.iterations());
    state.counters["tree_ms"] = tree / double(state.iterations());
}
BENCHMARK(Schedule)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
