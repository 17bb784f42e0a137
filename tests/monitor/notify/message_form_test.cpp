// The popup alarm window: where it goes for the screen and taskbar, what its
// refresh shows, the blinking sign and the fades.
#include <gtest/gtest.h>

#include "monitor/notify/MessageForm.h"
#include "monitor/notify/PopupPlacement.h"
#include "tests/support/TestPlatform.h"

namespace qmv::monitor {
namespace {

using platform::Rect;
using platform::ScreenInfo;

// Checks where the alarm popup lands and how its window behaves over time. The placement test
// calls popupPlacement directly with made-up screens. The others build the window through make(),
// which runs FormCreate against the screen set in the fixture, then move time forward with
// p.app.runFor and read captions, visibility and alpha. No real time passes between steps, so each
// expectation holds at an exact millisecond.
TEST(PopupPlacementTest, SitsAtTheTaskbarsEndAndAlwaysOnTheScreen) {
    struct Case {
        const char* what;
        ScreenInfo screen;
        Rect expected;
    };
    // The popup keeps to the right edge next to the taskbar: at the bottom x = 1024 - 293 = 731
    // and y = 738 - 81 = 657, with a right-hand bar x = 984 - 293 = 691. Only a top bar moves it
    // up, to y = 30.
    const Case cases[] = {
        {"bottom", {1024, 768, {0, 738, 1024, 30}, true}, {731, 657, 293, 81}},
        {"top", {1024, 768, {0, 0, 1024, 30}, true}, {731, 30, 293, 81}},
        {"right", {1024, 768, {984, 0, 40, 768}, true}, {691, 687, 293, 81}},
        {"left", {1024, 768, {0, 0, 40, 768}, true}, {731, 687, 293, 81}},
        {"none", {1280, 1024, {0, 1024, 1280, 0}, false}, {987, 943, 293, 81}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(popupPlacement(c.screen, 293, 81), c.expected);
    }
}

class MessageFormTest : public ::testing::Test {
  protected:
    MessageFormTest() {
        tables.TitleTable[3] = "ALARM!";
        p.ui.screen_ = {1024, 768, {0, 738, 1024, 30}, true};
    }
    TMessageForm& make() {
        form = std::make_unique<TMessageForm>(nullptr, settings, alarms, tables);
        form->FormCreate();
        return *form;
    }

    test::TestPlatform p;
    AppSettings settings;
    AlarmState alarms;
    LanguageTables tables;
    // Declared last so that it is destroyed first, while the settings, alarms and tables given to
    // its constructor still exist.
    std::unique_ptr<TMessageForm> form;
};

TEST_F(MessageFormTest, CreatedHiddenTopmostAboveTheTaskbar) {
    auto& f = make();
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(f.topMost());
    EXPECT_EQ(f.bounds(), (Rect{731, 657, 293, 81}));
    EXPECT_EQ(f.Label1->caption(), "ALARM!");
}

TEST_F(MessageFormTest, RefreshShowsTheLatestTextAndBlinksTheSign) {
    auto& f = make();
    p.app.runFor(700);
    EXPECT_EQ(f.ShowMessage_lbl->caption(), "System alarm please check!!");
    EXPECT_EQ(f.ShowMessage_lbl->font().size, 12);
    EXPECT_FALSE(f.Image1->visible());
    settings.PopupText = "CPU too hot";
    alarms.PopupFontSize = 16;
    // This stops at 1399 ms, one short of the second 700 ms refresh, so the changed text must not
    // show yet.
    p.app.runFor(699);
    EXPECT_EQ(f.ShowMessage_lbl->caption(), "System alarm please check!!");
    p.app.runFor(1);
    EXPECT_EQ(f.ShowMessage_lbl->caption(), "CPU too hot");
    EXPECT_EQ(f.ShowMessage_lbl->font().size, 16);
    EXPECT_TRUE(f.Image1->visible());
}

TEST_F(MessageFormTest, FadesInOnAlarmAndOutOnX) {
    auto& f = make();
    f.ShowAlarm();
    EXPECT_TRUE(f.visible());
    EXPECT_LT(f.effectiveAlpha(), 255);
    p.app.runFor(Fade::kDurationMs);
    EXPECT_EQ(f.effectiveAlpha(), 255);

    f.ExitButton->click();
    p.app.runFor(Fade::kDurationMs / 2);
    EXPECT_TRUE(f.visible());
    EXPECT_LT(f.effectiveAlpha(), 255);
    p.app.runFor(Fade::kDurationMs / 2);
    EXPECT_FALSE(f.visible());

    // The next alarm fades it in again at the same place.
    f.ShowAlarm();
    p.app.runFor(Fade::kDurationMs);
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.effectiveAlpha(), 255);
    EXPECT_EQ(f.bounds(), (Rect{731, 657, 293, 81}));
}

TEST_F(MessageFormTest, AlarmDuringFadeOutTurnsItBack) {
    auto& f = make();
    f.ShowAlarm();
    p.app.runFor(Fade::kDurationMs);
    f.ExitButtonClick();
    p.app.runFor(Fade::kDurationMs / 2);
    f.ShowAlarm();
    // A full duration runs here so that a fade-out left pending would have hidden the window by
    // now.
    p.app.runFor(Fade::kDurationMs);
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.effectiveAlpha(), 255);
}

}  // namespace
}  // namespace qmv::monitor
