// The message box a person answers on the screen: a modal dialog with the icon of its type,
// the text wrapped to a readable width and the buttons of its type along the bottom, the
// default one as the type says. Enter presses the default button, Escape the Cancel button
// (or OK when it is the only one), Alt and the underlined letter the others.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win/controls/ControlPaint.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/dialogs/DialogSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Placement.h"
#include "platform/win/window/Prompter.h"

namespace {

using hvn::win::Prompt;

constexpr int kIconId = 0x7F00;
constexpr int kTextId = 0xFFFF;
constexpr int kReadableLine = 240; // dialog units

struct Box {
    const Prompt* prompt = nullptr;
    std::vector<int> buttons;
    int defaultButton = IDOK;
};

const wchar_t* ButtonText(int id)
{
    switch (id) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"&Abort";
    case IDRETRY: return L"&Retry";
    case IDIGNORE: return L"&Ignore";
    case IDYES: return L"&Yes";
    case IDNO: return L"&No";
    default: return L"";
    }
}

std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// The icon of the type: a disc in the type's colour with its sign.
void DrawIcon(HDC dc, const RECT& r, UINT icon)
{
    COLORREF colour = RGB(0, 102, 204);
    const wchar_t* sign = L"i";
    switch (icon) {
    case MB_ICONERROR: colour = RGB(196, 43, 28); sign = L"\u00d7"; break;
    case MB_ICONWARNING: colour = RGB(234, 170, 0); sign = L"!"; break;
    case MB_ICONQUESTION: colour = RGB(0, 102, 204); sign = L"?"; break;
    default: break;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    LOGFONTW f{};
    f.lfHeight = -((r.bottom - r.top) * 2 / 3);
    f.lfWeight = FW_BOLD;
    std::wcscpy(f.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&f);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT text = r;
    hvn::win::detail::DrawLabel(dc, sign, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX, true,
                                RGB(255, 255, 255));
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Lays the box out in its font: margins and buttons in dialog units, the text as wide as it
// needs up to a readable line (kReadableLine dialog units, about sixty characters; less on a
// narrow screen), wrapped at words beyond.
void Layout(HWND dialog, Box& box)
{
    const Prompt& p = *box.prompt;
    HDC dc = GetDC(dialog);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    RECT units{7, 7, 50, 14};
    MapDialogRect(dialog, &units);
    const int margin = units.left, buttonWidth = units.right, buttonHeight = units.bottom;
    RECT gapUnits{4, 0, 0, 0};
    MapDialogRect(dialog, &gapUnits);
    const int gap = gapUnits.left;
    const int iconSize = p.icon ? MulDiv(32, hvn::win::ScreenDpi(), 96) : 0;
    RECT readable{0, 0, kReadableLine, 0};
    MapDialogRect(dialog, &readable);
    const int maxText =
        std::max(200, std::min<int>(readable.right, GetSystemMetrics(SM_CXSCREEN) * 2 / 3 - 3 * margin - iconSize));
    RECT text{0, 0, maxText, 0};
    DrawTextW(dc, p.text.c_str(), static_cast<int>(p.text.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX |
                                                                               DT_EXPANDTABS);
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
    const int textLeft = margin + (iconSize ? iconSize + margin : 0);
    const int textHeight = std::max<int>(text.bottom, iconSize);
    const int buttons = static_cast<int>(box.buttons.size());
    const int buttonsWidth = buttons * buttonWidth + (buttons - 1) * gap;
    const int width = std::max(textLeft + static_cast<int>(text.right) + margin, buttonsWidth + 2 * margin);
    const int buttonTop = margin + textHeight + margin;
    const int height = buttonTop + buttonHeight + margin;
    HINSTANCE instance = nullptr;
    if (iconSize)
        CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, margin, margin, iconSize, iconSize,
                        dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kIconId)), instance, nullptr);
    const int textTop = margin + (textHeight - static_cast<int>(text.bottom)) / 2;
    HWND label = CreateWindowExW(0, WC_STATICW, p.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 textLeft, textTop, text.right, text.bottom, dialog,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kTextId)), instance, nullptr);
    SendMessageW(label, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    int x = width - margin - buttonsWidth;
    for (int id : box.buttons) {
        const DWORD kind = id == box.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND b = CreateWindowExW(0, WC_BUTTONW, ButtonText(id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, x, buttonTop,
                                 buttonWidth, buttonHeight, dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                 instance, nullptr);
        SendMessageW(b, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
        x += buttonWidth + gap;
    }
    hvn::win::SetClientSize(dialog, width, height);
    // Over the owner's middle, or the screen's, and wholly on the screen: an owner partly off
    // the screen must not take the question's buttons with it.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT area = screen;
    if (p.owner && IsWindow(p.owner))
        GetWindowRect(GetAncestor(p.owner, GA_ROOT), &area);
    RECT whole;
    GetWindowRect(dialog, &whole);
    const POINT at =
        hvn::win::CentredInside(area, SIZE{whole.right - whole.left, whole.bottom - whole.top}, screen);
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(GetDlgItem(dialog, box.defaultButton));
}

INT_PTR BoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Layout(dialog, *reinterpret_cast<Box*>(lParam));
        return FALSE; // the focus is set
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (box && item->CtlID == kIconId)
            DrawIcon(item->hDC, item->rcItem, box->prompt->icon);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!box || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        int id = LOWORD(wParam);
        const bool has = std::find(box->buttons.begin(), box->buttons.end(), id) != box->buttons.end();
        // Escape and the close box: Cancel, or OK when that is the only button.
        if (id == IDCANCEL && !has) {
            if (box->buttons.size() != 1 || box->buttons[0] != IDOK)
                return TRUE;
            id = IDOK;
        } else if (!has) {
            return FALSE;
        }
        EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

bool AskOnScreen(Prompt& prompt)
{
    Box box;
    box.prompt = &prompt;
    box.buttons = ButtonsOf(prompt.type);
    const size_t which = (prompt.type & MB_DEFMASK) >> 8;
    box.defaultButton = box.buttons[std::min(which, box.buttons.size() - 1)];
    std::wstring caption = prompt.caption.empty() ? L"Error" : prompt.caption;
    hvn::win::detail::TemplateBuilder t(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, caption, 8,
                                        L"MS Shell Dlg");
    INT_PTR answer =
        hvn::win::detail::RunOwnDialogOnScreen(prompt, t, &BoxProcedure, reinterpret_cast<LPARAM>(&box));
    if (answer == -1)
        return false;
    // Ended by no button (its owner went, the program quits): the answer that changes
    // nothing, never the default button, which may say yes.
    if (std::find(box.buttons.begin(), box.buttons.end(), static_cast<int>(answer)) == box.buttons.end()) {
        answer = box.buttons.back();
        for (int quiet : {IDCANCEL, IDNO, IDABORT, IDOK})
            if (std::find(box.buttons.begin(), box.buttons.end(), quiet) != box.buttons.end()) {
                answer = quiet;
                break;
            }
    }
    prompt.answer = static_cast<int>(answer);
    return true;
}

const bool g_registered = (hvn::win::SetScreenAsker(L"MessageBox", &AskOnScreen), true);

} // namespace
