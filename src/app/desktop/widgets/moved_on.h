#pragma once
// Whether an entry that lost the focus did so because the user moved on
// (Tab, a click, a shortcut, the program placing the focus), and not
// because a message box, another window or a pop-up menu took it: only
// then is the entry's text complete.

#include <Qt>

namespace chronoly {

inline bool userMovedOn(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

}  // namespace chronoly
