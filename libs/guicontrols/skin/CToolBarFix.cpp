/*
 * Lays out a toolbar by wrapping a copy of its buttons into rows, and writes the result to the
 * control only on commit. CalcFixedLayout and CalcDynamicLayout lead to CalcLayout, which reads
 * the buttons, has SizeToolBar choose the row breaks, measures them with CalcSize and then adds
 * the margins. GetButton and SetButton both flip the enabled bit, so the copies hold it inverted
 * and must pass through both. Measuring depends on the comctl32 version, read once at static
 * initialisation. MCtrlToolBar turns buttons into separators and owns the combo boxes it creates
 * over them.
 */
#include "guicontrols/skin/CToolBarFix.h"

#include <algorithm>

#include "guicontrols/input/ComboBoxes.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"

namespace {

bool Hidden(const TBBUTTON& b) { return (b.fsState & TBSTATE_HIDDEN) != 0; }
bool Separator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }
bool Wrapped(const TBBUTTON& b) { return (b.fsState & TBSTATE_WRAP) != 0; }
// A separator that holds the place of a child control.
bool Placeholder(const TBBUTTON& b) { return Separator(b) && b.idCommand != 0; }

// Compares the fields one by one and leaves out the reserved bytes, which say nothing about how a
// button looks or acts.
bool SameButton(const TBBUTTON& a, const TBBUTTON& b)
{
    return a.iBitmap == b.iBitmap && a.idCommand == b.idCommand && a.fsState == b.fsState && a.fsStyle == b.fsStyle &&
           a.dwData == b.dwData && a.iString == b.iString;
}

// The bar's margins: an empty rectangle made inside is negative by them.
CRect EmptyInside(const CControlBar& bar, BOOL horizontal)
{
    CRect r(0, 0, 0, 0);
    bar.CalcInsideRect(r, horizontal);
    return r;
}

} // namespace

IMPLEMENT_DYNAMIC(CToolBarFix, CToolBar)
IMPLEMENT_DYNAMIC(MCtrlToolBar, CToolBar)

int CToolBarFix::ReadComCtl32Version()
{
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module)
        return 0;
    int version = 0;
    if (auto proc = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module, "DllGetVersion"))) {
        DLLVERSIONINFO info{};
        info.cbSize = sizeof info;
        static_assert(sizeof(DLLVERSIONINFO) == 20);
        // Major times 100 plus minor: 5.82 gives 582 and 4.70 gives 470. An unknown version stays
        // 0 and so falls under the oldest rules in GetButtonSize.
        if (proc(&info) >= 0) // success codes are not negative
            version = static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
    }
    FreeLibrary(module);
    return version;
}

int CToolBarFix::iVerComCtl32 = CToolBarFix::ReadComCtl32Version();

void CToolBarFix::GetButton(int index, TBBUTTON* button) const
{
    // When the control has no such button the result is zeroed, and the flip below then sets its
    // enabled bit.
    if (!SendMessage(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(button)))
        *button = TBBUTTON{};
    button->fsState ^= TBSTATE_ENABLED;
}

void CToolBarFix::SetButton(int index, TBBUTTON* button)
{
    // Read directly rather than through GetButton, so that both sides of the comparison have the
    // enabled bit as the control stores it.
    TBBUTTON present{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&present)))
        return;
    TBBUTTON wanted = *button;
    std::fill(std::begin(present.bReserved), std::end(present.bReserved), BYTE(0));
    std::fill(std::begin(wanted.bReserved), std::end(wanted.bReserved), BYTE(0));
    wanted.fsState ^= TBSTATE_ENABLED;
    // An unchanged button is left alone, so committing the same layout again causes no deletion,
    // insertion or repaint here.
    if (SameButton(present, wanted))
        return;
    // Hidden while it is replaced, so that the bar does not paint half a change.
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    if (style & WS_VISIBLE)
        SetWindowLongW(m_hWnd, GWL_STYLE, style & ~WS_VISIBLE);
    SendMessage(TB_DELETEBUTTON, WPARAM(index));
    SendMessage(TB_INSERTBUTTONW, WPARAM(index), reinterpret_cast<LPARAM>(&wanted));
    if (style & WS_VISIBLE)
        SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | WS_VISIBLE);
    // A separator's iBitmap is its width, so a change of kind or width moves the buttons after it
    // and the whole bar needs painting. Otherwise the button's own rectangle is enough.
    if (Separator(present) != Separator(wanted) || (Separator(wanted) && present.iBitmap != wanted.iBitmap)) {
        Invalidate(FALSE);
        return;
    }
    RECT r{};
    if (SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)))
        InvalidateRect(&r, FALSE);
}

// Takes the rectangle from the live control but the wrap state and style from the caller's copy,
// so trial breaks can be measured before they are committed. `index` must mean the same button in
// both.
CSize CToolBarFix::GetButtonSize(TBBUTTON* buttons, int index)
{
    RECT r{};
    SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    CSize size(r.right - r.left, r.bottom - r.top);
    const TBBUTTON& b = buttons[index];
    if (!Wrapped(b))
        return size;
    if (Separator(b)) {
        // Versions differ in what they report for a separator that ends a row.
        const int reportedWidth = size.cx;
        // A separator that ends a row adds no width, and its height becomes the gap between rows.
        // Above version 471 the reported width serves as that gap: 8 by 22 turns into 0 by 8.
        // Version 471 keeps the reported height.
        size.cx = 0;
        if (iVerComCtl32 <= 470)
            size.cy -= 3;
        else if (iVerComCtl32 > 471)
            size.cy = reportedWidth;
    } else if ((b.fsStyle & TBSTYLE_DROPDOWN) && !m_keepDropDownWidth) {
        size.cx = 0;
    }
    return size;
}

// Marks row breaks in the array and returns the number of rows. Three buttons of 23 with width 50
// reach 69 at the third, so the second gets the mark and the third starts row two. Old marks are
// cleared on the way.
int CToolBarFix::WrapToolBar(TBBUTTON* buttons, int count, int width)
{
    int x = 0, wraps = 0;
    for (int i = 0; i < count; ++i) {
        buttons[i].fsState &= BYTE(~TBSTATE_WRAP);
        if (Hidden(buttons[i]))
            continue;
        x += GetButtonSize(buttons, i).cx;
        if (x <= width)
            continue;
        // The row ends at the last free separator, else after the last visible button.
        int at = -1;
        // Both backward searches stop at a wrapped button, since that one ends the previous row.
        for (int j = i; j >= 0 && !Wrapped(buttons[j]); --j)
            if (Separator(buttons[j]) && !Hidden(buttons[j]) && buttons[j].idCommand == 0) {
                at = j;
                break;
            }
        // Placeholders are passed over here, so a row does not end on the separator of a child
        // control.
        if (at < 0)
            for (int j = i - 1; j >= 0 && !Wrapped(buttons[j]); --j)
                if (!Hidden(buttons[j]) && !Placeholder(buttons[j])) {
                    at = j;
                    break;
                }
        // The first button of a row may be wider than the limit; it stays, and the break falls
        // after it when the next visible button is reached. Width 0 thus puts plain buttons one to
        // a row.
        if (at < 0)
            continue;
        buttons[at].fsState |= TBSTATE_WRAP;
        x = 0;
        ++wraps;
        // Scanning goes on right after the break, so buttons between it and the one that
        // overflowed are measured again for the new row.
        i = at;
    }
    return wraps + 1;
}

CSize CToolBarFix::CalcSize(TBBUTTON* buttons, int count)
{
    CSize size(0, 0);
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        if (Hidden(buttons[i]))
            continue;
        const CSize b = GetButtonSize(buttons, i);
        rowHeight = std::max<int>(rowHeight, b.cy);
        x += b.cx;
        size.cx = std::max<LONG>(size.cx, x);
        size.cy = std::max<LONG>(size.cy, y + b.cy);
        if (Wrapped(buttons[i])) {
            x = 0;
            // A wrapped separator counts twice, as part of its row and as the gap below it. With
            // buttons 22 high and a separator of 0 by 8, the next row starts at 30 and ends at 52.
            y += rowHeight + (Separator(buttons[i]) ? b.cy : 0);
            rowHeight = 0;
        }
    }
    return size;
}

// Horizontally, `length` is the width available, and the narrowest width with the same number of
// rows is sought. Vertically, it is the height wanted, and the width is searched until the height
// matches or no further progress is possible. The answer is left as wrap marks in the array.
void CToolBarFix::SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical)
{
    if (!vertical) {
        const int target = WrapToolBar(buttons, count, length);
        int low = 0, high = length;
        // Skipped when width 0 already gives as many rows, because there is then no lower bound
        // that fails. For three buttons of 23 and length 60 the search ends at 46, the least width
        // that still gives two rows.
        if (WrapToolBar(buttons, count, 0) != target) {
            // The rows at `low` never match the target, so the search ends.
            for (;;) {
                const int mid = (low + high) / 2;
                if (WrapToolBar(buttons, count, mid) == target) {
                    high = mid;
                } else if (low == mid) {
                    // The last trial left the marks of a width that failed, so the array is
                    // wrapped again at the one that fits.
                    WrapToolBar(buttons, count, high);
                    break;
                } else {
                    low = mid;
                }
            }
        }
        const CSize size = CalcSize(buttons, count);
        WrapToolBar(buttons, count, size.cx);
        return;
    }
    WrapToolBar(buttons, count, 0);
    CSize smallest = CalcSize(buttons, count);
    WrapToolBar(buttons, count, 32767);
    CSize largest = CalcSize(buttons, count);
    while (smallest.cx < largest.cx) {
        WrapToolBar(buttons, count, (smallest.cx + largest.cx) / 2);
        const CSize measured = CalcSize(buttons, count);
        // Too tall means the bar must be wider, so the measured size becomes the lower bound. If
        // that changes nothing, the upper bound's layout is taken instead.
        if (length < measured.cy) {
            if (measured == smallest) {
                WrapToolBar(buttons, count, largest.cx);
                return;
            }
            smallest = measured;
        } else if (length > measured.cy) {
            // A measure that cannot narrow the range would repeat for ever.
            if (measured == largest)
                return;
            largest = measured;
        } else {
            return;
        }
    }
}

CSize CToolBarFix::CalcLayout(DWORD mode, int length)
{
    // Without a window the count is 0; the loops then do nothing and only margins and stretching
    // shape the result.
    const int count = m_hWnd ? int(SendMessage(TB_BUTTONCOUNT)) : 0;
    std::vector<TBBUTTON> buttons(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        GetButton(i, &buttons[static_cast<size_t>(i)]);
    TBBUTTON* b = buttons.data();

    // A bar of fixed size keeps the row breaks read from the control.
    if (!(m_dwStyle & CBRS_SIZE_FIXED)) {
        const bool horizontal = (mode & LM_HORZ) != 0;
        if (!(m_dwStyle & CBRS_SIZE_DYNAMIC))
            SizeToolBar(b, count, horizontal ? 32767 : 0);
        else if (mode & LM_MRUWIDTH)
            SizeToolBar(b, count, int(m_nMRUWidth));
        else if (mode & LM_HORZDOCK)
            SizeToolBar(b, count, 32767);
        else if (mode & LM_VERTDOCK)
            SizeToolBar(b, count, 0);
        else if (length == -1)
            SizeToolBar(b, count, (m_dwStyle & CBRS_FLOATING) ? int(m_nMRUWidth) : (horizontal ? 32767 : 0));
        else {
            const CRect inside = EmptyInside(*this, horizontal);
            const BOOL byHeight = (mode & LM_LENGTHY) != 0;
            // The inside rectangle is negative by the margins, so adding it shrinks the length:
            // 100 with margins of 3 on both sides gives 94. The subtraction near the end of this
            // method adds them back.
            SizeToolBar(b, count, length + (byHeight ? inside.Height() : inside.Width()), byHeight);
        }
    }
    CSize size = CalcSize(b, count);

    if (mode & LM_COMMIT) {
        struct Control {
            int index;
            int id;
            CRect item;
        };
        // The placeholders' positions are noted before SetButton changes the layout, as they can't
        // be recovered afterwards.
        std::vector<Control> controls;
        for (int i = 0; i < count; ++i)
            if (Placeholder(buttons[static_cast<size_t>(i)])) {
                CRect r(0, 0, 0, 0);
                SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
                ClientToScreen(&r);
                controls.push_back({i, buttons[static_cast<size_t>(i)].idCommand, r});
            }
        // CToolBar carries out a postponed layout when this flag is set, which could start another
        // commit inside this one; the old value is put back at the end.
        const BOOL delayed = m_bDelayedButtonLayout;
        m_bDelayedButtonLayout = FALSE;
        // Remembered without margins, the form in which SizeToolBar takes it for LM_MRUWIDTH.
        if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC))
            m_nMRUWidth = UINT(size.cx);
        for (int i = 0; i < count; ++i)
            SetButton(i, &buttons[static_cast<size_t>(i)]);
        for (const Control& c : controls) {
            CWnd* child = GetDlgItem(c.id);
            if (!child)
                continue;
            CRect now(0, 0, 0, 0);
            SendMessage(TB_GETITEMRECT, WPARAM(c.index), reinterpret_cast<LPARAM>(&now));
            ClientToScreen(&now);
            CRect window;
            child->GetWindowRect(&window);
            // The child moves by as much as its separator did and keeps its offset inside it: from
            // a separator at 100 to one at 20, a child at 103 goes to 23.
            CPoint at(window.left + now.left - c.item.left, window.top + now.top - c.item.top);
            ScreenToClient(&at);
            child->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
        }
        m_bDelayedButtonLayout = delayed;
    }

    const CRect inside = EmptyInside(*this, (mode & LM_HORZ) != 0);
    size.cx -= inside.Width();
    size.cy -= inside.Height();
    // A stretched bar takes the whole length of its side; else the buttons decide (the
    // window's present size must not hold a bar at its old shape).
    const bool stretch = (mode & LM_STRETCH) != 0, horizontal = (mode & LM_HORZ) != 0;
    const CSize fixed(stretch && horizontal ? 32767 : 0, stretch && !horizontal ? 32767 : 0);
    size.cx = std::max(size.cx, fixed.cx);
    size.cy = std::max(size.cy, fixed.cy);
    if (m_hWnd)
        Invalidate(TRUE);
    return size;
}

CSize CToolBarFix::CalcDynamicLayout(int length, DWORD mode)
{
    // Commit and remembered-width requests are kept out because CalcFixedLayout would drop those
    // mode bits.
    if (length == -1 && !(mode & LM_MRUWIDTH) && !(mode & LM_COMMIT) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
    return CalcLayout(mode, length);
}

CSize CToolBarFix::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    return CalcLayout((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0));
}

MCtrlToolBar::~MCtrlToolBar()
{
    // Windows still alive are destroyed before their C++ objects; a combo whose handle is already
    // null needs no call.
    for (auto& combo : m_combos)
        if (combo->m_hWnd)
            combo->DestroyWindow();
    m_combos.clear();
}

// Replaces the button of commandId with a separator as wide as size->cx and creates the combo box
// over it. Returns null for an unknown kind, a null size, a bar without a window, a command not
// found or a failed creation. The bar owns the result, so the caller must not delete it.
CComboBox* MCtrlToolBar::AddComboBox(BYTE kind, UINT commandId, DWORD style, CSize* size, UINT controlId)
{
    if (kind > COMBO_TYPED || !size || !m_hWnd)
        return nullptr;
    const int index = CommandToIndex(commandId);
    TBBUTTON button{};
    if (index < 0 || !SendMessage(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)))
        return nullptr;
    // Only style and width change; the command id stays, and a separator with a non-zero id is
    // what marks the place of a child control.
    button.fsStyle = TBSTYLE_SEP;
    button.iBitmap = size->cx;
    SendMessage(TB_DELETEBUTTON, WPARAM(index));
    SendMessage(TB_INSERTBUTTONW, WPARAM(index), reinterpret_cast<LPARAM>(&button));
    CRect r(0, 0, 0, 0);
    SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    // A combo box's creation height includes its drop-down list, so size->cy adds room for the
    // list below the button.
    r.bottom += size->cy;
    std::unique_ptr<CComboBox> combo =
        kind == COMBO_PLAIN ? std::make_unique<CComboBox>() : std::unique_ptr<CComboBox>(std::make_unique<MCtrlComboBox>());
    if (!combo->Create(style | WS_CHILD | WS_VISIBLE, r, this, controlId))
        return nullptr;
    // Index -1 addresses the selection field, not the rows of the list.
    combo->SendMessage(CB_SETITEMHEIGHT, WPARAM(-1), 16);
    combo->ShowWindow(SW_SHOW);
    m_combos.push_back(std::move(combo));
    return m_combos.back().get();
}
