/*
 * Writes chart data as SVG text through one Writer, which takes its plot positions from a
 * ChartLayout and appends each element to a string stream. SVG paints later elements over earlier
 * ones, so the order of the calls is the order of the layers: background and title, then the
 * panels, then alarm marks and time labels. The Writer holds the chart data by reference and must
 * not outlive it; svgChart uses it as a temporary within one expression. The stream is never
 * cleared, so a Writer serves for one write().
 */
#include "tools/plot/SvgChart.h"

#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/ui/ChartLayout.h"

namespace qmv::tools::plot {

namespace {

using platform::ChartLayout;
using platform::Color;

constexpr const char kFont[] = "DejaVu Sans, sans-serif";
constexpr const char kGridColour[] = "#dddddd";
constexpr const char kFrameColour[] = "#808080";
constexpr const char kTextColour[] = "#000000";
constexpr double kBandOpacity = 0.35;
constexpr int kTitleHeightInTextHeights = 2;
// Legend entries: a swatch, then the name at about this width per character.
constexpr double kCharWidthInTextHeights = 0.6;
constexpr int kSwatch = 10;
constexpr int kLoneDotRadius = 2;
constexpr int kClipRoom = 3;

std::string colour(Color c) {
    // Room for '#', six hex digits and the closing zero: 255, 128, 0 gives "#ff8000". A component
    // above 255 would need a third digit, and snprintf would then cut the text short.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The result is used both as element text and inside quoted attributes, so the double quote is
// replaced as well. Going through the input one character at a time keeps the '&' of a replacement
// from being escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

class Writer {
  public:
    // The layout is given only the area below the title. With the default size the title takes 2 *
    // 12 = 24 pixels, which leaves the layout 960 by 616 starting at y = 24.
    Writer(const platform::ChartData& data, SvgSize size)
        : data_(data),
          size_(size),
          layout_(data,
                  {0, size.textHeight * kTitleHeightInTextHeights, size.width,
                   size.height - size.textHeight * kTitleHeightInTextHeights},
                  size.textHeight) {}

    std::string write(const std::string& title) {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size_.width
             << "\" height=\"" << size_.height << "\" viewBox=\"0 0 " << size_.width << ' '
             << size_.height << "\" font-family=\"" << kFont << "\" font-size=\""
             << size_.textHeight << "\">\n"
             << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        text(size_.width / 2, size_.textHeight + 2, title, "middle", true);
        for (std::size_t i = 0; i < layout_.panelCount(); ++i) panel(i);
        marks();
        xLabels();
        out_ << "</svg>\n";
        return out_.str();
    }

  private:
    // y is the baseline of the text, not its top edge, so callers add a share of the text height
    // to the position they start from. The string is escaped here and must be passed in unescaped.
    void text(int x, int y, const std::string& s, const char* anchor, bool bold = false) {
        out_ << "<text x=\"" << x << "\" y=\"" << y << "\" text-anchor=\"" << anchor << "\" fill=\""
             << kTextColour << '"' << (bold ? " font-weight=\"bold\"" : "") << '>' << escaped(s)
             << "</text>\n";
    }

    // extra goes into the tag as it stands, so it must be finished attribute text that begins with
    // a space.
    void hline(int x1, int x2, int y, const std::string& stroke, const char* extra = "") {
        out_ << "<line x1=\"" << x1 << "\" y1=\"" << y << "\" x2=\"" << x2 << "\" y2=\"" << y
             << "\" stroke=\"" << stroke << "\"" << extra << "/>\n";
    }

    void panel(std::size_t i) {
        const platform::ChartPanel& p = data_.panels[i];
        const platform::Rect plot = layout_.plot(i);
        const platform::Rect strip = layout_.titleStrip(i);
        const int baseline = strip.top + size_.textHeight;
        text(strip.left, baseline, p.title, "start", true);

        // Legend after the title.
        double x = strip.left + (p.title.size() + 3) * kCharWidthInTextHeights * size_.textHeight;
        // The width of drawn text is not known here, so x moves on by an estimate. At text height
        // 12 a character counts as 7.2 pixels, and a line named "CPU" takes 10 + 4 + (3 + 2) * 7.2
        // = 50 pixels. size() counts bytes, so a name with multi-byte characters gets more room
        // than it needs.
        for (const auto& line : p.lines) {
            out_ << "<rect x=\"" << int(x) << "\" y=\"" << baseline - kSwatch << "\" width=\""
                 << kSwatch << "\" height=\"" << kSwatch << "\" fill=\"" << colour(line.color)
                 << "\"/>\n";
            text(int(x) + kSwatch + 4, baseline, line.name, "start");
            x += kSwatch + 4 + (line.name.size() + 2) * kCharWidthInTextHeights * size_.textHeight;
        }

        // The clip leaves room for the line's width at the edges.
        out_ << "<defs><clipPath id=\"plot" << i << "\"><rect x=\"" << plot.left - kClipRoom
             << "\" y=\"" << plot.top - kClipRoom << "\" width=\"" << plot.width + 2 * kClipRoom
             << "\" height=\"" << plot.height + 2 * kClipRoom << "\"/></clipPath></defs>\n"
             << "<g clip-path=\"url(#plot" << i << ")\">\n";
        // The bands of all lines go down before the grid and the first curve; drawn together with
        // its own line, a band would tint the curves written before it.
        for (const auto& line : p.lines) band(i, line);
        const auto ticks = ChartLayout::valueTicks(p.low, p.high, layout_.valueTickCount(i));
        for (double v : ticks)
            hline(plot.left, plot.left + plot.width, layout_.yPixel(i, v), kGridColour);
        for (const auto& line : p.lines) series(i, line);
        out_ << "</g>\n";

        // valueText is given the distance between ticks along with the value. With fewer than two
        // ticks there is no distance to take, and 1 is used.
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        for (double v : ticks) {
            // A third of the text height below the grid line puts the figure roughly level with
            // it: 4 pixels for height 12.
            text(plot.left - 4, layout_.yPixel(i, v) + size_.textHeight / 3,
                 ChartLayout::valueText(v, step), "end");
        }
        // The frame is written after the clipped group has ended, so it lies on top of the curves
        // that reach the edge.
        out_ << "<rect x=\"" << plot.left << "\" y=\"" << plot.top << "\" width=\"" << plot.width
             << "\" height=\"" << plot.height << "\" fill=\"none\" stroke=\"" << kFrameColour
             << "\"/>\n";
    }

    // The pair must hold the lower value first. Pixel y grows downwards, so the second value gives
    // the top edge and bottom - top comes out as a height that is not negative.
    void band(std::size_t i, const platform::ChartLine& line) {
        if (!line.band) return;
        const platform::Rect plot = layout_.plot(i);
        const int top = layout_.yPixel(i, line.band->second);
        const int bottom = layout_.yPixel(i, line.band->first);
        out_ << "<rect class=\"band\" data-series=\"" << escaped(line.name) << "\" x=\""
             << plot.left << "\" y=\"" << top << "\" width=\"" << plot.width << "\" height=\""
             << bottom - top << "\" fill=\"" << colour(ChartLayout::tint(line.color))
             << "\" fill-opacity=\"" << kBandOpacity << "\"/>\n";
        // The edges use the line's own colour, since the fill is tinted and partly transparent.
        const std::string edge = colour(line.color);
        hline(plot.left, plot.left + plot.width, top, edge, " stroke-dasharray=\"4 3\"");
        hline(plot.left, plot.left + plot.width, bottom, edge, " stroke-dasharray=\"4 3\"");
    }

    void series(std::size_t i, const platform::ChartLine& line) {
        const std::string stroke = colour(line.color);
        out_ << "<path class=\"series\" data-series=\"" << escaped(line.name)
             << "\" fill=\"none\" stroke=\"" << stroke
             << "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"";
        // Lone samples are collected first, because the path's d attribute is still open during
        // the loop and no other element can be written inside it.
        std::vector<std::pair<int, int>> lone;
        const auto& points = line.points;
        // A point after a gap, or the first one, starts with M and the others continue with L.
        // Points A, B, gap, C give "M A L B M C", and C is also noted as lone because nothing
        // follows it.
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (points[k].gap) continue;
            const int x = layout_.xPixel(points[k].x);
            const int y = layout_.yPixel(i, points[k].y);
            const bool joined = k > 0 && !points[k - 1].gap;
            out_ << (joined ? " L" : " M") << x << ' ' << y;
            // The size test comes first, so points[k + 1] is not read past the end. A line with
            // just one point counts as lone as well.
            if (!joined && (k + 1 == points.size() || points[k + 1].gap)) lone.emplace_back(x, y);
        }
        out_ << "\"/>\n";
        // A sample between two gaps has no line to show it: a dot does.
        for (const auto& [x, y] : lone) {
            out_ << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << kLoneDotRadius
                 << "\" fill=\"" << stroke << "\"/>\n";
        }
    }

    void marks() {
        // plot(0) and panelCount() - 1 below need at least one panel.
        if (layout_.panelCount() == 0) return;
        const int top = layout_.plot(0).top;
        const platform::Rect last = layout_.plot(layout_.panelCount() - 1);
        for (double m : data_.marks) {
            const int x = layout_.xPixel(m);
            // One line runs from the top of the first plot to the bottom of the last, across the
            // space between panels. The triangle above it is 8 pixels wide and 6 high, with its
            // tip at the top of the first plot.
            out_ << "<line class=\"alarm\" x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x
                 << "\" y2=\"" << last.top + last.height << "\" stroke=\""
                 << colour(data_.markColor) << "\" stroke-width=\"1\"/>\n"
                 << "<path d=\"M" << x - 4 << ' ' << top - 6 << " L" << x + 4 << ' ' << top - 6
                 << " L" << x << ' ' << top << " Z\" fill=\"" << colour(data_.markColor)
                 << "\"/>\n";
        }
    }

    void xLabels() {
        if (layout_.panelCount() == 0) return;
        const platform::Rect last = layout_.plot(layout_.panelCount() - 1);
        const int bottom = last.top + last.height;
        // xPixel takes no panel number, so the panels share one time axis and the labels are
        // written once, under the last plot.
        for (const auto& tick : data_.xTicks) {
            const int x = layout_.xPixel(tick.x);
            out_ << "<line x1=\"" << x << "\" y1=\"" << bottom << "\" x2=\"" << x << "\" y2=\""
                 << bottom + 4 << "\" stroke=\"" << kFrameColour << "\"/>\n";
            text(x, layout_.xLabelTop() + size_.textHeight, tick.text, "middle");
        }
    }

    const platform::ChartData& data_;
    SvgSize size_;
    ChartLayout layout_;
    std::ostringstream out_;
};

}  // namespace

std::string svgChart(const platform::ChartData& data, const std::string& title, SvgSize size) {
    return Writer(data, size).write(title);
}

}  // namespace qmv::tools::plot
