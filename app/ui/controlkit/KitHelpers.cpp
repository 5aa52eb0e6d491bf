/*
 * Gathers small stateless helpers around windows, themes, texts and menus. The two menu searches
 * share the recursive FindInMenu and differ in the test they hand it; the others stand alone.
 */
#include "ui/controlkit/KitHelpers.h"

#include <cwchar>
#include <vector>

#include <strings.h>

#include "common/strings/ResStringHooks.h"
#include "platform/win/Format.h"
#include "platform/win/MessageText.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"

namespace controlkit {

bool IsWindowClass(HWND window, const wchar_t* name, bool ignoreCase)
{
    // The buffer starts as zeros, so a failed query compares as an empty class name.
    wchar_t buffer[64] = {};
    ::GetClassNameW(window, buffer, 64);
    return ignoreCase ? ::wcscasecmp(buffer, name) == 0 : std::wcscmp(buffer, name) == 0;
}

bool TakesFlatLook(DWORD style, bool splitButtonsToo)
{
    constexpr DWORD kPushLike = 0x1000;
    if (style & kPushLike)
        return false;
    // The low four bits hold the button type, so other style bits do not disturb the choice:
    // 0x50010003 gives 3 and true, while 0x1003 has already been turned away as push-like.
    switch (style & 0x0F) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
        return true;
    case 12:
    case 13:
        return splitButtonsToo;
    default:
        return false;
    }
}

bool IsClassicLook()
{
    HMODULE theme = ::LoadLibraryW(L"uxtheme.dll");
    if (!theme)
        return true;
    using Query = BOOL (*)();
    auto appThemed = reinterpret_cast<Query>(::GetProcAddress(theme, "IsAppThemed"));
    auto themeActive = reinterpret_cast<Query>(::GetProcAddress(theme, "IsThemeActive"));
    // The missing-function tests come first and stop the evaluation before a null pointer is
    // called. The answers are taken before the module is freed.
    const bool classic = !appThemed || !themeActive || !appThemed() || !themeActive();
    ::FreeLibrary(theme);
    return classic;
}

void ToCrLf(CString& text)
{
    std::wstring out;
    const std::wstring in = text.str();
    out.reserve(in.size() + in.size() / 8);
    for (size_t i = 0; i < in.size(); ++i) {
        // The look back goes to the input, not the output, so existing pairs stay single:
        // "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (in[i] == L'\n' && (i == 0 || in[i - 1] != L'\r'))
            out += L'\r';
        out += in[i];
    }
    text = out.c_str();
}

int CompareWithText(const CString& text, UINT textId)
{
    CString loaded;
    HvnResLoadStringEx(loaded, textId);
    // The loaded text is the left operand: a negative result means that it sorts before the given
    // string.
    return loaded.Compare(text);
}

int CompareWithTextNoCase(const CString& text, UINT textId)
{
    CString loaded;
    HvnResLoadStringEx(loaded, textId);
    return loaded.CompareNoCase(text);
}

CString SystemErrorText(DWORD code)
{
    std::vector<wchar_t> buffer(1024);
    // No arguments are passed, so inserts such as %1 in the system's text must be ignored rather
    // than filled in. Zero characters means no text: code 5 would then read "Error code
    // 0x00000005".
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer.data(), DWORD(buffer.size()),
                                     nullptr);
    if (n == 0)
        return CString(hvn::win::FormatW(L"Error code 0x%08X", code).c_str());
    return CString(std::wstring(buffer.data(), n).c_str());
}

namespace {

// Menus nest only a few levels; the bound keeps a menu that holds itself from looping.
constexpr int kMaxMenuDepth = 32;

template <typename Match>
bool FindInMenu(HMENU menu, Match match, HMENU& holder, int& position, int depth)
{
    if (!menu || depth > kMaxMenuDepth)
        return false;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An item is tested before its submenu is entered, and holder and position are written on
        // a match alone, so a failed search leaves the caller's values untouched.
        if (match(menu, i)) {
            holder = menu;
            position = i;
            return true;
        }
        if (HMENU sub = ::GetSubMenu(menu, i); sub && FindInMenu(sub, match, holder, position, depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool FindMenuCommand(HMENU menu, UINT command, HMENU& holder, int& position)
{
    // GetMenuItemID answers -1 for an item that opens a submenu; leaving those out keeps them from
    // matching a command of that value.
    auto match = [command](HMENU m, int i) { return !::GetSubMenu(m, i) && ::GetMenuItemID(m, i) == command; };
    return FindInMenu(menu, match, holder, position, 0);
}

bool FindSubMenu(HMENU menu, HMENU subMenu, HMENU& holder, int& position)
{
    // A null handle has to be refused here, because GetSubMenu also returns null for plain items
    // and the first of them would match.
    if (!subMenu || !::IsMenu(subMenu))
        return false;
    auto match = [subMenu](HMENU m, int i) { return ::GetSubMenu(m, i) == subMenu; };
    return FindInMenu(menu, match, holder, position, 0);
}

} // namespace controlkit
