/*
 * Holds the four status icon drawings as inline SVG text and renders them into QIcons for the
 * schedule list. statusIcons keys each icon by its ScheduleIcon number as an int. Each icon
 * carries both a 16 and a 32 pixel rendering.
 */
#include "app/desktop/schedule/status_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace chronoly {

namespace {

constexpr const char* kDoneSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="6.5" fill="#e6f4e6" stroke="#2e8b2e" stroke-width="1"/>
<polyline points="4.5,8.5 7,11 11.5,5" fill="none" stroke="#1a7a1a" stroke-width="2"
 stroke-linecap="round" stroke-linejoin="round"/></svg>)";

constexpr const char* kSkipSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<rect x="7.2" y="9" width="1.6" height="5" fill="#5a5a5a"/>
<path d="M2.5,12 C3.5,4 12.5,4 13.5,12" fill="none" stroke="#1f4fd1" stroke-width="1.8"
 stroke-linecap="round"/>
<polygon points="11,10.5 13.6,13.8 15.2,9.9" fill="#1f4fd1"/></svg>)";

constexpr const char* kDisabledSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="6" fill="#f0f0f0" stroke="#808080" stroke-width="1.8"/>
<line x1="3.8" y1="12.2" x2="12.2" y2="3.8" stroke="#808080" stroke-width="1.8"/></svg>)";

constexpr const char* kNotDoneSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="5.5" fill="#ffffff" stroke="#606060" stroke-width="1.4"/></svg>)";

}  // namespace

QByteArray statusIconSvg(ScheduleIcon icon) {
    switch (icon) {
        case kDoneTaskIcon:
            return kDoneSvg;
        case kSkipTaskIcon:
            return kSkipSvg;
        case kDisabledTaskIcon:
            return kDisabledSvg;
        case kNotDoneTaskIcon:
            return kNotDoneSvg;
    }
    // A value outside the four cases yields an empty byte array, which gives the renderer no valid
    // drawing.
    return {};
}

QIcon statusIcon(ScheduleIcon icon) {
    QSvgRenderer renderer(statusIconSvg(icon));
    QIcon result;
    // Each pass scales the drawing's whole viewBox to fill the pixmap. QIcon then chooses among
    // the added sizes when it draws.
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting is ended before the pixmap is added, so the icon takes the finished image.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

std::map<int, QIcon> statusIcons() {
    std::map<int, QIcon> icons;
    for (const ScheduleIcon icon :
         {kDoneTaskIcon, kSkipTaskIcon, kDisabledTaskIcon, kNotDoneTaskIcon}) {
        icons[icon] = statusIcon(icon);
    }
    return icons;
}

}  // namespace chronoly
