#include "guicontrols/menus/MPopupMenu.h"

#include <algorithm>

#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(MPopupMenu, CWnd)

MPopupMenu* MPopupMenu::mp_current_menu = nullptr;

BEGIN_MESSAGE_MAP(MPopupMenu, CWnd)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMessage)
ON_MESSAGE(WM_INITMENU, OnInitMenuMessage)
ON_MESSAGE(WM_MENUCHAR, OnMenuCharMessage)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

namespace {

// The status of one entry: a submenu entry is updated on behalf of its first command and
// takes that command's enabling itself (the framework's own status object leaves pop-ups).
class PopupCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        if (m_pMenu && m_pSubMenu) {
            m_bEnabled = on;
            m_bEnableChanged = TRUE;
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
            return;
        }
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override
    {
        if (!m_pSubMenu)
            CCmdUI::SetCheck(check);
    }
};

// Restores the resource handle it replaced when it goes.
class ResourceHandleScope {
public:
    explicit ResourceHandleScope(HINSTANCE module) : m_previous(AfxGetResourceHandle())
    {
        if (module)
            AfxSetResourceHandle(module);
    }
    ~ResourceHandleScope() { AfxSetResourceHandle(m_previous); }
    ResourceHandleScope(const ResourceHandleScope&) = delete;
    ResourceHandleScope& operator=(const ResourceHandleScope&) = delete;

private:
    HINSTANCE m_previous;
};

} // namespace

MPopupMenu::MPopupMenu() = default;

MPopupMenu::~MPopupMenu()
{
    // Nothing may compare equal to a popup menu that is gone.
    if (mp_current_menu == this)
        mp_current_menu = nullptr;
    ReleaseMenu();
    delete m_painter;
    m_painter = nullptr;
    m_submenus.clear();
    DestroyWindow();
}

void MPopupMenu::ReleaseMenu()
{
    if (!m_menu.m_hMenu)
        return;
    if (m_attached)
        m_menu.Detach();
    else
        m_menu.DestroyMenu();
    m_attached = false;
}

bool MPopupMenu::CreateHiddenWindow(CWnd* parent)
{
    if (m_hWnd)
        return true;
    if (!parent || !parent->m_hWnd)
        return false;
    return CWnd::Create(nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), parent, kHiddenWindowId) != FALSE;
}

BOOL MPopupMenu::CREATE(HINSTANCE module, UINT menuId, CWnd* parent)
{
    if (!CreateHiddenWindow(parent))
        return FALSE;
    ReleaseMenu();
    m_submenus.clear();
    {
        ResourceHandleScope scope(module);
        m_menu.LoadMenu(menuId);
    }
    m_attached = false;
    _ModifyMenu(&m_menu);
    return m_menu.m_hMenu != nullptr;
}

BOOL MPopupMenu::ATTACH(HMENU menu, CWnd* parent)
{
    if (!CreateHiddenWindow(parent))
        return FALSE;
    ReleaseMenu();
    m_submenus.clear();
    m_menu.Attach(menu);
    m_attached = true;
    _ModifyMenu(&m_menu);
    return TRUE;
}

void MPopupMenu::_ModifyMenu(CMenu* menu)
{
    if (!menu || !menu->m_hMenu)
        return;
    const int count = ::GetMenuItemCount(menu->m_hMenu);
    for (int i = 0; i < count; ++i) {
        if (::GetMenuItemID(menu->m_hMenu, i) != 0xFFFFFFFFu)
            continue;
        HMENU sub = ::GetSubMenu(menu->m_hMenu, i);
        if (!sub || std::find(m_submenus.begin(), m_submenus.end(), sub) != m_submenus.end())
            continue; // a menu reached twice is collected once
        m_submenus.push_back(sub);
        _ModifyMenu(CMenu::FromHandle(sub));
    }
}

bool MPopupMenu::Holds(HMENU menu) const
{
    return menu && (menu == m_menu.m_hMenu || std::find(m_submenus.begin(), m_submenus.end(), menu) != m_submenus.end());
}

int MPopupMenu::TrackPopupMenu(UINT position, UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    if (position == 0xFFFFFFFFu)
        return TrackPopupMenu(std::vector<UINT>{}, flags, x, y, owner, rect);
    return TrackPopupMenu(std::vector<UINT>{position}, flags, x, y, owner, rect);
}

int MPopupMenu::TrackPopupMenu(const std::vector<UINT>& path, UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    if (!m_menu.m_hMenu || !m_hWnd)
        return 0;
    m_owner = owner;
    HMENU shown = m_menu.m_hMenu;
    for (UINT step : path) {
        shown = ::GetSubMenu(shown, int(step));
        if (!shown)
            return 0;
    }
    return ::TrackPopupMenu(shown, flags, x, y, 0, m_hWnd, rect);
}

void MPopupMenu::AddToolBar(HINSTANCE module, LPCWSTR toolBar, LPCWSTR png, const wchar_t*, int cellWidth,
                            int cellHeight)
{
    ResourceHandleScope scope(module);
    std::vector<UINT> commands;
    {
        CToolBar bar;
        if (m_hWnd && bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP) && bar.LoadToolBar(toolBar))
            for (int i = 0, n = bar.GetCount(); i < n; ++i)
                if (!(bar.GetButtonStyle(i) & TBSTYLE_SEP))
                    commands.push_back(bar.GetItemID(i));
    }
    if (!m_painter)
        m_painter = new CMenuEnhancer2;
    if (!m_painter->SetImageList(png, cellWidth, cellHeight, int(commands.size())))
        return; // the entries keep no images
    for (UINT command : commands)
        m_painter->AddImageCommandPair(int(command), m_nextImage++);
}

void MPopupMenu::AddToolBar(int cellWidth, int cellHeight)
{
    if (!m_painter)
        m_painter = new CMenuEnhancer2;
    m_painter->SetImageList(L"", cellWidth, cellHeight, 0);
}

BOOL MPopupMenu::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_owner)
        return m_owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT MPopupMenu::OnInitMenuMessage(WPARAM wParam, LPARAM)
{
    OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
    return 0;
}

void MPopupMenu::OnInitMenu(CMenu* menu)
{
    _ModifyMenu(&m_menu);
    Default();
    if (menu && Holds(menu->m_hMenu))
        mp_current_menu = this;
}

void MPopupMenu::OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu)
{
    Default();
    if (!menu || !menu->m_hMenu)
        return;
    SetFocus();
    PopupCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = menu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0)
            continue;
        state.m_pSubMenu = nullptr;
        if (state.m_nID == 0xFFFFFFFFu) {
            state.m_pSubMenu = menu->GetSubMenu(int(state.m_nIndex));
            if (!state.m_pSubMenu)
                continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFFu)
                continue;
            state.DoUpdate(this, TRUE);
        } else {
            state.DoUpdate(this, FALSE);
        }
        // A handler that removed entries: back by their number, then past the entries that
        // still carry the command just updated.
        const UINT count = menu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
            while (state.m_nIndex < count && menu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
    if (mp_current_menu == this && m_painter && !systemMenu)
        m_painter->OnInitMenuPopup(menu, index, systemMenu);
}

LRESULT MPopupMenu::OnMenuSelectMessage(WPARAM wParam, LPARAM lParam)
{
    OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
    return 0;
}

void MPopupMenu::OnMenuSelect(UINT item, UINT, HMENU)
{
    Default();
    if (mp_current_menu != this)
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_SETMESSAGESTRING, item, 0);
}

LRESULT MPopupMenu::OnMenuCharMessage(WPARAM wParam, LPARAM lParam)
{
    if (mp_current_menu == this && m_painter)
        return m_painter->OnMenuChar(LOWORD(wParam), HIWORD(wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
    return Default();
}

void MPopupMenu::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (mp_current_menu == this && mis && mis->CtlType == ODT_MENU && m_painter)
        m_painter->OnMeasureItem(mis);
    CWnd::OnMeasureItem(id, mis);
}

void MPopupMenu::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (mp_current_menu == this && dis && dis->CtlType == ODT_MENU && m_painter)
        m_painter->OnDrawItem(dis);
    CWnd::OnDrawItem(id, dis);
}
