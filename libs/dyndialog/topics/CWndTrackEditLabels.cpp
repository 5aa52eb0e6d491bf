/*
 * Runs the edit box for renaming a control, and an edit context menu that works for any CEdit.
 * Enter, Escape and loss of focus compare the text with the remembered labels, report to the owner
 * only on a difference, and then tell the page to stop. The page may destroy the box during that
 * call, so WindowProc counts nested messages and puts off the delete until the outermost one is
 * done.
 */
#include "dyndialog/topics/CWndTrackEditLabels.h"

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"

namespace MControls {

namespace {

// A cross-cast from the window class to the page's interface; it gives null when there is no
// parent or the parent does not implement it.
IControlNotify* NotifyOf(CWnd& window)
{
    return dynamic_cast<IControlNotify*>(window.GetParent());
}

} // namespace

void ShowEditContextMenu(CEdit& edit, IControl* owner, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    MMenuBuilder builder(&menu, 0);
    IControlNotify* page = NotifyOf(edit);
    const IControlNotify::ControlHandle handle(owner);
    if (page)
        page->OnBuildContextMenu(handle, builder);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    const bool selection = start != end;
    const auto grey = [](bool enabled) { return UINT(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED)); };
    // Edit items are numbered from the builder's offset, read after the page has added its own,
    // and the switch takes it off again. With an offset of 0x10, Copy is listed as 0xE132 and
    // comes back as 0xE122.
    const UINT o = builder.m_offset;
    if (menu.GetMenuItemCount() > 0)
        menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(grey(edit.SendMessage(EM_CANUNDO) != 0), o + kEditUndo, L"Undo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(grey(selection), o + kEditCut, L"Cut");
    menu.AppendMenu(grey(selection), o + kEditCopy, L"Copy");
    menu.AppendMenu(grey(IsClipboardFormatAvailable(CF_TEXT) != 0), o + kEditPaste, L"Paste");
    menu.AppendMenu(grey(selection), o + kEditClear, L"Delete");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(grey(edit.GetWindowTextLength() > 0), o + kEditSelectAll, L"Select All");
    // A menu opened from the keyboard comes with (-1, -1) instead of a place.
    if (point.x == -1 && point.y == -1)
        GetCursorPos(&point);
    // TPM_RETURNCMD makes the call return the chosen id, so the switch below carries it out; with
    // TPM_NONOTIFY the edit window gets no menu messages.
    const UINT picked = UINT(TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                            point.x, point.y, 0, edit.m_hWnd, nullptr));
    menu.DestroyMenu();
    switch (picked >= o ? picked - o : picked) {
    case kEditClear: edit.SendMessage(WM_CLEAR); break;
    case kEditCopy: edit.SendMessage(WM_COPY); break;
    case kEditCut: edit.SendMessage(WM_CUT); break;
    case kEditPaste: edit.SendMessage(WM_PASTE); break;
    case kEditSelectAll:
        edit.SendMessage(EM_SETSEL, 0, -1);
        edit.SendMessage(EM_SCROLLCARET);
        break;
    case kEditUndo: edit.SendMessage(EM_UNDO); break;
    default:
        if (page)
            page->OnContextMenuCommand(handle, picked);
    }
}

// EN_CHANGE has no entry, so the owner hears of a new label on commit and not at each keystroke.
BEGIN_MESSAGE_MAP(CWndTrackEditLabels, CEdit)
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CWndTrackEditLabels::CWndTrackEditLabels(MControl* owner)
    : m_startLabel(owner->GetLabel()), m_currentLabel(owner->GetLabel()), m_owner(owner)
{
}

void CWndTrackEditLabels::DestroyAndDelete(CWndTrackEditLabels* window)
{
    if (!window)
        return;
    // The window goes first and the flag is set after: DestroyWindow sends messages through
    // WindowProc, and a flag already set could free the object while this function still uses it.
    if (window->m_hWnd)
        window->DestroyWindow();
    if (window->m_depth > 0)
        window->m_deletePending = true;
    else
        delete window;
}

LRESULT CWndTrackEditLabels::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    ++m_depth;
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    // On Enter the depth is 1 when the page calls DestroyAndDelete; the destroy messages raise it
    // to 2 and back, and the object is freed as WM_CHAR returns to 0. After the delete only the
    // local result may be touched.
    if (--m_depth == 0 && m_deletePending) {
        delete this;
        return result;
    }
    return result;
}

CString CWndTrackEditLabels::WindowText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

// The page's stop: sent last, since the page destroys this window while it runs.
void CWndTrackEditLabels::Finish()
{
    // The owner is cast to IControl* before it becomes a number, as a base pointer can have
    // another address than the object's own.
    CWnd* page = m_hWnd ? GetParent() : nullptr;
    if (page)
        page->SendMessage(WM_TOPICPAGE_STOPTRACKING, reinterpret_cast<WPARAM>(m_hWnd),
                                 reinterpret_cast<LPARAM>(static_cast<IControl*>(m_owner)));
}

void CWndTrackEditLabels::OnChar(UINT character, UINT repeat, UINT flags)
{
    if (character == 13) {
        const CString text = WindowText();
        if (text != m_currentLabel) {
            m_currentLabel = text;
            m_owner->OnLabelChanged(m_currentLabel);
        }
        Finish();
        return;
    }
    if (character == 27) {
        // The abandoned text becomes the current label, so a loss of focus that follows sees no
        // difference and does not commit it.
        m_currentLabel = WindowText();
        if (m_currentLabel != m_startLabel)
            m_owner->OnLabelChanged(m_startLabel);
        Finish();
        return;
    }
    CEdit::OnChar(character, repeat, flags);
}

UINT CWndTrackEditLabels::OnGetDlgCode()
{
    // Without this a dialog would keep Enter and Escape, and OnChar could not end the edit.
    return DLGC_WANTALLKEYS;
}

void CWndTrackEditLabels::OnSetFocus(CWnd* previous)
{
    CEdit::OnSetFocus(previous);
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

void CWndTrackEditLabels::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    // The text has to be read and committed while the window still exists, so before Finish.
    const CString text = WindowText();
    if (text != m_currentLabel) {
        m_currentLabel = text;
        m_owner->OnLabelChanged(m_currentLabel);
    }
    Finish();
}

LRESULT CWndTrackEditLabels::OnPaste(WPARAM, LPARAM)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_hWnd))
        return 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* pasted = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Builds the result aside: "Width" with "dth" selected gives "Wi" and start 2, and
            // pasting "re" makes "Wire" with the caret at 4.
            m_scratch = WindowText();
            int end = 0;
            GetSel(m_selectionStart, end);
            m_scratch.Delete(m_selectionStart, end - m_selectionStart);
            // Every character is a label's.
            for (const wchar_t* p = pasted; *p; ++p)
                m_scratch.Insert(m_selectionStart++, *p);
            SetWindowText(m_scratch);
            SendMessage(EM_SETSEL, WPARAM(m_selectionStart), LPARAM(m_selectionStart));
            SendMessage(EM_SCROLLCARET);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return 0;
}

void CWndTrackEditLabels::OnContextMenu(CWnd*, CPoint point)
{
    ShowEditContextMenu(*this, m_owner, point);
}

} // namespace MControls
