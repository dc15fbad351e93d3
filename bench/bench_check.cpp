// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The check over generated lists of 10^3, 10^5 and 10^6 entries: reading the file and
// evaluating every line, as gedenkor-cli check does, and the evaluation alone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>

#include "bench/datagen.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/evaluation.h"
#include "core/upcoming.h"

namespace {

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

const std::string& fileWith(std::size_t count) {
    static std::map<std::size_t, std::string> files;
    auto it = files.find(count);
    if (it != files.end()) return it->second;
    std::vector<std::string> lines;
    for (const auto& e : GenerateEntries(count)) lines.push_back(DataFileLine(e));
    const std::string path = tempDir().filePath(QString::number(count) + ".DAT").toStdString();
    WriteEntryLines(path, std::move(lines));
    return files.emplace(count, path).first->second;
}

void BM_CheckFile(benchmark::State& state) {
    const std::string& path = fileWith(static_cast<std::size_t>(state.range(0)));
    const TodayClock today = FixedToday(CalendarDate{2024, 3, 13});
    std::size_t hits = 0;
    for (auto _ : state) {
        std::size_t out = 0;
        AnniversaryEvaluation eval(today, [&](const ResultLine& r) { out += r.LineText.size(); });
        ForEachCountedEntryLine(path,
                                [&](std::string_view line, int separators) { eval.addCountedLine(line, separators); });
        eval.finish();
        hits = out;
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["output_bytes"] = static_cast<double>(hits);
}
BENCHMARK(BM_CheckFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_EvaluateLines(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const auto& e : GenerateEntries(static_cast<std::size_t>(state.range(0)))) lines.push_back(DataFileLine(e));
    const TodayClock today = FixedToday(CalendarDate{2024, 3, 13});
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateAnniversaries(lines, today));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EvaluateLines)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What is coming within 30 days: range(1) 0 hands the entries on and drops them, 1 makes
// the terminal line of each (FormatUpcomingLine, as gedenkor-cli upcoming does).
void BM_Upcoming(benchmark::State& state) {
    const std::string& path = fileWith(static_cast<std::size_t>(state.range(0)));
    const bool format = state.range(1) != 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        const EntryFile file(path);
        std::size_t out = 0;
        const UpcomingCounts c = ListUpcoming(file, CalendarDate{2024, 3, 13}, 30, [&](const UpcomingEntry& e) {
            out += format ? FormatUpcomingLine(e).size() : static_cast<std::size_t>(e.daysLeft);
        });
        listed = c.listed;
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_Upcoming)
    ->Args({1000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SystemClock(benchmark::State& state) {
    const TodayClock today = SystemToday();
    for (auto _ : state) benchmark::DoNotOptimize(today());
}
BENCHMARK(BM_SystemClock);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
