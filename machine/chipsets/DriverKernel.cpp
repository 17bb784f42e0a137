#include "machine/chipsets/DriverKernel.h"

#include <algorithm>

#include "machine/os/CaselessNames.h"
#include "platform/services/ServiceControl.h"

namespace qmv::machine {

namespace {

// A service binary path names its image relative to the Windows folder
// ("system32\DRIVERS\Zendrel.sys", or behind "\SystemRoot\"), in any case,
// as the system's own file names are. Empty when no such file exists.
std::filesystem::path resolveImage(const std::filesystem::path& windows, std::string binaryPath) {
    for (const std::string root : {"\\SystemRoot\\", "%SystemRoot%\\"}) {
        if (binaryPath.size() > root.size() &&
            lowerCase(binaryPath.substr(0, root.size())) == lowerCase(root)) {
            binaryPath.erase(0, root.size());
        }
    }
    if (binaryPath.empty() || binaryPath[0] == '\\' || binaryPath.find(':') != std::string::npos) {
        return {};
    }
    std::filesystem::path found = windows;
    std::size_t from = 0;
    while (from <= binaryPath.size()) {
        const std::size_t end = std::min(binaryPath.find('\\', from), binaryPath.size());
        const std::string part = binaryPath.substr(from, end - from);
        from = end + 1;
        if (part.empty() || part == "." || part == "..") return {};
        const auto next =
            entryNamed(found, part, from > binaryPath.size() ? EntryKind::File : EntryKind::Folder);
        if (!next) return {};
        found = *next;
    }
    return found;
}

}  // namespace

class DriverKernel::ZendrelService final : public KernelDriver {
  public:
    explicit ZendrelService(DriverKernel& owner) : owner_(owner) {}
    uint32_t load(const std::string& binaryPath) override {
        if (id_ != 0 && owner_.kernel().loaded(id_)) return 0;
        id_ = 0;
        const auto image = resolveImage(owner_.windows_, binaryPath);
        if (image.empty()) return platform::service::ErrorFileNotFound;
        int id = 0;
        if (!kernel::NT_SUCCESS(owner_.kernel().loadImage(image, id))) {
            return platform::service::ErrorBadExeFormat;
        }
        id_ = id;
        return 0;
    }
    void unload() override {
        if (id_ != 0) owner_.kernel().unloadDriver(id_);
        id_ = 0;
    }
    // The kernel that loaded the image is gone.
    void forget() { id_ = 0; }

  private:
    DriverKernel& owner_;
    int id_ = 0;
};

namespace {

// Where the firmware looks for parallel ports, in its order.
constexpr uint16_t kParallelPortBases[] = {0x3BC, 0x378, 0x278};
constexpr uint8_t kProbePatterns[] = {0xAA, 0x55};

}  // namespace

DriverKernel::DriverKernel(PortSpace& ports, PciConfigSpace& pci, ModelSpecificRegisters& msrs,
                           std::optional<uint16_t> parallelPort, bool x64)
    : ports_(ports), pci_(pci), msrs_(msrs), parallelPort_(parallelPort), x64_(x64) {
    if (!parallelPort_) parallelPort_ = findParallelPort();
    kernel_ = std::make_unique<kernel::Kernel>(clock_, *this);
    service_ = std::make_unique<ZendrelService>(*this);
}

void DriverKernel::restart() {
    service_->forget();
    kernel_.reset();
    kernel_ = std::make_unique<kernel::Kernel>(clock_, *this);
}

KernelDriver& DriverKernel::zendrelService() {
    return *service_;
}

DriverKernel::~DriverKernel() {
    service_.reset();
    kernel_.reset();
}

std::filesystem::path DriverKernel::systemDirectory() const {
    return windows_ / (x64_ ? "SysWOW64" : "system32");
}

bool DriverKernel::functionPresent(uint8_t bus, uint8_t device, uint8_t function) {
    // A driver's search asks this of every slot of every bus: one lookup.
    return pci_.vendor({bus, device, function}) != 0xFFFF;
}

// As the firmware does at start: a port whose data register keeps what is
// written to it. A floating bus (data and status all ones) is skipped
// without a write, so nothing else at these ports is disturbed.
std::optional<uint16_t> DriverKernel::findParallelPort() {
    for (const uint16_t base : kParallelPortBases) {
        const auto status = static_cast<uint16_t>(base + 1);
        const uint8_t before = ports_.read(base);
        if (before == PortSpace::kFloatingBus && ports_.read(status) == PortSpace::kFloatingBus) {
            continue;
        }
        bool keeps = true;
        for (const uint8_t pattern : kProbePatterns) {
            ports_.write(base, pattern);
            keeps = keeps && ports_.read(base) == pattern;
        }
        ports_.write(base, before);
        if (keeps) return base;
    }
    return std::nullopt;
}

bool DriverKernel::readIsSteady(uint16_t port) {
    return ports_.isSteady(port);
}

}  // namespace qmv::machine
