#pragma once
// Where "T&ile", "&Cascade" and "&Arrange Icons" put the program's open
// windows. The frame is no container of windows here, so the arrangement
// uses the screen's free area; plain geometry, without Qt.

#include <vector>

namespace chronoly {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// `count` windows side by side in a grid of near-square cells filling
// `area`, row by row; a last row with fewer windows shares its width among
// them.
std::vector<WindowRect> tileWindows(int count, const WindowRect& area);

// `count` windows stacked from the top left, each `step` further right and
// down, all of one size: what `area` leaves after the offsets, but no
// smaller than half of it (the offsets then start again from the top).
std::vector<WindowRect> cascadeWindows(int count, const WindowRect& area, int step);

// `count` minimised windows' places lined up along the bottom of `area`,
// left to right, a row further up when a row is full; each place has the
// given size.
std::vector<WindowRect> arrangeIcons(int count, const WindowRect& area, int iconWidth,
                                     int iconHeight);

}  // namespace chronoly
