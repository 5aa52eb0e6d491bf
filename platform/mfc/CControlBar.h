#pragma once
// Control bars and docking as a layout model. A frame that enables docking gets a dock bar
// per side (AFX_IDW_DOCKBAR_TOP ... _BOTTOM); a bar docks on one of them in a row, beside
// the other bars of that row, or floats in a small frame of its own whose one dock bar is
// AFX_IDW_DOCKBAR_FLOAT. RecalcLayout stacks the rows of each side from the frame's edges
// inwards, each bar at its fixed size, and gives the view what is left. The frame's dock
// state (CDockState) lists every bar with the rows of every dock bar: a row is the bar ids
// in order, 0 before the first row and after each, and a hidden bar's id carries 0x10000.
#include <vector>

#include "platform/mfc/CDockState.h"
#include "platform/mfc/CDocView.h"

// Bar styles: alignment, the borders drawn, behaviour.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// What a dynamic layout is asked for (CalcDynamicLayout's mode).
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// A bar hidden in its row keeps its place: its id in the row carries this bit.
#define AFX_DOCKED_HIDDEN_BAR 0x10000u

// What a stretched bar asks for along its side: all of it (its dock row gives what it has).
inline constexpr int kStretchedLength = 32767;

class CDockBar;
class CDockContext;

class HVN_PLATFORM_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    // Leaves its row and its frame's list.
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }
    // The sides the bar may dock on (CBRS_ALIGN_*), 0 for none.
    void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    BOOL IsFloating() const;
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE) != 0; }
    BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT); }
    virtual BOOL IsDockBar() const { return FALSE; }
    // The size the bar takes in a row: its window's size; stretched, the whole length
    // (kStretchedLength) along the orientation asked for.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // The size for a length along the bar (-1: none) and the LM_* mode; a bar that cannot
    // change its shape answers its fixed layout.
    virtual CSize CalcDynamicLayout(int length, DWORD mode)
    {
        (void)length;
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    }
    // The rectangle less the bar's borders (left and right or top and bottom by orientation)
    // and the edges its style draws.
    virtual void CalcInsideRect(CRect& rect, BOOL horizontal) const;

    CFrameWnd* GetDockSite() const { return m_pDockSite; }
    CDockBar* GetDockBar() const { return m_pDockBar; }
    // Its floating frame while it floats, else the frame it belongs to.
    CFrameWnd* GetDockingFrame() const;

    virtual void GetBarInfo(CControlBarInfo* info) const;
    virtual void SetBarInfo(const CControlBarInfo* info, CFrameWnd* frame);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 6;
    int m_cyTopBorder = 2;
    int m_cyBottomBorder = 2;
    UINT m_nMRUWidth = 32767;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    // The side it docked on last.
    UINT m_uMRUDockID = 0;
    // What drags the bar with the mouse, when it can be dragged (owned).
    CDockContext* m_pDockContext = nullptr;

protected:
    // What the bar's window leaves unerased (the framework class has no brush; a bar
    // control may leave parts between its items) takes the face colour.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The window of the class with the bar style kept apart from the window style, and the
    // bar joins the list of the frame its parent is (or belongs to).
    BOOL CreateBar(LPCWSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD windowStyleExtra = 0);
};

// A side of the frame, or a floating frame's inside: the bars it holds in rows.
class HVN_PLATFORM_API CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL floating = FALSE) : m_bFloating(floating) {}
    ~CDockBar() override;

    BOOL Create(CWnd* parent, DWORD style, UINT id);
    BOOL IsDockBar() const override { return TRUE; }
    // Takes the bar out of its previous row; see CFrameWnd::DockControlBar for the place.
    void Insert(CControlBar* bar, const RECT* screenRect);
    void Remove(CControlBar* bar);
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    // Places the rows' visible bars from the bar's own origin and answers the size they need
    // (0 across when nothing is visible). A bar of dynamic size is asked for its committed
    // layout on this side (CalcDynamicLayout with LM_COMMIT). A stretched bar (one that asks
    // for kStretchedLength) gets what is left of `length` in its row; with no length (-1,
    // a floating frame) it keeps what it asked for.
    CSize Layout(int length = -1);
    // The side's layout: Layout() along the room the frame offers in m_rectLayout first.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    void GetBarInfo(CControlBarInfo* info) const override;
    // The rows named by the entry's bar list, after the rows of bars it does not name.
    void SetBarInfo(const CControlBarInfo* info, CFrameWnd* frame) override;

    BOOL m_bFloating;
    std::vector<std::vector<CControlBar*>> m_rows;
    // The frame's client area still free when the side was laid out last (frame client
    // coordinates; empty before).
    CRect m_rectLayout{0, 0, 0, 0};

private:
    // Out of its previous row, onto this bar's side (style, parent, pointer).
    void Attach(CControlBar* bar);
};

// A bar whose size comes from a dialog template of the resource chain (dialog units into
// pixels through the dialog base units); the template's controls are not made, its owner
// adds what it shows. A missing template gives an empty bar.
class HVN_PLATFORM_API CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar() = default;
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    // The template's size, stretched to 32767 along a stretched side.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    CSize m_sizeDefault{0, 0};
};

// The frame a floating bar sits in: a pop-up owned by the frame it belongs to.
class HVN_PLATFORM_API CMiniDockFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}
    ~CMiniDockFrameWnd() override;

    BOOL Create(CFrameWnd* owner, CPoint point, bool horizontal);
    // Sized around its dock bar's rows; hidden while no bar in it shows.
    void RecalcLayout(BOOL notify = TRUE) override;
    // Owned by the frame it floats for, not by its window.
    void PostNcDestroy() override {}

    CDockBar m_wndDockBar;

protected:
    // A press on the caption drags the bar inside through its dock context, when it has one.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The frame's status bar over the status control: panes by index, each with an id, a
// style (SBPS_*), a text width and its text; SetPaneText keeps the text for the next update
// unless told to send it at once.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000
#define SBPF_UPDATE 0x0001

struct AFX_STATUSPANE {
    UINT nID = 0;
    UINT nStyle = 0;
    UINT nFlags = 0;
    CString strText;
    int cxText = 0;
};

class HVN_PLATFORM_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // A pane per id; a non-zero id's string (up to a line feed) is the pane's text and sets
    // its width. FALSE without a window or for a count below 1.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    // An index outside the panes raises CInvalidArgException.
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    virtual void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    // The pane's rectangle in the bar (SB_GETRECT); empty for an index outside the panes.
    void GetItemRect(int index, LPRECT rect) const;
    // Edges from the widths when asked (stretching panes share what is free, in order, each
    // the integer share of what is left), and the texts waiting with SBPF_UPDATE.
    void UpdateAllPanes(BOOL updateRects, BOOL updateTexts);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // The width of the text in the bar's font.
    int GetTextWidth(LPCWSTR text) const;

protected:
    AFX_STATUSPANE* GetPanePtr(int index);
    const AFX_STATUSPANE* GetPanePtr(int index) const;
    // The status control's part of the pane: its text and whether it draws borders.
    void SendPaneText(int index);

private:
    std::vector<AFX_STATUSPANE> m_panes;
};
