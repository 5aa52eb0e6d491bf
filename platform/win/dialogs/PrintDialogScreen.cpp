// The print and page-setup dialogs a person answers on the screen: the printers offered, the
// current one chosen; the four margins typed in the dialog's unit. The answers take the form
// a script gives ("name"; "left top right bottom").
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/dialogs/DialogSupport.h"
#include "platform/win/dialogs/PrintDialogs.h"
#include "platform/win/window/Input.h"

namespace {

using hvn::win::Prompt;

// The four margin edits take the ids 110 to 113 in the order left, top, right, bottom, so an index
// from 0 to 3 names both the control and its value.
enum : WORD { kPrinters = 100, kFirstMargin = 110 };

// Lives on the stack of AskPrinter while the dialog runs. The rows of the list box stand in the
// order of names, so a row number is an index into it.
struct PrinterChoice {
    std::vector<std::wstring> names;
    std::wstring chosen;
};

// Splits at newlines. Empty text gives no lines and a final newline adds no empty one, but a blank
// line in between is kept: "A\n\nB" gives three.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wstringstream in(text);
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

INT_PTR PrinterProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer, and commands can arrive before that, hence
    // the test of s below.
    auto* s = reinterpret_cast<PrinterChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<PrinterChoice*>(lParam);
        for (const std::wstring& name : s->names)
            SendDlgItemMessageW(dialog, kPrinters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The search starts at the top and ignores letter case. When the name is not listed it
        // gives LB_ERR (-1), which LB_SETCURSEL takes as "select nothing"; chosen then keeps its
        // name until a row is picked.
        const LRESULT at = SendDlgItemMessageW(dialog, kPrinters, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(s->chosen.c_str()));
        SendDlgItemMessageW(dialog, kPrinters, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SetFocus(GetDlgItem(dialog, kPrinters));
        // FALSE keeps the focus just set; TRUE would let the dialog manager move it to the first
        // tab stop.
        return FALSE;
    }
    case WM_COMMAND:
        if (s && LOWORD(wParam) == kPrinters && HIWORD(wParam) == LBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageW(dialog, kPrinters, LB_GETCURSEL, 0, 0);
            if (row >= 0 && size_t(row) < s->names.size())
                s->chosen = s->names[size_t(row)];
            return TRUE;
        }
        return hvn::win::detail::EndOnOkOrCancel(dialog, wParam) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

// The last line is taken off the list: "A\nB\nB" offers A and B with B chosen. The current printer
// is therefore among the rows only if an earlier line names it too.
bool AskPrinter(Prompt& prompt)
{
    std::vector<std::wstring> lines = Lines(prompt.text);
    PrinterChoice s;
    // The printers, one a line; the current one last.
    if (!lines.empty()) {
        s.chosen = lines.back();
        lines.pop_back();
    }
    s.names = lines;
    hvn::win::detail::TemplateBuilder t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, L"Print", 8,
                                        L"MS Shell Dlg", 200, 120);
    t.Add(L"Static", L"&Printer:", 0xFFFF, SS_LEFT, 7, 5, 186, 8);
    // LBS_NOTIFY makes the list send the LBN_SELCHANGE that PrinterProcedure waits for. Adding
    // LBS_SORT would break the match between rows and names.
    t.Add(L"ListBox", L"", kPrinters, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 15, 186, 80);
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 83, 100, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 100, 53, 14);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &PrinterProcedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    // Cancel also returns true, as it is an answer, but leaves answerText untouched.
    if (prompt.answer == IDOK)
        prompt.answerText = s.chosen;
    return true;
}

// Left, top, right, bottom, the order of the question, the edits and the answer alike.
struct Margins {
    long values[4] = {0, 0, 0, 0};
};

INT_PTR MarginProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<Margins*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<Margins*>(lParam);
        for (int i = 0; i < 4; ++i)
            SetDlgItemInt(dialog, kFirstMargin + i, static_cast<UINT>(s->values[i]), FALSE);
        SetFocus(GetDlgItem(dialog, kFirstMargin));
        return FALSE;
    case WM_COMMAND:
        // The edits are read before the call below, which may end the dialog. A field that is
        // empty or too large for a UINT leaves read FALSE, and its margin keeps the value it had.
        if (s && LOWORD(wParam) == IDOK)
            for (int i = 0; i < 4; ++i) {
                BOOL read = FALSE;
                const UINT value = GetDlgItemInt(dialog, kFirstMargin + i, &read, FALSE);
                if (read)
                    s->values[i] = long(value);
            }
        return hvn::win::detail::EndOnOkOrCancel(dialog, wParam) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

bool AskMargins(Prompt& prompt)
{
    const auto* psd = static_cast<const PAGESETUPDLGW*>(prompt.subject);
    Margins s;
    // Scanning stops at the first number that does not parse and the rest stay 0: "100 200" gives
    // 100, 200, 0, 0.
    std::swscanf(prompt.text.c_str(), L"%ld %ld %ld %ld", &s.values[0], &s.values[1], &s.values[2], &s.values[3]);
    // The unit only chooses the label; the numbers pass through unconverted. Without a subject the
    // label says millimetres.
    const bool inch = psd && (psd->Flags & PSD_INTHOUSANDTHSOFINCHES);
    hvn::win::detail::TemplateBuilder t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, L"Page Setup",
                                        8, L"MS Shell Dlg", 200, 104);
    t.Add(L"Static", inch ? L"Margins (thousandths of an inch)" : L"Margins (hundredths of a millimetre)", 0xFFFF,
          SS_LEFT, 7, 5, 186, 8);
    const wchar_t* const names[4] = {L"&Left:", L"&Top:", L"&Right:", L"&Bottom:"};
    // Each label comes right before its edit, because Alt and a label's letter move the focus to
    // the next control. The last edit ends at 18 + 48 + 12 = 78, above the buttons at 84.
    for (int i = 0; i < 4; ++i) {
        t.Add(L"Static", names[i], 0xFFFF, SS_LEFT, 7, short(20 + 16 * i), 50, 8);
        t.Add(L"Edit", L"", WORD(kFirstMargin + i), ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60,
              short(18 + 16 * i), 60, 12);
    }
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 83, 84, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 84, 53, 14);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &MarginProcedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    if (prompt.answer == IDOK)
        prompt.answerText = std::to_wstring(s.values[0]) + L" " + std::to_wstring(s.values[1]) + L" " +
                            std::to_wstring(s.values[2]) + L" " + std::to_wstring(s.values[3]);
    return true;
}

const bool g_registered =
    (hvn::win::SetScreenAsker(L"Print", &AskPrinter), hvn::win::SetScreenAsker(L"PageSetup", &AskMargins), true);

} // namespace
