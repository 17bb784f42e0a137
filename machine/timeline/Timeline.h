// A physical value (°C, rpm, volts) as a function of simulated time: a sum
// of terms written in the machine description, for example
//
//   sine 48 10 420 + noise 0.6 11 + spikes 35 900 9
//
// Terms: a bare number; "ramp FROM TO SECONDS" (then holds TO);
// "sine MEAN AMPLITUDE PERIOD"; "steps SECONDS V1 V2 ..." (cycles);
// "spikes HEIGHT EVERY WIDTH" (adds HEIGHT during the last WIDTH seconds of
// every EVERY seconds); "noise AMPLITUDE SEED" (uniform, a new draw each
// second, the same draw for the same second and seed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmv::machine {

class Timeline {
  public:
    Timeline() = default;
    static Timeline constant(double value);
    // Null with a reason in error when the text is not a timeline.
    static std::optional<Timeline> parse(const std::string& text, std::string& error);

    double at(int64_t ms) const;

  private:
    enum class Kind { Constant, Ramp, Sine, Steps, Spikes, Noise };
    struct Term {
        Kind kind = Kind::Constant;
        std::vector<double> args;
    };
    static double termAt(const Term& term, int64_t ms);

    std::vector<Term> terms_;
};

}  // namespace qmv::machine
