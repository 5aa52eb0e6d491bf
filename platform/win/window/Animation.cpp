/*
 * Accepts animation requests and, while at least one recording is open, copies them into a
 * process-wide list that a test takes. One mutex guards the count and the list.
 */
#include "platform/win/window/Animation.h"

#include <mutex>

namespace {

std::mutex g_mutex;
// Recordings may nest; calls are kept while any is open.
int g_recordings = 0;
std::vector<hvn::win::AnimatedRects> g_calls;

} // namespace

BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to)
{
    if (!from || !to)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_recordings > 0)
        g_calls.push_back(hvn::win::AnimatedRects{window, animation, *from, *to});
    return TRUE;
}

namespace hvn::win {

AnimatedRectsRecording::AnimatedRectsRecording()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_recordings;
}

AnimatedRectsRecording::~AnimatedRectsRecording()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The outermost recording drops the calls; swapping with a temporary also gives the list's
    // memory back, which clear would keep.
    if (--g_recordings == 0)
        std::vector<AnimatedRects>().swap(g_calls);
}

std::vector<AnimatedRects> TakeAnimatedRects()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<AnimatedRects> calls;
    calls.swap(g_calls);
    return calls;
}

} // namespace hvn::win
