// The monitor's start-up services over a real FLTK window system on the
// virtual clock, with the delivered language files beside the program: what
// the window tests of the main window and its forms build on.
#pragma once

#include <gtest/gtest.h>

#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"
#include "monitor/startup/StartupSteps.h"
#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "tests/support/FakeSystem.h"

namespace qmv::monitor {

class WindowedMonitorRig : public ::testing::Test {
  protected:
    WindowedMonitorRig() {
        app.setBackend(&backend);
        app.title = "QMV ORVESTA";
        test::installLanguageFiles(host.program.parent_path());
    }

    test::TempFolder folder;
    test::FakeHost host{folder};
    test::FakeOs os;
    platform::FltkBackend backend;
    platform::VirtualClock clock{0};
    platform::Application app{clock, backend.events()};
    StartupServices services{host, os, app};
    ProcessState state;
    AppSettings settings;
    LanguageTables tables;
    StartupSteps steps;
    platform::Form root{nullptr, "Application", "TApplication"};
};

}  // namespace qmv::monitor
