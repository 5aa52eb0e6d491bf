// The list view and the header control, and the label editor they share with the tree.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/controls/LabelEdit.h"

using namespace hvn::win::detail;

// ---------------------------------------------------------------- label editor

namespace {

// State kept for one open label editor. EditorProc looks it up by window handle on each message,
// and both FinishEdit and DropLabelEdit remove it once the window has been destroyed.
struct Editor {
    WNDPROC editProc = nullptr;
    // Runs at most once per editor: FinishEdit sets `ending` before calling it, and DropLabelEdit
    // closes the editor without calling it.
    std::function<void(bool, const std::wstring&)> done;
    bool ending = false;
};

// One map per thread. Windows delivers a window's messages on the thread that created it, so the
// editors of different UI threads stay apart and the map needs no lock.
std::map<HWND, std::shared_ptr<Editor>>& Editors()
{
    thread_local std::map<HWND, std::shared_ptr<Editor>> editors;
    return editors;
}

// Ends an edit exactly once: reads the text, reports it through `done`, destroys the window, then
// forgets it. Both the callback and DestroyWindow can take the focus from the edit, which comes
// back here through WM_KILLFOCUS. The `ending` flag turns that nested call into a no-op, so an
// Escape is not followed by an acceptance.
void FinishEdit(HWND edit, bool accept)
{
    auto it = Editors().find(edit);
    if (it == Editors().end() || it->second->ending)
        return;
    // This copy keeps the Editor alive while `done` runs, since the callback may drop the same
    // editor and erase its map entry. The iterator is not used after this point for the same
    // reason.
    std::shared_ptr<Editor> e = it->second;
    e->ending = true;
    // Read before the callback, which may destroy the window and its text with it.
    const std::wstring text = WindowText(edit);
    if (e->done)
        e->done(accept, text);
    // Destroyed while still known, so that its last messages reach the edit's own procedure.
    if (IsWindow(edit))
        DestroyWindow(edit);
    // Erased by key, not by iterator, because the callback may have changed the map. If the entry
    // is already gone, this does nothing.
    Editors().erase(edit);
}

// Subclass procedure of the edit control. Enter and Escape end the edit, losing the focus accepts
// it, and the rest goes to the edit's original procedure. A window without a map entry gets the
// default handling, because its original procedure is no longer known here.
LRESULT EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Editors().find(hwnd);
    if (it == Editors().end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    std::shared_ptr<Editor> e = it->second;
    switch (message) {
    case WM_GETDLGCODE:
        // Inside a dialog, Enter and Escape would otherwise go to the default and cancel buttons.
        // Asking for all keys brings them to WM_KEYDOWN below.
        return DLGC_WANTALLKEYS | CallWindowProcW(e->editProc, hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            // Enter accepts and Escape rejects. The window is destroyed by the time this returns,
            // so the message must not be passed on to the edit.
            FinishEdit(hwnd, wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters that belong to the same two keys are swallowed as well; a single-line
        // edit answers Enter with a beep.
        if (wParam == L'\r' || wParam == 0x1B)
            return 0;
        break;
    case WM_KILLFOCUS:
        // The edit handles its loss of focus first, since FinishEdit destroys the window and
        // nothing could be passed to it afterwards.
        CallWindowProcW(e->editProc, hwnd, message, wParam, lParam);
        FinishEdit(hwnd, true);
        return 0;
    default:
        break;
    }
    return CallWindowProcW(e->editProc, hwnd, message, wParam, lParam);
}

} // namespace

namespace hvn::win::detail {

// Creates an edit control over `rect`, in the owner's client coordinates, and takes the focus.
// When creation fails it returns null and `done` is not called. Otherwise the edit ends through
// EndLabelEdit, DropLabelEdit, a key or the loss of focus.
HWND StartLabelEdit(HWND owner, const RECT& rect, const std::wstring& text,
                    std::function<void(bool accepted, const std::wstring& text)> done)
{
    HWND edit = CreateWindowExW(0, WC_EDITW, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, owner, nullptr,
                                nullptr, nullptr);
    if (!edit)
        return nullptr;
    auto e = std::make_shared<Editor>();
    e->done = std::move(done);
    e->editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    // The entry, with the original procedure in it, has to exist before EditorProc is installed.
    // EditorProc treats an unknown window as one to leave to DefWindowProcW, and the edit would
    // lose those messages.
    Editors()[edit] = e;
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorProc));
    SetFocus(edit);
    // The range 0 to -1 selects the whole text, so that typing replaces the old label.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return edit;
}

// Synchronous: `done` has run and the window has been destroyed on return. A handle that has no
// entry in the map, or whose edit is already ending, is ignored.
void EndLabelEdit(HWND editor, bool accept)
{
    FinishEdit(editor, accept);
}

// Closes an editor without reporting a result, for an edit that the parent refused.
void DropLabelEdit(HWND editor)
{
    auto it = Editors().find(editor);
    if (it == Editors().end())
        return;
    // DestroyWindow takes the focus from the edit, and EditorProc answers that with FinishEdit.
    // Setting the flag first makes FinishEdit return at once, so `done` is not called.
    it->second->ending = true;
    if (IsWindow(editor))
        DestroyWindow(editor);
    Editors().erase(editor);
}

} // namespace hvn::win::detail

// ---------------------------------------------------------------- header

namespace {

// One header column. The initial values are what an inserted item keeps for each field that its
// HDITEMW mask leaves out.
struct HeaderItem {
    int width = 50;
    std::wstring text;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = 0;
    HBITMAP bitmap = nullptr;
};

// State of a header control. `items` is indexed by item number, `order` by position on screen, and
// both have the same length. `tracking` belongs to a divider drag and `pressed` to a button press;
// a left press sets one or the other.
struct HeaderData : ControlBase {
    std::vector<HeaderItem> items;
    // A permutation of 0 to n-1, which insertion, deletion and HDM_SETORDERARRAY all preserve.
    // With {2, 0, 1} item 2 stands leftmost. Painting and hit testing use the entries as indexes
    // into `items` without a check.
    std::vector<int> order; // display position -> item index
    HIMAGELIST images = nullptr;
    int tracking = -1;
    // Pointer x minus the item's width when the drag began, so the width at any moment is x -
    // trackStart. A press at x 203 on an item 100 wide stores 103, and moving to x 223 gives a
    // width of 120.
    int trackStart = 0;
    int pressed = -1;
};

// Shared by the header's own layout and by the list view's HeaderBand, so that the first row
// starts just where the header ends.
int HeaderHeight()
{
    return LineHeight() + 6;
}

// Finds an item's place by adding up widths in display order. With widths 50, 80 and 30 and order
// {2, 0, 1}, item 0 runs from x 30 to 80. An index that is not in `order` gives an empty
// rectangle.
RECT HeaderItemRect(const HeaderData& d, int index)
{
    int x = 0;
    for (int i : d.order) {
        const int w = d.items[static_cast<size_t>(i)].width;
        if (i == index)
            return RECT{x, 0, x + w, HeaderHeight()};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// Which item (and whether on its right divider) lies under x.
int HeaderHit(const HeaderData& d, int x, bool& onDivider)
{
    int left = 0;
    onDivider = false;
    for (int i : d.order) {
        const int right = left + d.items[static_cast<size_t>(i)].width;
        // The divider is tested before the body, so it can be grabbed from 3 pixels to either
        // side. With a first item 100 wide, x 97 to 103 is its divider even though 100 to 103 lies
        // over the next item. Where dividers crowd together, the first in display order wins.
        if (x >= right - 3 && x <= right + 3) {
            onDivider = true;
            return i;
        }
        if (x >= left && x < right)
            return i;
        left = right;
    }
    return -1;
}

// Copies out just the fields named in the mask. HDI_ORDER is left to HDM_GETITEMW, because an item
// does not know its own display position.
void FillHeaderItem(const HeaderItem& item, HDITEMW& out)
{
    if (out.mask & HDI_WIDTH)
        out.cxy = item.width;
    if (out.mask & HDI_FORMAT)
        out.fmt = item.fmt;
    if (out.mask & HDI_LPARAM)
        out.lParam = item.param;
    if (out.mask & HDI_IMAGE)
        out.iImage = item.image;
    if (out.mask & HDI_BITMAP)
        out.hbm = item.bitmap;
    if ((out.mask & HDI_TEXT) && out.pszText && out.cchTextMax > 0) {
        CopyText(item.text, out.pszText, out.cchTextMax);
    }
}

// Used for both insertion and change: fields outside the mask keep their value. A negative width
// becomes 0, a null text becomes empty, and LPSTR_TEXTCALLBACKW leaves the stored text as it was.
void ApplyHeaderItem(HeaderItem& item, const HDITEMW& in)
{
    if (in.mask & HDI_WIDTH)
        item.width = std::max(0, in.cxy);
    if (in.mask & HDI_FORMAT)
        item.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        item.param = in.lParam;
    if (in.mask & HDI_IMAGE)
        item.image = in.iImage;
    if (in.mask & HDI_BITMAP)
        item.bitmap = in.hbm;
    if ((in.mask & HDI_TEXT) && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText ? in.pszText : L"";
}

// HDN_ITEMCHANGING (nonzero blocks), the change, HDN_ITEMCHANGED.
bool ChangeHeaderItem(HWND hwnd, HeaderData& d, int index, HDITEMW change)
{
    // `change` is the function's own copy and the parent gets a pointer to it. Whatever the parent
    // alters during HDN_ITEMCHANGING is therefore applied, while the sender's structure stays
    // untouched.
    NMHEADERW nm{};
    nm.iItem = index;
    nm.pitem = &change;
    if (NotifyParent(hwnd, nm.hdr, HDN_ITEMCHANGINGW))
        return false;
    // Checked after the notification rather than before, since the parent may have deleted items
    // while it handled the message.
    if (index < 0 || static_cast<size_t>(index) >= d.items.size())
        return false;
    ApplyHeaderItem(d.items[static_cast<size_t>(index)], change);
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHEADERW done{};
    done.iItem = index;
    done.pitem = &change;
    NotifyParent(hwnd, done.hdr, HDN_ITEMCHANGEDW);
    return true;
}

// Flat cells in the face colour with a divider on the right; a pressed one darker.
void PaintHeader(HWND hwnd, HeaderData& d, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(d.font));
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const RECT r = HeaderItemRect(d, static_cast<int>(i));
        const HeaderItem& item = d.items[i];
        // An owner-drawn item is left to the parent entirely: no pressed shade, divider, image or
        // text is added here.
        if (item.fmt & HDF_OWNERDRAW) {
            DrawOwnerItem(hwnd, 100 /* ODT_HEADER */, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, dc, r,
                          static_cast<ULONG_PTR>(item.param));
            continue;
        }
        if (static_cast<int>(i) == d.pressed)
            FillSolid(dc, r, GetSysColor(COLOR_3DLIGHT));
        // A line one pixel wide at the item's right edge, held 2 pixels away from the top and
        // bottom.
        FillSolid(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom - 2}, GetSysColor(COLOR_BTNSHADOW));
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        format |= (item.fmt & HDF_CENTER) ? DT_CENTER : (item.fmt & HDF_RIGHT) ? DT_RIGHT : DT_LEFT;
        RECT label{r.left + 6, r.top, r.right - 6, r.bottom};
        // The item's image of the header's list, vertically centred, before the text or, for
        // a right-aligned item with no text, at the right.
        int cx = 0, cy = 0;
        if ((item.fmt & HDF_IMAGE) && d.images && item.image >= 0 && item.image < ImageList_GetImageCount(d.images) &&
            ImageList_GetIconSize(d.images, &cx, &cy)) {
            const int x = (item.fmt & HDF_RIGHT) && item.text.empty() ? label.right - cx : label.left;
            ImageList_Draw(d.images, item.image, dc, x, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
            // The label gives way just when the image stands at its left. An image 16 wide moves
            // the start of the text from 6 to 25 pixels into the item.
            if (x == label.left)
                label.left += cx + 3;
        }
        DrawLabel(dc, item.text, label, format, enabled, GetSysColor(COLOR_BTNTEXT));
    }
    FillSolid(dc, RECT{client.left, client.bottom - 1, client.right, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
    // The device context goes back with the font it came with; a font must not remain selected in
    // it when it is released or the font is deleted.
    SelectObject(dc, oldFont);
}

// Handles the HDM_ messages, the mouse and painting. Changes to an existing item from HDM_SETITEMW
// and from a finished divider drag both go through ChangeHeaderItem, so the parent can refuse
// either.
LRESULT HeaderProc(HWND hwnd, HeaderData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Narrowed to int before widening, so that -1 sent as a 32-bit value stays negative in a
    // 64-bit WPARAM instead of turning into a huge index.
    const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
    const bool valid = index >= 0 && static_cast<size_t>(index) < d.items.size();
    switch (message) {
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(d.items.size());
    case HDM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const HDITEMW*>(lParam);
        if (!in)
            return -1;
        HeaderItem item;
        ApplyHeaderItem(item, *in);
        // An index below 0 inserts at the front and one past the end appends.
        const size_t at = std::min(static_cast<size_t>(std::max<intptr_t>(index, 0)), d.items.size());
        d.items.insert(d.items.begin() + static_cast<std::ptrdiff_t>(at), item);
        // Items at or after the new one have moved up by one, so their numbers in `order` must
        // follow before the new number goes in. Inserting at 1 into order {1, 0} first gives {2,
        // 0} and then, with no HDI_ORDER, {2, 1, 0}.
        for (int& o : d.order)
            if (o >= static_cast<int>(at))
                ++o;
        const size_t pos = (in->mask & HDI_ORDER) ? std::min(static_cast<size_t>(std::max(in->iOrder, 0)), d.order.size())
                                                  : std::min(at, d.order.size());
        d.order.insert(d.order.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<int>(at));
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case HDM_DELETEITEM: {
        if (!valid)
            return FALSE;
        d.items.erase(d.items.begin() + index);
        // The deleted number leaves `order` first, then the higher numbers close the gap. Deleting
        // item 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}. Without the second step an
        // entry would point past the end of `items`.
        d.order.erase(std::remove(d.order.begin(), d.order.end(), static_cast<int>(index)), d.order.end());
        for (int& o : d.order)
            if (o > index)
                --o;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEMW: {
        auto* out = reinterpret_cast<HDITEMW*>(lParam);
        if (!valid || !out)
            return FALSE;
        FillHeaderItem(d.items[static_cast<size_t>(index)], *out);
        // The display position is where the item's number stands in `order`; it is searched for
        // because items do not store it.
        if (out->mask & HDI_ORDER)
            out->iOrder = static_cast<int>(std::find(d.order.begin(), d.order.end(), static_cast<int>(index)) - d.order.begin());
        return TRUE;
    }
    case HDM_SETITEMW: {
        const auto* in = reinterpret_cast<const HDITEMW*>(lParam);
        if (!valid || !in)
            return FALSE;
        // FALSE here also means that the parent refused the change; LVM_SETCOLUMNWIDTH relies on
        // that answer.
        return ChangeHeaderItem(hwnd, d, static_cast<int>(index), *in);
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid || !r)
            return FALSE;
        *r = HeaderItemRect(d, static_cast<int>(index));
        return TRUE;
    }
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos)
            return FALSE;
        // A hidden header takes no height, so the space left for the owner, returned in `prc`,
        // then starts where it did before.
        const int h = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) ? HeaderHeight() : 0;
        *layout->pwpos = WINDOWPOS{hwnd, nullptr, layout->prc->left, layout->prc->top,
                                   layout->prc->right - layout->prc->left, h, 0};
        layout->prc->top += h;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        bool divider = false;
        // HeaderHit looks at x alone, so the vertical test is made here. A point above or below
        // the strip is on no item.
        info->iItem = info->pt.y >= 0 && info->pt.y < HeaderHeight() ? HeaderHit(d, info->pt.x, divider) : -1;
        info->flags = info->iItem < 0 ? HHT_NOWHERE : (divider ? HHT_ONDIVIDER : HHT_ONHEADER);
        return info->iItem;
    }
    case HDM_SETIMAGELIST: {
        // The header keeps just the handle and returns the previous one. It does not destroy
        // either list.
        HIMAGELIST old = d.images;
        d.images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d.images);
    case HDM_ORDERTOINDEX:
        // A position outside the array is returned unchanged rather than reported as an error.
        return index >= 0 && static_cast<size_t>(index) < d.order.size() ? d.order[static_cast<size_t>(index)] : index;
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        // wParam is the number of ints the caller has room for; a larger array is accepted and its
        // remainder is left alone.
        if (!out || wParam < d.order.size())
            return FALSE;
        std::copy(d.order.begin(), d.order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        const auto* in = reinterpret_cast<const int*>(lParam);
        if (!in || wParam != d.order.size())
            return FALSE;
        // The sorted copy must read 0, 1, 2 and so on, which proves that each item appears exactly
        // once. An array such as {0, 0, 2} is refused, as it would draw one item twice and lose
        // another.
        std::vector<int> order(in, in + wParam), check = order;
        std::sort(check.begin(), check.end());
        for (size_t i = 0; i < check.size(); ++i)
            if (check[i] != static_cast<int>(i))
                return FALSE;
        d.order = order;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        bool divider = false;
        const int hit = HeaderHit(d, GET_X_LPARAM(lParam), divider);
        if (hit < 0)
            return 0;
        if (divider) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = d.items[static_cast<size_t>(hit)].width;
            NMHEADERW nm{};
            nm.iItem = hit;
            nm.pitem = &item;
            // A nonzero answer refuses the drag before any tracking state or capture has been set,
            // so nothing has to be undone.
            if (NotifyParent(hwnd, nm.hdr, HDN_BEGINTRACKW))
                return 0;
            d.tracking = hit;
            d.trackStart = GET_X_LPARAM(lParam) - item.cxy;
        } else if (GetWindowLongW(hwnd, GWL_STYLE) & HDS_BUTTONS) {
            // Without HDS_BUTTONS no press is recorded, and so no HDN_ITEMCLICKW follows on
            // release.
            d.pressed = hit;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        // Keeps the mouse messages coming while the pointer is outside the header, so that the
        // release is seen and the drag or press ends.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.tracking >= 0) {
            // During a drag the parent just hears the width that would result. The item itself
            // keeps its width until the button goes up.
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = std::max(0, GET_X_LPARAM(lParam) - d.trackStart);
            NMHEADERW nm{};
            nm.iItem = d.tracking;
            nm.pitem = &item;
            NotifyParent(hwnd, nm.hdr, HDN_TRACKW);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (d.tracking >= 0) {
            const int item = d.tracking;
            // Cleared before the notifications, so a mouse message handled while the parent is
            // being told does not continue the finished drag.
            d.tracking = -1;
            HDITEMW change{};
            change.mask = HDI_WIDTH;
            change.cxy = std::max(0, GET_X_LPARAM(lParam) - d.trackStart);
            NMHEADERW nm{};
            nm.iItem = item;
            nm.pitem = &change;
            // The same structure goes on to ChangeHeaderItem, so a width that the parent corrects
            // during HDN_ENDTRACKW is the one applied.
            NotifyParent(hwnd, nm.hdr, HDN_ENDTRACKW);
            ChangeHeaderItem(hwnd, d, item, change);
            return 0;
        }
        bool divider = false;
        const int hit = HeaderHit(d, GET_X_LPARAM(lParam), divider);
        // A click needs press and release on the same item; letting go over another one just takes
        // the pressed look away.
        if (d.pressed >= 0 && hit == d.pressed) {
            NMHEADERW nm{};
            nm.iItem = hit;
            nm.iButton = 0;
            d.pressed = -1;
            NotifyParent(hwnd, nm.hdr, HDN_ITEMCLICKW);
        }
        d.pressed = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_SETCURSOR: {
        // Over a divider the pointer says the column can be sized.
        POINT pt;
        // WM_SETCURSOR carries no pointer position, so it is asked for and converted to client
        // coordinates.
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        bool divider = false;
        if (LOWORD(lParam) == HTCLIENT && HeaderHit(d, pt.x, divider) >= 0 && divider) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDBLCLK: {
        bool divider = false;
        const int hit = HeaderHit(d, GET_X_LPARAM(lParam), divider);
        if (hit >= 0) {
            NMHEADERW nm{};
            nm.iItem = hit;
            // The double click on a divider is reported apart from one on the item, and this code
            // resizes nothing on its own.
            NotifyParent(hwnd, nm.hdr, divider ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Custom draw around the header's own painting: the pre-paint answer decides
        // whether the header paints and whether the parent also hears the post-paint stage.
        NMCUSTOMDRAW cd{};
        cd.dwDrawStage = CDDS_PREPAINT;
        cd.hdc = dc;
        GetClientRect(hwnd, &cd.rc);
        const LRESULT pre = NotifyParent(hwnd, cd.hdr, NM_CUSTOMDRAW);
        if (!(pre & CDRF_SKIPDEFAULT))
            PaintHeader(hwnd, d, dc);
        // Sent even when the parent skipped the default painting, provided that it asked for this
        // stage.
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            NMCUSTOMDRAW post = cd;
            post.dwDrawStage = CDDS_POSTPAINT;
            NotifyParent(hwnd, post.hdr, NM_CUSTOMDRAW);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Header(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<HeaderData>(hwnd, message, wParam, lParam, HeaderProc);
}

// ---------------------------------------------------------------- list view

struct LvItem {
    // May be shorter than the number of columns; ItemText reads a missing entry as empty text.
    std::vector<std::wstring> texts; // by sub-item
    // Kept at the same length as `texts`: SetItemText grows both and LVM_DELETECOLUMN erases from
    // both. A marked entry has an empty string in `texts`, and its text comes from the parent each
    // time it is needed.
    std::vector<bool> callback;      // LPSTR_TEXTCALLBACK by sub-item
    int image = 0;
    LPARAM param = 0;
    // LVIS_ bits, with the number of the state image in the bits of LVIS_STATEIMAGEMASK. Image 2
    // is a checked box and image 1 the unchecked one that a click sets.
    UINT state = 0;
    int indent = 0;
};

struct LvColumn {
    int fmt = LVCFMT_LEFT;
    int width = 50;
    std::wstring text;
    int subItem = 0;
    int image = 0;
};

// State of a list view in either of two storage modes. Ordinarily the rows live in `items`; with
// LVS_OWNERDATA there is just a count and a sparse map of states, while texts come from the
// parent. Count, StateOf, StoreState and ParamOf hide the difference, and code that touches
// `items` directly has to rule out owner data first.
struct ListViewData : ControlBase {
    std::vector<LvItem> items;
    std::vector<LvColumn> columns;
    int virtualCount = 0;              // LVS_OWNERDATA
    // Holds nonzero states and nothing else, so a list of a million rows with three selected costs
    // three entries.
    std::map<int, UINT> virtualStates; // LVS_OWNERDATA
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE, that is 0 to 2. Rows are drawn with
    // the small list, and the state list supplies the width reserved for the check box.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    DWORD exStyle = 0;
    HWND header = nullptr;
    HWND editor = nullptr;
    int editItem = -1;
    // The anchor of a Shift selection, or -1. Insertion, deletion and sorting adjust it so that it
    // stays on the same item.
    int selectionMark = -1;
    int hot = -1;
    // Index of the first row shown; vertical positions are worked out from it in whole rows.
    int top = 0;
    // Zero unless the parent measured the rows of an owner-drawn list; RowHeight works out the
    // height when it is zero.
    UINT itemHeight = 0;
    COLORREF bk = 0x00FFFFFF, text = 0, textBk = 0x00FFFFFF;
    UINT callbackMask = 0;
    // A value of -1 is a press that started on no row or on a check box. It cannot turn into a
    // drag, but its release still sends NM_CLICK.
    int pressedItem = -2; // -2: no press in progress
    POINT pressedAt{0, 0};
    // A plain press on a row of a multiple selection keeps the others selected until the
    // button goes up without a drag, so that the whole selection can be dragged.
    int deferredSingle = -1;
    InnerScrollBar bar;
};

bool OwnerData(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & LVS_OWNERDATA) != 0;
}

int Count(HWND hwnd, const ListViewData& d)
{
    return OwnerData(hwnd) ? d.virtualCount : static_cast<int>(d.items.size());
}

// The index must already be in range: without owner data it goes into the vector unchecked. For
// owner data, a missing entry means state 0.
UINT StateOf(HWND hwnd, const ListViewData& d, int i)
{
    if (OwnerData(hwnd)) {
        auto it = d.virtualStates.find(i);
        return it == d.virtualStates.end() ? 0 : it->second;
    }
    return d.items[static_cast<size_t>(i)].state;
}

// Writes the state without telling the parent or repainting; both are up to the caller. A zero
// state removes the map entry, which keeps the map small.
void StoreState(HWND hwnd, ListViewData& d, int i, UINT state)
{
    if (OwnerData(hwnd)) {
        if (state)
            d.virtualStates[i] = state;
        else
            d.virtualStates.erase(i);
    } else {
        d.items[static_cast<size_t>(i)].state = state;
    }
}

LPARAM ParamOf(HWND hwnd, const ListViewData& d, int i)
{
    return OwnerData(hwnd) ? 0 : d.items[static_cast<size_t>(i)].param;
}

// LVN_ITEMCHANGING (nonzero blocks), the change, LVN_ITEMCHANGED; false when blocked.
bool ChangeState(HWND hwnd, ListViewData& d, int i, UINT state, UINT mask, POINT at = POINT{-1, -1})
{
    const UINT old = StateOf(hwnd, d, i);
    // Bits outside the mask keep their old value. A row that is focused and selected (1 | 2 = 3),
    // given state 0 with mask LVIS_SELECTED, ends up as 1 and stays focused.
    const UINT now = (old & ~mask) | (state & mask);
    // Setting what is already set counts as success and sends nothing, so callers may repeat a
    // change without raising extra notifications.
    if (now == old)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.ptAction = at;
    nm.lParam = ParamOf(hwnd, d, i);
    if (NotifyParent(hwnd, nm.hdr, LVN_ITEMCHANGING))
        return false;
    // The parent may have removed rows while it handled LVN_ITEMCHANGING, and StoreState does not
    // check the index.
    if (i >= Count(hwnd, d))
        return false;
    StoreState(hwnd, d, i, now);
    InvalidateRect(hwnd, nullptr, FALSE);
    NMLISTVIEW done = nm;
    NotifyParent(hwnd, done.hdr, LVN_ITEMCHANGED);
    return true;
}

// Selects the owner-data items from to to (inclusive) as one change: the parent, which
// holds the data, hears one LVN_ODSTATECHANGED instead of an LVN_ITEMCHANGED per item.
void SelectOwnerDataRange(HWND hwnd, ListViewData& d, int from, int to)
{
    // Rows already selected are left alone, and a range that was fully selected causes neither a
    // repaint nor a notification. No LVN_ITEMCHANGING is sent on this path, so the parent cannot
    // refuse single rows.
    bool changed = false;
    for (int k = from; k <= to; ++k)
        if (const UINT old = StateOf(hwnd, d, k); !(old & LVIS_SELECTED)) {
            StoreState(hwnd, d, k, old | LVIS_SELECTED);
            changed = true;
        }
    if (!changed)
        return;
    // The notification names the whole range from `from` to `to`, including rows that were
    // selected before.
    InvalidateRect(hwnd, nullptr, FALSE);
    NMLVODSTATECHANGE nm{};
    nm.iFrom = from;
    nm.iTo = to;
    nm.uNewState = LVIS_SELECTED;
    nm.uOldState = 0;
    NotifyParent(hwnd, nm.hdr, LVN_ODSTATECHANGED);
}

// Sets a state on item i (or every item for -1); exclusive states (focus, and selection in
// single-selection views) leave the other items first, so their notifications come first.
bool SetItemState(HWND hwnd, ListViewData& d, int i, UINT state, UINT mask, POINT at = POINT{-1, -1})
{
    const int n = Count(hwnd, d);
    if (i == -1) {
        bool all = true;
        // The focus bit is masked out, because at most one row may hold the focus. The call stands
        // to the left of `&& all` on purpose: a refusal by one row is remembered, yet the rows
        // after it are still changed.
        for (int k = 0; k < n; ++k)
            all = ChangeState(hwnd, d, k, state, mask & ~static_cast<UINT>(LVIS_FOCUSED), at) && all;
        return all;
    }
    if (i < 0 || i >= n)
        return false;
    // Collects the bits that just one row may hold. In a single-selection view, moving from row 3
    // to row 5 with both bits set first clears them on row 3 and then sets them on row 5.
    UINT exclusive = 0;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        exclusive |= LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (GetWindowLongW(hwnd, GWL_STYLE) & LVS_SINGLESEL))
        exclusive |= LVIS_SELECTED;
    if (exclusive)
        for (int k = 0; k < n; ++k)
            if (k != i && (StateOf(hwnd, d, k) & exclusive))
                ChangeState(hwnd, d, k, 0, exclusive, at);
    // The row selected here becomes the anchor that a later Shift click extends from. Giving a row
    // the focus alone does not move it.
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED))
        d.selectionMark = i;
    return ChangeState(hwnd, d, i, state, mask, at);
}

// Height taken by the header at the top of the client area, or 0 when the view shows none. Row
// positions, hit tests, page size and the scroll bar all start from this value.
int HeaderBand(HWND hwnd, const ListViewData& d)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    return (style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER) && d.header ? HeaderHeight() : 0;
}

// The measured height if there is one, otherwise a text line plus 2 pixels or the small image's
// height, whichever is larger. HitTest, PerPage and LVM_SCROLL divide by it, so it must stay above
// zero.
int RowHeight(const ListViewData& d)
{
    int cx = 0, cy = 0;
    if (d.images[LVSIL_SMALL])
        ImageList_GetIconSize(d.images[LVSIL_SMALL], &cx, &cy);
    return d.itemHeight ? static_cast<int>(d.itemHeight) : std::max(LineHeight() + 2, cy);
}

// Sum of the widths before `column`. For widths 100, 60 and 40, column 2 starts at 160, and
// passing 3, the number of columns, gives the full width of 200.
int ColumnLeft(const ListViewData& d, int column)
{
    int x = 0;
    for (int c = 0; c < column && c < static_cast<int>(d.columns.size()); ++c)
        x += d.columns[static_cast<size_t>(c)].width;
    return x;
}

// Rows above the top get positions above the band, and rows past the window get ones below it;
// nothing is clipped here. With a 24 pixel band, rows 18 high and top 10, item 12 covers y 60 to
// 78. Without columns the row takes the client width.
RECT ItemBounds(HWND hwnd, const ListViewData& d, int i)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int y = HeaderBand(hwnd, d) + (i - d.top) * RowHeight(d);
    const int width = d.columns.empty() ? client.right : ColumnLeft(d, static_cast<int>(d.columns.size()));
    return RECT{0, y, width, y + RowHeight(d)};
}

// A sub-item of 0, or one that names no column, gives the first column's cell. With no columns at
// all it is the whole row.
RECT SubItemBounds(HWND hwnd, const ListViewData& d, int i, int sub)
{
    RECT r = ItemBounds(hwnd, d, i);
    if (sub > 0 && sub < static_cast<int>(d.columns.size())) {
        r.left = ColumnLeft(d, sub);
        r.right = r.left + d.columns[static_cast<size_t>(sub)].width;
    } else if (!d.columns.empty()) {
        r.right = d.columns[0].width;
    }
    return r;
}

// Room reserved at the left of column 0 for the check box: nothing without LVS_EX_CHECKBOXES, else
// the state image's width or 16. Hit testing, the editor's position and drawing share it, so they
// agree on where the label starts.
int StateIconWidth(const ListViewData& d)
{
    if (!(d.exStyle & LVS_EX_CHECKBOXES))
        return 0;
    int cx = 16, cy = 16;
    if (d.images[LVSIL_STATE])
        ImageList_GetIconSize(d.images[LVSIL_STATE], &cx, &cy);
    return cx;
}

// Returns the row under the point or -1, in which case `flags` is LVHT_NOWHERE. A point in row and
// column gives the sub-item, and column 0 is split further into the check box area and the label.
int HitTest(HWND hwnd, const ListViewData& d, POINT pt, UINT& flags, int& sub)
{
    flags = LVHT_NOWHERE;
    sub = 0;
    const int band = HeaderBand(hwnd, d);
    if (pt.y < band)
        return -1;
    // With a 24 pixel band, rows 18 high and top 10, y 65 gives 10 + 41 / 18 = 12. The test above
    // keeps points in the header from rounding toward the first row.
    const int i = d.top + (pt.y - band) / RowHeight(d);
    if (i < 0 || i >= Count(hwnd, d))
        return -1;
    const RECT r = ItemBounds(hwnd, d, i);
    // Beyond the last column there is no row, except with LVS_EX_FULLROWSELECT, where the space to
    // the right still belongs to it. The sub-item then stays 0.
    if (pt.x < r.left || pt.x >= r.right) {
        if (!(d.exStyle & LVS_EX_FULLROWSELECT) || pt.x < 0)
            return -1;
    }
    for (int c = 0; c < static_cast<int>(d.columns.size()); ++c)
        if (pt.x >= ColumnLeft(d, c) && pt.x < ColumnLeft(d, c + 1))
            sub = c;
    const int stateWidth = StateIconWidth(d);
    if (sub == 0 && pt.x < stateWidth)
        flags = LVHT_ONITEMSTATEICON;
    else
        flags = LVHT_ONITEMLABEL;
    return i;
}

// The text of a sub-item, asking the parent with LVN_GETDISPINFO for callback texts.
std::wstring ItemText(HWND hwnd, ListViewData& d, int i, int sub)
{
    // Owner data has no stored text, so each of its cells counts as a callback. A sub-item beyond
    // the item's vectors is an ordinary empty text and the parent is not asked.
    const bool callback = OwnerData(hwnd) ||
                          (static_cast<size_t>(sub) < d.items[static_cast<size_t>(i)].callback.size() &&
                           d.items[static_cast<size_t>(i)].callback[static_cast<size_t>(sub)]);
    if (!callback) {
        const auto& texts = d.items[static_cast<size_t>(i)].texts;
        return static_cast<size_t>(sub) < texts.size() ? texts[static_cast<size_t>(sub)] : std::wstring();
    }
    // The parent may fill this buffer or point pszText at text of its own, so the result is read
    // through info.item.pszText and not from the buffer directly.
    wchar_t buffer[1024] = {0};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = i;
    info.item.iSubItem = sub;
    info.item.pszText = buffer;
    info.item.cchTextMax = 1024;
    info.item.lParam = ParamOf(hwnd, d, i);
    NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOW);
    if (!info.item.pszText)
        return {};
    const wchar_t* p = info.item.pszText;
    size_t n = 0;
    // Reading stops after 1023 characters, so longer text is cut and a buffer filled without a
    // terminator is not overrun.
    while (n < 1023 && p[n])
        ++n;
    return std::wstring(p, n);
}

// For stored items, with both indexes checked by the caller. Writing sub-item 3 of an item that
// has one text grows both vectors to four entries, and those in between are empty ordinary texts.
void SetItemText(ListViewData& d, int i, int sub, LPCWSTR text)
{
    LvItem& item = d.items[static_cast<size_t>(i)];
    const size_t need = static_cast<size_t>(sub) + 1;
    if (item.texts.size() < need) {
        item.texts.resize(need);
        item.callback.resize(need, false);
    }
    item.callback[static_cast<size_t>(sub)] = text == LPSTR_TEXTCALLBACKW;
    item.texts[static_cast<size_t>(sub)] = text && text != LPSTR_TEXTCALLBACKW ? text : L"";
}

// The image of an item; for I_IMAGECALLBACK the parent is asked with LVN_GETDISPINFO, and
// the state bits it supplies with the image (overlay, cut) go to `state`.
int ItemImage(HWND hwnd, ListViewData& d, int i, UINT* stateBits = nullptr, UINT* stateMask = nullptr)
{
    // Owner-data rows are drawn without an image and the parent is not asked for one.
    if (OwnerData(hwnd))
        return -1;
    const int image = d.items[static_cast<size_t>(i)].image;
    if (image != I_IMAGECALLBACK)
        return image;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = i;
    info.item.iImage = I_IMAGECALLBACK;
    info.item.lParam = ParamOf(hwnd, d, i);
    NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOW);
    // State bits count just when the parent set LVIF_STATE in its reply; otherwise the caller's
    // bits and mask keep the zeros they started with.
    if (stateBits && stateMask && (info.item.mask & LVIF_STATE)) {
        *stateBits = info.item.state & info.item.stateMask;
        *stateMask = info.item.stateMask;
    }
    return info.item.iImage;
}

// Fills the fields named in the mask. Text and callback images are fetched from the parent during
// the call. For owner data, text and state are the fields answered.
BOOL GetItem(HWND hwnd, ListViewData& d, LVITEMW& out)
{
    if (out.iItem < 0 || out.iItem >= Count(hwnd, d))
        return FALSE;
    if (out.mask & LVIF_TEXT)
        CopyText(ItemText(hwnd, d, out.iItem, out.iSubItem), out.pszText, out.cchTextMax);
    if (OwnerData(hwnd)) {
        if (out.mask & LVIF_STATE)
            out.state = StateOf(hwnd, d, out.iItem) & out.stateMask;
        return TRUE;
    }
    UINT suppliedBits = 0, suppliedMask = 0;
    if (out.mask & LVIF_IMAGE)
        out.iImage = ItemImage(hwnd, d, out.iItem, &suppliedBits, &suppliedMask);
    // Taken after the text and image requests: a parent that inserts items while answering can
    // move the vector's storage, and an earlier reference would then dangle.
    const LvItem& item = d.items[static_cast<size_t>(out.iItem)];
    if (out.mask & LVIF_PARAM)
        out.lParam = item.param;
    // Bits supplied with a callback image replace the stored ones within their mask. A selected
    // row (2) whose parent supplies LVIS_CUT (4) reads as 6. The supplied bits come into play when
    // the image is asked for in the same call.
    if (out.mask & LVIF_STATE)
        out.state = ((item.state & ~suppliedMask) | suppliedBits) & out.stateMask;
    if (out.mask & LVIF_INDENT)
        out.iIndent = item.indent;
    return TRUE;
}

BOOL SetItem(HWND hwnd, ListViewData& d, const LVITEMW& in)
{
    if (in.iItem < 0 || in.iItem >= Count(hwnd, d))
        return FALSE;
    // With owner data the state is the one thing kept here; a request for other fields succeeds
    // without storing them.
    if (OwnerData(hwnd)) {
        if (in.mask & LVIF_STATE)
            return SetItemState(hwnd, d, in.iItem, in.state, in.stateMask);
        return TRUE;
    }
    // Sub-item 0 is valid even in a view without columns. With three columns, 0 to 2 are accepted.
    if (in.iSubItem < 0 || (in.iSubItem > 0 && in.iSubItem >= static_cast<int>(std::max<size_t>(d.columns.size(), 1))))
        return FALSE;
    LvItem& item = d.items[static_cast<size_t>(in.iItem)];
    if (in.mask & LVIF_TEXT)
        SetItemText(d, in.iItem, in.iSubItem, in.pszText);
    // Image, param and indent belong to the row as a whole, so a request for another sub-item does
    // not touch them.
    if (in.iSubItem == 0) {
        if (in.mask & LVIF_IMAGE)
            item.image = in.iImage;
        if (in.mask & LVIF_PARAM)
            item.param = in.lParam;
        if (in.mask & LVIF_INDENT)
            item.indent = in.iIndent;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // The state comes last because it notifies the parent, which may then alter the list; the
    // reference to the item is not used after that.
    if ((in.mask & LVIF_STATE) && in.iSubItem == 0)
        return SetItemState(hwnd, d, in.iItem, in.state, in.stateMask);
    return TRUE;
}

// Adds a row and returns the index it really got, which differs from the requested one when the
// index is clamped or the view sorts. Rows are inserted through sub-item 0; other sub-items and
// owner data give -1.
int InsertItem(HWND hwnd, ListViewData& d, const LVITEMW& in)
{
    if (OwnerData(hwnd) || in.iSubItem != 0)
        return -1;
    LvItem item;
    if (in.mask & LVIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & LVIF_PARAM)
        item.param = in.lParam;
    if (in.mask & LVIF_INDENT)
        item.indent = in.iIndent;
    size_t at = std::min(static_cast<size_t>(std::max(in.iItem, 0)), d.items.size());
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // A sorting view ignores the requested index and looks for the place by text. Equal texts go
    // after the existing ones: adding "b" to "a", "b", "c" in ascending order gives index 2. The
    // search assumes that the rows are already in order.
    if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (in.mask & LVIF_TEXT) && in.pszText != LPSTR_TEXTCALLBACKW) {
        const std::wstring text = in.pszText ? in.pszText : L"";
        at = 0;
        while (at < d.items.size()) {
            const std::wstring other = d.items[at].texts.empty() ? std::wstring() : d.items[at].texts[0];
            const int cmp = CompareNoCase(text, other);
            if ((style & LVS_SORTASCENDING) ? cmp < 0 : cmp > 0)
                break;
            ++at;
        }
    }
    d.items.insert(d.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (in.mask & LVIF_TEXT)
        SetItemText(d, static_cast<int>(at), 0, in.pszText);
    // The anchor moves along with its row: a mark at 3 becomes 4 when a row is inserted at 2.
    if (d.selectionMark >= static_cast<int>(at))
        ++d.selectionMark;
    // The initial state is stored directly, so a new row that starts selected sends no
    // LVN_ITEMCHANGING or LVN_ITEMCHANGED.
    if (in.mask & LVIF_STATE)
        d.items[at].state = in.state & in.stateMask;
    NMLISTVIEW nm{};
    nm.iItem = static_cast<int>(at);
    nm.lParam = d.items[at].param;
    // Sent once the row is complete, so that the parent can query it by index while handling the
    // message.
    NotifyParent(hwnd, nm.hdr, LVN_INSERTITEM);
    InvalidateRect(hwnd, nullptr, FALSE);
    return static_cast<int>(at);
}

// Completion callback of the label editor. The text is stored when the edit was accepted and the
// parent answers nonzero; an owner-data parent has to keep the new text itself.
void EndEdit(HWND hwnd, ListViewData& d, bool accepted, const std::wstring& text)
{
    const int i = d.editItem;
    // Cleared before the parent is told, so that LVM_GETEDITCONTROL reports no editor and a new
    // edit started in the handler is not wiped out afterwards.
    d.editItem = -1;
    d.editor = nullptr;
    if (i < 0 || i >= Count(hwnd, d))
        return;
    // pszText is writable and the parent may correct the text in place; what is stored below is
    // this copy, with such corrections.
    std::wstring copy = text;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = i;
    // A null text tells the parent that the edit was cancelled.
    info.item.pszText = accepted ? copy.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(copy.size() + 1);
    info.item.lParam = ParamOf(hwnd, d, i);
    // The count is read again after the notification, because the row may have been deleted by its
    // handler.
    if (NotifyParent(hwnd, info.hdr, LVN_ENDLABELEDITW) && accepted && !OwnerData(hwnd) && i < Count(hwnd, d))
        SetItemText(d, i, 0, copy.c_str());
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Starts editing a row's label and returns the editor, or null when the row does not exist or the
// parent refuses. The caller passes shared ownership so that the data outlives the notifications
// sent here.
HWND EditLabel(HWND hwnd, std::shared_ptr<ListViewData> dp, int i)
{
    ListViewData& d = *dp;
    // Ends an earlier edit as accepted before the new row is checked, since its EndEdit
    // notification may change the number of rows.
    if (d.editor)
        EndLabelEdit(d.editor, true);
    if (i < 0 || i >= Count(hwnd, d))
        return nullptr;
    // The editor exists while the parent decides, as LVM_GETEDITCONTROL promises it; a
    // refused edit drops it without an end notification.
    RECT r = SubItemBounds(hwnd, d, i, 0);
    r.left += StateIconWidth(d);
    // Set before the editor starts: StartLabelEdit moves the focus, and the completion callback
    // needs this index if the edit ends early.
    d.editItem = i;
    // The editor's callback must not keep the view's data alive. Once the view is gone, the lock
    // fails and the callback does nothing.
    std::weak_ptr<ListViewData> weak = dp;
    d.editor = StartLabelEdit(hwnd, r, ItemText(hwnd, d, i, 0), [hwnd, weak](bool ok, const std::wstring& text) {
        if (auto live = weak.lock())
            EndEdit(hwnd, *live, ok, text);
    });
    if (!d.editor) {
        d.editItem = -1;
        return nullptr;
    }
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = i;
    info.item.lParam = ParamOf(hwnd, d, i);
    if (NotifyParent(hwnd, info.hdr, LVN_BEGINLABELEDITW)) {
        // The fields are cleared before the window is destroyed, so that messages sent in between
        // find no edit in progress. The focus then returns to the view, since the editor had taken
        // it.
        HWND editor = d.editor;
        d.editor = nullptr;
        d.editItem = -1;
        DropLabelEdit(editor);
        SetFocus(hwnd);
        return nullptr;
    }
    // Read from the data again rather than from a saved handle: if the parent ended the edit
    // during LVN_BEGINLABELEDITW, EndEdit has cleared it and the result is null.
    return d.editor;
}

void NotifyItemActivate(HWND hwnd, UINT code, int i, int sub, POINT pt)
{
    NMITEMACTIVATE nm{};
    nm.iItem = i;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    // The modifier flags are those of NMITEMACTIVATE, 4 for Shift and 2 for Control, so both
    // together give 6.
    nm.uKeyFlags = (GetKeyState(VK_SHIFT) < 0 ? 4u : 0u) | (GetKeyState(VK_CONTROL) < 0 ? 2u : 0u);
    NotifyParent(hwnd, nm.hdr, code);
}

// The rows that fit below the header.
int PerPage(HWND hwnd, const ListViewData& d)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // Counts whole rows: 200 pixels with a 24 pixel band and rows 18 high hold 9. The minimum of 1
    // keeps paging and scrolling possible in a window lower than one row.
    return std::max(1, (static_cast<int>(client.bottom) - HeaderBand(hwnd, d)) / RowHeight(d));
}

int SelectedRows(HWND hwnd, const ListViewData& d)
{
    int n = 0;
    for (int i = 0; i < Count(hwnd, d); ++i)
        n += (StateOf(hwnd, d, i) & LVIS_SELECTED) ? 1 : 0;
    return n;
}

bool ListBarShown(HWND hwnd, const ListViewData& d)
{
    return Count(hwnd, d) > PerPage(hwnd, d);
}

ScrollState ListViewScroll(HWND hwnd, const ListViewData& d)
{
    // The range runs to the last row's index with PerPage as the page, as Windows scroll bars
    // expect. For 100 rows and 9 per page the highest position is 99 - 9 + 1 = 91, which is also
    // the limit in ScrollListViewTo.
    return ScrollState{0, std::max(0, Count(hwnd, d) - 1), PerPage(hwnd, d), d.top};
}

// The scroll bar's place: the client area below the header, along its right edge.
RECT ListBarArea(HWND hwnd, const ListViewData& d)
{
    RECT client;
    GetClientRect(hwnd, &client);
    client.top = HeaderBand(hwnd, d);
    return client;
}

void ScrollListViewTo(HWND hwnd, ListViewData& d, int top)
{
    // Stops where the last page is full. When all rows fit, the limit is 0 and the list cannot
    // scroll.
    top = std::clamp(top, 0, std::max(0, Count(hwnd, d) - PerPage(hwnd, d)));
    if (top == d.top)
        return;
    d.top = top;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// One sub-item's text in its column's alignment; column 0 carries the check box and image.
void DrawSubItem(HWND hwnd, ListViewData& d, HDC dc, int i, int sub, const RECT& cell, COLORREF ink, bool enabled)
{
    RECT r{cell.left + 4, cell.top, cell.right - 4, cell.bottom};
    const int cy = (cell.top + cell.bottom) / 2;
    if (sub == 0) {
        if (d.exStyle & LVS_EX_CHECKBOXES) {
            // The box is made to fit the row with a margin of one pixel above and below, however
            // large the usual mark is.
            const int mark = std::min(static_cast<int>(cell.bottom - cell.top) - 2, MarkSize(dc));
            const RECT box{cell.left + 2, cy - mark / 2, cell.left + 2 + mark, cy - mark / 2 + mark};
            const bool checked = (StateOf(hwnd, d, i) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2u);
            DrawCheckMark(dc, box, checked ? BST_CHECKED : BST_UNCHECKED, enabled, false);
            // Moves the text clear of the box: with a state width of 16 it starts at 18 instead of
            // 4. The value is not relative to the cell, which works because column 0 starts at x
            // 0.
            r.left = std::max(r.left, static_cast<LONG>(StateIconWidth(d) + 2));
        }
        if (HIMAGELIST images = d.images[LVSIL_SMALL]) {
            int cx = 0, cyImage = 0;
            ImageList_GetIconSize(images, &cx, &cyImage);
            const int image = ItemImage(hwnd, d, i);
            if (image >= 0)
                ImageList_Draw(images, image, dc, r.left - 2, cy - cyImage / 2, ILD_NORMAL);
            // The space is taken even if this row has no image, so that the labels of all rows
            // line up.
            r.left += cx + 2;
        }
    }
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Column 0 stays left-aligned whatever its format says, because its check box and image stand
    // at the left.
    if (sub > 0 && static_cast<size_t>(sub) < d.columns.size()) {
        const int fmt = d.columns[static_cast<size_t>(sub)].fmt & LVCFMT_JUSTIFYMASK;
        format |= fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    }
    DrawLabel(dc, ItemText(hwnd, d, i, sub), r, format, enabled, ink);
}

// Rows from the top shown: the selection in the highlight colours (the label, or the whole
// row with LVS_EX_FULLROWSELECT), the focused item outlined while the view has the focus.
// Only the rows that show are asked for (text callbacks, custom draw), whatever the count.
void DrawItems(HWND hwnd, ListViewData& d, HDC dc, LRESULT pre, const RECT& area)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool ownerDraw = (style & LVS_OWNERDRAWFIXED) != 0;
    const bool focused = GetFocus() == hwnd, enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    const int columns = report ? std::max<int>(1, static_cast<int>(d.columns.size())) : 1;
    // CLR_NONE and CLR_DEFAULT are markers, not colours that can be drawn, so the system's window
    // text colour stands in for them.
    const COLORREF ink = d.text == CLR_NONE || d.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : d.text;
    for (int i = d.top; i < Count(hwnd, d); ++i) {
        RECT r = ItemBounds(hwnd, d, i);
        // Ends the loop at the first row below the visible area. A row that is partly visible is
        // still drawn, and the clip region cuts it off.
        if (r.top >= area.bottom)
            break;
        if (!report)
            r.right = area.right;
        const UINT state = StateOf(hwnd, d, i);
        if (ownerDraw) {
            DrawOwnerItem(hwnd, 102 /* ODT_LISTVIEW */, static_cast<UINT>(i), ODA_DRAWENTIRE,
                          ((state & LVIS_SELECTED) ? ODS_SELECTED : 0) | (focused && (state & LVIS_FOCUSED) ? ODS_FOCUS : 0),
                          dc, r, static_cast<ULONG_PTR>(ParamOf(hwnd, d, i)));
            continue;
        }
        NMLVCUSTOMDRAW item{};
        item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        item.nmcd.hdc = dc;
        item.nmcd.rc = r;
        item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
        item.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        item.nmcd.lItemlParam = ParamOf(hwnd, d, i);
        // The parent may change these two colours in its answer; the code below reads them back
        // from the same structure.
        item.clrText = d.text;
        item.clrTextBk = d.textBk;
        LRESULT itemResult = 0;
        // Rows are announced one by one just when the parent asked for it in the pre-paint stage.
        // Otherwise the answer stays 0 and each row is painted in the default way.
        if (pre & CDRF_NOTIFYITEMDRAW)
            itemResult = NotifyParent(hwnd, item.nmcd.hdr, NM_CUSTOMDRAW);
        if (!(itemResult & CDRF_SKIPDEFAULT)) {
            // A drop target shows in the focused highlight whatever holds the focus, so the
            // row under a drag is seen.
            const bool dropTarget = (state & LVIS_DROPHILITED) != 0;
            // Without the focus the selection is hidden, unless LVS_SHOWSELALWAYS is set, when it
            // shows in the face colour.
            const bool selected = dropTarget || ((state & LVIS_SELECTED) && (focused || (style & LVS_SHOWSELALWAYS)));
            const bool strong = focused || dropTarget;
            const COLORREF band = strong ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
            const bool hot = i == d.hot && (d.exStyle & LVS_EX_ONECLICKACTIVATE);
            const COLORREF ownInk = hot ? GetSysColor(COLOR_HOTLIGHT)
                                    : item.clrText == CLR_NONE || item.clrText == CLR_DEFAULT ? ink
                                                                                              : item.clrText;
            // A text background is filled here just when the parent gave this row a colour other
            // than the view's own, and the highlight takes precedence over it.
            if (!selected && item.clrTextBk != CLR_NONE && item.clrTextBk != CLR_DEFAULT && item.clrTextBk != d.textBk)
                FillSolid(dc, r, item.clrTextBk);
            if (selected) {
                RECT lit = (d.exStyle & LVS_EX_FULLROWSELECT) || !report ? r : SubItemBounds(hwnd, d, i, 0);
                // Outside report view the highlight hugs the label instead of filling the row:
                // text 60 pixels wide without check boxes gives 60 + 8 + 20 = 88, cut at the
                // drawing area's edge.
                if (!report)
                    lit.right = std::min<LONG>(lit.left + TextWidth(dc, ItemText(hwnd, d, i, 0)) + 8 +
                                                   StateIconWidth(d) + 20,
                                               area.right);
                FillSolid(dc, lit, band);
            }
            for (int c = 0; c < columns; ++c) {
                RECT cell = report ? SubItemBounds(hwnd, d, i, c) : r;
                if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
                    NMLVCUSTOMDRAW sub = item;
                    sub.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    sub.nmcd.rc = cell;
                    sub.iSubItem = c;
                    // The parent has drawn this cell itself; the cells after it are still handled
                    // normally.
                    if (NotifyParent(hwnd, sub.nmcd.hdr, NM_CUSTOMDRAW) & CDRF_SKIPDEFAULT)
                        continue;
                }
                // The highlight text colour applies just where the highlight was filled: in column
                // 0, or across the row with LVS_EX_FULLROWSELECT.
                const bool lit = selected && (c == 0 || (d.exStyle & LVS_EX_FULLROWSELECT));
                DrawSubItem(hwnd, d, dc, i, c, cell, lit ? (strong ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ownInk) : ownInk,
                            enabled);
            }
            if (d.exStyle & LVS_EX_GRIDLINES)
                FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_3DLIGHT));
            if (focused && (state & LVIS_FOCUSED))
                DrawFocus(dc, (d.exStyle & LVS_EX_FULLROWSELECT) || !report ? r : SubItemBounds(hwnd, d, i, 0));
        }
        // Reached for skipped rows too, so a parent that draws a row itself can still ask for the
        // post-paint stage.
        if (itemResult & CDRF_NOTIFYPOSTPAINT) {
            NMLVCUSTOMDRAW post = item;
            post.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            NotifyParent(hwnd, post.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    // Vertical grid lines are drawn once after the rows and continue below the last one. Each
    // takes the last pixel of its column, x 99 for a first column 100 wide.
    if (report && (d.exStyle & LVS_EX_GRIDLINES))
        for (int c = 1; c <= static_cast<int>(d.columns.size()); ++c) {
            const int x = ColumnLeft(d, c) - 1;
            FillSolid(dc, RECT{x, HeaderBand(hwnd, d), x + 1, area.bottom}, GetSysColor(COLOR_3DLIGHT));
        }
}

// Paints the whole view in order: the parent's pre-paint stage, the background, the rows within a
// clip region, the scroll bar, and the post-paint stage if asked for. The pre-paint answer is
// handed to DrawItems, which needs it to decide about notifications per row.
void CustomDraw(HWND hwnd, ListViewData& d, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    const LRESULT pre = NotifyParent(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(d.font));
    const bool bar = ListBarShown(hwnd, d);
    RECT area = client;
    if (bar)
        area.right = d.bar.Rect(ListBarArea(hwnd, d)).left;
    if (!(pre & CDRF_SKIPDEFAULT)) {
        // Through the window procedure, so that a subclass may paint its own background.
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // Keeps a partly visible row out of the header band and off the scroll bar. SelectClipRgn
        // works with a copy, so the region can be deleted here, and the clip is lifted before the
        // bar, which lies outside it, is drawn.
        const HRGN clip = CreateRectRgn(area.left, HeaderBand(hwnd, d), area.right, area.bottom);
        SelectClipRgn(dc, clip);
        DrawItems(hwnd, d, dc, pre, area);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        if (bar)
            DrawScrollBar(dc, d.bar.Rect(ListBarArea(hwnd, d)), true, ListViewScroll(hwnd, d),
                          IsWindowEnabled(hwnd) != FALSE);
    }
    SelectObject(dc, oldFont);
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW post{};
        post.nmcd.dwDrawStage = CDDS_POSTPAINT;
        post.nmcd.hdc = dc;
        post.nmcd.rc = client;
        NotifyParent(hwnd, post.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// Fits the header to the client width. Views that show no header keep the window, hidden and with
// zero height, so switching to report view later just needs another layout.
void LayoutHeader(HWND hwnd, ListViewData& d)
{
    if (!d.header)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool shown = (style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER);
    SetWindowPos(d.header, nullptr, 0, 0, client.right, shown ? HeaderHeight() : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Changes the fields named in the mask. LVCF_SUBITEM is not read here; the sub-item number is set
// when the column is inserted.
void ApplyColumn(LvColumn& c, const LVCOLUMNW& in)
{
    if (in.mask & LVCF_FMT)
        c.fmt = in.fmt;
    if (in.mask & LVCF_WIDTH)
        c.width = in.cx;
    if (in.mask & LVCF_TEXT)
        c.text = in.pszText ? in.pszText : L"";
    if (in.mask & LVCF_IMAGE)
        c.image = in.iImage;
}

// The header shows the column's width, text and alignment.
void HeaderFromColumn(HWND header, UINT message, size_t index, LvColumn& c)
{
    // Sends either HDM_INSERTITEMW or HDM_SETITEMW with the same data. The column is passed as
    // non-const because HDITEMW wants a writable text pointer.
    if (!header)
        return;
    HDITEMW hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    hd.cxy = c.width;
    hd.pszText = c.text.data();
    // The justification bits of LVCFMT_ and HDF_ have the same values, so they carry over
    // unchanged.
    hd.fmt = (c.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    SendMessageW(header, message, index, reinterpret_cast<LPARAM>(&hd));
}

// Sorts with the application's comparison, which gets each item's param or, for LVM_SORTITEMSEX,
// its index before the sort. Selection and focus move with the rows, since their state is stored
// in them. Owner-data rows are ordered by the parent, so nothing is done for them.
void SortItems(HWND hwnd, ListViewData& d, PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex)
{
    if (!compare || OwnerData(hwnd))
        return;
    // The comparison sees the items as they stood before the sort; the items themselves
    // are then permuted in place, each moved once along its cycle.
    const size_t n = d.items.size();
    std::vector<LPARAM> keys(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = byIndex ? static_cast<LPARAM>(i) : d.items[i].param;
        order[i] = i;
    }
    // Rows that compare equal keep their order. The comparison must be consistent, as
    // std::stable_sort requires.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(keys[a], keys[b], sortParam) < 0; });
    // Finds where the anchor's row goes: with a mark of 2 and order {2, 0, 1} the new mark is 0.
    // Done before the loop below, which overwrites `order`.
    int mark = -1;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<int>(order[i]) == d.selectionMark)
            mark = static_cast<int>(i);
    // order[i] names the item that goes to place i; a place whose order is n is done.
    for (size_t start = 0; start < n; ++start) {
        if (order[start] == n || order[start] == start)
            continue;
        LvItem held = std::move(d.items[start]);
        size_t at = start;
        // For order {2, 0, 1}, item 0 is held, item 2 moves to place 0 and item 1 to place 2; then
        // place 1, whose source is the held item, receives it. Each finished place is marked with
        // n so that the outer loop passes over it.
        while (order[at] != start) {
            const size_t from = order[at];
            d.items[at] = std::move(d.items[from]);
            order[at] = n;
            at = from;
        }
        d.items[at] = std::move(held);
        order[at] = n;
    }
    d.selectionMark = mark;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Handles the LVM_ messages, the header's notifications, input and painting. Work that notifies
// the parent can come back in here before it finishes, which is why counts and indexes are often
// read again after a notification.
LRESULT ListViewProc(HWND hwnd, ListViewData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(hwnd, &client);
        // Created in every view mode, so that columns have a header to go to; LayoutHeader decides
        // whether it shows. Its notifications arrive in WM_NOTIFY below.
        d.header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, client.right,
                                   HeaderHeight(), hwnd, nullptr, nullptr, nullptr);
        LayoutHeader(hwnd, d);
        if (style & LVS_OWNERDRAWFIXED)
            if (HWND parent = GetParent(hwnd)) {
                // The row height of an owner-drawn list is asked for once, at creation. The
                // structure starts with the default height, which stands if the parent does not
                // answer.
                MEASUREITEMSTRUCT mis{102, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0,
                                      static_cast<UINT>(LineHeight() + 2), 0};
                SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
                d.itemHeight = mis.itemHeight;
            }
        return 0;
    }
    case WM_SIZE:
    case WM_STYLECHANGED:
        LayoutHeader(hwnd, d);
        break;
    case WM_GETDLGCODE:
        // Enter and Tab are not claimed, so inside a dialog they keep their usual meaning.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        const COLORREF back = d.bk == CLR_NONE || d.bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : d.bk;
        // Leaves out the header band, which the header window paints. Returning 1 tells the sender
        // that the background has been erased.
        FillSolid(reinterpret_cast<HDC>(wParam), RECT{client.left, HeaderBand(hwnd, d), client.right, client.bottom}, back);
        return 1;
    }
    case LVM_GETITEMCOUNT:
        return Count(hwnd, d);
    case LVM_SETITEMCOUNT:
        if (OwnerData(hwnd)) {
            d.virtualCount = std::max(0, static_cast<int>(wParam));
            // Drops the states of rows that no longer exist, so that they do not come back
            // selected when the count grows again.
            for (auto it = d.virtualStates.begin(); it != d.virtualStates.end();)
                it = it->first >= d.virtualCount ? d.virtualStates.erase(it) : std::next(it);
        } else {
            // Only a sizing hint: a count beyond what a list can hold reserves nothing.
            if (wParam <= (WPARAM(1) << 24))
                d.items.reserve(wParam);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in ? InsertItem(hwnd, d, *in) : -1;
    }
    case LVM_DELETEITEM: {
        if (index < 0 || index >= Count(hwnd, d) || OwnerData(hwnd))
            return FALSE;
        NMLISTVIEW nm{};
        nm.iItem = static_cast<int>(index);
        nm.lParam = d.items[static_cast<size_t>(index)].param;
        // Sent while the row still exists, so that the parent can read it and free what its param
        // refers to. The index is checked again afterwards.
        NotifyParent(hwnd, nm.hdr, LVN_DELETEITEM);
        if (index >= static_cast<intptr_t>(d.items.size()))
            return FALSE;
        d.items.erase(d.items.begin() + index);
        // The anchor is lost with its own row and moves down by one when a row above it goes.
        if (d.selectionMark == static_cast<int>(index))
            d.selectionMark = -1;
        else if (d.selectionMark > static_cast<int>(index))
            --d.selectionMark;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW all{};
        all.iItem = -1;
        // A nonzero answer means that the parent wants no LVN_DELETEITEM for the single rows.
        const bool quiet = NotifyParent(hwnd, all.hdr, LVN_DELETEALLITEMS) != 0;
        if (!quiet && !OwnerData(hwnd))
            for (size_t i = 0; i < d.items.size(); ++i) {
                NMLISTVIEW nm{};
                nm.iItem = static_cast<int>(i);
                nm.lParam = d.items[i].param;
                NotifyParent(hwnd, nm.hdr, LVN_DELETEITEM);
            }
        d.items.clear();
        d.virtualCount = 0;
        d.virtualStates.clear();
        d.selectionMark = -1;
        d.top = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        return out ? GetItem(hwnd, d, *out) : FALSE;
    }
    case LVM_SETITEMW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in ? SetItem(hwnd, d, *in) : FALSE;
    }
    case LVM_GETITEMTEXTW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        if (!out || index < 0 || index >= Count(hwnd, d))
            return 0;
        return CopyText(ItemText(hwnd, d, static_cast<int>(index), out->iSubItem), out->pszText, out->cchTextMax);
    }
    case LVM_SETITEMTEXTW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in || index < 0 || index >= Count(hwnd, d) || OwnerData(hwnd) || in->iSubItem < 0 ||
            (in->iSubItem > 0 && in->iSubItem >= static_cast<int>(std::max<size_t>(d.columns.size(), 1))))
            return FALSE;
        SetItemText(d, static_cast<int>(index), in->iSubItem, in->pszText);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        // An index of -1 addresses all rows.
        return in ? SetItemState(hwnd, d, static_cast<int>(index), in->state, in->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE:
        return index >= 0 && index < Count(hwnd, d) ? StateOf(hwnd, d, static_cast<int>(index)) & static_cast<UINT>(lParam)
                                                    : 0;
    case LVM_GETSELECTEDCOUNT:
        return SelectedRows(hwnd, d);
    case LVM_GETNEXTITEM: {
        const UINT flags = LOWORD(lParam);
        // A row has to carry all the requested states to match, and with none requested the next
        // row matches. The search starts beside the given index, so -1 begins at row 0, and
        // LVNI_ABOVE goes upward instead.
        const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
        const int n = Count(hwnd, d);
        if (flags & LVNI_ABOVE) {
            for (int i = static_cast<int>(index) - 1; i >= 0; --i)
                if ((StateOf(hwnd, d, i) & want) == want)
                    return i;
            return -1;
        }
        for (int i = static_cast<int>(index) + 1; i < n; ++i)
            if ((StateOf(hwnd, d, i) & want) == want)
                return i;
        return -1;
    }
    case LVM_GETSELECTIONMARK:
        return d.selectionMark;
    case LVM_SETSELECTIONMARK: {
        const int old = d.selectionMark;
        d.selectionMark = static_cast<int>(lParam);
        return old;
    }
    case LVM_INSERTCOLUMNW: {
        const auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!in)
            return -1;
        LvColumn col;
        ApplyColumn(col, *in);
        const size_t at = std::min(static_cast<size_t>(std::max<intptr_t>(index, 0)), d.columns.size());
        // Without LVCF_SUBITEM the number is the column's position at insertion.
        col.subItem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : static_cast<int>(at);
        d.columns.insert(d.columns.begin() + static_cast<std::ptrdiff_t>(at), col);
        HeaderFromColumn(d.header, HDM_INSERTITEMW, at, d.columns[at]);
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN:
        if (index < 0 || static_cast<size_t>(index) >= d.columns.size())
            return FALSE;
        d.columns.erase(d.columns.begin() + index);
        // The column's text leaves each row as well, so that the texts of later columns move down
        // together with them. Rows with fewer texts have nothing to remove.
        for (LvItem& item : d.items)
            if (static_cast<size_t>(index) < item.texts.size()) {
                item.texts.erase(item.texts.begin() + index);
                item.callback.erase(item.callback.begin() + index);
            }
        if (d.header)
            SendMessageW(d.header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW: {
        auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (!col || index < 0 || static_cast<size_t>(index) >= d.columns.size())
            return FALSE;
        LvColumn& c = d.columns[static_cast<size_t>(index)];
        if (message == LVM_GETCOLUMNW) {
            if (col->mask & LVCF_FMT)
                col->fmt = c.fmt;
            if (col->mask & LVCF_WIDTH)
                col->cx = c.width;
            if (col->mask & LVCF_TEXT)
                CopyText(c.text, col->pszText, col->cchTextMax);
            if (col->mask & LVCF_SUBITEM)
                col->iSubItem = c.subItem;
            if (col->mask & LVCF_IMAGE)
                col->iImage = c.image;
            return TRUE;
        }
        ApplyColumn(c, *col);
        // Passes width, text and alignment on after any change, so that the header does not drift
        // from the column data.
        HeaderFromColumn(d.header, HDM_SETITEMW, static_cast<size_t>(index), c);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && static_cast<size_t>(index) < d.columns.size() ? d.columns[static_cast<size_t>(index)].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (index < 0 || static_cast<size_t>(index) >= d.columns.size())
            return FALSE;
        // The low word is sign-extended because the two automatic widths are negative: -1 arrives
        // as 0xFFFF.
        int width = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
            // An estimate from the longest text and the dialog base unit: 10 characters at 8
            // pixels give 10 * 8 + 12 = 92. It reads the text of each row, which for callback
            // texts means one request to the parent per row.
            const int charWidth = std::max(1, static_cast<int>(LOWORD(GetDialogBaseUnits())));
            size_t longest = width == LVSCW_AUTOSIZE_USEHEADER ? d.columns[static_cast<size_t>(index)].text.size() : 0;
            for (int i = 0; i < Count(hwnd, d); ++i)
                longest = std::max(longest, ItemText(hwnd, d, i, static_cast<int>(index)).size());
            width = static_cast<int>(longest) * charWidth + 12;
        }
        if (d.header) {
            // The header's parent may refuse the width (HDN_ITEMCHANGING); the column
            // then keeps its own.
            HDITEMW hd{};
            hd.mask = HDI_WIDTH;
            hd.cxy = width;
            if (!SendMessageW(d.header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd)))
                return FALSE;
        }
        d.columns[static_cast<size_t>(index)].width = width;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(d.header);
    case LVM_SETIMAGELIST: {
        // wParam is unsigned, so this one test keeps the index within the three-element array.
        if (wParam > LVSIL_STATE)
            return 0;
        HIMAGELIST old = d.images[wParam];
        d.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        if (wParam == LVSIL_STATE && lParam)
            d.exStyle |= 0; // a state list gives check boxes only with LVS_EX_CHECKBOXES
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(d.images[wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = d.exStyle;
        // A mask of 0 replaces the whole style. Otherwise just the masked bits change: 0x20 with
        // mask 0x4 and value 0x4 becomes 0x24.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        d.exStyle = (d.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d.exStyle;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= Count(hwnd, d))
            return FALSE;
        // On entry `left` carries the LVIR_ code, so it has to be read before the rectangle is
        // overwritten.
        const int code = r->left;
        *r = ItemBounds(hwnd, d, static_cast<int>(index));
        if (code == LVIR_LABEL || code == LVIR_SELECTBOUNDS) {
            r->left += StateIconWidth(d);
            if (!d.columns.empty() && code == LVIR_LABEL)
                r->right = d.columns[0].width;
        } else if (code == LVIR_ICON) {
            r->left += StateIconWidth(d);
            r->right = r->left;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On entry `top` carries the sub-item number, which must be 0 or name an existing column.
        if (!r || index < 0 || index >= Count(hwnd, d) || r->top < 0 ||
            (r->top > 0 && r->top >= static_cast<int>(d.columns.size())))
            return FALSE;
        *r = r->top == 0 ? ItemBounds(hwnd, d, static_cast<int>(index)) : SubItemBounds(hwnd, d, static_cast<int>(index), r->top);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        UINT flags = 0;
        int sub = 0;
        info->iItem = HitTest(hwnd, d, info->pt, flags, sub);
        info->flags = flags;
        // Plain LVM_HITTEST reports sub-item 0 whatever column was hit.
        info->iSubItem = message == LVM_SUBITEMHITTEST ? sub : 0;
        return info->iItem;
    }
    case LVM_FINDITEMW: {
        const auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
        if (!find)
            return -1;
        const int n = Count(hwnd, d);
        // The search begins after the given index, so -1 starts at row 0. With LVFI_WRAP it goes
        // round once and tries the starting row last: from 3 in a list of 5 the order is 4, 0, 1,
        // 2, 3.
        const int start = static_cast<int>(index) + 1;
        for (int k = 0; k < n; ++k) {
            const int i = start + k;
            if (i >= n && !(find->flags & LVFI_WRAP))
                break;
            const int at = i % n;
            if (find->flags & LVFI_PARAM) {
                if (ParamOf(hwnd, d, at) == find->lParam)
                    return at;
            } else if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) {
                const std::wstring text = ItemText(hwnd, d, at, 0), want = find->psz ? find->psz : L"";
                if ((find->flags & LVFI_PARTIAL) ? StartsWithNoCase(text, want) : EqualsNoCase(text, want))
                    return at;
            }
        }
        return -1;
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
        SortItems(hwnd, d, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), message == LVM_SORTITEMSEX);
        return TRUE;
    case LVM_ENSUREVISIBLE: {
        if (index < 0 || index >= Count(hwnd, d))
            return FALSE;
        RECT client;
        GetClientRect(hwnd, &client);
        const int perPage = std::max(1, (client.bottom - HeaderBand(hwnd, d)) / RowHeight(d));
        // Scrolls as little as possible. A row above becomes the top one, and a row below becomes
        // the last whole one: row 20 with 9 per page gives top 12, if the list is long enough.
        if (index < d.top)
            ScrollListViewTo(hwnd, d, static_cast<int>(index));
        else if (index >= d.top + perPage)
            ScrollListViewTo(hwnd, d, static_cast<int>(index) - perPage + 1);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return d.top;
    case LVM_GETCOUNTPERPAGE: {
        RECT client;
        GetClientRect(hwnd, &client);
        // Unlike PerPage this may be 0, when not even one row fits.
        return std::max(0, (client.bottom - HeaderBand(hwnd, d)) / RowHeight(d));
    }
    case LVM_SCROLL: {
        const int dy = static_cast<int>(lParam);
        // The distance is in pixels and is cut to whole rows: 40 pixels with rows 18 high scroll
        // by 2, and less than one row does not scroll.
        d.top = std::clamp(d.top + dy / RowHeight(d), 0, std::max(0, Count(hwnd, d) - 1));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_SETBKCOLOR:
        d.bk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETBKCOLOR:
        return d.bk;
    case LVM_SETTEXTCOLOR:
        d.text = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        d.textBk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_SETCALLBACKMASK:
        d.callbackMask = static_cast<UINT>(wParam);
        return TRUE;
    case LVM_SETHOTITEM: {
        const int old = d.hot;
        d.hot = static_cast<int>(index);
        return old;
    }
    case LVM_GETHOTITEM:
        return d.hot;
    case LVM_GETCOLUMNORDERARRAY:
        // The display order is held by the header alone, so both order messages are passed on to
        // it.
        return d.header ? SendMessageW(d.header, HDM_GETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_SETCOLUMNORDERARRAY:
        return d.header ? SendMessageW(d.header, HDM_SETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(d.editor);
    case LVM_EDITLABELW:
        // A negative index cancels the edit in progress, and EndEdit then reports a null text.
        if (index < 0) {
            if (d.editor)
                EndLabelEdit(d.editor, false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(EditLabel(hwnd, ControlData<ListViewData>(hwnd), static_cast<int>(index)));
    case LVM_GETSTRINGWIDTHW: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        return text ? static_cast<LRESULT>(std::wcslen(text)) * std::max(1, static_cast<int>(LOWORD(GetDialogBaseUnits())))
                    : 0;
    }
    case WM_NOTIFY: {
        // The header's clicks become column clicks of the list view.
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->hwndFrom == d.header && d.header) {
            auto* hn = reinterpret_cast<NMHEADERW*>(lParam);
            // With LVS_NOSORTHEADER a click is not turned into LVN_COLUMNCLICK and goes on to the
            // parent like the other header notifications.
            if (nm->code == HDN_ITEMCLICKW && !(style & LVS_NOSORTHEADER)) {
                NMLISTVIEW lv{};
                lv.iItem = -1;
                lv.iSubItem = hn->iItem;
                NotifyParent(hwnd, lv.hdr, LVN_COLUMNCLICK);
                return 0;
            }
            // The route by which a divider drag reaches the list: the header has already changed
            // its item, and the column takes over the new width.
            if (nm->code == HDN_ITEMCHANGEDW && hn->pitem && (hn->pitem->mask & HDI_WIDTH) && hn->iItem >= 0 &&
                static_cast<size_t>(hn->iItem) < d.columns.size()) {
                d.columns[static_cast<size_t>(hn->iItem)].width = hn->pitem->cxy;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // Other header notifications go on to the list view's parent unchanged.
            HWND parent = GetParent(hwnd);
            // The parent's answer goes back to the header, so the parent can refuse a change with
            // HDN_ITEMCHANGINGW.
            return parent ? SendMessageW(parent, WM_NOTIFY, wParam, lParam) : 0;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // Three rows per wheel notch: a delta of -120 raises the top by 3. The division comes
        // first, so a delta smaller than a notch does nothing.
        ScrollListViewTo(hwnd, d, d.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_MOUSEMOVE: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        d.bar.Drag(ListBarArea(hwnd, d), ListViewScroll(hwnd, d), pt, [&](int top) { ScrollListViewTo(hwnd, d, top); });
        // A press on a row that moves beyond the drag distance starts dragging that row.
        if (d.pressedItem >= 0 && (wParam & MK_LBUTTON) && GetCapture() == hwnd &&
            (std::abs(pt.x - d.pressedAt.x) > GetSystemMetrics(SM_CXDRAG) ||
             std::abs(pt.y - d.pressedAt.y) > GetSystemMetrics(SM_CYDRAG))) {
            const int item = d.pressedItem;
            // The press is forgotten before the parent hears of the drag, because it may run a
            // whole drag loop inside the notification. The button-up that follows then neither
            // reduces the selection nor counts as a click.
            d.pressedItem = -2;
            d.deferredSingle = -1;
            NMLISTVIEW nm{};
            nm.iItem = item;
            nm.ptAction = d.pressedAt;
            NotifyParent(hwnd, nm.hdr, LVN_BEGINDRAG);
            return 0;
        }
        // One-click lists track the item under the pointer: it is drawn hot and shows the hand.
        if (d.exStyle & LVS_EX_ONECLICKACTIVATE) {
            UINT flags = 0;
            int sub = 0;
            const int i = HitTest(hwnd, d, pt, flags, sub);
            if (i != d.hot) {
                d.hot = i;
                InvalidateRect(hwnd, nullptr, FALSE);
                // A leave request is used up once WM_MOUSELEAVE has been sent, so it is made again
                // whenever the hot row changes.
                TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&leave);
            }
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        if ((d.exStyle & LVS_EX_ONECLICKACTIVATE) && d.hot >= 0) {
            d.hot = -1;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_SETCURSOR:
        if ((d.exStyle & LVS_EX_ONECLICKACTIVATE) && d.hot >= 0 && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_CAPTURECHANGED:
        d.bar.grab = -1;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Comes first because taking the focus from an open label editor accepts its text, and
        // that should be settled before the press is matched to a row.
        SetFocus(hwnd);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (message == WM_LBUTTONDOWN && ListBarShown(hwnd, d) &&
            d.bar.Press(hwnd, ListBarArea(hwnd, d), ListViewScroll(hwnd, d), pt,
                        [&](int top) { ScrollListViewTo(hwnd, d, top); }))
            return 0;
        UINT flags = 0;
        int sub = 0;
        const int i = HitTest(hwnd, d, pt, flags, sub);
        if (message == WM_LBUTTONDOWN && i >= 0 && (flags & LVHT_ONITEMSTATEICON) && (d.exStyle & LVS_EX_CHECKBOXES)) {
            const UINT checked = (StateOf(hwnd, d, i) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2u);
            // Switches between state images 1 and 2. A click on the box leaves selection and focus
            // as they are.
            ChangeState(hwnd, d, i, INDEXTOSTATEIMAGEMASK(checked ? 1u : 2u), LVIS_STATEIMAGEMASK, pt);
            d.pressedItem = -1;
            return 0;
        }
        const bool single = (style & LVS_SINGLESEL) != 0;
        if (i < 0) {
            // A plain press on empty space clears the selection; with Control or Shift held it is
            // kept.
            if (!(wParam & (MK_CONTROL | MK_SHIFT)))
                SetItemState(hwnd, d, -1, 0, LVIS_SELECTED, pt);
        } else if ((wParam & MK_CONTROL) && !single) {
            const bool selected = (StateOf(hwnd, d, i) & LVIS_SELECTED) != 0;
            // Control toggles the row without touching the other selected ones, and moves the
            // focus to it either way.
            SetItemState(hwnd, d, i, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, pt);
        } else if ((wParam & MK_SHIFT) && !single && d.selectionMark >= 0) {
            // The range runs from the anchor in either direction: a mark at 7 and a press on 3
            // select rows 3 to 7. Rows outside it are deselected first.
            const int from = std::min(d.selectionMark, i), to = std::max(d.selectionMark, i);
            const int mark = d.selectionMark;
            for (int k = 0; k < Count(hwnd, d); ++k)
                if (k < from || k > to)
                    ChangeState(hwnd, d, k, 0, LVIS_SELECTED, pt);
            if (OwnerData(hwnd))
                SelectOwnerDataRange(hwnd, d, from, to);
            else
                for (int k = from; k <= to; ++k)
                    ChangeState(hwnd, d, k, LVIS_SELECTED, LVIS_SELECTED, pt);
            // Just the focus is set here, since the range already includes the row.
            SetItemState(hwnd, d, i, LVIS_FOCUSED, LVIS_FOCUSED, pt);
            // The anchor is put back in case a notification handler moved it, so that a further
            // Shift click extends from the same row.
            d.selectionMark = mark;
        } else if (message == WM_LBUTTONDOWN && !single && (StateOf(hwnd, d, i) & LVIS_SELECTED) &&
                   SelectedRows(hwnd, d) > 1) {
            SetItemState(hwnd, d, i, LVIS_FOCUSED, LVIS_FOCUSED, pt);
            d.deferredSingle = i;
        } else {
            // The others lose their selection first, then the item is selected and focused.
            for (int k = 0; k < Count(hwnd, d); ++k)
                if (k != i && (StateOf(hwnd, d, k) & LVIS_SELECTED))
                    ChangeState(hwnd, d, k, 0, LVIS_SELECTED, pt);
            SetItemState(hwnd, d, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, pt);
        }
        d.pressedItem = i;
        d.pressedAt = pt;
        if (message == WM_RBUTTONDOWN)
            NotifyItemActivate(hwnd, NM_RCLICK, i, sub, pt);
        else
            SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (d.bar.Release(hwnd))
            return 0;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        int sub = 0;
        const int i = HitTest(hwnd, d, pt, flags, sub);
        // The two differ once a drag has begun, because WM_MOUSEMOVE resets both. Then the
        // selection stays as it was dragged.
        if (d.deferredSingle >= 0 && d.deferredSingle == d.pressedItem) {
            // No drag came of the press: the row alone stays selected.
            const int only = d.deferredSingle;
            for (int k = 0; k < Count(hwnd, d); ++k)
                if (k != only && (StateOf(hwnd, d, k) & LVIS_SELECTED))
                    ChangeState(hwnd, d, k, 0, LVIS_SELECTED, pt);
            SetItemState(hwnd, d, only, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, pt);
        }
        d.deferredSingle = -1;
        if (d.pressedItem != -2) {
            // NM_CLICK reports the row under the release point, or -1 for none. One-click
            // activation also requires that the press was on the same row.
            NotifyItemActivate(hwnd, NM_CLICK, i, sub, pt);
            if (i >= 0 && i == d.pressedItem && (d.exStyle & LVS_EX_ONECLICKACTIVATE))
                NotifyItemActivate(hwnd, LVN_ITEMACTIVATE, i, sub, pt);
        }
        d.pressedItem = -2;
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        int sub = 0;
        const int i = HitTest(hwnd, d, pt, flags, sub);
        NotifyItemActivate(hwnd, NM_DBLCLK, i, sub, pt);
        if (i >= 0)
            NotifyItemActivate(hwnd, LVN_ITEMACTIVATE, i, sub, pt);
        return 0;
    }
    case WM_KEYDOWN: {
        // The parent hears of the key first, and the rows are counted after that, since it may
        // have changed the list.
        NotifyKeyDown(hwnd, wParam, LVN_KEYDOWN);
        const int n = Count(hwnd, d);
        if (n == 0)
            return 0;
        int focus = -1;
        for (int k = 0; k < n; ++k)
            if (StateOf(hwnd, d, k) & LVIS_FOCUSED)
                focus = k;
        int next = focus;
        if (!NavigateKey(wParam, focus, n, next)) {
            if (wParam == VK_SPACE && focus >= 0 && (d.exStyle & LVS_EX_CHECKBOXES)) {
                // Space toggles the check box of the focused row in the same way as a click on the
                // box.
                const bool checked = (StateOf(hwnd, d, focus) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2u);
                ChangeState(hwnd, d, focus, INDEXTOSTATEIMAGEMASK(checked ? 1u : 2u), LVIS_STATEIMAGEMASK);
            } else if (wParam == VK_RETURN) {
                NMHDR nm{};
                NotifyParent(hwnd, nm, NM_RETURN);
                if (focus >= 0)
                    NotifyItemActivate(hwnd, LVN_ITEMACTIVATE, focus, 0, POINT{-1, -1});
            } else if (wParam == VK_F2 && (style & LVS_EDITLABELS) && focus >= 0) {
                EditLabel(hwnd, ControlData<ListViewData>(hwnd), focus);
            }
            return 0;
        }
        if (next == focus)
            return 0;
        // Moving by key makes a single selection, whatever keys are held with it: the others are
        // deselected first, then the new row takes selection and focus.
        for (int k = 0; k < n; ++k)
            if (k != next && (StateOf(hwnd, d, k) & LVIS_SELECTED))
                ChangeState(hwnd, d, k, 0, LVIS_SELECTED);
        SetItemState(hwnd, d, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(next), FALSE);
        return 0;
    }
    case WM_SETFOCUS: {
        // The highlight colours and the focus outline depend on who has the focus, so the rows
        // must be drawn again.
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nm{};
        NotifyParent(hwnd, nm, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nm{};
        NotifyParent(hwnd, nm, NM_KILLFOCUS);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        CustomDraw(hwnd, d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The messages listed here change what is drawn, and several of them, such as LVM_SETBKCOLOR and
// LVM_SETTEXTCOLOR, do not invalidate the window in ListViewProc themselves.
LRESULT CALLBACK_ListView(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlDataRedrawn<ListViewData>(
        hwnd, message, wParam, lParam, ListViewProc,
        {LVM_SETBKCOLOR, LVM_SETIMAGELIST, LVM_DELETEITEM, LVM_DELETEALLITEMS, LVM_DELETECOLUMN, LVM_SETCOLUMNWIDTH,
         LVM_SETTEXTCOLOR, LVM_SETTEXTBKCOLOR, LVM_SETEXTENDEDLISTVIEWSTYLE, LVM_SETCOLUMNORDERARRAY, LVM_SETCOLUMNW,
         LVM_INSERTCOLUMNW, LVM_SETITEMTEXTW, LVM_SETITEMW, LVM_SETITEMSTATE, WM_SIZE, WM_SETFONT, WM_ENABLE});
}

} // namespace

namespace hvn::win::detail {

// Both classes are registered together because a list view creates a WC_HEADERW child while it
// handles WM_CREATE.
void RegisterListViewControls()
{
    RegisterControlClass(WC_HEADERW, CALLBACK_Header);
    RegisterControlClass(WC_LISTVIEWW, CALLBACK_ListView);
}

} // namespace hvn::win::detail
