// Where a chart's parts go in a rectangle: a title strip and a plot per
// panel, stacked, the value scale at the left, the x labels below the last
// plot. The window's backend and the SVG writer draw from the same layout.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Chart.h"
#include "platform/ui/Types.h"

namespace qmv::platform {

class ChartLayout {
  public:
    // textHeight: the pixel height of the chart's texts.
    ChartLayout(const ChartData& data, Rect area, int textHeight);

    std::size_t panelCount() const { return plots_.size(); }
    const Rect& plot(std::size_t panel) const { return plots_[panel]; }
    // The strip above a plot that holds its title and legend.
    Rect titleStrip(std::size_t panel) const;
    // The top of the x labels' line.
    int xLabelTop() const { return xLabelTop_; }

    int xPixel(double x) const;
    int yPixel(std::size_t panel, double y) const;
    // The x under a pixel column; empty left or right of the plots.
    std::optional<double> xAt(int pixel) const;

    // Round values between low and high for the scale, at most maxCount.
    static std::vector<double> valueTicks(double low, double high, int maxCount);
    // A scale value with as many decimals as the tick step needs.
    static std::string valueText(double value, double step);
    // How many scale values a plot of this height has room for.
    int valueTickCount(std::size_t panel) const;

    // A colour mixed with white: the band behind a line.
    static Color tint(Color color);

  private:
    const ChartData& data_;
    int textHeight_;
    int left_ = 0;
    int right_ = 0;
    int xLabelTop_ = 0;
    std::vector<Rect> plots_;
};

}  // namespace qmv::platform
