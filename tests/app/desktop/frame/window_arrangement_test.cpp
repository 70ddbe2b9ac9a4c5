/*
 * Tests the layout functions tileWindows, cascadeWindows and arrangeIcons, each of which turns a
 * window count and an area into a list of WindowRect. Tiling is checked against exact rectangles
 * for 0 to 4 windows. For 1 to 12 windows it is also checked that no two rectangles overlap and
 * that their areas add up to the whole area.
 */
#include "app/desktop/frame/window_arrangement.h"

#include <gtest/gtest.h>

namespace chronoly {
namespace {

using Rects = std::vector<WindowRect>;

// Edges are half-open, so two tiles that share a border do not count as overlapping.
bool overlap(const WindowRect& a, const WindowRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(MainFrameArrangement, TilingFillsTheAreaWithoutOverlap) {
    const WindowRect area{10, 20, 1200, 800};
    struct Case {
        int count;
        Rects expected;
    };
    // Three windows make 2 columns and 2 rows. The last row holds only one window, so it spans the
    // full 1200 width.
    const Case cases[] = {
        {0, {}},
        {1, {{10, 20, 1200, 800}}},
        {2, {{10, 20, 600, 800}, {610, 20, 600, 800}}},
        // The last row shares its width among fewer windows.
        {3, {{10, 20, 600, 400}, {610, 20, 600, 400}, {10, 420, 1200, 400}}},
        {4, {{10, 20, 600, 400}, {610, 20, 600, 400}, {10, 420, 600, 400}, {610, 420, 600, 400}}},
    };
    for (const Case& c : cases) EXPECT_EQ(tileWindows(c.count, area), c.expected) << c.count;

    for (int count = 1; count <= 12; ++count) {
        const Rects rects = tileWindows(count, area);
        ASSERT_EQ(static_cast<int>(rects.size()), count);
        long covered = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            covered += static_cast<long>(rects[i].width) * rects[i].height;
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j]));
        }
        // With no overlaps, a total equal to 1200 by 800 means the tiles fill the area exactly.
        EXPECT_EQ(covered, 1200L * 800) << count;
    }
}

TEST(MainFrameArrangement, CascadingStepsEachWindowDownAndRight) {
    const WindowRect area{0, 0, 1000, 800};
    // With a step of 30, each window is the area less 2 steps: 1000 - 60 = 940 wide and 800 - 60 =
    // 740 high.
    EXPECT_EQ(cascadeWindows(3, area, 30),
              (Rects{{0, 0, 940, 740}, {30, 30, 940, 740}, {60, 60, 940, 740}}));
    // Many windows: no smaller than half the area, and the steps start over
    // before a window would leave it.
    const Rects many = cascadeWindows(30, area, 30);
    for (const WindowRect& r : many) {
        EXPECT_EQ(r.width, 500);
        EXPECT_EQ(r.height, 400);
        EXPECT_LE(r.x + r.width, 1000);
        EXPECT_LE(r.y + r.height, 800);
    }
    // Window 13 sits at 13 * 30 = 390. Window 14 would reach y 420 + 400 = 820, past 800, so the
    // steps start again at 0.
    EXPECT_EQ(many[14].x, 0);
    EXPECT_EQ(many[13].x, 390);
}

TEST(MainFrameArrangement, IconsLineUpAlongTheBottom) {
    const WindowRect area{0, 0, 400, 300};
    // Icons are 160 by 30, with the first row at 300 - 30 = 270. Only two fit in the 400 width, so
    // the third starts a row above at 240.
    EXPECT_EQ(arrangeIcons(3, area, 160, 30),
              (Rects{{0, 270, 160, 30}, {160, 270, 160, 30}, {0, 240, 160, 30}}));
}

}  // namespace
}  // namespace chronoly
