// A host and an operating system a test controls: the program lives in a
// temporary folder with the delivered language files beside it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/system/Host.h"
#include "platform/system/OsInfo.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {

class FakeHost : public platform::Host {
  public:
    // Facts only; no program folder.
    FakeHost() = default;
    // The program in root/program, APPDATA at root/appdata.
    explicit FakeHost(const TempFolder& root);

    std::optional<std::string> environment(const std::string& name) const override;
    std::string decimalSeparator() const override { return decimal; }
    std::string dateSeparator() const override { return dateSep; }
    std::string timeSeparator() const override { return timeSep; }
    std::string computerName() const override { return "TESTPC"; }
    std::filesystem::path programPath() const override { return program; }
    std::optional<platform::FileVersion> fileVersion() const override { return version; }

    std::map<std::string, std::string> env;
    std::string decimal = ".";
    std::string dateSep = "/";
    std::string timeSep = ":";
    std::filesystem::path program;
    // The program file's version; none: it carries no readable version.
    std::optional<platform::FileVersion> version = platform::FileVersion{2, 1, 0, 7};
};

class FakeOs : public platform::OsInfo {
  public:
    platform::OsVersionInfo version() const override { return versionInfo; }
    bool hasNativeSystemInfo() const override { return native; }
    platform::SystemInfo nativeSystemInfo() const override { return info; }
    platform::SystemInfo systemInfo() const override {
        platform::SystemInfo wow = info;
        wow.processorArchitecture = platform::os::ArchitectureIntel;
        return wow;
    }

    platform::OsVersionInfo versionInfo;
    platform::SystemInfo info;
    bool native = true;
};

// Copies the delivered language files into folder/Lang.
void installLanguageFiles(const std::filesystem::path& folder);

}  // namespace qmv::test
