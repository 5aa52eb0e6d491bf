/*
 * Implements the edit boxes that open over a row: one base for the messages, a template for typed
 * values and a box for labels. The base handlers turn Windows messages into virtual calls, and the
 * derived boxes parse the text and report to their owner. Typing and pasting both fill the scratch
 * text first, because the character rules judge against it. Every ending commits or reverts first
 * and then calls Finish, since the page may destroy the window during that call.
 */
#include "dyndialog/topics/CWndTrackEdit.h"

#include "dyndialog/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "dyndialog/topics/MControlTrackWnd.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"

namespace MControls {

namespace {

// Editing shortcuts reach the box as WM_CHAR codes too, so a numeric box has to let these through
// or the edit control would never act on them.
bool IsControlCharacter(wchar_t c)
{
    return c == 3 || c == 8 || c == 22 || c == 24 || c == 26;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

enum class Kind { Signed, Unsigned, Real, UnsignedReal, Text };

} // namespace

template <class T>
struct TrackValueRules {
    // std::is_signed is true for floating types as well, so the floating test has to come first.
    static constexpr Kind kind = std::is_floating_point_v<T> ? Kind::Real
                                 : std::is_signed_v<T>       ? Kind::Signed
                                                             : Kind::Unsigned;
    static bool Parse(const CString& text, T& out) { return hvn::dyn::ParseNumber(text, out); }
    static bool Differs(const T& a, const T& b)
    {
        // The shown text may be rounded, so nearby reals count as equal: 1.00005 against 1.0 does
        // not differ, 1.001 does.
        if constexpr (std::is_floating_point_v<T>)
            return std::fabs(double(a) - double(b)) > 0.0001;
        else
            return a != b;
    }
};

template <>
struct TrackValueRules<MUnsignedReal> {
    // This kind never reaches the sign test in _IsCharAllowed, which is what keeps a typed or
    // pasted sign out.
    static constexpr Kind kind = Kind::UnsignedReal;
    static bool Parse(const CString& text, MUnsignedReal& out) { return hvn::dyn::ParseNumber(text, out.value); }
    static bool Differs(const MUnsignedReal& a, const MUnsignedReal& b) { return std::fabs(a.value - b.value) > 0.0001; }
};

template <>
struct TrackValueRules<CString> {
    static constexpr Kind kind = Kind::Text;
    // Text is not parsed at all; Read hands the window text over directly.
    static bool Parse(const CString&, CString&) { return false; }
    static bool Differs(const CString& a, const CString& b) { return a != b; }
};

// ---- the shared box -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndTrackEditBase, CEdit)
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_CONTEXTMENU()
ON_WM_KEYUP()
END_MESSAGE_MAP()

void CWndTrackEditBase::DestroyAndDelete(CWndTrackEditBase* window)
{
    HandlerDepth::DestroyAndDelete(window);
}

LRESULT CWndTrackEditBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message runs inside HandlerDepth, so when Finish leads the page to call
    // DestroyAndDelete, the object outlives the handler still on the stack.
    return HandlerDepth::Run(this, [&] { return CEdit::WindowProc(message, wParam, lParam); });
}

CString CWndTrackEditBase::WindowText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

// Typing replaces the selection, so the rules must see the text without it. With "12345" and "34"
// selected, the scratch becomes "125" and the start 2.
void CWndTrackEditBase::TakeScratch()
{
    m_scratch = WindowText();
    int end = 0;
    GetSel(m_selectionStart, end);
    m_scratch.Delete(m_selectionStart, end - m_selectionStart);
}

// SendMessage returns only after the page has handled the stop, so callers do nothing with the
// window afterwards. A box without a window or parent tells nobody.
void CWndTrackEditBase::Finish()
{
    CWnd* page = m_hWnd ? GetParent() : nullptr;
    if (page)
        page->SendMessage(WM_TOPICPAGE_STOPTRACKING, reinterpret_cast<WPARAM>(m_hWnd),
                          reinterpret_cast<LPARAM>(m_owner));
}

void CWndTrackEditBase::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Enter and Escape never reach the edit control, so even a multi-line box takes no line break
    // from Enter.
    if (character == 13) {
        OnEnter();
        Finish();
        return;
    }
    if (character == 27) {
        OnEscape();
        Finish();
        return;
    }
    // A refused character stops here and leaves the text untouched. For an accepted one, EN_CHANGE
    // fires inside CEdit::OnChar, so OnTextChanged runs before OnTyped.
    TakeScratch();
    if (!_IsCharAllowed(wchar_t(character)))
        return;
    CEdit::OnChar(character, repeat, flags);
    OnTyped();
}

UINT CWndTrackEditBase::OnGetDlgCode()
{
    // Keeps a dialog from taking Enter, Escape and Tab for itself, so that OnChar gets them.
    return DLGC_WANTALLKEYS;
}

void CWndTrackEditBase::OnSetFocus(CWnd* previous)
{
    CEdit::OnSetFocus(previous);
    // Selects everything, so the first typed character replaces the old text.
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

void CWndTrackEditBase::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    // The commit reads the window text, so it must come before Finish.
    OnFocusLost();
    Finish();
}

void CWndTrackEditBase::OnChange()
{
    OnTextChanged();
}

BOOL CWndTrackEditBase::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    OnWheel(delta);
    return CEdit::OnMouseWheel(flags, delta, point);
}

void CWndTrackEditBase::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    OnKeyReleased(key);
    CEdit::OnKeyUp(key, repeat, flags);
}

LRESULT CWndTrackEditBase::OnPaste(WPARAM, LPARAM)
{
    // If OpenClipboard fails, nothing is open and there is nothing to close.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_hWnd))
        return 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* pasted = static_cast<const wchar_t*>(GlobalLock(data))) {
            // All or nothing: each character judged against the text it joins.
            TakeScratch();
            bool accepted = true;
            // Each accepted character joins the scratch before the next is judged, so "1.2.3"
            // fails at its second point and nothing is pasted. A number copied with its line break
            // is refused whole as well. An empty text is accepted and just removes the selection.
            for (const wchar_t* p = pasted; *p && accepted; ++p) {
                accepted = _IsCharAllowed(*p);
                if (accepted)
                    m_scratch.Insert(m_selectionStart++, *p);
            }
            if (accepted) {
                // Setting the text loses the caret, so it is put back behind the last pasted
                // character.
                SetWindowText(m_scratch);
                SendMessage(EM_SETSEL, WPARAM(m_selectionStart), LPARAM(m_selectionStart));
                SendMessage(EM_SCROLLCARET);
            }
            // The memory belongs to the clipboard: it is unlocked here, not freed.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return 0;
}

void CWndTrackEditBase::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    MMenuBuilder builder(&menu, 0);
    // The parent need not be a page; without one the edit items still work and other picks are
    // dropped.
    auto* page = dynamic_cast<IControlNotify*>(GetParent());
    const IControlNotify::ControlHandle handle(m_owner);
    if (page)
        page->OnBuildContextMenu(handle, builder);
    int start = 0, end = 0;
    GetSel(start, end);
    const bool selection = start != end;
    const auto state = [](bool enabled) { return UINT(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED)); };
    // Read after the page has had the builder. The edit items are numbered from this offset, which
    // the switch subtracts again: with an offset of 0x10, Cut is listed as 0xE133 and comes back
    // as 0xE123.
    const UINT o = builder.m_offset;
    if (menu.GetMenuItemCount() > 0)
        menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(state(SendMessage(EM_CANUNDO) != 0), o + kEditUndo, L"Undo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(state(selection), o + kEditCut, L"Cut");
    menu.AppendMenu(state(selection), o + kEditCopy, L"Copy");
    menu.AppendMenu(state(IsClipboardFormatAvailable(CF_TEXT) != 0), o + kEditPaste, L"Paste");
    menu.AppendMenu(state(selection), o + kEditClear, L"Delete");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(state(GetWindowTextLength() > 0), o + kEditSelectAll, L"Select All");
    const UINT picked = TrackControlMenu(*this, menu, point);
    switch (picked >= o ? picked - o : picked) {
    case kEditClear: SendMessage(WM_CLEAR); break;
    case kEditCopy: SendMessage(WM_COPY); break;
    case kEditCut: SendMessage(WM_CUT); break;
    // Goes through OnPaste, so the menu cannot bring in characters that typing would refuse.
    case kEditPaste: SendMessage(WM_PASTE); break;
    case kEditSelectAll:
        SendMessage(EM_SETSEL, 0, -1);
        SendMessage(EM_SCROLLCARET);
        break;
    case kEditUndo: SendMessage(EM_UNDO); break;
    default:
        // The page gets the id as picked, without the offset taken off.
        if (page)
            page->OnContextMenuCommand(handle, picked);
    }
}

// ---- the typed box --------------------------------------------------------------------

template <class T>
CWndTrackEdit<T>::CWndTrackEdit(MControlTrackWndEdit<T>* owner)
    : CWndTrackEditBase(owner), m_start(owner->GetValue()), m_current(owner->GetValue()), m_typedOwner(owner)
{
}

template <class T>
bool CWndTrackEdit<T>::Create(CWnd* parent, UINT id, bool multiLine)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    if (multiLine)
        style |= WS_VSCROLL | ES_MULTILINE;
    return CEdit::Create(style, CRect(0, 0, 100, 100), parent, id) != FALSE;
}

template <class T>
bool CWndTrackEdit<T>::_GetValue(const CString& text, T& value)
{
    if constexpr (std::is_same_v<T, CString>) {
        (void)text;
        (void)value;
        return false;
    } else {
        // An emptied box has no value, so clearing it is not reported as zero.
        if (text.IsEmpty())
            return false;
        return TrackValueRules<T>::Parse(text, value);
    }
}

template <class T>
bool CWndTrackEdit<T>::_Differs(const T& a, const T& b)
{
    return TrackValueRules<T>::Differs(a, b);
}

namespace {

// The window text as a value: CString takes the text itself.
template <class T>
bool Read(const CString& text, T& value)
{
    if constexpr (std::is_same_v<T, CString>) {
        value = text;
        return true;
    } else {
        return CWndTrackEdit<T>::_GetValue(text, value);
    }
}

} // namespace

// Takes the window text into m_current and tells whether that changed it. The comparison is exact,
// without the display tolerance of _Differs. Text that does not parse, such as a lone "-", leaves
// m_current as it was.
template <class T>
bool CWndTrackEdit<T>::_UpdateChangedValue()
{
    T v{};
    if (!Read(WindowText(), v) || v == m_current)
        return false;
    m_current = v;
    return true;
}

template <class T>
bool CWndTrackEdit<T>::SignAllowed(wchar_t c) const
{
    if (c != L'-' && c != L'+')
        return false;
    // Must come before the look at m_scratch[0], which an empty text does not have.
    if (m_scratch.IsEmpty())
        return true;
    // A sign fits only in front of a text that has none: "5" takes "-" at position 0, while "-5"
    // refuses it there and at any other position.
    return m_selectionStart == 0 && m_scratch[0] != L'-' && m_scratch[0] != L'+';
}

template <class T>
bool CWndTrackEdit<T>::_IsCharAllowed(wchar_t c) const
{
    const Kind kind = TrackValueRules<T>::kind;
    if (kind == Kind::Text)
        return true;
    if (IsControlCharacter(c) || IsDigit(c))
        return true;
    if ((kind == Kind::Signed || kind == Kind::Real) && SignAllowed(c))
        return true;
    // One point per number. The selection is already out of the scratch, so typing "." over the
    // ".5" of "1.5" is accepted.
    if ((kind == Kind::Real || kind == Kind::UnsignedReal) && c == L'.')
        return m_scratch.Find(L'.') < 0;
    return false;
}

// Only marks the box as modified. The key code equals the character for the digits of the main key
// row. In a text box any released key counts, arrows included, and then the loss of focus reports
// the value even if it is unchanged.
template <class T>
void CWndTrackEdit<T>::OnKeyReleased(UINT key)
{
    const Kind kind = TrackValueRules<T>::kind;
    const wchar_t c = wchar_t(key);
    bool counts = false;
    switch (kind) {
    case Kind::Text: counts = true; break;
    case Kind::Signed: counts = IsControlCharacter(c) || IsDigit(c) || SignAllowed(c); break;
    case Kind::Unsigned: counts = IsControlCharacter(c) || IsDigit(c); break;
    default: counts = _IsCharAllowed(c); break;
    }
    if (counts)
        m_modified = true;
}

// Expects the owner to hold v already, since the new text comes from the owner. Text that means v
// in another form stays, so "1.50" is not rewritten for 1.5, and neither is a half-typed "-" that
// does not parse.
template <class T>
void CWndTrackEdit<T>::SetValue(T v)
{
    const CString text = WindowText();
    T shown{};
    if (text.IsEmpty() || (Read(text, shown) && _Differs(shown, v)))
        SetWindowText(m_typedOwner->GetValueAsString());
}

template <class T>
void CWndTrackEdit<T>::OnTextChanged()
{
    T v{};
    if (!m_typedOwner || !Read(WindowText(), v))
        return;
    // The owner may adjust what it is offered. If 500 is typed and it holds on to 100, the two
    // differ and the box shows the owner's text. The EN_CHANGE this may raise finds both sides
    // equal and ends there.
    m_typedOwner->OnValueChanging(v);
    if (_Differs(m_typedOwner->GetValue(), v))
        SetWindowText(m_typedOwner->GetValueAsString());
}

template <class T>
void CWndTrackEdit<T>::OnEnter()
{
    // Cleared so that a loss of focus after Enter does not report the same value again.
    m_modified = false;
    if (_UpdateChangedValue())
        m_typedOwner->OnValueChanged(m_current);
}

// The owner has already followed the typing through OnValueChanging, so the start value must be
// sent back. With a start of 5 and 7 typed, m_current becomes 7 and 5 is reported. Because
// m_current now matches the text, a following loss of focus does not commit the 7.
template <class T>
void CWndTrackEdit<T>::OnEscape()
{
    m_modified = false;
    _UpdateChangedValue();
    if (m_start != m_current)
        m_typedOwner->OnValueChanged(m_start);
}

template <class T>
void CWndTrackEdit<T>::OnFocusLost()
{
    if (_UpdateChangedValue()) {
        m_typedOwner->OnValueChanged(m_current);
        // Typing that ended at the old value, such as 5 to 57 and back to 5, is still reported,
        // because the owner was offered 57 on the way.
        m_modified = false;
    } else if (m_modified) {
        m_typedOwner->OnValueChanged(m_current);
        m_modified = false;
    }
}

template <class T>
void CWndTrackEdit<T>::OnWheel(short delta)
{
    m_typedOwner->OnMouseWheel(this, delta);
}

// The member bodies exist only in this source, so a value type used elsewhere needs a line here to
// link.
template class CWndTrackEdit<short>;
template class CWndTrackEdit<unsigned short>;
template class CWndTrackEdit<int>;
template class CWndTrackEdit<unsigned int>;
template class CWndTrackEdit<float>;
template class CWndTrackEdit<double>;
template class CWndTrackEdit<MUnsignedReal>;
template class CWndTrackEdit<CString>;

// ---- the label's box ------------------------------------------------------------------

CWndTrackEditLabels::CWndTrackEditLabels(MControl* owner)
    : CWndTrackEditBase(owner), m_startLabel(owner->GetLabel()), m_currentLabel(owner->GetLabel()), m_label(owner)
{
}

void CWndTrackEditLabels::OnEnter()
{
    const CString text = WindowText();
    if (text != m_currentLabel) {
        m_currentLabel = text;
        m_label->OnLabelChanged(m_currentLabel);
    }
}

// Taking the discarded text as current keeps the following loss of focus from committing it after
// all.
void CWndTrackEditLabels::OnEscape()
{
    m_currentLabel = WindowText();
    if (m_currentLabel != m_startLabel)
        m_label->OnLabelChanged(m_startLabel);
}

void CWndTrackEditLabels::OnFocusLost()
{
    OnEnter();
}

} // namespace MControls
