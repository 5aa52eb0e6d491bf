/*
 * Joins two child buttons and a floating tool bar into one control. Init creates them once;
 * m_state holds the current command id, and the state button's icon is copied from the tool bar's
 * image for that id. The drop button shows or hides the bar, and a left-button release in the bar
 * sets the new state through the owner. Loss of focus or a resize hides the bar again. A click on
 * the state button sends m_message to the main window.
 */
#include "guicontrols/buttons/CDropDownButtonWithState.h"

#include <cmath>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"

UINT CDropDownButtonWithState::m_instance_counter = 0;

namespace {

// BS_CHECKBOX is not the automatic kind: a click does not change the check mark, so OnStateButton
// and OnDropButton set it themselves.
const DWORD ChildStyle = WS_CHILD | WS_VISIBLE | BS_NOTIFY | BS_PUSHLIKE | BS_CENTER | BS_ICON | BS_CHECKBOX;

// Half away from zero.
int Round(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

BEGIN_MESSAGE_MAP(CDropDownButtonWithState, CButton)
ON_WM_SIZE()
ON_WM_DRAWITEM()
ON_WM_KILLFOCUS()
ON_BN_CLICKED(CDropDownButtonWithState::ID_STATE_BUTTON, OnStateButton)
ON_BN_CLICKED(CDropDownButtonWithState::ID_DROP_BUTTON, OnDropButton)
END_MESSAGE_MAP()

CDropDownButtonWithState::CDropDownButtonWithState() { m_toolBar.m_owner = this; }

CDropDownButtonWithState::~CDropDownButtonWithState()
{
    // The windows go while their member objects still exist, and the icon goes last, when the
    // button showing it is gone.
    if (m_stateButton.m_hWnd)
        m_stateButton.DestroyWindow();
    if (m_dropButton.m_hWnd)
        m_dropButton.DestroyWindow();
    if (m_toolBar.m_hWnd)
        m_toolBar.DestroyWindow();
    if (m_stateIcon)
        DestroyIcon(m_stateIcon);
}

CRect CDropDownButtonWithState::_CalculateStateButtonRect() const
{
    CRect r;
    GetClientRect(&r);
    // Three quarters of the client width: 0 to 150 of 200.
    r.right = r.left + Round(0.75 * r.Width());
    return r;
}

CRect CDropDownButtonWithState::_CalculateDropButtonRect() const
{
    CRect r;
    GetClientRect(&r);
    // The last quarter, begun one pixel early so that the two buttons overlap: with a width of 200
    // it starts at 200 - 50 - 1 = 149.
    r.left = r.Width() - Round(0.25 * r.Width()) - 1;
    return r;
}

bool CDropDownButtonWithState::Init(CFrameWnd* frame, UINT toolBarId, UINT state, UINT dropIcon, int offsetInButtons,
                                    UINT message)
{
    m_frame = frame;
    m_toolBarId = toolBarId;
    m_state = state;
    m_dropIcon = dropIcon;
    m_offsetInButtons = offsetInButtons;
    m_message = message;
    // A later call keeps the existing children. The tool bar resource and the drop icon are read
    // only while these are created, so new values for them change nothing then, whereas state,
    // offset and message take effect.
    if (!m_dropButton.m_hWnd && !_CreateChildren())
        return false;
    _SetStateButtonPicture(m_state);
    return true;
}

bool CDropDownButtonWithState::_CreateChildren()
{
    if (!m_stateButton.Create(L"", ChildStyle, _CalculateStateButtonRect(), this, ID_STATE_BUTTON) ||
        !m_dropButton.Create(L"", ChildStyle, _CalculateDropButtonRect(), this, ID_DROP_BUTTON))
        return false;
    if (m_dropIcon)
        if (HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_dropIcon)))
            m_dropButton.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    // Without a frame the control consists of the two buttons, and no state picture can be found.
    if (!m_frame)
        return true;
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_LEFT | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;
    if (!m_toolBar.CreateEx(m_frame, TBSTYLE_FLAT | TBSTYLE_WRAPABLE, barStyle, AFX_IDW_TOOLBAR + 1 + m_instance_counter))
        return false;
    // Counted only after success, so a failed creation uses up no id. The next control's bar then
    // gets the following id.
    ++m_instance_counter;
    if (m_toolBarId)
        m_toolBar.LoadToolBar(m_toolBarId);
    _SetStateButtonPicture(m_state);
    // Both the bar and the frame must allow docking before the bar can be docked and then floated
    // by _SetToolBarPos.
    m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(&m_toolBar, AFX_IDW_DOCKBAR_BOTTOM);
    _ShowToolBar(false);
    _SetToolBarPos();
    CFrameWnd* floating = m_toolBar.GetDockingFrame();
    // The styles are meant for the small frame around the floating bar. The comparison keeps the
    // main window from losing its caption and being hidden if the bar is docked there.
    if (floating && floating != AfxGetMainWnd()) {
        floating->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
        floating->ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
        floating->ShowWindow(SW_HIDE);
    }
    _ShowToolBar(false);
    return true;
}

bool CDropDownButtonWithState::_SetStateButtonPicture(UINT id)
{
    if (!m_toolBar.m_hWnd)
        return false;
    auto images = reinterpret_cast<HIMAGELIST>(m_toolBar.SendMessage(TB_GETIMAGELIST));
    if (!images)
        return false;
    const int count = m_toolBar.GetCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        // Separators are skipped, since their iBitmap is a width and not an image index.
        if (!m_toolBar.GetButton(i, &b) || UINT(b.idCommand) != id || (b.fsStyle & TBSTYLE_SEP))
            continue;
        if (b.iBitmap < 0 || b.iBitmap >= ImageList_GetImageCount(images))
            continue;
        // Makes a new icon, which the caller has to destroy.
        HICON icon = ImageList_GetIcon(images, b.iBitmap, ILD_NORMAL);
        if (!icon)
            continue;
        m_stateButton.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        // The button does not own its picture: the one it showed before is ours to free.
        if (m_stateIcon)
            DestroyIcon(m_stateIcon);
        m_stateIcon = icon;
        return true;
    }
    return false;
}

bool CDropDownButtonWithState::SetCurrentState(UINT id)
{
    // The state is kept even if no picture is found for it.
    m_state = id;
    return _SetStateButtonPicture(id);
}

bool CDropDownButtonWithState::IsChecked() const
{
    return m_stateButton.m_hWnd && m_stateButton.GetCheck() == BST_CHECKED;
}

void CDropDownButtonWithState::SetCheckStateButton(bool checked)
{
    if (m_stateButton.m_hWnd)
        m_stateButton.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void CDropDownButtonWithState::_ShowToolBar(bool show)
{
    // Makes the next mouse move release the capture, in PreTranslateMessage.
    m_releasePending = true;
    if (m_dropButton.m_hWnd)
        m_dropButton.SetCheck(show ? BST_CHECKED : BST_UNCHECKED);
    if (m_frame && m_toolBar.m_hWnd)
        m_frame->ShowControlBar(&m_toolBar, show, TRUE);
}

void CDropDownButtonWithState::_SetToolBarPos()
{
    if (!m_frame || !m_toolBar.m_hWnd)
        return;
    CRect window;
    GetWindowRect(&window);
    const LRESULT size = m_toolBar.SendMessage(TB_GETBUTTONSIZE);
    const int buttonWidth = LOWORD(size);
    // The offset counts tool-bar buttons to the left: with the window at 300, buttons 24 wide and
    // an offset of 2, the bar starts at 300 - 48 - 5 = 247, right below the control.
    m_frame->FloatControlBar(&m_toolBar, CPoint(window.left - buttonWidth * m_offsetInButtons - 5, window.bottom),
                             CBRS_ALIGN_TOP);
}

void CDropDownButtonWithState::_OnToolbarCommand()
{
    // Read before the button is forced to checked below, otherwise the earlier check state would
    // be lost.
    m_stateBeforeToolbarCommand = m_stateButton.m_hWnd ? m_stateButton.GetCheck() : 0;
    SetFocus();
    SetCheckStateButton(true);
}

void CDropDownButtonWithState::OnStateButton()
{
    SetFocus();
    m_stateButton.SetCheck(m_stateButton.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    // Sent after the check mark has changed, so a handler that calls IsChecked gets the new value.
    // The parameter carries the low 16 bits of the state.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(m_message, WPARAM(m_state & 0xFFFF), 0);
}

void CDropDownButtonWithState::OnDropButton()
{
    _SetToolBarPos();
    SetFocus();
    const bool checked = m_dropButton.GetCheck() != BST_CHECKED;
    m_dropButton.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    if (m_frame) {
        m_releasePending = true;
        m_frame->ShowControlBar(&m_toolBar, checked, TRUE);
    }
}

void CDropDownButtonWithState::OnKillFocus(CWnd* next)
{
    CButton::OnKillFocus(next);
    // Focus leaving the control closes the open bar. The handler can run when the children are not
    // there, hence the tests.
    if (m_hWnd && m_dropButton.m_hWnd)
        _ShowToolBar(false);
}

void CDropDownButtonWithState::OnSize(UINT type, int cx, int cy)
{
    CButton::OnSize(type, cx, cy);
    // WM_SIZE can arrive before Init has made the children.
    if (!m_toolBar.m_hWnd)
        return;
    const CRect state = _CalculateStateButtonRect(), drop = _CalculateDropButtonRect();
    m_stateButton.MoveWindow(&state);
    m_dropButton.MoveWindow(&drop);
    m_toolBar.SendMessage(TB_AUTOSIZE);
    _ShowToolBar(false);
}

BOOL CDropDownButtonWithState::PreTranslateMessage(MSG* msg)
{
    // The second press of a quick pair comes as a double click and is treated as one more toggle.
    if (msg->message == WM_LBUTTONDBLCLK && m_dropButton.m_hWnd && msg->hwnd == m_dropButton.m_hWnd)
        OnDropButton();
    else if (msg->message == WM_MOUSEMOVE && m_releasePending) {
        // Done once after each showing or hiding, not on every move.
        ReleaseCapture();
        m_releasePending = false;
    }
    return CButton::PreTranslateMessage(msg);
}

BOOL CDropDownButtonWithState::CDropDownButtonToolBar::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_LBUTTONUP && m_owner) {
        // Hidden before the search, so a release beside all buttons closes the bar too and leaves
        // the state as it was.
        m_owner->_ShowToolBar(false);
        const CPoint at(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        const int count = GetCount();
        for (int i = 0; i < count; ++i) {
            RECT r{};
            if (!SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) || !PtInRect(&r, at))
                continue;
            const UINT id = GetItemID(i);
            // Picture and state are set first, because _OnToolbarCommand can be overridden and may
            // read them.
            m_owner->_SetStateButtonPicture(id);
            m_owner->m_state = id;
            m_owner->_OnToolbarCommand();
        }
    }
    return CToolBar::PreTranslateMessage(msg);
}
