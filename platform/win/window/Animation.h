#pragma once
// The system's window animations: nothing is drawn here. While a test holds a recording,
// each call is kept, so it can read which animation was asked for between which rectangles;
// otherwise nothing is kept.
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

// Calls are kept from its start to its end; the end drops what was not taken.
class HVN_PLATFORM_API AnimatedRectsRecording {
public:
    AnimatedRectsRecording();
    ~AnimatedRectsRecording();
    AnimatedRectsRecording(const AnimatedRectsRecording&) = delete;
    AnimatedRectsRecording& operator=(const AnimatedRectsRecording&) = delete;
};

// The calls kept so far, oldest first; taking them empties the record.
HVN_PLATFORM_API std::vector<AnimatedRects> TakeAnimatedRects();

} // namespace hvn::win
