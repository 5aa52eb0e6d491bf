#include "base/system/ClipboardText.h"
#include <algorithm>

#include <cstring>
#include <cwchar>

#include "platform/win/shell/Clipboard.h"
#include "platform/win/CodePage.h"

namespace {

BOOL Put(UINT format, const void* bytes, size_t size)
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    BOOL ok = FALSE;
    if (EmptyClipboard()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        if (block) {
            void* p = GlobalLock(block);
            std::memcpy(p, bytes, size);
            GlobalUnlock(block);
            ok = SetClipboardData(format, block) != nullptr;
            if (!ok)
                GlobalFree(block);
        }
    }
    CloseClipboard();
    return ok;
}

} // namespace

BOOL GetTextFromClipboard(std::wstring& text)
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    BOOL ok = FALSE;
    const bool unicode = IsClipboardFormatAvailable(CF_UNICODETEXT);
    if (unicode || IsClipboardFormatAvailable(CF_TEXT)) {
        HANDLE block = GetClipboardData(unicode ? CF_UNICODETEXT : CF_TEXT);
        const void* p = block ? GlobalLock(block) : nullptr;
        if (p) {
            // Read no further than the block, terminated or not.
            const size_t size = GlobalSize(block);
            if (unicode) {
                const auto* w = static_cast<const wchar_t*>(p);
                const size_t max = size / sizeof(wchar_t);
                text.assign(w, std::find(w, w + max, L'\0'));
            } else {
                const auto* a = static_cast<const char*>(p);
                text = hvn::win::AnsiToWide(std::string_view(a, static_cast<size_t>(std::find(a, a + size, '\0') - a)));
            }
            GlobalUnlock(block);
            ok = TRUE;
        }
    }
    CloseClipboard();
    return ok;
}

BOOL CopyStringToClipboard(const wchar_t* text)
{
    if (!text)
        return FALSE;
    return Put(CF_UNICODETEXT, text, (std::wcslen(text) + 1) * sizeof(wchar_t));
}

BOOL CopyStringToClipboard(const char* text)
{
    if (!text)
        return FALSE;
    return Put(CF_TEXT, text, std::strlen(text) + 1);
}
