/*
 * Constant tables bind each monitored item to its label, its settings, its alarm messages and its
 * two alarm bits through pointers to members. No form or settings object is touched here; the
 * caller applies the pointers to its own objects. The accessors hand out spans over static arrays,
 * so nothing is copied and a span stays valid while the program runs.
 */
#include "monitor/engine/MonitorItems.h"

namespace qmv::monitor {

namespace {

using D = TMainFormDesign;
using S = AppSettings;
namespace b = alarm_bit;

// Message numbers go in as high, low, error, so the first row has 52, 53 and 51. All are plain
// ints, so swapped numbers would still compile.
const CountedItem kTemperatures[] = {
    {{Item::Local, &D::LocalTemperture_Lbl, &S::LocalAlarmEnable, 52, 53, 51, b::LocalHigh,
      b::LocalLow},
     &S::LocalMax,
     &S::LocalMin,
     &S::LocalTolerance},
    {{Item::Cpu, &D::CPUTemperture_Lbl, &S::CpuAlarmEnable, 55, 56, 54, b::CpuHigh, b::CpuLow},
     &S::CpuMax,
     &S::CpuMin,
     &S::CpuTolerance},
    {{Item::Sys, &D::SYSTemperture_Lbl, &S::SysAlarmEnable, 58, 59, 57, b::SysHigh, b::SysLow},
     &S::SysMax,
     &S::SysMin,
     &S::SysTolerance},
};

const CountedItem kFans[] = {
    {{Item::Fan1, &D::FAN1RPM_Lbl, &S::Fan1AlarmEnable, 62, 63, kNoMessage, b::Fan1High,
      b::Fan1Low},
     &S::Fan1Max,
     &S::Fan1Min,
     &S::Fan1Tolerance},
    {{Item::Fan2, &D::FAN2RPM_Lbl, &S::Fan2AlarmEnable, 64, 65, kNoMessage, b::Fan2High,
      b::Fan2Low},
     &S::Fan2Max,
     &S::Fan2Min,
     &S::Fan2Tolerance},
};

const VoltageItem kVoltages[] = {
    {{Item::V33, &D::V3_Lbl, &S::V33AlarmEnable, 66, 67, kNoMessage, b::V33High, b::V33Low},
     &S::V33Max,
     &S::V33Min},
    {{Item::V12, &D::V12_Lbl, &S::V12AlarmEnable, 68, 69, kNoMessage, b::V12High, b::V12Low},
     &S::V12Max,
     &S::V12Min},
    {{Item::Vcore, &D::VCore_Lbl, &S::VcoreAlarmEnable, 70, 71, kNoMessage, b::VcoreHigh,
      b::VcoreLow},
     &S::VcoreMax,
     &S::VcoreMin},
    {{Item::V5, &D::V5_Lbl, &S::V5AlarmEnable, 72, 73, kNoMessage, b::V5High, b::V5Low},
     &S::V5Max,
     &S::V5Min},
};

}  // namespace

std::span<const CountedItem> temperatureItems() {
    return kTemperatures;
}

std::span<const CountedItem> fanItems() {
    return kFans;
}

std::span<const VoltageItem> voltageItems() {
    return kVoltages;
}

}  // namespace qmv::monitor
