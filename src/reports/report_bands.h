#pragma once
// A report as bands, before anything is drawn: the page header (the title
// and the column headings), one detail band per record, and the footer
// with the page number. Positions are in points (1/72 inch) from the top
// left of the band; report_pages.h lays the bands out on pages.
//
// Kept free of Qt so that tests read a report's content directly.

#include <functional>
#include <string>
#include <vector>

#include "store/layout/record.h"
#include "store/records/record_store.h"

namespace chronoly {

struct BandItem {
    enum class Kind {
        Text,       // one line
        Paragraph,  // wrapped at its width; the band grows to hold it, and the
                    // items below it move down by as much
        CheckBox,   // a box, ticked or not, with its caption on the right
        Line,       // a horizontal rule across the width
    };
    Kind kind = Kind::Text;
    double x = 0;
    double y = 0;
    double width = 0;
    std::string text;
    bool bold = false;
    double size = 9;  // font size in points
    bool ticked = false;
    bool centred = false;

    friend bool operator==(const BandItem&, const BandItem&) = default;
};

struct Band {
    double height = 0;
    std::vector<BandItem> items;
};

// Builds bands item by item.
class BandBuilder {
public:
    explicit BandBuilder(double height) { band_.height = height; }
    BandBuilder& text(double x, double y, double width, std::string text, bool bold = false,
                      double size = 9);
    BandBuilder& centred(double x, double y, double width, std::string text);
    BandBuilder& paragraph(double x, double y, double width, std::string text);
    BandBuilder& box(double x, double y, double width, std::string caption, bool ticked);
    BandBuilder& line(double y, double width);
    Band build() { return std::move(band_); }

private:
    Band band_;
};

// The font every report asks for. Linux has it as Liberation Sans, whose
// letters have Arial's widths, so the layout is the same.
inline constexpr const char* kReportFont = "Arial";
// An A4 page and its margins, in points.
inline constexpr double kPageWidth = 595;
inline constexpr double kPageHeight = 842;
inline constexpr double kMargin = 36;
inline constexpr double kBodyWidth = kPageWidth - 2 * kMargin;

// One report: what it reads and how each record prints.
struct ReportDefinition {
    std::string title;
    // The table's name as warning 35 names it.
    std::string tableName;
    std::function<Table&(RecordStore&)> table;
    int key = 0;
    Band pageHeader;
    std::function<Band(const Record&)> detail;
};

// The footer of page `page`: "Page 1".
Band pageFooter(int page);

// The reports, each reading its whole table in its key order, unfiltered.
ReportDefinition scheduleByDateReport();      // "Schedule", by date and time
ReportDefinition scheduleByCategoryReport();  // "Schedule", by category and description
ReportDefinition briefScheduleReport();       // "Schedule in Brief"
ReportDefinition categoryListReport();        // "Category List"
ReportDefinition toDoListReport();            // "To Do...", not done first

// The full task band of the two schedule reports.
Band fullTaskBand(const Record& task);

// Every text a band prints, in order (captions of ticked boxes included).
std::vector<std::string> bandTexts(const Band& band);

}  // namespace chronoly
