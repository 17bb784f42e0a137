// ModelSelect's window: the list of board models and the Next button that
// installs the chosen model's settings file as the monitor's default file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

namespace qmv::modelselect {

inline constexpr const char kCaption[] = "System Model Select";

class TForm1 : public platform::Form {
  public:
    TForm1(platform::Component* owner, platform::Application& app);

    platform::Label* Title_lbl = nullptr;
    platform::ComboBox* Model_cmb = nullptr;
    platform::Button* Next_cmd = nullptr;

    // parameters: the command line after the program name; the first is the
    // base folder the monitor is installed in.
    void FormCreate(const std::vector<std::string>& parameters);
    void FormShow();
    void Next_cmdClick();

    const std::string& modelFolder() const { return modelFolder_; }
    // After Next: whether the settings file is in place.
    bool installed() const { return installed_; }

  private:
    void report(const std::string& line);

    platform::Application& app_;
    std::string baseFolder_;
    std::string modelFolder_;
    bool closing_ = false;
    bool installed_ = false;
};

}  // namespace qmv::modelselect
