#include "machines/editions/pages/tools/PolylineCutPage.h"

#include <cmath>
#include <limits>

#include "common/MUserUnit.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "tools/creation/cut/CutRun.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/construct/CutModes.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

double UnitsPerUserUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0) * double(MUnit::GetIE());
}

CPreferencesRPTools* Tools()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite ? lite->tools : nullptr;
}

MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

} // namespace

int32_t CutMeshLength(double value, double unitsPerUnit)
{
    const double units = std::round(value * unitsPerUnit);
    if (!(units > 0.0))
        return 0;
    return units < double(std::numeric_limits<int32_t>::max()) ? int32_t(units) : std::numeric_limits<int32_t>::max();
}

void CutSubPage::ReleaseCutData()
{
    MMouseManager* mouse = Mouse();
    auto* mode = mouse ? dynamic_cast<MMouseCut*>(mouse->FindMode(MouseModeIndex::Cut)) : nullptr;
    if (!mode || mode->GetCutData() != &m_data)
        return;
    mode->SetCutData(nullptr);
    mouse->PopAllModes();
}

void CutSubPage::Close()
{
    Listen(false);
    ReleaseCutData();
    ToolSubPage::Close();
}

bool MakesCutPolylineStale(INotification* notification)
{
    namespace Notices = CorvanCore::Notifications;
    if (const auto* coded = dynamic_cast<Notices::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        return code == 1 || code == 2 || code == 33;
    }
    if (const auto* done = dynamic_cast<Notices::OperationCompleted*>(notification))
        return (done->GetChanges() & Notices::SelectionChanged) != 0;
    return false;
}

BOOL CutSubPage::OnInitDialog()
{
    ToolSubPage::OnInitDialog();
    Listen(true);
    return TRUE;
}

void CutSubPage::Listen(bool on)
{
    if (on == m_listening)
        return;
    ListenToScene(*this, on);
    m_listening = on;
}

void CutSubPage::OnNotify(INotification* notification)
{
    if (!Entered() || !MakesCutPolylineStale(notification))
        return;
    m_data.Clear();
    CorvanCore::RedrawAllViews();
}

void ApplyPolylineCutChoices(MCutData& data, const PolylineCutChoices& choices, double unitsPerUserUnit)
{
    data.mode = MCutData::MODE_POLYLINE;
    data.polylineRoundingOn = choices.roundingOn;
    data.polylineRoundingRadius = CutMeshLength(choices.rounding, unitsPerUserUnit);
    data.polylineClearanceOn = choices.clearanceOn;
    data.polylineClearance = CutMeshLength(choices.clearance, unitsPerUserUnit);
}

PolylineCutChoices CDlgSubPagePolylineCut::ReadChoices() const
{
    PolylineCutChoices c;
    c.roundingOn = IsDlgButtonChecked(kPolylineRoundingCheck) == BST_CHECKED;
    c.clearanceOn = IsDlgButtonChecked(kPolylineClearanceCheck) == BST_CHECKED;
    if (!ReadNumber(kPolylineRoundingEdit, c.rounding))
        c.rounding = 0;
    if (!ReadNumber(kPolylineClearanceEdit, c.clearance))
        c.clearance = 0;
    return c;
}

void CDlgSubPagePolylineCut::UpdateCutData()
{
    ApplyPolylineCutChoices(m_data, ReadChoices(), UnitsPerUserUnit());
    CorvanCore::RedrawAllViews();
}

void CDlgSubPagePolylineCut::EnableEdits()
{
    if (CWnd* edit = GetDlgItem(kPolylineRoundingEdit))
        edit->EnableWindow(IsDlgButtonChecked(kPolylineRoundingCheck) == BST_CHECKED);
    if (CWnd* edit = GetDlgItem(kPolylineClearanceEdit))
        edit->EnableWindow(IsDlgButtonChecked(kPolylineClearanceCheck) == BST_CHECKED);
}

void CDlgSubPagePolylineCut::OnEnter()
{
    ShowApply(false);
    const CPreferencesRPTools* tools = Tools();
    const bool rounding = tools && tools->polylineCutRounding && tools->polylineCutRounding->GetValue();
    const bool clearance = tools && tools->polylineCutClearance && tools->polylineCutClearance->GetValue();
    CheckDlgButton(kPolylineRoundingCheck, rounding ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kPolylineClearanceCheck, clearance ? BST_CHECKED : BST_UNCHECKED);
    const int decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 2;
    WriteNumber(kPolylineRoundingEdit,
        tools && tools->polylineCutRoundingValue ? double(tools->polylineCutRoundingValue->GetValue()) : 0.0, decimals);
    WriteNumber(kPolylineClearanceEdit,
        tools && tools->polylineCutClearanceValue ? double(tools->polylineCutClearanceValue->GetValue()) : 0.0, decimals);
    for (int label : kPolylineUnitLabels)
        SetDlgItemText(label, MUserUnit::GetInstance().GetName());
    m_data.Reset();
    EnableEdits();
    UpdateCutData();
}

void CDlgSubPagePolylineCut::OnLeave()
{
    const PolylineCutChoices c = ReadChoices();
    if (CPreferencesRPTools* tools = Tools()) {
        if (tools->polylineCutRounding)
            tools->polylineCutRounding->SetValue(c.roundingOn);
        if (tools->polylineCutClearance)
            tools->polylineCutClearance->SetValue(c.clearanceOn);
        if (tools->polylineCutRoundingValue)
            tools->polylineCutRoundingValue->SetValue(float(c.rounding));
        if (tools->polylineCutClearanceValue)
            tools->polylineCutClearanceValue->SetValue(float(c.clearance));
    }
    ReleaseCutData();
    m_data.Reset();
    CorvanCore::RedrawAllViews();
}

BOOL CDlgSubPagePolylineCut::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int control = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && control == kPolylineDrawButton) {
        ShowApply(true);
        UpdateCutData();
        CutTool::StartCutDrawing(m_data);
        // The drawing starts from a cleared record; the page's choices stay.
        UpdateCutData();
        return TRUE;
    }
    if (code == BN_CLICKED && (control == kPolylineRoundingCheck || control == kPolylineClearanceCheck)) {
        EnableEdits();
        UpdateCutData();
        return TRUE;
    }
    if (code == EN_CHANGE && control == kPolylineRoundingEdit && Entered()) {
        UpdateCutData();
        return TRUE;
    }
    return CutSubPage::OnCommand(wParam, lParam);
}

void CDlgSubPagePolylineCut::Apply()
{
    UpdateCutData();
    CutTool::RunCut(m_data);
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions
