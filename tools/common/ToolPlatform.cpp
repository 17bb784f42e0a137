/*
 * Builds the FLTK backend when it is compiled in and the run is not headless, and in other cases
 * the headless backend, which is handed standard output.
 */
#include "tools/common/ToolPlatform.h"

#include <iostream>
#include <stdexcept>
#include <string_view>

#include "platform/ui/headless/HeadlessBackend.h"
#ifdef QMV_HAVE_FLTK
#include "platform/ui/fltk/FltkBackend.h"
#endif

namespace qmv::tools {

std::unique_ptr<platform::UiBackend> chooseBackend(const platform::RunEnvironment& env,
                                                   const std::string& programName) {
#ifdef QMV_HAVE_FLTK
    if (!env.headless) {
        try {
            // Only std::runtime_error leads to the fallback; an exception of another type passes
            // on to the caller.
            return std::make_unique<platform::FltkBackend>();
        } catch (const std::runtime_error& error) {
            std::cerr << programName << ": " << error.what() << "; running without windows"
                      << std::endl;
        }
    }
#else
    (void)env;
    (void)programName;
#endif
    return std::make_unique<platform::HeadlessBackend>(std::cout);
}

bool isHeadless(const platform::UiBackend& backend) {
    // The string_view makes this a comparison of characters, even if name() gives a plain char
    // pointer.
    return std::string_view(backend.name()) == "headless";
}

}  // namespace qmv::tools
