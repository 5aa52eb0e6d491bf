#pragma once
// The system's window animations: nothing is drawn here; each call is recorded, so tests
// can read which animation was asked for between which rectangles.
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/window/Window.h"

#define IDANI_OPEN 1
#define IDANI_CAPTION 3

extern "C" {
HVN_PLATFORM_API BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to);
}

namespace hvn::win {

struct AnimatedRects {
    HWND window;
    int animation;
    RECT from;
    RECT to;
};

// The calls so far, oldest first; taking them empties the record.
HVN_PLATFORM_API std::vector<AnimatedRects> TakeAnimatedRects();

} // namespace hvn::win
