/*
 * Runs a dialog whose controls are laid out again when it is sized, whose gaps between bound
 * controls can be dragged, and whose placement can be kept in the application's profile. The
 * binding calls all end in the first BindTo, which registers both windows with m_pack and the
 * relation with m_resizer. The mouse handlers share m_splitterState, m_lastCoordinate and
 * m_dragged for a drag. Placement has to be switched on before WM_INITDIALOG has been handled,
 * because WindowProc restores it right after that; cancelling and destruction save it.
 */
#include "guicontrols/resize/CDlgResize.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// The default for a profile read: a value no real coordinate is expected to have, so that stored
// zeros and negative coordinates still count as present.
constexpr int kMissingEntry = -2147483647;
// The order must match the fields array in SaveLoadRectInRegistry; it is not the member order of
// RECT.
const wchar_t* const kRectEntries[4] = {L"Left", L"Right", L"Top", L"Bottom"};

// IsMouseInSplitter answers only the idle and the two hovering states. OnLButtonDown turns
// hovering into the matching dragging state, and OnLButtonUp goes back to idle.
enum SplitterState { kIdle = 0, kOverBottomGap = 1, kDraggingBottomGap = 2, kOverRightGap = 3, kDraggingRightGap = 4 };

} // namespace

BEGIN_MESSAGE_MAP(CDlgResize, CDialog)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDlgResize::CDlgResize() = default;

CDlgResize::CDlgResize(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CDlgResize::CDlgResize(LPCWSTR templateName, CWnd* parent) : CDialog(templateName, parent) {}

CDlgResize::~CDlgResize()
{
    // Destroyed while this class still handles its messages, so the placement is saved.
    if (m_hWnd)
        DestroyWindow();
}

// ---------------------------------------------------------------- bindings

int CDlgResize::BindTo(HWND child, EGripType childGrip, HWND parent, EGripType parentGrip, EBindType type,
                       CSize move)
{
    // The panel, id and CWnd variants turn a null pointer or an unknown control id into a null
    // handle, so this one test makes them all answer -1.
    if (!child || !parent)
        return -1;
    const ResizeLogic::MAnchor source(m_pack.CreateResizeTarget(child), childGrip);
    const ResizeLogic::MAnchor target(m_pack.CreateResizeTarget(parent), parentGrip);
    return m_resizer.Bind(ResizeLogic::MResizeParams(source, target, type, move));
}

int CDlgResize::BindTo(HWND child, EGripType childGrip, CWnd* parent, EGripType parentGrip, EBindType type,
                       CSize move)
{
    return BindTo(child, childGrip, parent ? parent->m_hWnd : nullptr, parentGrip, type, move);
}

int CDlgResize::BindToByID(UINT childId, EGripType childGrip, HWND parent, EGripType parentGrip, EBindType type,
                           CSize move)
{
    return BindTo(::GetDlgItem(m_hWnd, int(childId)), childGrip, parent, parentGrip, type, move);
}

int CDlgResize::BindToByID(UINT childId, EGripType childGrip, CWnd* parent, EGripType parentGrip, EBindType type,
                           CSize move)
{
    return BindToByID(childId, childGrip, parent ? parent->m_hWnd : nullptr, parentGrip, type, move);
}

int CDlgResize::BindToPanel(HWND child, EGripType childGrip, MResizeTargetWnd* panel, EGripType panelGrip,
                            EBindType type, CSize move)
{
    return BindTo(child, childGrip, panel ? panel->GetHwnd() : nullptr, panelGrip, type, move);
}

int CDlgResize::BindToPanelByID(UINT childId, EGripType childGrip, MResizeTargetWnd* panel, EGripType panelGrip,
                                EBindType type, CSize move)
{
    return BindToPanel(::GetDlgItem(m_hWnd, int(childId)), childGrip, panel, panelGrip, type, move);
}

int CDlgResize::BindPanelTo(MResizeTargetWnd* panel, EGripType panelGrip, HWND parent, EGripType parentGrip,
                            EBindType type, CSize move)
{
    return BindTo(panel ? panel->GetHwnd() : nullptr, panelGrip, parent, parentGrip, type, move);
}

int CDlgResize::BindPanelTo(MResizeTargetWnd* panel, EGripType panelGrip, CWnd* parent, EGripType parentGrip,
                            EBindType type, CSize move)
{
    return BindPanelTo(panel, panelGrip, parent ? parent->m_hWnd : nullptr, parentGrip, type, move);
}

MResizeTargetWnd* CDlgResize::CreatePanel(const CRect& clientRect)
{
    return m_pack.CreateResizePanel(m_hWnd, clientRect);
}

void CDlgResize::AdjustControls()
{
    // The whole window's size is handed on here, borders included, where OnSize hands on the
    // client size.
    CRect r;
    GetWindowRect(&r);
    _AdjustControls(r.Width(), r.Height());
}

bool CDlgResize::SetupVerticalSplitter(int upper, int lower)
{
    ResizeLogic::MResizeParams* a = GetRParams(upper);
    ResizeLogic::MResizeParams* b = GetRParams(lower);
    // Both numbers must yield a binding; if either gives null, the resizer is not called and the
    // answer is false.
    return a && b && m_resizer.SetupVerticalSplitter(a, b);
}

bool CDlgResize::SetupHorizontalSplitter(int left, int right)
{
    ResizeLogic::MResizeParams* a = GetRParams(left);
    ResizeLogic::MResizeParams* b = GetRParams(right);
    return a && b && m_resizer.SetupHorizontalSplitter(a, b);
}

int CDlgResize::IsMouseInSplitter(ResizeLogic::MResizeParams*& binding, CPoint clientPoint)
{
    // HitTest gets screen coordinates. The point is a copy, so the mouse handlers can go on using
    // theirs as client coordinates.
    ClientToScreen(&clientPoint);
    switch (m_resizer.HitTest(binding, clientPoint)) {
    case ResizeLogic::MResizer::eHitBottomSplitter: return kOverBottomGap;
    case ResizeLogic::MResizer::eHitRightSplitter: return kOverRightGap;
    default: return kIdle;
    }
}

void CDlgResize::MoveControl(CSize offset, CWnd* control)
{
    if (!control || !control->m_hWnd)
        return;
    CRect r;
    // Window rectangles come in screen coordinates, but a child is moved in its parent's client
    // coordinates. A child at (10, 20) moved by (5, -5) lands at (15, 15).
    control->GetWindowRect(&r);
    ScreenToClient(&r);
    r.OffsetRect(offset.cx, offset.cy);
    control->MoveWindow(&r, TRUE);
}

void CDlgResize::MoveControls(CSize offset)
{
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
        MoveControl(offset, child);
}

// Remembers only the children that were enabled, so EnableControls leaves alone those that were
// disabled before. The two calls go in pairs, since each call here starts the list anew.
void CDlgResize::DisableControls()
{
    m_disabled.clear();
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
        if (child->IsWindowEnabled()) {
            child->EnableWindow(FALSE);
            m_disabled.push_back(child->GetDlgCtrlID());
        }
}

void CDlgResize::EnableControls()
{
    for (const int id : m_disabled)
        if (const HWND control = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(control, TRUE);
    m_disabled.clear();
}

// ---------------------------------------------------------------- creation and layout

INT_PTR CDlgResize::DoModal()
{
    _ClearBindArray();
    // WM_INITDIALOG arrives inside the base call, and _RestoreWindowPosAndState then reads this
    // flag to decide whether it may show the dialog.
    m_modalRun = true;
    const INT_PTR result = CDialog::DoModal();
    m_modalRun = false;
    return result;
}

BOOL CDlgResize::OnInitDialog()
{
    CDialog::OnInitDialog();
    // With FALSE the system gives this window its own copy of the menu, so other windows keep
    // their commands. Restore undoes both maximising and minimising, so it goes only when neither
    // box is there.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        const DWORD style = GetStyle();
        if (!(style & WS_MAXIMIZEBOX))
            ::DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        if (!(style & WS_MINIMIZEBOX))
            ::DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
        if (!(style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)))
            ::DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    }
    return TRUE;
}

LRESULT CDlgResize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is handled first, so a KeepWindowPlacement call made while the dialog
    // initialises still takes effect. The handle is tested afterwards because that handling may
    // have destroyed the window.
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_INITDIALOG && m_hWnd)
        _RestoreWindowPosAndState();
    return result;
}

int CDlgResize::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    // The size at creation becomes the smallest the user can drag to, and the least a restored
    // sizable dialog gets.
    GetWindowRect(&m_minRect);
    return 0;
}

void CDlgResize::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (m_hWnd && info) {
        info->ptMinTrackSize.x = m_minRect.Width();
        info->ptMinTrackSize.y = m_minRect.Height();
    }
    CDialog::OnGetMinMaxInfo(info);
}

void CDlgResize::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The modes only zero what is handed on; the adjustment measures the windows itself.
    if (m_resizing == 1)
        cy = 0;
    else if (m_resizing == 2)
        cx = 0;
    // A minimised window has an empty client area, and a layout for it would squash the controls.
    // The other two types report that some other window was maximised or restored.
    if (type != SIZE_MINIMIZED && type != SIZE_MAXSHOW && type != SIZE_MAXHIDE) {
        _AdjustControls(cx, cy);
        if (m_grip.m_hWnd)
            m_grip.NewParentSize();
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDlgResize::ShowGripWhenSizable()
{
    // Called from two handlers because WM_SHOWWINDOW comes before the window is actually visible;
    // the position change that follows finds it shown. The handle test keeps a second grip from
    // being created.
    if (IsWindowVisible() && (GetStyle() & WS_THICKFRAME) && !m_grip.m_hWnd)
        m_grip.Create(this);
}

void CDlgResize::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    ShowGripWhenSizable();
}

void CDlgResize::OnWindowPosChanged(WINDOWPOS* pos)
{
    // The default handling of this message is what sends WM_SIZE, so without this call OnSize
    // would not run.
    CDialog::OnWindowPosChanged(pos);
    ShowGripWhenSizable();
}

void CDlgResize::OnDestroy()
{
    _ClearBindArray();
    // Saved before the base class handles the message, while the window can still be asked for its
    // placement.
    _SaveWindowPosAndState();
    CDialog::OnDestroy();
}

void CDlgResize::OnCancel()
{
    _SaveWindowPosAndState();
    CDialog::OnCancel();
}

// ---------------------------------------------------------------- splitters

HCURSOR CDlgResize::_SetStandardCursor(LPCWSTR cursor)
{
    return ::SetCursor(::LoadCursorW(nullptr, cursor));
}

void CDlgResize::OnLButtonDown(UINT flags, CPoint point)
{
    ResizeLogic::MResizeParams* binding = nullptr;
    const int gap = IsMouseInSplitter(binding, point);
    if (gap == kOverBottomGap || gap == kOverRightGap) {
        // With the capture, moves and the button release still arrive when the mouse leaves the
        // dialog.
        SetCapture();
        m_splitterState = gap == kOverBottomGap ? kDraggingBottomGap : kDraggingRightGap;
        m_lastCoordinate = gap == kOverBottomGap ? point.y : point.x;
        m_dragged = binding;
        _SetStandardCursor(gap == kOverBottomGap ? IDC_SIZENS : IDC_SIZEWE);
        return;
    }
    CDialog::OnLButtonDown(flags, point);
}

void CDlgResize::OnMouseMove(UINT flags, CPoint point)
{
    if (m_splitterState == kDraggingBottomGap) {
        // Moves by the distance since the last message, not since the start: from 100 to 107 is 7,
        // and the next move counts from 107.
        m_resizer.MoveVerticalSplitter(m_dragged, point.y - m_lastCoordinate);
        m_lastCoordinate = point.y;
    } else if (m_splitterState == kDraggingRightGap) {
        m_resizer.MoveHorizontalSplitter(m_dragged, point.x - m_lastCoordinate);
        m_lastCoordinate = point.x;
    } else {
        ResizeLogic::MResizeParams* binding = nullptr;
        // Outside a drag the state is worked out anew on each move, so leaving a gap returns it to
        // idle.
        m_splitterState = IsMouseInSplitter(binding, point);
    }
    // Repeated on each move because, outside a drag, the WM_SETCURSOR sent before it puts the
    // ordinary cursor back.
    if (m_splitterState == kOverBottomGap || m_splitterState == kDraggingBottomGap)
        _SetStandardCursor(IDC_SIZENS);
    else if (m_splitterState == kOverRightGap || m_splitterState == kDraggingRightGap)
        _SetStandardCursor(IDC_SIZEWE);
    CDialog::OnMouseMove(flags, point);
}

void CDlgResize::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_splitterState != kIdle) {
        m_splitterState = kIdle;
        ::ReleaseCapture();
    }
    CDialog::OnLButtonUp(flags, point);
}

// ---------------------------------------------------------------- the remembered placement

void CDlgResize::KeepWindowPlacement(bool keep, LPCWSTR section)
{
    // A null or empty section switches the feature off, whatever `keep` says.
    m_section = section ? section : L"";
    m_keepPlacement = keep && !m_section.IsEmpty();
}

void CDlgResize::KeepWindowPlacementAuto(bool keep, LPCWSTR name)
{
    // Without a name the dialog's template identifies it; if there is none either, the section
    // stays empty and nothing is kept.
    if (!name)
        name = m_lpszTemplateName;
    m_section.Empty();
    if (name)
        _GetRegistryPath(m_section, name, L"Pos\\Auto");
    m_keepPlacement = keep && !m_section.IsEmpty();
}

CString& CDlgResize::_GetRegistryPath(CString& path, LPCWSTR name, LPCWSTR subsection)
{
    CString text;
    wchar_t kind = L'N';
    if (IS_INTRESOURCE(name)) {
        kind = L'#';
        text.Format(L"%u", unsigned(reinterpret_cast<ULONG_PTR>(name)));
    } else {
        text = name;
    }
    path.Format(L"Dlgs\\%c.%s\\", kind, text.GetString());
    if (subsection) {
        // Runs before the subsection is added, so it changes slashes in the name only.
        path.Replace(L"/", L"\\");
        path += subsection;
        if (path.IsEmpty() || path.GetString()[path.GetLength() - 1] != L'\\')
            path += L"\\";
    }
    return path;
}

// Answers true only if all four entries were written or found. When loading, a missing entry
// leaves its field as the caller set it, which _RestoreWindowPosAndState uses to recognise gaps.
bool CDlgResize::SaveLoadRectInRegistry(CRect& rect, LPCWSTR section, bool save)
{
    CWinApp* app = AfxGetApp();
    if (!app || !section)
        return false;
    LONG* fields[4] = {&rect.left, &rect.right, &rect.top, &rect.bottom};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        if (save) {
            // The write stands before `&& all`, so the remaining entries are still written after
            // one has failed.
            all = app->WriteProfileInt(section, kRectEntries[i], int(*fields[i])) != FALSE && all;
            continue;
        }
        const int value = int(app->GetProfileInt(section, kRectEntries[i], kMissingEntry));
        if (value == kMissingEntry)
            all = false;
        else
            *fields[i] = value;
    }
    return all;
}

void CDlgResize::_SaveWindowPosAndState()
{
    CWinApp* app = AfxGetApp();
    if (!m_keepPlacement || !app || !m_hWnd)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    app->WriteProfileInt(m_section, L"State", int(placement.showCmd));
    // The rectangle of the restored window, even while it is minimised or maximised; the state is
    // stored on its own above.
    CRect normal = placement.rcNormalPosition;
    SaveLoadRectInRegistry(normal, m_section, true);
}

// Keeps the centre of the window within the primary screen, so about half of it stays in view. On
// a screen 1920 wide, a window 400 wide at left 1800 has its centre at 2000 and moves by -80 to
// left 1720.
void CDlgResize::_AssureWindowVisible(WINDOWPLACEMENT& placement)
{
    CRect r = placement.rcNormalPosition;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int halfW = r.Width() / 2, halfH = r.Height() / 2;
    if (r.top + halfH > screenH)
        r.OffsetRect(0, screenH - halfH - r.top);
    else if (r.top + halfH < 0)
        r.OffsetRect(0, -halfH - r.top);
    if (r.left + halfW > screenW)
        r.OffsetRect(screenW - halfW - r.left, 0);
    else if (r.left + halfW < 0)
        r.OffsetRect(-halfW - r.left, 0);
    placement.rcNormalPosition = r;
}

void CDlgResize::_RestoreWindowPosAndState()
{
    CWinApp* app = AfxGetApp();
    if (!m_keepPlacement || m_section.IsEmpty() || !app || !m_hWnd)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    CRect r(-1, -1, -1, -1);
    SaveLoadRectInRegistry(r, m_section, false);
    const int state = int(app->GetProfileInt(m_section, L"State", -1));
    // -1 is what a missing entry reads as: a remembered -1 cannot be told from it.
    if (state == -1 || r.left == -1 || r.top == -1 || r.right == -1 || r.bottom == -1)
        return;

    if (GetStyle() & WS_THICKFRAME) {
        if (!m_minRect.IsRectNull()) {
            // Remembered sizes below the minimum grow to the right and downwards: with a minimum
            // width of 400, left 100 and right 300 become 100 and 500.
            if (r.Width() < m_minRect.Width())
                r.right = r.left + m_minRect.Width();
            if (r.Height() < m_minRect.Height())
                r.bottom = r.top + m_minRect.Height();
            placement.rcNormalPosition = r;
            _AssureWindowVisible(placement);
        } else {
            placement.rcNormalPosition = r;
        }
    } else {
        // A dialog without a sizing border takes only the remembered position and keeps its
        // present size.
        CRect now;
        GetWindowRect(&now);
        r.right = r.left + now.Width();
        r.bottom = r.top + now.Height();
        placement.rcNormalPosition = r;
        _AssureWindowVisible(placement);
    }

    if (IsWindowVisible()) {
        // A dialog already on screen is shown or minimised without being activated; other states
        // are used as stored.
        placement.showCmd = UINT(state == SW_HIDE || state == SW_SHOW ? SW_SHOWNA
                                 : state == SW_SHOWMINIMIZED    ? SW_SHOWMINNOACTIVE
                                                                : state);
        SetWindowPlacement(&placement);
        return;
    }
    const bool minimisedOrMaximised = state == SW_SHOWMINIMIZED || state == SW_SHOWMAXIMIZED ||
                                      state == SW_SHOWMINNOACTIVE;
    if (state == SW_SHOWMAXIMIZED)
        ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
    // Placing a dialog that is being initialised must not show it, unless it runs modally
    // in a minimised or maximised state.
    placement.showCmd = UINT(m_modalRun && minimisedOrMaximised ? state : SW_HIDE);
    SetWindowPlacement(&placement);
    // A modeless dialog was placed hidden above, so its state is recorded in the style bits alone.
    // For a modal run the placement itself carried the state.
    if (minimisedOrMaximised && !m_modalRun) {
        if (state == SW_SHOWMAXIMIZED)
            ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
        else
            ModifyStyle(WS_MAXIMIZE, WS_MINIMIZE);
    }
}
