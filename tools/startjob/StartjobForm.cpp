/*
 * Builds the window in code and runs the job behind its main button. The steps hand their results
 * on through files: the encoded job at the path in JOBPath_txt, then a shortcut in the tool
 * folder, whose bytes are finally copied over shortcuts that already exist in the common folders.
 * FormCreate must run before the button is used, as it fills in the job path. Problems are shown
 * in message boxes, and failed_ keeps the outcome of the last press for the caller.
 */
#include "tools/startjob/StartjobForm.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/clock/Clock.h"
#include "platform/files/AtomicFile.h"
#include "platform/shell/ShellLink.h"

namespace qmv::startjob {

namespace {

namespace fs = std::filesystem;
using platform::Rect;

constexpr int kClientWidth = 334;
// The script path row starts at y 208, so a height above that would bring it into view.
constexpr int kClientHeight = 203;

constexpr Rect kLabel1{8, 8, 161, 13};
constexpr Rect kUser{8, 24, 281, 21};
constexpr Rect kLabel2{8, 52, 46, 13};
constexpr Rect kPassword{8, 68, 281, 21};
constexpr Rect kLabel3{8, 96, 95, 13};
constexpr Rect kPath{8, 112, 281, 21};
// Shares the edit's top and height; the edit ends at x 289 (8 + 281), which leaves a gap of 7.
constexpr Rect kPathButton{296, 112, 25, 21};
constexpr Rect kScriptButton{88, 152, 161, 33};
// Below the client area: the job file keeps its start value in normal use.
constexpr Rect kLabel4{8, 208, 56, 13};
constexpr Rect kJobPath{8, 224, 281, 21};
constexpr Rect kJobPathButton{296, 224, 25, 21};

constexpr const char kDefaultProgramPath[] = "C:\\Program Files\\QMV ORVESTA\\QMV ORVESTA.exe";
constexpr const char kStartName[] = "cpau.exe";
constexpr const char kStartVerb[] = "open";
constexpr char Q = '"';
// The job file is looked for once, after this wait; one that appears later counts as not made.
constexpr int64_t kJobWaitMs = 2000;
constexpr int64_t kShortcutWaitMs = 1000;
// Shortcuts in the common folders are read by every user.
constexpr mode_t kShortcutMode = 0644;

// The places of the monitor's shortcuts, in the order they are replaced.
struct ShortcutPlace {
    int folder;
    // Begins with a slash because it is appended directly to the folder path.
    const char* path;
};
constexpr ShortcutPlace kPlaces[] = {
    {platform::shellfolder::CommonDesktop, "/QMV ORVESTA.lnk"},
    {platform::shellfolder::CommonStartMenu, "/QMV ORVESTA.lnk"},
    {platform::shellfolder::CommonStartup, "/QMV ORVESTA.lnk"},
    {platform::shellfolder::CommonPrograms, "/QMV ORVESTA/QMV ORVESTA.lnk"},
};

// The extension of a file name in capitals, dot included ("" when none).
std::string upperExtension(const std::string& file) {
    const auto slash = file.find_last_of('/');
    const auto dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "/v1.2/tool" has no extension, while
    // "/v1.2/tool.exe" gives ".EXE".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

// The folder part of a path, with its trailing separator.
std::string folderOf(const std::string& file) {
    // "/t/QMV.job" gives "/t/"; a bare file name gives an empty string, so a name appended to it
    // stays relative.
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool fileExists(const std::string& path) {
    // The error code overload reports a failed lookup as false instead of throwing. A directory
    // does not count as a file.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

// The application and the shell are held by reference and must outlive the form. The three local
// helpers create a control, attach it to this form and return the pointer kept in the matching
// member.
TForm1::TForm1(platform::Component* owner, platform::Application& app, platform::Shell& shell,
               std::string toolFolder)
    : Form(owner, "Form1", "TForm1"), app_(app), shell_(shell), toolFolder_(std::move(toolFolder)) {
    borderStyle = platform::BorderStyle::Single;
    borderIcons.maximize = false;
    position = platform::FormPosition::ScreenCenter;
    setCaption(kCaption);
    setClientSize(kClientWidth, kClientHeight);

    auto label = [this](const char* name, Rect bounds, const char* caption) {
        auto& l = make<platform::Label>(name);
        l.setParent(this);
        l.setBounds(bounds);
        l.setCaption(caption);
        return &l;
    };
    auto edit = [this](const char* name, Rect bounds, const char* text) {
        auto& e = make<platform::Edit>(name);
        e.setParent(this);
        e.setBounds(bounds);
        e.setColor(platform::colors::Window);
        e.setText(text);
        return &e;
    };
    auto button = [this](const char* name, Rect bounds, const char* caption,
                         void (TForm1::*handler)()) {
        auto& b = make<platform::Button>(name);
        b.setParent(this);
        b.setBounds(bounds);
        b.setCaption(caption);
        // The handler captures this form, so it must not be called after the form is gone.
        b.onClick = [this, handler](platform::Control&) { (this->*handler)(); };
        return &b;
    };

    Label1 = label("Label1", kLabel1, "User Name (user or domain\\user)");
    User_txt = edit("User_txt", kUser, "");
    Label2 = label("Label2", kLabel2, "Password");
    Password_txt = edit("Password_txt", kPassword, "");
    Password_txt->passwordChar = '*';
    Label3 = label("Label3", kLabel3, "QMV ORVESTA Path");
    QMVPath_txt = edit("QMVPath_txt", kPath, kDefaultProgramPath);
    Path_cmd = button("Path_cmd", kPathButton, "...", &TForm1::Path_cmdClick);
    Script_cmd =
        button("Script_cmd", kScriptButton, "Create Script && Shortcuts", &TForm1::Script_cmdClick);
    Label4 = label("Label4", kLabel4, "Script Path");
    JOBPath_txt = edit("JOBPath_txt", kJobPath, "");
    ScriptPath_cmd = button("ScriptPath_cmd", kJobPathButton, "...", &TForm1::ScriptPath_cmdClick);
    OpenDialog1 = &make<platform::OpenDialog>("OpenDialog1");
    SaveDialog1 = &make<platform::SaveDialog>("SaveDialog1");
}

// The folder already ends in a separator, so "/t/" gives "/t/QMV.job".
void TForm1::FormCreate() {
    JOBPath_txt->setText(toolFolder_ + kJobFileName);
}

void TForm1::Path_cmdClick() {
    OpenDialog1->filter = "QMV Exe|*.exe";
    // A cancelled dialog or another extension leaves the present path alone; capitals make "x.exe"
    // and "x.EXE" both match.
    if (OpenDialog1->execute() && upperExtension(OpenDialog1->fileName()) == ".EXE")
        QMVPath_txt->setText(OpenDialog1->fileName());
}

void TForm1::ScriptPath_cmdClick() {
    SaveDialog1->filter = "JOB File|*.job";
    SaveDialog1->defaultExt = "job";
    // Starts where the default job path points.
    SaveDialog1->initialDir = toolFolder_;
    if (SaveDialog1->execute() && upperExtension(SaveDialog1->fileName()) == ".JOB")
        JOBPath_txt->setText(SaveDialog1->fileName());
}

void TForm1::Script_cmdClick() {
    const std::string job = JOBPath_txt->text();
    // Assumed failed until replaceShortcuts has read the new shortcut, so an early return on any
    // path leaves it true.
    failed_ = true;
    if (!encodeJob(job)) return;
    // This step returns nothing and cannot stop the sequence; replaceShortcuts makes its own check
    // by reading the shortcut file.
    createShortcut(job);
    replaceShortcuts();
}

bool TForm1::encodeJob(const std::string& job) {
    if (!fileExists(toolFolder_ + kToolProgram)) {
        message(text::kNoTool);
        return true;  // an older job file may still be there
    }
    // The account goes on the tool's command line as typed; the paths quoted.
    const std::string parameters = "-u " + User_txt->text() + " -p " + Password_txt->text() +
                                   " -ex " + Q + QMVPath_txt->text() + Q + " -enc -file " + Q +
                                   job + Q;
    // Runs with its window hidden, so the outcome is judged by the job file on disk after the
    // wait.
    shell_.startProgram(kStartName, kStartVerb, parameters, "", platform::sw::Hide);
    app_.clock().sleep(kJobWaitMs);
    if (!fileExists(job)) {
        message(text::kJobFailed);
        return false;
    }
    return true;
}

void TForm1::createShortcut(const std::string& job) {
    if (!fileExists(job)) {
        message(text::kNoJob);
        return;
    }
    platform::ShellLink link;
    // The target is the tool beside the job file: "/t/QMV.job" gives "/t/CPAU.exe". With the path
    // set by FormCreate that is the tool folder.
    link.path = folderOf(job) + kToolProgram;
    link.description = link.path;
    // Only the job's path goes into the link, not the typed account. The quotes keep a path with
    // spaces in one argument.
    link.arguments = std::string(" -dec -file ") + Q + job + Q + " -lwp";
    link.showCommand = platform::sw::Hide;
    // Saved under the same path that replaceShortcuts reads, so both must keep using
    // newShortcut().
    platform::saveShellLink(link, newShortcut());
    app_.clock().sleep(kShortcutWaitMs);
    if (!fileExists(newShortcut())) message(text::kShortcutFailed);
}

void TForm1::replaceShortcuts() {
    const std::string shortcut = newShortcut();
    int error = 0;
    // Read once, before any place is touched, so each place written gets the same bytes and an
    // unreadable shortcut changes none.
    const auto bytes = platform::readWholeFile(shortcut, error);
    if (!bytes) {
        message(text::kNoShortcut);
        return;
    }
    // Cleared once there are bytes to copy; places skipped below do not set it again.
    failed_ = false;
    // Each place's path is replaced itself, never a file a link there names.
    platform::FileMode mode;
    mode.force = kShortcutMode;
    mode.followLink = false;
    for (const ShortcutPlace& place : kPlaces) {
        const std::string folder = shell_.folderPath(place.folder);
        // Without this check an empty folder would turn the target into "/QMV ORVESTA.lnk", a path
        // at the root.
        if (folder.empty()) continue;
        const std::string target = folder + place.path;
        // Only places that hold the monitor's shortcut already.
        if (fileExists(target)) platform::writeFileAtomically(target, *bytes, mode);
    }
    message(text::kReplaced);
}

void TForm1::message(const std::string& text) {
    app_.messageBox(text, app_.title, platform::mb::Ok);
}

}  // namespace qmv::startjob
