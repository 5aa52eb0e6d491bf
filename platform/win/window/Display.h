#pragma once
// Where the windows show: headless (the default: nothing leaves the process, input comes
// only from what the program or a test injects) or on an X11 display, where every top-level
// window is one X window, its client area presented from the window system's surfaces, and
// X input arrives as the window messages. The choice is made once, at start-up, by the
// program (StartDisplay); nothing above the platform layer knows which one runs.
#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

namespace hvn::win {

enum class DisplayKind { Headless, X11 };

// Opens the X display named (null: $DISPLAY) unless $CORVAN_HEADLESS is "1" or no display
// opens; answers what runs from now on. A display already open is kept (its kind is the
// answer). Call it before the first window, OpenGL context or clipboard use.
HVN_PLATFORM_API DisplayKind StartDisplay(const char* name = nullptr);
HVN_PLATFORM_API DisplayKind CurrentDisplay();
// Takes the display away again: the X windows and the OpenGL display go, the windows stay in
// the model, and the window system is headless. For a test whose server is about to go.
HVN_PLATFORM_API void EndDisplay();
// The display's own handle of a top-level window (an X window id), 0 when headless or none.
HVN_PLATFORM_API unsigned long DisplayWindowOf(HWND top);
// The window whose pixels show at a point of a top-level window's client area (client
// coordinates), as the screen stacks them: a child over its parent, siblings as they paint.
// The top-level itself where no child shows; null outside its client area or for no window.
HVN_PLATFORM_API HWND WindowShownAt(HWND top, POINT point);

} // namespace hvn::win
