// Machine descriptions: what they say, and how a mistake is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "machine/Machine.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

TEST(MachineDescription, DefaultMachineIsA64BitWindows7) {
    auto pc = Machine::loadDefault();
    // Windows 7 reports itself as NT version 6.1, not 7.
    const auto v = pc->os().version();
    EXPECT_EQ(v.platformId, platform::os::PlatformWin32Nt);
    EXPECT_EQ(v.majorVersion, 6u);
    EXPECT_EQ(v.minorVersion, 1u);
    // A 32-bit program on 64-bit Windows gets two answers: the native call tells the real
    // processor, the plain one tells the x86 processor the program is shown. Both must differ
    // here, or code that chooses a driver by architecture would not be exercised.
    EXPECT_EQ(pc->os().nativeSystemInfo().processorArchitecture, platform::os::ArchitectureAmd64);
    EXPECT_EQ(pc->os().systemInfo().processorArchitecture, platform::os::ArchitectureIntel);
}

TEST(MachineDescription, ShippedMachinesAllLoad) {
    const std::string root = std::string(QMV_SOURCE_DIR) + "/machines/";
    // The names are folders below machines; load is given the folder and not the machine.conf
    // inside it.
    for (const char* name : {"default", "windows8", "windows2000", "windows98", "windows7-32"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(Machine::load(root + name));
    }
}

TEST(MachineDescription, MistakesNameFileLineAndProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The line is that of the faulty entry, or of the header when the section itself is at fault;
    // for duplicates it is the second occurrence. A section in between does not hide a repeated
    // [os]. 0x1FFFF is 131071 and so above 65535, and the message repeats it as written. Text
    // whose lines cannot be told apart gets no line number.
    const Case cases[] = {
        {"[os]\nversion = six\n", "m.conf:2: [os] version: 'six' is not MAJOR.MINOR"},
        {"[os]\narchitecture = arm\n",
         "m.conf:2: [os] architecture: 'arm' is not one of x86, ia64, x64"},
        {"[os]\nbuild = 0x1FFFF\n", "m.conf:2: [os] build: value 0x1FFFF outside 0..65535"},
        {"[os]\ncolour = red\n", "m.conf:2: [os] colour: unknown key"},
        {"version = 6.1\n", "m.conf:1: entry outside a section"},
        {"[os\n", "m.conf:1: section header without ']'"},
        {"[os]\njust words\n", "m.conf:2: expected 'key = value'"},
        {"[os]\nbuild = 1\nbuild = 2\n", "m.conf:3: key 'build' given twice"},
        {"[os]\n[disk a]\nbuild = 1\n[os]\n", "m.conf:4: [os]: given twice"},
        {"[storage-box]\n[storage-box]\n", "m.conf:2: [storage-box]: given twice"},
        {"[chipset]\n[status-indicator]\n[status-indicator]\n",
         "m.conf:3: [status-indicator]: given twice"},
        {"[com]\n[com]\n", "m.conf:2: [com]: given twice"},
        // Read line by line, these would be one line or garbled names.
        {"[os]\rversion = 6.1\r",
         "m.conf: cannot read the machine description: lines end in CR alone (save it with LF "
         "or CR LF line endings)"},
        {"\xFF\xFE[o]\n",
         "m.conf: cannot read the machine description: UTF-16 or binary text (save it as UTF-8)"},
        {"\n\n[gpu]\n", "m.conf:3: [gpu]: unknown section"},
        // Readings the chip has no register for would never reach the monitor.
        {"[chipset]\n[driver-chip]\nidentification = 0x0707\ncpu = 40\nvolt-12 = 12\n",
         "m.conf:5: [driver-chip] volt-12: the chip 0x0707 has no such reading"},
        {"[chipset]\n[driver-chip]\nidentification = 0x0902\nfan1 = 2000\nfan2 = 1500\n",
         "m.conf:5: [driver-chip] fan2: the chip 0x0902 has no such reading"},
        {"[chipset]\n[driver-chip]\nidentification = 0x0902\nvcore = 1.2\n",
         "m.conf:4: [driver-chip] vcore: the chip 0x0902 has no such reading"},
        {"[chipset]\n[driver-chip]\nidentification = 0x1234\nsys = 30\n",
         "m.conf:4: [driver-chip] sys: the chip 0x1234 has no such reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Parsing and building both stand inside the try: a mistake may show in the text alone
            // or only when a device is set up, and either way it must arrive as a
            // DescriptionError.
            Machine m(MachineDescription::parse(c.text, "m.conf"));
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionError& e) {
            // The whole message is compared, so a change of wording has to be made in the table
            // too.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(MachineDescription, MissingFileIsNamed) {
    try {
        Machine::load("/nonexistent/qmv/machine.conf");
        ADD_FAILURE();
    } catch (const DescriptionError& e) {
        // Only the path is looked for; the words around it may change freely.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/qmv/machine.conf"), std::string::npos);
    }
}

TEST(MachineDescription, ByteOrderMarkIsReadAsNothing) {
    // The three bytes are the UTF-8 byte order mark. Left in place, they would stand before the
    // bracket and the first line would no longer be a section header. The text also uses CR LF, so
    // a CR must not stick to the section name or to the 7.
    const auto d = MachineDescription::parse("\xEF\xBB\xBF[os]\r\nbuild = 7\r\n", "m.conf");
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(d.single("os"), nullptr);
    EXPECT_EQ(d.single("os")->integer("build", 0, 0, 65535), 7);
}

// A device or a FIFO would be read without end (or wait for a writer):
// both are refused unread, naming the file.
TEST(MachineDescription, SpecialFilesAreRefusedUnread) {
    test::TempFolder folder;
    const auto fifo = folder / "fifo.conf";
    // Fatal as well: without the FIFO the load would meet a missing file, which is a different
    // refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo.string()}) {
        SCOPED_TRACE(path);
        try {
            // If the check of the file type were lost, this call would not return, so a regression
            // here shows as a hanging test and not as a failed comparison.
            Machine::load(path);
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionError& e) {
            EXPECT_EQ(std::string(e.what()),
                      path + ": cannot read the machine description: not a regular file");
        }
    }
}

}  // namespace
}  // namespace qmv::machine
