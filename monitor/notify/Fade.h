// Fades a form in or out by its window opacity, in small steps on a timer so
// that the loop keeps running meanwhile. Fading out hides the form at the end.
#pragma once

#include <cstdint>

#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace qmv::monitor {

class Fade {
  public:
    static constexpr std::uint32_t kDurationMs = 500;
    static constexpr int kSteps = 10;

    explicit Fade(platform::Form& form);

    // Shows the form and raises its opacity to opaque, from where it is now.
    void in();
    // Lowers the opacity to clear, then hides the form.
    void out();
    bool running() const { return timer_.enabled(); }

  private:
    void step();

    platform::Form& form_;
    platform::Timer timer_;
    int direction_ = 0;  // +1 in, -1 out
};

}  // namespace qmv::monitor
