#include "platform/ui/choice/BackendChoice.h"

#include <iostream>
#include <stdexcept>
#include <string_view>

#include "platform/ui/headless/HeadlessBackend.h"
#ifdef QMV_HAVE_FLTK
#include "platform/ui/fltk/FltkBackend.h"
#endif

namespace qmv::platform {

std::unique_ptr<UiBackend> chooseBackend(const RunEnvironment& env,
                                         const std::string& programName) {
#ifdef QMV_HAVE_FLTK
    if (!env.headless) {
        try {
            return std::make_unique<FltkBackend>();
        } catch (const std::runtime_error& error) {
            std::cerr << programName << ": " << error.what() << "; running without windows"
                      << std::endl;
        }
    }
#else
    (void)env;
    (void)programName;
#endif
    return std::make_unique<HeadlessBackend>(std::cout);
}

bool isHeadless(const UiBackend& backend) {
    return std::string_view(backend.name()) == "headless";
}

}  // namespace qmv::platform
