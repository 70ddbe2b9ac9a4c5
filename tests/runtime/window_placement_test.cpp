/*
 * Checks that restoreWindowPlacement and saveWindowPlacement carry a window's normal geometry and
 * maximised state through one section of an INI file. FakeWindow implements PlacedWindow with
 * plain public fields, so tests can set up a window and read back what restore did. The fixture
 * gives the test run its own file under the test temp folder and removes it before and after each
 * test. Restore is driven by a case table of stored keys; save is checked by reading the keys back
 * and by reopening a fresh window.
 */
#include "runtime/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/ini_file.h"

namespace chronoly {
namespace {

// The window starts at its designed placement, which restore must leave unchanged whenever the
// stored keys cannot be used.
class FakeWindow final : public PlacedWindow {
public:
    bool isMaximised() const override { return maximised; }
    void setMaximised(bool m) override { maximised = m; }
    bool isMinimised() const override { return minimised; }
    bool isResizable() const override { return resizable; }
    Rect normalGeometry() const override { return rect; }
    void setNormalGeometry(const Rect& r) override { rect = r; }

    bool maximised = false, minimised = false, resizable = true;
    Rect rect{10, 20, 300, 200};  // the designed placement
};

class WindowPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the file name keeps concurrent runs of this binary apart. Removing the
        // file first stops a leftover from an earlier run from being read.
        path_ = (std::filesystem::path(::testing::TempDir()) /
                 ("placement-" + std::to_string(::getpid()) + ".ini"))
                    .string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // restore reads it.
    void write(const std::string& text) { std::ofstream(path_) << text; }
    std::string path_;
};

TEST_F(WindowPlacementTest, RestoreFollowsTheStoredKeys) {
    struct Case {
        const char* name;
        const char* ini;
        bool resizable;
        PlacedWindow::Rect rect;
        bool maximised;
    };
    // A stored XPosit of 0 keeps the designed placement and ignores Maximize. A YPosit of 0 also
    // keeps the placement but still honours Maximize. Only the exact text "Yes" maximises. A
    // resizable window without stored sizes keeps its whole designed rectangle. A fixed-size
    // window takes only the stored position and keeps its own size.
    const Case cases[] = {
        {"no section: designed placement", "", true, {10, 20, 300, 200}, false},
        {"XPosit 0 ignores even Maximize",
         "[W]\nXPosit=0\nYPosit=5\nWidth=1\nHeight=1\nMaximize=Yes\n",
         true,
         {10, 20, 300, 200},
         false},
        {"whole placement",
         "[W]\nXPosit=50\nYPosit=60\nWidth=400\nHeight=250\nMaximize=No\n",
         true,
         {50, 60, 400, 250},
         false},
        {"maximised",
         "[W]\nXPosit=50\nYPosit=60\nWidth=400\nHeight=250\nMaximize=Yes\n",
         true,
         {50, 60, 400, 250},
         true},
        {"only exactly Yes maximises",
         "[W]\nXPosit=50\nYPosit=60\nWidth=400\nHeight=250\nMaximize=yes\n",
         true,
         {50, 60, 400, 250},
         false},
        {"YPosit 0 keeps the designed placement but reads Maximize",
         "[W]\nXPosit=50\nYPosit=0\nWidth=400\nHeight=250\nMaximize=Yes\n",
         true,
         {10, 20, 300, 200},
         true},
        {"no size on a resizable window",
         "[W]\nXPosit=50\nYPosit=60\n",
         true,
         {10, 20, 300, 200},
         false},
        {"a fixed-size window keeps its size",
         "[W]\nXPosit=50\nYPosit=60\nWidth=400\nHeight=250\n",
         false,
         {50, 60, 300, 200},
         false},
    };
    for (const Case& c : cases) {
        // Each case rewrites the whole file, so no key carries over from the previous case.
        write(c.ini);
        FakeWindow w;
        w.resizable = c.resizable;
        restoreWindowPlacement(w, path_, "W");
        EXPECT_EQ(w.rect, c.rect) << c.name;
        EXPECT_EQ(w.maximised, c.maximised) << c.name;
    }
}

// Saving a maximised window stores its normal rectangle together with Maximize=Yes. Saving while
// minimised leaves the earlier keys, so reopening restores the placement from before the minimise.
TEST_F(WindowPlacementTest, SaveWritesTheNormalPlacementUnlessMinimised) {
    FakeWindow w;
    w.rect = {70, 80, 500, 400};
    w.maximised = true;
    saveWindowPlacement(w, path_, "Main");
    EXPECT_EQ(readIniString(path_, "Main", "Maximize", ""), "Yes");
    EXPECT_EQ(readIniNumber(path_, "Main", "XPosit"), 70);
    EXPECT_EQ(readIniNumber(path_, "Main", "Height"), 400);

    w.minimised = true;
    w.rect = {1, 2, 3, 4};
    saveWindowPlacement(w, path_, "Main");
    EXPECT_EQ(readIniNumber(path_, "Main", "XPosit"), 70);  // kept from before

    FakeWindow reopened;
    restoreWindowPlacement(reopened, path_, "Main");
    EXPECT_EQ(reopened.rect, (PlacedWindow::Rect{70, 80, 500, 400}));
    EXPECT_TRUE(reopened.maximised);
}

}  // namespace
}  // namespace chronoly
