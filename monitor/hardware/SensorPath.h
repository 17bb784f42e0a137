// The readers of one sensor path, as the monitor cycle asks for them: one
// group of readings at a time. A reading the path has no source for comes
// back as NoSource.
#pragma once

#include "monitor/engine/SensorReadings.h"

namespace qmv::monitor {

class SensorPath {
  public:
    virtual ~SensorPath() = default;
    virtual SensorReadings read(SensorGroup group) = 0;
};

}  // namespace qmv::monitor
