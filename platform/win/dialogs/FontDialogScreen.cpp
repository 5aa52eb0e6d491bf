// The font dialog a person answers on the screen: the faces the glyph source draws (and the
// program's own face, which it maps onto them), the styles, the size typed or chosen from
// the usual ones, and a sample in the chosen font. The answer is "face|points|style", the
// form a script gives.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/ControlPaint.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/DialogSupport.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

using hvn::win::Prompt;

enum : WORD { kFaces = 100, kStyles = 101, kSize = 102, kSizes = 103, kSample = 104 };

// The index is both the row in the style list and State::style, so the order must match the bits:
// row 3 is italic and bold together.
const wchar_t* const kStyleNames[4] = {L"Regular", L"Italic", L"Bold", L"Bold Italic"};
// Row n of the size list stands for entry n here, so the list is filled in this order and must
// stay unsorted.
const int kUsualSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Lives on AskFont's stack. The dialog holds a bare pointer to it, and the handlers write each
// choice straight into it, so the answer is read from here and not from the controls.
struct State {
    std::vector<std::wstring> faces;
    std::wstring face;
    int style = 0; // an index of kStyleNames: bit 0 italic, bit 1 bold
    int points = 10;
    bool syncing = false; // the size field is being set from the list
};

// Paints nothing itself: invalidating the owner-drawn static brings a WM_DRAWITEM, which calls
// DrawSample with the current state.
void ShowSample(HWND dialog)
{
    InvalidateRect(GetDlgItem(dialog, kSample), nullptr, TRUE);
}

void DrawSample(const State& s, const DRAWITEMSTRUCT& item)
{
    hvn::win::detail::FillSolid(item.hDC, item.rcItem, hvn::win::detail::SysColour(COLOR_WINDOW));
    hvn::win::detail::FrameSolid(item.hDC, item.rcItem, hvn::win::detail::SysColour(COLOR_BTNSHADOW));
    // Negative asks for character height rather than cell height. Adding 36 rounds to the nearest
    // pixel: 10 points give (960 + 36) / 72 = 13, 12 points give 16.
    LOGFONTW lf{};
    // At 96 pixels per inch, as the answer's height is reckoned.
    lf.lfHeight = -((s.points * 96 + 36) / 72);
    lf.lfWeight = (s.style & 2) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (s.style & 1) ? 1 : 0;
    // lfFaceName holds 32 characters. Copying at most 31 keeps the terminating null left by the
    // zeroed structure.
    const size_t n = std::min<size_t>(s.face.size(), 31);
    std::copy_n(s.face.data(), n, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(item.hDC, font);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, hvn::win::detail::SysColour(COLOR_WINDOWTEXT));
    RECT r = item.rcItem;
    DrawTextW(item.hDC, L"AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the device context before it is deleted.
    SelectObject(item.hDC, old);
    DeleteObject(font);
}

// Selects the list's row of that text, or none.
void SelectText(HWND dialog, WORD list, const std::wstring& text)
{
    // Starting at -1 searches the whole list. A miss returns LB_ERR, also -1, which LB_SETCURSEL
    // takes as "clear the selection". Setting the selection this way sends no LBN_SELCHANGE, so
    // the callers don't re-enter the handler.
    const LRESULT at = SendDlgItemMessageW(dialog, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::wstring ListText(HWND dialog, WORD list, LRESULT row)
{
    // The length excludes the terminating null, and a bad row gives LB_ERR, so empty and failed
    // reads both return an empty string.
    const LRESULT length = SendDlgItemMessageW(dialog, list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length <= 0)
        return {};
    // LB_GETTEXT writes the null too, hence one extra character, trimmed off afterwards.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendDlgItemMessageW(dialog, list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores it. Messages can arrive before that, so the handlers below
    // check it.
    State* s = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<State*>(lParam);
        for (const std::wstring& f : s->faces)
            SendDlgItemMessageW(dialog, kFaces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
        for (const wchar_t* name : kStyleNames)
            SendDlgItemMessageW(dialog, kStyles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        for (int size : kUsualSizes)
            SendDlgItemMessageW(dialog, kSizes, LB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(std::to_wstring(size).c_str()));
        SelectText(dialog, kFaces, s->face);
        SendDlgItemMessageW(dialog, kStyles, LB_SETCURSEL, static_cast<WPARAM>(s->style), 0);
        SelectText(dialog, kSizes, std::to_wstring(s->points));
        // Setting the field sends EN_CHANGE before the call returns. The flag keeps that from
        // being handled as typing.
        s->syncing = true;
        SetDlgItemInt(dialog, kSize, static_cast<UINT>(s->points), FALSE);
        s->syncing = false;
        SetFocus(GetDlgItem(dialog, kFaces));
        // FALSE tells the dialog manager to keep the focus just set.
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s || item->CtlID != kSample)
            return FALSE;
        DrawSample(*s, *item);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == LBN_SELCHANGE && (id == kFaces || id == kStyles || id == kSizes)) {
            const LRESULT row = SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0);
            if (row < 0)
                return TRUE;
            if (id == kFaces) {
                s->face = ListText(dialog, kFaces, row);
            } else if (id == kStyles) {
                s->style = static_cast<int>(row) & 3;
            } else {
                s->points = kUsualSizes[std::min<size_t>(static_cast<size_t>(row), std::size(kUsualSizes) - 1)];
                s->syncing = true;
                SetDlgItemInt(dialog, kSize, static_cast<UINT>(s->points), FALSE);
                s->syncing = false;
            }
            ShowSample(dialog);
            return TRUE;
        }
        // A typed size updates the list as well. Typing 11 passes through 1, which matches no row
        // and clears the selection, then 11 selects row 3.
        if (id == kSize && code == EN_CHANGE && !s->syncing) {
            BOOL read = FALSE;
            const UINT points = GetDlgItemInt(dialog, kSize, &read, FALSE);
            // An empty field or a number outside 1 to 999 leaves the last accepted size and the
            // sample as they were.
            if (read && points >= 1 && points <= 999) {
                s->points = static_cast<int>(points);
                SelectText(dialog, kSizes, std::to_wstring(s->points));
                ShowSample(dialog);
            }
            return TRUE;
        }
        return hvn::win::detail::EndOnOkOrCancel(dialog, wParam) ? TRUE : FALSE;
    }
    default:
        return FALSE;
    }
}

// Returns false if there is no LOGFONTW to start from or the dialog gives no answer. On true,
// answerText is filled only for OK.
bool AskFont(Prompt& prompt)
{
    auto* cf = static_cast<CHOOSEFONTW*>(prompt.subject);
    if (!cf || !cf->lpLogFont)
        return false;
    const LOGFONTW& lf = *cf->lpLogFont;
    State s;
    s.faces = {L"DejaVu Sans", L"DejaVu Sans Mono"};
    s.face = lf.lfFaceName[0] ? std::wstring(lf.lfFaceName) : s.faces[0];
    // A face outside the two built-in ones gets its own row, so it can be shown selected and kept.
    if (std::find(s.faces.begin(), s.faces.end(), s.face) == s.faces.end())
        s.faces.push_back(s.face);
    // Weights from semibold up count as bold, since the list offers just two weights.
    s.style = (lf.lfItalic ? 1 : 0) | (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0);
    const LONG height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // iPointSize is in tenths of a point and wins over the height: 120 gives 12. Otherwise the
    // height is turned back into points, reversing DrawSample's sum: 13 pixels give (936 + 48) /
    // 96 = 10. With neither set, the default of 10 stays.
    if (cf->iPointSize > 0)
        s.points = std::clamp(cf->iPointSize / 10, 1, 999);
    else if (height > 0)
        s.points = std::clamp(static_cast<int>((height * 72 + 48) / 96), 1, 999);
    hvn::win::detail::TemplateBuilder t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, L"Font", 8,
                                        L"MS Shell Dlg", 262, 156);
    // Each label comes just before its control because a static's mnemonic moves the focus to the
    // next control that can take it. Alt+S therefore reaches the size field, not the list under
    // it.
    t.Add(L"Static", L"&Font:", 0xFFFF, SS_LEFT, 7, 5, 110, 8);
    t.Add(L"ListBox", L"", kFaces, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 15, 110, 76);
    t.Add(L"Static", L"Font st&yle:", 0xFFFF, SS_LEFT, 124, 5, 70, 8);
    t.Add(L"ListBox", L"", kStyles, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 124, 15, 70, 76);
    t.Add(L"Static", L"&Size:", 0xFFFF, SS_LEFT, 201, 5, 54, 8);
    t.Add(L"Edit", L"", kSize, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 201, 15, 54, 12);
    t.Add(L"ListBox", L"", kSizes, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 201, 29, 54, 62);
    t.Add(L"Static", L"", kSample, SS_OWNERDRAW, 7, 98, 248, 32);
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 145, 136, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 202, 136, 53, 14);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &Procedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    // For example "DejaVu Sans|12|Bold Italic".
    if (prompt.answer == IDOK)
        prompt.answerText = s.face + L"|" + std::to_wstring(s.points) + L"|" + kStyleNames[s.style];
    return true;
}

// The variable exists for its initialiser: the comma expression registers AskFont during static
// initialisation, then yields true.
const bool g_registered = (hvn::win::SetScreenAsker(L"Font", &AskFont), true);

} // namespace
