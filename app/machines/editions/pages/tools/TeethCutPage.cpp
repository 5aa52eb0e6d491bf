#include "machines/editions/pages/tools/TeethCutPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/MUserUnit.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "tools/creation/cut/CutRun.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

CPreferencesRPTools* Tools()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite ? lite->tools : nullptr;
}

double MillimetresPerUserUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

} // namespace

TeethLengths TeethPageLengths(int type, int position, bool rounded, float clearance)
{
    const int p = std::clamp(position, 1, 200);
    const float e = float(p >= 100 ? p : 100 - p);
    float b = std::pow(10.0f, e / 100.0f - 1.0f);
    if (e < 100.0f)
        b = 1.1f - b;
    switch (type) {
    case 1:
        return {30 * b, 0, 60 * b, 10 * b, clearance, 30 * b, 2 * b};
    case 2:
        return {25 * b, 0, 40 * b, 10 * b, clearance, 15 * b, 2 * b};
    default:
        return {rounded ? 2 * b : 0.0f, 0, 10 * b, 8 * b, clearance, rounded ? 8 * b : 10 * b, 2 * b};
    }
}

void ApplyTeethLengths(MCutData& data, const TeethLengths& lengths, bool rounded, bool clearanceOn,
    double unitsPerMillimetre)
{
    data.mode = MCutData::MODE_STRAIGHT;
    data.teethOn = true;
    const int order[5] = {0, 1, 2, 3, 5};
    for (int k = 0; k < 5; ++k)
        data.toothLengths[k] = CutMeshLength(lengths[order[k]], unitsPerMillimetre);
    data.teethClearanceOn = clearanceOn;
    data.teethClearance = CutMeshLength(lengths[4], unitsPerMillimetre);
    data.teethRoundingOn = rounded;
    data.teethRoundingRadius = CutMeshLength(lengths[6], unitsPerMillimetre);
}

BOOL CDlgSubPageTeethCut::OnInitDialog()
{
    CutSubPage::OnInitDialog();
    m_slider.SubclassDlgItem(kTeethSizeSlider, this);
    if (m_slider.m_hWnd) {
        m_slider.SetRange(1, 200);
        m_slider.SetLineSize(1);
        m_slider.SetPageSize(10);
        m_slider.SetTicFreq(20);
        m_slider.SetPos(kTeethSliderStart);
    }
    return TRUE;
}

int CDlgSubPageTeethCut::Type() const
{
    for (int k = 0; k < 3; ++k)
        if (IsDlgButtonChecked(kTeethTypeRadios[k]) == BST_CHECKED)
            return k;
    return 0;
}

void CDlgSubPageTeethCut::UpdateCutData()
{
    double clearance = 0.0;
    if (!ReadNumber(kTeethClearanceEdit, clearance))
        clearance = 0.0;
    const bool rounded = IsDlgButtonChecked(kTeethRoundedCheck) == BST_CHECKED;
    const int position = m_slider.m_hWnd ? m_slider.GetPos() : kTeethSliderStart;
    // The clearance is typed in the user unit; the teeth's sizes are millimetres.
    const TeethLengths lengths =
        TeethPageLengths(m_type, position, rounded, float(clearance * MillimetresPerUserUnit()));
    ApplyTeethLengths(m_data, lengths, rounded, IsDlgButtonChecked(kTeethClearanceCheck) == BST_CHECKED,
        double(MUnit::GetIE()));
    CorvanCore::RedrawAllViews();
}

void CDlgSubPageTeethCut::OnEnter()
{
    ShowApply(false);
    const CPreferencesRPTools* tools = Tools();
    m_type = std::clamp(tools && tools->teethCutType ? int(tools->teethCutType->GetValue()) : 0, 0, 2);
    CheckRadioButton(kTeethTypeRadios[0], kTeethTypeRadios[2], kTeethTypeRadios[m_type]);
    CheckDlgButton(kTeethRoundedCheck, tools && tools->teethCutRounded && tools->teethCutRounded->GetValue());
    const bool clearance = tools && tools->teethCutClearance && tools->teethCutClearance->GetValue();
    CheckDlgButton(kTeethClearanceCheck, clearance ? BST_CHECKED : BST_UNCHECKED);
    WriteNumber(kTeethClearanceEdit,
        tools && tools->teethCutClearanceValue ? double(tools->teethCutClearanceValue->GetValue()) : 0.0,
        MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 2);
    if (CWnd* edit = GetDlgItem(kTeethClearanceEdit))
        edit->EnableWindow(clearance);
    SetDlgItemText(kTeethUnitLabel, MUserUnit::GetInstance().GetName());
    m_data.Reset();
    UpdateCutData();
}

void CDlgSubPageTeethCut::OnLeave()
{
    if (CPreferencesRPTools* tools = Tools()) {
        if (tools->teethCutType)
            tools->teethCutType->SetValue(Type());
        if (tools->teethCutRounded)
            tools->teethCutRounded->SetValue(IsDlgButtonChecked(kTeethRoundedCheck) == BST_CHECKED);
        if (tools->teethCutClearance)
            tools->teethCutClearance->SetValue(IsDlgButtonChecked(kTeethClearanceCheck) == BST_CHECKED);
        double clearance = 0.0;
        if (tools->teethCutClearanceValue && ReadNumber(kTeethClearanceEdit, clearance))
            tools->teethCutClearanceValue->SetValue(float(clearance));
    }
    ReleaseCutData();
    m_data.Reset();
    CorvanCore::RedrawAllViews();
}

BOOL CDlgSubPageTeethCut::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int control = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        if (control == kTeethDrawButton) {
            ShowApply(true);
            CutTool::StartCutDrawing(m_data);
            UpdateCutData();
            return TRUE;
        }
        for (int k = 0; k < 3; ++k)
            if (control == kTeethTypeRadios[k]) {
                // The shape already chosen changes nothing.
                if (Type() != m_type) {
                    m_type = Type();
                    UpdateCutData();
                }
                return TRUE;
            }
        if (control == kTeethRoundedCheck) {
            UpdateCutData();
            return TRUE;
        }
        if (control == kTeethClearanceCheck) {
            if (CWnd* edit = GetDlgItem(kTeethClearanceEdit))
                edit->EnableWindow(IsDlgButtonChecked(kTeethClearanceCheck) == BST_CHECKED);
            UpdateCutData();
            return TRUE;
        }
    }
    return CutSubPage::OnCommand(wParam, lParam);
}

LRESULT CDlgSubPageTeethCut::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CutSubPage::WindowProc(message, wParam, lParam);
    if (message == WM_HSCROLL && m_slider.m_hWnd && HWND(lParam) == m_slider.m_hWnd && Entered())
        UpdateCutData();
    return result;
}

void CDlgSubPageTeethCut::Apply()
{
    UpdateCutData();
    CutTool::RunCut(m_data);
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions
