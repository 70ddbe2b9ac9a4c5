/*
 * Computes target rectangles for tiling, cascading and lining up icons inside a given area, from a
 * window count and sizes; callers apply the rectangles in the order returned.
 */
#include "app/desktop/frame/window_arrangement.h"

#include <algorithm>
#include <cmath>

namespace chronoly {

std::vector<WindowRect> tileWindows(int count, const WindowRect& area) {
    std::vector<WindowRect> rects;
    if (count <= 0) return rects;
    // Near-square grid: for 5 windows, columns = ceil(sqrt 5) = 3 and rows = 2, so row 0 holds 3
    // windows and row 1 holds 2.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    for (int row = 0; row < rows; ++row) {
        const int inRow = std::min(columns, count - row * columns);
        // Each edge is a scaled fraction of the area, so neighbouring cells share edges and the
        // grid fills the area despite integer rounding.
        const int top = area.y + area.height * row / rows;
        const int bottom = area.y + area.height * (row + 1) / rows;
        for (int column = 0; column < inRow; ++column) {
            const int left = area.x + area.width * column / inRow;
            const int right = area.x + area.width * (column + 1) / inRow;
            rects.push_back({left, top, right - left, bottom - top});
        }
    }
    return rects;
}

std::vector<WindowRect> cascadeWindows(int count, const WindowRect& area, int step) {
    std::vector<WindowRect> rects;
    if (count <= 0) return rects;
    // For an 800x600 area, 4 windows and step 20: width 740 and height 540; fit is 60/20+1 = 4, so
    // the offsets are 0, 20, 40, 60.
    const int width = std::max(area.width / 2, area.width - (count - 1) * step);
    const int height = std::max(area.height / 2, area.height - (count - 1) * step);
    // How many offsets fit before a window would leave the area.
    const int fit =
        step > 0 ? std::min(area.width - width, area.height - height) / step + 1 : count;
    for (int i = 0; i < count; ++i) {
        // The max keeps the modulo from dividing by zero; with step 0 every window gets offset 0.
        const int offset = (i % std::max(fit, 1)) * step;
        rects.push_back({area.x + offset, area.y + offset, width, height});
    }
    return rects;
}

std::vector<WindowRect> arrangeIcons(int count, const WindowRect& area, int iconWidth,
                                     int iconHeight) {
    std::vector<WindowRect> rects;
    if (count <= 0 || iconWidth <= 0 || iconHeight <= 0) return rects;
    // At least one icon per row, so an area narrower than an icon still stacks them upward.
    const int perRow = std::max(1, area.width / iconWidth);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        rects.push_back({area.x + column * iconWidth, area.y + area.height - (row + 1) * iconHeight,
                         iconWidth, iconHeight});
    }
    return rects;
}

}  // namespace chronoly
