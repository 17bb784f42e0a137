// The main window as the program starts it, on the test platform: a program
// folder with the delivered language files, a fake host and system, and the
// user's settings file under the fake APPDATA. Fixtures derive from it.
#pragma once

#include <string>

#include "monitor/shell/MainForm.h"
#include "platform/ui/Form.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TestPlatform.h"

namespace qmv::monitor::test_support {

struct MainWindowRig {
    static constexpr const char* kUserSettings = "appdata/QMV ORVESTA/QMV ORVESTA.ini";

    MainWindowRig() { qmv::test::installLanguageFiles(host.program.parent_path()); }

    void writeSettings(const std::string& ini) const { folder.write(kUserSettings, ini); }

    // Creates the main window and runs its creation handler.
    TMainForm& createMainForm() {
        form = &root.make<TMainForm>(services, state, settings, tables, steps);
        form->FormCreate();
        return *form;
    }

    qmv::test::TempFolder folder;
    qmv::test::TestPlatform p;
    qmv::test::FakeHost host{folder};
    qmv::test::FakeOs os;
    StartupServices services{host, os, p.app};
    ProcessState state;
    AppSettings settings;
    LanguageTables tables;
    StartupSteps steps;
    platform::Form root{nullptr, "Application", "TApplication"};
    TMainForm* form = nullptr;
};

}  // namespace qmv::monitor::test_support
