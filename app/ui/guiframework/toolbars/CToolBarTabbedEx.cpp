#include "ui/guiframework/toolbars/CToolBarTabbedEx.h"

#include <algorithm>

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "ui/guiframework/toolbars/CToolbarExDockContainer.h"

namespace {

bool SameName(const std::wstring& a, const std::wstring& b, bool ignoreCase)
{
    return ignoreCase ? CString(a.c_str()).CompareNoCase(b.c_str()) == 0 : a == b;
}

std::wstring TextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return std::wstring(text.GetString());
}


} // namespace

CToolBarTabbedEx::CToolBarTabbedEx()
{
    m_separated.reserve(5);
}

CToolBarTabbedEx::~CToolBarTabbedEx()
{
    RemoveAll();
    if (GetSafeHwnd())
        DestroyWindow();
    m_container.reset();
}

BOOL CToolBarTabbedEx::CreateDocked(CFrameWnd* frame, UINT id)
{
    if (!frame || !frame->GetSafeHwnd())
        return FALSE;
    m_container = std::make_unique<CToolbarTabbedDockContainer>(*this);
    if (!m_container->Create(frame, id) || !Create(m_container.get(), id)) {
        m_container.reset();
        return FALSE;
    }
    return TRUE;
}

MGuiManaged* CToolBarTabbedEx::GetManagedGui() const
{
    return m_gui ? m_gui : dynamic_cast<MGuiManaged*>(AfxGetMainWnd());
}

CControlBar* CToolBarTabbedEx::GetOwnBar() const
{
    return dynamic_cast<CControlBar*>(GetParent());
}

CFrameWnd* CToolBarTabbedEx::GetFrame() const
{
    if (MGuiManaged* gui = GetManagedGui())
        if (auto* frame = dynamic_cast<CFrameWnd*>(gui->GetWindow()))
            return frame;
    if (CControlBar* own = GetOwnBar(); own && own->m_pDockSite)
        return own->m_pDockSite;
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

MGuiProfileMode* CToolBarTabbedEx::CurrentMode() const
{
    MGuiManaged* gui = GetManagedGui();
    MGuiProfile* profile = gui ? gui->GetProfile() : nullptr;
    return profile ? profile->FindMode(gui->GetCurrentModeName()) : nullptr;
}

MGuiProfileToolbar* CToolBarTabbedEx::FindRecord(const std::wstring& name, bool ignoreCase) const
{
    if (MGuiProfileMode* mode = CurrentMode())
        for (const auto& record : mode->m_toolbars)
            if (SameName(record->GetCaption(), name, ignoreCase))
                return record.get();
    return nullptr;
}

CToolbarExDockContainer* CToolBarTabbedEx::FindSeparatedBar(const std::wstring& name) const
{
    for (const auto& bar : m_separated)
        if (bar && bar->GetSafeHwnd() && SameName(TextOf(*bar), name, true))
            return bar.get();
    return nullptr;
}

UINT CToolBarTabbedEx::NextSeparatedId() const
{
    UINT id = kFirstSeparatedId;
    while (std::any_of(m_separated.begin(), m_separated.end(), [id](const auto& bar) {
        return bar && bar->GetSafeHwnd() && UINT(bar->GetDlgCtrlID()) == id;
    }))
        ++id;
    return id;
}

void CToolBarTabbedEx::RecalcOwnFrame()
{
    CControlBar* own = GetOwnBar();
    if (!own)
        return;
    if (CFrameWnd* frame = own->GetDockingFrame())
        frame->RecalcLayout();
}

CToolbarExDockContainer* CToolBarTabbedEx::SeparateTab(const std::wstring& name, UINT id)
{
    CToolBarEx* tab = GetTabBar(name);
    CFrameWnd* frame = GetFrame();
    if (!tab || !frame || !frame->GetSafeHwnd())
        return nullptr;
    MGuiProfileToolbar* record = FindRecord(name, false);
    auto bar = std::make_unique<CToolbarExDockContainer>();
    if (!bar->Create(frame, id))
        return nullptr;
    bar->SetWindowText(name.c_str());
    bar->SetManagedGui(m_gui);
    // A toolbar with an embedded control keeps its width: only the top and bottom take it.
    if (tab->HasChildWindow())
        bar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    else
        bar->EnableDocking(record ? record->m_dockStyle : CBRS_ALIGN_ANY);
    if (record && record->m_communicateWithApplication)
        if (MGuiController* controller = MGuiManagement::GetController())
            bar->SetNotificationSink(static_cast<IGuiNotificationSink*>(controller->GetNotificationSink()));
    CToolBarTabbedEx* inner = bar->GetTabbedToolbar();
    inner->SetCommandRegistry(m_registry);
    inner->SetOwner(frame);
    std::unique_ptr<CToolBar> scratch = tab->BuildScratchToolBar();
    const int imageKind = tab->GetImageKind();
    if (scratch)
        inner->SetFixedBar(*scratch, kScratchId, imageKind, record);
    RemoveTab(name);
    // The strip keeps a current tab while one is visible.
    if (m_tabs.GetActive() < 0)
        for (size_t i = 0; i < m_tabs.GetCount(); ++i)
            if (m_tabs.GetEntry(i).visible) {
                SelectTab(m_tabs.GetEntry(i).key);
                break;
            }
    CToolbarExDockContainer* made = bar.get();
    m_separated.push_back(std::move(bar));
    if (m_tabs.CountVisibleTabs() == 0) {
        if (CControlBar* own = GetOwnBar()) {
            if (!IsFixedBarShown())
                frame->ShowControlBar(own, FALSE, FALSE);
            else if (own->IsFloating())
                RecalcOwnFrame();
        }
    }
    RecalcLayout();
    if (scratch)
        scratch->DestroyWindow();
    if (record)
        record->m_separatedBar = id;
    made->ShowWindow(SW_HIDE);
    // A new bar sits in no dock bar yet: it starts floating, where the frame's top-left is.
    if (!made->IsFloating()) {
        CRect place;
        frame->GetWindowRect(&place);
        made->LayOutHorizontal();
        frame->FloatControlBar(made, place.TopLeft(), CBRS_ALIGN_TOP);
        made->ShowWindow(SW_HIDE);
        if (CFrameWnd* floating = made->GetDockingFrame())
            floating->RecalcLayout();
    }
    made->LayOutHorizontal();
    frame->RecalcLayout();
    return made;
}

void CToolBarTabbedEx::DestroyBar(CToolbarExDockContainer* bar)
{
    if (!bar)
        return;
    bar->SetNotificationSink(nullptr);
    if (bar->GetSafeHwnd()) {
        bar->ShowWindow(SW_HIDE);
        CFrameWnd* floating = bar->IsFloating() ? bar->GetDockingFrame() : nullptr;
        CFrameWnd* site = bar->m_pDockSite;
        if (bar->m_pDockBar)
            bar->m_pDockBar->Remove(bar);
        if (floating)
            floating->RecalcLayout();
        if (site)
            site->RemoveControlBar(bar);
        bar->DestroyWindow();
        if (site && site->GetSafeHwnd())
            site->RecalcLayout();
    }
    auto at = std::find_if(m_separated.begin(), m_separated.end(), [bar](const auto& own) { return own.get() == bar; });
    if (at != m_separated.end())
        m_separated.erase(at);
    else
        delete bar;
}

bool CToolBarTabbedEx::KeepsOwnLayout()
{
    std::vector<CToolbarExDockContainer*> gone;
    for (const auto& bar : m_separated) {
        if (!bar->GetSafeHwnd()) {
            gone.push_back(bar.get());
            continue;
        }
        if (MGuiProfileToolbar* record = FindRecord(TextOf(*bar), false))
            record->m_separatedBar = uint32_t(bar->GetDlgCtrlID()) & 0xFFFFu;
        else
            gone.push_back(bar.get());
    }
    for (CToolbarExDockContainer* bar : gone)
        DestroyBar(bar);
    if (MGuiManaged* gui = GetManagedGui())
        gui->SaveModeState();
    return RemoveAll();
}

bool CToolBarTabbedEx::StoreLayout()
{
    MGuiProfileMode* mode = CurrentMode();
    if (!mode)
        return true;
    auto& list = mode->m_toolbars;
    std::vector<std::unique_ptr<MGuiProfileToolbar>> front;
    for (size_t i = 0; i < m_tabs.GetCount(); ++i) {
        const std::wstring& name = m_tabs.GetEntry(i).key;
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r && r->GetCaption() == name; });
        if (at == list.end())
            continue;
        front.push_back(std::move(*at));
        list.erase(at);
    }
    list.insert(list.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));
    const int current = m_tabs.GetActive();
    mode->m_activeTabbedToolbar = current >= 0 ? m_tabs.GetEntry(size_t(current)).key : std::wstring();
    return true;
}

void CToolBarTabbedEx::ReturnToStrip(CToolbarExDockContainer* bar)
{
    if (!bar)
        return;
    const std::wstring name = bar->GetSafeHwnd() ? TextOf(*bar) : std::wstring();
    if (MGuiProfileToolbar* record = FindRecord(name, true))
        record->m_separatedBar = 0;
    DestroyBar(bar);
    if (MGuiManaged* gui = GetManagedGui()) {
        gui->SaveModeState();
        gui->Rebuild();
    }
    if (MGuiProfileToolbar* record = FindRecord(name, true))
        SelectTab(record->GetCaption());
    else
        SelectTab(name);
}

bool CToolBarTabbedEx::RemoveAll()
{
    while (!m_separated.empty())
        DestroyBar(m_separated.back().get());
    return CToolBarTabbed::RemoveAll();
}

void CToolBarTabbedEx::ShowTab(const std::wstring& name, bool show)
{
    CControlBar* own = GetOwnBar();
    CFrameWnd* frame = GetFrame();
    const auto showOwn = [&](bool on) {
        if (own && frame)
            frame->ShowControlBar(own, on ? TRUE : FALSE, FALSE);
    };
    if (name.empty()) {
        SetFixedBarShown(show);
        if (!show && m_tabs.CountVisibleTabs() > 0)
            return;
        showOwn(show);
        return;
    }
    if (MGuiProfileToolbar* record = FindRecord(name, true))
        record->m_visible = show;
    if (CToolbarExDockContainer* bar = FindSeparatedBar(name)) {
        if (frame)
            frame->ShowControlBar(bar, show ? TRUE : FALSE, FALSE);
        else
            bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
        return;
    }
    CToolBarTabbed::ShowTab(name, show);
    if (show) {
        showOwn(true);
        return;
    }
    if (!IsFixedBarShown() && m_tabs.CountVisibleTabs() == 0)
        showOwn(false);
    if (m_tabs.CountVisibleTabs() == 0)
        RecalcOwnFrame();
}

bool CToolBarTabbedEx::IsTabVisible(const std::wstring& name) const
{
    CControlBar* own = GetOwnBar();
    const bool ownVisible = !own || own->IsVisible();
    if (name.empty())
        return ownVisible && IsFixedBarShown();
    if (CToolbarExDockContainer* bar = FindSeparatedBar(name))
        return bar->IsVisible() != FALSE;
    return ownVisible && CToolBarTabbed::IsTabVisible(name);
}

bool CToolBarTabbedEx::IsOverStrip(CPoint screen) const
{
    const HWND self = GetSafeHwnd();
    const CWnd* parent = GetParent();
    const HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
    for (HWND window = ::WindowFromPoint(screen); window; window = ::GetParent(window))
        if (window == self || window == parentWindow)
            return true;
    return false;
}

void CToolBarTabbedEx::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_tearOffAllowed)
        return;
    RecalcLayout();
    std::wstring name;
    if (!m_tabs.HitTestTab(point, name)) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
        return;
    }
    const int current = m_tabs.GetActive();
    if (current < 0 || m_tabs.GetEntry(size_t(current)).key != name) {
        SelectTab(name);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!::DragDetect(GetSafeHwnd(), screen))
        return;
    m_dragging = true;
    m_dragName = name;
    m_dragFrame.SetSurface(GetFrame());
    m_dragFrame.Erase();
    CToolBarEx* bar = GetTabBar(name);
    m_dragWidth = bar ? MinimumTrackSize(*bar).cx : 0;
    SetCapture();
    // The move that made it a drag was taken by the detection: the frame follows the
    // pointer from where it is now.
    CPoint now;
    ::GetCursorPos(&now);
    ScreenToClient(&now);
    OnMouseMove(now);
}

void CToolBarTabbedEx::OnMouseMove(CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    const CRect drag(screen.x - 10, screen.y - 10, screen.x + m_dragWidth, screen.y + 45);
    if (IsOverStrip(screen)) {
        std::wstring over;
        CPoint local = screen;
        ScreenToClient(&local);
        RecalcLayout();
        if (m_tabs.HitTestTab(local, over) && over != m_dragName) {
            const int from = m_tabs.FindTabIndex(m_dragName);
            int to = m_tabs.FindTabIndex(over);
            const RECT& r = m_tabs.GetEntry(size_t(to)).rect;
            if (local.x > (r.left + r.right) / 2)
                ++to;
            to = std::min(to, int(m_tabs.GetCount()) - 1);
            if (from >= 0 && to >= 0 && from != to) {
                m_tabs.Move(size_t(from), size_t(to));
                m_tabs.SetCurrent(-1);
                SelectTab(m_dragName);
                Changed();
            }
        }
        m_dragFrame.Draw(drag, CSize(0, 0));
        return;
    }
    const int thickness = std::max(1, GetSystemMetrics(SM_CXSIZEFRAME) - 2);
    const int thicknessY = std::max(1, GetSystemMetrics(SM_CYSIZEFRAME) - 2);
    m_dragFrame.Draw(drag, CSize(thickness, thicknessY));
}

void CToolBarTabbedEx::EndTabDrag()
{
    m_dragging = false;
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    m_dragFrame.Erase();
    Invalidate();
    if (CToolBarEx* bar = GetTabBar(m_dragName))
        bar->Invalidate();
}

void CToolBarTabbedEx::OnLButtonUp(CPoint point)
{
    EndTabDrag();
    CPoint screen = point;
    ClientToScreen(&screen);
    if (IsOverStrip(screen))
        return;
    CToolbarExDockContainer* bar = SeparateTab(m_dragName, NextSeparatedId());
    CFrameWnd* frame = GetFrame();
    if (!bar || !frame)
        return;
    if (CFrameWnd* floating = bar->IsFloating() ? bar->GetDockingFrame() : nullptr) {
        floating->SetWindowPos(nullptr, screen.x - 10, screen.y - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        floating->RecalcLayout();
    }
    frame->ShowControlBar(bar, TRUE, FALSE);
}

void CToolBarTabbedEx::OnContextMenu(CPoint screen)
{
    auto* managed = dynamic_cast<MGuiManagedWnd*>(GetManagedGui());
    CMenu* menu = managed ? managed->GetToolbarsMenu() : nullptr;
    CFrameWnd* frame = GetFrame();
    if (menu && menu->GetSafeHmenu() && frame)
        ::TrackPopupMenu(menu->GetSafeHmenu(), TPM_LEFTBUTTON, screen.x, screen.y, 0, frame->GetSafeHwnd(), nullptr);
}

LRESULT CToolBarTabbedEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A quick second press is a press as well: it may start a drag.
        CToolBarTabbed::WindowProc(message, wParam, lParam);
        OnLButtonDown(UINT(wParam), point);
        return 0;
    case WM_MOUSEMOVE:
        CToolBarTabbed::WindowProc(message, wParam, lParam);
        if (m_dragging)
            OnMouseMove(point);
        return 0;
    case WM_LBUTTONUP:
        if (!m_dragging)
            break;
        OnLButtonUp(point);
        return 0;
    case WM_CAPTURECHANGED:
        // The capture taken away ends the drag where it is.
        if (m_dragging && HWND(lParam) != GetSafeHwnd()) {
            m_dragging = false;
            m_dragFrame.Erase();
        }
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(point);
        return 0;
    case kReturnBarMessage:
        for (const auto& bar : m_separated)
            if (bar->GetSafeHwnd() && UINT(bar->GetDlgCtrlID()) == UINT(wParam)) {
                ReturnToStrip(bar.get());
                break;
            }
        return 0;
    default:
        break;
    }
    return CToolBarTabbed::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CToolbarTabbedDockContainer

CToolbarTabbedDockContainer::~CToolbarTabbedDockContainer()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CToolbarTabbedDockContainer::Create(CFrameWnd* frame, UINT id)
{
    if (!CreateBar(nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_TOP, CRect(0, 0, 10, 10), frame, id))
        return FALSE;
    m_pDockContext = new CDockContext(this);
    return TRUE;
}

CSize CToolbarTabbedDockContainer::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size(300, 73);
    CWnd* main = AfxGetMainWnd();
    CFrameWnd* frame = m_tabbed.GetFrame();
    if (!main)
        main = frame;
    if (main && main->GetSafeHwnd()) {
        if (m_tabbed.GetTabs().CountVisibleTabs() > 0) {
            CRect client;
            main->GetClientRect(&client);
            size.cx = client.Width() + 10;
        } else if (CToolBarEx* fixed = m_tabbed.GetFixedBar()) {
            const bool docked = m_pDockBar && !IsFloating();
            size.cx = MinimumTrackSize(*fixed).cx + 7 + (docked ? CToolBarTabbed::kGripper : 0);
            size.cy = 40;
            m_tabbed.SetFloating(IsFloating() != FALSE);
            m_tabbed.RecalcLayout();
        }
    } else if (stretch && horizontal) {
        size.cx = 32767;
    }
    if (stretch && !horizontal)
        size.cy = 32767;
    return size;
}

LRESULT CToolbarTabbedDockContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (m_tabbed.GetSafeHwnd())
            m_tabbed.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_LBUTTONDOWN:
        if (!m_tabbed.AllowsTearOff())
            return 0;
        if (m_pDockBar && m_pDockContext) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(&at);
            m_pDockContext->StartDrag(at);
            return 0;
        }
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
