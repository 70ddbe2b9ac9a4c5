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

namespace chronoly {

namespace {

constexpr double u = kPictureUnitsPerPoint;
// What a paragraph takes before it grows: one line.
constexpr double kParagraphLine = 12;
constexpr double kBoxSize = 8;

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Pixel sizes keep the letters the same size whatever resolution the
// picture is played back at.
QFont reportFont(const BandItem& item) {
    QFont font(QString::fromLatin1(kReportFont));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(item.size * u))));
    font.setBold(item.bold);
    return font;
}

double paragraphHeight(const BandItem& item) {
    const QFontMetricsF metrics(reportFont(item));
    const QRectF r = metrics.boundingRect(QRectF(0, 0, item.width * u, 1e7),
                                          Qt::TextWordWrap | Qt::AlignLeft, qs(item.text));
    return std::max(kParagraphLine, r.height() / u);
}

// The band with its paragraphs' growth applied: taller, and the items
// below each paragraph moved down.
Band grown(const Band& band) {
    Band out = band;
    for (const BandItem& item : band.items) {
        if (item.kind != BandItem::Kind::Paragraph) continue;
        const double growth = paragraphHeight(item) - kParagraphLine;
        if (growth <= 0) continue;
        for (BandItem& other : out.items) {
            if (other.y > item.y) other.y += growth;
        }
        out.height += growth;
    }
    return out;
}

void drawItem(QPainter& p, const BandItem& item, double top) {
    const double x = (kMargin + item.x) * u;
    const double y = (top + item.y) * u;
    const QFont font = reportFont(item);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    switch (item.kind) {
        case BandItem::Kind::Text: {
            const QString text = qs(item.text);
            const int align = item.centred ? Qt::AlignHCenter : Qt::AlignLeft;
            p.drawText(QRectF(x, y, item.width * u, metrics.height()), align | Qt::AlignTop, text);
            break;
        }
        case BandItem::Kind::Paragraph:
            p.drawText(QRectF(x, y, item.width * u, paragraphHeight(item) * u),
                       Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, qs(item.text));
            break;
        case BandItem::Kind::CheckBox: {
            const QRectF box(x, y + 1 * u, kBoxSize * u, kBoxSize * u);
            p.drawRect(box);
            if (item.ticked) {
                p.drawLine(QPointF(box.left() + 1.5 * u, box.center().y()),
                           QPointF(box.left() + 3.5 * u, box.bottom() - 1.5 * u));
                p.drawLine(QPointF(box.left() + 3.5 * u, box.bottom() - 1.5 * u),
                           QPointF(box.right() - 1.2 * u, box.top() + 1.2 * u));
            }
            if (!item.text.empty()) {
                const double left = x + (kBoxSize + 3) * u;
                p.drawText(QRectF(left, y, item.width * u - (left - x), metrics.height()),
                           Qt::AlignLeft | Qt::AlignTop, qs(item.text));
            }
            break;
        }
        case BandItem::Kind::Line:
            p.drawLine(QPointF(x, y), QPointF(x + item.width * u, y));
            break;
    }
}

void drawBand(QPainter& p, const Band& band, double top) {
    for (const BandItem& item : band.items) drawItem(p, item, top);
}

}  // namespace

std::vector<QPicture> layOutPages(const ReportDefinition& report,
                                  const std::vector<Band>& details) {
    std::vector<QPicture> pages;
    const double footerTop = kPageHeight - kMargin - pageFooter(1).height;
    const double bodyTop = kMargin + report.pageHeader.height;

    QPicture picture;
    QPainter painter;
    double y = bodyTop;
    bool pageHasDetail = false;
    const auto openPage = [&] {
        picture = QPicture();
        painter.begin(&picture);
        painter.setPen(QPen(Qt::black, 0.6 * u));
        drawBand(painter, report.pageHeader, kMargin);
        y = bodyTop;
        pageHasDetail = false;
    };
    const auto closePage = [&] {
        drawBand(painter, pageFooter(static_cast<int>(pages.size()) + 1), footerTop);
        painter.end();
        picture.setBoundingRect(
            QRect(0, 0, static_cast<int>(kPageWidth * u), static_cast<int>(kPageHeight * u)));
        pages.push_back(picture);
    };

    openPage();
    for (const Band& detail : details) {
        const Band band = grown(detail);
        if (pageHasDetail && y + band.height > footerTop) {
            closePage();
            openPage();
        }
        drawBand(painter, band, y);
        y += band.height;
        pageHasDetail = true;
    }
    closePage();
    return pages;
}

void drawPage(QPainter& painter, const QPicture& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    // Playing a picture scales it by the device's resolution over the
    // picture's own; the target rectangle already says the size wanted.
    const double played = static_cast<double>(painter.device()->logicalDpiX()) / page.logicalDpiX();
    const double playedY =
        static_cast<double>(painter.device()->logicalDpiY()) / page.logicalDpiY();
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
        if (i > 0 && !device.newPage()) return false;
        // The device's own origin may sit at its printable area's corner.
        drawPage(painter, pages[i], QRectF(QPointF(0, 0), whole.size()));
    }
    return painter.end();
}

bool writePdf(const std::vector<QPicture>& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Chronoly report"));
    return printPages(pages, writer);
}

}  // namespace chronoly
