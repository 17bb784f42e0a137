// The registered window messages the monitor answers when another process
// of the user posts them (qmv-post NAME).
#pragma once

#include <array>
#include <string_view>

namespace qmv::monitor_messages {

inline constexpr std::string_view kDisable = "KRC_QMV_DISABLE";  // pause monitoring
inline constexpr std::string_view kEnable = "KRC_QMV_ENABLE";    // resume monitoring

inline constexpr std::array<std::string_view, 2> kPostable = {kDisable, kEnable};

}  // namespace qmv::monitor_messages
