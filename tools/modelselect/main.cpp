// ModelSelect: program entry. Chooses the clock and the window system from
// the environment (QMV_CLOCK, QMV_UI) and runs the form. Without windows the
// model list and the chosen file are printed and item 0 is taken, as message
// boxes take their default answer, so an installation script can run it.
// Ends with 1 when the settings file could not be installed.
#include <string>
#include <vector>

#include "platform/start/ProgramApplication.h"
#include "platform/start/ProgramStart.h"
#include "tools/modelselect/ModelSelectForm.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "ModelSelect";

int runModelSelect(const platform::RunEnvironment& env,
                   const std::vector<std::string>& parameters) {
    platform::ProgramApplication program(env, kProgramName);
    return program.runWindows([&](platform::Form& root) {
        platform::Application& app = program.app();
        auto& form = root.make<modelselect::TForm1>(app);
        app.mainForm = &form;
        form.FormCreate(parameters);
        form.show();
        if (program.headless()) {
            app.post([&form] { form.Next_cmd->click(); });
        }
        app.run();
        return form.installed() ? 0 : platform::kExitFailed;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    return platform::runWithSettings(kProgramName, [&](const platform::RunEnvironment& env) {
        return runModelSelect(env, parameters);
    });
}
