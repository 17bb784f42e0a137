/*
 * Keeps what differs between sensor chips as data: each row ties a chip code to its readers, item
 * sets, flags and, for the known bus-driver chips, register numbers. chipCapabilities() looks a
 * code up and hands out a reference to the constant row, which its callers share. The sets hold
 * one bit per item, so allBut({V5}) is the full set with the V5 bit cleared. Registers a row does
 * not name stay 0, which means the chip has none. The kernel row alone turns the slow-fan floor
 * off and shows failed reads.
 */
#include "monitor/hardware/ChipCapabilities.h"

#include "monitor/hardware/ChipCodes.h"

namespace qmv::monitor {

namespace {

using enum Item;

// The banked chip and the ISA monitor report a local temperature of 0 that
// is shown but never alarms; only the 0x5C chip has a local sensor. The
// kernel's readings are all possible; which ones this computer has is known
// only at start.
const ChipCapabilities kChips[] = {
    {.chipCode = chip::kBankedSmbus,
     .readers = ReaderKind::BankedSmbus,
     .shown = allBut({V5}),
     .alarmed = allBut({Local}),
     .dialogRows = kAllItems,
     .fiveVoltWindow = false,
     .slowFanFloor = true,
     .failedReadShown = false,
     .untouched = 0,
     .voltagesFromIsa = false,
     .registers = {}},
    {.chipCode = chip::kIsaMonitor,
     .readers = ReaderKind::IsaMonitor,
     .shown = allBut({Fan1, Fan2}),
     .alarmed = allBut({Local}),
     .dialogRows = kAllItems,
     .fiveVoltWindow = false,
     .slowFanFloor = true,
     .failedReadShown = false,
     .untouched = 0,
     .voltagesFromIsa = false,
     .registers = {}},
    {.chipCode = chip::kDriver0410,
     .readers = ReaderKind::BusDriver,
     .shown = allBut({V5}),
     .alarmed = kAllItems,
     .dialogRows = allBut({V5}),
     .fiveVoltWindow = false,
     .slowFanFloor = true,
     .failedReadShown = false,
     .untouched = 0,
     .voltagesFromIsa = false,
     .registers = {.local = 0x1C,
                   .cpu = 0x14,
                   .sys = 0x15,
                   .fan1High = 0x16,
                   .fan1Low = 0x17,
                   .fan2High = 0x18,
                   .fan2Low = 0x19,
                   .volt3_3 = 0x10,
                   .volt12 = 0x12,
                   .vcore = 0x11}},
    {.chipCode = chip::kDriver0707,
     .readers = ReaderKind::BusDriver,
     .shown = allBut({Local, Fan1, Fan2}),
     .alarmed = allBut({Local}),
     .dialogRows = allBut({Local, Fan1, Fan2}),
     .fiveVoltWindow = true,
     .slowFanFloor = true,
     .failedReadShown = false,
     .untouched = 0,
     .voltagesFromIsa = true,
     .registers = {.cpu = 0x01, .sys = 0x00}},
    {.chipCode = chip::kDriver0902,
     .readers = ReaderKind::BusDriver,
     .shown = allBut({Local, Fan2}),
     .alarmed = allBut({Local}),
     .dialogRows = allBut({Local, Fan2}),
     .fiveVoltWindow = true,
     .slowFanFloor = true,
     .failedReadShown = false,
     .untouched = 0,
     .voltagesFromIsa = true,
     .registers = {.cpu = 0x01, .sys = 0x00, .fan1High = 0xA0, .fan1Low = 0xA1}},
    {.chipCode = chip::kKernelSensors,
     .readers = ReaderKind::Kernel,
     .shown = kAllItems,
     .alarmed = kAllItems,
     .dialogRows = kAllItems,
     .fiveVoltWindow = true,
     .slowFanFloor = false,
     .failedReadShown = true,
     .untouched = 0,
     .voltagesFromIsa = false,
     .registers = {}},
};

// Detection hands such a code to the bus driver's readers.
const ChipCapabilities kUnknownChip = {.chipCode = chip::kNone,
                                       .readers = ReaderKind::BusDriver,
                                       .shown = allBut({V5}),
                                       .alarmed = allBut({Local}),
                                       .dialogRows = kAllItems,
                                       .fiveVoltWindow = false,
                                       .slowFanFloor = true,
                                       .failedReadShown = false,
                                       .untouched = itemSet({Fan1, Fan2}),
                                       .voltagesFromIsa = false,
                                       .registers = {}};

}  // namespace

// Searches the rows in order and returns the first match; the codes are distinct, so the order of
// the rows does not affect the result. For example, 0xC1 gets the IsaMonitor row. The reference
// points at static data and stays valid while the program runs.
const ChipCapabilities& chipCapabilities(int chipCode) {
    for (const ChipCapabilities& c : kChips) {
        if (c.chipCode == chipCode) return c;
    }
    // Callers need no null check: a code such as 0x42 lands here. The returned entry's own
    // chipCode is kNone, not the code asked for, and its untouched set holds both fans.
    return kUnknownChip;
}

}  // namespace qmv::monitor
