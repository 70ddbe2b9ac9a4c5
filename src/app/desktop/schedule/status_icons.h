#pragma once
// The four status icons of the schedule list, drawn for Chronoly as SVG:
// done (a green tick), skip (a blue arrow jumping over a bar), disabled (a
// grey barred circle) and not done (an empty round box).

#include <QByteArray>
#include <QIcon>
#include <map>

#include "schedule/schedule_browser.h"

namespace chronoly {

// The SVG text of `icon`.
QByteArray statusIconSvg(ScheduleIcon icon);
// The icon drawn at the list's size.
QIcon statusIcon(ScheduleIcon icon);
// All four by their numbers, as the list wants them.
std::map<int, QIcon> statusIcons();

}  // namespace chronoly
