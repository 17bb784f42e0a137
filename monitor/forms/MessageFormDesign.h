// The popup alarm window's design: a red frame around a yellow area with the
// blinking alarm sign, the heading, the alarm text and a close button.
// Behaviour lives in TMessageForm.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace qmv::monitor {

class TMessageFormDesign : public platform::Form {
  public:
    explicit TMessageFormDesign(platform::Component* owner);

    platform::Shape* Shape1 = nullptr;
    platform::Shape* Shape2 = nullptr;
    platform::Image* Image1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* ShowMessage_lbl = nullptr;
    platform::Button* ExitButton = nullptr;
    platform::Timer* MessageTimer = nullptr;
};

}  // namespace qmv::monitor
