// RaidInfo: program entry. Chooses the clock, the window system and the
// simulated machine from the environment (QMV_CLOCK, QMV_UI, QMV_MACHINE),
// lets the machine's drives answer the device open, then runs the form:
// with command-line switches it prints to the console and ends.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "platform/app/Application.h"
#include "platform/devices/Device.h"
#include "platform/system/RunEnvironment.h"
#include "platform/ui/choice/BackendChoice.h"
#include "tools/raidinfo/RaidInfoForm.h"

namespace {

using namespace qmv;

// The console is there when standard output is an open descriptor.
bool hasStandardOutput() {
    return ::fcntl(STDOUT_FILENO, F_GETFL) != -1;
}

int run(const std::vector<std::string>& parameters) {
    const auto env = platform::RunEnvironment::read();
    auto pc = machine::Machine::forRun(env.machinePath);
    auto clock = env.makeClock();
    pc->storage().setClock(clock.get());
    platform::DeviceRegistry devices;
    devices.add(pc->storage());
    jmb39x::JmbControllers controllers(devices, *clock);
    raidinfo::RaidInfoQueries queries(controllers, std::cout);

    auto backend = platform::chooseBackend(env, "RaidInfo");
    platform::Application app(*clock, backend->events());
    app.setBackend(backend.get());
    app.title = "RaidInfo";
    platform::Form root(nullptr, "Application", "TApplication");
    try {
        auto& form = root.make<raidinfo::TForm1>(queries);
        app.mainForm = &form;
        if (form.FormCreate(parameters, hasStandardOutput(), std::cout)) return 0;
        form.show();
        app.run();
    } catch (const std::exception& error) {
        app.showException(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::runtime_error& error) {
        std::cerr << "RaidInfo: " << error.what() << std::endl;
        return 2;
    }
}
