/*
 * Classifies the taskbar by its shape and position, then puts the popup against the free side of
 * that bar, or in the screen's bottom-right corner for a left or absent one.
 */
#include "monitor/notify/PopupPlacement.h"

namespace qmv::monitor {

namespace {

enum class Edge { Bottom, Top, Left, Right, None };

Edge taskbarEdge(const platform::ScreenInfo& screen) {
    const platform::Rect& bar = screen.taskbar;
    if (!screen.hasTaskbar || bar.width <= 0 || bar.height <= 0) return Edge::None;
    // Only the origin separates opposite edges: a 1920 × 40 bar at top 1040 is Bottom, at top 0 it
    // is Top.
    const bool horizontal = bar.width >= bar.height;
    if (horizontal) return bar.top <= 0 ? Edge::Top : Edge::Bottom;
    return bar.left <= 0 ? Edge::Left : Edge::Right;
}

}  // namespace

platform::Rect popupPlacement(const platform::ScreenInfo& screen, int width, int height) {
    const platform::Rect& bar = screen.taskbar;
    const int right = screen.width - width;
    const int bottom = screen.height - height;
    switch (taskbarEdge(screen)) {
        case Edge::Bottom:
            // With that bar on a 1080 high screen, a 300 × 200 popup lands at left 1620, top 840.
            return {right, bar.top - height, width, height};
        case Edge::Top:
            return {right, bar.top + bar.height, width, height};
        case Edge::Right:
            return {bar.left - width, bottom, width, height};
        case Edge::Left:
        case Edge::None:
            break;
    }
    return {right, bottom, width, height};
}

}  // namespace qmv::monitor
