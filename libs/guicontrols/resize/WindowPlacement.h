#pragma once
// Ways to keep a window's placement apart from the resizable dialogs' own records:
// a compact 17-byte record of the normal rectangle and show state as one binary value,
// put back inside the work area when recalled; a placement that remembers the screen it
// was taken on, kept as text values and scaled to the screen it is read back on; and a
// placement that restores minimised and maximised windows through system commands.
#include "base/settings/MRegKey.h"
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/win/window/Window.h"

class CWnd;

// The record: show state (1 normal, 2 minimised, 3 maximised), then left, top, right and
// bottom of the normal rectangle as signed little-endian 32-bit integers.
HVN_GUI_API void SaveWndPos(HWND window, MRegKey key, const wchar_t* valueName);
// The show state used. A missing value, or one of another type or length, shows the
// window normally when `show` is set and answers 1. With `show` off the window is placed
// hidden; a minimised record becomes normal unless `allowMinimised` is set.
HVN_GUI_API int RecallWndPos(HWND window, MRegKey key, const wchar_t* valueName, int allowMinimised, int show);

struct HVN_GUI_API MSWindowPlacement {
    MSWindowPlacement();

    // Screen size and limits of the primary screen now.
    void SetMetrics();
    // Takes a placement recorded on a screen of `recorded` size, scaled to this screen.
    void Set(const WINDOWPLACEMENT& placement, CSize recorded);
    CPoint ScalePoint(CPoint point, CSize recorded) const;
    // Moved, never resized: the corner scaled, then kept within the limits.
    CRect ScaleRect(CRect rect, CSize recorded) const;

    // "Flags", "ShowCmd", "MinPosition", "MaxPositoin", "NormalStateRect", "ScreenSize" as
    // decimal texts under HKEY_CURRENT_USER\<keyPath>\<name>; single failures are silent.
    void SaveRegistry(const wchar_t* keyPath, const wchar_t* name) const;
    // False, the record unchanged, at the first missing or malformed value (too few
    // numbers, a number past 32 bits, a zero screen width or height).
    bool LoadRegistry(const wchar_t* keyPath, const wchar_t* name);

    WINDOWPLACEMENT m_wp{};
    CSize m_screen;
    CRect m_limits;
};

class HVN_GUI_API MWP {
public:
    MWP();
    explicit MWP(HWND window);

    void Get(HWND window);
    // Restores the normal rectangle, then posts SC_MINIMIZE or SC_MAXIMIZE for a stored
    // minimised or maximised show command; nothing is posted when the placement fails.
    void Set(HWND window) const;
    RECT& GetRect() { return m_wp.rcNormalPosition; }
    const RECT& GetRect() const { return m_wp.rcNormalPosition; }

    WINDOWPLACEMENT m_wp{};
};

// A window's placement kept under a profile section of its own, for windows that keep it
// themselves (the main frame, modeless tools): "Left", "Right", "Top", "Bottom" written
// (`write` true) or read as the resizable dialogs keep theirs. Reading leaves an absent
// edge unchanged and answers false.
HVN_GUI_API bool SaveWindowPlacementRect(CRect& rect, LPCWSTR section, bool write);
// The window's normal rectangle and its "State", as RestoreWindowPlacement reads them.
HVN_GUI_API bool SaveWindowPlacement(CWnd* window, LPCWSTR section);
// Reads the rectangle and "State" of the section; only when all five are present is the
// placement applied: a resizable window keeps at least its current size (unless it has no
// rectangle yet), a fixed one its size exactly, and the centre is kept on a monitor. A
// visible window is shown without being activated (normal and hidden states show it
// normal, minimised minimised); a hidden one stays hidden unless `showWhenHidden` asks for
// the stored state. False when nothing was applied.
HVN_GUI_API bool RestoreWindowPlacement(CWnd* window, LPCWSTR section, bool showWhenHidden = false);
// Moves the rectangle, its size unchanged, until its centre lies on the monitor nearest to
// it (the primary screen when no monitor answers).
HVN_GUI_API void KeepRectOnMonitor(CRect& rect);
HVN_GUI_API bool IsRectAllZero(const CRect& rect);
