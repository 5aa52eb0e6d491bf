#pragma once
// A tool button with a drop-down menu of items: it shows the current item (image and
// caption); a click on it asks the parent to run that item (code 100), choosing an entry
// of the menu makes that entry current and tells the parent (code 101). Items may have
// sub-items, shown as cascading sub-menus. A split button opens the menu from an arrow part
// on its right, a whole one from any press. Its own window class is "MButtonMenu".
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/skin/CTheme.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API MButtonMenuItem {
public:
    MButtonMenuItem() = default;
    virtual ~MButtonMenuItem() = default;
    MButtonMenuItem(const MButtonMenuItem&) = default;
    MButtonMenuItem& operator=(const MButtonMenuItem&) = default;
    // Images, caption, data, sub-menu and parent; not the command or the tooltip.
    bool operator==(const MButtonMenuItem& other) const;

    int m_command = 0;
    CMenu* m_sub_menu = nullptr; // the button's; copies share it
    int m_normal_image = 0;
    int m_highlight_image = 0;
    CString m_caption;
    CString m_tooltip;
    bool m_has_tooltip = false;
    int m_parent = -1;
    int m_data = 0;

    static int m_num_instances;
};

class HVN_GUI_API MButtonMenu : public CWnd {
public:
    MButtonMenu();
    ~MButtonMenu() override;

    int INIT(CWnd* parent, UINT id, UINT type = 0, UINT layout = 2, bool split = false);
    BOOL SET_IMAGE_LIST(UINT bitmapId, int cx, int cy = -1, UINT flags = 0);
    BOOL SET_IMAGE_LIST(UINT bitmapId, int cx, int cy, const COLORMAP* map, int mapCount, UINT flags);
    BOOL SET_IMAGE_LIST_PNG(LPCWSTR name, int cx, int cy, LPCWSTR type = L"PNG");

    void ADD_ITEM(int data, int highlightImage, int normalImage, LPCWSTR caption);
    void ADD_ITEM(int data, int highlightImage, int normalImage, LPCWSTR caption, int parentData);
    void REMOVE_ITEM(int data);
    bool REMOVE_ALL_ITEMS();
    bool SET_CURRENT_ITEM(int data);
    // False with no items.
    bool SET_FIRST_ITEM();
    bool SET_NEXT_ITEM(bool skipSubItems);
    virtual int GET_DATA() const { return m_current.m_data; }

    void SET_TOOLTIP_TEXT(LPCWSTR text);
    void SET_TOOLTIP_TEXT(int data, LPCWSTR text);
    void SET_CHECK(bool checked);
    bool GET_CHECK() const { return m_checked; }
    void ENABLE(bool enable);
    bool ENABLED() const;
    void SetUseWidthMenu(bool use) { m_use_menu_width = use; }
    bool GetUseWidthMenu() const { return m_use_menu_width; }
    void SetMenuEnhancer(MMenuEnhancer* enhancer) { m_outside_enhancer = enhancer; }
    void SetTextAlign(UINT bits);
    UINT GetTextAlign() const { return m_text_align; }
    void InitTheme(CWnd* window);
    void InitRectangles();

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // What the button shows and holds, for its owner.
    const std::vector<MButtonMenuItem>& Items() const { return m_items; }
    const MButtonMenuItem& CurrentItem() const { return m_current; }
    CMenu& DropDown() { return m_menu; }
    CString TooltipText();
    const CRect& MainPart() const { return m_main_rect; }
    const CRect& ArrowPart() const { return m_arrow_rect; }
    bool IsMenuOpen() const { return m_menu_open; }
    bool IsPressed() const { return m_pressed; }

    static bool mg_bflat;
    static bool mg_bhighlight;

protected:
    void PreSubclassWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override { return CWnd::OnCommand(wParam, lParam); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void _DRAW_TEXT(bool pressed, CDC* dc);
    virtual void _DRAW_ARROW(bool pressed, CDC* dc);
    virtual void _DRAW_BITMAP(bool pressed, CDC* dc, int image);
    virtual void _DRAW_BITMAP_DISABLED(CDC* dc, const CRect& imageRect);

    void HitArrow();
    void _CALCULATE_BITMAP_TEXT_RECT();
    int _FIND_ITEM_ID(int command, MButtonMenuItem** item = nullptr);
    int _FIND_ITEM_DATA(int data, MButtonMenuItem** item = nullptr);
    void _SET_CURRENT_ITEM(const MButtonMenuItem& item);
    void _DrawImageNormal(CDC* dc, int image, CPoint at);
    void _DrawImageDisable(CDC* dc, int image, CPoint at);
    static bool _REGISTER_WINDOW_CLASS();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnRButtonDown(UINT, CPoint) {}
    void OnRButtonUp(UINT, CPoint) {}
    void OnLButtonDblClk(UINT, CPoint) {}
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseLeave();

    DECLARE_MESSAGE_MAP()

private:
    MMenuEnhancer& Enhancer() { return m_outside_enhancer ? *m_outside_enhancer : m_own_enhancer; }
    void ShowMenu(CPoint screen);
    // The menu that holds the entry of a command and its position there; null when none.
    CMenu* FindHolder(int command, int& position);
    int FindItem(bool byCommand, int value, MButtonMenuItem** item);
    void Remove(size_t index);
    void DropSubMenu(const MButtonMenuItem& item);
    void DropSubMenus();
    void UpdateTip();

    int m_command_counter = 0;
    bool m_pressed = false;
    bool m_menu_open = false;
    bool m_hot = false;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_tooltip_fixed = false;
    bool m_theme_active = false;
    bool m_main_hovered = false, m_arrow_hovered = false;
    bool m_use_menu_width = false;
    bool m_split = false;
    CImageList m_images;
    CRect m_client_rect, m_main_rect, m_arrow_rect;
    CRect m_caption_rect;
    CPoint m_image_pos;
    CSize m_image_size;
    CSize m_png_cell;
    POINT m_arrow[3]{};
    int m_arrow_width = 16;
    UINT m_id = 0;
    std::vector<MButtonMenuItem> m_items;
    MButtonMenuItem m_current;
    CMenu m_menu;
    MMenuEnhancer m_own_enhancer;
    CToolTipCtrl m_tooltip;
    MMenuEnhancer* m_outside_enhancer = nullptr;
    std::unique_ptr<CGuiImage> m_png;
    UINT m_layout = 2;
    UINT m_type = 0;
    UINT m_text_align = 0x00000004; // DT_VCENTER
    bool m_use_background = false;
    COLORREF m_background = 0;
    std::unique_ptr<CTheme> m_theme;
};
