#include "monitor/history/SessionBuffer.h"

#include <charconv>

namespace qmv::monitor::history {

void SessionBuffer::add(LogRow sample) {
    if (capacity_ == 0) return;
    if (samples_.size() == capacity_) samples_.pop_front();
    samples_.push_back(std::move(sample));
}

std::vector<LogRow> SessionBuffer::since(LocalSeconds after) const {
    std::vector<LogRow> newer;
    for (const auto& sample : samples_) {
        if (sample.time > after) newer.push_back(sample);
    }
    return newer;
}

Cell cellFromCaption(std::string_view caption) {
    if (caption == "Err") return {CellState::Failed, 0};
    double value = 0;
    const char* end = caption.data() + caption.size();
    const auto [stop, ec] = std::from_chars(caption.data(), end, value);
    if (caption.empty() || ec != std::errc{} || stop != end) return {CellState::Absent, 0};
    return {CellState::Value, value};
}

}  // namespace qmv::monitor::history
