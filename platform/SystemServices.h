// The services, run-time modules and devices of the system the program
// reaches. The program's main fills it from the machine; tests fill it with
// their own. A member left null is a facility the system does not offer.
#pragma once

#include "platform/com/ComRuntime.h"
#include "platform/com/Registry.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/services/ServiceControl.h"

namespace qmv::platform {

struct SystemServices {
    ServiceControl* services = nullptr;
    ModuleLoader* modules = nullptr;
    Registry* registry = nullptr;
    ComRuntime* com = nullptr;
};

}  // namespace qmv::platform
