#include "platform/ui/choice/BackendChoice.h"

#include <dlfcn.h>

#include <iostream>
#include <string_view>

#include "platform/start/ProgramStart.h"
#include "platform/system/Host.h"
#include "platform/ui/BackendModule.h"
#include "platform/ui/headless/HeadlessBackend.h"

#ifdef QMV_UI_MODULE
// Fontconfig (under FLTK's Xft fonts) keeps its caches until the process
// ends; LeakSanitizer would report them at exit of every program that shows
// a window. The sanitizer asks the program, not the module, for this list.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace qmv::platform {

namespace {

#ifdef QMV_UI_MODULE
void noteWithoutWindows(const std::string& programName, const std::string& reason) {
    printProgramMessage(programName, reason + "; running without windows");
}

// The window system's module from the program's own folder (the real one, so
// that a link to the program elsewhere finds it too). Null, after a note,
// when it is missing, does not load, or cannot open the display.
std::unique_ptr<UiBackend> loadWindowSystem(const std::string& programName) {
    const std::string file = (realHost().programFolder() / QMV_UI_MODULE).string();
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        noteWithoutWindows(programName, std::string("cannot load the window system: ") + dlerror());
        return nullptr;
    }
    auto create =
        reinterpret_cast<QmvCreateUiBackendFn>(dlsym(module, QMV_UI_BACKEND_CREATE_EXPORT));
    if (create == nullptr) {
        noteWithoutWindows(programName, "cannot load the window system: " + file + " has no " +
                                            QMV_UI_BACKEND_CREATE_EXPORT);
        dlclose(module);
        return nullptr;
    }
    char error[256] = "";
    UiBackend* backend = create(error, sizeof error);
    if (backend == nullptr) {
        noteWithoutWindows(programName, error);
        dlclose(module);
        return nullptr;
    }
    // The module stays for the rest of the process: the backend's code, and
    // the exit handlers of the libraries under it, live there.
    return std::unique_ptr<UiBackend>(backend);
}
#endif

}  // namespace

std::unique_ptr<UiBackend> chooseBackend(const RunEnvironment& env,
                                         const std::string& programName) {
#ifdef QMV_UI_MODULE
    if (!env.headless) {
        if (auto backend = loadWindowSystem(programName)) return backend;
    }
#else
    (void)programName;
#endif
    // The journal takes its lines from standard error, where the priority
    // prefixes count.
    const bool journal = env.output == LineOutput::Journal;
    return std::make_unique<HeadlessBackend>(journal ? std::cerr : std::cout, env.output);
}

bool isHeadless(const UiBackend& backend) {
    return std::string_view(backend.name()) == "headless";
}

}  // namespace qmv::platform
