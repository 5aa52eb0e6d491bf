/*
 * Turns key and mouse messages into hot key values that the native control stores. One class
 * builds the value from the key pressed; the other maps a mouse message to a code in WindowProc,
 * and _SetHotKey joins it with the modifiers held and stores it. Nothing else keeps the
 * combination: painting and GetHotMouseKey read it back from the native control. The latch is the
 * only state beside it, and keeps the modifier keys from overwriting a recorded mouse action.
 */
#include "guicontrols/input/HotKeyControls.h"

#include "common/strings/ResStringHooks.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

bool Held(int key)
{
    // The high bit is set while the key is down, as of the message being handled.
    return (::GetKeyState(key) & 0x8000) != 0;
}

bool IsModifier(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

} // namespace

// ---------------------------------------------------------------- CHvnHotKeyCtrl

IMPLEMENT_DYNAMIC(CHvnHotKeyCtrl, CHotKeyCtrl)

BEGIN_MESSAGE_MAP(CHvnHotKeyCtrl, CHotKeyCtrl)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CHvnHotKeyCtrl::OnKeyDown(UINT key, UINT, UINT flags)
{
    // A modifier alone goes to the native control, which shows it while it is held.
    if (IsModifier(key)) {
        Default();
        return;
    }
    // Any key with what is held, past the native control's rules.
    WORD modifiers = 0;
    if (Held(VK_SHIFT))
        modifiers |= HOTKEYF_SHIFT;
    if (Held(VK_CONTROL))
        modifiers |= HOTKEYF_CONTROL;
    if (Held(VK_MENU))
        modifiers |= HOTKEYF_ALT;
    if (flags & 0x100) // bit 24 of lParam: an extended key
        modifiers |= HOTKEYF_EXT;
    // Ctrl+Shift+Delete from the extended keys gives 0x0B2E: VK_DELETE (0x2E) below, shift 1,
    // control 2 and extended 8 above.
    SendMessage(HKM_SETHOTKEY, MAKEWORD(BYTE(key), BYTE(modifiers)));
}

// ---------------------------------------------------------------- CHvnHotMouseKeyCtrl

IMPLEMENT_DYNAMIC(CHvnHotMouseKeyCtrl, CHotKeyCtrl)

const UINT CHvnHotMouseKeyCtrl::mg_mouse_shortcut_string_id[8] = {1845, 1846, 1847, 1848, 1849, 1850, 1851, 1852};

void CHvnHotMouseKeyCtrl::SetHotMouseKey(BYTE code, bool ctrl, bool shift, bool alt)
{
    const BYTE modifiers = BYTE((shift ? HOTKEYF_SHIFT : 0) | (ctrl ? HOTKEYF_CONTROL : 0) | (alt ? HOTKEYF_ALT : 0));
    SendMessage(HKM_SETHOTKEY, MAKEWORD(code, modifiers));
    OnSetHotKey();
}

void CHvnHotMouseKeyCtrl::GetHotMouseKey(BYTE& code, bool& ctrl, bool& shift, bool& alt) const
{
    const WORD value = WORD(SendMessage(HKM_GETHOTKEY));
    code = LOBYTE(value);
    const BYTE modifiers = HIBYTE(value);
    ctrl = (modifiers & HOTKEYF_CONTROL) != 0;
    shift = (modifiers & HOTKEYF_SHIFT) != 0;
    alt = (modifiers & HOTKEYF_ALT) != 0;
}

CString CHvnHotMouseKeyCtrl::GetHotMouseKeyName(BYTE code, bool ctrl, bool shift, bool alt)
{
    CString name;
    if (ctrl)
        name += GetKeyName(VK_CONTROL, FALSE) + L" + ";
    if (shift)
        name += GetKeyName(VK_SHIFT, FALSE) + L" + ";
    if (alt)
        name += GetKeyName(VK_MENU, FALSE) + L" + ";
    // Without a modifier, code 0 goes on and gets its own text, 1845.
    if ((ctrl || shift || alt) && code == eNone)
        return name;
    if (code < 8) {
        CString text;
        HvnResLoadStringEx(text, mg_mouse_shortcut_string_id[code]);
        name += text;
    }
    return name;
}

CString CHvnHotMouseKeyCtrl::_GetHotMouseKeyName() const
{
    BYTE code = 0;
    bool ctrl = false, shift = false, alt = false;
    GetHotMouseKey(code, ctrl, shift, alt);
    return GetHotMouseKeyName(code, ctrl, shift, alt);
}

// The latch leaves Alt out: Ctrl or Shift still held after the click would repeat as key-down
// messages, and the native control would replace the stored value with them.
void CHvnHotMouseKeyCtrl::_SetHotKey(BYTE code)
{
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT), alt = Held(VK_MENU);
    const BYTE modifiers = BYTE((shift ? HOTKEYF_SHIFT : 0) | (ctrl ? HOTKEYF_CONTROL : 0) | (alt ? HOTKEYF_ALT : 0));
    SendMessage(HKM_SETHOTKEY, MAKEWORD(code, modifiers));
    m_latch = ctrl || shift;
    OnSetHotKey();
}

void CHvnHotMouseKeyCtrl::Paint()
{
    // The style belongs to the window class and needs a window to be set through, so the first
    // paint does it, once for each object.
    if (m_classStylePending) {
        // Double-clicks must arrive.
        ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) | CS_DBLCLKS);
        m_classStylePending = false;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ previous = font ? ::SelectObject(dc, font) : nullptr;
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    const CString name = _GetHotMouseKeyName();
    ::DrawTextW(dc, name.GetString(), name.GetLength(), &client, DT_BOTTOM);
    ::SetBkMode(dc, mode);
    if (previous)
        ::SelectObject(dc, previous);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CHvnHotMouseKeyCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    BYTE code = eNone;
    switch (message) {
    case WM_LBUTTONDOWN: code = eLeftClick; break;
    case WM_LBUTTONDBLCLK: code = eLeftDoubleClick; break;
    case WM_RBUTTONDOWN: code = eRightClick; break;
    case WM_RBUTTONDBLCLK: code = eRightDoubleClick; break;
    case WM_MBUTTONDOWN: code = eMiddleClick; break;
    case WM_MBUTTONDBLCLK: code = eMiddleDoubleClick; break;
    case WM_MOUSEWHEEL: code = eWheel; break;
    // Other keys stop here, or the native control would put a key code into the low byte, where
    // the mouse code is kept.
    case WM_KEYDOWN:
        // Only the modifiers reach the native control, and not while a mouse action holds them.
        if (!IsModifier(wParam) || m_latch || (lParam & 0xFFFF) >= 2)
            return 0;
        break;
    case WM_KEYUP:
        // Letting go of any modifier ends the latch, even if another is still held.
        if (IsModifier(wParam))
            m_latch = false;
        break;
    case WM_SYSKEYDOWN:
        // Bit 30 is set when the key was already down, so only the first Alt message passes and
        // its repeats are dropped.
        if (wParam == VK_MENU && (lParam & (1L << 30)))
            return 0;
        break;
    case WM_PAINT: Paint(); return 0;
    default: break;
    }
    // A double-click is recorded twice: its first press stores code 1, then the double-click
    // message replaces it with 2, and OnSetHotKey runs both times.
    if (code != eNone) {
        _SetHotKey(code);
        return CHotKeyCtrl::WindowProc(message, wParam, lParam);
    }
    return CHotKeyCtrl::WindowProc(message, wParam, lParam);
}
