// File dialogs: what the window system is asked and what the component keeps.
#include <gtest/gtest.h>

#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "tests/support/TestPlatform.h"

namespace qmv::platform {
namespace {

// Runs one dialog through a cancelled call and two answered ones, since the name it holds must
// survive the first and be replaced by the others.
TEST(FileDialog, KeepsTheChosenPathWithTheDefaultExtensionAndNothingWhenCancelled) {
    test::TestPlatform platform;
    Form root(nullptr, "Form1", "TForm1");
    auto& dialog = root.make<SaveDialog>("SaveDialog1");
    dialog.filter = "JOB File|*.job";
    dialog.defaultExt = "job";
    dialog.initialDir = "/opt/qmv";
    dialog.setFileName("old.job");

    // No fileAnswer is set yet, so the test platform cancels, yet it still records the request and
    // prints it.
    EXPECT_FALSE(dialog.execute());  // headless: cancelled
    EXPECT_EQ(dialog.fileName(), "old.job");
    ASSERT_EQ(platform.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.ui.fileDialogs[0].kind, FileDialogKind::Save);
    EXPECT_EQ(platform.ui.fileDialogs[0].initialDir, "/opt/qmv");
    EXPECT_EQ(platform.ui.fileDialogs[0].fileName, "old.job");
    EXPECT_EQ(platform.output.str(), "[file dialog] save JOB File|*.job: cancelled\n");

    const struct {
        const char* answer;
        const char* kept;
    } cases[] = {{"/tmp/new", "/tmp/new.job"}, {"/tmp/new.txt", "/tmp/new.txt"}};
    // The default extension is added only where the answer has none: /tmp/new becomes
    // /tmp/new.job, while /tmp/new.txt stays although the filter asks for *.job.
    for (const auto& c : cases) {
        platform.ui.fileAnswer = [&](const FileDialogRequest&) { return std::string(c.answer); };
        EXPECT_TRUE(dialog.execute());
        EXPECT_EQ(dialog.fileName(), c.kept);
    }
}

}  // namespace
}  // namespace qmv::platform
