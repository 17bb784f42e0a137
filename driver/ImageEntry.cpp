// The loadable image's one export.
#include "driver/Zendrel.h"

// C linkage keeps the exported name unmangled, so a loader can find it by name.
extern "C" __attribute__((visibility("default"))) qmv::kernel::NTSTATUS QmvDriverImageEntry(
    qmv::kernel::DRIVER_OBJECT* driver, qmv::kernel::UNICODE_STRING* registryPath) {
    return qmv::zendrel::driver::ImageEntry(driver, registryPath);
}
