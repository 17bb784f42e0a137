/*
 * Turns controller, firmware and disk records into display text. Each query scans the controllers
 * first and uses that fresh count for its checks; with none found it prints a message to the
 * console and returns "0" in place of a result.
 */
#include "tools/raidinfo/RaidInfoQueries.h"

#include <cstdio>

namespace qmv::raidinfo {

namespace {

constexpr const char kNoController[] = "\nNo JMB39X controller found!\n";
constexpr const char kBadController[] = "\nIncorrect controller id\n";

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

// A decimal pair loses its leading zero: '0' and '3' give "3", '1' and '2' give "12".
std::string pairText(char high, char low) {
    if (!isDecimal(high) || !isDecimal(low)) return std::string{high, low};
    return std::to_string((high - '0') * 10 + (low - '0'));
}

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    // The bound N ends the search when the text fills the field and leaves no terminator.
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field, n);
}

}  // namespace

std::string firmwareDateText(uint16_t date) {
    char digits[8];
    // Padding to four digits keeps the pairs aligned: 0x0103 splits into 01 and 03.
    std::snprintf(digits, sizeof digits, "%04X", date);
    return pairText(digits[0], digits[1]) + "/" + pairText(digits[2], digits[3]);
}

int RaidInfoQueries::enumerate() {
    jmb39x::JmbControllerRecord records[jmb39x::kJmbMaxControllers];
    return controllers_.scanJmbControllers(records);
}

std::string RaidInfoQueries::GetFirmwareText(int controller) {
    const int count = enumerate();
    if (count == 0) {
        console_ << kNoController << std::flush;
        return kNoResult;
    }
    // With a count of 1, only index 0 passes.
    if (controller < 0 || controller >= count) {
        console_ << kBadController << std::flush;
        return kNoResult;
    }
    jmb39x::JmbFirmwareRecord firmware{};
    controllers_.readJmbFirmwareRecord(controller, firmware);  // a failure leaves it cleared
    char version[16];
    std::snprintf(version, sizeof version, "%X", firmware.version);
    return "Firmware Version = V0." + std::string(version) + "[" + firmwareDateText(firmware.date) +
           "]";
}

std::string RaidInfoQueries::GetDriveSerialText(int port) {
    if (enumerate() == 0) {
        console_ << kNoController << std::flush;
        return kNoResult;
    }
    // Cleared first, so an unfilled serial reads as empty text, distinct from "0" for no
    // controller.
    jmb39x::JmbPortRecord record{};
    controllers_.getJmbPortInfo(0, port, record);  // no disk or a failure: empty text
    return fieldText(record.serial);
}

}  // namespace qmv::raidinfo
