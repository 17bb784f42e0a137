/*
 * Divides a rectangle among a chart's panels and converts between values and pixels. The
 * constructor fixes the plot rectangles; the mapping methods combine them with the axis ranges
 * read from the data at each call. The data is held by reference, so it must outlive the layout
 * and keep its panels.
 */
#include "platform/ui/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qmv::platform {

namespace {

// Room for a scale value of five characters left of the plots.
constexpr int kScaleWidthInTextHeights = 3;
constexpr int kScaleGap = 6;
constexpr int kRightMargin = 16;
constexpr int kTitlePadding = 4;
constexpr int kPanelGap = 6;
constexpr int kXLabelPadding = 4;
// A band is its line's colour at this share, the rest white.
constexpr int kTintPercent = 18;

}  // namespace

ChartLayout::ChartLayout(const ChartData& data, Rect area, int textHeight)
    : data_(data), textHeight_(std::max(textHeight, 1)) {
    left_ = area.left + textHeight_ * kScaleWidthInTextHeights + kScaleGap;
    right_ = area.left + area.width - kRightMargin;
    const int titleHeight = textHeight_ + kTitlePadding;
    const int xLabels = textHeight_ + kXLabelPadding * 2;
    xLabelTop_ = area.top + area.height - xLabels + kXLabelPadding;
    const auto count = static_cast<int>(data.panels.size());
    if (count == 0) return;
    // With textHeight 12, height 300 and two panels, titles take 16 each and labels 20, so room is
    // 300 - 20 - 32 - 6 = 242 and each plot gets 121.
    const int room = area.height - xLabels - count * titleHeight - (count - 1) * kPanelGap;
    const int plotHeight = std::max(room / count, 1);
    int top = area.top;
    for (int i = 0; i < count; ++i) {
        top += titleHeight;
        plots_.push_back({left_, top, std::max(right_ - left_, 1), plotHeight});
        top += plotHeight + kPanelGap;
    }
    // Rounding down, or the minimum height of 1, shifts the last plot's bottom edge, so the labels
    // follow it.
    xLabelTop_ = plots_.back().top + plotHeight + kXLabelPadding;
}

Rect ChartLayout::titleStrip(std::size_t panel) const {
    const Rect& p = plots_[panel];
    return {p.left, p.top - textHeight_ - kTitlePadding, p.width, textHeight_ + kTitlePadding};
}

int ChartLayout::xPixel(double x) const {
    const double span = data_.xTo - data_.xFrom;
    const double share = span > 0 ? (x - data_.xFrom) / span : 0;
    return left_ + static_cast<int>(std::lround(share * (right_ - left_)));
}

int ChartLayout::yPixel(std::size_t panel, double y) const {
    const Rect& p = plots_[panel];
    const ChartPanel& values = data_.panels[panel];
    const double span = values.high - values.low;
    const double share = span > 0 ? (y - values.low) / span : 0.5;
    // Pixels grow downward: low lands on the plot's bottom row and high on its top row, hence
    // height - 1. An empty range draws at the middle.
    return p.top + p.height - 1 - static_cast<int>(std::lround(share * (p.height - 1)));
}

std::optional<double> ChartLayout::xAt(int pixel) const {
    if (pixel < left_ || pixel > right_ || right_ <= left_) return std::nullopt;
    return data_.xFrom + (data_.xTo - data_.xFrom) * (pixel - left_) / (right_ - left_);
}

std::vector<double> ChartLayout::valueTicks(double low, double high, int maxCount) {
    std::vector<double> ticks;
    if (!(high > low) || maxCount < 2) return ticks;
    // The smallest step of 1, 2 or 5 times a power of ten that keeps the count.
    const double rough = (high - low) / (maxCount - 1);
    // For 0 to 10 with maxCount 6, rough is 2 and power 1, so step becomes 2 and the ticks run 0,
    // 2, 4 up to 10.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    // The tolerance keeps a tick at high despite summed rounding errors, and turns a near-zero
    // remainder into plain 0.
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string ChartLayout::valueText(double value, double step) {
    // Step 0.5 gives 1 decimal, 0.01 gives 2; the 1e-9 keeps a rounding error from adding another.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 6), value);
    return text;
}

int ChartLayout::valueTickCount(std::size_t panel) const {
    return std::max(plots_[panel].height / (textHeight_ * 2), 2);
}

Color ChartLayout::tint(Color color) {
    auto mix = [](std::uint8_t c) {
        return static_cast<std::uint8_t>((c * kTintPercent + 255 * (100 - kTintPercent)) / 100);
    };
    return {mix(color.r), mix(color.g), mix(color.b)};
}

}  // namespace qmv::platform
