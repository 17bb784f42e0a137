// RaidInfo: program entry. Chooses the clock, the window system and the
// simulated machine from the environment (QMV_CLOCK, QMV_UI, QMV_MACHINE),
// lets the machine's drives answer the device open, then runs the form:
// with command-line switches it prints to the console and ends.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "platform/devices/Device.h"
#include "platform/start/ProgramApplication.h"
#include "platform/start/ProgramStart.h"
#include "tools/raidinfo/RaidInfoForm.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "RaidInfo";

// The console is there when standard output is an open descriptor.
bool hasStandardOutput() {
    return ::fcntl(STDOUT_FILENO, F_GETFL) != -1;
}

int runRaidInfo(const platform::RunEnvironment& env, const std::vector<std::string>& parameters) {
    auto pc = machine::Machine::forRun(env.machinePath);
    platform::ProgramApplication program(env, kProgramName);
    pc->storage().setClock(&program.clock());
    platform::DeviceRegistry devices;
    devices.add(pc->storage());
    jmb39x::JmbControllers controllers(devices, program.clock());
    raidinfo::RaidInfoQueries queries(controllers, std::cout);

    return program.runWindows([&](platform::Form& root) {
        auto& form = root.make<raidinfo::TForm1>(queries);
        program.app().mainForm = &form;
        if (form.FormCreate(parameters, hasStandardOutput(), std::cout)) return 0;
        form.show();
        program.app().run();
        return 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    return platform::runWithSettings(kProgramName, [&](const platform::RunEnvironment& env) {
        return runRaidInfo(env, parameters);
    });
}
