// Voltage limits are kept as text, written with the locale's decimal
// separator. The cycle compares with them in the readings' own single
// precision, so that a limit typed as a shown value ("4.50") equals that
// reading.
#pragma once

#include <optional>
#include <string>

namespace qmv::monitor {

// The limit's value; nothing when the text is not a finite number. The
// cycle takes it in single precision.
std::optional<double> parseVoltageLimit(const std::string& text, const std::string& decimal);

}  // namespace qmv::monitor
