/*
 * Implements the preview's paging and zoom rules over a page count fixed at construction. first_
 * is the first page shown and perScreen() pages show at once; paging moves first_ by that many and
 * never takes it below 1. The zoom table gives each Zoom, found by its enum position, its menu and
 * status texts and its factor.
 */
#include "reports/preview_state.h"

#include <algorithm>

namespace chronoly {

const std::array<ZoomChoice, 7>& zoomChoices() {
    static const std::array<ZoomChoice, 7> choices = {{
        {Zoom::None, "No &Zoom", "No Zoom", "", 0},
        {Zoom::PageWidth, "Page &Width", "Page Width", "Zoom (Page Width)", 0},
        {Zoom::Percent50, "&50 Percent", "50%", "Zoom (50%)", 0.5},
        {Zoom::Percent75, "&75 Percent", "75%", "Zoom (75%)", 0.75},
        {Zoom::Percent100, "&100 Percent", "100%", "Zoom (100%)", 1.0},
        {Zoom::Percent200, "&200 Percent", "200%", "Zoom (200%)", 2.0},
        {Zoom::Percent300, "&300 Percent", "300%", "Zoom (300%)", 3.0},
    }};
    return choices;
}

// Indexes by the enum's value, so the rows of the table must stay in the enum's order.
const ZoomChoice& zoomChoice(Zoom zoom) { return zoomChoices()[static_cast<std::size_t>(zoom)]; }

std::string zoomPopupText(Zoom current) {
    std::string text;
    for (const ZoomChoice& c : zoomChoices()) {
        if (!text.empty()) text += '|';
        // '+' marks the current choice and '-' the others; the "|-" after No Zoom adds a
        // separator, giving "-No Zoom|-|-Page Width|...".
        text += c.zoom == current ? '+' : '-';
        text += c.popupText;
        // "No Zoom" stands apart from the zoomed views.
        if (c.zoom == Zoom::None) text += "|-";
    }
    return text;
}

// With a 2 by 2 grid starting at page 5 of 6, last is min(8, 6) = 6.
int PreviewState::last() const { return std::min(first_ + perScreen() - 1, pages_); }

void PreviewState::next() {
    if (canGoNext()) first_ += perScreen();
}

void PreviewState::previous() {
    // Goes back a whole screen but never below page 1: from page 3 with four per screen, first
    // becomes 1.
    if (canGoPrevious()) first_ = std::max(1, first_ - perScreen());
}

// With no pages, page 1 is still the first.
void PreviewState::jumpTo(int page) { first_ = std::clamp(page, 1, std::max(1, pages_)); }

void PreviewState::setGrid(int across, int down) {
    across_ = std::clamp(across, 1, kMaxGrid);
    down_ = std::clamp(down, 1, kMaxGrid);
}

std::string PreviewState::pageStatus() const {
    const std::string total = std::to_string(pages_);
    // With a single page on screen the text is "Page 3 of 5".
    if (last() <= first_) return "Page " + std::to_string(first_) + " of " + total;
    return "Pages " + std::to_string(first_) + "-" + std::to_string(last()) + " of " + total;
}

std::string PreviewState::zoomStatus() const { return std::string(zoomChoice(zoom_).status); }

std::string PreviewState::pageHelp() const {
    return "Enter a page number from 1 to " + std::to_string(pages_);
}

double PreviewState::factor(double windowWidth, double pageWidth) const {
    // A page of no width gives 1 rather than a division by zero; a window 800 wide over a page 595
    // wide gives about 1.34.
    if (zoom_ == Zoom::PageWidth) return pageWidth > 0 ? windowWidth / pageWidth : 1.0;
    if (zoom_ == Zoom::None) return 1.0;
    return zoomChoice(zoom_).factor;
}

}  // namespace chronoly
