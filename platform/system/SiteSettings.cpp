/*
 * Works from the shape of the program folder's path alone, without looking at the disk;
 * defaultSettingsFile takes an empty answer from siteSettingsFolder to mean a program outside the
 * package's layout.
 */
#include "platform/system/SiteSettings.h"

#include <string>

namespace qmv::platform {

namespace {
namespace fs = std::filesystem;

constexpr const char kPackageFolder[] = "qmv-orvesta";
constexpr const char kProgramsParent[] = "opt";
constexpr const char kSiteParent[] = "etc";
}  // namespace

fs::path siteSettingsFolder(const fs::path& programFolder) {
    const fs::path folder = programFolder.lexically_normal();
    // "/opt/qmv-orvesta/" normalises with an empty last element.
    const fs::path named = folder.filename().empty() ? folder.parent_path() : folder;
    if (named.filename() != kPackageFolder || named.parent_path().filename() != kProgramsParent)
        return {};
    // Dropping two elements leaves the root: "/srv/root/opt/qmv-orvesta" gives
    // "/srv/root/etc/qmv-orvesta".
    return named.parent_path().parent_path() / kSiteParent / kPackageFolder;
}

fs::path defaultSettingsFile(const fs::path& programFolder, const std::string& besideName) {
    const fs::path site = siteSettingsFolder(programFolder);
    return site.empty() ? programFolder / besideName : site / kSiteSettingsFileName;
}

}  // namespace qmv::platform
