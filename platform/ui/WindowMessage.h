// Window messages the program's window procedures see, with the system's
// numbers. Registered messages (0xC000 and up) come from other processes.
#pragma once

#include <cstdint>

namespace qmv::platform {

struct WindowMessage {
    unsigned msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    intptr_t result = 0;
};

namespace wm {
inline constexpr unsigned QueryEndSession = 0x0011;
inline constexpr unsigned EndSession = 0x0016;
inline constexpr unsigned SysCommand = 0x0112;
inline constexpr unsigned PowerBroadcast = 0x0218;
inline constexpr unsigned LButtonDblClk = 0x0203;
inline constexpr unsigned RButtonUp = 0x0205;
inline constexpr uintptr_t ScMinimize = 0xF020;
inline constexpr uintptr_t PbtApmSuspend = 4;
inline constexpr uintptr_t PbtApmResumeSuspend = 7;
}  // namespace wm

}  // namespace qmv::platform
