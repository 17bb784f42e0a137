/*
 * Draws the program's small pictures in code instead of loading them. A Shape tells whether a
 * point lies inside it, and a Brush gives the paint at a point. Canvas::fill samples the shape in
 * every pixel, turns the share of hits into opacity and blends the paint over what is there. Each
 * picture function therefore paints from back to front and calls take last. Shapes are closures
 * that hold copies of their parameters, so they can be nested and returned freely.
 */
#include "monitor/forms/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qmv::monitor {

namespace {

using platform::Color;
using platform::Picture;

// The y axis points down, so a smaller y is higher in the picture.
struct Point {
    double x;
    double y;
};

// What a shape is painted with at one point: a colour and its opacity.
struct Paint {
    Color color;
    double alpha = 1.0;
};

using Shape = std::function<bool(Point)>;
using Brush = std::function<Paint(Point)>;

// Sub-samples per pixel and axis: enough to smooth the edges of shapes this
// small without a real rasteriser.
constexpr int kSamplesPerAxis = 4;
constexpr double kChannelMax = 255.0;

// Colours of the pictures beyond the named ones.
namespace ink {
inline constexpr Color WarningYellow{255, 221, 0};
inline constexpr Color Steel{150, 150, 160};
inline constexpr Color Brass{218, 165, 32};
inline constexpr Color Keyhole{70, 45, 0};
inline constexpr Color PlateTop{40, 100, 210};
inline constexpr Color PlateBottom{0, 0, 128};
}  // namespace ink

Brush solid(Color color) {
    return [color](Point) { return Paint{color, 1.0}; };
}

// Clamping comes before the narrowing cast, so a value slightly outside 0 to 255 is cut off and
// does not wrap round to the other end.
uint8_t channel(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, kChannelMax)));
}

// Moves each channel by the share t: red from 40 to 0 at t = 0.25 gives 30. A t outside 0 to 1
// runs past the end colours until channel clamps it.
Color mix(Color from, Color to, double t) {
    return {channel(from.r + (to.r - from.r) * t), channel(from.g + (to.g - from.g) * t),
            channel(from.b + (to.b - from.b) * t)};
}

// An RGBA picture painted shape by shape, each over what is already there.
class Canvas {
  public:
    Canvas(int width, int height)
        : picture_{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), 0)} {}

    void fill(const Shape& inside, const Brush& brush) {
        for (int y = 0; y < picture_.height; ++y) {
            for (int x = 0; x < picture_.width; ++x) {
                const double covered = coverage(inside, x, y);
                // Skipping untouched pixels saves work and also keeps blend from dividing by zero,
                // because an empty pixel painted with zero opacity would have a result opacity of
                // 0. A brush must for the same reason not return alpha 0 over empty pixels.
                if (covered <= 0.0) continue;
                // The brush is asked once, at the pixel's centre; only the shape's edge is sampled
                // more finely.
                const Paint paint = brush({x + 0.5, y + 0.5});
                blend(x, y, paint.color, covered * paint.alpha);
            }
        }
    }
    void fill(const Shape& inside, Color color) { fill(inside, solid(color)); }

    // Moves the pixels out, so the canvas must not be painted on afterwards.
    Picture take() { return std::move(picture_); }

  private:
    static double coverage(const Shape& inside, int x, int y) {
        int hits = 0;
        for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
            for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                // Samples sit in the middle of their sub-cells, at 0.125, 0.375, 0.625 and 0.875.
                // With 4 of the 16 inside, the coverage is 0.25.
                const Point p{x + (sx + 0.5) / kSamplesPerAxis, y + (sy + 0.5) / kSamplesPerAxis};
                if (inside(p)) ++hits;
            }
        }
        return static_cast<double>(hits) / (kSamplesPerAxis * kSamplesPerAxis);
    }

    // Straight-alpha "over" compositing.
    void blend(int x, int y, Color color, double alpha) {
        // Pixels are packed with red in the top byte, then green, blue and alpha; the packing
        // below must keep the same order.
        uint32_t& pixel = picture_.rgba[static_cast<size_t>(y * picture_.width + x)];
        const double dr = (pixel >> 24 & 0xFF) / kChannelMax;
        const double dg = (pixel >> 16 & 0xFF) / kChannelMax;
        const double db = (pixel >> 8 & 0xFF) / kChannelMax;
        const double da = (pixel & 0xFF) / kChannelMax;
        const double outA = alpha + da * (1.0 - alpha);
        auto over = [&](uint8_t src, double dst) {
            // Dividing by outA takes the opacity back out of the colour. Red at alpha 0.5 on an
            // empty pixel keeps its full 255 and stores alpha 128, so soft edges do not darken.
            return (src / kChannelMax * alpha + dst * da * (1.0 - alpha)) / outA * kChannelMax;
        };
        pixel = static_cast<uint32_t>(channel(over(color.r, dr))) << 24 |
                static_cast<uint32_t>(channel(over(color.g, dg))) << 16 |
                static_cast<uint32_t>(channel(over(color.b, db))) << 8 |
                static_cast<uint32_t>(channel(outA * kChannelMax));
    }

    Picture picture_;
};

// Shapes, in pixel coordinates (pixel x covers x .. x + 1).

Shape roundRect(double left, double top, double right, double bottom, double radius) {
    // Folds the point into one quarter of the rectangle, then measures how far it lies beyond the
    // inner box that is smaller by the radius. With radius 3, offsets of 2 and 2 give 8, within 9,
    // while 2.5 and 2 give 10.25 and fall outside the corner. The radius must not exceed half of
    // either side.
    return [=](Point p) {
        const double cx = (left + right) / 2;
        const double cy = (top + bottom) / 2;
        const double halfW = (right - left) / 2;
        const double halfH = (bottom - top) / 2;
        const double dx = std::fabs(p.x - cx);
        const double dy = std::fabs(p.y - cy);
        if (dx > halfW || dy > halfH) return false;
        const double qx = std::max(dx - (halfW - radius), 0.0);
        const double qy = std::max(dy - (halfH - radius), 0.0);
        return qx * qx + qy * qy <= radius * radius;
    };
}

Shape triangle(Point a, Point b, Point c) {
    return [=](Point p) {
        // The sign tells on which side of the edge the point lies. Inside, all three signs agree,
        // whichever way round the corners are given; a zero on an edge counts as inside.
        auto side = [&p](Point from, Point to) {
            return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
        };
        const double s1 = side(a, b);
        const double s2 = side(b, c);
        const double s3 = side(c, a);
        const bool anyNegative = s1 < 0 || s2 < 0 || s3 < 0;
        const bool anyPositive = s1 > 0 || s2 > 0 || s3 > 0;
        return !(anyNegative && anyPositive);
    };
}

Shape disc(Point centre, double radius) {
    return [=](Point p) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        return dx * dx + dy * dy <= radius * radius;
    };
}

double distanceToSegment(Point p, Point a, Point b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double lengthSq = vx * vx + vy * vy;
    // Limits the foot of the perpendicular to the segment: from (0,0) to (10,0), the point (13,4)
    // gives 1.3, cut to 1, and so distance 5 from the end. A segment of length zero counts as a
    // single point.
    const double t =
        lengthSq > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / lengthSq, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

// A stroked line through the points, with round ends and joints.
Shape polyline(std::vector<Point> points, double halfWidth) {
    return [points = std::move(points), halfWidth](Point p) {
        // Starts at the second point, so a list with fewer than two points draws nothing. All
        // segments form one shape and are blended once, which keeps overlapping joints from
        // showing in half-transparent paint.
        for (size_t i = 1; i < points.size(); ++i) {
            if (distanceToSegment(p, points[i - 1], points[i]) <= halfWidth) return true;
        }
        return false;
    };
}

// The upper half of a ring, open at the bottom: a padlock's shackle bow.
Shape upperArc(Point centre, double innerRadius, double outerRadius) {
    return [=](Point p) {
        const double r = std::hypot(p.x - centre.x, p.y - centre.y);
        return p.y <= centre.y && r >= innerRadius && r <= outerRadius;
    };
}

Shape either(Shape first, Shape second) {
    return [first = std::move(first), second = std::move(second)](Point p) {
        return first(p) || second(p);
    };
}

// The pulse line of the logo and the tray icon, in a box's unit coordinates.
const std::vector<Point>& pulseShape() {
    static const std::vector<Point> pulse{{0.00, 0.50}, {0.30, 0.50}, {0.40, 0.10},
                                          {0.55, 0.90}, {0.65, 0.50}, {1.00, 0.50}};
    return pulse;
}

Shape pulse(double left, double top, double right, double bottom, double halfWidth) {
    std::vector<Point> points;
    // Scales the unit line to the box. Only its centre line stays within the box; the stroke
    // reaches out by halfWidth more.
    for (const Point& unit : pulseShape()) {
        points.push_back({left + unit.x * (right - left), top + unit.y * (bottom - top)});
    }
    return polyline(std::move(points), halfWidth);
}

// A plate shaded from top to bottom.
Brush verticalShade(Color top, Color bottom, double height) {
    // The height counts from the picture's top edge, not the shape's, and must not be zero.
    return [=](Point p) { return Paint{mix(top, bottom, p.y / height), 1.0}; };
}

}  // namespace

Picture alarmPicture() {
    const auto [w, h] = kAlarmPictureSize;
    const double mid = w / 2.0;
    Canvas canvas(w, h);
    canvas.fill(triangle({mid, 1.5}, {1.5, h - 3.0}, {w - 1.5, h - 3.0}), platform::colors::Red);
    canvas.fill(triangle({mid, 10.0}, {8.5, h - 7.5}, {w - 8.5, h - 7.5}), ink::WarningYellow);
    // With the round ends the bar spans 15.5 to 32.5, and the dot starts at 33.9, which leaves a
    // narrow gap between them.
    canvas.fill(polyline({{mid, 18.0}, {mid, 30.0}}, 2.5), platform::colors::Black);
    canvas.fill(disc({mid, 36.5}, 2.6), platform::colors::Black);
    return canvas.take();
}

Picture padlockPicture() {
    const auto [w, h] = kPadlockPictureSize;
    Canvas canvas(w, h);
    constexpr Point kShackleCentre{14.0, 12.0};
    // The legs continue the bow exactly: radii 5 and 8 around x = 14 meet them at 6 to 9 and 19 to
    // 22, at y = 12. They run on to 17, and the body painted next covers them from 15 down, so no
    // gap shows.
    const Shape legs =
        either(roundRect(6.0, 12.0, 9.0, 17.0, 0.5), roundRect(19.0, 12.0, 22.0, 17.0, 0.5));
    canvas.fill(either(upperArc(kShackleCentre, 5.0, 8.0), legs), ink::Steel);
    canvas.fill(roundRect(3.0, 15.0, 25.0, h - 2.0, 3.0), ink::Brass);
    canvas.fill(either(disc({14.0, 21.0}, 2.2), roundRect(13.0, 21.0, 15.0, 27.0, 0.5)),
                ink::Keyhole);

    // The stripe fades out to the right.
    constexpr double kStripeLeft = 30.0;
    const double stripeRight = w - 3.0;
    canvas.fill(roundRect(kStripeLeft, 21.0, stripeRight, 25.0, 2.0), [=](Point p) {
        // Runs from 0 at the left end to 1 at the right, so the opacity falls from 1.0 to 0.15 and
        // never reaches zero.
        const double t = (p.x - kStripeLeft) / (stripeRight - kStripeLeft);
        return Paint{platform::colors::Navy, 1.0 - 0.85 * t};
    });
    return canvas.take();
}

Picture logoPicture() {
    const auto [w, h] = kLogoPictureSize;
    Canvas canvas(w, h);
    canvas.fill(roundRect(0.5, 0.5, w - 0.5, h - 0.5, 5.0),
                verticalShade(ink::PlateTop, ink::PlateBottom, h));
    canvas.fill(pulse(6.0, 4.0, w - 6.0, h - 4.0, 1.2), platform::colors::White);
    return canvas.take();
}

Picture trayIconPicture(int size) {
    // Sizes of zero or less give an empty picture, before a negative number could be turned into a
    // huge pixel count.
    if (size < 1) return {};
    const double s = size;
    Canvas canvas(size, size);
    canvas.fill(roundRect(0.0, 0.0, s, s, s / 5),
                verticalShade(ink::PlateTop, ink::PlateBottom, s));
    // The line's half width is a sixteenth of the size but at least 0.8, so it stays visible in
    // small icons: size 32 gives 2, while size 12 would give 0.75 and gets 0.8.
    canvas.fill(pulse(s * 0.12, s * 0.2, s * 0.88, s * 0.8, std::max(0.8, s / 16)),
                platform::colors::Lime);
    return canvas.take();
}

}  // namespace qmv::monitor
