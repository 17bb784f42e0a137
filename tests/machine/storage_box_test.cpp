// The storage box side of a machine description: what is refused, and what
// the registry, the management service and the status indicator answer.
#include <gtest/gtest.h>

#include "machine/Machine.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

constexpr char kHead[] = "[os]\nplatform = nt\nversion = 6.1\n";

std::unique_ptr<Machine> build(const std::string& text) {
    return std::make_unique<Machine>(MachineDescription::parse(kHead + text, "m.conf"));
}

TEST(StorageBoxDescription, MistakesAreRefusedWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"[storage-box]\ndrive1-status = 5:Normal\n", "m.conf:5"},
        {"[storage-box]\ndrive1-status = 0:Normal 0:Busted\n", "SECONDS:VALUE"},
        {"[storage-box]\nvolumes = 0:1 x:2\n", "SECONDS:VALUE"},
        {"[storage-box]\ndrive7-status = 0:Normal\n", "drive7-status"},
        {"[registry X]\nCount = dword:two\n", "dword:NUMBER"},
        {"[registry]\nCount = dword:2\n", "[registry PATH]"},
        {"[status-indicator]\naddress = 0x9E\n", "[chipset]"},
        {"[com]\nsecurity-fails-for = soon\n", "security-fails-for"},
    };
    for (const auto& [text, what] : cases) {
        try {
            // Getting past this call means that neither the parse nor the Machine constructor
            // threw. An exception of another type is not caught below and fails the test as well.
            build(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
}

TEST(StorageBoxDescription, RegistryServicesAndIndicatorAnswer) {
    test::TempFolder folder;
    auto pc = build(
        "[chipset]\nfamily = intel-ich\n[status-indicator]\n"
        "[registry SYSTEM\\Disk\\Enum]\nCount = dword:1\n0 = USBSTOR\\DiskExternal\n"
        "[service SteelVine.exe]\nstate = stopped\n");
    pc->setStateFolder(folder.path());
    // The path is asked for in a different case from the description, and "count" below likewise,
    // so both lookups must ignore case. A dword read as a string gives nullopt, not "1".
    auto key = pc->registry().openLocalMachine("system\\disk\\ENUM");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->readInteger("count"), 1u);
    EXPECT_EQ(key->readString("Count"), std::nullopt);
    EXPECT_EQ(key->readString("0"), "USBSTOR\\DiskExternal");
    EXPECT_EQ(pc->registry().openLocalMachine("SYSTEM\\Other"), nullptr);

    // A query has three outcomes here: matching objects, an empty list when no described service
    // has the name, and a false result for Win32_Process.
    auto objects = pc->com().query("SELECT * FROM Win32_Service where Name='SteelVine.exe'");
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 1u);
    EXPECT_EQ((*objects)[0].at("State"), "Stopped");
    EXPECT_TRUE(pc->com().query("SELECT * FROM Win32_Service where Name='Other'")->empty());
    EXPECT_FALSE(pc->com().query("SELECT Name FROM Win32_Process"));

    StatusIndicator& indicator = *pc->statusIndicator();
    uint8_t value = 0;
    ASSERT_TRUE(indicator.readByteData(0xF8, value));
    EXPECT_EQ(value, 'Q');
    indicator.writeByteData(0xF8, 0);  // the signature stays
    indicator.writeByteData(1, 3);
    EXPECT_EQ(indicator.reg(0xF8), 'Q');
    EXPECT_EQ(indicator.reg(1), 3);
    // The write that left the signature unchanged is still counted and logged: 248 in the log is
    // 0xF8 in decimal, followed by the value written.
    EXPECT_EQ(indicator.writes().size(), 2u);
    EXPECT_EQ(folder.read("status-indicator.log"), "0 248 0\n0 1 3\n");
}

}  // namespace
}  // namespace qmv::machine
