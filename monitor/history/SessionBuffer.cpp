#include "monitor/history/SessionBuffer.h"

#include <charconv>
#include <cstdint>
#include <optional>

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

namespace {

// The captions are the monitor's own numbers, whole or with two decimals,
// read every cycle. Those are read as an exact quotient, which rounds as
// from_chars does; anything else (an exponent, a long number) goes the
// general way.
std::optional<double> plainDecimal(std::string_view text) {
    constexpr int kMaxDigits = 15;  // the mantissa stays exact in a double
    constexpr double kPowersOfTen[kMaxDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > kMaxDigits) return std::nullopt;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (point) ++decimals;
    }
    if (digits == 0 || (point && decimals == 0)) return std::nullopt;
    const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    return negative ? -value : value;
}

}  // namespace

Cell cellFromCaption(std::string_view caption) {
    if (caption == "Err") return {CellState::Failed, 0};
    if (const auto plain = plainDecimal(caption)) return {CellState::Value, *plain};
    double value = 0;
    const char* end = caption.data() + caption.size();
    const auto [stop, ec] = std::from_chars(caption.data(), end, value);
    if (caption.empty() || ec != std::errc{} || stop != end) return {CellState::Absent, 0};
    return {CellState::Value, value};
}

}  // namespace qmv::monitor::history
