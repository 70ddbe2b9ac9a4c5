/*
 * Implements WindowSystem over an X connection of its own. titledWindows takes the window
 * manager's stacking list when windowManagerSupports confirms a live EWMH window manager that
 * offers it, and otherwise takes the root's children. It walks that list top first and keeps each
 * titled window not owned by this process on this machine, with its title cut to
 * kMaximumTitleLength bytes. activate and requestClose send the window manager a client message
 * when it advertises the matching hint, act on the window directly otherwise, and then wait with
 * XSync. Every property read goes through cardinals.
 */
#include "platform/x11/x11_window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace chronoly {
namespace {

// Source indication "pager": window managers that guard against focus
// stealing still honour requests from such tools.
constexpr long kSourcePager = 2;

// The 32-bit items of a property, or nullopt when it is not there.
std::optional<std::vector<unsigned long>> cardinals(Display* d, Window w, Atom property,
                                                    Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads up to 1<<16 32-bit units without deleting the property; a missing property, or one of
    // another type or format, gives nullopt, and data is freed on every path.
    const int status = XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType,
                                          &format, &count, &after, &data);
    if (status != Success || actualType != type || format != 32 || data == nullptr) {
        if (data) XFree(data);
        return std::nullopt;
    }
    // Xlib hands 32-bit items back as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    // count is the number of items, not bytes, so a property holding three windows gives three
    // elements.
    std::vector<unsigned long> out(items, items + count);
    XFree(data);
    return out;
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Walks back from the byte at limit while it is a UTF-8 continuation byte (10xxxxxx). With
    // limit 4 and "abcé!", where é takes bytes 3 and 4, text[4] is a continuation byte, so end
    // becomes 3 and "abc" is kept.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

// The host name is read once for isOwn's comparison. One byte of the zeroed buffer is held back so
// a truncated name stays terminated; if the call fails, hostName_ stays empty.
X11WindowSystem::X11WindowSystem(const std::string& displayName, long ownProcess)
    : display_(displayName), ownProcess_(ownProcess) {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0) hostName_ = name;
}

// A window is our own when its _NET_WM_PID equals ownProcess_ and, if it names a client machine,
// that machine is this host; without WM_CLIENT_MACHINE the process number alone decides.
bool X11WindowSystem::isOwn(WindowHandle window) const {
    if (ownProcess_ == 0) return false;
    Display* d = display_.get();
    const auto pid = cardinals(d, window, display_.atom("_NET_WM_PID"), XA_CARDINAL);
    if (!pid || pid->empty() || static_cast<long>(pid->front()) != ownProcess_) return false;
    // A process number says nothing about windows from other machines.
    XTextProperty machine{};
    if (!XGetWMClientMachine(d, window, &machine) || machine.value == nullptr) return true;
    // The text is built from its length, nitems, rather than read up to a terminator.
    const std::string client(reinterpret_cast<const char*>(machine.value), machine.nitems);
    XFree(machine.value);
    return client == hostName_;
}

// Prefers the UTF-8 _NET_WM_NAME, read up to 1024 units. When it is missing or of another type,
// the method falls back to WM_NAME, converted to UTF-8.
std::string X11WindowSystem::titleOf(WindowHandle window) const {
    if (!display_.open()) return {};
    Display* d = display_.get();
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom utf8 = display_.atom("UTF8_STRING");
    if (XGetWindowProperty(d, window, display_.atom("_NET_WM_NAME"), 0, 1024, False, utf8,
                           &actualType, &format, &count, &after, &data) == Success &&
        actualType == utf8 && format == 8 && data != nullptr) {
        std::string title(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    if (data) XFree(data);
    XTextProperty property{};
    if (!XGetWMName(d, window, &property) || property.value == nullptr) return {};
    std::string title;
    char** list = nullptr;
    int items = 0;
    // A positive result counts characters that could not be converted, and a list is still
    // produced; on failure the raw bytes are taken.
    if (Xutf8TextPropertyToTextList(d, &property, &list, &items) >= Success && list != nullptr) {
        if (items > 0 && list[0] != nullptr) title = list[0];
        XFreeStringList(list);
    } else {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
    }
    XFree(property.value);
    return title;
}

std::vector<DesktopWindow> X11WindowSystem::titledWindows() {
    std::vector<DesktopWindow> out;
    if (!display_.open()) return out;
    Display* d = display_.get();
    std::vector<unsigned long> bottomFirst;
    // The stacking list, bottom first, is used only while a live window manager advertises it.
    if (auto stacking =
            cardinals(d, display_.root(), display_.atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
        stacking && windowManagerSupports("_NET_CLIENT_LIST_STACKING")) {
        bottomFirst = std::move(*stacking);
    } else {
        // Without a window manager the root's children are the top-level
        // windows, in stacking order.
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, display_.root(), &rootReturn, &parent, &children, &count) && children) {
            bottomFirst.assign(children, children + count);
            XFree(children);
        }
    }
    // Reversed so that the top of the stack comes first; windows that are our own or have no title
    // are skipped, so the result can be shorter than the stack.
    for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it) {
        const auto handle = static_cast<WindowHandle>(*it);
        if (isOwn(handle)) continue;
        std::string title = titleOf(handle);
        if (!title.empty()) out.push_back({handle, cutUtf8(std::move(title), kMaximumTitleLength)});
    }
    return out;
}

// A window manager counts as running only when the root's _NET_SUPPORTING_WM_CHECK names a window
// whose own property names itself; only then is the hint's atom looked for in _NET_SUPPORTED.
bool X11WindowSystem::windowManagerSupports(const char* hint) const {
    Display* d = display_.get();
    // _NET_SUPPORTED outlives a window manager that has gone; the check
    // window, which points at itself, does not.
    const Atom check = display_.atom("_NET_SUPPORTING_WM_CHECK");
    const auto fromRoot = cardinals(d, display_.root(), check, XA_WINDOW);
    if (!fromRoot || fromRoot->empty()) return false;
    const auto fromItself = cardinals(d, static_cast<Window>(fromRoot->front()), check, XA_WINDOW);
    if (!fromItself || fromItself->empty() || fromItself->front() != fromRoot->front()) {
        return false;
    }
    const auto supported = cardinals(d, display_.root(), display_.atom("_NET_SUPPORTED"), XA_ATOM);
    if (!supported) return false;
    const Atom wanted = display_.atom(hint);
    return std::find(supported->begin(), supported->end(), wanted) != supported->end();
}

// EWMH requests go to the root with both substructure masks. The target window travels in the
// event's window field and the two arguments in data.l[0] and data.l[1].
void X11WindowSystem::sendToRoot(WindowHandle window, const char* message, long first,
                                 long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = display_.atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display_.get(), display_.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11WindowSystem::activate(WindowHandle window) {
    if (!display_.open() || window == 0) return;
    Display* d = display_.get();
    // For _NET_ACTIVE_WINDOW, l[0] is the source indication and l[1] the timestamp.
    if (windowManagerSupports("_NET_ACTIVE_WINDOW")) {
        // Restores, raises and focuses in one request.
        sendToRoot(window, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
    } else {
        // Without a window manager, mapping raises and restores the window, and the focus is set
        // directly; RevertToParent hands the focus to the parent if the window becomes unviewable.
        XMapRaised(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    // Waits until the server has handled the request, so errors about a vanished window come in
    // now and go to the handler that ignores them.
    XSync(d, False);
}

void X11WindowSystem::requestClose(WindowHandle window) {
    if (!display_.open() || window == 0) return;
    Display* d = display_.get();
    XMapWindow(d, window);  // a minimised window is restored first
    if (windowManagerSupports("_NET_CLOSE_WINDOW")) {
        // _NET_CLOSE_WINDOW takes its arguments in the opposite order to _NET_ACTIVE_WINDOW: the
        // timestamp first, then the source.
        sendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, kSourcePager);
    } else {
        const Atom deleteWindow = display_.atom("WM_DELETE_WINDOW");
        Atom* protocols = nullptr;
        int count = 0;
        bool understood = false;
        if (XGetWMProtocols(d, window, &protocols, &count) && protocols) {
            understood = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
            XFree(protocols);
        }
        // A window that does not take part in the close protocol is left
        // alone: killing its client could lose the user's work.
        if (understood) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = display_.atom("WM_PROTOCOLS");
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask, the event goes to the client that created the window.
            XSendEvent(d, window, False, NoEventMask, &event);
        }
    }
    // Returns without waiting for the window to go; the client may still decline to close it.
    XSync(d, False);
}

}  // namespace chronoly
