// Binding the port-I/O library at start-up: register and start its kernel
// driver's service, load the library beside the program and resolve its
// three entry points. A missing library or entry point shows message 5, 6
// or 7 and ends start-up.
#pragma once

#include "monitor/hardware/PortIoLibrary.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"

namespace qmv::monitor {

namespace portio {
inline constexpr const char* kService32 = "inpout32";
inline constexpr const char* kService64 = "inpoutx64";
inline constexpr const char* kDriverFolder = "System32\\Drivers\\";
inline constexpr int kMsgLibraryMissing = 5;
inline constexpr int kMsgInp32Missing = 6;
inline constexpr int kMsgOtherEntryMissing = 7;
}  // namespace portio

// False when start-up must end (the message is shown, the library freed).
bool bindPortIo(StartupServices& services, const ProcessState& state, const LanguageTables& tables,
                PortIoLibrary& library);

}  // namespace qmv::monitor
