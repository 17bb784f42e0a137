// Costs of the foundation: a virtual hour of timer ticks, reading the
// settings file's values, and the settings cipher.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "monitor/settings/Wcdescomp.h"
#include "platform/app/Application.h"
#include "platform/ini/IniDocument.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

using namespace qmv;

// Each iteration builds its own clock, application and form, so setup is timed too, and no tick
// count carries over. 3600 * 1000 ms at a 1500 ms interval makes about 2400 ticks an iteration.
void VirtualHourOfMonitorTicks(benchmark::State& state) {
    for (auto _ : state) {
        platform::VirtualClock clock;
        std::ostringstream out;
        platform::HeadlessBackend ui(out);
        platform::Application app(clock, ui.events());
        platform::Form owner(nullptr, "F", "TForm");
        auto& timer = owner.make<platform::Timer>("MonitorTimer", 1500, true);
        int ticks = 0;
        timer.setOnTimer([&](platform::Timer&) { ++ticks; });
        app.runFor(3600 * 1000);
        // Makes the count observable, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(ticks);
    }
}
BENCHMARK(VirtualHourOfMonitorTicks)->Unit(benchmark::kMillisecond);

void ParseSettingsText(benchmark::State& state) {
    std::string text = "[Monitor]\n";
    // The text is built before the timed loop. The values are multiples of 7, so the last line
    // here is "Key 39=273".
    for (int i = 0; i < 40; ++i)
        text += "Key " + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    text += "[Email]\nSMTP=0123456789abcdef\n";
    for (auto _ : state) {
        auto doc = platform::IniDocument::parse(text);
        benchmark::DoNotOptimize(doc.get("email", "smtp"));
    }
}
BENCHMARK(ParseSettingsText);

void EncryptSettingsValue(benchmark::State& state) {
    // Made once, outside the loop, so that only the encryption call is timed.
    monitor::TWCDESComp cipher;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cipher.EncryStrHex("System Temperature or Fan Alarm!!", "KORMUND"));
    }
}
BENCHMARK(EncryptSettingsValue);

}  // namespace
