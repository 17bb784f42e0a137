// The physical values behind a sensor chip's readings, each a timeline on the
// machine's time. Every chip model takes this one set and reads the values it
// has registers for; a chip's own inputs derive from it for its other
// settings and its defaults.
#pragma once

#include "machine/timeline/Timeline.h"

namespace qmv::machine {

struct SensorInputs {
    Timeline cpuTemperature = Timeline::constant(45);
    Timeline sysTemperature = Timeline::constant(35);
    Timeline localTemperature = Timeline::constant(30);
    Timeline fan1Rpm = Timeline::constant(2400);
    Timeline fan2Rpm = Timeline::constant(1800);
    Timeline vcore = Timeline::constant(1.2);
    Timeline volt3_3 = Timeline::constant(3.3);
    Timeline volt5 = Timeline::constant(5.0);
    Timeline volt12 = Timeline::constant(12.0);
};

}  // namespace qmv::machine
