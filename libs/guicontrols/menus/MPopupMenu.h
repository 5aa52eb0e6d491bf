#pragma once
// A context menu a control keeps for its whole life: it loads or adopts a menu, shows it at
// a point with a hidden child window of its own as the menu's owner, and routes the chosen
// command and the entries' state updates to the window that asked for it, as if the menu
// were that window's own. Once images were added (AddToolBar) a skinned painter draws the
// entries. The popup menu initialised last is the current one: only it paints, converts
// submenus and reports the command under the mouse to the main window.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/modules/Resource.h"

class HVN_GUI_API MPopupMenu : public CWnd {
    DECLARE_DYNAMIC(MPopupMenu)
public:
    static constexpr UINT kHiddenWindowId = 1001;

    MPopupMenu();
    ~MPopupMenu() override;

    // The menu resource of the module (found through the resource chain while the module
    // is the current resource handle); false without a parent for the hidden window.
    BOOL CREATE(HINSTANCE module, UINT menuId, CWnd* parent);
    // Adopts the menu (detached, not destroyed, at the end); a menu held before is left to
    // its creator, one this object loaded is destroyed.
    BOOL ATTACH(HMENU menu, CWnd* parent);
    CMenu* GetMenu() { return &m_menu; }

    // Position (UINT)-1 shows the whole menu, another the submenu there; the owner's
    // routing serves the menu. The tracked result, 0 when there is nothing to show.
    int TrackPopupMenu(UINT position, UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
    // The positions followed from the top menu into nested submenus; empty: the whole menu.
    int TrackPopupMenu(const std::vector<UINT>& path, UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // The images of the toolbar's commands, in its order, from the cells of the PNG strip.
    void AddToolBar(HINSTANCE module, LPCWSTR toolBar, LPCWSTR png, const wchar_t* unused, int cellWidth,
                    int cellHeight);
    void AddToolBar(HINSTANCE module, UINT toolBar, UINT png, const wchar_t* unused, int cellWidth, int cellHeight)
    {
        AddToolBar(module, MAKEINTRESOURCEW(toolBar), MAKEINTRESOURCEW(png), unused, cellWidth, cellHeight);
    }
    // A painter of that cell size without images.
    void AddToolBar(int cellWidth, int cellHeight);
    MMenuEnhancer* GetPainter() { return m_painter; }
    CWnd* GetMenuOwner() const { return m_owner; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void OnInitMenu(CMenu* menu);
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);

    // The popup menu whose menu was initialised last; compared, never dereferenced.
    static MPopupMenu* mp_current_menu;

protected:
    void _ModifyMenu(CMenu* menu);
    LRESULT OnInitMenuMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuSelectMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuCharMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool CreateHiddenWindow(CWnd* parent);
    void ReleaseMenu();
    bool Holds(HMENU menu) const;

    CMenu m_menu;
    CWnd* m_owner = nullptr;
    MMenuEnhancer* m_painter = nullptr;
    int m_nextImage = 0;
    bool m_attached = false;
    std::vector<HMENU> m_submenus;
};
