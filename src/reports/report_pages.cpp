/*
 * Turns report bands into one QPicture per page, then plays those pages onto a painter, a printer
 * or a PDF file. PageBuilder keeps one QPainter recording into the current picture. openPage()
 * draws the page header, add() grows each detail band to fit its paragraphs and starts a new page
 * when the band would cross the footer, and closePage() draws the numbered footer and stores the
 * picture. Coordinates are points offset by kMargin, scaled by u into picture units. Fonts and
 * metrics are cached by pixel size and weight for every drawing and measuring call.
 */
#include "reports/report_pages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace chronoly {

namespace {

// Picture units per point; every point value is multiplied by this before it reaches the painter.
constexpr double u = kPictureUnitsPerPoint;
// What a paragraph takes before it grows: one line.
constexpr double kParagraphLine = 12;
// Side of a check box in points; a box caption starts 3 points to its right.
constexpr double kBoxSize = 8;

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Pixel sizes keep the letters the same size whatever resolution the
// picture is played back at.
QFont reportFont(double size, bool bold) {
    QFont font(QString::fromLatin1(kReportFont));
    // Size 7.5 points becomes 75 pixels; rounding never goes below 1 pixel, so a zero size still
    // gives a usable font.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * u))));
    font.setBold(bold);
    return font;
}

// A report uses a handful of fonts; making each once keeps laying out
// thousands of pages quick.
struct FontSet {
    QFont font;
    QFontMetricsF metrics;
};
const FontSet& fontFor(const BandItem& item) {
    // Keyed by the rounded pixel size and boldness, so sizes that round alike share one entry.
    // Entries live for the whole program, which keeps the returned references valid.
    static std::map<std::pair<long, bool>, std::unique_ptr<FontSet>> fonts;
    const std::pair<long, bool> key{std::lround(item.size * u), item.bold};
    std::unique_ptr<FontSet>& set = fonts[key];
    if (!set) {
        const QFont font = reportFont(item.size, item.bold);
        set = std::make_unique<FontSet>(FontSet{font, QFontMetricsF(font)});
    }
    return *set;
}

// Measures wrapped text inside the item's width with a practically unbounded height, so only the
// width decides where lines break. The result is converted back to points and never falls below
// one line. Empty text skips measuring.
double paragraphHeight(const BandItem& item) {
    if (item.text.empty()) return kParagraphLine;
    const QRectF r = fontFor(item).metrics.boundingRect(
        QRectF(0, 0, item.width * u, 1e7), Qt::TextWordWrap | Qt::AlignLeft, qs(item.text));
    return std::max(kParagraphLine, r.height() / u);
}

// The band with its paragraphs' growth applied: taller, and the items
// below each paragraph moved down. Each paragraph's height is kept in
// `heights`, by item.
Band grown(const Band& band, std::vector<double>* heights) {
    Band out = band;
    heights->assign(band.items.size(), 0);
    for (std::size_t i = 0; i < band.items.size(); ++i) {
        const BandItem& item = band.items[i];
        if (item.kind != BandItem::Kind::Paragraph) continue;
        (*heights)[i] = paragraphHeight(item);
        // For example, a paragraph measuring 36 points grows by 24. Every item placed lower than
        // it moves down 24, and the band gets 24 taller. Items on the same y stay put.
        const double growth = (*heights)[i] - kParagraphLine;
        if (growth <= 0) continue;
        for (BandItem& other : out.items) {
            if (other.y > item.y) other.y += growth;
        }
        out.height += growth;
    }
    return out;
}

void drawItem(QPainter& p, const BandItem& item, double top, double paragraphHeight) {
    const double x = (kMargin + item.x) * u;
    const double y = (top + item.y) * u;
    const FontSet& fonts = fontFor(item);
    p.setFont(fonts.font);
    // Text is placed by its baseline, so a band item's y marks the top of its letters.
    const double baseline = y + fonts.metrics.ascent();
    switch (item.kind) {
        case BandItem::Kind::Text: {
            const QString text = qs(item.text);
            double left = x;
            // Centring splits the spare width, for example (360 - 200) / 2 = 80 units in from the
            // left.
            if (item.centred) left += (item.width * u - fonts.metrics.horizontalAdvance(text)) / 2;
            p.drawText(QPointF(left, baseline), text);
            break;
        }
        case BandItem::Kind::Paragraph:
            p.drawText(QRectF(x, y, item.width * u, paragraphHeight * u),
                       Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, qs(item.text));
            break;
        case BandItem::Kind::CheckBox: {
            // The box starts one point below the item's y and is drawn as a tick of two strokes
            // when the item is ticked.
            const QRectF box(x, y + 1 * u, kBoxSize * u, kBoxSize * u);
            p.drawRect(box);
            if (item.ticked) {
                p.drawLine(QPointF(box.left() + 1.5 * u, box.center().y()),
                           QPointF(box.left() + 3.5 * u, box.bottom() - 1.5 * u));
                p.drawLine(QPointF(box.left() + 3.5 * u, box.bottom() - 1.5 * u),
                           QPointF(box.right() - 1.2 * u, box.top() + 1.2 * u));
            }
            if (!item.text.empty())
                p.drawText(QPointF(x + (kBoxSize + 3) * u, baseline), qs(item.text));
            break;
        }
        case BandItem::Kind::Line:
            p.drawLine(QPointF(x, y), QPointF(x + item.width * u, y));
            break;
    }
}

// Headers and footers are drawn without heights, so any paragraph in them gets one line.
void drawBand(QPainter& p, const Band& band, double top, const std::vector<double>& heights = {}) {
    for (std::size_t i = 0; i < band.items.size(); ++i) {
        drawItem(p, band.items[i], top, i < heights.size() ? heights[i] : kParagraphLine);
    }
}

}  // namespace

PageBuilder::PageBuilder(ReportDefinition report)
    : report_(std::move(report)),
      footerTop_(kPageHeight - kMargin - pageFooter(1).height),
      bodyTop_(kMargin + report_.pageHeader.height),
      painter_(std::make_unique<QPainter>()) {
    // A page is open from construction on, so add() can draw at once and finish() always has a
    // page to close.
    openPage();
}

PageBuilder::~PageBuilder() {
    // Ends a recording still under way when finish() was never called.
    if (painter_->isActive()) painter_->end();
}

void PageBuilder::openPage() {
    // A fresh picture is needed for each page, because closePage() has already stored a copy of
    // the previous one.
    picture_ = QPicture();
    painter_->begin(&picture_);
    painter_->setPen(QPen(Qt::black, 0.6 * u));
    drawBand(*painter_, report_.pageHeader, kMargin);
    y_ = bodyTop_;
    pageHasDetail_ = false;
}

void PageBuilder::closePage() {
    // The page number is the count of pages stored so far plus one.
    drawBand(*painter_, pageFooter(static_cast<int>(pages_.size()) + 1), footerTop_);
    painter_->end();
    // The bounding rectangle is fixed to the whole A4 page rather than the drawn extent, so
    // drawPage() scales every page alike.
    picture_.setBoundingRect(
        QRect(0, 0, static_cast<int>(kPageWidth * u), static_cast<int>(kPageHeight * u)));
    pages_.push_back(picture_);
}

void PageBuilder::add(const Band& detail) {
    std::vector<double> heights;
    const Band band = grown(detail, &heights);
    // A break happens only after the page holds a detail. A band taller than the body is therefore
    // drawn on its own page past the footer instead of opening empty pages without end.
    if (pageHasDetail_ && y_ + band.height > footerTop_) {
        closePage();
        openPage();
    }
    drawBand(*painter_, band, y_, heights);
    y_ += band.height;
    pageHasDetail_ = true;
}

std::vector<QPicture> PageBuilder::finish() {
    closePage();
    return std::move(pages_);
}

std::vector<QPicture> layOutPages(const ReportDefinition& report,
                                  const std::vector<Band>& details) {
    PageBuilder builder(report);
    for (const Band& detail : details) builder.add(detail);
    return builder.finish();
}

void drawPage(QPainter& painter, const QPicture& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    // Playing a picture scales it by the device's resolution over the
    // picture's own; the target rectangle already says the size wanted.
    const double played = static_cast<double>(painter.device()->logicalDpiX()) / page.logicalDpiX();
    const double playedY =
        static_cast<double>(painter.device()->logicalDpiY()) / page.logicalDpiY();
    // The scale maps the whole page onto the target and cancels the device-to-picture resolution
    // ratio that drawPicture applies itself.
    painter.scale(target.width() / (kPageWidth * u) / played,
                  target.height() / (kPageHeight * u) / playedY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

bool printPages(const std::vector<QPicture>& pages, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = device.pageLayout().fullRectPixels(device.logicalDpiX());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Each page after the first needs a new device page; a failure there stops printing and
        // returns false.
        if (i > 0 && !device.newPage()) return false;
        // The device's own origin may sit at its printable area's corner.
        drawPage(painter, pages[i], QRectF(QPointF(0, 0), whole.size()));
    }
    return painter.end();
}

bool writePdf(const std::vector<QPicture>& pages, const QString& path) {
    QPdfWriter writer(path);
    // Zero margins make the full page and the painted area the same, so pages fill the sheet.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Chronoly report"));
    return printPages(pages, writer);
}

}  // namespace chronoly
