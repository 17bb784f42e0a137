// The two builds of the library: the monitor's and RaidInfo's. Every value
// in which they differ is one field here; the code reads kFlavour. What only
// the monitor's build has (the status diff, the per-cycle events) is left out
// of RaidInfo's by #ifndef QMV_JMB_RAIDINFO blocks.
#pragma once

#include <cstdint>

namespace qmv::jmb39x {

struct JmbFlavour {
    // Protocol.
    uint32_t sequenceLimit;   // the number after this one is 1
    bool retryFailedWrite;    // a failed command write is one failed attempt
    uint32_t attemptPauseMs;  // pause after a failed attempt
    bool moreReplyDataAt16;   // 2,6 and 4,4 also carry their data at 16
    bool splitClass4Code4;    // 4,4 places four bytes at 12 and the rest at 16
    int mailboxAttempts;      // mailbox LBAs tried per drive during a scan
    uint32_t mailboxAttemptPauseMs;
    int mbrSmallStartGives;  // MBR start byte below 2 gives this (0: start - 1)
    int mbrHighest;          // MBR result cap
    // Records.
    uint32_t modelSize;  // drive identity and port record texts
    uint32_t serialSize;
    bool terminatedTexts;  // each text NUL-terminated inside its size
    bool swapPortTexts;    // port texts turned from ATA order into reading order
    uint32_t smartInSize;
    uint32_t smartOutSize;
    // Controllers.
    bool fixedIdSlots;  // IDs 10 to 13 by slot instead of a running counter
    bool enumerateEveryScan;
    uint32_t openPauseMs;  // between the five open attempts
};

inline constexpr JmbFlavour kMonitorFlavour{
    .sequenceLimit = 0xFFFF,
    .retryFailedWrite = false,
    .attemptPauseMs = 300,
    .moreReplyDataAt16 = false,
    .splitClass4Code4 = false,
    .mailboxAttempts = 1,
    .mailboxAttemptPauseMs = 0,
    .mbrSmallStartGives = 0,
    .mbrHighest = 255,
    .modelSize = 40,
    .serialSize = 20,
    .terminatedTexts = false,
    .swapPortTexts = false,
    .smartInSize = 35,
    .smartOutSize = 531,
    .fixedIdSlots = false,
    .enumerateEveryScan = false,
    .openPauseMs = 1000,
};

inline constexpr JmbFlavour kRaidInfoFlavour{
    .sequenceLimit = 0x7FFFFFFF,
    .retryFailedWrite = true,
    .attemptPauseMs = 200,
    .moreReplyDataAt16 = true,
    .splitClass4Code4 = true,
    .mailboxAttempts = 5,
    .mailboxAttemptPauseMs = 100,
    .mbrSmallStartGives = 62,
    .mbrHighest = 62,
    .modelSize = 41,
    .serialSize = 21,
    .terminatedTexts = true,
    .swapPortTexts = true,
    .smartInSize = 32,
    .smartOutSize = 528,
    .fixedIdSlots = true,
    .enumerateEveryScan = true,
    .openPauseMs = 500,
};

#ifdef QMV_JMB_RAIDINFO
inline constexpr const JmbFlavour& kFlavour = kRaidInfoFlavour;
#else
inline constexpr const JmbFlavour& kFlavour = kMonitorFlavour;
#endif

}  // namespace qmv::jmb39x
