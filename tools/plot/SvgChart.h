// A chart drawn as SVG text: the same layout the window draws, written out
// element by element. Each line is one path of class "series" that names its
// reading in data-series; a gap starts a new subpath.
#pragma once

#include <string>

#include "platform/ui/Chart.h"

namespace qmv::tools::plot {

struct SvgSize {
    int width = 960;
    int height = 640;
    int textHeight = 12;
};

std::string svgChart(const platform::ChartData& data, const std::string& title, SvgSize size = {});

}  // namespace qmv::tools::plot
