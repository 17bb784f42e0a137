// A voltage as the monitor shows it: two decimals, rounded as printf's
// "%.2f" rounds the float's exact value.
#pragma once

#include <string>

namespace qmv::monitor {

std::string twoDecimals(float value);

}  // namespace qmv::monitor
