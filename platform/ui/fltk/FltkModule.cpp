// The entry point of the FLTK window system module (qmv-ui-fltk.so).
#include <cstdio>
#include <exception>
#include <type_traits>

#include "platform/ui/BackendModule.h"
#include "platform/ui/fltk/FltkBackend.h"

// Builds the FLTK backend behind a C-linkage entry point: the caller gets a new object, or null
// with the text of a std::exception, cut to fit the error buffer when it has room.
extern "C" __attribute__((visibility("default"))) qmv::platform::UiBackend* QmvCreateUiBackend(
    char* error, std::size_t errorSize) {
    static_assert(std::is_same_v<decltype(&QmvCreateUiBackend), QmvCreateUiBackendFn>);
    try {
        return new qmv::platform::FltkBackend();
    } catch (const std::exception& e) {
        if (errorSize > 0) std::snprintf(error, errorSize, "%s", e.what());
    }
    return nullptr;
}
