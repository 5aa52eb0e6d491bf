#pragma once
// The dockable dialog bar under every tool box: its own caption strip while docked (title
// and the close, minimise/maximise and push-pin buttons) or a gripper, a minimised state
// that leaves only the 45-pixel caption strip, a pushpinned state that locks it against
// minimising, and its own dock context for dragging and double-click docking.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CControlBar.h"

class CDockBarEx;

// A caption button of the image list: state 1 hot (raised frame), 2 pressed (sunken); the
// image is base + 1 with the active caption, base + 6 with the inactive one; a disabled
// button shows base + 1 blended.
void DrawCaptionButton(CDC* dc, CImageList* images, const CRect& rect, int state, int base, bool active,
                       bool enabled);

// The title cut from its end until, with "..." appended, it fits the width (one character
// kept at least); a title that fits stays whole.
std::wstring FitCaptionTitle(HDC dc, const std::wstring& title, int width);

struct CCaptionButtonInfo {
    int m_base = 0;
    std::wstring m_tip;
    CImageList m_images;
    int m_spare = 0;
    bool m_enabled = true;
};

class CDialogBarEx : public CDialogBar {
    DECLARE_DYNAMIC(CDialogBarEx)
public:
    // Hit codes of the caption buttons and timers of their hot state.
    static constexpr LRESULT kHitMinMax = 324;
    static constexpr LRESULT kHitPin = 323;
    static constexpr UINT_PTR kCloseTimer = 100;
    static constexpr UINT_PTR kMinMaxTimer = 101;
    static constexpr UINT_PTR kPinTimer = 102;
    static constexpr UINT kTimerPeriod = 100;
    static constexpr int kButtonSize = 13;
    static constexpr int kCaptionLook = 0x8001;
    // Tool tips of the caption buttons.
    static constexpr UINT kTipClose = 24101;
    static constexpr UINT kTipPushpin = 24102;
    static constexpr UINT kTipMinimize = 24103;
    static constexpr UINT kTipMaximize = 24104;

    CDialogBarEx();
    ~CDialogBarEx() override;

    virtual void SetMinimized(bool minimized);
    virtual void OnChangeMinMaxState() {}
    virtual bool IsAutoResizable() const { return false; }
    virtual void Resize(int, bool) {}
    virtual void UpdateAllDialogBars() {}
    virtual int GetHeight() const;
    virtual int GetWidth() const;
    virtual int GetDockedWidth() const { return GetWidth(); }
    // The height of the box folded in its dock: its caption and what it keeps below.
    virtual int MinimizedHeight() const;
    // The least height the bar can be resized to when its column needs room, its content
    // scrolling inside; a bar that cannot scroll keeps its height.
    virtual int LeastHeight() const { return GetHeight(); }

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;

    bool IsMinimized() const { return m_minimized; }
    bool IsPushpined() const { return m_pushpinned; }
    void SetPushpined(bool pinned) { m_pushpinned = pinned; }
    void CalculateMinMaxState();
    bool GetEnableMinMaxButton() const { return m_minmax_enabled; }
    void SetPushPinEnabled(bool enabled) { m_pin.m_enabled = enabled; }
    bool GetPushPinEnabled() const { return m_pin.m_enabled; }
    void ActivateWindow(bool active);
    void SetDrawGripper(bool draw) { m_draw_gripper = draw; }
    bool GetDrawGripper() const { return m_draw_gripper; }
    void SetGripperHeight(int height) { m_caption_height = height; }
    int GetGapGripperHeight() const { return m_caption_height; }
    void SetDockedHeight(int pixels) { m_docked_height = ConvertPixelsToDialogHeight(pixels); }
    void SetDockedWidth(int pixels);
    int GetDockedHeightPixels() const { return ConvertDialogHeightToPixels(m_docked_height); }
    bool IsDocked() const { return m_pDockBar && !IsFloating(); }
    // 0 normal, 1 hot, 2 pressed.
    int GetCloseState() const { return m_close_state; }
    int GetMinMaxState() const { return m_minmax_state; }
    int GetPinState() const { return m_pin_state; }
    const CRect& GetCloseRect() const { return m_close_rect; }
    const CRect& GetMinMaxRect() const { return m_minmax_rect; }
    const CRect& GetPinRect() const { return m_pin_rect; }
    const CCaptionButtonInfo& GetMinMaxButton() const { return m_minmax; }
    const CCaptionButtonInfo& GetPinButton() const { return m_pin; }
    // The dock bar the bar belongs to: its side's, or its mini frame's when floating.
    CDockBar* GetOwningDockBar() const { return m_pDockBar; }
    CDockBarEx* GetDockBarEx() const;
    // The caption's title as last painted.
    const std::wstring& GetPaintedTitle() const { return m_painted_title; }

    static int ConvertDialogHeightToPixels(int units);
    static int ConvertPixelsToDialogHeight(int pixels);
    static int ConvertDialogWidthToPixels(int units);
    static int ConvertPixelsToDialogWidth(int pixels);

    static void SetAllowDragging(bool allow) { mg_allow_dragging = allow; }
    static bool GetAllowDragging() { return mg_allow_dragging; }
    static void SetImageList(UINT id) { m_resource_image_list = id; }
    static CDialogBarEx* GetLastActiveBar() { return mp_last_active_bar; }
    static void SetLastActiveBar(CDialogBarEx* bar) { mp_last_active_bar = bar; }
    static int GetDefaultWidth() { return 340; }
    static int GetDefaultHeight() { return 170; }
    static int GetMinimizedHeight() { return 45; }

    static inline bool mg_allow_dragging = true;
    static inline UINT m_resource_image_list = 0;
    static inline CDialogBarEx* mp_last_active_bar = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnNcPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcLButtonUp(UINT hit, CPoint point);
    void OnNcLButtonDblClk(UINT hit, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    // The button's hit code under the screen point, 0 when none.
    LRESULT ButtonAt(CPoint screen) const;
    void RepaintCaption();
    void PaintCaption(CDC& dc, const CRect& window);
    void PaintGripper(CDC& dc, const CRect& window);
    void PaintTitleStrip(CDC& dc, const CRect& window);
    void _SmoothResize(int from, int to);
    bool CanDrag() const { return mg_allow_dragging && m_pDockBar != nullptr; }

    int m_caption_height = 21;
    COLORREF m_background;
    int m_caption_look = kCaptionLook;
    bool m_active = true;
    bool m_minimized = false;
    bool m_pushpinned = false;
    bool m_minmax_enabled = true;
    bool m_draw_gripper = true;
    int m_close_state = 0;
    int m_pin_state = 0;
    int m_minmax_state = 0;
    CRect m_close_rect{0, 0, 0, 0};
    CRect m_pin_rect{0, 0, 0, 0};
    CRect m_minmax_rect{0, 0, 0, 0};
    CCaptionButtonInfo m_close;
    CCaptionButtonInfo m_pin;
    CCaptionButtonInfo m_minmax;
    int m_docked_height = 170; // layout units
    int m_docked_width = 340;  // layout units
    std::wstring m_painted_title;
};
