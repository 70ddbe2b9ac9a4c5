/*
 * Each BandBuilder method appends one item and returns the builder, so calls chain until build()
 * moves the band out. Items other than plain text are never bold and have size 9.
 */
#include "reports/report_bands.h"

namespace chronoly {

BandBuilder& BandBuilder::text(double x, double y, double width, std::string text, bool bold,
                               double size) {
    band_.items.push_back(
        {BandItem::Kind::Text, x, y, width, std::move(text), bold, size, false, false});
    return *this;
}

BandBuilder& BandBuilder::centred(double x, double y, double width, std::string text) {
    band_.items.push_back(
        {BandItem::Kind::Text, x, y, width, std::move(text), false, 9, false, true});
    return *this;
}

BandBuilder& BandBuilder::paragraph(double x, double y, double width, std::string text) {
    band_.items.push_back(
        {BandItem::Kind::Paragraph, x, y, width, std::move(text), false, 9, false, false});
    return *this;
}

BandBuilder& BandBuilder::box(double x, double y, double width, std::string caption, bool ticked) {
    band_.items.push_back(
        {BandItem::Kind::CheckBox, x, y, width, std::move(caption), false, 9, ticked, false});
    return *this;
}

// A rule always starts at x 0 and carries no text.
BandBuilder& BandBuilder::line(double y, double width) {
    band_.items.push_back({BandItem::Kind::Line, 0, y, width, {}, false, 9, false, false});
    return *this;
}

Band pageFooter(int page) {
    // A 20-point band with the text 6 points down; page 3 gives "Page 3".
    return BandBuilder(20).text(0, 6, 100, "Page " + std::to_string(page)).build();
}

std::vector<std::string> bandTexts(const Band& band) {
    std::vector<std::string> texts;
    // Only lines are left out; paragraphs and check boxes, ticked or not, add their text, even
    // when it is empty.
    for (const BandItem& item : band.items) {
        if (item.kind != BandItem::Kind::Line) texts.push_back(item.text);
    }
    return texts;
}

}  // namespace chronoly
