// ModelSelect: program entry. Chooses the clock and the window system from
// the environment (QMV_CLOCK, QMV_UI) and runs the form. Without windows the
// model list and the chosen file are printed and item 0 is taken, as message
// boxes take their default answer, so an installation script can run it.
// Ends with 1 when the settings file could not be installed.
#include <iostream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/system/RunEnvironment.h"
#include "platform/ui/choice/BackendChoice.h"
#include "tools/modelselect/ModelSelectForm.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "ModelSelect";

int run(const std::vector<std::string>& parameters) {
    const auto env = platform::RunEnvironment::read();
    auto clock = env.makeClock();
    auto backend = platform::chooseBackend(env, kProgramName);
    platform::Application app(*clock, backend->events());
    app.setBackend(backend.get());
    app.title = kProgramName;
    platform::Form root(nullptr, "Application", "TApplication");
    try {
        auto& form = root.make<modelselect::TForm1>(app);
        app.mainForm = &form;
        form.FormCreate(parameters);
        form.show();
        if (platform::isHeadless(*backend)) {
            app.post([&form] { form.Next_cmd->click(); });
        }
        app.run();
        return form.installed() ? 0 : 1;
    } catch (const std::exception& error) {
        app.showException(error);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::runtime_error& error) {
        std::cerr << kProgramName << ": " << error.what() << std::endl;
        return 2;
    }
}
