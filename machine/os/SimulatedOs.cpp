/*
 * Fills the version and system records from the "os" section, once, in the constructor. Without
 * that section the records keep their own defaults. Words such as platform and architecture are
 * turned into system codes through tables indexed by the chosen word.
 */
#include "machine/os/SimulatedOs.h"

#include <cstdio>

namespace qmv::machine {

namespace {

// The order of these words must match the code tables below, and the default indexes in the
// constructor (1 for "nt", 2 for "x64") rely on it too.
const std::vector<std::string> kPlatforms = {"9x", "nt"};
const std::vector<std::string> kArchitectures = {"x86", "ia64", "x64"};
constexpr uint16_t kArchitectureCodes[] = {platform::os::ArchitectureIntel,
                                           platform::os::ArchitectureIa64,
                                           platform::os::ArchitectureAmd64};
constexpr uint32_t kPlatformIds[] = {platform::os::PlatformWin32Windows,
                                     platform::os::PlatformWin32Nt};

}  // namespace

SimulatedOs::SimulatedOs(const MachineDescription& description) {
    const DescriptionSection* os = description.single("os");
    if (os == nullptr) return;  // a Windows 7 x64 PC, the defaults of the records
    os->allowOnly({"platform", "version", "build", "service-pack", "architecture",
                   "native-system-info", "processors"});
    version_.platformId = kPlatformIds[os->choice("platform", kPlatforms, 1)];
    if (const auto* v = os->find("version")) {
        unsigned major = 0;
        unsigned minor = 0;
        char tail = 0;
        // The extra %c catches trailing text: "6.1" converts two fields and passes, "6.1x"
        // converts three and "6" only one, so both are refused.
        if (std::sscanf(v->value.c_str(), "%u.%u%c", &major, &minor, &tail) != 2) {
            os->fail(*v, "'" + v->value + "' is not MAJOR.MINOR");
        }
        version_.majorVersion = major;
        version_.minorVersion = minor;
    }
    // The current build number serves as the fallback, so leaving the key out changes nothing.
    version_.buildNumber =
        static_cast<uint32_t>(os->integer("build", version_.buildNumber, 0, 65535));
    version_.csdVersion = os->text("service-pack", "");
    native_.processorArchitecture =
        kArchitectureCodes[os->choice("architecture", kArchitectures, 2)];
    native_.numberOfProcessors = static_cast<uint32_t>(os->integer("processors", 2, 1, 64));
    hasNativeSystemInfo_ = os->boolean("native-system-info", true);
}

platform::SystemInfo SimulatedOs::systemInfo() const {
    // A 32-bit program on a 64-bit system is told it runs on x86.
    platform::SystemInfo info = native_;
    // Only the reported architecture changes; the processor count and other fields stay those of
    // the native record.
    if (info.processorArchitecture != platform::os::ArchitectureIntel) {
        info.processorArchitecture = platform::os::ArchitectureIntel;
    }
    return info;
}

}  // namespace qmv::machine
