#include "monitor/program/OutsideEvents.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Backend.h"

namespace qmv::monitor {

namespace {

// Posts a message to the main window's procedure.
void post(platform::Application& app, TMainForm& mainForm, platform::WindowMessage message) {
    app.post([&mainForm, message]() mutable { mainForm.WndProc(message); });
}

platform::DesktopEvents desktopEvents(platform::Application& app, TMainForm& mainForm) {
    platform::DesktopEvents desktop;
    // The window manager's minimise reaches the window procedure as the
    // system command, which hides the main window to the tray.
    desktop.minimized = [&app, &mainForm](platform::Form& form) {
        if (&form != &mainForm) return;
        post(app, mainForm, {platform::wm::SysCommand, platform::wm::ScMinimize, 0, 0});
    };
    // The X server gone (the desktop session closed): a session end.
    desktop.displayLost = [&app, &mainForm] { app.post([&mainForm] { endSession(mainForm); }); };
    // The tray icon's mouse messages arrive as the icon's callback message.
    desktop.trayMouse = [&app, &mainForm](int mouseMessage) {
        post(app, mainForm, {mainForm.iconNotifyMessage(), 0, mouseMessage, 0});
    };
    return desktop;
}

}  // namespace

void endSession(TMainForm& form) {
    platform::WindowMessage query{platform::wm::QueryEndSession, 0, 0, 0};
    form.WndProc(query);
    platform::WindowMessage ended{platform::wm::EndSession, query.result != 0 ? 1u : 0u, 0, 0};
    form.WndProc(ended);
}

OutsideEvents::OutsideEvents(platform::ProgramApplication& program, TMainForm& mainForm,
                             std::optional<int64_t> stopAfterMs)
    : messages_(program.app().events(),
                [&app = program.app(), &mainForm](unsigned id) {
                    post(app, mainForm, {id, 0, 0, 0});
                }),
      // The system going to sleep and waking up, as power broadcasts.
      sleep_(program.app().events(),
             [&app = program.app(), &mainForm](bool suspending) {
                 const uintptr_t event =
                     suspending ? platform::wm::PbtApmSuspend : platform::wm::PbtApmResumeSuspend;
                 post(app, mainForm, {platform::wm::PowerBroadcast, event, 0, 0});
             }),
      stopTimer_(nullptr, "StopTimer", 0, false) {
    program.backend().setDesktopEvents(desktopEvents(program.app(), mainForm));
    if (stopAfterMs) {
        stopTimer_.setInterval(static_cast<uint32_t>(std::max<int64_t>(*stopAfterMs, 1)));
        stopTimer_.setOnTimer([&mainForm](platform::Timer& timer) {
            timer.setEnabled(false);
            endSession(mainForm);
        });
        stopTimer_.setEnabled(true);
    }
}

}  // namespace qmv::monitor
