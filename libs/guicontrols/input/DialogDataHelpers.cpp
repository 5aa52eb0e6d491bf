/*
 * Checks what a dialog's controls hold while it saves and reports a bad value with the library's
 * own message, then calls Fail, which throws in MFC, so the rest of the caller's exchange does not
 * run. The float check widens its values and goes through the double check, and FormatRangeBound
 * writes the limits for both. The spin range is sent only while loading.
 */
#include "guicontrols/input/DialogDataHelpers.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "guicontrols/frame/MessageBox.h"
#include "platform/win/controls/CommCtrl.h"

namespace {

constexpr UINT kNotBlank = 540;
constexpr UINT kZeroOrPositive = 541;
constexpr UINT kAtLeast = 542;
constexpr UINT kBetween = 543;
constexpr UINT kAtLeastCharacters = 544;

} // namespace

void DDV_MinEditCharCount(CDataExchange* dx, int controlId, UINT minimum)
{
    if (!dx || !dx->m_bSaveAndValidate)
        return;
    const HWND edit = dx->PrepareEditCtrl(controlId);
    // The whole text counts, however long.
    const int length = edit ? ::GetWindowTextLengthW(edit) : 0;
    // A missing control counts as length 0, so only a minimum of 0 lets it pass.
    if (UINT(std::max(length, 0)) >= minimum)
        return;
    if (minimum == 1)
        MESSAGE_BOX(MB_ICONWARNING, kNotBlank);
    else
        MESSAGE_BOX(MB_ICONWARNING, kAtLeastCharacters, int(minimum));
    dx->Fail();
}

CString FormatRangeBound(double bound)
{
    wchar_t text[50];
    std::swprintf(text, 50, std::fabs(bound) < 0.01 ? L"%g" : L"%.02f", bound);
    std::wstring s = text;
    while (s.size() > 1 && s.back() == L'0')
        s.pop_back();
    // By now 12.50 is 12.5 and 100.00 is "100.", since the separator stops the loop; taking it off
    // last keeps the zeros of 100.
    if (s.size() > 1 && (s.back() == L'.' || s.back() == L','))
        s.pop_back();
    return CString(s.c_str());
}

void DDV_MinMaxDouble2(CDataExchange* dx, const double& value, double minimum, double maximum)
{
    if (!dx)
        return;
    // A NaN fails both comparisons and is reported as out of range.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) {
        DDV_MinMaxDouble(dx, value, minimum, maximum);
        return;
    }
    constexpr double kUnbounded = 1.7014117331926443e38;
    constexpr double kTiny = 1.4901161193847656e-7;
    constexpr double kSmallestFloat = 1.1754943508222875e-38;
    // FLT_MAX lies above this limit too and so reads as no maximum: a minimum of 0 then gives text
    // 541, one of 5 gives text 542 with "5".
    if (maximum > kUnbounded) {
        if (std::fabs(minimum) < kTiny && minimum != kSmallestFloat)
            MESSAGE_BOX(MB_ICONWARNING, kZeroOrPositive);
        else
            MESSAGE_BOX(MB_ICONWARNING, kAtLeast,
                        FormatRangeBound(minimum == kSmallestFloat ? 0.0 : minimum).GetString());
    } else {
        MESSAGE_BOX(MB_ICONWARNING, kBetween, FormatRangeBound(minimum).GetString(),
                    FormatRangeBound(maximum).GetString());
    }
    dx->Fail();
}

void DDV_MinMaxFloat2(CDataExchange* dx, const float& value, float minimum, float maximum)
{
    const double v = value;
    DDV_MinMaxDouble2(dx, v, minimum, maximum);
}

void DDX_SetSpinRange(const CDataExchange* dx, UINT controlId, long lower, long upper)
{
    if (!dx || dx->m_bSaveAndValidate || !dx->m_pDlgWnd)
        return;
    if (CWnd* spin = dx->m_pDlgWnd->GetDlgItem(int(controlId)))
        spin->SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}

void SetDlgItemCheck(const CWnd* dialog, UINT id, bool check)
{
    if (dialog && dialog->m_hWnd)
        ::SendDlgItemMessageW(dialog->m_hWnd, int(id), BM_SETCHECK, check ? 1 : 0, 0);
}

UINT GetDlgItemCheck(HWND dialog, UINT id)
{
    return UINT(::SendDlgItemMessageW(dialog, int(id), BM_GETCHECK, 0, 0));
}
