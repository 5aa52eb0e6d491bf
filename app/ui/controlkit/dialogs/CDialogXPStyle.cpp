/*
 * Carries a dialog through set-up, folding, painting, help and the storing of its placement. Once
 * containers are added, InitDropContainers sorts them from top to bottom and measures the gaps
 * between neighbours; _OnDropped later rebuilds the vertical positions from those gaps, so the
 * vector's order has to stay the screen order. The same indexes key the fold states in the
 * placement record, which OnShowWindow applies at the first showing and OnDestroy writes before
 * the containers are deleted. Painting and mouse handling pass through to the containers after a
 * change of coordinates.
 */
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/HtmlHelp.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/controlkit/KitHelpers.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

// The profile mode the dialogs of the running GUI mode keep their records in.
MGuiProfileMode* CurrentMode(MGuiManagedWnd* gui)
{
    if (!gui || !gui->GetProfile())
        return nullptr;
    std::wstring name = gui->GetCurrentModeName();
    if (name.empty())
        name = L"Main";
    return gui->GetProfile()->FindMode(name);
}

// GetWindowRect answers in screen coordinates, while MoveWindow on a child expects the parent's
// client coordinates; the layout code below works in the latter throughout.
CRect ClientRectOf(CWnd& child, CWnd& parent)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

} // namespace

// ---------------------------------------------------------------- CXPDialogManager

CXPDialogManager* CXPDialogManager::GetInstance()
{
    if (!mp_instance)
        mp_instance = new CXPDialogManager;
    return mp_instance;
}

// A later GetInstance builds a new manager whose GUI manager is null, so it finds no records until
// SetGuiManagedWnd is called again.
void CXPDialogManager::DestroyInstance()
{
    delete mp_instance;
    mp_instance = nullptr;
}

MGuiProfileModalDialog* CXPDialogManager::GetDialogInfo(UINT id)
{
    // The mode is looked up at each call, so a dialog opened in one GUI mode and closed in another
    // stores its placement in the second.
    MGuiProfileMode* mode = CurrentMode(m_gui);
    if (!mode)
        return nullptr;
    for (const auto& record : mode->m_modalDialogs)
        if (record && record->m_dialogId == id)
            return record.get();
    return nullptr;
}

void CXPDialogManager::AddDialogInfo(MGuiProfileModalDialog* info)
{
    std::unique_ptr<MGuiProfileModalDialog> owned(info);
    if (MGuiProfileMode* mode = CurrentMode(m_gui); mode && owned)
        mode->m_modalDialogs.push_back(std::move(owned));
}

// ---------------------------------------------------------------- CDialogXPStyle

BEGIN_MESSAGE_MAP(CDialogXPStyle, CDlgResize)
ON_WM_CTLCOLOR()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
ON_WM_SIZE()
END_MESSAGE_MAP()

CDialogXPStyle::CDialogXPStyle() = default;

CDialogXPStyle::CDialogXPStyle(UINT templateId, CWnd* parent) : CDlgResize(templateId, parent) {}

CDialogXPStyle::CDialogXPStyle(LPCWSTR templateName, CWnd* parent) : CDlgResize(templateName, parent) {}

CDialogXPStyle::~CDialogXPStyle()
{
    // OnDestroy reads members of this class, so the window has to go before they do. Virtual calls
    // made from here reach this class's versions: GetTabCtrl answers null and the record's tab
    // stays as it was.
    if (m_hWnd)
        DestroyWindow();
    ClearContainers();
}

BOOL CDialogXPStyle::OnInitDialog()
{
    CDlgResize::OnInitDialog();
    m_first_tab_id = 0;
    // The first tab stop is kept for the focus step in OnShowWindow; 0 means the dialog has none.
    if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE))
        m_first_tab_id = UINT(::GetDlgCtrlID(first));
    return TRUE;
}

LRESULT CDialogXPStyle::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELP:
        return OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
    case WM_COMMANDHELP:
        return OnCommandHelp(wParam, lParam);
    case WM_PRINTCLIENT:
        return OnPrint(wParam, lParam);
    default:
        return CDlgResize::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- containers

void CDialogXPStyle::AddDropContainer(LPCWSTR caption, UINT placeholderId, bool hasButton, bool expanded, bool framed)
{
    auto container = std::make_unique<CDropContainer>();
    // A container that cannot be created is freed on return and gets no entry, so the rest of the
    // class can rely on the listed pointers being non-null.
    if (!container->Create(caption, placeholderId, this, framed, hasButton, expanded))
        return;
    m_containers.push_back(CDropContainerInfo{container.release(), 0});
}

// The order matters: the Init calls count, for each control, the containers it lies below; then
// the gaps are measured while everything still stands at its unfolded place; folding comes last
// because it moves what was measured.
void CDialogXPStyle::InitDropContainers()
{
    if (!m_containers.empty()) {
        for (const CDropContainerInfo& info : m_containers)
            info.m_container->Init();
        _OrderContainers();
        CDropContainer* last = m_containers.back().m_container;
        const int bottom = ClientRectOf(*last, *this).bottom;
        const int all = int(m_containers.size());
        for (auto it = m_free_controls.begin(); it != m_free_controls.end();) {
            CWnd* control = GetDlgItem(int(it->first));
            // With three containers, a control counted below two of them lies somewhere inside the
            // stack and is dropped from the map; one counted below all three follows the stack.
            // Ids without a control go too.
            if (it->second.m_count < all || !control) {
                it = m_free_controls.erase(it);
                continue;
            }
            it->second.m_gap = ClientRectOf(*control, *this).top - bottom;
            ++it;
        }
        for (const CDropContainerInfo& info : m_containers)
            if (!info.m_container->IsDrop())
                info.m_container->Undrop();
    }
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
        CorrectStyles(child);
}

void CDialogXPStyle::_OrderContainers()
{
    // A single container keeps the gap of 0 it was added with, and there is nothing to sort.
    if (m_containers.size() < 2)
        return;
    // Containers whose tops are level keep the order in which they were added, so the indexes come
    // out the same at each run.
    std::stable_sort(m_containers.begin(), m_containers.end(),
                     [this](const CDropContainerInfo& a, const CDropContainerInfo& b) {
                         return ClientRectOf(*a.m_container, *this).top < ClientRectOf(*b.m_container, *this).top;
                     });
    m_containers.front().m_gap = 0;
    // A container ending at 120 followed by one starting at 128 gives the second a gap of 8;
    // overlapping ones give a negative gap.
    for (size_t i = 1; i < m_containers.size(); ++i)
        m_containers[i].m_gap = ClientRectOf(*m_containers[i].m_container, *this).top -
                                ClientRectOf(*m_containers[i - 1].m_container, *this).bottom;
}

void CDialogXPStyle::ClearContainers()
{
    for (CDropContainerInfo& info : m_containers) {
        // The window is destroyed while its object still exists, because messages sent during
        // destruction are handled by that object.
        if (info.m_container->m_hWnd)
            info.m_container->DestroyWindow();
        delete info.m_container;
    }
    m_containers.clear();
}

// Containers without a window are passed over. The callers treat null as nothing to do, so an
// unknown id is ignored, and IsDrop reports it as folded.
CDropContainer* CDialogXPStyle::FindContainer(UINT containerId) const
{
    for (const CDropContainerInfo& info : m_containers)
        if (info.m_container->m_hWnd && UINT(info.m_container->GetDlgCtrlID()) == containerId)
            return info.m_container;
    return nullptr;
}

void CDialogXPStyle::Drop(UINT containerId)
{
    if (CDropContainer* c = FindContainer(containerId))
        c->Drop();
}

void CDialogXPStyle::UnDrop(UINT containerId)
{
    if (CDropContainer* c = FindContainer(containerId))
        c->Undrop();
}

bool CDialogXPStyle::IsDrop(UINT containerId) const
{
    const CDropContainer* c = FindContainer(containerId);
    return c && c->IsDrop();
}

void CDialogXPStyle::EnableDropContainer(UINT containerId, bool enable)
{
    if (CDropContainer* c = FindContainer(containerId); c && c->GetDropButton().m_hWnd)
        c->GetDropButton().EnableWindow(enable);
}

void CDialogXPStyle::SetDropContainerCaption(UINT containerId, LPCWSTR text)
{
    if (CDropContainer* c = FindContainer(containerId); c && c->GetCaption().m_hWnd)
        c->GetCaption().SetWindowText(text);
}

void CDialogXPStyle::SetControlVisible(UINT containerId, UINT controlId, bool show)
{
    CDropContainer* c = FindContainer(containerId);
    if (!c)
        return;
    for (CInnerControl& inner : c->InnerControls()) {
        if (inner.m_id != controlId)
            continue;
        inner.m_visible = show;
        // The controls are children of the dialog, not of the container, so showing one while the
        // container is folded would put it on top of whatever has moved up into that space.
        if (c->IsDrop())
            if (CWnd* control = GetDlgItem(int(controlId)))
                control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

// The index is a position in the sorted vector, so it must not be kept across a sort or a clear.
int CDialogXPStyle::GetDropOwner(UINT controlId) const
{
    for (size_t i = 0; i < m_containers.size(); ++i)
        if (m_containers[i].m_container->IsControlMy(controlId))
            return int(i);
    return -1;
}

void CDialogXPStyle::_OnDropped()
{
    if (m_containers.empty())
        return;
    // The first container stays where it is and anchors the rest; each later one is placed against
    // the new position of the one before it.
    CDropContainer* previous = m_containers.front().m_container;
    CRect last = ClientRectOf(*previous, *this);
    bool lastHidden = previous->IsHidden();
    for (size_t i = 1; i < m_containers.size(); ++i) {
        CDropContainer* c = m_containers[i].m_container;
        CRect r = ClientRectOf(*c, *this);
        // If the first container spans 10 to 110 and folds to a bottom of 30, a second with gap 8
        // moves from 118 to 38. A hidden container counts as having no height: hidden at top 10,
        // it puts the next one at 18.
        const int top = (lastHidden ? last.top : last.bottom) + m_containers[i].m_gap;
        c->MoveWindow(r.left, top, r.Width(), r.Height(), TRUE);
        last = CRect(r.left, top, r.right, top + r.Height());
        lastHidden = c->IsHidden();
    }
    for (const auto& [id, info] : m_free_controls) {
        CWnd* control = GetDlgItem(int(id));
        if (!control)
            continue;
        const CRect r = ClientRectOf(*control, *this);
        // Free controls are all measured from the last container and not from one another, so
        // their mutual distances survive any folding.
        const int top = (lastHidden ? last.top : last.bottom) + info.m_gap;
        control->MoveWindow(r.left, top, r.Width(), r.Height(), TRUE);
    }
    Invalidate();
}

// ---------------------------------------------------------------- look

void CDialogXPStyle::CorrectStyles(CWnd* window)
{
    if (!m_is_flat_buttons || !window || !window->m_hWnd || !controlkit::IsWindowClass(window->m_hWnd, L"Button", false))
        return;
    // The style is added and not taken away again, so clearing m_is_flat_buttons later affects
    // just the windows not yet corrected.
    if (controlkit::TakesFlatLook(window->GetStyle(), false))
        window->ModifyStyle(0, BS_FLAT);
}

COLORREF CDialogXPStyle::GetColorOfPoint(CPoint& point)
{
    // The point arrives by reference, so the conversions work on copies and the caller's value
    // stays in the dialog's client coordinates. The first container under the point answers with
    // its own colour; elsewhere it is the system's button face.
    CPoint screen = point;
    ClientToScreen(&screen);
    for (const CDropContainerInfo& info : m_containers) {
        CRect r;
        info.m_container->GetWindowRect(&r);
        if (!r.PtInRect(screen))
            continue;
        CPoint local = screen;
        info.m_container->ScreenToClient(&local);
        return info.m_container->GetColorOfPoint(local);
    }
    return ::GetSysColor(COLOR_BTNFACE);
}

HBRUSH CDialogXPStyle::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (wnd && wnd->m_hWnd) {
        // A control held by a container takes its brush from that container, so its background
        // matches what the container paints behind it and not the plain dialog.
        const int owner = GetDropOwner(UINT(wnd->GetDlgCtrlID()));
        if (owner != -1)
            return m_containers[size_t(owner)].m_container->OnCtlColor(dc, wnd, ctlColor);
    }
    return CDlgResize::OnCtlColor(dc, wnd, ctlColor);
}

void CDialogXPStyle::OnMouseMove(UINT flags, CPoint point)
{
    for (const CDropContainerInfo& info : m_containers) {
        // Each container with a button gets every move the dialog receives, also those outside its
        // rectangle, where the local point may be negative or beyond its size.
        if (!info.m_container->HasButton())
            continue;
        CPoint local = point;
        ClientToScreen(&local);
        info.m_container->ScreenToClient(&local);
        info.m_container->OnMouseMove(flags, local);
    }
    CDlgResize::OnMouseMove(flags, point);
}

void CDialogXPStyle::OnSize(UINT type, int cx, int cy)
{
    // The resizable base lays its controls out and redraws at once.
    CDlgResize::OnSize(type, cx, cy);
    // The containers are told the dialog's client size, not their own. During creation the list
    // may still be empty, and then the loop does nothing.
    for (const CDropContainerInfo& info : m_containers)
        info.m_container->ChangedSizeParent(cx, cy);
}

LRESULT CDialogXPStyle::OnPrint(WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    // Backgrounds alone are drawn: first the dialog's own erase into the given context, then the
    // container surfaces over it.
    SendMessage(WM_ERASEBKGND, wParam, 0);
    for (const CDropContainerInfo& info : m_containers) {
        CDropContainer* c = info.m_container;
        const CRect r = ClientRectOf(*c, *this);
        HDC memory = ::CreateCompatibleDC(dc);
        // The bitmap is made compatible with the target and not with the memory context, which
        // starts out with a monochrome bitmap and would give a monochrome copy.
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, r.Width(), r.Height());
        // The former bitmap is kept so that it can be selected back before the deletion; GDI does
        // not delete a bitmap that is still selected.
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        // A container erases from its own origin. One of 200 by 80 at (10, 50) fills (0, 0) to
        // (200, 80) in memory, and the copy puts it at its place in the dialog.
        c->SendMessage(WM_ERASEBKGND, WPARAM(memory), 0);
        ::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    return 1;
}

// ---------------------------------------------------------------- placement

void CDialogXPStyle::OnDestroy()
{
    // Rectangle, fold states and tab are read first, while the window, its children and the
    // containers still exist.
    if (m_storing) {
        CXPDialogManager* manager = CXPDialogManager::GetInstance();
        MGuiProfileModalDialog* info = manager->GetDialogInfo(GetDialogId());
        if (!info) {
            auto* fresh = new MGuiProfileModalDialog;
            fresh->m_dialogId = GetDialogId();
            manager->AddDialogInfo(fresh);
            // AddDialogInfo deletes the record when no mode can take it, so the fresh pointer must
            // not be used after the call. The second lookup tells whether it was kept.
            info = manager->GetDialogInfo(GetDialogId());
        }
        if (info) {
            CRect r;
            GetWindowRect(&r);
            info->m_posX = r.left;
            info->m_posY = r.top;
            // The size is stored whether or not m_storing_size is set; that flag decides at the
            // next showing if it is applied.
            info->m_sizeX = r.Width();
            info->m_sizeY = r.Height();
            // Fold states go by position in the sorted stack and not by container id, so inserting
            // a container shifts the meaning of the states stored after it.
            for (size_t i = 0; i < m_containers.size(); ++i)
                info->SetFoldoutOpen(i, m_containers[i].m_container->IsDrop());
            if (CTabCtrl* tabs = GetTabCtrl(); tabs && tabs->m_hWnd)
                info->m_activeTab = tabs->GetCurSel();
        }
    }
    CDlgResize::OnDestroy();
    ClearContainers();
}

void CDialogXPStyle::OnShowWindow(BOOL show, UINT status)
{
    if (show) {
        if (m_first_tab_id && !IsToolPage()) {
            HWND first = ::GetDlgItem(m_hWnd, int(m_first_tab_id));
            HWND next = first ? ::GetNextDlgTabItem(m_hWnd, first, FALSE) : nullptr;
            // When the second tab stop is an edit, the focus is put on the first. The message is
            // posted so that it is handled after the current showing, and TRUE says that the first
            // parameter is a window handle.
            if (next && next != m_hWnd && controlkit::IsWindowClass(next, L"EDIT", true))
                PostMessage(WM_NEXTDLGCTL, WPARAM(first), TRUE);
        }
        // This runs at the first showing only, so a dialog hidden and shown again stays where the
        // user left it.
        if (m_storing && !m_is_placed) {
            MGuiProfileModalDialog* info = CXPDialogManager::GetInstance()->GetDialogInfo(GetDialogId());
            if (info) {
                UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER;
                if (!m_storing_size)
                    flags |= SWP_NOSIZE;
                SetWindowPos(nullptr, info->m_posX, info->m_posY, info->m_sizeX, info->m_sizeY, flags);
                for (size_t i = 0; i < m_containers.size(); ++i) {
                    CDropContainer* c = m_containers[i].m_container;
                    const bool open = info->IsFoldoutOpen(i);
                    // Only containers whose state differs from the record are switched, which
                    // spares the others a needless restacking.
                    if (open && !c->IsDrop())
                        c->Drop();
                    else if (!open && c->IsDrop())
                        c->Undrop();
                }
                if (CTabCtrl* tabs = GetTabCtrl(); tabs && tabs->m_hWnd) {
                    tabs->SendMessage(TCM_SETCURSEL, WPARAM(info->m_activeTab), 0);
                    // TCM_SETCURSEL does not notify the parent, so the selection change is sent by
                    // hand; without it the tab would be marked while the dialog's own handler for
                    // the change did not run.
                    NMHDR header{tabs->m_hWnd, UINT_PTR(tabs->GetDlgCtrlID()), UINT(TCN_SELCHANGE)};
                    SendMessage(WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
                }
            } else if (!IsModalRun()) {
                // Reached when no record exists yet, as at the first use in a mode.
                CenterWindow();
            }
            // Set even when no record was found, so a record added while the dialog is open does
            // not move it at a later showing.
            m_is_placed = true;
        }
    }
    CDlgResize::OnShowWindow(show, status);
}

// ---------------------------------------------------------------- help

CString CDialogXPStyle::HelpFilePath()
{
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The null module handle names the running program, not a library this code may sit in:
    // C:\Tools\app.exe gives C:\Tools\help\Corvan.chm.
    std::wstring path(module);
    const size_t cut = path.find_last_of(L"\\/");
    path = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    path += L"\\help\\Corvan.chm";
    return path.c_str();
}

BOOL CDialogXPStyle::OnHelpInfo(HELPINFO* info)
{
    if (!info)
        return FALSE;
    // A press over a container names the container: the control under the pointer answers.
    if (CDropContainer* c = info->iCtrlId > 0 ? FindContainer(UINT(info->iCtrlId)) : nullptr) {
        const UINT hit = c->HitTestForHelp(info->MousePos);
        HWND control = hit ? ::GetDlgItem(m_hWnd, int(hit)) : nullptr;
        // A control without a help context id leaves the request untouched, and it goes on with
        // the context it came with.
        if (control && ::GetWindowContextHelpId(control)) {
            info->iCtrlId = int(hit);
            // The dialog id sits above the low 16 bits, which hold the control id: dialog 0x65 and
            // control 0x3E9 give 0x806503E9. Dialog ids below 0x8000 and control ids below 0x10000
            // keep the parts from overlapping.
            info->dwContextId = kControlHelpBase + (DWORD(GetDialogId()) << 16) + hit;
        }
    }
    IToolsheetManager* manager = IToolsheetManager::GetInstance();
    // No context so far means the topic of the dialog as a whole: dialog 101 becomes 131173, that
    // is 0x20065. The help file is set just for this case.
    if (info->dwContextId == 0) {
        if (manager)
            manager->SetHelpFile(std::wstring(HelpFilePath().GetString()));
        info->dwContextId = GetDialogId() + kDialogHelpBase;
    }
    return manager ? manager->ShowContextHelp(info) : FALSE;
}

LRESULT CDialogXPStyle::OnCommandHelp(WPARAM, LPARAM lParam)
{
    // Zero means that the sender named no context, so the dialog's own is used. A dialog without
    // an id has no topic either and answers FALSE, which reports the request as not handled.
    if (lParam == 0) {
        if (GetDialogId() == 0)
            return FALSE;
        if (IToolsheetManager* manager = IToolsheetManager::GetInstance())
            manager->SetHelpFile(std::wstring(HelpFilePath().GetString()));
        lParam = LPARAM(GetDialogId() + kDialogHelpBase);
    }
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(DWORD_PTR(lParam), HELP_CONTEXT);
    return TRUE;
}
