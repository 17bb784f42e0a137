// Startjob's window: the account, the monitor's path and the job file; the
// button has the outside tool "CPAU.exe" encode the job, makes a shortcut
// that runs the job through the same tool, and puts it in place of the
// monitor's existing shortcuts in the common shell folders.
#pragma once

#include <string>

#include "platform/app/Application.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Control.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"

namespace qmv::startjob {

inline constexpr const char kCaption[] = "KR QMV Sctipt tool";
inline constexpr const char kToolProgram[] = "CPAU.exe";
inline constexpr const char kJobFileName[] = "QMV.job";
inline constexpr const char kShortcutName[] = "QMV ORVESTA.lnk";

// The system's own texts, as they stand.
namespace text {
inline constexpr const char kNoTool[] = "Not fount CPAU.exe";
inline constexpr const char kJobFailed[] = "Create script file fail!!";
inline constexpr const char kShortcutFailed[] = "Create QMV ORVESTA shortcut fail!!";
inline constexpr const char kNoJob[] = "Not fount sctipt project file!!";
inline constexpr const char kReplaced[] = "Replace sohrtcut file success.";
inline constexpr const char kNoShortcut[] = "Not found QMV ORVESTA shortcut file!!";
}  // namespace text

class TForm1 : public platform::Form {
  public:
    // toolFolder: the folder of Startjob's program file, with its trailing
    // separator.
    TForm1(platform::Component* owner, platform::Application& app, platform::Shell& shell,
           std::string toolFolder);

    platform::Label* Label1 = nullptr;
    platform::Edit* User_txt = nullptr;
    platform::Label* Label2 = nullptr;
    platform::Edit* Password_txt = nullptr;
    platform::Label* Label3 = nullptr;
    platform::Edit* QMVPath_txt = nullptr;
    platform::Button* Path_cmd = nullptr;
    platform::Button* Script_cmd = nullptr;
    platform::Label* Label4 = nullptr;
    platform::Edit* JOBPath_txt = nullptr;
    platform::Button* ScriptPath_cmd = nullptr;
    platform::OpenDialog* OpenDialog1 = nullptr;
    platform::SaveDialog* SaveDialog1 = nullptr;

    void FormCreate();
    void Path_cmdClick();
    void ScriptPath_cmdClick();
    void Script_cmdClick();

    const std::string& toolFolder() const { return toolFolder_; }
    std::string newShortcut() const { return toolFolder_ + kShortcutName; }
    // True when the last press of Script_cmd stopped without replacing the
    // shortcuts (no job file made, no shortcut to copy).
    bool failed() const { return failed_; }

  private:
    void message(const std::string& text);
    // The three steps; each returns whether the next one runs.
    bool encodeJob(const std::string& job);
    void createShortcut(const std::string& job);
    void replaceShortcuts();

    platform::Application& app_;
    platform::Shell& shell_;
    std::string toolFolder_;
    bool failed_ = false;
};

}  // namespace qmv::startjob
