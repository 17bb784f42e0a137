#include "machine/chipsets/DriverKernel.h"

namespace qmv::machine {

class DriverKernel::ZendrelService final : public KernelDriver {
  public:
    explicit ZendrelService(DriverKernel& owner) : owner_(owner) {}
    void load() override {
        if (id_ != 0 && owner_.kernel().loaded(id_)) return;
        id_ = 0;
        int id = 0;
        const auto image = owner_.systemDirectory() / "DRIVERS" / "Zendrel.sys";
        if (kernel::NT_SUCCESS(owner_.kernel().loadImage(image, id))) id_ = id;
    }
    void unload() override {
        if (id_ != 0) owner_.kernel().unloadDriver(id_);
        id_ = 0;
    }

  private:
    DriverKernel& owner_;
    int id_ = 0;
};

DriverKernel::DriverKernel(PortSpace& ports, PciConfigSpace& pci, ModelSpecificRegisters& msrs,
                           std::optional<uint16_t> parallelPort, bool x64)
    : ports_(ports), pci_(pci), msrs_(msrs), parallelPort_(parallelPort), x64_(x64) {
    kernel_ = std::make_unique<kernel::Kernel>(clock_, *this);
    service_ = std::make_unique<ZendrelService>(*this);
}

DriverKernel::~DriverKernel() {
    service_.reset();
    kernel_.reset();
}

std::filesystem::path DriverKernel::systemDirectory() const {
    return windows_ / (x64_ ? "SysWOW64" : "system32");
}

bool DriverKernel::functionPresent(uint8_t bus, uint8_t device, uint8_t function) {
    return pci_.read8({bus, device, function}, 0) != 0xFF ||
           pci_.read8({bus, device, function}, 1) != 0xFF;
}

}  // namespace qmv::machine
