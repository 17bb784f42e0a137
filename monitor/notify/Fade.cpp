/*
 * Moves a form's opacity by one step per timer tick until it reaches either end, where the timer
 * stops. in and out only set the direction and start the timer.
 */
#include "monitor/notify/Fade.h"

#include <algorithm>

namespace qmv::monitor {

namespace {
constexpr int kOpaque = 255;
constexpr int kClear = 0;
// Rounded up: (255 + 9) / 10 = 26, so ten steps reach 260, clamped to 255; steps of 25 would need
// an eleventh.
constexpr int kAlphaStep = (kOpaque + Fade::kSteps - 1) / Fade::kSteps;
}  // namespace

Fade::Fade(platform::Form& form)
    : form_(form), timer_(nullptr, "FadeTimer", kDurationMs / kSteps, false) {
    timer_.setOnTimer([this](platform::Timer&) { step(); });
}

void Fade::in() {
    // A form caught fading out keeps its opacity and turns back from there.
    if (!form_.visible()) form_.setAlpha(kClear);
    form_.setLayered(true);
    form_.show();
    form_.bringToFront();
    direction_ = 1;
    timer_.setEnabled(true);
}

void Fade::out() {
    if (!form_.visible()) return;
    form_.setLayered(true);
    direction_ = -1;
    timer_.setEnabled(true);
}

void Fade::step() {
    const int alpha = std::clamp(form_.alpha() + direction_ * kAlphaStep, kClear, kOpaque);
    form_.setAlpha(alpha);
    if (alpha != kOpaque && alpha != kClear) return;
    timer_.setEnabled(false);
    if (alpha == kClear) {
        form_.hide();
    } else {
        form_.setLayered(false);  // plainly opaque again
    }
}

}  // namespace qmv::monitor
