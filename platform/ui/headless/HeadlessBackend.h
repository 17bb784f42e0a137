// The window system without windows: forms keep their state in the model,
// and what a person would see (message boxes, status lines, tray changes,
// the start and end of the tray icon's blinking) is printed as lines.
// Message boxes take a documented default answer: Yes for a Yes/No question,
// OK otherwise; file dialogs are cancelled.
//
// Status lines and tray changes are held until the loop next looks at the
// outside world (at once on the real clock, every few milliseconds of real
// time on a virtual one): a virtual week writes its lines in large blocks.
//
// For the journal (LineOutput::Journal) only the message boxes are printed,
// with a priority by their icon; status lines, tray changes and file dialogs
// are not, as the program writes its own events there.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/system/RunEnvironment.h"
#include "platform/ui/Backend.h"

namespace qmv::platform {

class HeadlessBackend final : public UiBackend {
  public:
    explicit HeadlessBackend(std::ostream& out, LineOutput output = LineOutput::Console);

    const char* name() const override { return "headless"; }
    EventSource& events() override { return events_; }
    std::unique_ptr<FormPeer> createPeer(Form& form) override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    ScreenInfo screen() override { return screen_; }
    void statusLine(const std::string& line) override;
    void flushLines() override;
    void trayChanged(const TrayIconState& state) override;
    void popupMenu(PopupMenu& menu, int x, int y) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;

    struct ShownBox {
        std::string text;
        std::string caption;
        unsigned flags;
    };
    // Every message box shown so far, oldest first.
    std::vector<ShownBox> boxes;
    // Answers message boxes instead of the default when set.
    std::function<int(const ShownBox&)> answer;
    // Every file dialog shown so far, and the answer instead of cancelling.
    std::vector<FileDialogRequest> fileDialogs;
    std::function<std::optional<std::string>(const FileDialogRequest&)> fileAnswer;
    ScreenInfo screen_;
    TrayIconState tray;
    PopupMenu* openMenu = nullptr;

  private:
    bool everyLine() const { return output_ == LineOutput::Console; }

    std::ostream& out_;
    LineOutput output_;
    PollEventSource events_;
};

}  // namespace qmv::platform
