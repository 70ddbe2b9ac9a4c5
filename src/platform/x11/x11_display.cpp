/*
 * Owns one Xlib connection, opened from the given name or, when that is empty, from the
 * environment's DISPLAY, and closed on destruction; root() and atom() query it.
 */
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <mutex>

namespace chronoly {
namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Display::X11Display(const std::string& name) {
    static std::once_flag once;
    // The error handler is process-wide, so it is set once however many connections are made.
    std::call_once(once, [] { XSetErrorHandler(ignoreError); });
    display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
}

X11Display::~X11Display() {
    if (display_) XCloseDisplay(display_);
}

unsigned long X11Display::root() const { return DefaultRootWindow(display_); }

unsigned long X11Display::atom(const char* name) const {
    return XInternAtom(display_, name, False);
}

}  // namespace chronoly
