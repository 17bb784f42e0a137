#include "platform/kernel/Kernel.h"

namespace qmv::kernel {

uint64_t Kernel::readMsr(ULONG number) {
    uint64_t value = 0;
    // A missing register would fault the processor; here it reads as zero.
    return hardware_.readMsr(number, value) ? value : 0;
}

}  // namespace qmv::kernel
