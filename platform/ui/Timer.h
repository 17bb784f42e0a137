// A timer component with the class library's semantics: it ticks every
// Interval ms while Enabled and has a handler; enabling it or changing the
// interval starts a new period.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/Component.h"

namespace qmv::platform {

class Application;

class Timer : public Component {
  public:
    Timer(Component* owner, std::string name, uint32_t interval = 1000, bool enabled = true);
    ~Timer() override;

    uint32_t interval() const { return interval_; }
    void setInterval(uint32_t interval);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    std::function<void(Timer&)> onTimer;
    // Sets the handler and re-arms, as assigning OnTimer does.
    void setOnTimer(std::function<void(Timer&)> handler);

    // Loop bookkeeping.
    int64_t dueAt() const { return dueAt_; }
    void setDueAt(int64_t at) { dueAt_ = at; }
    void tick();
    void detachFromLoop() { app_ = nullptr; }

  private:
    void update();

    Application* app_;
    uint32_t interval_;
    bool enabled_;
    int64_t dueAt_ = 0;
};

}  // namespace qmv::platform
