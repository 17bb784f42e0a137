#include "monitor/shell/TrayIcon.h"

#include "platform/app/Application.h"

namespace qmv::monitor {

namespace {
// The notification area copies at most this many bytes of the tip.
constexpr size_t kTipLimit = 127;

// The tip cut to the limit without splitting a UTF-8 character: a cut that
// would fall inside one ends before it.
std::string fittedTip(const std::string& tip) {
    if (tip.size() <= kTipLimit) return tip;
    size_t end = kTipLimit;
    while (end > 0 && (static_cast<unsigned char>(tip[end]) & 0xC0) == 0x80) --end;
    return tip.substr(0, end);
}
}  // namespace

void TrayIcon::add(const std::string& tip) {
    if (state_.present) return;
    state_.present = true;
    state_.iconShown = true;
    state_.blinking = false;
    state_.tip = fittedTip(tip);
    publish();
}

void TrayIcon::modify(bool withIcon, const std::string& tip) {
    if (!state_.present) return;
    state_.iconShown = withIcon;
    state_.tip = fittedTip(tip);
    publish();
}

void TrayIcon::setBlinking(bool blinking) {
    if (!state_.present || state_.blinking == blinking) return;
    state_.blinking = blinking;
    publish();
}

void TrayIcon::remove() {
    if (!state_.present) return;
    state_.present = false;
    publish();
}

void TrayIcon::publish() {
    if (platform::Application::exists() && platform::Application::current().backend() != nullptr) {
        platform::Application::current().backend()->trayChanged(state_);
    }
}

}  // namespace qmv::monitor
