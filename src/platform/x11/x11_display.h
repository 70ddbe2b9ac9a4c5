#pragma once
// One Xlib connection of our own. Errors on it (a window that vanished
// between listing and use) are swallowed: they must never end the program,
// which Xlib's default handler would do.

#include <string>

// Xlib stays out of headers: its macros (None, Status, Bool) clash with
// ordinary names.
struct _XDisplay;

namespace chronoly {

class X11Display {
public:
    // `name` empty: the DISPLAY of the environment. Not open when no X
    // server can be reached.
    explicit X11Display(const std::string& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool open() const { return display_ != nullptr; }
    _XDisplay* get() const { return display_; }
    unsigned long root() const;
    unsigned long atom(const char* name) const;

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace chronoly
