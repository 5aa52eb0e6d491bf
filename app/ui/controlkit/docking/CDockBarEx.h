#pragma once
// The dock bars along the four sides of the main frame: laid out as the standard ones, and
// on the left and right sides each column of dialog bars stacked from its top, with room
// made for a bar that is maximised (an auto-resizable neighbour shrinks first, then other
// bars give up height from the bottom up down to their least, never a pushpinned one, then
// the bar itself; none is folded), auto-resizable bars
// stretched to fill their column, and a strip of push-pin and show/hide buttons at the edge
// with which the right side hides itself once the pointer leaves it. A side whose stacked
// bars are taller than the frame offers them under a vertical scroll bar: its bar, the
// wheel anywhere over the side, and the keyboard focus moving into a bar out of sight
// scroll them.
#include <array>
#include <memory>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CControlBar.h"

class CDialogBarEx;

class CDockBarEx : public CDockBar {
    DECLARE_DYNAMIC(CDockBarEx)
public:
    // The commands of the buttons arrive in 16 bits: 142857 as 11785, 285714 as 23570.
    static constexpr UINT kPinButtonId = 142857;
    static constexpr UINT kShowHideButtonId = 285714;
    static constexpr UINT kPinCommand = kPinButtonId & 0xFFFF;
    static constexpr UINT kShowHideCommand = kShowHideButtonId & 0xFFFF;
    static constexpr UINT_PTR kLeaveTimer = 103;
    static constexpr UINT kLeavePeriod = 100;
    static constexpr int kMinimizedHeight = 45;
    // The space left between two bars stacked in a column.
    static constexpr int kBarGap = 2;
    static constexpr UINT kScrollBarId = 100;
    // One line of the scroll bar's arrows, and a third of one wheel notch.
    static constexpr int kScrollLine = 20;

    CDockBarEx() : CDockBarEx(false, false, 0) {}
    CDockBarEx(bool useScrollbar, bool useArrowButton, int minimumHeight);
    ~CDockBarEx() override;

    // The frame's docking with these dock bars on the sides of the style (plain ones that
    // are there already are replaced). A dock bar that cannot be made raises
    // CResourceException.
    static void FrameEnableDocking(CFrameWnd* frame, DWORD dockStyle, bool useScrollbar, bool useArrowButton,
                                   int minimumHeight);
    static CDockBarEx* GetDockBar(CFrameWnd* frame, UINT id);
    static bool GetUseScrollbar() { return mg_use_scrollbar; }

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    // Makes room in the bar's column; false with scroll bars or for an auto-resizable bar.
    bool MaximizeDialogBar(CDialogBarEx* bar);
    bool CanMaximizeDialogBar(CDialogBarEx* bar);
    // Bars of the column whose content scrolls give up height from the bottom up, down to
    // their least, until the column ends at the side's end; the kept bar, pushpinned, folded
    // and auto-resizable bars keep theirs. Where the column ends then.
    int ShrinkScrollingBars(CControlBar* inColumn, const CDialogBarEx* keep);
    // The bottom of the bar's column (its visible bars' heights and the gaps between them),
    // with the index of the column in its row list; -1 when the bar is not docked here.
    int _CalculateBottomPosition(CControlBar* bar, int* row = nullptr) const;
    void _AdjustAutoresizableDialogBar(CDialogBarEx* bar);
    // The height the side offers.
    int _GetSizeMax() const;

    // The stacked bars pass the side's end: the scroll bar shows, the bars move up by the
    // scroll position (0 while everything fits).
    bool IsScrolling() const { return m_scroll_bar.m_hWnd && (m_scroll_bar.GetStyle() & WS_VISIBLE) != 0; }
    int GetScrollPosition() const { return m_scroll_pos; }
    CScrollBar& GetScrollBar() { return m_scroll_bar; }
    // Scrolls the bars so that the window (a docked bar or a control in one) is in sight
    // at the next layout, its top first when it is taller than the side.
    void BringIntoSight(HWND window);

    // Eight bitmap ids each: normal, selected, focused and disabled looks, in pairs (pinned
    // or shown first, then unpinned or hidden).
    void AddPinButton(const std::array<UINT, 8>& bitmaps);
    void AddShowHideButtonEx(const std::array<UINT, 8>& bitmaps);
    void SetButtonBarDelimiterId(UINT bitmap);
    void SetPinned(bool pinned);
    bool IsPinned() const { return m_pinned; }
    void SetHidden(bool hidden);
    bool IsHidden() const { return m_hidden; }
    bool HasButtons() const { return m_pin_button.m_hWnd || m_show_hide_button.m_hWnd; }
    bool IsLeaveWatchRunning() const { return m_leave_timer != 0; }
    CButton& GetPinButton() { return m_pin_button; }
    CButton& GetShowHideButton() { return m_show_hide_button; }
    // The bitmap each button shows for an owner-draw item state (ODS_*): the look's pair,
    // the first of it while pinned (shown); a look without a bitmap shows the normal one.
    UINT GetPinBitmap(UINT itemState = 0) const;
    UINT GetShowHideBitmap(UINT itemState = 0) const;

    int _GetPinButtonLeft() const { return m_pin_rect.left; }
    int _GetPinButtonTop() const { return m_pin_rect.top; }
    int _GetPinButtonWidth() const { return m_pin_rect.Width(); }
    int _GetPinButtonHeight() const { return m_pin_rect.Height(); }
    int _GetShowHideExButtonLeft() const { return m_show_hide_rect.left; }
    int _GetShowHideExButtonTop() const { return m_show_hide_rect.top; }
    int _GetShowHideExButtonWidth() const { return m_show_hide_rect.Width(); }
    int _GetShowHideExButtonHeight() const { return m_show_hide_rect.Height(); }
    // The wider button plus 4; 0 without buttons.
    int _GetButtonsBarWidth() const;
    int _GetButtonsBarHeigh() const;
    int _GetButtonsBarDelimiterWidth() const { return m_delimiter_size.cx; }
    int _GetButtonsBarDelimiterHeigh() const { return m_delimiter_size.cy; }

    static inline bool mg_use_scrollbar = false;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    void _SetPinned();
    void _SetUnpinned();
    void _SetHidden();
    void _SetShowed();
    void _UpdatePinButtonImage();
    void _UpdateShowHideExButtonImage();
    void _StartMouseLeaveWatch();
    void _StopMouseLeaveWatch();
    void RecalcFrame();
    bool IsRightSide() const { return (m_dwStyle & CBRS_ALIGN_RIGHT) != 0; }
    CSize LayOutColumns();
    // To the position, kept within the content; the bars move at once.
    void ScrollTo(int position);
    void OnScroll(UINT code);
    // The keyboard focus went into a bar out of sight: it is brought into sight.
    void FollowFocus();

    bool m_use_scrollbar;
    bool m_use_arrow;
    int m_minimum_height;
    CButton m_pin_button;
    std::array<UINT, 8> m_pin_bitmaps{};
    CButton m_show_hide_button;
    std::array<UINT, 8> m_show_hide_bitmaps{};
    bool m_pinned = true;
    bool m_hidden = false;
    CRect m_pin_rect{0, 0, 0, 0};
    CRect m_show_hide_rect{0, 0, 0, 0};
    UINT_PTR m_leave_timer = 0;
    UINT m_delimiter_id = 0;
    CSize m_delimiter_size{0, 0};
    CStatic m_pin_delimiter;
    CStatic m_show_hide_delimiter;
    CScrollBar m_scroll_bar;
    int m_scroll_pos = 0;
    int m_content_height = 0;
    HWND m_sight = nullptr;      // to be brought into sight at the next layout
    HWND m_focus_seen = nullptr; // the focus at the last idle pass
};
