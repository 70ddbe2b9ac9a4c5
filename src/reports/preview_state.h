#pragma once
// What the print preview shows: the first page shown, the thumbnail grid
// (pages across and down), the zoom, which paging commands are available
// and the status bar's texts. The preview window draws this and nothing
// else, so every rule is tested here.

#include <array>
#include <string>
#include <string_view>

namespace chronoly {

enum class Zoom { None, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

struct ZoomChoice {
    Zoom zoom;
    std::string_view menuText;   // in the "&Zoom" menu
    std::string_view popupText;  // in the pop-up menu
    std::string_view status;     // the status bar's third zone
    double factor;               // 0 for None and PageWidth
};
const std::array<ZoomChoice, 7>& zoomChoices();
const ZoomChoice& zoomChoice(Zoom zoom);

// "-No Zoom|-|-Page Width|-50%|..." with the current choice marked.
std::string zoomPopupText(Zoom current);

class PreviewState {
public:
    static constexpr int kMaxGrid = 99;

    explicit PreviewState(int pages) : pages_(pages < 0 ? 0 : pages) {}

    int pages() const { return pages_; }
    int first() const { return first_; }
    int across() const { return across_; }
    int down() const { return down_; }
    Zoom zoom() const { return zoom_; }
    bool zoomed() const { return zoom_ != Zoom::None; }

    // Pages shown at once: the grid's cells without zoom, else one.
    int perScreen() const { return zoomed() ? 1 : across_ * down_; }
    // The last page shown, never past the last page.
    int last() const;
    // Which cells of the grid hold a page (cells past the end are hidden).
    bool cellShown(int cell) const { return first_ + cell <= pages_; }

    bool canGoNext() const { return last() < pages_; }
    bool canGoPrevious() const { return first_ > 1; }
    void next();
    void previous();
    // Shows `page` first (kept within 1..pages).
    void jumpTo(int page);
    // A grid of at least 1 and at most kMaxGrid each way.
    void setGrid(int across, int down);
    void setZoom(Zoom zoom) { zoom_ = zoom; }

    // "Page 1 of 3", "Pages 1-4 of 5".
    std::string pageStatus() const;
    // "Zoom (50%)"; empty without zoom.
    std::string zoomStatus() const;
    // The page spin box's help text: "Enter a page number from 1 to 12".
    std::string pageHelp() const;

    // The factor a page is drawn at: the zoom's, or for "Page Width" the
    // window's width over the page's.
    double factor(double windowWidth, double pageWidth) const;

private:
    int pages_;
    int first_ = 1;
    int across_ = 1;
    int down_ = 1;
    Zoom zoom_ = Zoom::None;
};

}  // namespace chronoly
