#pragma once
// The docking tool boxes and their pages. A page is a dialog that lives in a box's tab strip;
// its size is kept in layout units (dialog base units) so that it follows the system font.
// A box is a dialog bar holding its pages in three lists: the shown ones in tab order, the
// hidden ones (they belong to the box but have no tab) and all of them in their home order,
// the order the profile stores; a page shown again goes back behind the home pages before
// it that are shown. The box does not own its pages: the tool-sheet manager does, and every
// page registers with it when made.
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CMenu.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"
#include "ui/controlkit/docking/CDragTabCtrl.h"

class CDockToolBox;
class MGuiProfileToolbox;

class CDockToolPage : public CDialogXPStyle {
public:
    static constexpr int kDefMinWidth = 340;
    static constexpr int kDefMinHeight = 170;

    // Made from the template of the page id; id 0: an empty child dialog the page fills.
    explicit CDockToolPage(const std::wstring& caption, UINT pageId = 0);
    CDockToolPage(UINT templateId, CWnd* parent);
    CDockToolPage(LPCWSTR templateName, CWnd* parent);
    ~CDockToolPage() override;

    // Pixels.
    virtual int GetHeight() const;
    virtual void SetHeight(int pixels);
    virtual int GetDefMinWidth() const { return kDefMinWidth; }
    virtual int GetDefMinHeight() const { return kDefMinHeight; }
    virtual BOOL OnSetActive() { return TRUE; }
    virtual void OnDeactivate() {}
    // The page stops being the selected one: another took its index.
    virtual void OnChangeActive(int) {}
    // The box gave the page a new size.
    virtual void OnSize() {}
    using CDialogXPStyle::OnSize;
    virtual void OnUpdateCmdUI() {}
    // Whether the running module and edition have the page at all: a layout's page they do
    // not have stays out of its tool box. An offered page may still be unusable for a while
    // (nothing picked yet), which `IsToolpageAvailable` tells.
    virtual bool IsToolpageOffered() const { return true; }
    virtual bool IsToolpageAvailable() const { return true; }
    virtual bool IsEnableForPopupMenu() const { return IsToolpageAvailable(); }
    virtual void SetGrouped(bool) {}
    virtual bool GetGrouped() const { return true; }
    virtual void FillActionsMenu(CMenu&) const {}

    const std::wstring& GetCaption() const { return m_caption; }
    const CString& GetTitle() const { return m_title; }
    void SetTitle(const CString& title) { m_title = title; }
    // What the page's tab shows: its title, its caption while it has none.
    CString GetTabText() const;
    UINT GetID() const { return m_page_id; }
    // Pixels.
    int GetWidth() const;
    void SetWidth(int pixels);
    bool IsAutoResizable() const { return m_auto_resizable; }
    CDockToolBox* GetParentToolBox() const;
    // Out of its box, its window destroyed.
    void DestroyPage();
    // The gradient behind the page's controls: a container over the whole page, made from
    // a static of the gradient id. A page with containers of its own keeps them.
    void InitGradientFill(bool unused);
    // The window in the tab strip: from the page's template (its page id), or an empty
    // child dialog for a page without one. False when a named template cannot be made.
    virtual BOOL CreatePage(CWnd* parent);

    static void SetGradientStatic(UINT id) { m_gradient_static_id = id; }
    static UINT GetGradientStatic() { return m_gradient_static_id; }
    static inline UINT m_gradient_static_id = 0;

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void SetCaption(const std::wstring& caption) { m_caption = caption; }
    void SetID(UINT id) { m_page_id = id; }
    void SetAutoResizable(bool autoResizable) { m_auto_resizable = autoResizable; }
    bool IsToolPage() const override { return true; }

    std::wstring m_caption;
    UINT m_page_id = 0;
    int m_height = kDefMinHeight; // layout units
    int m_min_height = kDefMinHeight; // pixels
    int m_width = kDefMinWidth; // layout units
    CString m_title;
    bool m_auto_resizable = false;
    bool m_gradient_fill = true;

private:
    friend class CDockToolBox;
    void Register();
    // The box whose lists hold the page.
    CDockToolBox* m_box = nullptr;
    // Pixels: the window its template made, before any box sized it; empty for a page
    // without a template.
    CSize m_made_size{0, 0};
};

class CDockToolBox : public CDialogBarEx {
    DECLARE_DYNAMIC(CDockToolBox)
public:
    static constexpr UINT kTabId = 139;
    static constexpr UINT kActionsId = 140;
    static constexpr LRESULT kHitActions = 325;
    static constexpr UINT kPageScrollId = 141;
    static constexpr UINT kPageRoomId = 142;
    // What a minimised docked box keeps of its tab strip.
    static constexpr int kMinimizedStrip = 18;

    explicit CDockToolBox(const std::wstring& title = std::wstring());
    // The title from the program's strings; empty without them.
    explicit CDockToolBox(UINT titleId);
    ~CDockToolBox() override;

    // Control ids of boxes made without one, from 61439 on: the next one handed out, then
    // counted on; the counter read and set.
    static constexpr UINT kFirstDynamicId = 61439;
    // Whether a bar id lies in the tool boxes' range (other bars must never become boxes).
    static bool IsToolBoxId(UINT id) { return id >= kFirstDynamicId && id <= 0xFFFF; }
    static UINT GenerateId();
    // The next id no bar of the site has: a layout's boxes come with fixed ids of this range,
    // and a second box under one id would take the other's records and place. 0 when the
    // range is used up.
    static UINT GenerateFreeId(const CFrameWnd* site);
    static UINT GetCurrentDynamicID();
    static void SetId(UINT id);

    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id) override;
    BOOL Create(CWnd* parent, UINT templateId, UINT style) { return Create(parent, templateId, style, GenerateId()); }
    // Made and dockable on every side.
    static CDockToolBox* CreateDummyToolBox(CFrameWnd* parent, UINT templateId, UINT style, LPCWSTR title, UINT id = 0);

    // Pages.
    void AddPage(CDockToolPage* page);
    // Past the tabs: before the last; negative: the first. notHome: the home order stays.
    void InsertPage(int index, CDockToolPage* page, bool notHome = false);
    // The shown tab; false for an index outside the tabs. keepHome: it stays a home page.
    bool RemovePage(int index, bool destroy, bool keepHome = false);
    // A shown page by its index; a hidden one leaves the hidden pages (false).
    bool RemovePage(CDockToolPage* page, bool destroy, bool keepHome = false);
    void RemoveAllPages(bool destroy);
    // Its tab goes, the page stays; the box hides with its last tab. False when not shown.
    bool HidePage(CDockToolPage* page);
    // A hidden page goes back among the tabs after the shown home pages before it; a hidden
    // box shows with this page alone. False when the page was not hidden or is unavailable.
    bool ShowPage(CDockToolPage* page, bool activate);
    // 0 when hidden in the box, else 1.
    int IsPageVisible(const CDockToolPage* page) const;
    CDockToolPage* GetPage(int index) const;
    // The selected tab's page, null without tabs.
    CDockToolPage* GetActivePage() const;
    // The tab index, -1 when not shown.
    int GetPageIndex(const CDockToolPage* page) const;
    int GetActiveIndex() const { return m_active_index; }
    // The selected tab, -1 without one.
    int GetCurSel() const;
    // true: the tabs; false: the home pages.
    int GetNumberOfPages(bool shown) const;
    int GetTabCount() const { return int(m_shown.size()); }
    const std::vector<CDockToolPage*>& GetTabs() const { return m_shown; }
    const std::vector<CDockToolPage*>& GetHomePages() const { return m_home; }
    const std::vector<CDockToolPage*>& GetHiddenPages() const { return m_hidden; }
    // Tabs first, then the hidden pages.
    std::vector<CDockToolPage*> GetAllPages() const;
    void ChangePagePosition(int from, int to);
    // The tab past the last: the last; negative: nothing. The page's answer to being shown.
    BOOL Activate(int index);
    // 0 when the page has no tab.
    BOOL Activate(CDockToolPage* page);

    // Sizes, pixels.
    int GetHeight() const override;
    int GetWidth() const override;
    void Resize(int height, bool force) override;
    void SetWidthHeight(int width, int height);
    bool IsAutoResizable() const override;
    void SetMinimized(bool minimized) override;
    void OnChangeMinMaxState() override;
    // The strip and a few lines of the chosen page, which scrolls in them.
    int LeastHeight() const override;
    // Folded, a box keeps every row of its tabs.
    int MinimizedHeight() const override;
    // The height the strip's rows below its first take.
    int ExtraTabRows() const;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void UpdateAllDialogBars() override;
    // The selected page's command states, unless the box is minimised (at every idle
    // update the main window sends down).
    void OnUpdateCmdUI();
    const CRect& GetPageRect() const { return m_page_rect; }
    // The window in the strip the pages live in: it covers the page room below the tabs'
    // last row and clips a scrolled page there, so that the tabs stay in sight.
    HWND GetPageRoom() const { return m_page_room.m_hWnd ? m_page_room.m_hWnd : m_tab.m_hWnd; }
    // A chosen page taller than the box scrolls inside it: by its bar beside the page and by
    // the wheel over the box.
    bool IsPageScrolling() const
    {
        return m_page_scroll.m_hWnd && (m_page_scroll.GetStyle() & WS_VISIBLE) != 0;
    }
    int GetPageScrollPosition() const { return m_page_scroll_pos; }
    void ScrollPage(int position);
    // Pixels the box keeps around a page's window, across and down: its margins about the
    // strip, the strip's tabs and the strip's margins about the page.
    CSize GetPageMargins() const;

    // The profile's record of the box.
    virtual void SetToolBoxInfo(const MGuiProfileToolbox* info);
    virtual void GetToolBoxInfo(MGuiProfileToolbox* info) const;
    void SetStoredWidth(int width) { m_stored_width = width; }
    int GetStoredWidth() const { return m_stored_width; }
    void SetStoredHeight(int height) { m_stored_height = height; }
    int GetStoredHeight() const { return m_stored_height; }

    // Look.
    void SetTitle(const CString& title);
    void SetHasActionsMenu(bool has) { m_has_actions_menu = has; }
    virtual bool HasActionsMenu() const { return m_has_actions_menu; }
    void SetUseGradientedTabHeader(bool gradient);
    void AllowDirectTabDrag(bool allow) { m_tab.AllowDirectDrag(allow); }
    int GetSrcIndex() const { return m_tab.GetSrcIndex(); }
    int GetDestinationIndex() const { return m_tab.GetDestinationIndex(); }
    CDragTabCtrl& GetTabControl() { return m_tab; }
    const CDragTabCtrl& GetTabControl() const { return m_tab; }
    CButton& GetActionsButton() { return m_actions; }

    // The frame the box is shown and hidden in.
    CFrameWnd* GetSite() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnContextMenu(CPoint screen);
    void OnActionsMenu();

private:
    void _Construct();
    // The page's window, made in the page room when missing.
    bool PrepareWindow(CDockToolPage* page);
    // The page room below the tabs, the room's window placed over it.
    void ComputePageRect();
    // The page room in the pixels of its window.
    CRect RoomRect() const { return CRect(0, 0, m_page_rect.Width(), m_page_rect.Height()); }
    // A page of fixed size grows (never shrinks) until the strip shows the whole window its
    // template made below the tabs; called with the strip's tabs in place.
    void CoverTemplate(CDockToolPage* page);
    // The client area less the margins the tab strip keeps, bottom at the given height.
    CRect InnerRect(int bottom) const;
    void PlaceControls(const CRect& inner);
    // Every page's window in the page room; the chosen one moved by the scroll position.
    void PlacePages();
    // A page moved out of the strip into the box itself, the strip hidden (a box of one page
    // without a tab): it fills the strip's room, and the box cannot scroll it, so it keeps its
    // height when the column makes room.
    bool StandsForStrip(const CDockToolPage* page) const;
    void OnPageScroll(UINT code);
    void InsertTab(int index, CDockToolPage* page);
    void ShowOnly(int index);
    // The page's box pointer after a change of the lists.
    void Track(CDockToolPage* page);

    CMenu m_pages_menu;
    CDragTabCtrl m_tab;
    CRect m_page_rect{0, 0, 0, 0};
    std::vector<CDockToolPage*> m_shown;
    std::vector<CDockToolPage*> m_hidden;
    std::vector<CDockToolPage*> m_home;
    CString m_title;
    int m_current_height = 0;
    // The height grew by a row of tabs since the box was last laid out.
    bool m_rows_grew = false;
    int m_active_index = -1;
    CButton m_actions;
    // The pages' room hands the scrolling of its bar on to the strip, which gives it to the box.
    class CPageRoom : public CWnd {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    CPageRoom m_page_room;
    CScrollBar m_page_scroll;
    int m_page_scroll_pos = 0;
    bool m_has_actions_menu = false;
    int m_stored_width = -1;
    int m_stored_height = -1;
};

// Shows (activated when asked) or hides a page in the box that holds it; the box's bar in
// `frame` hides with its last tab and shows again for a shown page. False when the page
// sits in no box.
bool SetToolPageShownInBox(CDockToolPage* page, bool show, bool activate, CFrameWnd* frame);
