#pragma once
// The library's own buttons: a child window that paints nothing itself; a draw delegate
// draws one of four looks, and a state machine driven by the mouse messages picks the
// look, redraws and tells the owner of clicks with WM_COMMAND / BN_CLICKED.
#include "mfcext/Extras.h"

namespace Gdiplus {
class Graphics;
}

namespace MFCA {

class HVN_MFCA_API Button : public WndAdapter<CWnd> {
    DECLARE_DYNAMIC(Button)
public:
    enum DrawState { DRAW_NORMAL = 0, DRAW_PUSHED = 1, DRAW_HOVERED = 2, DRAW_DISABLED = 3 };

    class HVN_MFCA_API IDrawDelegate {
    public:
        virtual ~IDrawDelegate() = default;
        virtual bool IsSupportPushed(Button& button) = 0;
        virtual bool IsSupportHovered(Button& button) = 0;
        virtual bool IsSupportDisabled(Button& button) = 0;
        virtual void Draw(Button& button, DrawState look, Gdiplus::Graphics& graphics) = 0;
    };

    Button();
    ~Button() override;

    // The registered class, as an atom in a class-name pointer.
    static const wchar_t* GetClassNameW();

    IDrawDelegate* GetDrawDelegate() const;
    // Throws std::logic_error while the pointer hovers or tracks the button.
    void SetDrawDelegate(IDrawDelegate* delegate);

    // Pointer entered (true) or left the button while pressed.
    virtual void _HotSpotAction(bool inside);
    // Tracking ended; true asks for a notification of the owner.
    virtual bool _HotSpotResult(bool inside) = 0;

    class Impl;

protected:
    LRESULT OnDrawInGraphics(WPARAM graphics, LPARAM backBuffer);
    void OnLButtonDown(UINT flags, CPoint point);
    UINT OnGetDlgCode();
    // Sent (true) or posted WM_COMMAND BN_CLICKED to the owner, else the parent.
    void _NotifyOwner(bool send);
    DECLARE_MESSAGE_MAP()

private:
    Impl* impl_;
};

class HVN_MFCA_API PushButton : public Button {
    DECLARE_DYNCREATE(PushButton)
public:
    PushButton() = default;
    bool _HotSpotResult(bool inside) override;
};

class HVN_MFCA_API TouchButton : public Button {
    DECLARE_DYNCREATE(TouchButton)
public:
    explicit TouchButton(DWORD intervalMs = 0);
    ~TouchButton() override;
    DWORD GetNotifyRepeatInterval() const { return interval_; }
    void SetNotifyRepeatInterval(DWORD ms);
    void _HotSpotAction(bool inside) override;
    bool _HotSpotResult(bool inside) override;

private:
    void StartTimer();
    void StopTimer();
    bool OnTimer(WPARAM id);
    DWORD interval_;
    UINT_PTR timer_ = 0;
    WndMessageDispatcher timerHandler_;
};

class HVN_MFCA_API SwitchButton : public Button {
    DECLARE_DYNAMIC(SwitchButton)
public:
    explicit SwitchButton(bool checked);
    bool GetCheck() const { return checked_; }
    void SetCheck(bool check, bool quiet);

private:
    bool checked_ = false;
};

class HVN_MFCA_API CheckBox : public SwitchButton {
    DECLARE_DYNCREATE(CheckBox)
public:
    explicit CheckBox(bool checked = false) : SwitchButton(checked) {}
    void ToggleCheck(bool quiet) { SetCheck(!GetCheck(), quiet); }
    bool _HotSpotResult(bool inside) override;
};

class HVN_MFCA_API RadioButton : public SwitchButton {
    DECLARE_DYNCREATE(RadioButton)
public:
    explicit RadioButton(bool checked = false) : SwitchButton(checked) {}
    bool _HotSpotResult(bool inside) override;
};

} // namespace MFCA
