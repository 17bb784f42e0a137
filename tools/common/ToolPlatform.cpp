#include "tools/common/ToolPlatform.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "platform/ui/headless/HeadlessBackend.h"
#ifdef QMV_HAVE_FLTK
#include "platform/ui/fltk/FltkBackend.h"
#endif

namespace qmv::tools {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::unique_ptr<platform::Clock> chooseClock() {
    const std::string clock = variable("QMV_CLOCK");
    if (clock == "virtual")
        return std::make_unique<platform::VirtualClock>(platform::RealClock().wallMs());
    if (!clock.empty() && clock != "real")
        throw std::runtime_error("QMV_CLOCK must be 'real' or 'virtual', not '" + clock + "'");
    return std::make_unique<platform::RealClock>();
}

std::unique_ptr<platform::UiBackend> chooseBackend(const std::string& programName) {
    const std::string ui = variable("QMV_UI");
    if (!ui.empty() && ui != "headless" && ui != "fltk")
        throw std::runtime_error("QMV_UI must be 'fltk' or 'headless', not '" + ui + "'");
#ifdef QMV_HAVE_FLTK
    if (ui == "fltk" || (ui.empty() && !variable("DISPLAY").empty())) {
        try {
            return std::make_unique<platform::FltkBackend>();
        } catch (const std::runtime_error& error) {
            std::cerr << programName << ": " << error.what() << "; running without windows"
                      << std::endl;
        }
    }
#else
    (void)programName;
#endif
    return std::make_unique<platform::HeadlessBackend>(std::cout);
}

bool isHeadless(const platform::UiBackend& backend) {
    return std::string_view(backend.name()) == "headless";
}

}  // namespace qmv::tools
