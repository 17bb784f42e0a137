// What RaidInfo asks the controller: the firmware text of a controller and
// the serial of the disk on a port, each after a fresh enumeration.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "jmb39x/JmbControllers.h"

namespace qmv::raidinfo {

// The text "0" means no result.
inline constexpr const char kNoResult[] = "0";

class RaidInfoQueries {
  public:
    RaidInfoQueries(jmb39x::JmbControllers& controllers, std::ostream& console)
        : controllers_(controllers), console_(console) {}

    std::string GetFirmwareText(int controller);
    std::string GetDriveSerialText(int port);

  private:
    int enumerate();

    jmb39x::JmbControllers& controllers_;
    std::ostream& console_;
};

// "MM/DD" from four BCD digits: 0x0915 gives "9/15". A pair holding a
// digit A to F has no decimal reading and is shown as it stands ("0A/15").
std::string firmwareDateText(uint16_t date);

}  // namespace qmv::raidinfo
