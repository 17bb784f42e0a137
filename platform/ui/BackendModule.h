// A window system built as a module that a program loads at run time, so a
// run without a display never maps the window libraries. The module exports
// one C entry point that makes its backend. It carries no copy of the
// platform's own code: the component model, the application's loop and their
// type information come from the program that loads it (the programs export
// their symbols), so both sides see one Application and one set of classes.
#pragma once

#include <cstddef>

namespace qmv::platform {
class UiBackend;
}

// Makes the module's backend, owned by the caller, who deletes it before the
// module is unloaded. Null when it cannot (no display), with the reason in
// `error` (NUL-terminated, cut to errorSize bytes). Lets no exception out.
extern "C" {
using QmvCreateUiBackendFn = qmv::platform::UiBackend* (*)(char* error, std::size_t errorSize);
}

#define QMV_UI_BACKEND_CREATE_EXPORT "QmvCreateUiBackend"
