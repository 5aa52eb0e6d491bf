/*
 * Provides combo boxes with an image, background and text for each item, combo boxes with lines
 * between items, and one that edits a report cell. In MCtrlComboBox, AddString and InsertString
 * give an item a heap record, stored in the list's item data slot; the caller's own data lives
 * inside it. WindowProc frees the records before items vanish and lets a record's text stand in
 * for the list's. The separator boxes paint their lines when the list asks for its colours. The
 * cell editor reports when it loses the focus, then closes and deletes itself.
 */
#include "guicontrols/input/ComboBoxes.h"

#include <algorithm>
#include <cwchar>

#include "guicontrols/input/MEditInOtherControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

// The height given to a combo box includes its list, so room for n + 1 items is added to the
// present height, with n cut to 50. Items of 16 pixels and n 8 add 144.
void SetComboBoxDropDownHeight(HWND comboBox, int n)
{
    if (!comboBox)
        return;
    n = std::min(n, 50);
    const int item = int(SendMessageW(comboBox, CB_GETITEMHEIGHT, 0, 0));
    RECT r{};
    GetWindowRect(comboBox, &r);
    // MoveWindow takes a child's position in its parent's coordinates; mapping two points converts
    // the whole rectangle.
    MapWindowPoints(nullptr, GetParent(comboBox), reinterpret_cast<LPPOINT>(&r), 2);
    MoveWindow(comboBox, r.left, r.top, r.right - r.left, (r.bottom - r.top) + item * (n + 1), TRUE);
    // A hidden box takes the height when it is shown; showing it here would undo its hiding.
    // Nor is a box hidden while it holds the focus: hiding would take the focus from it and
    // close the list a person just dropped (a list refilled on a notification while it is
    // open); the box keeps the new height for its next drop.
    const HWND focus = GetFocus();
    // In a box with an edit field the focus lies in that field, a child window, so children count
    // too.
    const bool focused = focus && (focus == comboBox || IsChild(comboBox, focus));
    if ((GetWindowLongW(comboBox, GWL_STYLE) & WS_VISIBLE) && !focused) {
        ShowWindow(comboBox, SW_HIDE);
        ShowWindow(comboBox, SW_SHOW);
    }
}

// ---------------------------------------------------------------- MCtrlComboBoxData

MCtrlComboBoxData& MCtrlComboBoxData::operator=(const MCtrlComboBoxData& other)
{
    if (this == &other)
        return *this;
    m_data = other.m_data;
    m_background = other.m_background;
    m_image = other.m_image;
    m_flags = other.m_flags;
    // No text means that the list's own string applies, so null is carried over as null and not as
    // an empty text. Otherwise the text is copied, as each record deletes its own.
    if (other.m_text)
        _SetText(other.m_text);
    else {
        delete[] m_text;
        m_text = nullptr;
    }
    return *this;
}

MCtrlComboBoxData::~MCtrlComboBoxData()
{
    delete[] m_text;
}

// Null stores an empty string, which still replaces the list's text, unlike a null m_text. The
// buffer is reused when the length is unchanged and otherwise allocated afresh, so it is exactly
// one character longer than its text.
void MCtrlComboBoxData::_SetText(const wchar_t* text)
{
    const size_t length = text ? std::wcslen(text) : 0;
    if (!m_text || std::wcslen(m_text) != length) {
        delete[] m_text;
        m_text = new wchar_t[length + 1];
    }
    std::wmemcpy(m_text, text ? text : L"", length);
    m_text[length] = 0;
}

// ---------------------------------------------------------------- MCtrlComboBox

int MCtrlComboBox::Attach(int index)
{
    // A negative index is the list's error code, and no item exists to own a record. The base
    // class is called by name because this class's SetItemData writes into the record instead of
    // the slot.
    if (index >= 0)
        CComboBox::SetItemData(index, reinterpret_cast<DWORD_PTR>(new MCtrlComboBoxData));
    return index;
}

int MCtrlComboBox::AddString(LPCWSTR text)
{
    return Attach(CComboBox::AddString(text));
}

int MCtrlComboBox::InsertString(int index, LPCWSTR text)
{
    return Attach(CComboBox::InsertString(index, text));
}

MCtrlComboBoxData* MCtrlComboBox::_GetItemCtrlComboBoxData(int item) const
{
    if (item < 0 || item >= GetCount())
        return nullptr;
    const LRESULT data = SendMessage(CB_GETITEMDATA, WPARAM(item));
    // CB_ERR is -1 and must not be taken for an address. A slot cleared by FreeRecord comes out as
    // null.
    return data == CB_ERR ? nullptr : reinterpret_cast<MCtrlComboBoxData*>(data);
}

const MCtrlComboBoxData* MCtrlComboBox::GetItemCtrlComboBoxData(int item) const
{
    return _GetItemCtrlComboBoxData(item);
}

// The list's slot holds the pointer to the record, so the caller's value is read from inside it.
// An item without a record reads as 0, just like a stored 0.
DWORD_PTR MCtrlComboBox::GetItemData(int item) const
{
    const MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    return record ? record->GET_DATA() : 0;
}

int MCtrlComboBox::SetItemData(int item, DWORD_PTR data)
{
    MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    if (!record)
        return CB_ERR;
    // Just the value in the record changes; the slot must keep pointing to the record, or it could
    // no longer be freed.
    record->SET_DATA(data);
    return 0;
}

bool MCtrlComboBox::SET_IMAGE(int item, int image)
{
    MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    // False means a missing record as well as an unchanged image, so the invalidating variant
    // repaints after real changes alone.
    if (!record || record->GET_IMAGE() == image)
        return false;
    record->SET_IMAGE(image);
    return true;
}

bool MCtrlComboBox::USE_BACKGROUND(int item, bool use)
{
    MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    if (!record || record->GET_USE_BACKGROUND() == use)
        return false;
    record->USE_BACKGROUND(use);
    return true;
}

bool MCtrlComboBox::SET_BACKGROUND(int item, COLORREF colour)
{
    MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    // The same colour counts as unchanged only while the background is in use; after it was
    // switched off, setting that colour again goes through.
    if (!record || (record->GET_BACKGROUND() == colour && record->GET_USE_BACKGROUND()))
        return false;
    record->SET_BACKGROUND(colour);
    return true;
}

bool MCtrlComboBox::SET_IMAGE_INVALIDATE(int item, int image)
{
    const bool changed = SET_IMAGE(item, image);
    if (changed)
        InvalidateItem(item);
    return changed;
}

bool MCtrlComboBox::USE_BACKGROUND_INVALIDATE(int item, bool use)
{
    const bool changed = USE_BACKGROUND(item, use);
    if (changed)
        InvalidateItem(item);
    return changed;
}

bool MCtrlComboBox::SET_BACKGROUND_INVALIDATE(int item, COLORREF colour)
{
    const bool changed = SET_BACKGROUND(item, colour);
    if (changed)
        InvalidateItem(item);
    return changed;
}

BOOL MCtrlComboBox::SET_IMAGE_LIST(UINT bitmapId, int imageWidth, COLORREF mask)
{
    // The object holds one handle, so the old list is destroyed before the new one is made. When
    // that fails, the box is left without images.
    m_images.DeleteImageList();
    return m_images.Create(bitmapId, imageWidth, 0, mask);
}

void MCtrlComboBox::SetLBText(int item, const wchar_t* text)
{
    MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    if (!record)
        return;
    CString current;
    // GetLBText is answered by WindowProc, so the comparison is with the text in force, be it the
    // record's or the list's. The string in the list itself is not changed by this method.
    GetLBText(item, current);
    const wchar_t* wanted = text ? text : L"";
    if (current == wanted)
        return;
    record->_SetText(wanted);
    InvalidateItem(item);
}

void MCtrlComboBox::InvalidateItem(int item)
{
    if (!m_hWnd)
        return;
    // While the list is closed, just the selected item shows, so a change to another one needs no
    // painting.
    const bool dropped = SendMessage(CB_GETDROPPEDSTATE) != 0;
    if ((dropped && int(SendMessage(CB_GETTOPINDEX)) < item) || (!dropped && GetCurSel() == item))
        Invalidate(TRUE);
}

// Gives the client area between the image and the drop button. It fails without a selection, and
// also when the item names an image that the image list cannot supply.
bool MCtrlComboBox::GetTextPartRect(RECT& rect) const
{
    const int item = GetCurSel();
    if (item < 0)
        return false;
    ::GetClientRect(m_hWnd, &rect);
    // A scroll bar's arrow width stands in for the drop button. With a client 200 wide, an arrow
    // of 17 and an image of 16, the text part runs from 19 to 181.
    rect.right -= GetSystemMetrics(SM_CXHSCROLL) + 2;
    const MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
    if (record && record->GET_IMAGE() >= 0) {
        IMAGEINFO info{};
        if (!m_images.GetSafeHandle() || !ImageList_GetImageInfo(m_images.GetSafeHandle(), record->GET_IMAGE(), &info))
            return false;
        rect.left += info.rcImage.right - info.rcImage.left + 3;
    }
    return true;
}

MCtrlComboBox::HitPlace MCtrlComboBox::HitTestEx(const CPoint* point) const
{
    CPoint at;
    // Without a point, the mouse pointer's present position is tested.
    if (point) {
        at = *point;
    } else {
        if (!::GetCursorPos(&at))
            return HITPLACE_NONE;
        ScreenToClient(&at);
    }
    RECT client{}, text{};
    ::GetClientRect(m_hWnd, &client);
    if (!::PtInRect(&client, at) || !GetTextPartRect(text))
        return HITPLACE_NONE;
    if (::PtInRect(&text, at))
        return HITPLACE_EDIT;
    // The text part has the full height of the client area, so a point outside it lies either left
    // of it, on the image, or right of it, on the button.
    return at.x < text.left ? HITPLACE_IMAGE : HITPLACE_BUTTON;
}

CString MCtrlComboBox::_GetLBTextForEditing(int item) const
{
    CString text;
    if (item >= 0)
        GetLBText(item, text);
    return text;
}

bool MCtrlComboBox::StartEditing(CPoint point)
{
    const int item = GetCurSel();
    RECT text{};
    // The hit test runs on the full text part; the rectangle is made lower afterwards for the
    // editor alone, by 5 pixels at top and bottom.
    if (!IsTextPartEditable() || item < 0 || HitTestEx(&point) != HITPLACE_EDIT || !GetTextPartRect(text))
        return false;
    text.top += 5;
    text.bottom -= 5;
    auto* edit = new MEditInOtherControl(MEditInOtherControl::eComboBox, item, 0, _GetLBTextForEditing(item));
    edit->SetGrowWithText(false);
    // Just a failed creation leaves the object to be deleted here; after a successful one this
    // method no longer touches it.
    if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, text, this, kEditId)) {
        delete edit;
        return false;
    }
    Invalidate(TRUE);
    return true;
}

void MCtrlComboBox::EditEnded(LPARAM record)
{
    const auto* ended = reinterpret_cast<const MEditInOtherControlNotify*>(record);
    // The item is checked anew, because the list may have changed while the editor was open.
    // Without a text there is nothing to take over.
    if (!ended || !ended->text || ended->item < 0 || ended->item >= GetCount())
        return;
    CString current;
    GetLBText(ended->item, current);
    // An unchanged text neither marks the item as edited nor notifies the parent.
    if (current == ended->text)
        return;
    // The mark and the new text are both in place before the parent is told, so its handler for
    // CBN_EDITUPDATE can already read them.
    if (MCtrlComboBoxData* data = _GetItemCtrlComboBoxData(ended->item))
        data->m_flags |= MCtrlComboBoxData::kEdited;
    SetLBText(ended->item, ended->text);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_EDITUPDATE), reinterpret_cast<LPARAM>(m_hWnd));
}

// Clearing the slot lets a second release find null: CB_RESETCONTENT followed by WM_DESTROY
// deletes no record twice. The item itself stays in the list.
void MCtrlComboBox::FreeRecord(int item)
{
    delete _GetItemCtrlComboBoxData(item);
    if (item >= 0 && item < GetCount())
        CComboBox::SetItemData(item, 0);
}

LRESULT MCtrlComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        const int item = int(wParam);
        if (item < 0 || item >= GetCount())
            return CB_ERR;
        const MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(item);
        // An item without a text of its own goes on to the base class, which answers with the
        // list's string.
        if (!record || !record->GetText())
            break;
        const LRESULT length = LRESULT(std::wcslen(record->GetText()));
        if (message == CB_GETLBTEXTLEN)
            return length;
        if (!lParam)
            return CB_ERR;
        // The terminator is copied too but not counted in the result, as with the ordinary
        // message. The receiver's buffer must therefore hold the length from CB_GETLBTEXTLEN plus
        // one.
        std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), record->GetText(), size_t(length) + 1);
        return length;
    }
    // Records are released before the base class acts, since the pointers can be reached only
    // while their items exist.
    case CB_DELETESTRING:
        FreeRecord(int(wParam));
        break;
    case CB_RESETCONTENT:
    case WM_DESTROY:
        // The count may be read once, because FreeRecord removes no items and the indices stay
        // valid.
        for (int i = 0, n = m_hWnd ? GetCount() : 0; i < n; ++i)
            FreeRecord(i);
        break;
    case WM_LBUTTONDOWN:
        // A click that starts the editor ends here, so the box does not react to it by dropping
        // its list.
        if (StartEditing(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            return 0;
        break;
    case WM_SETCURSOR:
        // Over borders and the other parts the base class chooses the cursor. Returning TRUE stops
        // further handling, which could replace the I-beam.
        if (LOWORD(lParam) == HTCLIENT && HitTestEx(nullptr) == HITPLACE_EDIT && IsTextPartEditable()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm && nm->idFrom == kEditId && nm->code == MEditInOtherControl::kComboEditEnded) {
            EditEnded(lParam);
            return 0;
        }
        break;
    }
    default: break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

// The width is the image, 3 pixels and the text, the height the larger of image and text, each
// with 2 added. An image of 16 by 16 and a text of 40 by 13 give 59 by 18. A negative item id
// means the closed field, whose proposed size is kept.
void MCtrlComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis || int(mis->itemID) < 0)
        return;
    const MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(int(mis->itemID));
    if (!record)
        return;
    IMAGEINFO info{};
    if (record->GET_IMAGE() >= 0 && m_images.GetSafeHandle() &&
        ImageList_GetImageInfo(m_images.GetSafeHandle(), record->GET_IMAGE(), &info)) {
        mis->itemWidth = UINT(info.rcImage.right - info.rcImage.left + 3);
        mis->itemHeight = UINT(info.rcImage.bottom - info.rcImage.top + 2);
    }
    CString text;
    // Asked through the box's own message, so a replaced text is the one measured.
    GetLBText(int(mis->itemID), text);
    HDC dc = ::GetDC(m_hWnd);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    ::ReleaseDC(m_hWnd, dc);
    mis->itemWidth += UINT(extent.cx);
    mis->itemHeight = std::max(mis->itemHeight, UINT(extent.cy + 2));
}

void MCtrlComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // A negative id comes for a box without a selection: there is no item to draw.
    if (!dis || int(dis->itemID) < 0)
        return;
    const MCtrlComboBoxData* record = _GetItemCtrlComboBoxData(int(dis->itemID));
    if (!record)
        return;
    HDC dc = dis->hDC;
    // Selected takes precedence over disabled, in the fill here and in the text colour further
    // down.
    const bool selected = dis->itemState & ODS_SELECTED, disabled = dis->itemState & ODS_DISABLED;
    ::FillRect(dc, &dis->rcItem,
               ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW));
    int textX = 3;
    IMAGEINFO info{};
    if (record->GET_IMAGE() >= 0 && m_images.GetSafeHandle() &&
        ImageList_GetImageInfo(m_images.GetSafeHandle(), record->GET_IMAGE(), &info)) {
        const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
        // Centred in the item: an image 16 high in an item 20 high that begins at 40 starts at 42.
        const int top = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - h) / 2;
        RECT image{dis->rcItem.left, top, dis->rcItem.left + w, top + h};
        // The item's colour fills just the rectangle behind the image, where it shows through the
        // transparent pixels; the text keeps the normal background.
        if (record->GET_USE_BACKGROUND()) {
            HBRUSH brush = ::CreateSolidBrush(record->GET_BACKGROUND());
            ::FillRect(dc, &image, brush);
            ::DeleteObject(brush);
        }
        ImageList_Draw(m_images.GetSafeHandle(), record->GET_IMAGE(), dc, image.left, image.top, ILD_TRANSPARENT);
        textX = image.right + 3;
    }
    // The device context is lent for this item, so colour, mode and alignment are kept and put
    // back after the text.
    const COLORREF oldText = ::SetTextColor(
        dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT);
    CString text;
    GetLBText(int(dis->itemID), text);
    ::TextOutW(dc, textX, dis->rcItem.top + 2, text.GetString(), text.GetLength());
    ::SetTextAlign(dc, oldAlign);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldText);
    if (dis->itemState & ODS_FOCUS)
        ::DrawFocusRect(dc, &dis->rcItem);
}

// ---------------------------------------------------------------- separator combo boxes

namespace {

// The lines under the items of the drop-down list.
void DrawLines(HDC dc, HWND list, const std::vector<int>& items, int style, int width, COLORREF colour,
               int horizontalMargin, int bottomMargin)
{
    if (!dc || !list)
        return;
    HPEN pen = ::CreatePen(style, width, colour);
    // A pen must not be deleted while selected, so the previous one is kept to be selected again
    // first.
    HGDIOBJ previous = ::SelectObject(dc, pen);
    for (int item : items) {
        RECT r{};
        // The rectangle is relative to the list's client area and takes scrolling into account, so
        // lines move with their items. An index the list does not know is passed over.
        if (::SendMessageW(list, LB_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
            continue;
        ::MoveToEx(dc, r.left + horizontalMargin, r.bottom - bottomMargin, nullptr);
        ::LineTo(dc, r.right - horizontalMargin, r.bottom - bottomMargin);
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(pen);
}

// The first separator makes the items taller, so that the line has room.
void GrowForFirstSeparator(CComboBox& box, const std::vector<int>& separators)
{
    // Item 0 addresses the height of the list's items, where -1 would mean the closed field. Only
    // an empty collection triggers the growth: 16 becomes 19 at the first separator and stays
    // there at the second.
    if (separators.empty() && box.m_hWnd)
        box.SendMessage(CB_SETITEMHEIGHT, 0, box.SendMessage(CB_GETITEMHEIGHT, 0) + 3);
}

} // namespace

IMPLEMENT_DYNAMIC(CSeparatorComboBox, CComboBox)

void CSeparatorComboBox::SetSeparator(int item)
{
    // Must come before push_back, as it recognises the first separator by the still empty
    // collection.
    GrowForFirstSeparator(*this, m_separators);
    m_separators.push_back(item);
}

void CSeparatorComboBox::AdjustItemHeight(int delta)
{
    SendMessage(CB_SETITEMHEIGHT, 0, SendMessage(CB_GETITEMHEIGHT, 0) + delta);
}

// Works out the indices afresh at each call, so negative separators, counted from the end, follow
// the present number of items. In a list of 5, -1 becomes 3: the line lies under the fourth item
// and sets off the last. The last item itself gets no line, and neither does an index out of
// range.
std::vector<int> CSeparatorComboBox::GetSeparatorItems() const
{
    const int count = m_hWnd ? GetCount() : 0;
    std::vector<int> items;
    for (int item : m_separators) {
        if (item < 0)
            item += count - 1;
        if (item >= 0 && item < count - 1)
            items.push_back(item);
    }
    return items;
}

void CSeparatorComboBox::DrawSeparators(HDC dc, HWND list) const
{
    DrawLines(dc, list, GetSeparatorItems(), m_lineStyle, m_lineWidth, m_lineColour, m_horizontalMargin,
              m_bottomMargin);
}

LRESULT CSeparatorComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list sends this message to its combo box when it is about to paint, with its device
    // context and its window. The lines go onto that context, and the base class then supplies the
    // background brush.
    if (message == WM_CTLCOLORLISTBOX)
        DrawSeparators(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    return CComboBox::WindowProc(message, wParam, lParam);
}

IMPLEMENT_DYNAMIC(MSeparatorComboBox, CComboBox)

void MSeparatorComboBox::AddSeparator(int item)
{
    GrowForFirstSeparator(*this, m_separators);
    m_separators.push_back(item);
}

// Negative values are dropped here and not counted from the end, as CSeparatorComboBox does. The
// last item again gets no line.
std::vector<int> MSeparatorComboBox::GetSeparatorItems() const
{
    const int count = m_hWnd ? GetCount() : 0;
    std::vector<int> items;
    for (int item : m_separators)
        if (item >= 0 && item < count - 1)
            items.push_back(item);
    return items;
}

LRESULT MSeparatorComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The look is fixed: a solid black line one pixel wide across the whole item, 2 pixels above
    // its bottom edge.
    if (message == WM_CTLCOLORLISTBOX)
        DrawLines(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), GetSeparatorItems(), PS_SOLID, 1,
                  RGB(0, 0, 0), 0, 2);
    return CComboBox::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- in a report cell

void MComboBoxInOtherControl::Report()
{
    if (m_reported)
        return;
    // Set before anything is sent, because the receiver may move the focus or close this box
    // during the call, and that must not report again.
    m_reported = true;
    const int selected = GetCurSel();
    CWnd* report = GetParent();
    // The message goes to the report's parent in the shape of a list view's finished label edit.
    // The report appears as the sender, while idFrom carries this box's id.
    const HWND owner = report ? ::GetParent(report->m_hWnd) : nullptr;
    // Without a choice nothing is sent, not even a cancellation, yet the report counts as done.
    if (selected < 0 || !owner)
        return;
    CString text;
    GetWindowText(text);
    NMLVDISPINFOW info{};
    info.hdr.hwndFrom = report->m_hWnd;
    info.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    info.hdr.code = UINT(LVN_ENDLABELEDITW);
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_item;
    info.item.iSubItem = m_subItem;
    // A null text is the list view's sign for a cancelled edit. Otherwise it points into the local
    // string and is valid only while the message is handled.
    info.item.pszText = m_cancelled ? nullptr : const_cast<wchar_t*>(text.GetString());
    info.item.cchTextMax = text.GetLength();
    info.item.lParam = LPARAM(CComboBox::GetItemData(selected));
    ::SendMessageW(owner, WM_NOTIFY, WPARAM(::GetDlgCtrlID(report->m_hWnd)), reinterpret_cast<LPARAM>(&info));
}

LRESULT MComboBoxInOtherControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, as font and focus need a finished control; -1 means that
        // creation failed.
        const LRESULT created = CSeparatorComboBox::WindowProc(message, wParam, lParam);
        if (created != -1) {
            if (CWnd* parent = GetParent())
                SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), 0);
            SetFocus();
        }
        return created;
    }
    case WM_CHAR:
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            // Both keys end the choice by moving the focus, and the report is sent from
            // WM_KILLFOCUS, so the flag has to be set before SetFocus.
            m_cancelled = wParam == VK_ESCAPE;
            if (CWnd* parent = GetParent())
                parent->SetFocus();
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // Once: the choice (or nothing without one), then the window goes, later: the
        // focus change and the list's closing are still under way in this window.
        const bool first = !m_reported;
        if (first)
            Report();
        const LRESULT result = CSeparatorComboBox::WindowProc(message, wParam, lParam);
        if (first)
            PostMessage(WM_CLOSE);
        return result;
    }
    default: break;
    }
    return CSeparatorComboBox::WindowProc(message, wParam, lParam);
}

BOOL MComboBoxInOtherControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The list closed: the focus goes back, which ends the choice.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP && !m_reported) {
        // Moving the focus runs the WM_KILLFOCUS branch, which reports and closes. Once m_reported
        // is set, a list closing because of that focus change does not move the focus a second
        // time.
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    }
    return CSeparatorComboBox::OnChildNotify(message, wParam, lParam, result);
}

void MComboBoxInOtherControl::CloseWithoutReport()
{
    // Marked as reported first, because destroying the window takes its focus away and
    // WM_KILLFOCUS would otherwise send the choice. If there was a window, the object has deleted
    // itself on return, and the caller must drop its pointer.
    m_reported = true;
    if (m_hWnd)
        DestroyWindow();
}

// The last call for a destroyed window. The object frees itself here, so it must have been made
// with new, and no member may be touched afterwards.
void MComboBoxInOtherControl::PostNcDestroy()
{
    CSeparatorComboBox::PostNcDestroy();
    delete this;
}
