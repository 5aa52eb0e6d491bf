#pragma once
// The tab strip of the tool boxes: titles that shrink with ".." when the tabs do not fit
// (a strip of rows first takes a second row),
// the full title kept as each tab's tool tip, and tabs that are dragged: within the strip to
// reorder the box's pages, onto another box to move the page there, and onto free space of
// the frame to tear the page off into a floating box.
#include <memory>
#include <vector>

#include "guicontrols/skin/CGradientTabCtrl.h"

class CDockToolBox;

class CDragTabCtrl : public CGradientTabCtrl {
    DECLARE_DYNAMIC(CDragTabCtrl)
public:
    static constexpr int kEllipsisMinTabWidth = 10;
    static constexpr int kPlainMinTabWidth = 42;
    // A strip made with TCS_MULTILINE wraps into this many rows before titles shorten.
    static constexpr int kMostRows = 2;

    CDragTabCtrl();
    ~CDragTabCtrl() override;

    LONG InsertItem(int index, TCITEMW* item);
    LONG InsertItem(int index, LPCWSTR text);
    LONG InsertItem(int index, LPCWSTR text, int image);
    LONG InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param);
    LONG InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param, DWORD state, DWORD stateMask);
    BOOL DeleteItem(int index);
    int SetCurSel(int index);

    void AllowEllipsis(bool allow);
    bool IsEllipsis() const { return m_ellipsis; }
    void AllowDragging(bool allow) { m_allow_dragging = allow; }
    bool IsDraggingAllowed() const { return m_allow_dragging; }
    void AllowDirectDrag(bool allow) { m_allow_direct_drag = allow; }
    bool IsDragging() const { return m_dragging; }
    int GetSrcIndex() const { return m_src_index; }
    int GetDestinationIndex() const { return m_dest_index; }
    // The full title of the tab (its text before any shrinking).
    CString GetFullTitle(int index) const;
    CToolTipCtrl* GetToolTips() const { return m_tool_tips.get(); }

    static void SetCursorDrag(UINT id) { m_resource_cursor_drag_id = id; }
    static void SetCursorProhibited(UINT id) { m_resource_cursor_prohibited_id = id; }
    static inline UINT m_resource_cursor_drag_id = 0;
    static inline UINT m_resource_cursor_prohibited_id = 0;

    BOOL PreTranslateMessage(MSG* msg) override;

    void _OnInsertItem(int index);
    void _SetItemText(int index, const CString& text);
    CString _GetItemText(int index) const;
    void _AdjustTabs();
    // The insertion mark at a point of the client area; sets the destination index.
    void _DrawIndicator(int x, int y);
    // The mark's place repainted, no mark left.
    void _EraseIndicator();
    // The outline of the dragged box at a screen point; invisible over a tab strip.
    void _DrawFocusRect(int x, int y, bool overTabs);
    // The selected page into the box, through the tool-sheet manager.
    void _MovePageToToolbox(CDockToolBox* box);
    const CRect& GetIndicatorRect() const { return m_indicator; }
    // The outline last drawn (screen), empty when none shows.
    const CRect& GetDragRect() const { return m_drag_rect; }
    // Where a floating box torn off at the cursor puts its top-left corner.
    static constexpr int kTearOffLeft = 30;
    static constexpr int kTearOffUp = 35;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSelChange(NMHDR* header, LRESULT* result);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    // Whether the tab box the strip lives in is minimised on its side.
    bool IsInMinimisedDockedBox() const;
    CDockToolBox* OwnBox() const;
    // What lies under a screen point: this strip (or its box), another strip, free space of
    // a frame, or nothing of the program.
    enum class Over { Self, OtherStrip, Frame, Nothing };
    Over TargetAt(CPoint screen, CDragTabCtrl** strip) const;
    void TearOff(CPoint screen);
    void EraseDragRect();
    int TabWidth(int index) const;

    bool m_allow_dragging = true;
    bool m_allow_direct_drag = false;
    bool m_dragging = false;
    bool m_ellipsis = false;
    // In tab order, whatever the tabs' own parameters hold.
    std::vector<CString> m_full_titles;
    CRect m_indicator{0, 0, 0, 0};
    int m_src_index = -1;
    int m_dest_index = -1;
    CSize m_box_size{0, 0};
    CRect m_drag_rect{0, 0, 0, 0};
    CSize m_drag_frame{0, 0};
    bool m_drag_drawn = false;
    CDragTabCtrl* m_last_target = nullptr;
    std::unique_ptr<CToolTipCtrl> m_tool_tips;
};
