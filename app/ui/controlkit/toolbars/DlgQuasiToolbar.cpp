/*
 * Shows main-window commands in a small dialog whose toolbar is kept current by a second, empty
 * bar under the main window. That bar catches the idle update message and calls m_forward, which
 * runs the update over the visible toolbar with the main window as command target. Clicks travel
 * the other way, from the toolbar's WM_COMMAND in WindowProc to the main window. OnInitDialog has
 * to run before the buttons are filled, since it creates the bars and sets m_forward. The
 * remembered position is static, so it outlives the dialog object.
 */
#include "ui/controlkit/toolbars/DlgQuasiToolbar.h"

#include <algorithm>
#include <cwchar>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/SystemFacts.h"

// ---------------------------------------------------------------- forwarding bar

LRESULT DlgQuasiToolbar::CToolBarFake::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        // m_forward is still empty while OnInitDialog creates this bar, and calling an empty
        // std::function throws, hence the second test.
        DlgQuasiToolbar* dialog = DlgQuasiToolbar::GetInstance();
        if (dialog && dialog->m_forward)
            dialog->m_forward(GetParent(), wParam != 0);
        return 0;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- window

namespace {

// What the shown buttons take, from the origin of the bar (hidden ones have no width).
SIZE ButtonsExtent(CToolBar& bar)
{
    // The extent runs from the bar's origin to the furthest right and bottom edges, so any margin
    // before the first button counts too. Buttons ending at x 30 and 60 with bottom 30 give 60 by
    // 30; a bar without shown buttons gives 0 by 0.
    SIZE extent{0, 0};
    for (int i = 0; i < bar.GetCount(); ++i) {
        RECT r{};
        if (bar.SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) && r.right > r.left) {
            extent.cx = std::max<LONG>(extent.cx, r.right);
            extent.cy = std::max<LONG>(extent.cy, r.bottom);
        }
    }
    return extent;
}

} // namespace

DlgQuasiToolbar::DlgQuasiToolbar() : ModelessDialogSingleton(kTemplate, nullptr) {}

// The forwarding bar is a child of the main window, not of this dialog, so it does not go with the
// dialog's window and is destroyed here.
DlgQuasiToolbar::~DlgQuasiToolbar()
{
    if (m_fake.m_hWnd)
        m_fake.DestroyWindow();
}

BOOL DlgQuasiToolbar::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_tips.Create(this))
        m_tips.Activate(TRUE);

    m_toolbar.SetPngResource(kImageStrip);
    if (m_toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS, kToolbarId)) {
        m_toolbar.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(30, 30));
        m_toolbar.SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24));
        m_toolbar.RebuildImages();
        // The strip's last image is kept for the extras: a list of 12 images gives index 11.
        // Without a list it is -1.
        m_extra_image = m_toolbar.GetNormalImages().GetSafeHandle() ? m_toolbar.GetNormalImages().GetImageCount() - 1
                                                                     : -1;
    }
    // No alignment bits: the frame never lays the forwarding bar out.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        m_fake.Create(main, WS_CHILD | WS_VISIBLE | CBRS_FLOATING, kToolbarId);
    // The closure holds a plain this pointer; that is enough because it is stored in a member of
    // the same object.
    m_forward = [this](CWnd* frame, bool disableIfNoHandler) {
        ToolbarImages::UpdateToolbarButtons(m_toolbar, frame, disableIfNoHandler);
    };
    return TRUE;
}

BOOL DlgQuasiToolbar::PreTranslateMessage(MSG* msg)
{
    // The tooltip control sees the mouse only through the messages relayed to it here.
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

void DlgQuasiToolbar::InitButtons(const std::vector<UINT>& commands)
{
    m_toolbar.SetButtons(commands.data(), int(commands.size()));
    m_buttons = int(commands.size());
}

void DlgQuasiToolbar::UpdateButtons(const std::vector<UINT>& extras, const std::vector<UINT>& available)
{
    if (!m_toolbar.m_hWnd)
        return;
    // Only the extras this window inserted go: a table command that happens to use the
    // strip's last image stays.
    for (int i = m_toolbar.GetCount() - 1; i >= 0; --i) {
        // The walk goes from the end so that a deletion does not shift the indices still to be
        // visited.
        TBBUTTON button{};
        if (m_toolbar.GetButton(i, &button) && button.iBitmap == m_extra_image &&
            std::find(m_extras.begin(), m_extras.end(), UINT(button.idCommand)) != m_extras.end())
            m_toolbar.SendMessage(TB_DELETEBUTTON, WPARAM(i));
    }
    // Replaced only now, because the loop above needs the previous call's list.
    m_extras = extras;
    for (int i = 0; i < m_toolbar.GetCount(); ++i) {
        const UINT id = m_toolbar.GetItemID(i);
        // Unavailable commands are hidden and not deleted, so they return in their old place. The
        // new extras are not in the bar yet, so this pass cannot hide them for being absent from
        // the available list.
        const bool shown = std::find(available.begin(), available.end(), id) != available.end();
        m_toolbar.SendMessage(TB_HIDEBUTTON, id, MAKELPARAM(shown ? FALSE : TRUE, 0));
    }
    int at = m_toolbar.CommandToIndex(kExtrasFollow) + 1; // 0 without it
    // With five buttons and kExtrasFollow at index 4, 5 is clamped to 4 and the extras land before
    // the last button. An empty bar yields -1 here, raised to 0.
    at = std::max(0, std::min(at, m_toolbar.GetCount() - 1));
    for (UINT command : extras) {
        TBBUTTON button{};
        button.iBitmap = m_extra_image;
        button.idCommand = int(command);
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = TBSTYLE_BUTTON;
        m_toolbar.SendMessage(TB_INSERTBUTTONW, WPARAM(at++), reinterpret_cast<LPARAM>(&button));
    }
    FitToToolbar();
}

void DlgQuasiToolbar::FitToToolbar()
{
    if (!m_hWnd || !m_toolbar.m_hWnd)
        return;
    const SIZE bar = ButtonsExtent(m_toolbar);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The border and caption are what the window has beyond its client area: a 90 by 30 bar in a
    // 106 by 124 window with a 100 by 100 client gives 96 by 54.
    SetWindowPos(nullptr, 0, 0, bar.cx + window.Width() - client.Width(), bar.cy + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_toolbar.SetWindowPos(nullptr, 0, 0, bar.cx, bar.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_tips.m_hWnd)
        return;
    // The caption's tip: the window text over the caption strip, short of the small button.
    if (m_tips.GetToolCount() > 0)
        m_tips.DelTool(this, 1);
    GetWindowRect(&window);
    CRect inside = client;
    ClientToScreen(&inside);
    // Tool rectangles are in client coordinates, so the caption lies at negative y: a window top
    // of 100 and a client top of 124 give a strip from -24 to -1.
    CRect caption(0, window.top - inside.top, client.Width() - ::GetSystemMetrics(SM_CXSMSIZE), -1);
    CString text;
    GetWindowText(text);
    m_tips.AddTool(this, text, &caption, 1);
}

void DlgQuasiToolbar::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    // The size has to be final before the window is centred, as centring depends on it.
    FitToToolbar();
    if (m_position.x == kNoPosition && m_position.y == kNoPosition)
        CenterWindow(GetParent());
    else
        SetWindowPos(nullptr, m_position.x, m_position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DlgQuasiToolbar::OnMove(int x, int y)
{
    (void)x;
    (void)y;
    // Moves of a hidden window, such as its placement during creation, are not remembered.
    if (!(GetStyle() & WS_VISIBLE))
        return;
    // WM_MOVE carries the client area's corner, while SetWindowPos takes the window's own, so the
    // window rectangle is read instead.
    CRect r;
    GetWindowRect(&r);
    m_position = r.TopLeft();
}

BOOL DlgQuasiToolbar::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const UINT command = UINT(header->idFrom);
    // With TTF_IDISHWND the id is a window handle and cannot be looked up as a command.
    if (!command || (info->uFlags & TTF_IDISHWND))
        return FALSE;
    const std::wstring tip = CSimpleToolbar::CaptionFor(command, 0);
    if (tip.empty())
        return FALSE;
    // The notification's buffer holds 80 units with the terminator.
    const size_t n = std::min<size_t>(tip.size(), 79);
    // The text is copied because tip ends with this call. A 100-character tip keeps 79 characters,
    // with the terminator at index 79.
    std::wmemcpy(info->szText, tip.data(), n);
    info->szText[n] = L'\0';
    info->lpszText = info->szText;
    if (result)
        *result = 0;
    return TRUE;
}

LRESULT DlgQuasiToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOVE: {
        const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
        // The halves are signed: left of the primary screen a low word of 0xFFF6 means -10, which
        // the cast to short preserves.
        OnMove(short(LOWORD(lParam)), short(HIWORD(lParam)));
        return r;
    }
    case WM_SHOWWINDOW: {
        // OnShowWindow already calls the base handler, so the message is not passed on a second
        // time.
        OnShowWindow(BOOL(wParam), UINT(lParam));
        return 0;
    }
    case WM_COMMAND:
        // The bar's buttons are the main window's commands, sent as from its menu.
        if (m_toolbar.m_hWnd && reinterpret_cast<HWND>(lParam) == m_toolbar.m_hWnd) {
            if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
                main->SendMessage(WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        // A request without a command or caption goes unanswered here and falls through to the
        // base class.
        if (header && header->code == TTN_NEEDTEXTW && OnToolTipText(0, header, &result))
            return TRUE;
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
