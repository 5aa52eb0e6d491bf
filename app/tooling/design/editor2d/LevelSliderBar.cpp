/*
 * Shows a slider and an edit for each of X, Y and Z and reports the level chosen with either
 * through `onLevel`. Each axis keeps its level in internal units, the same value in millimetres
 * and the slider's step. A slider move goes through LevelAt and then into the edit; typed text is
 * first marked as changed, and on Enter or loss of focus goes through TakeValue and then to the
 * slider.
 */
#include "tooling/design/editor2d/LevelSliderBar.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "platform/mfc/CString.h"

namespace ToolingEditor2D {

namespace {

// Positions run from -100 to 0. A vertical slider has its minimum at the top, so negative
// positions put higher levels higher up.
constexpr int kLowest = -100;

double Units() { return StdBase::MInternalUnits::Get(); }

// Converting a double outside int32's range is undefined, so it is clamped first; infinities and
// NaN give 0. Fractions are cut towards zero: -2.7 becomes -2.
int32_t Truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// An offset of 2500 with step 50 gives -50. Negative offsets end at 0, those beyond 100 steps at
// -100.
int Position(double offset, double step) { return std::clamp(int(Truncated(offset / -step)), kLowest, 0); }

} // namespace

// Puts the level in the middle of the range and returns the slider position for it: 0 to 10050
// gives level 5025, step 100 and position -50.
int LevelSliderAxis::SetRange(int32_t low, int32_t high, double units)
{
    // In 64 bits, since the difference of two int32 values may not fit in 32.
    const int64_t span = int64_t(high) - low;
    const int64_t c = span / 2;
    level = int32_t(low + c);
    step = double(span / 100);
    // A span below 100 divides to 0, and Position divides by the step. A span of 40 thus gets step
    // 1 and position -20.
    if (step < 1)
        step = 1;
    value = level / units;
    return span == 0 ? 0 : Position(double(c), step);
}

int32_t LevelSliderAxis::LevelAt(int position, double units)
{
    // Positions are 0 or negative, so subtracting raises the level: base 1000, step 50 and
    // position -10 give 1500.
    level = Truncated(base - std::trunc(step * position));
    value = level / units;
    return level;
}

int LevelSliderAxis::TakeValue(double millimetres, double units)
{
    // The value stays exactly as typed, while the level loses its fraction. The returned position
    // is clamped, the level is not.
    value = millimetres;
    level = Truncated(units * millimetres);
    return Position(units * millimetres - base, step);
}

BEGIN_MESSAGE_MAP(CDlgMouldSliderBar, CDialogBar)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

BOOL CDlgMouldSliderBar::Create(CWnd* parent, UINT style, UINT id)
{
    if (!CDialogBar::Create(parent, kTemplate, style, id))
        return FALSE;
    CString caption;
    if (caption.LoadString(34307))
        SetWindowText(caption);
    static const wchar_t* const kNames[3] = {L"X", L"Y", L"Z"};
    for (int k = 0; k < 3; ++k) {
        // The columns start at 8, 128 and 248; each takes 114 of its 120 pixels.
        const int left = 8 + 120 * k;
        if (!m_labels[k].Create(kNames[k], WS_CHILD | WS_VISIBLE, CRect(left, 8, left + 14, 24), this) ||
            !m_sliders[k].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_VERT, CRect(left + 16, 4, left + 40, 84), this,
                                 kSliders[k]) ||
            !m_edits[k].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                               CRect(left + 44, 34, left + 114, 54), this, kEdits[k]))
            return FALSE;
        m_edits[k].SetMode(MEdit::eDecimal | MEdit::eSigned | MEdit::eEnterReportsCommand);
        m_sliders[k].SetRange(kLowest, 0);
        m_sliders[k].SetLineSize(1);
        m_sliders[k].SetPageSize(10);
        m_sliders[k].EnableWindow(TRUE);
        ShowValue(k);
    }
    return TRUE;
}

void CDlgMouldSliderBar::ShowValue(int axis)
{
    // Before the edit's window exists there is nothing to fill; Create shows the value later.
    if (!m_edits[axis].GetSafeHwnd())
        return;
    CString text;
    text.Format(L"%.4f", m_axes[size_t(axis)].value);
    // Trailing zeros trimmed, and the point when nothing follows it.
    while (text.Find(L'.') >= 0 && (text.Right(1) == L"0"))
        text = text.Left(text.GetLength() - 1);
    if (text.Right(1) == L".")
        text = text.Left(text.GetLength() - 1);
    m_edits[axis].SetValue(text.GetString());
    // Setting the text can make the edit send EN_CHANGE, which OnCommand would take for typing, so
    // the mark is cleared last.
    m_changed[size_t(axis)] = false;
}

void CDlgMouldSliderBar::SetLevelRange(int axis, int32_t low, int32_t high)
{
    if (axis < 0 || axis > 2)
        return;
    const int position = m_axes[size_t(axis)].SetRange(low, high, Units());
    if (m_sliders[axis].GetSafeHwnd()) {
        m_sliders[axis].SetRange(kLowest, 0);
        m_sliders[axis].SetLineSize(1);
        m_sliders[axis].SetPageSize(10);
        // After the range, because the slider limits a position to the range it has. `onLevel` is
        // not called for a new range.
        m_sliders[axis].SetPos(position);
    }
    ShowValue(axis);
}

void CDlgMouldSliderBar::OnSliderMoved(int axis)
{
    const int32_t level = m_axes[size_t(axis)].LevelAt(m_sliders[axis].GetPos(), Units());
    // The edit is brought up to date before `onLevel` runs; a typed value not yet applied is
    // dropped.
    ShowValue(axis);
    if (onLevel)
        onLevel(axis, level);
}

void CDlgMouldSliderBar::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    // The test for null below keeps a message without a control from matching a slider that has no
    // window.
    const HWND from = bar ? bar->GetSafeHwnd() : nullptr;
    for (int k = 0; k < 3; ++k)
        if (from && from == m_sliders[k].GetSafeHwnd())
            OnSliderMoved(k);
}

void CDlgMouldSliderBar::ApplyEdit(int axis)
{
    if (!m_changed[size_t(axis)])
        return;
    // Cleared before `onLevel` runs: if that moves the focus, the resulting EN_KILLFOCUS finds
    // nothing left to apply.
    m_changed[size_t(axis)] = false;
    double millimetres = 0;
    // Text that is no number is replaced by the last valid value, and no level is reported.
    if (!m_edits[axis].GetValue(millimetres)) {
        ShowValue(axis);
        return;
    }
    const int position = m_axes[size_t(axis)].TakeValue(millimetres, Units());
    if (onLevel)
        onLevel(axis, m_axes[size_t(axis)].level);
    m_sliders[axis].SetPos(position);
}

bool CDlgMouldSliderBar::ApplyChangedEdit()
{
    // Applies at most one edit, X before Y before Z.
    for (int k = 0; k < 3; ++k)
        if (m_changed[size_t(k)]) {
            ApplyEdit(k);
            return true;
        }
    return false;
}

BOOL CDlgMouldSliderBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Enter arrives as IDOK; it is used up here and applies the typed value.
    if (id == IDOK) {
        ApplyChangedEdit();
        return TRUE;
    }
    for (int k = 0; k < 3; ++k) {
        if (id != kEdits[k])
            continue;
        if (code == EN_CHANGE)
            m_changed[size_t(k)] = true;
        else if (code == EN_KILLFOCUS || code == MEdit::kEnterCommand)
            ApplyEdit(k);
        // Other notifications of the edits end here too and do not reach the base class.
        return TRUE;
    }
    return CDialogBar::OnCommand(wParam, lParam);
}

} // namespace ToolingEditor2D
