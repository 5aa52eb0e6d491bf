#pragma once
// What screen tests do with the mouse and keyboard of the tests' X server, through XTest on
// the observer connection of XServer.h, and what they read back of the screen. Header-only:
// any screen test program that links X11 and Xtst includes it. Every call flushes; the
// program under test hears the events only while it pumps (x11_test::PumpUntil).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/tests/x11/XServer.h"

namespace x11_test {

// Modifier keys held around a drag, a wheel turn or a key.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };

// The X buttons.
enum XButton : unsigned { kLeft = 1, kMiddle = 2, kRight = 3, kWheelUp = 4, kWheelDown = 5 };

inline void HoldModifiers(unsigned modifiers, bool down)
{
    Display* d = Observer();
    const struct {
        unsigned flag;
        KeySym key;
    } keys[] = {{kShift, XK_Shift_L}, {kControl, XK_Control_L}, {kAlt, XK_Alt_L}};
    for (const auto& k : keys)
        if (modifiers & k.flag)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k.key), down ? True : False, CurrentTime);
}

inline void MoveTo(int x, int y)
{
    Display* d = Observer();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

// Press at `from`, move in `steps` equal steps to `to`, release there, with the modifiers
// held from before the press to after the release.
inline void Drag(unsigned button, int fromX, int fromY, int toX, int toY, unsigned modifiers = kNoModifier,
                 int steps = 8)
{
    Display* d = Observer();
    steps = std::max(steps, 1);
    XTestFakeMotionEvent(d, -1, fromX, fromY, CurrentTime);
    HoldModifiers(modifiers, true);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent(d, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    HoldModifiers(modifiers, false);
    XFlush(d);
}

// A press and release without moving, at a point.
inline void ClickWith(unsigned button, int x, int y, unsigned modifiers = kNoModifier)
{
    Drag(button, x, y, x, y, modifiers, 1);
}

// Wheel notches at a point: positive turns away from the user (button 4), negative towards.
inline void Wheel(int x, int y, int notches, unsigned modifiers = kNoModifier)
{
    Display* d = Observer();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    HoldModifiers(modifiers, true);
    const unsigned button = notches > 0 ? kWheelUp : kWheelDown;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    HoldModifiers(modifiers, false);
    XFlush(d);
}

// One key typed by its key symbol (XK_Tab, XK_a...) with the modifiers held.
inline void Key(KeySym key, unsigned modifiers = kNoModifier)
{
    Display* d = Observer();
    const KeyCode code = XKeysymToKeycode(d, key);
    HoldModifiers(modifiers, true);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    HoldModifiers(modifiers, false);
    XFlush(d);
}

// A rectangle of the screen read back, rows from the top, each pixel 0x00RRGGBB; empty when
// it cannot be read (outside the screen, no server).
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int px, int py) const { return pixels[size_t(py - y) * size_t(width) + size_t(px - x)]; }
    bool Empty() const { return pixels.empty(); }
};

inline ScreenArea ReadScreen(int x, int y, int width, int height)
{
    ScreenArea area{x, y, width, height, {}};
    Display* d = Observer();
    if (!d || width <= 0 || height <= 0)
        return area;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return area;
    area.pixels.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            area.pixels[size_t(row) * size_t(width) + size_t(column)] =
                uint32_t(XGetPixel(image, column, row) & 0xFFFFFFu);
    XDestroyImage(image);
    return area;
}

// The box around every pixel of the area unlike the background, in screen coordinates;
// width 0 when there is none.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

inline Box Silhouette(const ScreenArea& area, uint32_t background)
{
    Box box{area.x + area.width, area.y + area.height, area.x, area.y};
    bool any = false;
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            if (area.pixels[size_t(row) * size_t(area.width) + size_t(column)] != background) {
                any = true;
                box.left = std::min(box.left, area.x + column);
                box.top = std::min(box.top, area.y + row);
                box.right = std::max(box.right, area.x + column + 1);
                box.bottom = std::max(box.bottom, area.y + row + 1);
            }
    return any ? box : Box{};
}

} // namespace x11_test
