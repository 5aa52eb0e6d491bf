#include "platform/win/shell/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/Window.h"

namespace {

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    std::thread::id holder;
    std::map<UINT, HGLOBAL> data;
    std::map<UINT, HGLOBAL> synthesized; // made from the other text format when asked for
    bool refuseNext = false;
    bool changed = false; // emptied or set since it was opened: other programs hear at closing
    DWORD sequence = 1;   // one more at each change of the content
};

ClipboardState& State()
{
    static auto* state = new ClipboardState;
    return *state;
}

bool HeldByCaller(ClipboardState& s)
{
    return s.open && s.holder == std::this_thread::get_id();
}

// A bitmap the clipboard took is a GDI object, every other format a global block.
void Release(UINT format, HGLOBAL data)
{
    if (format == CF_BITMAP)
        DeleteObject(reinterpret_cast<HBITMAP>(data));
    else
        GlobalFree(data);
}

void FreeAll(std::map<UINT, HGLOBAL>& blocks)
{
    for (auto& entry : blocks)
        Release(entry.first, entry.second);
    blocks.clear();
}

// The other text format, when it is there to convert from.
bool Synthesizable(const ClipboardState& s, UINT format)
{
    return (format == CF_UNICODETEXT && s.data.count(CF_TEXT)) || (format == CF_TEXT && s.data.count(CF_UNICODETEXT));
}

HGLOBAL Block(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// Converts the text of one format into a block of the other; the source is read no
// further than its block, terminated or not.
HGLOBAL Synthesize(HGLOBAL source, UINT to)
{
    const void* p = GlobalLock(source);
    if (!p)
        return nullptr;
    const size_t size = GlobalSize(source);
    HGLOBAL out = nullptr;
    if (to == CF_UNICODETEXT) {
        const auto* a = static_cast<const char*>(p);
        const std::wstring w = hvn::win::AnsiToWide(std::string_view(a, static_cast<size_t>(std::find(a, a + size, '\0') - a)));
        out = Block(w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    } else {
        const auto* w = static_cast<const wchar_t*>(p);
        const size_t max = size / sizeof(wchar_t);
        const std::string a = hvn::win::WideToAnsi(std::wstring(w, std::find(w, w + max, L'\0')));
        out = Block(a.c_str(), a.size() + 1);
    }
    GlobalUnlock(source);
    return out;
}

// On a display the clipboard is shared with other programs: when one of them holds it and
// it changed, its text becomes this clipboard's content. Never while it is open: the
// blocks handed out stay valid until it closes.
void TakeOtherProgramsText(ClipboardState& s)
{
    hvn::win::detail::DisplayBackend* display = hvn::win::detail::Backend();
    if (!display || s.open)
        return;
    std::wstring text;
    if (!display->OtherProgramsText(text))
        return;
    FreeAll(s.data);
    FreeAll(s.synthesized);
    ++s.sequence;
    if (!text.empty())
        if (HGLOBAL block = Block(text.c_str(), (text.size() + 1) * sizeof(wchar_t)))
            s.data[CF_UNICODETEXT] = block;
}

// What other programs get from this one: its text, or nothing when it holds none.
void OfferToOtherPrograms(ClipboardState& s)
{
    hvn::win::detail::DisplayBackend* display = hvn::win::detail::Backend();
    if (!display)
        return;
    HGLOBAL block = nullptr;
    if (auto it = s.data.find(CF_UNICODETEXT); it != s.data.end())
        block = it->second;
    HGLOBAL made = nullptr;
    if (!block && s.data.count(CF_TEXT))
        block = made = Synthesize(s.data[CF_TEXT], CF_UNICODETEXT);
    const auto* w = block ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr;
    if (w) {
        const size_t max = GlobalSize(block) / sizeof(wchar_t);
        const std::wstring text(w, std::find(w, w + max, L'\0'));
        GlobalUnlock(block);
        display->PublishText(&text);
    } else {
        display->PublishText(nullptr);
    }
    if (made)
        GlobalFree(made);
}

} // namespace

extern "C" {

BOOL OpenClipboard(HWND)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.open && s.holder != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!s.open) {
        TakeOtherProgramsText(s);
        s.changed = false;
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
    if (s.changed)
        OfferToOtherPrograms(s);
    s.changed = false;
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
    FreeAll(s.data);
    FreeAll(s.synthesized);
    s.changed = true;
    ++s.sequence;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    TakeOtherProgramsText(s);
    return s.data.count(format) || Synthesizable(s, format) ? TRUE : FALSE;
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
    if (it != s.data.end())
        return it->second;
    if (!Synthesizable(s, format))
        return nullptr;
    auto made = s.synthesized.find(format);
    if (made != s.synthesized.end())
        return made->second;
    HGLOBAL block = Synthesize(s.data[format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT], format);
    if (block)
        s.synthesized[format] = block;
    return block;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!HeldByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (s.refuseNext) {
        s.refuseNext = false;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto it = s.data.find(format);
    if (it != s.data.end() && it->second != data)
        Release(format, it->second);
    s.data[format] = data;
    // A conversion made from older text is stale now.
    FreeAll(s.synthesized);
    s.changed = true;
    ++s.sequence;
    return data;
}

UINT EnumClipboardFormats(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (format == 0)
        TakeOtherProgramsText(s);
    std::map<UINT, bool> all;
    for (auto& entry : s.data)
        all[entry.first] = true;
    for (UINT text : {CF_TEXT, CF_UNICODETEXT})
        if (Synthesizable(s, text))
            all[text] = true;
    auto it = format == 0 ? all.begin() : all.upper_bound(format);
    SetLastError(0);
    return it == all.end() ? 0 : it->first;
}

int CountClipboardFormats()
{
    int n = 0;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        ++n;
    return n;
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    return RegisterWindowMessageW(name);
}

DWORD GetClipboardSequenceNumber()
{
    ClipboardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    TakeOtherProgramsText(s);
    return s.sequence;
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
