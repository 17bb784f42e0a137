// A chart: panels stacked on one horizontal axis, each with lines that may
// break (gaps), a band per line (the range it should stay in) and marks
// across all panels. The model holds what to draw in its own units; the
// backend draws it (ChartLayout says where) and reports the pointer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace qmv::platform {

struct ChartPoint {
    double x = 0;
    double y = 0;
    bool gap = false;  // the line breaks here
};

struct ChartLine {
    std::string name;
    Color color;
    std::vector<ChartPoint> points;                 // by rising x
    std::optional<std::pair<double, double>> band;  // low, high
};

struct ChartPanel {
    std::string title;
    double low = 0;
    double high = 1;
    std::vector<ChartLine> lines;
};

struct ChartTick {
    double x = 0;
    std::string text;
};

struct ChartData {
    double xFrom = 0;
    double xTo = 1;
    std::vector<ChartPanel> panels;
    std::vector<ChartTick> xTicks;
    std::vector<double> marks;  // drawn across every panel
    Color markColor = colors::Red;
};

class Chart : public Control {
  public:
    Chart(Component* owner, std::string name) : Control(owner, std::move(name), "TChart") {}

    const ChartData& data() const { return data_; }
    void setData(ChartData data);
    // Gives the memory of the data back.
    void clearData();

    // Where the pointer is, in x units; empty when it is off the chart.
    const std::optional<double>& pointer() const { return pointer_; }
    // The window system's pointer motion; runs onPointer when it moved.
    void setPointer(std::optional<double> x);
    std::function<void(Chart&)> onPointer;

  private:
    ChartData data_;
    std::optional<double> pointer_;
};

}  // namespace qmv::platform
