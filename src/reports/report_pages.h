#pragma once
// Bands to pages: each page a QPicture holding the page header, as many
// detail bands as fit, and the footer with the page number. The same
// pictures are shown by the preview, sent to a printer and written to PDF
// files, so what is printed is what was previewed.
//
// Pictures are drawn in tenths of a point on an A4 page; drawPage() scales
// one to any rectangle, and text stays text, sharp at every size.

#include <QPicture>
#include <QString>
#include <memory>
#include <vector>

#include "reports/report_bands.h"

class QPainter;
class QPagedPaintDevice;
class QRectF;

namespace chronoly {

// Picture units per point.
inline constexpr double kPictureUnitsPerPoint = 10;

// Lays the bands out as they come, so that a report's progress window can
// draw each tick's bands in that tick and stay responsive.
class PageBuilder {
public:
    explicit PageBuilder(ReportDefinition report);
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    void add(const Band& detail);
    // Closes the last page (an empty report still has one) and hands the
    // pages over.
    std::vector<QPicture> finish();

private:
    void openPage();
    void closePage();

    ReportDefinition report_;
    double footerTop_;
    double bodyTop_;
    std::unique_ptr<QPainter> painter_;
    QPicture picture_;
    std::vector<QPicture> pages_;
    double y_ = 0;
    bool pageHasDetail_ = false;
};

std::vector<QPicture> layOutPages(const ReportDefinition& report, const std::vector<Band>& details);

// Draws `page` scaled to fill `target`.
void drawPage(QPainter& painter, const QPicture& page, const QRectF& target);

// Draws every page on `device` (a printer or a PDF writer), a page each,
// scaled to the device's whole page. False when the device cannot be
// painted on.
bool printPages(const std::vector<QPicture>& pages, QPagedPaintDevice& device);

// Writes the pages into the PDF file `path` (A4). False when it cannot.
bool writePdf(const std::vector<QPicture>& pages, const QString& path);

}  // namespace chronoly
