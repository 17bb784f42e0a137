// What happened on a controller: the difference between its status now and
// the status recorded before the event, as a list of numbered RAID events.
#pragma once

#include <cstdint>

#include "jmb39x/JmbControllers.h"

namespace qmv::jmb39x {

// The numbered RAID events.
namespace jmb_event {
inline constexpr uint32_t DiskNormal = 3, RebuildDone = 4, Other5 = 5, Other6 = 6, Other7 = 7,
                          Degrading = 8, Degraded9 = 9, Degraded10 = 10, Rebuilding = 11,
                          Other12 = 12, Other13 = 13, Other14 = 14, Plugged = 15, Unplugged = 16,
                          DiskError = 17, Owner = 18, Other19 = 19, Deleted = 20;
}  // namespace jmb_event

struct JmbEvent {
    uint32_t code;
    uint8_t controller;
    uint8_t raid;  // a RAID index, a segment number 1 or 2, or an owner mask
    uint8_t port;
};

inline constexpr int kJmbMaxEvents = 20;
using JmbEventList = JmbEvent[kJmbMaxEvents];

// The one-shot request to keep the next disk event byte, and that byte.
struct JmbDiffMemory {
    bool& saveFlag;
    uint8_t& savedEventByte;
};

// Compares the old record O with the new record N; returns the count.
int diffJmbRecords(const JmbControllerRecord& O, const JmbControllerRecord& N, int controller,
                   uint8_t kind, uint8_t detail, JmbDiffMemory memory, JmbEventList& events);

#ifndef QMV_JMB_RAIDINFO
// Reads the controller's status, compares it with its previous record and
// makes it the new previous record; the old one and the fresh one are
// handed back (the records the events' fields point into).
int diffJmbStatus(JmbControllers& controllers, int controller, uint8_t kind, uint8_t detail,
                  JmbEventList& events, int& count, JmbControllerRecord* old = nullptr,
                  JmbControllerRecord* now = nullptr);
#endif

}  // namespace qmv::jmb39x
