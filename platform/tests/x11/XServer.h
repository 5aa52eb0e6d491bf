#pragma once
// The display tests' own X server: one Xvfb per test program, started before the first
// test on a display it picks itself (-displayfd) and stopped after the last; the platform's
// display opens on it. A second connection of the tests ("the observer") reads the screen
// back, plays the window manager and types and clicks through XTest.
#include <functional>
#include <string>

#include "platform/win/Types.h"

// Xlib's connection, without Xlib's macros (its None and Bool collide with GoogleTest's).
typedef struct _XDisplay Display;

namespace x11_test {

// The server's display name (":N"); empty when it could not be started (Failure() says why).
const std::string& ServerName();
const std::string& Failure();

// A connection of the tests' own to the server, made on first use.
Display* Observer();

// Pumps the calling thread's messages until `done` holds or a generous limit passes (the
// server and the program answer asynchronously); whether it held.
bool PumpUntil(const std::function<bool()>& done);

// A pixel of the screen as 0x00RRGGBB.
unsigned long ScreenPixel(int x, int y);

// Whether the server shows the top-level window (its X window is viewable).
bool Mapped(HWND top);
// Whether the server shows the top-level window's client area with its top-left corner at
// (x, y) (screen coordinates): a window just moved by the program is there only once the
// server has done the move.
bool ShownAt(HWND top, int x, int y);
// Whether the server shows the top-level window uppermost at a point of the screen: a popup
// the program has just closed may still cover it there until the server unmaps it.
bool UppermostAt(HWND top, int x, int y);
// A left click at a point of the screen through XTest.
void Click(int x, int y);

} // namespace x11_test
