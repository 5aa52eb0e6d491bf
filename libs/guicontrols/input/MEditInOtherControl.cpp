/*
 * Runs one in-place edit from opening to self-deletion. OnCreate loads the start text and takes
 * the capture and the focus; after that the key, mouse, focus and capture handlers record how the
 * edit finished in m_cancelled and m_endedByKeyOrClick and lead to End, which sends the result
 * before it destroys the window. PostNcDestroy then frees the object, so a handler must not touch
 * members once End has returned. m_ending keeps the focus and capture changes caused by closing
 * from ending the edit a second time.
 */
#include "guicontrols/input/MEditInOtherControl.h"

#include <string>

#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

// WM_GETDLGCODE is mapped through ON_MESSAGE because OnDlgCode needs the lParam, which the
// standard handler does not receive.
BEGIN_MESSAGE_MAP(MEditInOtherControl, MEdit)
ON_WM_CREATE()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
ON_MESSAGE(WM_GETDLGCODE, OnDlgCode)
END_MESSAGE_MAP()

MEditInOtherControl::MEditInOtherControl(EOwner owner, int item, int subItem, const wchar_t* startText)
    : MEdit(eText), m_owner(owner), m_item(item), m_subItem(subItem), m_startText(startText ? startText : L"")
{
}

MEditInOtherControl::~MEditInOtherControl()
{
    // Deleted by the owner while open: the window goes without a notification.
    m_deleting = true;
    // Set before DestroyWindow so that the focus loss and capture change it causes do not reach
    // End; m_deleting likewise keeps PostNcDestroy from deleting the object again.
    m_ending = true;
    if (m_hWnd)
        DestroyWindow();
}

int MEditInOtherControl::OnCreate(LPCREATESTRUCT cs)
{
    if (MEdit::OnCreate(cs) == -1)
        return -1;
    m_ending = false;
    if (CWnd* parent = GetParent())
        SetFont(parent->GetFont(), FALSE);
    SetWindowTextW(m_startText.GetString());
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    // With the capture, clicks outside the edit arrive here too, in coordinates relative to this
    // client area, and can end it.
    SetCapture();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    SetFocus();
    return 0;
}

BOOL MEditInOtherControl::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && !m_ending) {
        switch (msg->wParam) {
        case VK_TAB:
        case VK_RETURN:
            m_endedByKeyOrClick = true;
            End();
            return TRUE;
        case VK_ESCAPE:
            m_cancelled = true;
            End();
            return TRUE;
        default:
            if (msg->wParam == VK_DELETE || GetKeyState(VK_CONTROL) < 0) {
                // Straight to the edit, so that the dialog does not take it.
                TranslateMessage(msg);
                DispatchMessageW(msg);
                return TRUE;
            }
        }
    }
    return MEdit::PreTranslateMessage(msg);
}

LRESULT MEditInOtherControl::OnDlgCode(WPARAM, LPARAM lParam)
{
    // Enter and Escape end or cancel the cell's edit: a modal dialog's keys would otherwise
    // take them for its OK and Cancel buttons and close around the open edit.
    const UINT code = MEdit::OnGetDlgCode();
    // lParam is null when the dialog asks in general rather than about one key; the base code then
    // goes back unchanged.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return code | DLGC_WANTALLKEYS;
    return code;
}

void MEditInOtherControl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Reached when PreTranslateMessage has not already taken the key. Moving the focus runs
    // OnKillFocus, which calls End, so the object may be gone when SetFocus returns.
    if (ch == VK_ESCAPE || ch == VK_RETURN) {
        if (ch == VK_ESCAPE)
            m_cancelled = true;
        else
            m_endedByKeyOrClick = true;
        // Losing the focus ends the edit.
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return;
    }
    MEdit::OnChar(ch, repeat, flags);
    if (m_growWithText)
        GrowToText();
}

// Measures the text in the parent's font and widens the window to fit it plus 5 pixels, stopping
// at the parent's right client edge; it never shrinks. At left 40 and width 100, a text of 120
// wants 125, and a client edge at 150 limits the width to 110.
void MEditInOtherControl::GrowToText()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const CString text = ReadText();
    HDC dc = ::GetDC(m_hWnd);
    CFont* font = parent->GetFont();
    HGDIOBJ previous = font && font->m_hObject ? ::SelectObject(dc, font->m_hObject) : nullptr;
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    if (previous)
        ::SelectObject(dc, previous);
    ::ReleaseDC(m_hWnd, dc);
    CRect own;
    GetWindowRect(&own);
    parent->ScreenToClient(&own);
    const int wanted = int(extent.cx) + 5;
    if (wanted <= own.Width())
        return;
    RECT client{};
    parent->GetClientRect(&client);
    const int right = std::min<int>(own.left + wanted, client.right);
    if (right > own.right)
        SetWindowPos(nullptr, own.left, own.top, right - own.left, own.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MEditInOtherControl::EndedByClickOutside(CPoint point)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (CRect(client).PtInRect(point))
        return false;
    m_endedByKeyOrClick = true;
    End();
    return true;
}

void MEditInOtherControl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!EndedByClickOutside(point))
        MEdit::OnLButtonDown(flags, point);
}

void MEditInOtherControl::OnRButtonDown(UINT flags, CPoint point)
{
    if (!EndedByClickOutside(point))
        MEdit::OnRButtonDown(flags, point);
}

void MEditInOtherControl::OnRButtonUp(UINT flags, CPoint point)
{
    if (!EndedByClickOutside(point))
        MEdit::OnRButtonUp(flags, point);
}

// Not tested for a click outside, since a selection dragged with the mouse may be released there.
// The base edit can give up the capture on release, so it is taken again.
void MEditInOtherControl::OnLButtonUp(UINT flags, CPoint point)
{
    MEdit::OnLButtonUp(flags, point);
    if (m_hWnd && !m_ending && ::GetCapture() != m_hWnd)
        SetCapture();
}

void MEditInOtherControl::OnSetFocus(CWnd* old)
{
    MEdit::OnSetFocus(old);
    if (m_hWnd && !m_ending && ::GetCapture() != m_hWnd)
        SetCapture();
}

void MEditInOtherControl::OnKillFocus(CWnd* next)
{
    MEdit::OnKillFocus(next);
    // With no window receiving the focus the edit stays open.
    if (m_ending || !next || !::IsWindow(next->m_hWnd) || next->m_hWnd == m_hWnd)
        return;
    // Handing over to another in-place edit commits; elsewhere the edit is cancelled,
    // unless a key already ended it (Enter moves the focus to the parent).
    if (dynamic_cast<MEditInOtherControl*>(CWnd::FromHandlePermanent(next->m_hWnd)))
        m_endedByKeyOrClick = true;
    else if (!m_endedByKeyOrClick)
        m_cancelled = true;
    End();
}

void MEditInOtherControl::OnCaptureChanged(CWnd* wnd)
{
    MEdit::OnCaptureChanged(wnd);
    // A plain release names no new window and is ignored; another window taking the capture
    // cancels the edit.
    if (m_ending || !wnd || !::IsWindow(wnd->m_hWnd) || wnd->m_hWnd == m_hWnd)
        return;
    m_cancelled = true;
    End();
}

void MEditInOtherControl::End()
{
    if (m_ending)
        return;
    m_ending = true;
    SendEndNotification();
    if (m_hWnd)
        DestroyWindow();
}

// A combo box gets one record, with null text when cancelled or unchanged. For a report list,
// Enter, Tab or a click outside sends NM_RETURN and then LVN_ENDLABELEDITW to the list's parent,
// while Esc sends it nothing.
void MEditInOtherControl::SendEndNotification()
{
    const CString text = ReadText();
    const bool changed = !m_cancelled && text != m_startText;
    // Points into the local string, so a receiver must copy the text before it returns from the
    // message.
    const wchar_t* newText = changed ? text.GetString() : nullptr;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    if (m_owner == eComboBox) {
        MEditInOtherControlNotify record{};
        record.hdr.hwndFrom = m_hWnd;
        record.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
        record.hdr.code = kComboEditEnded;
        record.text = newText;
        record.item = m_item;
        record.subItem = m_subItem;
        parent->SendMessage(WM_NOTIFY, WPARAM(record.hdr.idFrom), reinterpret_cast<LPARAM>(&record));
        return;
    }
    // As if the report list itself told its parent.
    const HWND report = parent->m_hWnd;
    const HWND owner = ::GetParent(report);
    if (!owner)
        return;
    NMLVDISPINFOW info{};
    info.hdr.hwndFrom = report;
    info.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(report));
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_item;
    info.item.iSubItem = m_subItem;
    info.item.pszText = const_cast<wchar_t*>(newText);
    info.item.cchTextMax = text.GetLength();
    if (m_endedByKeyOrClick) {
        info.hdr.code = UINT(NM_RETURN);
        ::SendMessageW(owner, WM_NOTIFY, WPARAM(info.hdr.idFrom), reinterpret_cast<LPARAM>(&info));
    }
    if (!m_cancelled) {
        info.hdr.code = UINT(LVN_ENDLABELEDITW);
        ::SendMessageW(owner, WM_NOTIFY, WPARAM(info.hdr.idFrom), reinterpret_cast<LPARAM>(&info));
    }
}

void MEditInOtherControl::PostNcDestroy()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    MEdit::PostNcDestroy();
    if (!m_deleting)
        delete this;
}
