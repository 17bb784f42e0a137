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
#include "platform/start/ProgramApplication.h"
#include "platform/start/ProgramStart.h"
#include "platform/system/Host.h"
#include "tools/startjob/StartjobForm.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "Startjob";

// The account from standard input, the button pressed: 1 when the job was
// not prepared.
int runWithoutWindows(startjob::TForm1& form) {
    std::string user;
    std::string password;
    if (!std::getline(std::cin, user) || !std::getline(std::cin, password)) {
        std::cout << kProgramName << ": no user name and password on standard input" << std::endl;
        return platform::kExitFailed;
    }
    form.User_txt->setText(user);
    form.Password_txt->setText(password);
    form.Script_cmd->click();
    return form.failed() ? platform::kExitFailed : 0;
}

int runStartjob(const platform::RunEnvironment& env) {
    platform::ProgramApplication program(env, kProgramName);
    const std::string toolFolder = platform::realHost().programFolder().string() + "/";
    machine::SimulatedShell shell(machine::ServiceDatabase::defaultStateFolder(), toolFolder);

    return program.runWindows([&](platform::Form& root) {
        auto& form = root.make<startjob::TForm1>(program.app(), shell, toolFolder);
        program.app().mainForm = &form;
        form.FormCreate();
        form.show();
        if (program.headless()) return runWithoutWindows(form);
        program.app().run();
        return 0;
    });
}

}  // namespace

int main() {
    return platform::runWithSettings(kProgramName, runStartjob);
}
