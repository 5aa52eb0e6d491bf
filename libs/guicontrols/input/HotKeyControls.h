#pragma once
// Hot key controls. CHvnHotKeyCtrl takes any key with the modifiers held, without the
// native control's rules. CHvnHotMouseKeyCtrl records a mouse action (a click, a double-click
// or the wheel) with Ctrl, Shift and Alt and shows it by name; the keyboard only shows the
// modifiers. Values are the native control's: the low byte a key or mouse code, the high
// byte the HOTKEYF_ modifiers.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API CHvnHotKeyCtrl : public CHotKeyCtrl {
    DECLARE_DYNAMIC(CHvnHotKeyCtrl)
public:
    CHvnHotKeyCtrl() = default;
    ~CHvnHotKeyCtrl() override = default;

protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};

class HVN_GUI_API CHvnHotMouseKeyCtrl : public CHotKeyCtrl {
    DECLARE_DYNAMIC(CHvnHotMouseKeyCtrl)
public:
    enum MouseCode : BYTE {
        eNone = 0,
        eLeftClick = 1,
        eLeftDoubleClick = 2,
        eRightClick = 3,
        eRightDoubleClick = 4,
        eMiddleClick = 5,
        eMiddleDoubleClick = 6,
        eWheel = 7,
    };
    // The text identifiers of the codes' names, by code.
    static const UINT mg_mouse_shortcut_string_id[8];

    CHvnHotMouseKeyCtrl() = default;
    ~CHvnHotMouseKeyCtrl() override = default;

    void SetHotMouseKey(BYTE code, bool ctrl, bool shift, bool alt);
    void GetHotMouseKey(BYTE& code, bool& ctrl, bool& shift, bool& alt) const;
    // "Ctrl + Shift + Alt + " as held, then the code's name; with a modifier and code 0
    // the name ends at the last " + ". Codes above 7 have no name.
    static CString GetHotMouseKeyName(BYTE code, bool ctrl, bool shift, bool alt);
    bool IsModifierLatched() const { return m_latch; }

protected:
    // After every change of the combination.
    virtual void OnSetHotKey() {}
    CString _GetHotMouseKeyName() const;
    // The held modifiers with the code; latches while Ctrl or Shift is held.
    void _SetHotKey(BYTE code);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    bool m_latch = false;
    bool m_classStylePending = true;
};
