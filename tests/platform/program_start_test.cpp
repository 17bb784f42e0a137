// The start every program's main shares: what ends a program at start, how
// it says so, and with which status.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/start/ProgramApplication.h"
#include "platform/start/ProgramStart.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace qmv::platform {
namespace {

TEST(ProgramStart, ARunTheSettingsAllowEndsWithItsStatusAndAnEscapingErrorWithTwoAndOneLine) {
    testing::internal::CaptureStderr();
    const int passed = runWithSettings("Tool", [](const RunEnvironment&) { return 7; });
    const int refused = runWithSettings("Tool", [](const RunEnvironment&) -> int {
        throw std::runtime_error("machine.conf:2: [os] version: 'seven' is not MAJOR.MINOR");
    });
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(passed, 7);
    EXPECT_EQ(refused, kExitBadUsage);
    EXPECT_EQ(printed, "Tool: machine.conf:2: [os] version: 'seven' is not MAJOR.MINOR\n");
}

// Start-up that throws: the error is shown in a box captioned with the
// program's name, the program ends with 1, and the windows made under the
// root are gone by then, before what they were made with.
TEST(ProgramApplication, AnErrorEscapingTheWindowsIsShownUnderTheProgramsNameAndEndsWithOne) {
    struct Window : Component {
        Window(Component* owner, bool& gone) : Component(owner, "Window", "TForm"), gone_(gone) {}
        ~Window() override { gone_ = true; }
        bool& gone_;
    };
    RunEnvironment env;
    env.headless = true;
    env.virtualClock = true;
    ProgramApplication program(env, "Tool");
    ASSERT_TRUE(program.headless());
    bool gone = false;
    testing::internal::CaptureStdout();
    const int status = program.runWindows([&](Form& root) -> int {
        root.make<Window>(gone);
        throw std::runtime_error("the settings folder is not writable");
    });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kExitFailed);
    EXPECT_TRUE(gone);
    const auto& boxes = dynamic_cast<HeadlessBackend&>(program.backend()).boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Tool");
    EXPECT_EQ(boxes[0].text, "the settings folder is not writable");
    EXPECT_EQ(program.runWindows([](Form&) { return 0; }), 0);
}

}  // namespace
}  // namespace qmv::platform
