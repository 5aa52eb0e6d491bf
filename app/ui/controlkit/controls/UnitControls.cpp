/*
 * Keeps labels and numbers in step with the user's length unit. A label is rendered afresh from
 * its stored format at each switch, so nothing accumulates in it. An edit has no such source:
 * Convert scales the number on display by the factor of the edit's class, so the current unit must
 * already be the new one when it runs, and one switch must lead to one call.
 */
#include "ui/controlkit/controls/UnitControls.h"

#include <string>

#include "base/system/ClipboardText.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerInchSquared = 645.16;
const double kMmPerInchCubed = kMmPerInchSquared * kMmPerInch;

} // namespace

void MStaticUnit::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    Render();
}

void MStaticUnit::Render()
{
    // A unit change before the window is attached does nothing here; PreSubclassWindow later
    // renders with the unit current by then.
    if (!GetSafeHwnd())
        return;
    CString text = m_format;
    text.Replace(L"{unit}", MUserUnit::GetInstance().GetAbbreviation());
    SetWindowText(text);
}

MEditUnit::MEditUnit(bool addTrailingZeroes, bool failOnIncorrectNumber) : MEdit(eDecimal)
{
    SetScaleValue(1.0f);
    SetScaleValue(1.0);
    SetSuppressMinusSign(false);
    SetAddTrailingZeroes(addTrailingZeroes);
    SetFailOnIncorrectNumber(failOnIncorrectNumber);
}

double MEditUnit::Factor() const { return kMmPerInch; }
double MEditUnitSquared::Factor() const { return kMmPerInchSquared; }
double MEditUnitCubed::Factor() const { return kMmPerInchCubed; }

void MEditUnit::Convert(double factor)
{
    if (!GetSafeHwnd() || !::IsWindow(GetSafeHwnd()))
        return;
    // A text that is no number reads as 0 and is left as the user typed it.
    double value = 0.0;
    GetValue(value);
    if (value == 0.0)
        return;
    // The unit read here is the target: with inches now current a length of 50.8 becomes 2, with
    // millimetres current 2 becomes 50.8. For another unit the number is written back unscaled.
    const MUserUnit::UNIT_TYPE unit = MUserUnit::GetInstance().GetUnit();
    if (unit == MUserUnit::UNIT_INCH)
        value /= factor;
    else if (unit == MUserUnit::UNIT_MM)
        value *= factor;
    SetValue(value, 4);
}

LRESULT MEditUnitPositive::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wchar_t(wParam) == L'-')
        return 0;
    if (message == WM_PASTE) {
        std::wstring clip;
        if (GetTextFromClipboard(clip) && !clip.empty() && clip[0] == L'-')
            return 0;
    }
    return MEditUnit::WindowProc(message, wParam, lParam);
}
