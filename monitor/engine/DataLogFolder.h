// Where the data log's files go. Beside the program while its folder is
// writable, so a copy of the program folder keeps its own logs; in an
// installed, read-only program folder the user's state folder takes them.
#pragma once

#include <filesystem>

#include "platform/system/Host.h"

namespace qmv::monitor {

// The product's folder in the user's state folder.
constexpr const char kDataLogStateFolder[] = "qmv-orvesta";

// The program folder when writable; otherwise the product's folder in the
// user's state home, made (mode 0700) when missing. Empty when neither can
// take a file.
std::filesystem::path dataLogFolder(const platform::Host& host);

}  // namespace qmv::monitor
