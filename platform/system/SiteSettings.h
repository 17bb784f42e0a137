// Where the default settings file for a user's first start lives. The
// package keeps its programs in /opt/qmv-orvesta and the site's defaults in
// /etc/qmv-orvesta, a configuration file the administrator owns; a program
// folder anywhere else (a build, a copy of one) keeps the file beside the
// program. The site folder is found from the program folder, so the package
// unpacked under another root finds its own.
#pragma once

#include <filesystem>
#include <string>

namespace qmv::platform {

// ROOT/etc/qmv-orvesta for a program folder ROOT/opt/qmv-orvesta; empty
// for any other folder.
std::filesystem::path siteSettingsFolder(const std::filesystem::path& programFolder);

// The site's file in that folder. Its name has no blank: the package
// manager's list of configuration files cannot hold one.
inline constexpr char kSiteSettingsFileName[] = "defaults.ini";

// The default settings file for a program folder: the site's file for the
// package's program folder, else besideName beside the program.
std::filesystem::path defaultSettingsFile(const std::filesystem::path& programFolder,
                                          const std::string& besideName);

}  // namespace qmv::platform
