/*
 * Lists the undo or redo steps in a pop-up and turns a selection reaching down from the top into
 * that many commands. The list handles mouse and keys and calls back into the pop-up for the
 * status text, for closing and for carrying out. The pop-up is hidden rather than destroyed, and
 * it refills, sizes and places itself at each showing. The height of the list is kept in the
 * settings, separately for undo and redo.
 */
#include "ui/undoredo/UndoRedoPopUp.h"

#include <algorithm>

#include "model/operations/manager/OperationManagerBase.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/guiframework/FitRectToScreen.h"

// ---- settings ----

namespace {
CPreferencesRPDialogSettingsUndoRedo* g_settings = nullptr;
}

void SetUndoRedoSettings(CPreferencesRPDialogSettingsUndoRedo* settings)
{
    g_settings = settings;
}

CPreferencesRPDialogSettingsUndoRedo& GetUndoRedoSettings()
{
    // Lives as long as the program, so heights stored while no settings are set carry over from
    // one pop-up to the next.
    static CPreferencesRPDialogSettingsUndoRedo defaults;
    return g_settings ? *g_settings : defaults;
}

// ---- texts and steps ----

std::wstring FormatUndoRedoStatus(bool undo, int selected)
{
    if (selected <= 0)
        return L"Cancel";
    std::wstring text = hvn::win::FormatW(undo ? L"Undo %d operation" : L"Redo %d operation", selected);
    if (text.size() > 99)
        text.resize(99); // the buffer holds 100 characters
    // Added after the cut above: 1 gives "Undo 1 operation", 3 gives "Undo 3 operations".
    if (selected > 1)
        text += L"s";
    return text;
}

std::vector<std::wstring> CollectUndoRedoSteps(const CorvanCore::OperationManagerBase& manager, bool undo)
{
    std::vector<std::wstring> names;
    const auto& list = undo ? manager.GetUndoList() : manager.GetRedoList();
    // Both lists keep the step that comes next at their end, hence the walk from the back.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->IsGroupedWithPrevious())
            continue;
        names.push_back((*it)->GetName());
    }
    return names;
}

// ---- the list ----

BEGIN_MESSAGE_MAP(CUndoRedoPopUpList, CListBox)
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_LBUTTONUP()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CUndoRedoPopUpList::SelectTo(int last)
{
    const int count = GetCount();
    // LB_SETSEL works only on a multiple-selection list box, so the dialog template has to give
    // the list such a style. A `last` past the end selects everything.
    for (int i = 0; i < count; ++i)
        SetSel(i, i <= last ? TRUE : FALSE);
}

void CUndoRedoPopUpList::OnMouseMove(UINT, CPoint point)
{
    // Stays -1 when the pointer is on no item; that clears the selection, and a release there
    // sends no command.
    int under = -1;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        RECT r;
        if (GetItemRect(i, &r) != LB_ERR && point.y >= r.top && point.y < r.bottom && point.x >= r.left &&
            point.x < r.right) {
            under = i;
            break;
        }
    }
    SelectTo(under);
    if (m_popUp)
        m_popUp->UpdateStatus();
}

void CUndoRedoPopUpList::OnKeyDown(UINT key, UINT, UINT)
{
    const int selected = CountSelected();
    // SelectTo takes an index, one less than a count. With 3 selected, up calls SelectTo(1) and
    // leaves 2, down calls SelectTo(3) and makes 4. At the last item down changes nothing; with
    // none selected up passes -2, which selects none.
    if (key == VK_UP)
        SelectTo(selected - 2);
    else if (key == VK_DOWN)
        SelectTo(std::min(selected, GetCount() - 1));
    else
        return;
    if (m_popUp)
        m_popUp->UpdateStatus();
}

void CUndoRedoPopUpList::OnLButtonUp(UINT, CPoint)
{
    if (!m_popUp)
        return;
    // Counted first, then hidden, so that the pop-up is off the screen while the commands run.
    const int steps = CountSelected();
    m_popUp->Close();
    m_popUp->CarryOut(steps);
}

void CUndoRedoPopUpList::OnKillFocus(CWnd*)
{
    if (m_popUp)
        m_popUp->Close();
}

// ---- the pop-up ----

BEGIN_MESSAGE_MAP(CDlgUndoRedoPopUp, CDialog)
ON_WM_SHOWWINDOW()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CDlgUndoRedoPopUp::CDlgUndoRedoPopUp(bool undo, CWnd* mainWindow, CorvanCore::OperationManagerBase* manager)
    : CDialog(IDD, mainWindow), m_undo(undo), m_mainWindow(mainWindow), m_manager(manager)
{
    m_list.m_popUp = this;
}

BOOL CDlgUndoRedoPopUp::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list has no window handle before this, which is why Refill and OnSize test for one.
    m_list.SubclassDlgItem(IDC_LIST, this);
    RECT client;
    GetClientRect(&client);
    RECT bar{0, client.bottom - STATUS_HEIGHT, client.right, client.bottom};
    m_statusBar.Create(WS_CHILD | WS_VISIBLE, bar, this, IDC_STATUS);
    m_statusBar.SetSimple(TRUE);
    m_statusBar.SetMinHeight(STATUS_HEIGHT);
    Refill();
    return TRUE;
}

void CDlgUndoRedoPopUp::Refill()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.ResetContent();
    if (m_manager)
        for (const std::wstring& name : CollectUndoRedoSteps(*m_manager, m_undo))
            m_list.AddString(name.c_str());
    // A fresh list has no selection, so the status starts at "Cancel".
    m_statusBar.SetText(L"Cancel", SB_SIMPLEID, 0);
}

void CDlgUndoRedoPopUp::UpdateStatus()
{
    m_statusBar.SetText(FormatUndoRedoStatus(m_undo, m_list.CountSelected()).c_str(), SB_SIMPLEID, 0);
}

void CDlgUndoRedoPopUp::CarryOut(int steps)
{
    CWnd* target = m_mainWindow ? m_mainWindow : AfxGetMainWnd();
    if (!target)
        return;
    // SendMessage returns only when the command has been handled, so each command works on the
    // state the one before it left.
    for (int i = 0; i < steps; ++i)
        target->SendMessage(WM_COMMAND, m_undo ? ID_EDIT_UNDO : ID_EDIT_REDO, 0);
}

void CDlgUndoRedoPopUp::Close()
{
    ShowWindow(SW_HIDE);
}

// Enter carries out the selection. The base class is not called, so the dialog is hidden and not
// ended.
void CDlgUndoRedoPopUp::OnOK()
{
    const int steps = m_list.CountSelected();
    CarryOut(steps);
    Close();
}

void CDlgUndoRedoPopUp::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    m_list.SetFocus();
    // The steps may have changed since the last showing.
    Refill();
    SizeAndPlace();
}

void CDlgUndoRedoPopUp::SizeAndPlace()
{
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Height of the frame around the client area. With a frame of 10 and a stored list height of
    // 70, the window becomes 10 + 70 + 20 = 100 high.
    const int nonClient = (window.bottom - window.top) - (client.bottom - client.top);
    const int listHeight = GetUndoRedoSettings().GetHeight(m_undo);
    const int width = window.right - window.left;
    int itemHeight = m_list.GetItemHeight(0);
    // GetItemHeight returns LB_ERR, a negative number, on failure; the minimum height still needs
    // a usable row.
    if (itemHeight <= 0)
        itemHeight = 16;
    m_minHeight = itemHeight + nonClient + STATUS_HEIGHT;
    RECT placed{window.left, window.top, window.left + width, window.top + nonClient + listHeight + STATUS_HEIGHT};

    placed = FitRectToScreen(placed);
    m_trackSize = false; // this move sets the height itself
    MoveWindow(&placed, TRUE);
    m_trackSize = true;
    m_fixedWidth = width;
}

void CDlgUndoRedoPopUp::OnSize(UINT, int cx, int cy)
{
    if (!m_list.GetSafeHwnd())
        return;
    const int listHeight = std::max(0, cy - STATUS_HEIGHT);
    m_list.MoveWindow(0, 0, cx, listHeight, TRUE);
    if (m_statusBar.GetSafeHwnd())
        m_statusBar.MoveWindow(0, listHeight, cx, STATUS_HEIGHT, TRUE);
    // Runs for the pop-up's own placing as well as for the user's dragging. A client height of 150
    // stores 130, the part above the status bar.
    GetUndoRedoSettings().SetHeight(m_undo, listHeight);
}

void CDlgUndoRedoPopUp::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!m_trackSize || !info)
        return;
    // Equal limits lock the width, so dragging the bottom-right corner changes only the height,
    // down to one row.
    info->ptMinTrackSize.x = m_fixedWidth;
    info->ptMaxTrackSize.x = m_fixedWidth;
    info->ptMinTrackSize.y = m_minHeight;
}

LRESULT CDlgUndoRedoPopUp::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CWnd::OnNcHitTest(point);
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        // Only the bottom edge and the bottom-right corner resize the pop-up.
        return HTNOWHERE;
    default:
        return hit;
    }
}
