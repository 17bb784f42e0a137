// RaidInfo's window: the firmware text of the first controller and the
// serials of the disks on its ports 0 and 1, fetched by the button.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "tools/raidinfo/RaidInfoQueries.h"

namespace qmv::raidinfo {

inline constexpr const char kCaption[] = "KR Display ZORUR Information tool V1.0.1";

class TForm1 : public platform::Form {
  public:
    TForm1(platform::Component* owner, RaidInfoQueries& queries);

    platform::Label* Status_lbl = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* Label2 = nullptr;
    platform::Label* Drive0Ser_lbl = nullptr;
    platform::Label* Drive1Ser_lbl = nullptr;
    platform::Button* Get_cmd = nullptr;

    // Sets the caption and handles the command line; true when the
    // program should end without showing the window.
    bool FormCreate(const std::vector<std::string>& parameters, bool hasStandardOutput,
                    std::ostream& console);
    void Get_cmdClick();

  private:
    RaidInfoQueries& queries_;
};

}  // namespace qmv::raidinfo
