/*
 * Runs the alarm popup: the constructor places it on the screen and connects its events, ShowAlarm
 * fades it in and the exit button fades it out. The message itself is not passed in; the timer
 * copies it from the shared settings and alarm state, which must outlive the form.
 */
#include "monitor/notify/MessageForm.h"

#include <string>

#include "monitor/notify/PopupPlacement.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

namespace {
constexpr int kTitleAlarmHeading = 3;

// A line for people watching without windows (nothing on a screen).
void statusLine(const std::string& line) {
    // The application is asked for only once it is known to exist, and its backend may still be
    // null.
    if (platform::Application::exists() && platform::Application::current().backend() != nullptr) {
        platform::Application::current().backend()->statusLine(line);
    }
}
}  // namespace

TMessageForm::TMessageForm(platform::Component* owner, const AppSettings& settings,
                           const AlarmState& alarms, const LanguageTables& tables)
    : TMessageFormDesign(owner), settings_(settings), alarms_(alarms), tables_(tables) {
    // Without a backend the placement works from ScreenInfo's default values.
    platform::ScreenInfo screen;
    if (platform::Application::exists() && platform::Application::current().backend() != nullptr) {
        screen = platform::Application::current().backend()->screen();
    }
    const platform::Rect place = popupPlacement(screen, clientWidth(), clientHeight());
    moveTo(place.left, place.top);
    MessageTimer->setOnTimer([this](platform::Timer&) { MessageTimerTimer(); });
    MessageTimer->setEnabled(true);
    ExitButton->onClick = [this](platform::Control&) { ExitButtonClick(); };
    onHide = [](platform::Form&) { statusLine("[popup] hidden"); };
    setTopMost(true);
}

void TMessageForm::FormCreate() {
    Label1->setCaption(tables_.title(kTitleAlarmHeading));
    MessageTimer->setEnabled(true);
}

void TMessageForm::MessageTimerTimer() {
    // Read anew at each tick, so a text or size changed while the popup is up appears with the
    // next one.
    ShowMessage_lbl->setFontSize(alarms_.PopupFontSize);
    ShowMessage_lbl->setCaption(settings_.PopupText);
    // Flipped at each tick, which makes the picture blink.
    Image1->setVisible(!Image1->visible());
}

void TMessageForm::ExitButtonClick() {
    // Only starts the fade; the form stays visible until the last step hides it.
    fade_.out();
}

void TMessageForm::ShowAlarm() {
    fade_.in();
    // What the window shows from its next text tick on.
    const platform::Rect& at = bounds();
    statusLine("[popup] shown at " + std::to_string(at.left) + "," + std::to_string(at.top) +
               ", font size " + std::to_string(alarms_.PopupFontSize) + ": " + settings_.PopupText);
}

}  // namespace qmv::monitor
