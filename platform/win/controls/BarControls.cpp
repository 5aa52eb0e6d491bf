// The toolbar, tooltip, up-down, progress, trackbar, hot key and status bar controls, and
// the common controls library's entry points.
#include <algorithm>
#include <atomic>
#include <cwchar>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"

using namespace hvn::win::detail;

namespace {

// ---------------------------------------------------------------- toolbar

struct ToolButton {
    TBBUTTON button{};
    // The caption is held as a copy of its own, filled by InsertButtons or TB_SETBUTTONINFOW.
    // Painting and TBIF_TEXT read this string, not button.iString.
    std::wstring text;
};

// State of one toolbar. The fields pressed, hot and tipButton are positions in buttons, with -1
// for none, while tools holds command ids. A position can go out of date when buttons are inserted
// or deleted, which is why WM_LBUTTONUP checks the range before it uses pressed.
struct ToolbarData : ControlBase {
    std::vector<ToolButton> buttons;
    SIZE buttonSize{23, 22};
    SIZE bitmapSize{16, 15};
    HIMAGELIST images = nullptr, hotImages = nullptr, disabledImages = nullptr;
    HWND tooltips = nullptr;
    // Set by the TB_SETPARENT case. While it is null, commands and notifications go to GetParent
    // instead, as ToolbarOwner decides.
    HWND owner = nullptr;
    DWORD exStyle = 0;
    int pressed = -1;
    int hot = -1;
    // Running total of the images announced through TB_ADDBITMAP. Its value before an addition is
    // the index of the first new image, which that message returns.
    int bitmaps = 0;
    // The tooltip the bar made itself (TBSTYLE_TOOLTIPS), the button ids it holds tools for,
    // the button the pointer rests on while the hover delay runs and where it rests.
    bool ownTooltips = false;
    std::vector<int> tools;
    // The tools no longer match the buttons: set by every message that may move, add,
    // remove or hide one, cleared by the next sync.
    bool toolsStale = true;
    int tipButton = -1;
    LPARAM tipAt = 0;
};

// The space between a button's edge, its image and its caption.
constexpr int kToolbarPad = 3;

HWND ToolbarOwner(HWND hwnd, const ToolbarData& d)
{
    return d.owner ? d.owner : GetParent(hwnd);
}

// Buttons run in rows; a row ends after a button with TBSTATE_WRAP, and a separator that
// ends one leaves its width as a gap before the next. A wrapped separator that stands alone
// in its row (a column of buttons, each wrapped) is a gap of its width across the column.
RECT ButtonRect(const ToolbarData& d, int i)
{
    // The layout is not stored: each call walks the buttons from the start, keeping the pen
    // position in x and y. With the default 23 by 22 size, a button, a separator with iBitmap 0
    // and another button give {0,0,23,22}, {23,0,31,22} and {31,0,54,22}. Any change to this walk
    // moves hit testing, painting and the tooltip rectangles together, since they all ask here.
    int x = 0, y = 0;
    for (int k = 0; k < static_cast<int>(d.buttons.size()); ++k) {
        const TBBUTTON& b = d.buttons[static_cast<size_t>(k)].button;
        // A hidden button takes no room and has an empty rectangle, so PtInRect never finds it. It
        // is skipped before the wrap test, so its TBSTATE_WRAP does not end a row either.
        if (b.fsState & TBSTATE_HIDDEN) {
            if (k == i)
                return RECT{0, 0, 0, 0};
            continue;
        }
        const bool separator = (b.fsStyle & BTNS_SEP) != 0;
        // For a separator iBitmap is a width in pixels and not an image index; zero or less falls
        // back to 8.
        const int w = separator ? (b.iBitmap > 0 ? b.iBitmap : 8) : d.buttonSize.cx;
        // Needs x == 0, so it applies only to a separator that begins its row. With 22 pixel
        // buttons each wrapped, a button at y 0 is followed by a separator at y 22 to 30 and the
        // next button starts at y 30.
        if (separator && x == 0 && (b.fsState & TBSTATE_WRAP)) {
            if (k == i)
                return RECT{0, y, d.buttonSize.cx, y + w};
            y += w;
            continue;
        }
        if (k == i)
            return RECT{x, y, x + w, y + d.buttonSize.cy};
        x += w;
        if (b.fsState & TBSTATE_WRAP) {
            x = 0;
            // An ordinary wrapped button moves y down by the button height, 22 by default. A
            // separator of width 8 that ends a row moves it by 22 + 8 = 30.
            y += d.buttonSize.cy + (separator ? w : 0);
        }
    }
    // Reached for an index outside the list; the empty rectangle contains no point.
    return RECT{0, 0, 0, 0};
}

// Gives the index of a button, or a negative number for anything that cannot be clicked: -1 - i on
// separator i and -1 - count off every button. With five buttons, a hit on separator 2 gives -3
// and a miss gives -6. Callers in this control only test the sign, while TB_HITTEST passes the
// number on as it is.
int ToolbarHit(const ToolbarData& d, POINT pt)
{
    for (int i = 0; i < static_cast<int>(d.buttons.size()); ++i) {
        const RECT r = ButtonRect(d, i);
        if (PtInRect(&r, pt))
            return (d.buttons[static_cast<size_t>(i)].button.fsStyle & BTNS_SEP) ? -1 - i : i;
    }
    return -1 - static_cast<int>(d.buttons.size());
}

// Separators are left out because their idCommand need not name a command. When two buttons share
// an id the first one wins, and -1 means that no button has it.
int IndexOfCommand(const ToolbarData& d, int id)
{
    for (size_t i = 0; i < d.buttons.size(); ++i)
        if (d.buttons[i].button.idCommand == id && !(d.buttons[i].button.fsStyle & BTNS_SEP))
            return static_cast<int>(i);
    return -1;
}

void InsertButtons(ToolbarData& d, size_t at, const TBBUTTON* buttons, size_t count)
{
    // A position past the end becomes an append, so the iterator arithmetic below stays within the
    // vector.
    at = std::min(at, d.buttons.size());
    for (size_t i = 0; i < count; ++i) {
        ToolButton b;
        b.button = buttons[i];
        // iString: a string pointer when it is not a small index.
        if ((b.button.iString >> 16) != 0 && b.button.iString != -1)
            b.text = reinterpret_cast<const wchar_t*>(b.button.iString);
        // Adding i keeps the caller's order: two buttons inserted at 3 land at 3 and 4, and the
        // button that was at 3 moves to 5.
        d.buttons.insert(d.buttons.begin() + static_cast<std::ptrdiff_t>(at + i), b);
    }
}

// Completes a click on button i: the check state changes first, then the owner gets WM_COMMAND, so
// a handler that asks TB_ISBUTTONCHECKED sees the new state. The send comes last because the
// handler may add or delete buttons, after which the reference b may no longer be valid.
void ClickToolButton(HWND hwnd, ToolbarData& d, int i)
{
    TBBUTTON& b = d.buttons[static_cast<size_t>(i)].button;
    // BTNS_CHECKGROUP combines the check and group bits, so the whole mask is compared. Testing
    // for any of its bits would also catch a plain BTNS_CHECK button.
    if ((b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
        // One of the neighbouring group buttons is checked at a time.
        size_t first = static_cast<size_t>(i), last = static_cast<size_t>(i);
        // The group is the unbroken run of check-group buttons around i; a separator or any other
        // style ends it. If buttons 2 to 4 form the run and 3 is clicked, all three are cleared
        // and then 3 is checked.
        while (first > 0 && (d.buttons[first - 1].button.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
            --first;
        while (last + 1 < d.buttons.size() && (d.buttons[last + 1].button.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
            ++last;
        for (size_t k = first; k <= last; ++k)
            d.buttons[k].button.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
        // Set and not toggled: clicking the button that is already checked leaves it checked, so a
        // click never leaves the group without a choice.
        b.fsState |= TBSTATE_CHECKED;
    } else if (b.fsStyle & BTNS_CHECK) {
        b.fsState ^= TBSTATE_CHECKED;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    if (HWND owner = ToolbarOwner(hwnd, d))
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.idCommand), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// The timer that counts how long the pointer rests on a button; the length is the tooltip
// control's initial delay.
constexpr UINT_PTR kTipTimer = 0x7154;

// Messages that leave every button where it is (the rest may move one).
bool KeepsButtons(UINT message)
{
    // The list names the messages that cannot alter what ButtonRect reads: button order, size,
    // style, separator width and the hidden and wrap states. An unlisted message merely costs one
    // more sync at the next mouse move, whereas a layout-changing message added here would leave
    // the tooltip with old rectangles.
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_TIMER:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
    case WM_NOTIFY:
    case WM_GETDLGCODE:
    case WM_CAPTURECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case TB_BUTTONCOUNT:
    case TB_GETBUTTON:
    case TB_GETBUTTONINFOW:
    case TB_GETBUTTONSIZE:
    case TB_GETEXTENDEDSTYLE:
    case TB_GETHOTITEM:
    case TB_GETIMAGELIST:
    case TB_GETITEMRECT:
    case TB_GETRECT:
    case TB_GETSTATE:
    case TB_GETSTYLE:
    case TB_GETTOOLTIPS:
    case TB_HITTEST:
    case TB_COMMANDTOINDEX:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONPRESSED:
    case TB_SETHOTITEM:
    // These four write only the enabled, checked, pressed or indeterminate bit, which the layout
    // ignores. TB_HIDEBUTTON and TB_SETSTATE can change the hidden or wrap bit, so they fall to
    // the default.
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_INDETERMINATE:
        return true;
    default:
        return false;
    }
}

// The bar's own tooltip, made on first use, with a tool for every shown button (its
// command id, its rectangle, the text asked for when it shows).
HWND SyncTooltipTools(HWND hwnd, ToolbarData& d)
{
    // Created only when TBSTYLE_TOOLTIPS is set and no control was supplied through
    // TB_SETTOOLTIPS. The bar is its owner window, and ownTooltips records that the bar must
    // destroy it.
    if (!d.tooltips && (GetWindowLongW(hwnd, GWL_STYLE) & TBSTYLE_TOOLTIPS)) {
        d.tooltips = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                     hwnd, nullptr, nullptr, nullptr);
        d.ownTooltips = d.tooltips != nullptr;
    }
    if (!d.tooltips)
        return nullptr;
    // TrackTip calls this on each mouse move, so the work below is done only after a message that
    // may have changed the buttons.
    if (!d.toolsStale)
        return d.tooltips;
    d.toolsStale = false;
    std::vector<int> now;
    // Builds the set of ids wanted now and compares it with the ids sent last time. New ids are
    // added, known ones only get a new rectangle, and ids that vanished are deleted afterwards.
    for (size_t i = 0; i < d.buttons.size(); ++i) {
        const TBBUTTON& b = d.buttons[i].button;
        if (b.fsStyle & BTNS_SEP)
            continue;
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = hwnd;
        // The command id is the tool's key along with hwnd. The tooltip returns it as idFrom when
        // it asks for text, which is how the owner learns which button is meant.
        info.uId = static_cast<UINT_PTR>(b.idCommand);
        // A hidden button still gets a tool, but with the empty rectangle ButtonRect gives it, so
        // the pointer cannot hit it. Showing the button again then only needs TTM_NEWTOOLRECTW.
        info.rect = ButtonRect(d, static_cast<int>(i));
        info.lpszText = LPSTR_TEXTCALLBACKW;
        if (std::find(d.tools.begin(), d.tools.end(), b.idCommand) != d.tools.end())
            SendMessageW(d.tooltips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
        else
            SendMessageW(d.tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        now.push_back(b.idCommand);
    }
    // Deletion is limited to ids that are really gone, because the tooltip's TTM_DELTOOLW hides
    // whatever tip is showing.
    for (int id : d.tools)
        if (std::find(now.begin(), now.end(), id) == now.end()) {
            TOOLINFOW gone{};
            gone.cbSize = sizeof gone;
            gone.hwnd = hwnd;
            gone.uId = static_cast<UINT_PTR>(id);
            SendMessageW(d.tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&gone));
        }
    d.tools = std::move(now);
    return d.tooltips;
}

// Wraps a mouse message in the MSG that TTM_RELAYEVENT takes. The message is built on the stack,
// which is enough because SendMessageW returns only after the tooltip has handled it.
void RelayToTooltip(HWND hwnd, ToolbarData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!d.tooltips || !IsWindow(d.tooltips))
        return;
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendMessageW(d.tooltips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// The pointer over the bar: a tip shows once it has rested on a button for the delay; with a
// tip showing, another button's tip follows at once and a move off every button hides it.
void TrackTip(HWND hwnd, ToolbarData& d, WPARAM wParam, LPARAM lParam)
{
    if (!SyncTooltipTools(hwnd, d))
        return;
    // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it yields, so it is renewed on each
    // move.
    TRACKMOUSEEVENT leave{};
    leave.cbSize = sizeof leave;
    leave.dwFlags = TME_LEAVE;
    leave.hwndTrack = hwnd;
    TrackMouseEvent(&leave);
    const int button = ToolbarHit(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Separators and misses both come back negative from ToolbarHit and are folded into -1 here.
    const int over = button >= 0 && (d.buttons[static_cast<size_t>(button)].button.fsState & TBSTATE_HIDDEN) == 0 ? button
                                                                                                                   : -1;
    // No delay applies in either case: off the buttons the relayed move makes the tooltip hide,
    // and with a tip showing it switches to the new tool. The pending timer is stopped first, or
    // it would relay an old position later.
    if (over < 0 || IsWindowVisible(d.tooltips)) {
        KillTimer(hwnd, kTipTimer);
        d.tipButton = over;
        RelayToTooltip(hwnd, d, WM_MOUSEMOVE, wParam, lParam);
        return;
    }
    // The position is refreshed on each move, so the tip appears where the pointer ended up and
    // not where it entered the button.
    d.tipAt = lParam;
    // The timer starts on entering a button and further moves within it do not restart it. As
    // tipButton keeps its value after the tip has timed out, the same button shows no second tip
    // until the pointer leaves it or a button press resets the field.
    if (over != d.tipButton) {
        d.tipButton = over;
        const auto delay = static_cast<UINT>(SendMessageW(d.tooltips, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
        SetTimer(hwnd, kTipTimer, delay, nullptr);
    }
}

// Fills the common header and sends WM_NOTIFY to the owner. The header must be the first member of
// the larger structure it belongs to, since the owner casts its address back to NMTOOLBARW or
// NMCUSTOMDRAW. Without an owner the answer is 0, which callers read as default handling.
LRESULT ToolbarNotify(HWND hwnd, ToolbarData& d, NMHDR& header, UINT code)
{
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header.code = code;
    HWND owner = ToolbarOwner(hwnd, d);
    return owner ? SendMessageW(owner, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

LRESULT ToolbarProc(HWND hwnd, ToolbarData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Marks the tools before the message is handled, so whichever case returns, the next
    // SyncTooltipTools rebuilds them.
    if (!KeepsButtons(message))
        d.toolsStale = true;
    // Looked up for each message but meaningful only where wParam is a command id. Cases that take
    // an index use wParam directly.
    const int byCommand = IndexOfCommand(d, static_cast<int>(wParam));
    // Shared by the messages that set one state bit. It gives FALSE for an unknown command and
    // otherwise TRUE, whether or not the bit changed.
    auto state = [&](BYTE flag, bool on) {
        if (byCommand < 0)
            return FALSE;
        BYTE& s = d.buttons[static_cast<size_t>(byCommand)].button.fsState;
        const BYTE before = s;
        s = on ? static_cast<BYTE>(s | flag) : static_cast<BYTE>(s & ~flag);
        // The command status sets every button at each idle pass: only a change repaints.
        if (s != before)
            InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    };
    // Three results: -1 for an unknown command, otherwise TRUE or FALSE. A caller that tests only
    // for nonzero takes an unknown command for a set flag.
    auto has = [&](BYTE flag) -> LRESULT {
        return byCommand < 0 ? -1 : ((d.buttons[static_cast<size_t>(byCommand)].button.fsState & flag) ? TRUE : FALSE);
    };
    switch (message) {
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBUTTONSW:
        // A null array turns the count into 0, so nothing is read and the message still answers
        // TRUE.
        InsertButtons(d, d.buttons.size(), reinterpret_cast<const TBBUTTON*>(lParam), lParam ? wParam : 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TB_INSERTBUTTONW:
        if (!lParam)
            return FALSE;
        // A negative index appends. One beyond the end does so as well, through the clamp in
        // InsertButtons.
        InsertButtons(d, static_cast<int>(wParam) < 0 ? d.buttons.size() : wParam, reinterpret_cast<const TBBUTTON*>(lParam), 1);
        return TRUE;
    case TB_DELETEBUTTON:
        if (wParam >= d.buttons.size())
            return FALSE;
        d.buttons.erase(d.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(d.buttons.size());
    case TB_GETBUTTON:
        if (wParam >= d.buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = d.buttons[wParam].button;
        return TRUE;
    case TB_COMMANDTOINDEX:
        return byCommand;
    case TB_ENABLEBUTTON:
        return state(TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return state(TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return state(TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return state(TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
        return state(TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return has(TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return has(TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return has(TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return has(TBSTATE_HIDDEN);
    case TB_GETSTATE:
        return byCommand < 0 ? -1 : d.buttons[static_cast<size_t>(byCommand)].button.fsState;
    case TB_SETSTATE:
        if (byCommand < 0)
            return FALSE;
        if (BYTE& s = d.buttons[static_cast<size_t>(byCommand)].button.fsState; s != static_cast<BYTE>(LOWORD(lParam))) {
            s = static_cast<BYTE>(LOWORD(lParam));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return TRUE;
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: {
        auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
        if (!info)
            return -1;
        // With TBIF_BYINDEX wParam is a position, without it a command id. The range check below
        // covers both, as an unknown id is already -1.
        const int i = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : byCommand;
        if (i < 0 || static_cast<size_t>(i) >= d.buttons.size())
            return -1;
        ToolButton& b = d.buttons[static_cast<size_t>(i)];
        if (message == TB_GETBUTTONINFOW) {
            if (info->dwMask & TBIF_COMMAND)
                info->idCommand = b.button.idCommand;
            if (info->dwMask & TBIF_IMAGE)
                info->iImage = b.button.iBitmap;
            if (info->dwMask & TBIF_STATE)
                info->fsState = b.button.fsState;
            if (info->dwMask & TBIF_STYLE)
                info->fsStyle = b.button.fsStyle;
            if (info->dwMask & TBIF_LPARAM)
                info->lParam = b.button.dwData;
            if (info->dwMask & TBIF_SIZE)
                info->cx = static_cast<WORD>(ButtonRect(d, i).right - ButtonRect(d, i).left);
            if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
                CopyText(b.text, info->pszText, info->cchText);
            }
            return i;
        }
        // Only the fields named in dwMask are written, so the rest of the button keeps its values.
        if (info->dwMask & TBIF_COMMAND)
            b.button.idCommand = info->idCommand;
        if (info->dwMask & TBIF_IMAGE)
            b.button.iBitmap = info->iImage;
        if (info->dwMask & TBIF_STATE)
            b.button.fsState = info->fsState;
        if (info->dwMask & TBIF_STYLE)
            b.button.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM)
            b.button.dwData = info->lParam;
        // The text is copied, so the caller's buffer may go away after the message. A null pointer
        // clears the caption.
        if (info->dwMask & TBIF_TEXT)
            b.text = info->pszText ? info->pszText : L"";
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_GETITEMRECT:
        if (wParam >= d.buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ButtonRect(d, static_cast<int>(wParam));
        return TRUE;
    case TB_GETRECT:
        if (byCommand < 0 || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ButtonRect(d, byCommand);
        return TRUE;
    case TB_SETBUTTONSIZE:
        d.buttonSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
        return TRUE;
    case TB_GETBUTTONSIZE:
        return MAKELRESULT(d.buttonSize.cx, d.buttonSize.cy);
    case TB_SETBITMAPSIZE:
        d.bitmapSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
        return TRUE;
    // Answers with the index of the first image added: an addition of 3 to an empty bar returns 0,
    // and a following addition of 2 returns 3. Buttons refer to images by these indexes in
    // iBitmap.
    case TB_ADDBITMAP: {
        const int first = d.bitmaps;
        d.bitmaps += static_cast<int>(wParam);
        const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
        // Without a module nID is itself a bitmap handle. It stays the caller's: ImageList_Add
        // copies the pixels and the handle is not deleted here.
        if (add && !add->hInst && add->nID) {
            if (!d.images)
                d.images = ImageList_Create(d.bitmapSize.cx, d.bitmapSize.cy, ILC_COLOR32 | ILC_MASK, 0, 4);
            ImageList_Add(d.images, reinterpret_cast<HBITMAP>(add->nID), nullptr);
        } else if (add && add->hInst) {
            // With a module nID is a resource id. The bitmap loaded here belongs to this code, so
            // it is deleted once the image list holds its copy.
            HBITMAP bitmap = LoadBitmapW(add->hInst, MAKEINTRESOURCEW(add->nID));
            if (bitmap) {
                if (!d.images)
                    d.images = ImageList_Create(d.bitmapSize.cx, d.bitmapSize.cy, ILC_COLOR32 | ILC_MASK, 0, 4);
                ImageList_Add(d.images, bitmap, nullptr);
                DeleteObject(bitmap);
            }
        }
        return first;
    }
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
        // One body serves the three lists by binding slot to the field the message names. The
        // previous list is handed back to the caller and not destroyed.
        HIMAGELIST& slot = message == TB_SETIMAGELIST ? d.images : message == TB_SETHOTIMAGELIST ? d.hotImages : d.disabledImages;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d.images);
    case TB_SETTOOLTIPS:
        // Only a tooltip the bar made is destroyed, and not when the caller passes that same
        // handle back. A control that came from outside is simply let go.
        if (d.ownTooltips && d.tooltips && IsWindow(d.tooltips) && d.tooltips != reinterpret_cast<HWND>(wParam))
            DestroyWindow(d.tooltips);
        d.tooltips = reinterpret_cast<HWND>(wParam);
        d.ownTooltips = false;
        // The new control knows none of the tools. Emptying the list makes the next sync add every
        // button instead of moving rectangles the control does not have.
        d.tools.clear();
        return 0;
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(d.tooltips);
    // Returns the owner in effect before the change, which is the parent window if none had been
    // set. A null wParam goes back to the parent.
    case WM_USER + 37: { // TB_SETPARENT
        HWND old = ToolbarOwner(hwnd, d);
        d.owner = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = d.exStyle;
        d.exStyle = static_cast<DWORD>(lParam);
        return old;
    }
    case TB_GETEXTENDEDSTYLE:
        return d.exStyle;
    case TB_SETSTYLE:
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
        return 0;
    case TB_GETSTYLE:
        return GetWindowLongW(hwnd, GWL_STYLE);
    case TB_HITTEST: {
        const auto* pt = reinterpret_cast<const POINT*>(lParam);
        return pt ? ToolbarHit(d, *pt) : -1;
    }
    case TB_GETHOTITEM:
        return d.hot;
    case TB_SETHOTITEM: {
        const int old = d.hot;
        d.hot = static_cast<int>(wParam);
        return old;
    }
    case TB_AUTOSIZE: {
        HWND parent = GetParent(hwnd);
        if (parent && !(GetWindowLongW(hwnd, GWL_STYLE) & 0x0004 /* CCS_NORESIZE */)) {
            RECT client;
            GetClientRect(parent, &client);
            // The bar takes the full width of the parent's client area at its top. The height is
            // one button plus 4, so 26 with the default size.
            SetWindowPos(hwnd, nullptr, 0, 0, client.right, d.buttonSize.cy + 4, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        TrackTip(hwnd, d, wParam, lParam);
        break;
    // Leaving the bar cancels a tip that is still waiting for its delay and closes one that is
    // showing. Resetting tipButton lets the same button start a new delay when the pointer
    // returns.
    case WM_MOUSELEAVE:
        KillTimer(hwnd, kTipTimer);
        d.tipButton = -1;
        if (d.tooltips && IsWindow(d.tooltips))
            SendMessageW(d.tooltips, TTM_POP, 0, 0);
        return 0;
    case WM_TIMER:
        if (wParam != kTipTimer)
            break;
        // SetTimer repeats, so it is stopped on its first tick. The delay then ends in a single
        // relayed move at the last known position, which the tooltip treats like a real one.
        KillTimer(hwnd, kTipTimer);
        if (d.tipButton >= 0)
            RelayToTooltip(hwnd, d, WM_MOUSEMOVE, 0, d.tipAt);
        return 0;
    case WM_NOTIFY: {
        // The tooltip asks for a button's text: the bar's owner answers, as for the bar's own
        // notifications.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Only requests from the bar's tooltip are passed on. The structure goes to the owner
        // unchanged, and the tooltip reads the text the owner wrote into it when the send returns.
        if (!header || !d.tooltips || header->hwndFrom != d.tooltips)
            break;
        HWND owner = ToolbarOwner(hwnd, d);
        return owner ? SendMessageW(owner, WM_NOTIFY, wParam, lParam) : 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd, kTipTimer);
        // The bar's own tooltip goes with it, while one set from outside is left alone. Clearing
        // the handle keeps any later message from using a destroyed window.
        if (d.ownTooltips && d.tooltips && IsWindow(d.tooltips))
            DestroyWindow(d.tooltips);
        d.tooltips = nullptr;
        d.ownTooltips = false;
        break;
    // The class takes double clicks, but a button's second quick click is a click of its own:
    // a step toggled open and shut again, or a zoom pressed twice, does both.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: {
        // A press ends the wait for a tip, and the relayed button message makes the tooltip hide
        // one that is showing. This happens before the hit test, so it applies to presses on
        // separators and disabled buttons too.
        KillTimer(hwnd, kTipTimer);
        d.tipButton = -1;
        RelayToTooltip(hwnd, d, message, wParam, lParam);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int i = ToolbarHit(d, pt);
        if (i < 0)
            return 0;
        TBBUTTON& b = d.buttons[static_cast<size_t>(i)].button;
        if (!(b.fsState & TBSTATE_ENABLED))
            return 0;
        const RECT r = ButtonRect(d, i);
        // Decides between opening a dropdown and pressing the button. BTNS_WHOLEDROPDOWN always
        // opens it. BTNS_DROPDOWN opens it anywhere without split arrows, and with them only in
        // the last 12 pixels: for a button whose right edge is 54, from x 42 on.
        const bool arrow = (b.fsStyle & BTNS_WHOLEDROPDOWN) ||
                           ((b.fsStyle & BTNS_DROPDOWN) && (!(d.exStyle & TBSTYLE_EX_DRAWDDARROWS) || pt.x >= r.right - 12));
        if (arrow) {
            NMTOOLBARW nm{};
            nm.iItem = b.idCommand;
            nm.tbButton = b;
            nm.rcButton = r;
            const LRESULT answer = ToolbarNotify(hwnd, d, nm.hdr, TBN_DROPDOWN);
            // Without the split arrow a dropdown button also acts as a button unless told not to.
            if (!(d.exStyle & TBSTYLE_EX_DRAWDDARROWS) && !(b.fsStyle & BTNS_WHOLEDROPDOWN) && answer == TBDDRET_DEFAULT)
                d.pressed = i;
            return 0;
        }
        // The press is remembered here and completed in WM_LBUTTONUP. Capture makes sure the
        // release arrives even when the pointer has left the bar.
        d.pressed = i;
        b.fsState |= TBSTATE_PRESSED;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // Taken into a local and cleared before the click, because the command handler may run its
        // own message loop or change the buttons. A leftover value could turn a later release into
        // a click.
        const int pressed = d.pressed;
        d.pressed = -1;
        // Buttons may have been deleted between press and release, so the remembered index is
        // checked again.
        if (pressed < 0 || static_cast<size_t>(pressed) >= d.buttons.size())
            return 0;
        d.buttons[static_cast<size_t>(pressed)].button.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
        // It counts as a click only if the pointer is released over the button it was pressed on.
        // Moving off before the release cancels it.
        if (ToolbarHit(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed)
            ClickToolButton(hwnd, d, pressed);
        return 0;
    }
    case WM_RBUTTONUP: {
        NMHDR nm{};
        ToolbarNotify(hwnd, d, nm, NM_RCLICK);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        NMCUSTOMDRAW cd{};
        cd.dwDrawStage = CDDS_PREPAINT;
        cd.hdc = dc;
        cd.rc = client;
        // The owner's answer steers the whole paint: CDRF_SKIPDEFAULT leaves the background to it,
        // and CDRF_NOTIFYITEMDRAW asks for a notice before each button. Buttons are still walked
        // when the background is skipped.
        const LRESULT pre = ToolbarNotify(hwnd, d, cd.hdr, NM_CUSTOMDRAW);
        if (!(pre & CDRF_SKIPDEFAULT)) {
            // A transparent bar shows its parent's background: the parent erases into the
            // bar's surface in its own coordinates; one that erases nothing leaves the face.
            bool erased = false;
            HWND parent = GetParent(hwnd);
            if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & TBSTYLE_TRANSPARENT)) {
                POINT origin{0, 0};
                MapWindowPoints(hwnd, parent, &origin, 1);
                POINT old{};
                // Shifts the origin so that parent coordinates fall in the right place. For a bar
                // at (10, 40) in its parent the origin becomes (-10, -40), and the parent's point
                // (10, 40) lands on the bar's (0, 0). It is put back right after the send, or the
                // buttons would be drawn shifted.
                SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
                erased = SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
                SetViewportOrgEx(dc, old.x, old.y, nullptr);
            }
            if (!erased)
                FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
        }
        const HGDIOBJ oldFont = SelectObject(dc, FontOf(d.font));
        const bool list = (GetWindowLongW(hwnd, GWL_STYLE) & TBSTYLE_LIST) != 0;
        for (size_t i = 0; i < d.buttons.size(); ++i) {
            const TBBUTTON& b = d.buttons[i].button;
            if (b.fsState & TBSTATE_HIDDEN)
                continue;
            // Separators are drawn before the item notice, so the owner is not asked about them.
            if (b.fsStyle & BTNS_SEP) {
                const RECT r = ButtonRect(d, static_cast<int>(i));
                // Across a column the line lies flat.
                if (r.right - r.left > r.bottom - r.top) {
                    const int y = (r.top + r.bottom) / 2;
                    FillSolid(dc, RECT{r.left + 3, y, r.right - 3, y + 1}, GetSysColor(COLOR_BTNSHADOW));
                } else {
                    const int x = (r.left + r.right) / 2;
                    FillSolid(dc, RECT{x, r.top + 3, x + 1, r.bottom - 3}, GetSysColor(COLOR_BTNSHADOW));
                }
                continue;
            }
            if (pre & CDRF_NOTIFYITEMDRAW) {
                NMCUSTOMDRAW item{};
                item.dwDrawStage = CDDS_ITEMPREPAINT;
                item.hdc = dc;
                item.rc = ButtonRect(d, static_cast<int>(i));
                item.dwItemSpec = static_cast<DWORD_PTR>(b.idCommand);
                item.lItemlParam = static_cast<LPARAM>(b.dwData);
                // The owner may have drawn the button itself; skipping here leaves out its face,
                // image and caption alike.
                if (ToolbarNotify(hwnd, d, item.hdr, NM_CUSTOMDRAW) & CDRF_SKIPDEFAULT)
                    continue;
            }
            const RECT r = ButtonRect(d, static_cast<int>(i));
            {
                // Pressed and checked buttons sink; the one under the pointer is lit.
                const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
                // Buttons are flat by default, so a face is drawn only for one that is sunk or
                // hot.
                if (down || static_cast<int>(i) == d.hot)
                    DrawPushFace(dc, r, down, false, (b.fsState & TBSTATE_ENABLED) != 0, !down);
            }
            const std::wstring& text = d.buttons[i].text;
            // With mixed buttons a list bar shows only the captions its buttons ask for.
            const bool captioned = !text.empty() && (!list || !(d.exStyle & TBSTYLE_EX_MIXEDBUTTONS) ||
                                                     (b.fsStyle & BTNS_SHOWTEXT));
            // A caption goes below the image, or right of it in a list bar.
            POINT image{r.left + (d.buttonSize.cx - d.bitmapSize.cx) / 2, r.top + (d.buttonSize.cy - d.bitmapSize.cy) / 2};
            if (captioned && list)
                image.x = r.left + kToolbarPad;
            else if (captioned)
                image.y = r.top + kToolbarPad;
            // A disabled button falls back to the normal images when no disabled list was set.
            HIMAGELIST images = (b.fsState & TBSTATE_ENABLED) || !d.disabledImages ? d.images : d.disabledImages;
            // A negative iBitmap means that no image is drawn, and the caption then starts at the
            // padding and leaves no room for one.
            const bool hasImage = images && b.iBitmap >= 0;
            if (hasImage)
                ImageList_Draw(images, b.iBitmap, dc, image.x, image.y, ILD_TRANSPARENT);
            if (captioned) {
                RECT area = r;
                UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | ((b.fsStyle & BTNS_NOPREFIX) ? DT_NOPREFIX : 0);
                if (list) {
                    // With the default sizes and an image, the caption of a list button starts 3 +
                    // 16 + 3 = 22 pixels from the button's left edge.
                    area.left = hasImage ? image.x + d.bitmapSize.cx + kToolbarPad : r.left + kToolbarPad;
                    area.right -= kToolbarPad;
                    format |= DT_LEFT | DT_VCENTER;
                } else {
                    // Below an image the caption starts one pixel under it. With the default sizes
                    // that is 3 + 15 + 1 = 19 pixels from the top.
                    area.top = hasImage ? image.y + d.bitmapSize.cy + 1 : r.top + kToolbarPad;
                    area.left += 2;
                    area.right -= 2;
                    format |= DT_CENTER | DT_TOP;
                }
                DrawLabel(dc, text, area, format, (b.fsState & TBSTATE_ENABLED) != 0, GetSysColor(COLOR_BTNTEXT));
            }
        }
        // The font chosen before the loop is taken out of the context again before the paint ends.
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Toolbar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlDataRedrawn<ToolbarData>(
        hwnd, message, wParam, lParam, ToolbarProc,
        // A button's state repaints only when it changes (the command status sets them all at
        // every idle pass).
        {TB_ADDBITMAP, TB_DELETEBUTTON, TB_SETBUTTONSIZE, TB_SETBITMAPSIZE, TB_SETIMAGELIST, TB_SETHOTIMAGELIST,
         TB_SETDISABLEDIMAGELIST, TB_SETBUTTONINFOW, TB_INSERTBUTTONW, TB_ADDBUTTONSW, TB_SETHOTITEM, WM_LBUTTONDOWN,
         WM_LBUTTONDBLCLK, WM_LBUTTONUP});
}

// ---------------------------------------------------------------- tooltip

// By TTDT_ index: the rest before a tip shows is the initial one, a reshow follows another
// tip, an autopop hides it.
constexpr UINT kDefaultInitialDelay = 500;
// The order follows the TTDT_ values: automatic, reshow, autopop, initial. That gives {0, 100,
// 5000, 500} milliseconds, and the first entry only fills its place.
constexpr UINT kDefaultDelays[4] = {0, kDefaultInitialDelay / 5, kDefaultInitialDelay * 10, kDefaultInitialDelay};

// One registered tool. info.lpszText is either LPSTR_TEXTCALLBACKW or null, as StoreToolText
// leaves it; fixed text lives in text, so no pointer of the caller's is kept there.
struct Tool {
    TOOLINFOW info{};
    std::wstring text;
};

// State of one tooltip window. Since current is an index into tools, a removal must reset it
// first, which the TTM_DELTOOLW case does through HideTip. Tools are appended or replaced in
// place, so adding one does not disturb it.
struct TooltipData : ControlBase {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    UINT delays[4] = {kDefaultDelays[0], kDefaultDelays[1], kDefaultDelays[2], kDefaultDelays[3]};
    UINT relayed = 0;
    bool tracking = false;
    POINT trackAt{0, 0};
    // The tool the mouse was last relayed over (an index into tools), -1 when none.
    int current = -1;
};

// A tool is identified by hwnd and uId together; the rectangle and the text play no part. A null
// key finds nothing, so callers can pass lParam on unchecked.
Tool* FindTool(TooltipData& d, const TOOLINFOW* key)
{
    if (!key)
        return nullptr;
    for (Tool& t : d.tools)
        if (t.info.hwnd == key->hwnd && t.info.uId == key->uId)
            return &t;
    return nullptr;
}

// Sorts the text into three kinds: the callback marker, a string resource id and a real string.
// The tool's hinst must already be stored, as a resource id is loaded from it; that is why callers
// copy the structure before they call this.
void StoreToolText(Tool& t, LPWSTR text)
{
    const bool callback = text == LPSTR_TEXTCALLBACKW;
    // A value whose upper bits are all zero is a resource id and not an address, following the
    // MAKEINTRESOURCE convention. Reading it as a string would touch an invalid address.
    const bool resourceId = !callback && text && (reinterpret_cast<uintptr_t>(text) >> 16) == 0;
    t.info.lpszText = callback ? LPSTR_TEXTCALLBACKW : nullptr;
    if (resourceId) {
        const wchar_t* p = nullptr;
        // With a buffer size of 0 LoadStringW stores a pointer to the resource text and returns
        // its length. That text need not end in a zero, so the string is built from pointer and
        // length.
        const int n = LoadStringW(t.info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)),
                                  reinterpret_cast<LPWSTR>(&p), 0);
        t.text = p && n > 0 ? std::wstring(p, static_cast<size_t>(n)) : std::wstring();
    } else {
        t.text = text && !callback ? text : L"";
    }
}

// Returns fixed text at once. For a callback tool it sends TTN_GETDISPINFOW to the tool's window
// and takes the answer from lpszText, as a resource id or as a string, or else from szText. It is
// asked afresh each time, so the owner can vary the text.
std::wstring ToolText(HWND hwnd, Tool& t)
{
    if (t.info.lpszText != LPSTR_TEXTCALLBACKW)
        return t.text;
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = t.info.uId;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = t.info.uFlags;
    info.lParam = t.info.lParam;
    if (t.info.hwnd)
        SendMessageW(t.info.hwnd, WM_NOTIFY, t.info.uId, reinterpret_cast<LPARAM>(&info));
    // The same small-value test as in StoreToolText, but the resource comes from the hinst the
    // answering window filled in.
    if (info.lpszText && (reinterpret_cast<uintptr_t>(info.lpszText) >> 16) == 0) {
        const wchar_t* p = nullptr;
        const int n = LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)),
                                  reinterpret_cast<LPWSTR>(&p), 0);
        return p && n > 0 ? std::wstring(p, static_cast<size_t>(n)) : std::wstring();
    }
    // The string is copied while the answer is still at hand, as the pointer belongs to the window
    // that answered.
    if (info.lpszText)
        return info.lpszText;
    return info.szText;
}

// The tool's fields into the caller's structure, whose size and text buffer stay; the
// text goes into the buffer when there is one.
void CopyToolInfo(const Tool& t, TOOLINFOW& info)
{
    // Both fields are saved because the assignment below overwrites the whole structure, including
    // the caller's buffer pointer and size.
    LPWSTR buffer = info.lpszText;
    const UINT size = info.cbSize;
    info = t.info;
    info.cbSize = size;
    info.lpszText = buffer;
    if (buffer && buffer != LPSTR_TEXTCALLBACKW) {
        std::copy(t.text.begin(), t.text.end(), buffer);
        buffer[t.text.size()] = 0;
    }
}

// The tool whose area holds the point of a message to `window` (client coordinates): a
// tool named by its window covers that window's whole client area.
int ToolAt(const TooltipData& d, HWND window, POINT at)
{
    // The first match wins, so where areas overlap the tool registered earlier is the one shown.
    for (size_t i = 0; i < d.tools.size(); ++i) {
        const TOOLINFOW& t = d.tools[i].info;
        // With TTF_IDISHWND uId is a window handle and the stored rectangle is ignored; the client
        // area is read at the time of the call, so it follows a resized window.
        if (t.uFlags & TTF_IDISHWND) {
            RECT client{};
            if (reinterpret_cast<HWND>(t.uId) == window && GetClientRect(window, &client) && PtInRect(&client, at))
                return static_cast<int>(i);
        } else if (t.hwnd == window && PtInRect(&t.rect, at)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A shown tip ends after the autopop delay; between, it looks every little while whether
// the pointer still rests on its tool: a pointer that left for another window sends the
// tool's window no move to relay.
constexpr UINT_PTR kPopTimer = 0x7155;
constexpr UINT_PTR kLeaveTimer = 0x7156;
constexpr UINT kLeaveCheck = 100;

// The one way back to the state without a tip: it forgets the current tool, stops both timers and
// hides the window. It may be called when nothing is showing.
void HideTip(HWND hwnd, TooltipData& d)
{
    d.current = -1;
    KillTimer(hwnd, kPopTimer);
    KillTimer(hwnd, kLeaveTimer);
    if (IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_HIDE);
}

// Whether the pointer is still over the current tool's area.
bool PointerOnCurrentTool(const TooltipData& d)
{
    // The range is tested as well as the sign, so an index that no longer fits counts as not being
    // on a tool.
    if (d.current < 0 || static_cast<size_t>(d.current) >= d.tools.size())
        return false;
    const TOOLINFOW& t = d.tools[static_cast<size_t>(d.current)].info;
    // Names the window whose client coordinates the tool uses, which is the tool itself when uId
    // is a window.
    HWND window = (t.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.uId) : t.hwnd;
    POINT at{};
    if (!window || !IsWindow(window) || !IsWindowVisible(window) || !GetCursorPos(&at))
        return false;
    ScreenToClient(window, &at);
    // ToolAt runs the same search that chose the tool, so a tool lying earlier in the list over
    // the same point also counts as having left this one.
    return ToolAt(d, window, at) == d.current;
}

// The current tool's text becomes the tip's window text; the tip shows just below the
// mouse, or hides when the text is empty.
void ShowTip(HWND hwnd, TooltipData& d, HWND window, POINT at)
{
    const std::wstring text = ToolText(hwnd, d.tools[static_cast<size_t>(d.current)]);
    SetWindowTextW(hwnd, text.c_str());
    // current stays set although the tip is hidden. As RelayMouse also tries again when the window
    // is not visible, the next move over the tool asks for the text once more.
    if (text.empty()) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    ClientToScreen(window, &at);
    SIZE extent{};
    if (HDC dc = GetDC(hwnd)) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ReleaseDC(hwnd, dc);
    }
    // The extra 8 and 4 pixels match the inset of 4 and 2 on each side in WM_PAINT: text of 50 by
    // 13 gives a window of 58 by 17 with exactly 50 by 13 left inside. Neither place selects a
    // font, so measuring and drawing agree; a font added to one must go into the other.
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y + GetSystemMetrics(SM_CYCURSOR) / 2, extent.cx + 8, extent.cy + 4,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Setting a timer with the same id restarts it, so moving to another tool gives the new tip
    // its full time.
    SetTimer(hwnd, kPopTimer, d.delays[TTDT_AUTOPOP], nullptr);
    SetTimer(hwnd, kLeaveTimer, kLeaveCheck, nullptr);
}

// A mouse message relayed from a tool's window: a move over a tool shows its tip (taking
// the text afresh when the tool changes), a move elsewhere or a button hides it.
void RelayMouse(HWND hwnd, TooltipData& d, const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        // An inactive tooltip behaves as if no tool were under the mouse, so a move also hides a
        // tip that is still up.
        const int tool = d.active ? ToolAt(d, msg.hwnd, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)})
                                  : -1;
        if (tool < 0) {
            HideTip(hwnd, d);
        } else if (tool != d.current || !IsWindowVisible(hwnd)) {
            d.current = tool;
            ShowTip(hwnd, d, msg.hwnd, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCMOUSEMOVE:
        HideTip(hwnd, d);
        break;
    default:
        break;
    }
}

LRESULT TooltipProc(HWND hwnd, TooltipData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Valid only for the messages that carry a TOOLINFOW. For others the same value is a number or
    // another structure, so it must not be read before the case is known.
    auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (message) {
    case TTM_ADDTOOLW: {
        if (!info)
            return FALSE;
        Tool t;
        // The structure is copied before StoreToolText runs, which reads hinst from it and
        // replaces the caller's text pointer.
        t.info = *info;
        StoreToolText(t, info->lpszText);
        // Adding a tool whose key exists replaces it in place. The list therefore holds no key
        // twice and the other indexes stay put.
        if (Tool* existing = FindTool(d, info))
            *existing = t;
        else
            d.tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLW:
        HideTip(hwnd, d); // indices into the tools move
        d.tools.erase(std::remove_if(d.tools.begin(), d.tools.end(),
                                     [&](const Tool& t) { return info && t.info.hwnd == info->hwnd && t.info.uId == info->uId; }),
                      d.tools.end());
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d.tools.size());
    case TTM_GETTOOLINFOW:
    case TTM_SETTOOLINFOW: {
        Tool* t = FindTool(d, info);
        if (!t)
            return FALSE;
        if (message == TTM_GETTOOLINFOW) {
            CopyToolInfo(*t, *info);
            return TRUE;
        }
        t->info = *info;
        StoreToolText(*t, info->lpszText);
        return 0;
    }
    case TTM_GETTEXTW: {
        Tool* t = FindTool(d, info);
        if (!t || !info->lpszText)
            return 0;
        const std::wstring text = ToolText(hwnd, *t);
        // Without a size in wParam the buffer is taken to hold 80 characters. One place is kept
        // for the ending zero, so at most 79 are copied, and the return value counts the
        // characters without it.
        const size_t room = wParam ? wParam : 80;
        const size_t n = std::min(text.size(), room - 1);
        std::copy_n(text.data(), n, info->lpszText);
        info->lpszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case TTM_UPDATETIPTEXTW:
        if (Tool* t = FindTool(d, info))
            StoreToolText(*t, info->lpszText);
        return 0;
    case TTM_NEWTOOLRECTW:
        if (Tool* t = FindTool(d, info))
            t->info.rect = info->rect;
        return 0;
    case TTM_ACTIVATE:
        d.active = wParam != 0;
        if (!d.active)
            HideTip(hwnd, d);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int old = d.maxWidth;
        d.maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_SETDELAYTIME: {
        // Read as a signed 16-bit number, so that -1 in the low word means the default and not
        // 65535.
        const int value = static_cast<short>(LOWORD(lParam));
        if (wParam == TTDT_AUTOMATIC) {
            // One length sets the others in proportion; a negative one brings the defaults back.
            const UINT initial = value < 0 ? kDefaultInitialDelay : static_cast<UINT>(value);
            // A value of 200 gives 200 for the first tip, 40 for a reshow and 2000 until it
            // closes. A negative one gives 500, 100 and 5000.
            d.delays[TTDT_INITIAL] = initial;
            d.delays[TTDT_RESHOW] = initial / 5;
            d.delays[TTDT_AUTOPOP] = initial * 10;
        } else if (wParam < 4) {
            d.delays[wParam] = value < 0 ? kDefaultDelays[wParam] : static_cast<UINT>(value);
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        // TTDT_AUTOMATIC only sets the others and has no length of its own, so asking for it gives
        // 0, as does an unknown index.
        return wParam < 4 && wParam != TTDT_AUTOMATIC ? static_cast<LRESULT>(d.delays[wParam]) : 0;
    case TTM_RELAYEVENT:
        ++d.relayed;
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            RelayMouse(hwnd, d, *msg);
        return 0;
    case TTM_TRACKACTIVATE:
        d.tracking = wParam != 0;
        ShowWindow(hwnd, d.tracking ? SW_SHOWNA : SW_HIDE);
        return 0;
    case TTM_TRACKPOSITION:
        d.trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return 0;
    case TTM_POP:
        HideTip(hwnd, d);
        return 0;
    case TTM_UPDATE:
        // The text again, for a tool whose text depends on where in it the mouse is.
        if (d.current >= 0 && IsWindowVisible(hwnd)) {
            const std::wstring text = ToolText(hwnd, d.tools[static_cast<size_t>(d.current)]);
            SetWindowTextW(hwnd, text.c_str());
        }
        return 0;
    case TTM_GETCURRENTTOOLW: {
        if (d.current < 0)
            return FALSE;
        if (info)
            CopyToolInfo(d.tools[static_cast<size_t>(d.current)], *info);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        wchar_t text[1024];
        const int n = GetWindowTextW(hwnd, text, 1024);
        const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        InflateRect(&r, -4, -2);
        DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldText);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST:
        // Lets the mouse through to the window beneath, so a tip that appears near the pointer
        // does not take the moves its tool needs.
        return HTTRANSPARENT;
    case WM_TIMER:
        // The pop timer always closes the tip; the leave timer does so only when the pointer has
        // gone. A leave tick with the pointer still on the tool changes nothing and the timer
        // keeps running.
        if (wParam == kPopTimer || (wParam == kLeaveTimer && !PointerOnCurrentTool(d))) {
            HideTip(hwnd, d);
            return 0;
        }
        if (wParam == kLeaveTimer)
            return 0;
        break;
    case WM_DESTROY:
        KillTimer(hwnd, kPopTimer);
        KillTimer(hwnd, kLeaveTimer);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Tooltip(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<TooltipData>(hwnd, message, wParam, lParam, TooltipProc);
}

// ---------------------------------------------------------------- up-down

struct UpDownData : ControlBase {
    // lower may be greater than upper. Code that needs an ordered pair takes the min and max of
    // the two, and Step uses their order to decide which way the up arrow counts.
    int lower = 100, upper = 0; // the default range runs downwards
    int pos = 0;
    HWND buddy = nullptr;
    int base = 10;
    // Starts with one entry that steps by 1. Step uses only the first entry's nInc.
    std::vector<UDACCEL> accel{UDACCEL{0, 1}};
};

std::wstring FormatPos(const UpDownData& d, int pos, bool thousands)
{
    if (d.base == 16)
        return hvn::win::FormatW(L"0x%04X", static_cast<unsigned>(pos));
    // Widened to long long before the sign change, because the lowest int has no positive
    // counterpart in int.
    std::wstring digits = std::to_wstring(pos < 0 ? -static_cast<long long>(pos) : pos);
    if (thousands)
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), 1, L',');
    return (pos < 0 ? L"-" : L"") + digits;
}

// The position the buddy shows, and whether its text was a number in range.
int BuddyPos(HWND hwnd, UpDownData& d, bool& error)
{
    error = false;
    if (!d.buddy || !(GetWindowLongW(hwnd, GWL_STYLE) & UDS_SETBUDDYINT))
        return d.pos;
    std::wstring text = WindowText(d.buddy);
    // Removes the separators FormatPos puts in, so 1,250 is read back as 1250.
    text.erase(std::remove(text.begin(), text.end(), L','), text.end());
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text.c_str(), &end, d.base == 16 ? 16 : 10);
    const int lo = std::min(d.lower, d.upper), hi = std::max(d.lower, d.upper);
    // Rejects an empty text, anything left after the number, such as 12a, and values outside the
    // range. The stored position then stays as it was and is returned along with the error flag.
    if (text.empty() || (end && *end) || v < lo || v > hi) {
        error = true;
        return d.pos;
    }
    d.pos = static_cast<int>(v);
    return d.pos;
}

// The one place that clamps the position and writes it to the buddy. Messages and user steps both
// come through here, so the number shown and d.pos agree after each change.
void SetPos(HWND hwnd, UpDownData& d, int pos)
{
    const int lo = std::min(d.lower, d.upper), hi = std::max(d.lower, d.upper);
    d.pos = std::clamp(pos, lo, hi);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (d.buddy && (style & UDS_SETBUDDYINT))
        SetWindowTextW(d.buddy, FormatPos(d, d.pos, !(style & UDS_NOTHOUSANDS)).c_str());
}

// One step by the user: UDN_DELTAPOS (nonzero cancels), the move, then WM_VSCROLL/WM_HSCROLL.
void Step(HWND hwnd, UpDownData& d, int direction)
{
    bool error = false;
    const int pos = BuddyPos(hwnd, d, error);
    // Turned round when upper is below lower. With the default range, 100 down to 0, and position
    // 50, the up arrow gives a delta of -1 and leads to 49, which is toward upper.
    const int delta = static_cast<int>(d.accel.empty() ? 1 : d.accel.front().nInc) * direction * (d.upper >= d.lower ? 1 : -1);
    NMUPDOWN nm{};
    nm.iPos = pos;
    nm.iDelta = delta;
    if (NotifyParent(hwnd, nm.hdr, UDN_DELTAPOS))
        return;
    const int lo = std::min(d.lower, d.upper), hi = std::max(d.lower, d.upper);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Uses the delta from the structure, as the parent may have changed it while handling the
    // notification. The sum is made in long long so that it cannot overflow.
    long long next = static_cast<long long>(pos) + nm.iDelta;
    if (style & UDS_WRAP) {
        // Wrapping goes to the opposite end and drops the rest: in a range of 0 to 10, position 10
        // plus 3 gives 0 and not 2.
        if (next > hi)
            next = lo;
        else if (next < lo)
            next = hi;
    }
    SetPos(hwnd, d, static_cast<int>(std::clamp<long long>(next, lo, hi)));
    // Sent after the position is set, so a parent that asks for it during the message gets the new
    // one. The high word has room for 16 bits only; UDM_GETPOS32 gives the full value.
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(d.pos)), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT UpDownProc(HWND hwnd, UpDownData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_CREATE:
        // The buddy is the sibling just before this window in the z-order at the moment of
        // creation.
        if (style & UDS_AUTOBUDDY)
            d.buddy = GetWindow(hwnd, GW_HWNDPREV);
        return 0;
    case UDM_SETRANGE:
        // The low word is the upper limit and the high word the lower one. Both are signed 16-bit
        // values, so negative limits work.
        d.upper = static_cast<short>(LOWORD(lParam));
        d.lower = static_cast<short>(HIWORD(lParam));
        return 0;
    case UDM_SETRANGE32:
        d.lower = static_cast<int>(wParam);
        d.upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<WORD>(d.upper), static_cast<WORD>(d.lower));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d.lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d.upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = d.pos;
        SetPos(hwnd, d, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
        return old;
    }
    case UDM_GETPOS: {
        bool error = false;
        const int pos = BuddyPos(hwnd, d, error);
        // The high word is 1 when the buddy's text is no number in range; the low word then
        // carries the last good position.
        return MAKELRESULT(static_cast<WORD>(pos), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
        bool error = false;
        const int pos = BuddyPos(hwnd, d, error);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = error;
        return pos;
    }
    case UDM_SETBUDDY: {
        HWND old = d.buddy;
        d.buddy = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d.buddy);
    case UDM_SETBASE: {
        const int old = d.base;
        // Only 10 and 16 are accepted. Anything else gives 0 and keeps the base, and since no
        // valid base is 0 the caller can tell the difference.
        if (wParam != 10 && wParam != 16)
            return 0;
        d.base = static_cast<int>(wParam);
        return old;
    }
    case UDM_GETBASE:
        return d.base;
    case UDM_SETACCEL: {
        const auto* accel = reinterpret_cast<const UDACCEL*>(lParam);
        if (!accel || wParam == 0)
            return FALSE;
        d.accel.assign(accel, accel + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        const size_t n = std::min<size_t>(wParam, d.accel.size());
        if (out)
            std::copy_n(d.accel.begin(), n, out);
        // The answer is the full number of entries even when fewer were copied, so a caller can
        // ask with a count of 0 first and size its array.
        return static_cast<LRESULT>(d.accel.size());
    }
    case WM_LBUTTONDOWN: {
        RECT client;
        GetClientRect(hwnd, &client);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The upper half increases, or the right half when horizontal, matching the arrows
        // WM_PAINT draws. Each press makes a single step.
        const bool increase = (style & UDS_HORZ) ? pt.x >= client.right / 2 : pt.y < client.bottom / 2;
        Step(hwnd, d, increase ? 1 : -1);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_RIGHT)
            Step(hwnd, d, 1);
        else if (wParam == VK_DOWN || wParam == VK_LEFT)
            Step(hwnd, d, -1);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        // Two arrow buttons, one above the other (side by side when horizontal).
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        const bool horizontal = (style & UDS_HORZ) != 0, enabled = IsWindowEnabled(hwnd) != FALSE;
        RECT first = client, second = client;
        if (horizontal)
            first.right = second.left = (client.left + client.right) / 2;
        else
            first.bottom = second.top = (client.top + client.bottom) / 2;
        const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
        DrawPushFace(dc, first, false, false, enabled);
        DrawPushFace(dc, second, false, false, enabled);
        DrawArrow(dc, first, horizontal ? Arrow::Left : Arrow::Up, ink);
        DrawArrow(dc, second, horizontal ? Arrow::Right : Arrow::Down, ink);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_UpDown(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<UpDownData>(hwnd, message, wParam, lParam, UpDownProc);
}

// ---------------------------------------------------------------- progress

struct ProgressData : ControlBase {
    int low = 0, high = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
    UINT state = 1;
};

LRESULT ProgressProc(HWND hwnd, ProgressData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each change of position goes through here. It clamps to the range, repaints only when the
    // value differs and returns the old position, which the messages give back. The upper bound is
    // at least low, since std::clamp needs ordered bounds.
    auto move = [&](long long to) {
        const int old = d.pos;
        d.pos = static_cast<int>(std::clamp<long long>(to, d.low, std::max(d.low, d.high)));
        if (d.pos != old)
            InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    };
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Taken before the limits change, with low in the low word and high in the high word.
        const LRESULT old = MAKELRESULT(static_cast<WORD>(d.low), static_cast<WORD>(d.high));
        if (message == PBM_SETRANGE) {
            d.low = LOWORD(lParam);
            d.high = HIWORD(lParam);
        } else {
            d.low = static_cast<int>(wParam);
            d.high = static_cast<int>(lParam);
        }
        // Brings the position into the new range. A bar at 80 whose range becomes 0 to 50 ends at
        // 50.
        move(d.pos);
        return old;
    }
    case PBM_GETRANGE:
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam))
            *r = PBRANGE{d.low, d.high};
        return wParam ? d.low : d.high;
    case PBM_SETPOS:
        return move(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return move(static_cast<long long>(d.pos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return d.pos;
    case PBM_SETSTEP: {
        const int old = d.step;
        d.step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETSTEP:
        return d.step;
    case PBM_STEPIT: {
        long long next = static_cast<long long>(d.pos) + d.step;
        if (next > d.high)
            next = d.low + (next - d.high) % std::max(1, d.high - d.low); // wraps, as Windows does
        return move(next);
    }
    case PBM_SETBARCOLOR: {
        const COLORREF old = d.bar;
        d.bar = static_cast<COLORREF>(lParam);
        return old;
    }
    case PBM_SETBKCOLOR: {
        const COLORREF old = d.bk;
        d.bk = static_cast<COLORREF>(lParam);
        return old;
    }
    case PBM_SETMARQUEE:
        return TRUE;
    case PBM_SETSTATE: {
        const UINT old = d.state;
        d.state = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case WM_PAINT: {
        // A flat trough with the part done filled from the start (the bottom when vertical).
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        FillSolid(dc, client, d.bk == CLR_DEFAULT ? GetSysColor(COLOR_3DLIGHT) : d.bk);
        FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        // At least 1, because it is the divisor below.
        const long long range = std::max(1LL, static_cast<long long>(d.high) - d.low);
        const long long done = std::clamp<long long>(static_cast<long long>(d.pos) - d.low, 0, range);
        RECT bar{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        // The product is made in long long, so large ranges do not overflow. A bar with 198 pixels
        // inside its frame at 25 of 100 is filled for 198 * 25 / 100 = 49 pixels.
        if (GetWindowLongW(hwnd, GWL_STYLE) & PBS_VERTICAL)
            bar.top = bar.bottom - static_cast<LONG>((bar.bottom - bar.top) * done / range);
        else
            bar.right = bar.left + static_cast<LONG>((bar.right - bar.left) * done / range);
        COLORREF colour = d.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : d.bar;
        // The error and paused states override a colour set through PBM_SETBARCOLOR.
        if (d.state == 2) // PBST_ERROR
            colour = RGB(218, 38, 38);
        else if (d.state == 3) // PBST_PAUSED
            colour = RGB(218, 203, 38);
        FillSolid(dc, bar, colour);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Progress(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Range messages are listed because the filled share can change while the position stays the
    // same. PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT are not, as move repaints by itself when the
    // value changes.
    return WithControlDataRedrawn<ProgressData>(hwnd, message, wParam, lParam, ProgressProc,
                                                {PBM_SETBARCOLOR, PBM_SETBKCOLOR, PBM_SETRANGE, PBM_SETRANGE32, WM_ENABLE});
}

// ---------------------------------------------------------------- trackbar

struct TrackbarData : ControlBase {
    int min = 0, max = 100, pos = 0, page = 20, line = 1, tics = 1;
    bool dragging = false;
    // Wheel turns smaller than a notch add up until they make one.
    int wheel = 0;
};

// Where a position stands along the trackbar (the same proportion a press is read with).
int TrackOffset(const TrackbarData& d, int extent)
{
    const long long range = std::max(1LL, static_cast<long long>(d.max) - d.min);
    return static_cast<int>((static_cast<long long>(d.pos) - d.min) * extent / range);
}

// The inverse of TrackOffset: pixel 50 of 200 in a range of 0 to 100 gives 25. The result is not
// limited to the range, so a caller with a point outside the track must clamp it.
int TrackValueAt(const TrackbarData& d, int at, int extent)
{
    return d.min + static_cast<int>(static_cast<long long>(at) * (static_cast<long long>(d.max) - d.min) /
                                    std::max(1, extent));
}

// The parent's custom-draw answer for a stage of the trackbar (and the item of an item
// stage); 0, default drawing, without a parent.
LRESULT TrackbarCustomDraw(HWND hwnd, HDC dc, const RECT& rect, DWORD stage, DWORD_PTR item)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return CDRF_DODEFAULT;
    NMCUSTOMDRAW draw{};
    draw.hdr.hwndFrom = hwnd;
    draw.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = stage;
    draw.hdc = dc;
    draw.rc = rect;
    draw.dwItemSpec = item;
    return SendMessageW(parent, WM_NOTIFY, draw.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

void PaintTrackbar(HWND hwnd, TrackbarData& d, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    ControlColours colours(hwnd, dc, WM_CTLCOLORSTATIC, d.font);
    FillRect(dc, &client, colours.Brush());
    // The background is erased before the parent is asked, so an owner that draws under
    // the channel draws over it; channel, tick marks and thumb follow.
    const bool items = (TrackbarCustomDraw(hwnd, dc, client, CDDS_PREPAINT, 0) & CDRF_NOTIFYITEMDRAW) != 0;
    const auto itemDraw = [&](const RECT& rect, DWORD_PTR item) {
        return items && (TrackbarCustomDraw(hwnd, dc, rect, CDDS_ITEMPREPAINT, item) & CDRF_SKIPDEFAULT) != 0;
    };
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool vertical = (style & TBS_VERT) != 0, enabled = IsWindowEnabled(hwnd) != FALSE;
    const int length = vertical ? client.bottom : client.right, across = vertical ? client.right : client.bottom;
    const int thumbLong = std::max(6, std::min(across - 4, 20)), thumbShort = std::max(5, thumbLong / 2);
    const int mid = across / 2;
    // Keeps the thumb wholly inside the track. With a length of 200 and a thumb 10 wide, the
    // centre runs from 5 to 194, so the thumb spans 0 to 11 at the start and 189 to 200 at the
    // end. The inner max keeps the bounds in order when the window is very small.
    const int at = std::clamp(TrackOffset(d, length), thumbShort / 2, std::max(thumbShort / 2, length - thumbShort / 2 - 1));
    const RECT channel = vertical ? RECT{mid - 2, thumbShort / 2, mid + 2, length - thumbShort / 2}
                                  : RECT{thumbShort / 2, mid - 2, length - thumbShort / 2, mid + 2};
    if (!itemDraw(channel, TBCD_CHANNEL)) {
        FillSolid(dc, channel, GetSysColor(COLOR_3DLIGHT));
        FrameSolid(dc, channel, GetSysColor(COLOR_BTNSHADOW));
    }
    if ((style & TBS_AUTOTICKS) && d.tics > 0 && d.max > d.min && !itemDraw(client, TBCD_TICS)) {
        const long long range = static_cast<long long>(d.max) - d.min;
        // Widens the spacing for long ranges so that no more than 100 marks are drawn. A range of
        // 1000 with a frequency of 1 steps by 11 and draws 91 marks; a range of 100 steps by 2 and
        // draws 51.
        const long long step = std::max<long long>(d.tics, range / 100 + 1);
        for (long long v = 0; v <= range; v += step) {
            const int x = static_cast<int>(v * length / range);
            // Clamped like the thumb's centre, so the first and last marks stand where the thumb
            // comes to rest.
            const int t = std::clamp(x, thumbShort / 2, std::max(thumbShort / 2, length - thumbShort / 2 - 1));
            const RECT tick = vertical ? RECT{across - 4, t, across - 1, t + 1} : RECT{t, across - 4, t + 1, across - 1};
            FillSolid(dc, tick, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    const RECT thumb = vertical ? RECT{mid - thumbLong / 2, at - thumbShort / 2, mid + thumbLong / 2, at + thumbShort / 2 + 1}
                                : RECT{at - thumbShort / 2, mid - thumbLong / 2, at + thumbShort / 2 + 1, mid + thumbLong / 2};
    if (!itemDraw(thumb, TBCD_THUMB))
        FillSolid(dc, thumb, enabled ? (d.dragging ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_HOTLIGHT))
                                 : GetSysColor(COLOR_BTNSHADOW));
    if (GetFocus() == hwnd)
        DrawFocus(dc, client);
}

// Sets a clamped position and tells the parent with the given code, followed by TB_ENDTRACK. Keys,
// the wheel and the first press use it, while a drag reports TB_THUMBTRACK on its own path. The
// position travels only with TB_THUMBPOSITION and in 16 bits; otherwise the parent asks
// TBM_GETPOS.
void TrackMove(HWND hwnd, TrackbarData& d, int to, int code)
{
    d.pos = std::clamp(to, d.min, d.max);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (HWND parent = GetParent(hwnd)) {
        const UINT msg = (GetWindowLongW(hwnd, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        SendMessageW(parent, msg, MAKEWPARAM(code, code == TB_THUMBPOSITION ? d.pos : 0), reinterpret_cast<LPARAM>(hwnd));
        SendMessageW(parent, msg, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(hwnd));
    }
}

LRESULT TrackbarProc(HWND hwnd, TrackbarData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS:
        return d.pos;
    case TBM_SETPOS:
        d.pos = std::clamp(static_cast<int>(lParam), d.min, d.max);
        // wParam says whether to repaint now. TBM_SETPOS sends the parent nothing, so a parent
        // that sets the position from its own scroll handler does not call itself again.
        if (wParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_GETRANGEMIN:
        return d.min;
    case TBM_GETRANGEMAX:
        return d.max;
    case TBM_SETRANGE:
        d.min = static_cast<short>(LOWORD(lParam));
        d.max = static_cast<short>(HIWORD(lParam));
        d.pos = std::clamp(d.pos, d.min, std::max(d.min, d.max));
        return 0;
    case TBM_SETRANGEMIN:
        d.min = static_cast<int>(lParam);
        d.pos = std::max(d.pos, d.min);
        return 0;
    case TBM_SETRANGEMAX:
        d.max = static_cast<int>(lParam);
        d.pos = std::min(d.pos, d.max);
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = d.page;
        d.page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return d.page;
    case TBM_SETLINESIZE: {
        const int old = d.line;
        d.line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return d.line;
    case TBM_SETTICFREQ:
        d.tics = static_cast<int>(wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RIGHT:
        case VK_DOWN:
            TrackMove(hwnd, d, d.pos + d.line, TB_LINEDOWN);
            break;
        case VK_LEFT:
        case VK_UP:
            TrackMove(hwnd, d, d.pos - d.line, TB_LINEUP);
            break;
        case VK_NEXT:
            TrackMove(hwnd, d, d.pos + d.page, TB_PAGEDOWN);
            break;
        case VK_PRIOR:
            TrackMove(hwnd, d, d.pos - d.page, TB_PAGEUP);
            break;
        case VK_HOME:
            TrackMove(hwnd, d, d.min, TB_TOP);
            break;
        case VK_END:
            TrackMove(hwnd, d, d.max, TB_BOTTOM);
            break;
        default:
            break;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel over a slider moves its thumb a line a notch (forward toward the start),
        // instead of scrolling what holds it.
        d.wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = d.wheel / WHEEL_DELTA;
        // Keeps what is short of a notch. Two turns of 60 make one notch of 120, and -180 gives
        // one notch back with -60 left over, because the division rounds toward zero.
        d.wheel -= notches * WHEEL_DELTA;
        if (notches != 0)
            TrackMove(hwnd, d, d.pos - notches * d.line, notches > 0 ? TB_LINEUP : TB_LINEDOWN);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        RECT client;
        GetClientRect(hwnd, &client);
        const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & TBS_VERT) != 0;
        const int extent = std::max(1, static_cast<int>(vertical ? client.bottom : client.right));
        const int at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        TrackMove(hwnd, d, TrackValueAt(d, at, extent), TB_THUMBPOSITION);
        // The thumb follows the pointer until the button goes up.
        d.dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!d.dragging || !(wParam & MK_LBUTTON))
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & TBS_VERT) != 0;
        const int extent = std::max(1, static_cast<int>(vertical ? client.bottom : client.right));
        // While captured the pointer may be outside the window, where TrackValueAt gives values
        // beyond the range; they are clamped here, as this path does not go through TrackMove.
        const int value = std::clamp(TrackValueAt(d, vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam), extent),
                                     d.min, d.max);
        // Many moves fall on the same value. Stopping here keeps the parent from getting a notice
        // for each of them.
        if (value == d.pos)
            return 0;
        d.pos = value;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, d.pos),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case WM_LBUTTONUP:
        if (d.dragging) {
            d.dragging = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the release may never arrive here. Ending the
        // drag keeps later moves from dragging the thumb.
        d.dragging = false;
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintTrackbar(hwnd, d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Trackbar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlDataRedrawn<TrackbarData>(hwnd, message, wParam, lParam, TrackbarProc,
                                                {TBM_SETRANGE, TBM_SETRANGEMIN, TBM_SETRANGEMAX, TBM_SETTICFREQ, WM_SETFONT});
}

// ---------------------------------------------------------------- hot key

struct HotKeyData : ControlBase {
    WORD vk = 0;
    BYTE mods = 0;
    WORD invalid = 0;
    WORD defaultMods = 0;
};

bool IsModifierKey(WPARAM vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT ||
           vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

// The combination of modifiers as the rules name it (HKCOMB_...).
WORD Combination(BYTE mods)
{
    const bool s = mods & HOTKEYF_SHIFT, c = mods & HOTKEYF_CONTROL, a = mods & HOTKEYF_ALT;
    // The fullest combination is tested first. In the other order Shift+Ctrl+Alt would already
    // match one of the pairs and be judged by the wrong rule.
    if (s && c && a)
        return HKCOMB_SCA;
    if (c && a)
        return HKCOMB_CA;
    if (s && a)
        return HKCOMB_SA;
    if (s && c)
        return HKCOMB_SC;
    if (a)
        return HKCOMB_A;
    if (c)
        return HKCOMB_C;
    if (s)
        return HKCOMB_S;
    return HKCOMB_NONE;
}

LRESULT HotKeyProc(HWND hwnd, HotKeyData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HKM_SETHOTKEY:
        d.vk = LOBYTE(LOWORD(wParam));
        d.mods = HIBYTE(LOWORD(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case HKM_GETHOTKEY:
        return MAKEWORD(d.vk, d.mods);
    case HKM_SETRULES:
        d.invalid = static_cast<WORD>(wParam);
        d.defaultMods = LOWORD(lParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // A modifier alone is no hot key; its state is read when the key that goes with it
        // arrives.
        if (IsModifierKey(wParam))
            return 0;
        if (wParam == VK_BACK || wParam == VK_DELETE) {
            d.vk = 0;
            d.mods = 0;
        } else if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_SPACE || wParam == VK_ESCAPE) {
            // These keys are passed on and are not recorded, so they leave the hot key as it is
            // and send no EN_CHANGE.
            return DefWindowProcW(hwnd, message, wParam, lParam);
        } else {
            BYTE mods = static_cast<BYTE>((GetKeyState(VK_SHIFT) < 0 ? HOTKEYF_SHIFT : 0) |
                                          (GetKeyState(VK_CONTROL) < 0 ? HOTKEYF_CONTROL : 0) |
                                          (GetKeyState(VK_MENU) < 0 ? HOTKEYF_ALT : 0) |
                                          ((lParam >> 24) & 1 ? HOTKEYF_EXT : 0));
            // Combination gives exactly one HKCOMB_ bit, which is looked up in the set of
            // forbidden ones. If Shift alone is forbidden and the default is Ctrl, pressing
            // Shift+A records Ctrl+A. The mask 7 covers Shift, Ctrl and Alt, so the extended-key
            // flag survives the exchange.
            if (d.invalid & Combination(static_cast<BYTE>(mods & 7)))
                mods = static_cast<BYTE>((mods & HOTKEYF_EXT) | (d.defaultMods & 7));
            d.vk = static_cast<WORD>(wParam);
            d.mods = mods;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, EN_CHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    // The key press has been dealt with in WM_KEYDOWN, so the characters made from it are
    // swallowed.
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_HotKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<HotKeyData>(hwnd, message, wParam, lParam, HotKeyProc);
}

// ---------------------------------------------------------------- status bar

struct StatusPart {
    std::wstring text;
    UINT flags = 0;
    LPARAM ownerData = 0;
    std::wstring tip;
    HICON icon = nullptr;
};

// edges and parts have the same length and at least one entry: both start with one, and
// SB_SETPARTS changes them together and refuses a count of 0. Other cases rely on this when they
// use parts[0] or take an edge by a part's index. simplePart is kept apart, so leaving simple mode
// brings the parts back unchanged.
struct StatusData : ControlBase {
    // An edge is the right end of a part in client coordinates; a negative one means the right end
    // of the window.
    std::vector<int> edges{-1};
    std::vector<StatusPart> parts{StatusPart{}};
    StatusPart simplePart;
    bool simple = false;
    int minHeight = 0;
};

// The status control's own frame, as SB_GETBORDERS tells it.
constexpr int kStatusBorderX = 0;
constexpr int kStatusBorderY = 2;
constexpr int kStatusGap = 2;

int StatusHeight(const StatusData& d)
{
    return std::max(d.minHeight, LineHeight() + 6);
}

RECT PartRect(HWND hwnd, const StatusData& d, size_t part)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (d.simple)
        return client;
    // Parts after the first start a gap after the edge before them, as SB_GETBORDERS says.
    const int left = part == 0 ? kStatusBorderX : d.edges[part - 1] + kStatusGap;
    const int right = d.edges[part] < 0 ? client.right : d.edges[part];
    return RECT{left, client.top, right, client.bottom};
}

LRESULT StatusProc(HWND hwnd, StatusData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
    case WM_SIZE: {
        // The bar sits along the bottom of its parent's client area.
        if (HWND parent = GetParent(hwnd)) {
            RECT client;
            GetClientRect(parent, &client);
            const int h = StatusHeight(d);
            RECT own;
            GetWindowRect(hwnd, &own);
            POINT origin{own.left, own.top};
            ScreenToClient(parent, &origin);
            // Moves the bar only when its place or size is wrong. SetWindowPos leads to another
            // WM_SIZE, which finds everything in place and stops here.
            if (origin.y != client.bottom - h || own.right - own.left != client.right || own.bottom - own.top != h)
                SetWindowPos(hwnd, nullptr, 0, client.bottom - h, client.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case SB_SETPARTS: {
        const auto* edges = reinterpret_cast<const int*>(lParam);
        if (!edges || wParam == 0 || wParam > 256)
            return FALSE;
        d.edges.assign(edges, edges + wParam);
        // Parts that remain keep their text, flags and icon; new ones start empty, and those
        // beyond the count are dropped.
        d.parts.resize(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (out)
            std::copy_n(d.edges.begin(), std::min<size_t>(wParam, d.edges.size()), out);
        return static_cast<LRESULT>(d.edges.size());
    }
    case SB_SETTEXTW: {
        // The low byte of wParam is the part and the next byte holds the drawing flags.
        // SB_SIMPLEID addresses the text of simple mode, whether or not that mode is on.
        const size_t part = wParam & 0xFF;
        StatusPart* p = part == SB_SIMPLEID ? &d.simplePart : (part < d.parts.size() ? &d.parts[part] : nullptr);
        if (!p)
            return FALSE;
        p->flags = static_cast<UINT>(wParam) & 0xFF00;
        // For an owner-drawn part lParam is a value of the application's own. It is stored
        // untouched and handed back when drawing, and is not read as a string.
        if (p->flags & SBT_OWNERDRAW) {
            p->ownerData = lParam;
            p->text.clear();
        } else {
            p->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW: {
        const size_t part = wParam & 0xFF;
        const StatusPart* p = d.simple ? &d.simplePart : (part < d.parts.size() ? &d.parts[part] : nullptr);
        if (!p)
            return 0;
        // An owner-drawn part has no text, so its stored value is the answer in place of length
        // and flags.
        if (p->flags & SBT_OWNERDRAW)
            return p->ownerData;
        if (message == SB_GETTEXTW && lParam) {
            auto* out = reinterpret_cast<wchar_t*>(lParam);
            std::copy(p->text.begin(), p->text.end(), out);
            out[p->text.size()] = 0;
        }
        return MAKELRESULT(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->flags));
    }
    case SB_SETTIPTEXTW:
        if (wParam < d.parts.size())
            d.parts[wParam].tip = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        return 0;
    case SB_SETICON:
        if (wParam < d.parts.size())
            d.parts[wParam].icon = reinterpret_cast<HICON>(lParam);
        return TRUE;
    case SB_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || (!d.simple && wParam >= d.parts.size()))
            return FALSE;
        *r = PartRect(hwnd, d, wParam);
        return TRUE;
    }
    case SB_SETMINHEIGHT:
        d.minHeight = static_cast<int>(wParam);
        return 0;
    case SB_GETBORDERS: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out)
            return FALSE;
        out[0] = kStatusBorderX;
        out[1] = kStatusBorderY;
        out[2] = kStatusGap;
        return TRUE;
    }
    case SB_SIMPLE:
        d.simple = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case SB_ISSIMPLE:
        return d.simple;
    case WM_SETTEXT:
        d.parts[0].text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        // Repaints the first part, whose text was just set. DefWindowProcW then handles the window
        // text itself.
        InvalidateRect(hwnd, nullptr, FALSE);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT: {
        // A context in WPARAM is painted into as it is (a subclass that draws over the bar).
        PAINTSTRUCT ps{};
        const bool given = wParam != 0;
        // BeginPaint and EndPaint must pair up, so both are skipped for a context passed in
        // wParam, which stays with the sender.
        HDC dc = given ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HGDIOBJ oldFont = SelectObject(dc, FontOf(d.font));
        FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
        FillSolid(dc, RECT{client.left, client.top, client.right, client.top + 1}, GetSysColor(COLOR_BTNSHADOW));
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        auto drawPart = [&](const StatusPart& part, const RECT& r, size_t i) {
            if (part.flags & SBT_OWNERDRAW) {
                DrawOwnerItem(hwnd, 0, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, dc, r,
                              static_cast<ULONG_PTR>(part.ownerData));
                return;
            }
            // Tabs in the text split it: left, centred, right.
            std::wstring parts[3];
            size_t which = 0;
            for (wchar_t c : part.text) {
                // Only the first two tabs split. In a text with a third one, that tab stays in the
                // right-aligned piece.
                if (c == L'\t' && which < 2)
                    ++which;
                else
                    parts[which] += c;
            }
            const RECT text{r.left + 4, r.top + 1, r.right - 4, r.bottom};
            const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            DrawLabel(dc, parts[0], text, format | DT_LEFT, enabled, GetSysColor(COLOR_BTNTEXT));
            DrawLabel(dc, parts[1], text, format | DT_CENTER, enabled, GetSysColor(COLOR_BTNTEXT));
            DrawLabel(dc, parts[2], text, format | DT_RIGHT, enabled, GetSysColor(COLOR_BTNTEXT));
        };
        if (d.simple) {
            drawPart(d.simplePart, client, SB_SIMPLEID);
        } else {
            for (size_t i = 0; i < d.parts.size(); ++i) {
                const RECT r = PartRect(hwnd, d, i);
                drawPart(d.parts[i], r, i);
                // The line at a part's right end is left out for the last part and for parts with
                // SBT_NOBORDERS.
                if (i + 1 < d.parts.size() && !(d.parts[i].flags & SBT_NOBORDERS))
                    FillSolid(dc, RECT{r.right - 1, r.top + 3, r.right, r.bottom - 2}, GetSysColor(COLOR_BTNSHADOW));
            }
        }
        SelectObject(dc, oldFont);
        if (!given)
            EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Status(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<StatusData>(hwnd, message, wParam, lParam, StatusProc);
}

// The version CommonControlsDllGetVersion reports, 6.0 unless SetCommonControlsVersionForTesting
// changes it. The two numbers are separate atomics, so a reader on another thread may see one
// changed before the other.
std::atomic<DWORD> g_majorVersion{6};
std::atomic<DWORD> g_minorVersion{0};

} // namespace

namespace hvn::win::detail {

void RegisterListViewControls();
void RegisterTreeTabControls();

// Pairs each class name with its CALLBACK_ function, which finds the window's data and calls the
// matching Proc. A control added to this file needs a line here, as InitCommonControls registers
// nothing.
void RegisterCommonControls()
{
    RegisterListViewControls();
    RegisterTreeTabControls();
    RegisterControlClass(TOOLBARCLASSNAMEW, CALLBACK_Toolbar);
    RegisterControlClass(TOOLTIPS_CLASSW, CALLBACK_Tooltip);
    RegisterControlClass(UPDOWN_CLASSW, CALLBACK_UpDown);
    RegisterControlClass(PROGRESS_CLASSW, CALLBACK_Progress);
    RegisterControlClass(TRACKBAR_CLASSW, CALLBACK_Trackbar);
    RegisterControlClass(HOTKEY_CLASSW, CALLBACK_HotKey);
    RegisterControlClass(STATUSCLASSNAMEW, CALLBACK_Status);
}

HRESULT CommonControlsDllGetVersion(DLLVERSIONINFO* info)
{
    // A larger structure is accepted, but only the fields of DLLVERSIONINFO are filled in.
    if (!info || info->cbSize < sizeof(DLLVERSIONINFO))
        return static_cast<HRESULT>(0x80070057u); // E_INVALIDARG
    info->dwMajorVersion = g_majorVersion;
    info->dwMinorVersion = g_minorVersion;
    info->dwBuildNumber = 0;
    info->dwPlatformID = 2; // DLLVER_PLATFORM_NT
    return 0;
}

} // namespace hvn::win::detail

namespace hvn::win {

void SetCommonControlsVersionForTesting(DWORD major, DWORD minor)
{
    g_majorVersion = major;
    g_minorVersion = minor;
}

} // namespace hvn::win

extern "C" {

void InitCommonControls()
{
}

// The size must match exactly and a null pointer gives FALSE. The requested class flags are not
// looked at, so they do not affect the answer.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    // The classes exist from the start; only the structure is checked.
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

} // extern "C"
