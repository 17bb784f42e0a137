/*
 * Arms or disarms a timer in the application's loop whenever its interval, enabled state or
 * handler is set. The application is looked up once, at construction; a timer made without one
 * never arms.
 */
#include "platform/ui/Timer.h"

#include "platform/app/Application.h"

namespace qmv::platform {

Timer::Timer(Component* owner, std::string name, uint32_t interval, bool enabled)
    : Component(owner, std::move(name), "TTimer"),
      app_(Application::exists() ? &Application::current() : nullptr),
      interval_(interval),
      enabled_(enabled) {
    update();
}

Timer::~Timer() {
    if (app_ != nullptr) app_->disarmTimer(*this);
}

void Timer::setInterval(uint32_t interval) {
    if (interval == interval_) return;
    interval_ = interval;
    update();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    update();
}

// Assigning onTimer directly skips update(), so a timer that had no handler would stay disarmed.
void Timer::setOnTimer(std::function<void(Timer&)> handler) {
    onTimer = std::move(handler);
    update();
}

void Timer::update() {
    if (app_ == nullptr) return;
    // An interval of 0 disarms the timer even while it is enabled.
    if (enabled_ && interval_ > 0 && onTimer) {
        app_->armTimer(*this);
    } else {
        app_->disarmTimer(*this);
    }
}

void Timer::tick() {
    if (onTimer) onTimer(*this);
}

}  // namespace qmv::platform
