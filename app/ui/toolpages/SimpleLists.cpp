/*
 * Builds the columns and rows of a report list and runs a list box whose tool tip follows the
 * mouse. In the list box each mouse move first puts the tip's single tool on the item under the
 * pointer, then goes on to the tip control. That control asks back for the text with a
 * notification whose tool id is the item's index. m_tipItem holds the item that has the tool, so
 * moves within one item change nothing.
 */
#include "ui/toolpages/SimpleLists.h"

#include <algorithm>

#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"

BOOL MListCtrl::SetupReport()
{
    // The view type is a field of several bits, so the whole mask is cleared before the report
    // value goes in.
    ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    return TRUE;
}

int MListCtrl::AddColumn(int stringId, int width)
{
    CString text;
    text.LoadString(UINT(stringId));
    return AddColumn(static_cast<const wchar_t*>(text), width);
}

int MListCtrl::AddColumn(const wchar_t* text, int width)
{
    if (!GetSafeHwnd())
        return -1;
    const int index = InsertColumn(GetColumnCount(), text ? text : L"", LVCFMT_LEFT, width);
    if (index < 0)
        return -1;
    if (width < 0)
        for (int i = 0; i < GetColumnCount(); ++i) // the count is read again after each sizing
            if (GetColumnWidth(i) <= 0)
                SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
    return index;
}

int MListCtrl::AddRow(const wchar_t* text)
{
    return InsertItem(GetItemCount(), text ? text : L"");
}

int MListCtrl::GetClientWidth() const
{
    RECT client{};
    GetClientRect(&client);
    return client.right - client.left;
}

int MListCtrl::GetColumnCount() const
{
    CHeaderCtrl* header = GetHeaderCtrl();
    return header ? header->GetItemCount() : 0;
}

int CListBoxEx::ToolHitTest(POINT point, RECT* itemRect) const
{
    const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(hit) != 0)
        return -1;
    const int item = int(LOWORD(hit));
    RECT rect{};
    // LB_ITEMFROMPOINT answers with the nearest item, so a point below the last item still yields
    // one; the rectangle test turns that into -1.
    if (GetItemRect(item, &rect) == LB_ERR || !::PtInRect(&rect, point))
        return -1;
    if (itemRect)
        *itemRect = rect;
    return item;
}

BOOL CListBoxEx::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    if (!header || (header->code != TTN_NEEDTEXTW && header->code != TTN_NEEDTEXTA))
        return FALSE;
    const int item = int(header->idFrom);
    CString text;
    if (item >= 0 && item < GetCount())
        GetText(item, text);
    const int n = std::min(text.GetLength(), kTipBufferChars - 1);
    if (header->code == TTN_NEEDTEXTW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // At most 79 characters are copied, which leaves room for the terminator: an item of 100
        // characters gives 79 and a zero at index 79.
        std::copy_n(static_cast<const wchar_t*>(text), n, info->szText);
        info->szText[n] = 0;
        info->lpszText = info->szText;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        // A source length of zero is an error for WideCharToMultiByte, so empty text skips the
        // call. With an explicit length the function adds no terminator; the next statement writes
        // it.
        const int written = n ? ::WideCharToMultiByte(CP_ACP, 0, text, n, info->szText, kTipBufferChars - 1,
                                                      nullptr, nullptr)
                              : 0;
        info->szText[std::max(written, 0)] = 0;
        info->lpszText = info->szText;
    }
    if (result)
        *result = 0;
    return TRUE;
}

void CListBoxEx::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    EnableItemTips();
}

void CListBoxEx::EnableItemTips()
{
    if (m_tips.GetSafeHwnd() || !GetSafeHwnd())
        return;
    if (m_tips.Create(this))
        m_tips.Activate(TRUE);
}

void CListBoxEx::TrackTool(POINT point)
{
    EnableItemTips();
    if (!m_tips.GetSafeHwnd())
        return;
    RECT rect{};
    const int item = ToolHitTest(point, &rect);
    if (item == m_tipItem)
        return;
    if (m_tipItem >= 0) {
        // Sent directly: DelTool takes id 0 for the window itself, and item 0 is a tool too.
        TOOLINFOW gone{};
        gone.cbSize = sizeof gone;
        gone.hwnd = GetSafeHwnd();
        gone.uId = UINT_PTR(m_tipItem);
        m_tips.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&gone));
    }
    m_tipItem = item;
    // The text is given as a callback, so it is read from the list when the tip asks for it and is
    // not stored with the tool.
    if (item >= 0)
        m_tips.AddTool(this, LPSTR_TEXTCALLBACKW, &rect, UINT_PTR(item));
}

LRESULT CListBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEWHEEL:
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
        break;
    case WM_MOUSEMOVE: {
        TrackTool(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The tool must be on the new item before the tip control sees the move, or the relayed
        // message would be judged against the former item's rectangle.
        if (m_tips.GetSafeHwnd()) {
            MSG msg{GetSafeHwnd(), message, wParam, lParam, 0, {}};
            m_tips.RelayEvent(&msg);
        }
        break;
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnToolTipText(0, reinterpret_cast<NMHDR*>(lParam), &result))
            return result;
        break;
    }
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
