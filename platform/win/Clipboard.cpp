/*
 * Implements the clipboard as a map from format to memory block, guarded by one mutex. A thread
 * opens it, empties it, sets or reads blocks and closes it; the holder is the thread, as the
 * window passed in is ignored. Calls that read or change the blocks fail unless the calling thread
 * holds it open.
 */
#include "platform/win/Clipboard.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/win/Errors.h"

namespace {

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    std::thread::id holder;
    std::map<UINT, HGLOBAL> data;
    bool refuseNext = false;
};

// Never destroyed, so calls made while the program exits still find a valid state.
ClipboardState& State()
{
    static auto* state = new ClipboardState;
    return *state;
}

// The caller must already hold s.lock, which cannot be locked twice by one thread.
bool HeldByCaller(ClipboardState& s)
{
    return s.open && s.holder == std::this_thread::get_id();
}

} // namespace

extern "C" {

// Opening again on the same thread succeeds but is not counted, so a single CloseClipboard ends
// it.
BOOL OpenClipboard(HWND)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.open && s.holder != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.open = true;
    s.holder = std::this_thread::get_id();
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!HeldByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!HeldByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (auto& entry : s.data)
        GlobalFree(entry.second);
    s.data.clear();
    return TRUE;
}

// Works without opening the clipboard first.
BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.data.count(format) ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!HeldByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = s.data.find(format);
    return it == s.data.end() ? nullptr : it->second;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!HeldByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // The refusal is used up by one call, and the block stays with the caller.
    if (s.refuseNext) {
        s.refuseNext = false;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Setting the same handle again must not free it, or the map would keep a dead block.
    auto it = s.data.find(format);
    if (it != s.data.end() && it->second != data)
        GlobalFree(it->second);
    s.data[format] = data;
    return data;
}

} // extern "C"

namespace hvn::win {
void RefuseNextClipboardData()
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.refuseNext = true;
}
} // namespace hvn::win
