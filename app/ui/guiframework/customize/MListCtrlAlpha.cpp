/*
 * Draws a command list whose rows carry their command as a pointer in the item data. AddCommandRow
 * stores the pointer and image index, and DrawItem reads them back to choose colours and pictures
 * for each row.
 */
#include "ui/guiframework/customize/MListCtrlAlpha.h"

#include "guicontrols/menus/MImageList.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MCommandInfoManager.h"

// Appends at the end; the list control copies the text, so the string may be temporary. A null
// command gives image -1, and DrawItem then draws no picture.
int MListCtrlAlpha::AddCommandRow(const std::wstring& text, const MCommandInfo* command)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = GetItemCount();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.iImage = command ? command->imageIndex : -1;
    item.lParam = reinterpret_cast<LPARAM>(command);
    return InsertItem(&item);
}

const MCommandInfo* MListCtrlAlpha::GetRowCommand(int row) const
{
    return reinterpret_cast<const MCommandInfo*>(GetItemData(row));
}

void MListCtrlAlpha::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // The id is unsigned, and -1 stands for no item, hence the cast before the test.
    if (!dis || int(dis->itemID) < 0)
        return;
    const int row = int(dis->itemID);
    HDC dc = dis->hDC;
    LVITEMW item{};
    item.mask = LVIF_STATE | LVIF_IMAGE;
    item.iItem = row;
    // The control reports only the state bits asked for; selection, focus and the state image are
    // all needed below.
    item.stateMask = 0xFFFFFFFFu;
    GetItem(&item);

    const bool focused = ::GetFocus() == m_hWnd;
    // A drop target is highlighted regardless of focus, an ordinary selection only with focus or
    // LVS_SHOWSELALWAYS.
    const bool selected = (item.state & LVIS_DROPHILITED) ||
                          ((item.state & LVIS_SELECTED) && (focused || (GetStyle() & LVS_SHOWSELALWAYS)));
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const MCommandInfo* command = GetRowCommand(row);
    // Selection wins over the unavailable colour, keeping the highlight visible on such rows.
    const COLORREF cellBack = selected ? back : (command && command->unavailable) ? kUnavailableColour : back;

    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    const int margin = 2 * space.cx;
    CRect client;
    GetClientRect(&client);
    const COLORREF oldInk = ::SetTextColor(dc, ink);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    CDC* canvas = CDC::FromHandle(dc);

    CRect cell(dis->rcItem);
    // Starts at zero width so that each pass begins where the last ended: widths 100 and 60 give
    // 0-100 and 100-160. GetColumn fails past the last column and ends the loop.
    cell.right = cell.left;
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_FMT;
    for (int c = 0; GetColumn(c, &column); ++c) {
        cell.left = cell.right;
        cell.right = cell.left + column.cx;
        canvas->FillSolidRect(&cell, cellBack);
        CRect text = cell;
        text.left += margin;
        // A column reaching past the client area gets its background but no content.
        if (cell.right > client.right)
            continue;
        if (c == 0) {
            // State images count from 1 in bits 12 to 15: 0x2000 gives 2 and draws image 1, while
            // 0 means none.
            const UINT stateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
            CImageList* states = GetImageList(LVSIL_STATE);
            if (stateImage && states && states->m_hImageList)
                ImageList_Draw(states->m_hImageList, int(stateImage) - 1, dc, text.left, text.top, ILD_TRANSPARENT);
            if (m_images && item.iImage >= 0) {
                m_images->Draw(*canvas, item.iImage, CPoint(text.left, text.top), false, false);
                text.left += m_images->GetItemWidth();
            }
        }
        const CString label = GetItemText(row, c);
        if (!m_separatorText.empty() && label.GetString() == m_separatorText) {
            const int y = cell.top + cell.Height() / 2;
            canvas->FillSolidRect(text.left, y, cell.right - margin - text.left, 1, ink);
        } else if (!label.IsEmpty()) {
            CRect box(text.left + margin, cell.top, cell.right - margin, cell.bottom);
            // DT_NOPREFIX keeps a literal "&" from becoming an underline, since CommandDisplayText
            // has already removed the mnemonics.
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            const int justify = column.fmt & LVCFMT_JUSTIFYMASK;
            format |= justify == LVCFMT_RIGHT ? DT_RIGHT : justify == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            DrawTextW(dc, label.GetString(), -1, &box, format);
        }
    }
    if ((item.state & LVIS_FOCUSED) && focused) {
        RECT whole = dis->rcItem;
        DrawFocusRect(dc, &whole);
    }
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldInk);
}
