#include "platform/win/window/Animation.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<hvn::win::AnimatedRects> g_calls;

} // namespace

BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to)
{
    if (!from || !to)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(hvn::win::AnimatedRects{window, animation, *from, *to});
    return TRUE;
}

namespace hvn::win {

std::vector<AnimatedRects> TakeAnimatedRects()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<AnimatedRects> calls;
    calls.swap(g_calls);
    return calls;
}

} // namespace hvn::win
