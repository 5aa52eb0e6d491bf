/*
 * Turns the Windows messages of small child controls into IDynCtrlNotify calls. A notification
 * sent to the parent comes back to the control through OnChildNotify, where the class picks out
 * the codes it knows, brings its own state up to date, tells m_notify when one is set and returns
 * TRUE to end the handling; other messages go to the base class. Number fields and sliders work in
 * pairs and drive each other, with an m_busy flag on either side to stop the echo. The topic
 * header and the list box also paint themselves, and the list box runs its own popup menu.
 */
#include "dyndialog/attributes/DynCtrlWindows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dyndialog/NumberText.h"
#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/window/Input.h"

namespace {

// Maps a colour component from 0 to 1 onto 0 to 255. Adding 0.5 before the cut rounds to nearest:
// 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
BYTE Channel(float c)
{
    return static_cast<BYTE>(static_cast<unsigned>(c * 255.0f + 0.5f) & 0xFFu);
}

} // namespace

// ---- buttons --------------------------------------------------------------------------------

BOOL CDynButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return CButton::OnChildNotify(message, wParam, lParam, result);
    if (m_notify)
        m_notify->OnDynButton(0, 0);
    return TRUE;
}

BOOL CDynButtonCheck::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return CButton::OnChildNotify(message, wParam, lParam, result);
    // The state is only read, so the button must have toggled itself before the click arrives, as
    // an auto check box does.
    if (m_notify)
        m_notify->OnDynCheck(0, GetCheck() != 0);
    return TRUE;
}

BOOL CDynButton3State::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return CButton::OnChildNotify(message, wParam, lParam, result);
    // The state is stepped here, 0 to 1 to 2 and back to 0, so the button must not have an auto
    // style; Windows would then advance it a second time.
    SetCheck((GetCheck() + 1) % 3);
    if (m_notify)
        m_notify->OnDyn3State(0, GetCheck());
    return TRUE;
}

BOOL CDynButtonRadio::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return CButton::OnChildNotify(message, wParam, lParam, result);
    // The second argument carries the button's index, which tells the host which radio was picked.
    if (m_notify)
        m_notify->OnDynButton(0, static_cast<int>(m_index));
    return TRUE;
}

BOOL CDynButtonColor::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return MButtonColor::OnChildNotify(message, wParam, lParam, result);
    CColorDialog dialog(RGB(Channel(m_color.red), Channel(m_color.green), Channel(m_color.blue)), 0, nullptr);
    // Leaving the dialog without OK keeps the colour and tells the host nothing.
    if (dialog.DoModal() != IDOK)
        return TRUE;
    const COLORREF chosen = dialog.GetColor();
    SetColor(chosen, true);
    // The stored components become multiples of 1/255, which Channel turns back into the same
    // bytes when the dialog is next opened.
    m_color.red = GetRValue(chosen) / 255.0f;
    m_color.green = GetGValue(chosen) / 255.0f;
    m_color.blue = GetBValue(chosen) / 255.0f;
    if (m_notify)
        m_notify->OnDynColor(0, m_color);
    return TRUE;
}

BOOL CDynButtonMaterial::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED)
        return MButtonColor::OnChildNotify(message, wParam, lParam, result);
    // The dialog is held by pointer and given back with Release, so each way out after this point
    // has to release it exactly once.
    IMaterialDlg* dialog = CMaterialDlgFactory::CreateInstance(MATERIALDLG_TYPE2);
    if (!dialog)
        return TRUE;
    dialog->SetAmbient(m_material.GetAmbient());
    dialog->SetDiffuse(m_material.GetDiffuse());
    dialog->SetSpecular(m_material.GetSpecular());
    dialog->SetEmissive(m_material.GetEmissive());
    dialog->SetShininess(m_material.GetShininess());
    if (dialog->DoModal() != 1) {
        dialog->Release();
        return TRUE;
    }
    m_material.SetAmbient(dialog->GetAmbient());
    m_material.SetDiffuse(dialog->GetDiffuse());
    // SetSpecular takes a shininess as well; the present one is passed on, and SetShininess below
    // puts in the dialog's value.
    m_material.SetSpecular(dialog->GetSpecular(), m_material.GetShininess());
    m_material.SetEmissive(dialog->GetEmissive());
    m_material.SetShininess(dialog->GetShininess());
    dialog->Release();
    if (m_notify)
        m_notify->OnDynMaterial(0, m_material);
    // A COLORREF needs a zero top byte, so only the low 24 bits of the diffuse value go to the
    // button face.
    SetColor(m_material.GetDiffuse() & 0xFFFFFFu, true);
    return TRUE;
}

// ---- topic header ---------------------------------------------------------------------------

int CDynButtonTopic::mg_style = 2;

// Handles both the click that folds or unfolds the topic and the owner-draw request. BN_CLICKED is
// 0, so this relies on ReflectedCode giving something else for WM_DRAWITEM; otherwise each repaint
// would count as a click.
BOOL CDynButtonTopic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != BN_CLICKED) {
        if (message == WM_DRAWITEM) {
            DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            return TRUE;
        }
        return CButton::OnChildNotify(message, wParam, lParam, result);
    }
    // Flipped before the repaint and the notify, so that both the arrow and the host see the new
    // state.
    m_expanded = !m_expanded;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
    SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(::LoadIconW(module, MAKEINTRESOURCEW(32512))));
    Invalidate(TRUE);
    if (m_notify)
        m_notify->OnDynCheck(0, m_expanded);
    return TRUE;
}

// A right click switches the drawing style. mg_style is static, so the switch holds for all topic
// headers, each showing it when it is next painted.
LRESULT CDynButtonTopic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // In style 1 the background is reported as erased without being touched, which leaves the
    // painting to DrawItem alone.
    if (message == WM_ERASEBKGND && mg_style == 1)
        return TRUE;
    const LRESULT result = CButton::WindowProc(message, wParam, lParam);
    if (message == WM_RBUTTONUP)
        mg_style = mg_style == 2 ? 1 : 2;
    return result;
}

void CDynButtonTopic::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    CDC dc(dis->hDC);
    // Both drawing routines leave brushes, pens, colours or modes changed in the DC; the saved
    // state puts them back in one step.
    const int saved = ::SaveDC(dis->hDC);
    if (mg_style == 1)
        DrawCaptioned(dc, CRect(dis->rcItem));
    else
        DrawFramed(dc, CRect(dis->rcItem));
    ::RestoreDC(dis->hDC, saved);
}

// Draws a push-button square with an arrow, the label in semibold and an etched line from the
// label to the right edge.
void CDynButtonTopic::DrawFramed(CDC& dc, CRect r)
{
    r.top += 2;
    r.bottom -= 1;
    // The width is taken from the height, which keeps the button square whatever the row height.
    CRect square(r.left, r.top, r.left + r.Height(), r.bottom);
    ::DrawFrameControl(dc, &square, DFC_BUTTON, DFCS_BUTTONPUSH);
    square.DeflateRect(1, 1);
    ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    if (m_expanded) {
        // Centres an arrow 8 wide and 4 high. With a square from 1 to 17, x is (1 + 17 - 8) / 2 =
        // 5, so the arrow runs from 5 to 13 around the middle at 9. The collapsed arrow swaps the
        // two sizes.
        const int x = (square.left + square.right - 8) / 2, y = (square.top + square.bottom - 4) / 2;
        const POINT down[3] = {{x, y}, {x + 8, y}, {x + 4, y + 4}};
        ::Polygon(dc, down, 3);
    } else {
        const int x = (square.left + square.right - 4) / 2, y = (square.top + square.bottom - 8) / 2;
        const POINT right[3] = {{x, y}, {x + 4, y + 4}, {x, y + 8}};
        ::Polygon(dc, right, 3);
    }
    CString text;
    GetWindowText(text);
    LOGFONTW lf{};
    HFONT base = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObjectW(base ? static_cast<HGDIOBJ>(base) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // Only the weight differs from the control's own font, so the label follows the face and size
    // the window was given.
    lf.lfWeight = FW_SEMIBOLD;
    HFONT bold = ::CreateFontIndirectW(&lf);
    // The font must be selected before the label is measured, and the old one selected again
    // before this one is deleted, since a font still in a DC must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, bold);
    CRect label(square.right + 1 + 4, r.top, r.right, r.bottom);
    ::DrawTextW(dc, text, text.GetLength(), &label, DT_SINGLELINE | DT_CALCRECT);
    // Measured from the label before it is shifted. If the text ends at 80, the line starts at 86
    // and the shifted text ends at 83, which leaves a gap of 3. A label that fills the row gets no
    // line.
    CRect etch(label.right + 6, (r.top + r.bottom) / 2, r.right, (r.top + r.bottom) / 2 + 2);
    if (etch.left < etch.right)
        ::DrawEdge(dc, &etch, EDGE_ETCHED, BF_TOP);
    ::SetBkMode(dc, TRANSPARENT);
    label.OffsetRect(3, 2);
    ::DrawTextW(dc, text, text.GetLength(), &label, DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::DeleteObject(bold);
}

// Draws a plus or minus box beside a system-style caption bar, which DrawCaption fills from the
// window's own text.
void CDynButtonTopic::DrawCaptioned(CDC& dc, CRect r)
{
    r.top += 4;
    r.bottom -= 3;
    CRect square(r.left, r.top, r.left + r.Height(), r.bottom);
    // Filled one pixel larger than the button drawn over it, so the caption colour remains as a
    // thin border.
    dc.FillSolidRect(&square, ::GetSysColor(COLOR_ACTIVECAPTION));
    square.DeflateRect(1, 1);
    ::DrawFrameControl(dc, &square, DFC_BUTTON, DFCS_BUTTONPUSH);
    square.DeflateRect(1, 1);
    const int midY = (square.top + square.bottom) / 2, midX = (square.left + square.right) / 2;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), dark = ::GetSysColor(COLOR_3DDKSHADOW);
    // The third and fourth arguments are width and height, not edges. With left 2 and right 16 the
    // bar starts at 3, is 11 wide and stops before 14.
    dc.FillSolidRect(square.left + 1, midY - 1, square.right - 2 - (square.left + 1), 1, shadow);
    dc.FillSolidRect(square.left, midY, square.right - 2 - square.left, 1, dark);
    // The horizontal bar alone is a minus; a collapsed topic adds the vertical bar to make it a
    // plus.
    if (!m_expanded) {
        dc.FillSolidRect(midX - 1, square.top, 1, square.bottom - 1 - square.top, shadow);
        dc.FillSolidRect(midX, square.top, 1, square.bottom - 1 - square.top, dark);
    }
    CRect caption(square.right + 1 + 2, r.top, r.right, r.bottom);
    ::DrawCaption(m_hWnd, dc, &caption, DC_GRADIENT | DC_ICON | DC_SMALLCAP | DC_ACTIVE | DC_TEXT);
}

// ---- combo and list -------------------------------------------------------------------------

BOOL CDynComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const UINT code = ReflectedCode(message, wParam);
    using Op = void (IDynCtrlNotify::*)(uint32_t);
    // The switch only chooses the operation, and one call below makes it. A call through a pointer
    // to a virtual member still reaches the host's override.
    Op op = nullptr;
    switch (code) {
    case CBN_EDITCHANGE: op = &IDynCtrlNotify::OnDynComboEditChange; break;
    case CBN_CLOSEUP: op = &IDynCtrlNotify::OnDynComboCloseUp; break;
    case CBN_DBLCLK: op = &IDynCtrlNotify::OnDynComboDblClk; break;
    case CBN_DROPDOWN: op = &IDynCtrlNotify::OnDynComboDropDown; break;
    case CBN_EDITUPDATE: op = &IDynCtrlNotify::OnDynComboEditUpdate; break;
    case CBN_KILLFOCUS: op = &IDynCtrlNotify::OnDynComboKillFocus; break;
    case CBN_SELCHANGE: op = &IDynCtrlNotify::OnDynComboSelChange; break;
    case CBN_SELENDCANCEL: op = &IDynCtrlNotify::OnDynComboSelEndCancel; break;
    case CBN_SELENDOK: op = &IDynCtrlNotify::OnDynComboSelEndOk; break;
    case CBN_SETFOCUS: op = &IDynCtrlNotify::OnDynComboSetFocus; break;
    default: return CComboBox::OnChildNotify(message, wParam, lParam, result);
    }
    if (m_notify)
        (m_notify->*op)(0);
    return TRUE;
}

// The owner-draw messages carry a structure in lParam and are dealt with first; what remains is
// matched by notification code.
BOOL CDynListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_COMPAREITEM) {
        // Without a host all items compare as equal. The answer goes back to the list box through
        // result, not through the return value, which only says that the message was handled.
        const int order = m_notify ? m_notify->OnDynListCompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam), 0) : 0;
        if (result)
            *result = order;
        return TRUE;
    }
    if (message == WM_DELETEITEM) {
        if (m_notify)
            m_notify->OnDynListDeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam), 0);
        return TRUE;
    }
    using Op = void (IDynCtrlNotify::*)(uint32_t);
    Op op = nullptr;
    switch (ReflectedCode(message, wParam)) {
    case LBN_SELCHANGE: op = &IDynCtrlNotify::OnDynListSelChange; break;
    case LBN_DBLCLK: op = &IDynCtrlNotify::OnDynListDblClk; break;
    case LBN_KILLFOCUS: op = &IDynCtrlNotify::OnDynListKillFocus; break;
    case LBN_SELCANCEL: op = &IDynCtrlNotify::OnDynListSelCancel; break;
    case LBN_SETFOCUS: op = &IDynCtrlNotify::OnDynListSetFocus; break;
    default: return CListBox::OnChildNotify(message, wParam, lParam, result);
    }
    if (m_notify)
        (m_notify->*op)(0);
    return TRUE;
}

void CDynListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Windows asks for item -1 when an empty list has the focus; the cast to int makes that a
    // negative number that can be turned away before GetText is called.
    if (!dis || static_cast<int>(dis->itemID) < 0 || static_cast<int>(dis->itemID) >= GetCount())
        return;
    HDC dc = dis->hDC;
    const COLORREF savedText = ::GetTextColor(dc), savedBack = ::GetBkColor(dc);
    COLORREF text = savedText, back = savedBack;
    // A selected row takes the system highlight colours, and the host is not asked.
    if (dis->itemState & ODS_SELECTED) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    } else if (m_notify) {
        COLORREF colours[2] = {savedText, savedBack};
        m_notify->OnDynListItemColors(colours, 0, static_cast<int>(dis->itemID), dis->itemData);
        text = colours[0];
    }
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &dis->rcItem, brush);
    ::DeleteObject(brush);
    if (dis->itemState & ODS_FOCUS)
        ::DrawFocusRect(dc, &dis->rcItem);
    CString label;
    // The text comes from the list box itself, so an owner-drawn list must have the LBS_HASSTRINGS
    // style.
    GetText(static_cast<int>(dis->itemID), label);
    RECT r = dis->rcItem;
    ::DrawTextW(dc, label, label.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    ::SetTextColor(dc, savedText);
    ::SetBkColor(dc, savedBack);
}

// The host hears of the key or the right click before the list box acts on it. The menu runs to
// its end inside this call.
LRESULT CDynListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_DELETE && m_notify)
        m_notify->OnDynListDeleteKey(0);
    if (message == WM_RBUTTONDOWN && m_notify)
        ContextMenu(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CListBox::WindowProc(message, wParam, lParam);
}

// Asks the host for items, shows them and reports the choice. The caller must have checked
// m_notify, which is used here without a test.
void CDynListBox::ContextMenu(UINT flags, CPoint point)
{
    IDynCtrlNotify::MenuItems items;
    if (!m_notify->OnDynListContextMenu(0, flags, items) || items.empty())
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const auto& [command, text] : items) {
        if (command == -1)
            menu.AppendMenu(MF_SEPARATOR);
        else if (command != 0)
            menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(command), text.c_str());
    }
    // The mouse message gives client coordinates, while TrackPopupMenu wants screen coordinates.
    ClientToScreen(&point);
    // The frame would enable the items by its own commands while the menu is open.
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    // The earlier setting is kept and put back after the menu closes, so a frame that had it off
    // stays that way. The frame is null when the main window is not a CFrameWnd.
    const BOOL autoEnable = frame ? frame->m_bAutoMenuEnable : FALSE;
    if (frame)
        frame->m_bAutoMenuEnable = FALSE;
    // TPM_RETURNCMD hands the choice back as the result and TPM_NONOTIFY keeps the menu from
    // sending messages to the list box, so the host hears of it only through the call below.
    const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, this);
    if (frame)
        frame->m_bAutoMenuEnable = autoEnable;
    menu.DestroyMenu();
    if (chosen == 0)
        return;
    // The text is looked up by command, so if two items share one, the first item's text is
    // reported for either.
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.first == chosen; });
    m_notify->OnDynListContextCommand(0, flags, chosen, it != items.end() ? it->second : std::wstring());
}

// ---- numbers --------------------------------------------------------------------------------

template <class T> bool CDynEditNumber<T>::Accepts(wchar_t c)
{
    if ((c >= L'0' && c <= L'9') || c == L'\b')
        return true;
    if constexpr (std::is_floating_point_v<T>)
        return c == L'-' || c == L'.';
    else if constexpr (std::is_signed_v<T>)
        return c == L'-';
    else
        return false;
}

template <class T> bool CDynEditNumber<T>::GetValue(T& value) const
{
    CString text;
    GetWindowText(text);
    // Reads no more than the 31 characters that SetValue writes.
    return hvn::dyn::ParseNumber(text.Left(31), value);
}

// Places a value on the slider's scale of 0 to 1000, adding 0.5 to round. In a range of 0 to 3 the
// value 1 gives 333.33 + 0.5, cut to 333.
template <class T> int CDynEditNumber<T>::SliderPosition(T value) const
{
    const double span = double(m_maximum) - double(m_minimum);
    // An empty range would divide by zero, so the plain distance from the minimum stands in: 0
    // when the value equals it.
    const double ratio = span == 0.0 ? double(value) - double(m_minimum) : (double(value) - double(m_minimum)) / span;
    const double position = ratio * 1000.0 + 0.5;
    // A value far outside the range can exceed an int, so the clamp has to come before the cast.
    return static_cast<int>(std::clamp(position, -2147483648.0, 2147483647.0));
}

// The way back from a slider position. In a range of -10 to 10, position 250 gives -10 + 20 * 250
// / 1000 = -5. Integer types drop the fraction, so in 0 to 10 position 999 gives 9 and only 1000
// gives 10.
template <class T> T CDynEditNumber<T>::SliderValue(int position) const
{
    const double value = double(m_minimum) + (double(m_maximum) - double(m_minimum)) * position / 1000.0;
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value);
    else
        return static_cast<T>(std::clamp(std::trunc(value), double(std::numeric_limits<T>::min()),
                                         double(std::numeric_limits<T>::max())));
}

template <class T> void CDynEditNumber<T>::Tell()
{
    T value{};
    // The value travels as a float, which holds integers exactly only up to 16777216; a host that
    // needs larger ones exactly has to read the field.
    if (m_notify && GetValue(value))
        m_notify->OnDynNumber(0, static_cast<float>(value), m_component);
}

// Writes the text, moves the slider and tells the host, in that order. While this runs, m_busy
// drops the EN_UPDATE that the new text causes, and also a SetValue made by the host from inside
// the notification, which would otherwise recurse.
template <class T> void CDynEditNumber<T>::SetValue(T value)
{
    if (m_busy)
        return;
    m_busy = true;
    CString text;
    if constexpr (std::is_floating_point_v<T>)
        // Enough digits that the value read back from the text is the value set.
        text.Format(L"%.9g", double(value));
    else if constexpr (std::is_signed_v<T>)
        text.Format(L"%d", int(value));
    else
        text.Format(L"%u", unsigned(value));
    SetWindowText(text.Left(31));
    // Skipped while the slider is the source. In a range of 0 to 10 a thumb dragged to 333 gives
    // 3, and sending back position 300 would pull it from under the mouse.
    if (m_slider && !m_slider->m_busy)
        m_slider->SendMessage(TBM_SETPOS, TRUE, SliderPosition(value));
    Tell();
    m_busy = false;
}

// Follows the user's typing. Unlike SetValue it leaves the text alone, so the caret and a
// half-typed number are not disturbed.
template <class T> BOOL CDynEditNumber<T>::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectedCode(message, wParam) != EN_UPDATE)
        return CEdit::OnChildNotify(message, wParam, lParam, result);
    if (m_busy)
        return TRUE;
    T value{};
    if (!GetValue(value))
        return TRUE; // no number the field's type can hold: nothing moves
    if (m_slider && !m_slider->m_busy)
        m_slider->SendMessage(TBM_SETPOS, TRUE, SliderPosition(value));
    if (m_notify)
        m_notify->OnDynNumber(0, static_cast<float>(value), m_component);
    return TRUE;
}

template <class T> LRESULT CDynEditNumber<T>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A refused character is swallowed before the edit control sees it, so no EN_UPDATE follows.
    if (message == WM_CHAR && !Accepts(static_cast<wchar_t>(wParam)))
        return 0;
    return CEdit::WindowProc(message, wParam, lParam);
}

template <class T>
BOOL CDynSliderNumber<T>::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_HSCROLL)
        return CSliderCtrl::OnChildNotify(message, wParam, lParam, result);
    // The flag tells SetValue that the movement began here. SetValue also notifies the host, so
    // the slider makes no call of its own.
    if (m_edit && !m_busy) {
        m_busy = true;
        m_edit->SetValue(m_edit->SliderValue(GetPos()));
        m_busy = false;
    }
    return TRUE;
}

// The member bodies are in a source file, so other units can link only to the types instantiated
// here; a new number type needs a line for the field and one for the slider.
template class CDynEditNumber<float>;
template class CDynEditNumber<int32_t>;
template class CDynEditNumber<uint32_t>;
template class CDynSliderNumber<float>;
template class CDynSliderNumber<int32_t>;
template class CDynSliderNumber<uint32_t>;

// ---- text -----------------------------------------------------------------------------------

void CDynStringEdit::CommitWhenChanged()
{
    CString text;
    GetWindowText(text);
    if (m_notify && text != m_focusText)
        m_notify->OnDynStringCommit(0, text);
}

BOOL CDynStringEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (ReflectedCode(message, wParam)) {
    // Each change is reported at once, apart from the commit, which waits for Enter or the loss of
    // focus.
    case EN_CHANGE:
        if (m_notify) {
            CString text;
            GetWindowText(text);
            m_notify->OnDynStringChange(0, text);
        }
        return TRUE;
    // Takes the text that CommitWhenChanged later compares against.
    case EN_SETFOCUS: GetWindowText(m_focusText); return TRUE;
    case EN_KILLFOCUS: CommitWhenChanged(); return TRUE;
    default: return CEdit::OnChildNotify(message, wParam, lParam, result);
    }
}

LRESULT CDynStringEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class runs first, so the text compared afterwards already includes whatever the key
    // did.
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    if (message == WM_KEYUP && wParam == VK_RETURN)
        CommitWhenChanged();
    return result;
}
