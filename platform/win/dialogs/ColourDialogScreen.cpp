// The colour dialog a person answers on the screen: a grid of basic colours, the program's
// sixteen custom colours, the chosen colour shown large and as red, green and blue numbers
// (typed or stepped with the up-down arrows). A swatch clicked picks its colour; the
// swatches take no focus, so that Enter stays with OK. "Add to custom colours" stores the
// chosen one in the next custom place, which the program keeps. The answer is the colour
// as a number, the form a script gives.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/DialogSupport.h"

namespace {

using hvn::win::Prompt;

constexpr int kColumns = 8, kBasicRows = 6, kCustomCount = 16;
// The ids run without gaps, since the code tests ranges and adds indexes: basic swatches 200 to
// 247, custom ones 248 to 263, the preview 264, the number fields 265 to 267 and their arrows 365
// to 367. A new id put among them shifts the ones after it.
enum : WORD {
    kBasic = 200, // kBasic + row * kColumns + column
    kCustom = kBasic + kColumns * kBasicRows,
    kPreview = kCustom + kCustomCount,
    kRed,
    kGreen,
    kBlue,
    kAdd,
    kArrows = 100, // a number field's up-down: the field's id + kArrows
};

// Everything one run of the dialog knows. It sits on AskColour's stack and the dialog window holds
// a pointer to it, so it must outlive the window.
struct State {
    CHOOSECOLORW* cc = nullptr;
    COLORREF colour = 0;
    COLORREF basic[kColumns * kBasicRows] = {};
    int nextCustom = 0;
    bool syncing = false; // the number fields are being set from the colour
};

// Eight hues at five strengths, then eight greys from black to white.
void MakeBasic(COLORREF* out)
{
    // HSV to RGB, with hues in degrees and rows as {saturation, value}. Hue 30 at {1.0, 1.0} gives
    // h = 0.5 and sector 0, so red takes 1.0, green 0.5 and blue 0: RGB(255, 128, 0). Hue 0 at
    // {0.4, 1.0} has m = 0.6, which lifts green and blue to 153.
    static const double kHues[kColumns] = {0, 30, 60, 120, 180, 210, 240, 300};
    static const double kStrength[kBasicRows - 1][2] = {{0.4, 1.0}, {1.0, 1.0}, {1.0, 0.75}, {1.0, 0.5}, {1.0, 0.25}};
    for (int r = 0; r < kBasicRows - 1; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double s = kStrength[r][0], v = kStrength[r][1], h = kHues[c] / 60.0;
            const double chroma = v * s, x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - chroma;
            double rgb[3] = {0, 0, 0};
            const int sector = static_cast<int>(h) % 6;
            static const int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}};
            // The sector's strongest channel takes the chroma, the next the rising part.
            rgb[kOrder[sector][0]] = chroma;
            rgb[kOrder[sector][1]] = x;
            auto byte = [m](double f) { return static_cast<BYTE>(std::lround((f + m) * 255)); };
            out[r * kColumns + c] = RGB(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]));
        }
    for (int c = 0; c < kColumns; ++c) {
        // Dividing by kColumns - 1 makes the last column reach 255: the row is 0, 36, 73, 109,
        // 146, 182, 219, 255.
        const BYTE g = static_cast<BYTE>(std::lround(255.0 * c / (kColumns - 1)));
        out[(kBasicRows - 1) * kColumns + c] = RGB(g, g, g);
    }
}

// Without a custom array from the caller, the custom places show white, and a click on one picks
// white.
COLORREF SwatchColour(const State& s, UINT id)
{
    if (id >= kBasic && id < kCustom)
        return s.basic[id - kBasic];
    if (id >= kCustom && id < kPreview && s.cc->lpCustColors)
        return s.cc->lpCustColors[id - kCustom];
    return RGB(255, 255, 255);
}

void ShowNumbers(HWND dialog, State& s)
{
    // Setting a field's text sends EN_CHANGE at once, while the other fields still hold old
    // numbers. Unguarded, going from black to RGB(10, 20, 30) would turn s.colour into RGB(10, 0,
    // 0) after the first call, and the new green and blue would be lost.
    s.syncing = true;
    SetDlgItemInt(dialog, kRed, GetRValue(s.colour), FALSE);
    SetDlgItemInt(dialog, kGreen, GetGValue(s.colour), FALSE);
    SetDlgItemInt(dialog, kBlue, GetBValue(s.colour), FALSE);
    // The arrows step from the value shown.
    const BYTE channels[3] = {GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour)};
    for (int c = 0; c < 3; ++c)
        SendDlgItemMessageW(dialog, kRed + c + kArrows, UDM_SETPOS, 0, MAKELPARAM(channels[c], 0));
    s.syncing = false;
}

void Repaint(HWND dialog, WORD first, WORD last)
{
    for (WORD id = first; id <= last; ++id)
        InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores the pointer; messages can arrive earlier, which is why the
    // cases below test it.
    State* s = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<State*>(lParam);
        for (WORD id : {kRed, kGreen, kBlue}) {
            // Three digits still admit 999, so the EN_CHANGE branch caps the value.
            SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
            SendDlgItemMessageW(dialog, id + kArrows, UDM_SETRANGE, 0, MAKELPARAM(255, 0));
        }
        ShowNumbers(dialog, *s);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s || item->CtlID < kBasic || item->CtlID > kPreview)
            return FALSE;
        const COLORREF colour = item->CtlID == kPreview ? s->colour : SwatchColour(*s, item->CtlID);
        hvn::win::detail::FillSolid(item->hDC, item->rcItem, colour);
        hvn::win::detail::FrameSolid(item->hDC, item->rcItem, hvn::win::detail::SysColour(COLOR_BTNSHADOW));
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kBasic && id < kPreview && code == STN_CLICKED) {
            s->colour = SwatchColour(*s, id);
            ShowNumbers(dialog, *s);
            Repaint(dialog, kPreview, kPreview);
            return TRUE;
        }
        if ((id == kRed || id == kGreen || id == kBlue) && code == EN_CHANGE && !s->syncing) {
            auto channel = [&](WORD field) {
                // An empty field reads as 0, and 300 counts as 255. The text stays as typed, so
                // the person can go on editing.
                return static_cast<BYTE>(std::min<UINT>(255, GetDlgItemInt(dialog, field, nullptr, FALSE)));
            };
            s->colour = RGB(channel(kRed), channel(kGreen), channel(kBlue));
            Repaint(dialog, kPreview, kPreview);
            return TRUE;
        }
        if (id == kAdd && code == BN_CLICKED) {
            // The colour goes straight into the caller's array, so it stays there even when the
            // dialog is then cancelled. After place 15 the next is 0 again.
            if (s->cc->lpCustColors) {
                s->cc->lpCustColors[s->nextCustom] = s->colour;
                Repaint(dialog, static_cast<WORD>(kCustom + s->nextCustom), static_cast<WORD>(kCustom + s->nextCustom));
                s->nextCustom = (s->nextCustom + 1) % kCustomCount;
            }
            return TRUE;
        }
        return hvn::win::detail::EndOnOkOrCancel(dialog, wParam) ? TRUE : FALSE;
    }
    default:
        return FALSE;
    }
}

bool AskColour(Prompt& prompt)
{
    auto* cc = static_cast<CHOOSECOLORW*>(prompt.subject);
    if (!cc)
        return false;
    State s;
    s.cc = cc;
    // The mask drops the top byte, leaving plain red, green and blue; without CC_RGBINIT the
    // dialog starts at black.
    s.colour = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    MakeBasic(s.basic);
    hvn::win::detail::TemplateBuilder t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, L"Colour", 8,
                                        L"MS Shell Dlg", 262, 164);
    t.Add(L"Static", L"Basic colours:", 0xFFFF, SS_LEFT, 7, 5, 120, 8);
    for (int i = 0; i < kColumns * kBasicRows; ++i)
        t.Add(L"Static", L"", static_cast<WORD>(kBasic + i), SS_OWNERDRAW | SS_NOTIFY,
              static_cast<short>(7 + 16 * (i % kColumns)), static_cast<short>(15 + 13 * (i / kColumns)), 14, 11);
    t.Add(L"Static", L"Custom colours:", 0xFFFF, SS_LEFT, 7, 96, 120, 8);
    for (int i = 0; i < kCustomCount; ++i)
        t.Add(L"Static", L"", static_cast<WORD>(kCustom + i), SS_OWNERDRAW | SS_NOTIFY,
              static_cast<short>(7 + 16 * (i % kColumns)), static_cast<short>(106 + 13 * (i / kColumns)), 14, 11);
    t.Add(L"Static", L"", kPreview, SS_OWNERDRAW | WS_GROUP, 144, 15, 110, 36);
    const wchar_t* labels[3] = {L"&Red:", L"&Green:", L"Bl&ue:"};
    for (int c = 0; c < 3; ++c) {
        const short y = static_cast<short>(60 + 18 * c);
        // The label comes right before its field, because its mnemonic moves the focus to the next
        // control that takes it.
        t.Add(L"Static", labels[c], 0xFFFF, SS_LEFT | WS_GROUP, 144, static_cast<short>(y + 2), 40, 8);
        t.Add(L"Edit", L"", static_cast<WORD>(kRed + c), ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 186, y,
              40, 12);
        // UDS_AUTOBUDDY ties the arrows to the control created just before, so this must follow
        // its Edit. UDS_SETBUDDYINT writes each step into that field, whose EN_CHANGE then updates
        // the colour.
        t.Add(UPDOWN_CLASSW, L"", static_cast<WORD>(kRed + c + kArrows),
              UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS, 226, y, 10, 12);
    }
    t.Add(L"Button", L"&Add to custom colours", kAdd, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 144, 116, 110, 14);
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 144, 143, 53, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 201, 143, 53, 14);
    if (!hvn::win::detail::AskOkOrCancelOnScreen(prompt, t, &Procedure, reinterpret_cast<LPARAM>(&s)))
        return false;
    // A cancelled dialog still returns true with no text set; only OK carries a colour, written in
    // decimal.
    if (prompt.answer == IDOK)
        prompt.answerText = std::to_wstring(s.colour);
    return true;
}

// Runs while the module's globals are initialised, so no other code has to call it. The kind must
// match the one ChooseColorW puts in its question.
const bool g_registered = (hvn::win::SetScreenAsker(L"Color", &AskColour), true);

} // namespace
