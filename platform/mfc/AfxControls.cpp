/*
 * Carries out the control calls that take more than one plain message: filling Win32 item
 * structures, turning image list handles into objects and back, and building readable hot key
 * names. Structures start zeroed, get a mask where the message reads one, and go out through the
 * class's raw overload or SendMessage. Image lists leave through HandleOf and come back through
 * ListOf, which relies on CImageList::FromHandle and its per-thread table of wrappers. Text
 * getters lend the control a local buffer and return a CString. Errors mostly reach the caller as
 * the control's own result.
 */
#include "platform/mfc/AfxControls.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Input.h"

// Defines what DECLARE_DYNAMIC declares inside the class. A control class that gains the
// declaration in the header needs its line here too, or the program does not link.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL AfxInitRichEdit()
{
    return TRUE;
}

BOOL AfxInitRichEdit2()
{
    return TRUE;
}
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

namespace {

// Holds the wrappers made by FromHandle, keyed by raw handle. Being thread_local, the table needs
// no lock, but a wrapper belongs to the thread that asked for it. No code removes entries, so
// repeated lookups on one thread return the same pointer.
std::map<HIMAGELIST, std::unique_ptr<CImageList>>& TemporaryLists()
{
    thread_local std::map<HIMAGELIST, std::unique_ptr<CImageList>> lists;
    return lists;
}

// Converts a message result into an object; a zero result, meaning the control had no list,
// becomes null.
CImageList* ListOf(LRESULT handle)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(handle));
}

// The reverse of ListOf. A null list is sent as 0, which takes the image list away from the
// control.
LPARAM HandleOf(CImageList* list)
{
    return reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr);
}

} // namespace

// Finds or makes this thread's wrapper for a raw handle. The table does not know CImageList
// objects created by callers, so GetImageList after SetImageList gives a different object around
// the same handle. Compare handles, not object pointers.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    if (!list)
        return nullptr;
    auto& temp = TemporaryLists();
    auto it = temp.find(list);
    if (it != temp.end())
        return it->second.get();
    auto wrapper = std::make_unique<CImageList>();
    wrapper->m_hImageList = list;
    wrapper->m_temporary = true;
    // Taken before the move below, which leaves wrapper empty. The object itself stays where it is
    // on the heap, so p remains valid once the table owns it.
    CImageList* p = wrapper.get();
    temp.emplace(list, std::move(wrapper));
    // A temporary wrapper must not destroy the list it wraps.
    p->m_temporary = true;
    return p;
}

// Cuts a bitmap strip into images cx pixels wide: a strip 64 wide with cx 16 gives 4 images. Call
// it while the object holds no list, since Attach takes a new one only then.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    LPCWSTR name = MAKEINTRESOURCEW(bitmapId);
    // The same name first selects the module that has the bitmap and then the bitmap inside that
    // module, so both calls must use it.
    return Attach(ImageList_LoadImageW(AfxFindResourceHandle(name, RT_BITMAP), name, cx, grow, mask, IMAGE_BITMAP, 0));
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // The number travels inside a pointer-typed value. It is a resource id, not the address of a
    // string, and must not be read as text.
    return LoadBitmap(MAKEINTRESOURCEW(id));
}

BOOL CBitmap::LoadBitmap(LPCWSTR name)
{
    return Attach(LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name));
}

BOOL CBitmap::LoadOEMBitmap(UINT id)
{
    // A null instance makes Windows look among its own predefined bitmaps rather than in a
    // module's resources.
    return Attach(LoadBitmapW(nullptr, MAKEINTRESOURCEW(id)));
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    return ListOf(SendMessage(HDM_SETIMAGELIST, 0, HandleOf(list)));
}

int CListCtrl::InsertItem(int index, LPCWSTR text)
{
    // Zeroing leaves iSubItem at 0, which an insertion requires; texts for further columns are
    // added afterwards with SetItemText.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    return InsertItem(&item);
}

// Reads one cell's text, where subItem 0 is the item's own label. The buffer has room for 1023
// characters and the terminator, so longer text comes back cut.
CString CListCtrl::GetItemText(int index, int subItem) const
{
    std::wstring buffer(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    // The row goes in wParam and the result is the number of characters copied, which sets the
    // length of the returned string.
    const LRESULT n = SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return CString(buffer.data(), static_cast<int>(n));
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text)
{
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    // The zeroed structure doubles as the failure value: if GetItem fails, lParam is still 0. A
    // caller cannot tell that from a stored 0.
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item{};
    // This message has no use for item.mask; stateMask selects the bits to change. With mask
    // LVIS_SELECTED and state 0 the row is deselected and its focus bit stays as it was.
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    // A POSITION holds the index plus one, because row 0 would otherwise look like null, the sign
    // for no selection. Row 0 becomes 1 and row 4 becomes 5.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(first + 1));
}

// Returns the row pos stands for and moves pos to the next selected one. With rows 2 and 5
// selected, pos starts at 3; the first call returns 2 and leaves 6, the second returns 5 and
// leaves null. Deleting row 2 in between moves row 5 to 4, while pos still means 5, so collect the
// indices before deleting. Stop at null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int index = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
    const int next = GetNextItem(index, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1));
    return index;
}

int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int subItem)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(heading);
    column.fmt = format;
    // A negative width or subItem, the default for both, keeps its mask bit off, so the control
    // uses its own value instead of reading the field.
    if (width >= 0) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem >= 0) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return CWnd::FromHandleAs<CHeaderCtrl>(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    return ListOf(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), HandleOf(list)));
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return ListOf(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The rectangle is input as well as output: left carries the code for the part wanted, and the
    // control then overwrites it with the result.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, RECT& rect) const
{
    // As in GetItemRect, the request travels in the result: top holds the column and left the part
    // wanted.
    rect.top = subItem;
    rect.left = code;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}

int CListCtrl::HitTest(POINT pt, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    const int index = HitTest(&info);
    // The flags are filled by the hit test itself, so they are copied after it, and also when no
    // row was hit.
    if (flags)
        *flags = info.flags;
    return index;
}

CEdit* CListCtrl::EditLabel(int index)
{
    return CWnd::FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(index))));
}

CEdit* CListCtrl::GetEditControl() const
{
    return CWnd::FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert{};
    // The defaults in the header, TVI_ROOT and TVI_LAST, append a new top-level item. Another
    // parent must be an item handle from this same tree.
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.iImage = image;
    // The tree shows iSelectedImage while the item is selected. Pass the same index twice to keep
    // the picture unchanged.
    insert.item.iSelectedImage = selectedImage;
    return InsertItem(&insert);
}

// Unlike the list control's version, this one gets only success or failure back, so the length is
// found from the terminator. Text is limited to 1023 characters, and a failed lookup gives an
// empty string.
CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    std::wstring buffer(1024, L'\0');
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer.data();
    tv.cchTextMax = static_cast<int>(buffer.size());
    if (!GetItem(&tv))
        return CString();
    return CString(buffer.c_str());
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCWSTR text)
{
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = const_cast<LPWSTR>(text);
    return SetItem(&tv);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    // As with list items, a failed lookup leaves the zeroed lParam, so the result is 0.
    GetItem(&tv);
    return static_cast<DWORD_PTR>(tv.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    tv.lParam = static_cast<LPARAM>(data);
    return SetItem(&tv);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEMW tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.state = state;
    tv.stateMask = mask;
    return SetItem(&tv);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = item;
    // On failure both output arguments keep the values the caller gave them.
    if (!GetItem(&tv))
        return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = item;
    tv.iImage = image;
    tv.iSelectedImage = selectedImage;
    return SetItem(&tv);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    // The message expects the item handle in the first bytes of the rectangle it will fill.
    // Copying the bytes avoids writing a handle through a RECT pointer; in a 64-bit build they
    // cover left and top.
    std::memcpy(rect, &item, sizeof item);
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    return ListOf(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), HandleOf(list)));
}

CImageList* CTreeCtrl::GetImageList(int which) const
{
    return ListOf(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    return CWnd::FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item))));
}

LONG CTabCtrl::InsertItem(int index, LPCWSTR text)
{
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    return InsertItem(index, &item);
}

LONG CTabCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    return InsertItem(index, &item);
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    return ListOf(SendMessage(TCM_SETIMAGELIST, 0, HandleOf(list)));
}

CImageList* CToolBarCtrl::SetImageList(CImageList* list)
{
    return ListOf(SendMessage(TB_SETIMAGELIST, 0, HandleOf(list)));
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* list)
{
    return ListOf(SendMessage(TB_SETDISABLEDIMAGELIST, 0, HandleOf(list)));
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* list)
{
    return ListOf(SendMessage(TB_SETHOTIMAGELIST, 0, HandleOf(list)));
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // The tip starts with no size because the control sizes its window to the text.
    // WS_EX_NOACTIVATE keeps a tip from taking activation from the window being used.
    return CreateEx(WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                    parent ? parent->m_hWnd : nullptr, nullptr);
}

// Registers either a whole window or an area of it. Without rect, the window handle itself
// identifies the tool and id is ignored; with rect, id does. DelTool, UpdateTipText and GetText
// read id 0 as the whole window, so give an area a non-zero id if it must be found again.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect, UINT_PTR id)
{
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    info.uId = id;
    info.uFlags = rect ? 0 : TTF_IDISHWND;
    if (!rect)
        info.uId = reinterpret_cast<UINT_PTR>(info.hwnd);
    else
        info.rect = *rect;
    info.lpszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id)
{
    CString text;
    text.LoadString(textId);
    return AddTool(wnd, text, rect, id);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // Must rebuild the same identity AddTool registered: the given id for an area, or the window
    // handle when id is 0.
    info.uId = id ? id : reinterpret_cast<UINT_PTR>(info.hwnd);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id)
{
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    info.uId = id ? id : reinterpret_cast<UINT_PTR>(info.hwnd);
    info.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const
{
    std::wstring buffer(1024, L'\0');
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    info.uId = id ? id : reinterpret_cast<UINT_PTR>(info.hwnd);
    info.lpszText = buffer.data();
    // wParam gives the buffer's capacity in characters, which bounds what the control may write.
    const LRESULT n = SendMessage(TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&info));
    text = CString(buffer.data(), static_cast<int>(n));
}

CString CStatusBarCtrl::GetText(int part, int* type) const
{
    const LRESULT info = SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(part));
    // The low word is the text length without its terminator, hence the extra character: "Ready"
    // reports 5 and gets a buffer of 6. The high word holds the drawing type.
    std::wstring buffer(static_cast<size_t>(LOWORD(info)) + 1, L'\0');
    SendMessage(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer.data()));
    if (type)
        *type = HIWORD(info);
    return CString(buffer.c_str());
}

CString CHotKeyCtrl::GetKeyName(UINT virtualKey, BOOL extended)
{
    wchar_t name[64];
    // Builds the value a key message would carry: scan code from bit 16, extended flag at bit 24.
    // On a US layout A has scan code 0x1E, giving 0x001E0000; Insert has 0x52 and, when extended,
    // gives 0x01520000. The names follow the active keyboard layout.
    const LONG keyData = LONG((MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16) | (extended ? 1u << 24 : 0u));
    return GetKeyNameTextW(keyData, name, 64) > 0 ? CString(name) : CString();
}

CString CHotKeyCtrl::GetHotKeyName() const
{
    WORD key = 0, modifiers = 0;
    GetHotKey(key, modifiers);
    CString name;
    // Puts the separator before each part except the first, so the result neither starts nor ends
    // with a plus sign.
    auto add = [&name](const CString& part) {
        if (!name.IsEmpty())
            name += L" + ";
        name += part;
    };
    if (modifiers & HOTKEYF_CONTROL)
        add(GetKeyName(VK_CONTROL, FALSE));
    if (modifiers & HOTKEYF_SHIFT)
        add(GetKeyName(VK_SHIFT, FALSE));
    if (modifiers & HOTKEYF_ALT)
        add(GetKeyName(VK_MENU, FALSE));
    // Modifiers without a key still give a name, such as Ctrl alone. The extended bit is no
    // modifier to be listed; it only selects which name the key gets.
    if (key)
        add(GetKeyName(key, (modifiers & HOTKEYF_EXT) != 0));
    return name;
}
