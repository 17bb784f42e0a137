/*
 * Stands in for a window system by recording each message box, file dialog and tray state in
 * public members and printing lines to a stream. Requests that need an answer go to a callback if
 * one is set, otherwise they get a fixed default, so nothing here waits for a person. Message box
 * and file dialog lines are flushed at once, while status and tray lines stay buffered until
 * flushLines() or a later flush. The stream is held by reference and must outlive the backend.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <ostream>

#include "platform/ui/Form.h"
#include "platform/ui/headless/JournalLines.h"

namespace qmv::platform {

namespace {

class HeadlessPeer final : public FormPeer {
  public:
    void show() override {}
    void hide() override {}
    void changed(Control&, Property) override {}
};

// A box with an error or a warning sign is a warning for the journal; the
// others (questions, notes) are notices.
const char* journalPriority(unsigned flags) {
    // Cuts out the icon field, so that the button bits in the same flags do not disturb the
    // comparison.
    constexpr unsigned kIconBits = 0xF0;
    const unsigned icon = flags & kIconBits;
    return icon == mb::IconError || icon == mb::IconWarning ? journal::kWarning : journal::kNotice;
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::ostream& out, LineOutput output)
    : out_(out), output_(output) {}

std::unique_ptr<FormPeer> HeadlessBackend::createPeer(Form&) {
    return std::make_unique<HeadlessPeer>();
}

int HeadlessBackend::messageBox(const std::string& text, const std::string& caption,
                                unsigned flags) {
    ShownBox box{text, caption, flags};
    // Recorded before the callback runs, so the callback already finds this box in the list.
    boxes.push_back(box);
    const std::string shown = "[message box] " + caption + ": " + text;
    out_ << (everyLine() ? shown : journal::line(journalPriority(flags), shown)) << std::endl;
    if (answer) return answer(box);
    return (flags & mb::ButtonMask) == mb::YesNo ? mb::IdYes : mb::IdOk;
}

void HeadlessBackend::statusLine(const std::string& line) {
    if (everyLine()) out_ << line << '\n';
}

void HeadlessBackend::flushLines() {
    out_.flush();
}

// Blinking is reported at its start and its end, not with every blink.
void HeadlessBackend::trayChanged(const TrayIconState& state) {
    const TrayIconState before = tray;
    tray = state;
    const char* change = nullptr;
    // The first difference that applies wins, so one update prints at most one line. While the
    // icon blinks, changes of iconShown print nothing.
    if (state.present != before.present) {
        change = !state.present ? "removed" : state.iconShown ? "icon" : "dark";
    } else if (!state.present) {
        return;
    } else if (state.blinking != before.blinking) {
        change = state.blinking ? "blinking" : "blinking stopped";
    } else if (!state.blinking && state.iconShown != before.iconShown) {
        change = state.iconShown ? "icon" : "dark";
    }
    if (change != nullptr && everyLine()) out_ << "[tray] " << change << '\n';
}

std::optional<std::string> HeadlessBackend::fileDialog(const FileDialogRequest& request) {
    // Recorded and answered in journal mode too; only the printing below is skipped.
    fileDialogs.push_back(request);
    std::optional<std::string> chosen;
    if (fileAnswer) chosen = fileAnswer(request);
    if (!everyLine()) return chosen;
    out_ << "[file dialog] " << (request.kind == FileDialogKind::Save ? "save" : "open") << " "
         << request.filter << ": " << (chosen ? *chosen : std::string("cancelled")) << std::endl;
    return chosen;
}

void HeadlessBackend::popupMenu(PopupMenu& menu, int, int) {
    // Keeps a pointer to the caller's menu and returns at once, without choosing an item.
    openMenu = &menu;
    menu.isOpen = true;
}

}  // namespace qmv::platform
