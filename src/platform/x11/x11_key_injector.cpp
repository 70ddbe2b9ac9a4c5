/*
 * Maps the program's virtual keys to X keysyms and plays them through XTEST. keysymOfVirtualKey
 * works out letters, digits, three keypad codes and the function keys by offset from a base
 * keysym, and looks the rest up in kNamedKeys. X11KeyInjector holds a KeyEventSource between
 * install() and remove(); each deliver() call takes events from it one at a time, sends them as
 * fake button or key events and then flushes with XSync. X11KeyboardLayout builds a map from
 * server keycodes back to virtual keys once, at construction, and keyFor() uses it to turn a
 * character into a virtual key and a Shift flag.
 */
#include "platform/x11/x11_key_injector.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace chronoly {
namespace {

struct KeysymOf {
    std::uint8_t virtualKey;
    KeySym keysym;
};

// Keys whose virtual key is not a letter or a digit.
constexpr KeysymOf kNamedKeys[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0C, XK_Clear},
    {0x0D, XK_Return},      {0x10, XK_Shift_L},      {0x11, XK_Control_L},
    {0x12, XK_Alt_L},       {0x13, XK_Pause},        {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},      {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},          {0x24, XK_Home},
    {0x25, XK_Left},        {0x26, XK_Up},           {0x27, XK_Right},
    {0x28, XK_Down},        {0x29, XK_Select},       {0x2A, XK_Print},
    {0x2B, XK_Execute},     {0x2C, XK_Print},        {0x2D, XK_Insert},
    {0x2E, XK_Delete},      {0x2F, XK_Help},         {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},     {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},   {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},    {0xBB, XK_equal},
    {0xBC, XK_comma},       {0xBD, XK_minus},        {0xBE, XK_period},
    {0xBF, XK_slash},       {0xC0, XK_grave},        {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},   {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
    {0xE2, XK_less},        {0x60, XK_KP_0},         {0x61, XK_KP_1},
    {0x62, XK_KP_2},        {0x63, XK_KP_3},         {0x64, XK_KP_4},
    {0x65, XK_KP_5},        {0x66, XK_KP_6},
};

// Mouse buttons among the virtual keys: left, right, middle, and the same
// three again in their second numbering.
unsigned int mouseButtonOf(std::uint8_t virtualKey) {
    // Returns X's button number, in which the middle button is 2 and the right one 3; 0 means the
    // virtual key is no mouse button.
    switch (virtualKey) {
        case 0x01:
        case 0x05:
            return 1;
        case 0x02:
        case 0x06:
            return 3;
        case 0x03:
        case 0x07:
            return 2;
        default:
            return 0;
    }
}

// Plain and system key-downs both press; every other kind is sent as a release.
bool isDown(KeyEvent::Kind kind) {
    return kind == KeyEvent::Kind::KeyDown || kind == KeyEvent::Kind::SystemKeyDown;
}

}  // namespace

// Letters map to the lowercase keysyms that X gives unshifted keys, so 'C' gives XK_a + 2, which
// is XK_c. The function keys run from 0x70 to 0x87 (24 keys), so 0x71 gives XK_F2. Anything
// outside these ranges is searched for in kNamedKeys.
unsigned long keysymOfVirtualKey(std::uint8_t virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= 0x67 && virtualKey <= 0x69) return XK_KP_7 + (virtualKey - 0x67);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return XK_F1 + (virtualKey - 0x70);
    for (const KeysymOf& k : kNamedKeys) {
        if (k.virtualKey == virtualKey) return k.keysym;
    }
    // NoSymbol makes send() drop the key and keeps it out of the layout's map.
    return NoSymbol;
}

// available_ is false without a display or when the server lacks XTEST; install() then refuses, so
// nothing is ever sent on the connection.
X11KeyInjector::X11KeyInjector(const std::string& displayName) : display_(displayName) {
    int event = 0, error = 0, major = 0, minor = 0;
    available_ = display_.open() &&
                 XTestQueryExtension(display_.get(), &event, &error, &major, &minor) == True;
}

// The wake-up callback runs only after source_ is set, so the event loop it wakes already sees
// playing() as true.
bool X11KeyInjector::install(KeyEventSource& source) {
    if (!available_) return false;
    source_ = &source;
    if (wakeUp_) wakeUp_();
    return true;
}

void X11KeyInjector::deliver(std::size_t limit) {
    // source_ is checked again on every pass because skipToNextEvent may end playback and leave it
    // null partway through the batch; a limit of 0 only flushes.
    for (std::size_t i = 0; i < limit && source_ != nullptr; ++i) {
        send(source_->currentEvent());
        source_->skipToNextEvent();  // may end playback
    }
    // XSync pushes the faked events to the server now, rather than whenever Xlib's output buffer
    // next flushes.
    if (available_) XSync(display_.get(), False);
}

void X11KeyInjector::send(const KeyEvent& event) {
    Display* d = display_.get();
    // Mouse-button virtual keys go out as button events and never reach the keysym lookup.
    if (const unsigned int button = mouseButtonOf(event.virtualKey); button != 0) {
        XTestFakeButtonEvent(d, button, isDown(event.kind), CurrentTime);
        return;
    }
    const KeySym keysym = keysymOfVirtualKey(event.virtualKey);
    if (keysym == NoSymbol) return;  // the restore entries' key 0, among others
    // A keysym that the server's keymap lacks has keycode 0 and is dropped silently.
    const ::KeyCode keycode = XKeysymToKeycode(d, keysym);
    if (keycode == 0) return;
    XTestFakeKeyEvent(d, keycode, isDown(event.kind), CurrentTime);
}

// XQueryKeymap fills 256 bits, one per keycode; keycode 50, for example, is bit 2 of byte 6.
// Either side of Shift, Control or Alt being held sets that modifier's bit.
KeyCode X11KeyInjector::physicalModifiers() const {
    if (!available_) return 0;
    Display* d = display_.get();
    char keys[32] = {};
    XQueryKeymap(d, keys);
    const auto held = [&](KeySym keysym) {
        const ::KeyCode code = XKeysymToKeycode(d, keysym);
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    KeyCode bits = 0;
    if (held(XK_Shift_L) || held(XK_Shift_R)) bits |= kShiftBit;
    if (held(XK_Control_L) || held(XK_Control_R)) bits |= kCtrlBit;
    if (held(XK_Alt_L) || held(XK_Alt_R)) bits |= kAltBit;
    return bits;
}

// Reads the XKB locked modifiers; the result is false when XTEST is missing or the query fails.
bool X11KeyInjector::capsLockToggledOn() const {
    if (!available_) return false;
    XkbStateRec state{};
    if (XkbGetState(display_.get(), XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & LockMask) != 0;
}

X11KeyboardLayout::X11KeyboardLayout(const std::string& displayName) : display_(displayName) {
    if (!display_.open()) return;
    // The map is filled once here, so it reflects the server's keymap as it stood at construction.
    for (int vk = 1; vk < 0xFF; ++vk) {
        const KeySym keysym = keysymOfVirtualKey(static_cast<std::uint8_t>(vk));
        if (keysym == NoSymbol) continue;
        const ::KeyCode keycode = XKeysymToKeycode(display_.get(), keysym);
        // The first virtual key of a keycode wins: the generic Shift before
        // the left one, the main-keyboard keys before the keypad's.
        if (keycode != 0) virtualKeyOfKeycode_.emplace(keycode, static_cast<std::uint8_t>(vk));
    }
}

// Letters and digits are answered without the server: 'a' gives virtual key 'A' without Shift, and
// 'A' gives the same key with Shift. Any other character goes from keysym to keycode and back to a
// virtual key through the map. Shift is asked for when the keycode's first, unshifted keysym
// differs from the wanted one: where '!' sits shifted on the 1 key, '!' yields that key with
// Shift.
LayoutKey X11KeyboardLayout::keyFor(char character) const {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 'a' && byte <= 'z') return {static_cast<std::uint8_t>(byte - 'a' + 'A'), false};
    if (byte >= 'A' && byte <= 'Z') return {byte, true};
    if (byte >= '0' && byte <= '9') return {byte, false};
    if (!display_.open()) return {kNoVirtualKey, true};
    KeySym keysym = NoSymbol;
    if (character == '\t') {
        keysym = XK_Tab;
    } else if (character == '\r' || character == '\n') {
        keysym = XK_Return;
    } else if (byte >= 0x20) {
        keysym = byte;  // Latin-1 characters are their own keysyms
    }
    Display* d = display_.get();
    // Other control characters keep NoSymbol, and they end as kNoVirtualKey just as keysyms
    // missing from the keymap do.
    const ::KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(d, keysym);
    const auto vk = virtualKeyOfKeycode_.find(keycode);
    if (keycode == 0 || vk == virtualKeyOfKeycode_.end()) return {kNoVirtualKey, true};
    const bool shift = XkbKeycodeToKeysym(d, keycode, 0, 0) != keysym;
    return {vk->second, shift};
}

}  // namespace chronoly
