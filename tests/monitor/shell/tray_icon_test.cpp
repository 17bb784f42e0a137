// The tray tip: the notification area takes at most 127 bytes, and a cut
// never leaves half of a UTF-8 character.
#include <gtest/gtest.h>

#include <string>

#include "monitor/shell/TrayIcon.h"

namespace qmv::monitor {
namespace {

TEST(TrayIconTest, TipIsCutAtACharacterBoundary) {
    const std::string twoBytes = "\xC3\xA4";        // ä
    const std::string threeBytes = "\xE2\x82\xAC";  // €
    struct Case {
        std::string tip;
        std::string expected;
    };
    const std::string a126(126, 'a');
    const std::string a125(125, 'a');
    const Case cases[] = {
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(200, 'a'), std::string(127, 'a')},
        {a126 + twoBytes + "b", a126},             // the 127th byte opens ä
        {a125 + twoBytes + "b", a125 + twoBytes},  // ä ends at byte 127
        {a125 + threeBytes + "b", a125},           // € would end at byte 128
        {"H/W Status Monitor " + twoBytes, "H/W Status Monitor " + twoBytes},
    };
    for (const Case& c : cases) {
        TrayIcon icon;
        icon.add(c.tip);
        EXPECT_EQ(icon.state().tip, c.expected) << c.tip.size();
        icon.modify(false, c.tip);
        EXPECT_EQ(icon.state().tip, c.expected) << c.tip.size();
    }
}

}  // namespace
}  // namespace qmv::monitor
