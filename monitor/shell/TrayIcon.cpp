#include "monitor/shell/TrayIcon.h"

#include "platform/app/Application.h"

namespace qmv::monitor {

namespace {
// The notification area copies at most this many bytes of the tip.
constexpr size_t kTipLimit = 127;
}  // namespace

void TrayIcon::add(const std::string& tip) {
    if (state_.present) return;
    state_.present = true;
    state_.iconShown = true;
    state_.blinking = false;
    state_.tip = tip.substr(0, kTipLimit);
    publish();
}

void TrayIcon::modify(bool withIcon, const std::string& tip) {
    if (!state_.present) return;
    state_.iconShown = withIcon;
    state_.tip = tip.substr(0, kTipLimit);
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
