// The simulated disks: image files, drive names, identity requests, the
// storage part of the machine description and its scenario steps.
#include "machine/storage/Storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "machine/description/MachineDescription.h"
#include "platform/devices/Device.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

namespace err = platform::device_error;

TEST(StorageNames, PhysicalDriveNamesAreCaseBlindAndBounded) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"\\\\.\\PhysicalDrive0", 0},   {"\\\\.\\physicaldrive15", 15},
                 {"\\\\.\\PHYSICALDRIVE7", 7},   {"\\\\.\\PhysicalDrive16", -1},
                 {"\\\\.\\PhysicalDrive01", -1}, {"\\\\.\\PhysicalDrive", -1},
                 {"\\\\.\\PhysicalDrive1x", -1}, {"PhysicalDrive1", -1},
                 {"\\\\.\\Zendrel", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::physicalDriveNumber(c.name), c.number) << c.name;
    EXPECT_EQ(platform::physicalDriveName(3), "\\\\.\\PhysicalDrive3");
}

// The folder is new for each test, so an image left by one test can't be found by the next. Tests
// that do I/O load a Storage, then reach its disks through a DeviceRegistry or straight through
// driveAt() and disk().
struct StorageTest : ::testing::Test {
    test::TempFolder folder;

    // A DescriptionError passes through to the caller, which the test of mistakes relies on. The
    // folder given here is where the disk images appear.
    Storage load(const std::string& text) {
        return Storage(MachineDescription::parse(text, "m.conf"), folder.path().string());
    }
};

TEST_F(StorageTest, ImageIsMadeSparseOnTheFirstWriteAndReadsBlankBefore) {
    Storage storage = load("[disk a]\ndrive = 2\nmodel = M\nserial = S\nsectors = 0x100000\n");
    // The registry and the handle are declared after the storage, so they are destroyed before it.
    // Keep that order, since the storage is added to the registry by reference.
    platform::DeviceRegistry devices;
    devices.add(storage);
    auto h = devices.open("\\\\.\\PhysicalDrive2");
    ASSERT_NE(h, nullptr);
    uint8_t sector[512];
    // The buffer starts as 0xFF so that the zero found after the read must have been delivered by
    // the disk and can't be left over.
    std::memset(sector, 0xFF, sizeof sector);
    uint32_t done = 0;
    ASSERT_TRUE(h->seek(512 * 100));
    ASSERT_TRUE(h->read(sector, 512, done));
    EXPECT_EQ(done, 512u);
    EXPECT_EQ(sector[0], 0);
    // Reading must not create the image: a disk that was never written has no file and still
    // answers with zeros.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.img"));

    sector[0] = 0x42;
    ASSERT_TRUE(h->seek(512 * 100));
    ASSERT_TRUE(h->write(sector, 512, done));
    const auto image = folder / "a.img";
    ASSERT_TRUE(std::filesystem::exists(image));
    // One 512-byte write gives the file its full length at once: 0x100000 sectors of 512 bytes are
    // 512 MiB.
    EXPECT_EQ(std::filesystem::file_size(image), 0x100000u * 512);
    struct stat st {};
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    // The file length says nothing about the space used, so the allocated blocks are checked:
    // st_blocks counts units of 512 bytes, and less than 1 MiB of the 512 MiB may be taken.
    EXPECT_LT(st.st_blocks * 512, 1 << 20);  // sparse
    // Cleared so that the 0x42 checked at the end comes from the image and not from the buffer
    // that was written.
    std::memset(sector, 0, sizeof sector);
    ASSERT_TRUE(h->read(sector, 512, done));  // the pointer moved past the write
    ASSERT_TRUE(h->seek(512 * 100));
    ASSERT_TRUE(h->read(sector, 512, done));
    EXPECT_EQ(sector[0], 0x42);
}

TEST_F(StorageTest, RawDriveIoNeedsWholeSectorsInsideTheDisk) {
    // 64 sectors make a disk of 32768 bytes, with sector 63 starting at byte 32256. The bounds
    // checks below depend on these numbers.
    Storage storage = load("[disk a]\ndrive = 0\nmodel = M\nserial = S\nsectors = 64\n");
    platform::DeviceRegistry devices;
    devices.add(storage);
    auto h = devices.open("\\\\.\\PhysicalDrive0");
    uint8_t buffer[1024] = {};
    // A nonzero start value shows that a failed read sets the count to 0 and does not just leave
    // it alone.
    uint32_t done = 7;
    EXPECT_FALSE(h->seek(-1));
    EXPECT_EQ(h->lastError(), err::NegativeSeek);
    // Seeking to an unaligned offset succeeds. The alignment is checked when data is transferred,
    // so the read that follows is the call that fails.
    ASSERT_TRUE(h->seek(100));
    EXPECT_FALSE(h->read(buffer, 512, done));
    EXPECT_EQ(h->lastError(), err::InvalidParameter);
    EXPECT_EQ(done, 0u);
    ASSERT_TRUE(h->seek(0));
    EXPECT_FALSE(h->write(buffer, 100, done));
    // From byte 32256 a read of 1024 would end at 33280, past 32768, and is refused as a whole
    // instead of being cut to the one sector that fits. The 512-byte read after it has no new
    // seek, so the refused read must leave the pointer where it was.
    ASSERT_TRUE(h->seek(63 * 512));
    EXPECT_FALSE(h->read(buffer, 1024, done));  // runs past the end
    EXPECT_EQ(h->lastError(), err::SectorNotFound);
    EXPECT_TRUE(h->read(buffer, 512, done));
    EXPECT_EQ(devices.open("\\\\.\\PhysicalDrive1"), nullptr);
    // No handle exists to ask after a failed open, so the error is read from the registry.
    EXPECT_EQ(devices.lastError(), err::FileNotFound);
}

TEST_F(StorageTest, IdentityAnswersSmartAndPropertyQuery) {
    Storage storage = load(
        "[disk a]\ndrive = 0\nmodel = QMV HDD 1000\nserial = WD-1234\nsectors = 0x74706DB0\n"
        "[disk b]\ndrive = 1\nmodel = QUIET\nserial = Q1\nsmart = no\n");
    platform::DeviceRegistry devices;
    devices.add(storage);
    auto a = devices.open("\\\\.\\PhysicalDrive0");
    uint8_t in[32] = {};
    // Byte 10 of the request is the ATA command register, and 0xEC is IDENTIFY DEVICE.
    in[10] = 0xEC;
    // The answer is a 16-byte header followed by the 512-byte identify sector, 528 bytes together.
    // One byte less of room is refused below, not filled in part.
    uint8_t out[528] = {};
    uint32_t returned = 0;
    ASSERT_TRUE(
        a->control(platform::ioctl::SmartRcvDriveData, in, sizeof in, out, sizeof out, returned));
    EXPECT_EQ(returned, 528u);
    const uint8_t* id = out + 16;
    // ATA strings hold two characters to a word with the bytes swapped: "QMV HDD " is split into
    // QM, "V ", HD, "D " and reads "MQ VDH D". The serial WD-1234 is padded with a space first,
    // hence the " 4" at its end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id + 54), 8), "MQ VDH D");  // ATA order
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id + 20), 8), "DW1-32 4");
    // Bytes 200 to 203 are the low 32 bits of the 48-bit sector count, lowest byte first.
    EXPECT_EQ(id[200] | id[201] << 8 | id[202] << 16 | id[203] << 24, 0x74706DB0);
    EXPECT_FALSE(a->control(platform::ioctl::SmartRcvDriveData, in, sizeof in, out, 527, returned));
    in[10] = 0xB0;  // not identify
    EXPECT_FALSE(
        a->control(platform::ioctl::SmartRcvDriveData, in, sizeof in, out, sizeof out, returned));

    auto b = devices.open("\\\\.\\PhysicalDrive1");
    // The identify command is put back before asking disk b, so that the refusal comes from "smart
    // = no" and not from the 0xB0 left by the previous request.
    in[10] = 0xEC;
    EXPECT_FALSE(
        b->control(platform::ioctl::SmartRcvDriveData, in, sizeof in, out, sizeof out, returned));
    // An all-zero query asks for the standard device descriptor, which disk b still answers
    // although its SMART request is refused.
    uint8_t query[12] = {};
    uint8_t descriptor[1000] = {};
    ASSERT_TRUE(b->control(platform::ioctl::StorageQueryProperty, query, sizeof query, descriptor,
                           sizeof descriptor, returned));
    // The descriptor stores offsets from its own start, the product's at byte 16 and the serial's
    // at byte 24. Two bytes of each are enough in a buffer of 1000. The texts are zero-terminated
    // and in normal byte order, unlike the identify data.
    const uint32_t product = descriptor[16] | descriptor[17] << 8;
    const uint32_t serial = descriptor[24] | descriptor[25] << 8;
    EXPECT_STREQ(reinterpret_cast<const char*>(descriptor + product), "QUIET");
    EXPECT_STREQ(reinterpret_cast<const char*>(descriptor + serial), "Q1");
    uint8_t small[20] = {};
    ASSERT_TRUE(b->control(platform::ioctl::StorageQueryProperty, query, sizeof query, small,
                           sizeof small, returned));
    EXPECT_EQ(returned, 20u);  // what fits
}

TEST_F(StorageTest, ControllerPresentsVolumesThenSingleDisksFromItsFirstDrive) {
    // Disks a and b are members of the volume and get no drive number of their own. The volume
    // takes drive 3, the single disk c takes drive 4, and 2 and 5 stay empty.
    Storage storage = load(
        "[disk a]\nmodel = A\nserial = SA\n[disk b]\nmodel = B\nserial = SB\n"
        "[disk c]\nmodel = C\nserial = SC\n"
        "[jmb39x box]\nfirst-drive = 3\nport0 = a\nport1 = b\nport4 = c\n"
        "[raid m]\ncontroller = box\nname = MIRROR\nlevel = 1\nports = 0 1\n");
    ASSERT_NE(storage.driveAt(3), nullptr);
    EXPECT_EQ(storage.driveAt(3)->identity()->model, "MIRROR");
    EXPECT_EQ(storage.driveAt(3)->identity()->serial, "m");  // the section name by default
    EXPECT_EQ(storage.driveAt(4)->identity()->model, "C");
    EXPECT_EQ(storage.driveAt(5), nullptr);
    EXPECT_EQ(storage.driveAt(2), nullptr);
    EXPECT_EQ(storage.controller("box")->eventBytes(), (std::array<uint8_t, 10>{}));

    // A volume's sectors land on every member.
    auto h = makeDriveHandle(storage.driveAt(3));
    uint8_t sector[512];
    std::memset(sector, 0x77, sizeof sector);
    uint32_t done = 0;
    // Sector 2048 is byte 1048576 of the volume. The members are read below at that same offset,
    // so mirrored data must not be shifted on the disks.
    ASSERT_TRUE(h->seek(512 * 2048));
    ASSERT_TRUE(h->write(sector, 512, done));
    for (const char* name : {"a", "b"}) {
        uint8_t back[512] = {};
        // Reading the disk by name goes around the controller, which shows what really landed on
        // that member.
        ASSERT_TRUE(storage.disk(name)->read(512 * 2048, back, 512));
        EXPECT_EQ(back[511], 0x77) << name;
    }
}

TEST_F(StorageTest, ScenarioStepsRunWhenTheirTimeHasComeAndTheDriveIsUsed) {
    // There is no first-drive key here, and the volume is then found at drive 1. The scenario step
    // is due at 60000 ms on the clock passed to setClock().
    Storage storage = load(
        "[disk a]\nmodel = A\nserial = SA\n[disk b]\nmodel = B\nserial = SB\n"
        "[jmb39x box]\nport0 = a\nport1 = b\n"
        "[raid m]\ncontroller = box\nname = MIRROR\nports = 0 1\n"
        "[raid-scenario drop]\ncontroller = box\nat = 60000\naction = unplug\nport = 1\n");
    platform::VirtualClock clock;
    storage.setClock(&clock);
    auto* box = storage.controller("box");
    // This look at time 0 comes before the step is due, so it must leave the mirror normal.
    // Without it the later change could not be tied to the clock.
    ASSERT_NE(storage.driveAt(1), nullptr);
    EXPECT_EQ(box->raid(0).state, jmb_state::Normal);
    clock.advance(60'000);
    ASSERT_NE(storage.driveAt(1), nullptr);  // looking at the drives moves the model on
    EXPECT_EQ(box->raid(0).state, jmb_state::Degraded);
    // Unplugging empties the port, while the volume itself stays visible at drive 1 with one
    // member left.
    EXPECT_EQ(box->disk(1), nullptr);
    EXPECT_EQ(box->eventBytes()[0], 0x02);
    EXPECT_EQ(box->eventBytes()[4], 0x01);
}

// The texts are parsed without a head, so line numbers count from the first line of each text.
// Most messages are checked from the file name on, which pins the line, section and key together;
// a fragment is enough where only the kind of refusal matters.
TEST_F(StorageTest, MistakesNameTheFileLineAndKey) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[disk]\nmodel = M\nserial = S\n", "m.conf:1: [disk]: a disk needs a name"},
        {"[disk a]\nserial = S\n", "missing key 'model'"},
        {"[disk a]\nmodel = M\nserial = S\ndrive = 16\n",
         "m.conf:4: [disk] drive: value 16 outside 0..15"},
        {"[disk a]\nmodel = M\nserial = S\ncolour = red\n", "m.conf:4: [disk] colour: unknown key"},
        {"[disk a]\nmodel = M\nserial = S\ndrive = 0\n[disk b]\nmodel = M\nserial = T\ndrive = 0\n",
         "m.conf:8: [disk] drive: drive 0 is taken"},
        {"[jmb39x box]\nport0 = nothing\n", "m.conf:2: [jmb39x] port0: no disk 'nothing'"},
        {"[disk a]\nmodel = M\nserial = S\n[jmb39x box]\nport0 = a\nport1 = a\n",
         "m.conf:6: [jmb39x] port1: disk 'a' is already on a port"},
        {"[jmb39x box]\n[raid r]\ncontroller = box\nname = R\nports = 0 1\n",
         "[raid]: cannot build this RAID"},
        {"[jmb39x box]\n[raid r]\ncontroller = box\nname = R\nports = 0 9\n",
         "m.conf:5: [raid] ports: '9' is not a number from 0 to 4"},
        {"[jmb39x box]\n[raid-scenario s]\ncontroller = box\naction = explode\n",
         "m.conf:4: [raid-scenario] action: 'explode' is not one of"},
        {"[raid-scenario s]\ncontroller = nobody\naction = unplug\n",
         "m.conf:2: [raid-scenario] controller: no such controller"},
    };
    for (const auto& c : cases) {
        try {
            load(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DescriptionError& e) {
            // The expected text may stand anywhere in the message, so wording added around it does
            // not break the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace qmv::machine
