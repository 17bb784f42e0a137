// What the monitor cycle asks of the sensor chips: one group of raw
// readings at a time, for the chip code found at start-up. The hardware
// layer fills it; tests script it.
#pragma once

#include <cstdint>
#include <functional>

namespace qmv::monitor {

enum class ReadStatus : std::uint8_t {
    NoSource,  // the chip code has no reader for this value
    Ok,
    Failed,  // the read went wrong (bus or driver error, a kernel value gone)
};

template <class T>
struct Reading {
    ReadStatus status = ReadStatus::NoSource;
    T value{};

    static Reading of(T v) { return {ReadStatus::Ok, v}; }
    static Reading failed() { return {ReadStatus::Failed, T{}}; }
};

// Temperatures in whole degrees Celsius, below zero too (255 is the chips'
// failed-read value), fan speeds in rpm, voltages in volts as shown: the
// 12 V value of the 0x50 chip arrives already multiplied by 16.
struct SensorReadings {
    Reading<std::int32_t> local;
    Reading<std::int32_t> cpu;
    Reading<std::int32_t> sys;
    Reading<std::uint32_t> fan1;
    Reading<std::uint32_t> fan2;
    Reading<float> v33;
    Reading<float> v12;
    Reading<float> vcore;
    Reading<float> v5;
};

// The cycle samples one group per step; only that group's fields are read.
enum class SensorGroup : std::uint8_t { Temperatures, Fans, Voltages };

using SensorSampler = std::function<SensorReadings(int chipCode, SensorGroup group)>;

}  // namespace qmv::monitor
