// Startjob: program entry. Reads the run settings (QMV_CLOCK, QMV_UI,
// QMV_MACHINE_STATE), gives the form the simulated PC's shell, whose
// "CPAU.exe" stand-in encodes the job, and runs the window.
//
// Without windows nobody can type into the form: the user name and the
// password are read from the first two lines of standard input (never from
// the command line or the environment), the button is pressed, the message
// boxes are printed, and the program ends. Without those two lines it ends
// doing nothing.
#include <iostream>
#include <string>

#include "machine/services/ServiceDatabase.h"
#include "machine/shell/SimulatedShell.h"
#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/system/Host.h"
#include "platform/system/RunEnvironment.h"
#include "platform/ui/choice/BackendChoice.h"
#include "tools/startjob/StartjobForm.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "Startjob";

int run() {
    const auto env = platform::RunEnvironment::read();
    auto clock = env.makeClock();
    auto backend = platform::chooseBackend(env, kProgramName);
    platform::Application app(*clock, backend->events());
    app.setBackend(backend.get());
    app.title = kProgramName;

    const std::string toolFolder = platform::realHost().programFolder().string() + "/";
    machine::SimulatedShell shell(machine::ServiceDatabase::defaultStateFolder(), toolFolder);

    platform::Form root(nullptr, "Application", "TApplication");
    try {
        auto& form = root.make<startjob::TForm1>(app, shell, toolFolder);
        app.mainForm = &form;
        form.FormCreate();
        form.show();
        if (platform::isHeadless(*backend)) {
            std::string user;
            std::string password;
            if (!std::getline(std::cin, user) || !std::getline(std::cin, password)) {
                std::cout << kProgramName << ": no user name and password on standard input"
                          << std::endl;
                return 1;
            }
            form.User_txt->setText(user);
            form.Password_txt->setText(password);
            form.Script_cmd->click();
            return form.failed() ? 1 : 0;
        }
        app.run();
    } catch (const std::exception& error) {
        app.showException(error);
    }
    return 0;
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const std::runtime_error& error) {
        std::cerr << kProgramName << ": " << error.what() << std::endl;
        return 2;
    }
}
