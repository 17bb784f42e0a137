// Reading grows in step with the input: a settings file of blank lines read
// the way the program reads its settings (a lookup per key), and a machine
// section of many keys. Each reports its fitted complexity, which should be
// linear (O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "machine/description/MachineDescription.h"
#include "platform/ini/IniDocument.h"

namespace {

using namespace qmv;

// The monitor reads about a hundred keys from the file it parsed.
constexpr int kKeysRead = 100;

void SettingsOfBlankLines(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    std::string text = "[Monitor]\nMonitor Time=30\n" + std::string(lines, '\n');
    for (auto _ : state) {
        const platform::IniDocument document = platform::IniDocument::parse(text);
        for (int key = 0; key < kKeysRead; ++key) {
            benchmark::DoNotOptimize(document.get("Alarm", "Key " + std::to_string(key)));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SettingsOfBlankLines)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void MachineSectionOfManyKeys(benchmark::State& state) {
    std::string text = "[registry]\n";
    for (int64_t key = 0; key < state.range(0); ++key) {
        text += "k" + std::to_string(key) + " = 1\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine::MachineDescription::parse(text, "bench.conf"));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(MachineSectionOfManyKeys)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
