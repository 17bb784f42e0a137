// The chart control: drawn with FLTK's drawing calls from the model, in the
// places ChartLayout gives (the SVG writer uses the same layout).
#include "platform/ui/Chart.h"
#include "platform/ui/ChartLayout.h"
#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

namespace {

constexpr int kSwatch = 9;
constexpr int kLegendGap = 12;
constexpr int kLoneDot = 4;
constexpr int kMarkHead = 4;
constexpr Color kGrid{221, 221, 221};
constexpr Color kFrame{128, 128, 128};
constexpr Color kPointer{96, 96, 96};

// draw() calls this twice for a line: first to fill the band with a tint, then, once the grid is
// drawn, to dash its two edges, so the fill covers neither. The pair holds the low value first and
// the high one second, and the high one lies nearer the top.
void drawBand(const ChartLayout& layout, std::size_t panel, const ChartLine& line, bool edges) {
    if (!line.band) return;
    const Rect plot = layout.plot(panel);
    const int top = layout.yPixel(panel, line.band->second);
    const int bottom = layout.yPixel(panel, line.band->first);
    if (!edges) {
        // Both edge rows belong to the band, hence the extra one: rows 40 to 50 are 11 pixels.
        fl_rectf(plot.left, top, plot.width, bottom - top + 1, toFl(ChartLayout::tint(line.color)));
        return;
    }
    fl_color(toFl(line.color));
    fl_line_style(FL_DASH, 1);
    fl_xyline(plot.left, top, plot.left + plot.width - 1);
    fl_xyline(plot.left, bottom, plot.left + plot.width - 1);
    // The line style is shared drawing state in FLTK; left dashed, it would carry over into
    // whatever is drawn next.
    fl_line_style(FL_SOLID, 1);
}

// Joins neighbouring samples and breaks at gaps. With the points A, gap, B, C, the lone A becomes
// a dot, B only records its place, and C draws the line from B.
void drawLine(const ChartLayout& layout, std::size_t panel, const ChartLine& line) {
    fl_color(toFl(line.color));
    fl_line_style(FL_SOLID | FL_CAP_ROUND | FL_JOIN_ROUND, 2);
    const auto& points = line.points;
    int lastX = 0;
    int lastY = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k].gap) continue;
        const int x = layout.xPixel(points[k].x);
        const int y = layout.yPixel(panel, points[k].y);
        const bool joined = k > 0 && !points[k - 1].gap;
        if (joined) {
            fl_line(lastX, lastY, x, y);
        } else if (k + 1 == points.size() || points[k + 1].gap) {
            // A sample alone between gaps.
            fl_pie(x - kLoneDot / 2, y - kLoneDot / 2, kLoneDot, kLoneDot, 0, 360);
        }
        lastX = x;
        lastY = y;
    }
    fl_line_style(FL_SOLID, 1);
}

}  // namespace

FltkChart::FltkChart() : Fl_Widget(0, 0, 0, 0) {
    box(FL_NO_BOX);
    prepare(*this, *this);
}

// The size is kept because draw() and handle() each build a ChartLayout from it; with different
// sizes the mouse would be read against another layout than the one on the screen.
void FltkChart::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    face_ = face;
    size_ = size;
    redraw();
}

int FltkChart::handle(int event) {
    switch (event) {
        case FL_ENTER:
        case FL_MOVE:
        case FL_LEAVE: {
            const Chart* chart = live<Chart>();
            if (chart == nullptr || peer == nullptr) return 1;
            // Stays empty on FL_LEAVE, which hands the model an empty pointer; draw() shows the
            // pointer line only when there is a value.
            std::optional<double> x;
            if (event != FL_LEAVE) {
                const ChartLayout layout(chart->data(), {this->x(), y(), w(), h()}, size_);
                x = layout.xAt(Fl::event_x());
            }
            peer->userInput(control, [x](Control& c) {
                if (auto* model = dynamic_cast<Chart*>(&c)) model->setPointer(x);
            });
            return 1;
        }
        default:
            return Fl_Widget::handle(event);
    }
}

void FltkChart::draw() {
    const Chart* chart = live<Chart>();
    // This return comes before the first clip is pushed, so pushes and pops stay paired.
    if (chart == nullptr) {
        if (peer != nullptr) peer->scheduleReconcile();
        return;
    }
    const ChartData& data = chart->data();
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), color());
    const ChartLayout layout(data, {x(), y(), w(), h()}, size_);
    fl_font(face_, size_);

    for (std::size_t i = 0; i < layout.panelCount(); ++i) {
        const ChartPanel& panel = data.panels[i];
        const Rect plot = layout.plot(i);
        const Rect strip = layout.titleStrip(i);

        // Title, then a swatch and the name of each line.
        fl_font(face_ | FL_BOLD, size_);
        fl_color(labelcolor());
        const int baseline = strip.top + strip.height - fl_descent() - 1;
        fl_draw(panel.title.c_str(), strip.left, baseline);
        // Measured while the bold font is still set; with the plain font set below, the title
        // could come out narrower and the legend run into it.
        int legend = strip.left + static_cast<int>(fl_width(panel.title.c_str())) + kLegendGap;
        fl_font(face_, size_);
        for (const auto& line : panel.lines) {
            fl_rectf(legend, baseline - kSwatch, kSwatch, kSwatch, toFl(line.color));
            fl_color(labelcolor());
            fl_draw(line.name.c_str(), legend + kSwatch + 3, baseline);
            legend += kSwatch + 3 + static_cast<int>(fl_width(line.name.c_str())) + kLegendGap;
        }

        // Keeps curves and bands that leave the value range inside the plot. It is popped before
        // the value labels, which stand left of the plot.
        fl_push_clip(plot.left, plot.top, plot.width, plot.height);
        for (const auto& line : panel.lines) drawBand(layout, i, line, false);
        const auto ticks = ChartLayout::valueTicks(panel.low, panel.high, layout.valueTickCount(i));
        fl_color(toFl(kGrid));
        for (double v : ticks)
            fl_xyline(plot.left, layout.yPixel(i, v), plot.left + plot.width - 1);
        for (const auto& line : panel.lines) drawBand(layout, i, line, true);
        for (const auto& line : panel.lines) drawLine(layout, i, line);
        fl_pop_clip();

        // A single tick gives no distance to measure, so the step falls back to 1.
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        fl_color(labelcolor());
        for (double v : ticks) {
            const std::string text = ChartLayout::valueText(v, step);
            const int tw = static_cast<int>(fl_width(text.c_str()));
            // Right-aligned to end 4 pixels left of the plot. The baseline sits a third of the
            // font size below the grid line, 4 pixels at size 12, which roughly centres the digits
            // on it.
            fl_draw(text.c_str(), plot.left - 4 - tw, layout.yPixel(i, v) + size_ / 3);
        }
        fl_color(toFl(kFrame));
        fl_rect(plot.left, plot.top, plot.width, plot.height);
    }

    // Marks and the pointer run from the top of the first panel to the bottom of the last, across
    // the space between them; without a panel there is neither edge to take.
    if (layout.panelCount() > 0) {
        const int top = layout.plot(0).top;
        const Rect last = layout.plot(layout.panelCount() - 1);
        const int bottom = last.top + last.height - 1;
        fl_color(toFl(data.markColor));
        for (double m : data.marks) {
            const int mx = layout.xPixel(m);
            fl_yxline(mx, top, bottom);
            fl_polygon(mx - kMarkHead, top - kMarkHead - 1, mx + kMarkHead, top - kMarkHead - 1, mx,
                       top);
        }
        for (const auto& tick : data.xTicks) {
            const int tx = layout.xPixel(tick.x);
            fl_color(toFl(kFrame));
            fl_yxline(tx, bottom + 1, bottom + 4);
            fl_color(labelcolor());
            const int tw = static_cast<int>(fl_width(tick.text.c_str()));
            fl_draw(tick.text.c_str(), tx - tw / 2, layout.xLabelTop() + size_);
        }
        if (chart->pointer()) {
            const int px = layout.xPixel(*chart->pointer());
            fl_color(toFl(kPointer));
            fl_line_style(FL_DOT, 1);
            fl_yxline(px, top, bottom);
            fl_line_style(FL_SOLID, 1);
        }
    }
    fl_pop_clip();
}

}  // namespace qmv::platform
