#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRotateBottomPlane.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

std::vector<CorvanCore::Part*> SelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (database)
        CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    return parts;
}

void UnmarkParts(const std::vector<CorvanCore::Part*>& parts)
{
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr)
            marking->UnmarkAll();
}

void SetPreference(const wchar_t* chapter, const wchar_t* name, const CorvanCore::PreferenceValue& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(chapter, name, value);
}

// The plane-marking mode ends when it is the one on top.
void EndPlaneMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (mouse && mouse->GetActiveModeIndex() == CDlgBottomPlane::kPlaneMode)
        mouse->PopMode(true);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgBottomPlane, CDialogCorvan)
ON_BN_CLICKED(CDlgBottomPlane::kPickPlane, OnPickPlane)
ON_BN_CLICKED(CDlgBottomPlane::kPlaneFirst, OnPlaneChoice)
ON_BN_CLICKED(CDlgBottomPlane::kPlaneSecond, OnPlaneChoice)
ON_BN_CLICKED(CDlgBottomPlane::kApply, OnApplyClicked)
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgBottomPlane::CDlgBottomPlane(CWnd* parent) : CDialogCorvan(kTemplate, parent), m_picture(RGB(255, 0, 255)) {}

CDlgBottomPlane::~CDlgBottomPlane()
{
    MMouseMarkPlane::WithdrawBottomPlaneDialog(this);
}

bool CDlgBottomPlane::Inches() const
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

BOOL CDlgBottomPlane::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    text = MUserUnit::GetInstance().GetName();
    SetDlgItemText(int(kUnitText), text.c_str());
    if (GetDlgItem(int(kGroupOptions)))
        AddDropContainer(nullptr, kGroupOptions, false, true, false);
    if (GetDlgItem(int(kGroupPlacement)))
        AddDropContainer(nullptr, kGroupPlacement, false, true, false);
    InitDropContainers();
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        m_picture.SubclassWindow(picture->m_hWnd);
    m_pictures[0].LoadBitmap(kPictureFirst);
    m_pictures[1].LoadBitmap(kPictureSecond);
    planeChoice = CorvanCore::GetPreference<int32_t>(kSettingsChapter, L"plane", 0);
    positioning = CorvanCore::GetPreference<int32_t>(kSettingsChapter, L"position", 1);
    UpdateData(FALSE);
    ReloadValues();
    ShowPicture();
    MMouseMarkPlane::SetBottomPlaneDialog(this);
    RestoreWindowPlacement(this, kPlacementSection);
    return TRUE;
}

void CDlgBottomPlane::ReloadValues()
{
    surfaceTolerance = double(CorvanCore::GetPreference<float>(kOperationsChapter, L"surface_tolerance", Inches() ? 0.5f : 10.0f));
    angleDeviation = double(CorvanCore::GetPreference<float>(kOperationsChapter, L"angle_deviation", 10.0f));
    positioning = CorvanCore::GetPreference<int32_t>(kOperationsChapter, L"positioning", 0);
    // A front end that keeps its own copy answers over the preferences (a tolerance only of
    // the unit it was typed in).
    BottomPlaneParameters settings = Settings();
    if (ReadBottomPlaneCopy(settings)) {
        planeChoice = settings.planeChoice;
        positioning = settings.positioning;
        surfaceTolerance = settings.surfaceTolerance;
        angleDeviation = settings.angleDeviation;
    }
    if (m_hWnd) {
        UpdateData(FALSE);
        ShowPicture();
    }
}

void CDlgBottomPlane::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    // The window is kept between showings; whoever keeps the settings may have changed
    // meanwhile (a front end began or ended its copy), and it shows what it stores into.
    if (show)
        ReloadValues();
}

BottomPlaneParameters CDlgBottomPlane::Settings() const
{
    BottomPlaneParameters settings;
    settings.planeChoice = planeChoice;
    settings.positioning = positioning;
    settings.unitName = MUserUnit::GetInstance().GetName();
    settings.surfaceTolerance = surfaceTolerance;
    settings.angleDeviation = angleDeviation;
    return settings;
}

void CDlgBottomPlane::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    if (GetDlgItem(int(kPositioning)))
        DDX_Radio(dx, int(kPositioning), positioning);
    if (GetDlgItem(int(kPlaneFirst)))
        DDX_Radio(dx, int(kPlaneFirst), planeChoice);
    const bool inches = Inches();
    if (!dx->m_bSaveAndValidate) {
        SetDlgItemText(int(kSurfaceTolerance), FormatUserDecimal(surfaceTolerance, inches ? 4 : 3).c_str());
        SetDlgItemText(int(kAngleDeviation), FormatUserDecimal(angleDeviation, 3).c_str());
        return;
    }
    CString typed;
    double value = 0.0;
    dx->PrepareEditCtrl(int(kSurfaceTolerance));
    GetDlgItemText(int(kSurfaceTolerance), typed);
    // An unreadable text counts as out of range, so the same message names the limits.
    if (!ParseUserDecimal(typed.GetString(), value))
        value = -1.0;
    DDV_MinMaxDouble(dx, value, inches ? 0.0001 : 0.001, inches ? 8000.0 : 200000.0);
    const double tolerance = value;
    dx->PrepareEditCtrl(int(kAngleDeviation));
    GetDlgItemText(int(kAngleDeviation), typed);
    if (!ParseUserDecimal(typed.GetString(), value)) {
        DDV_MinMaxDouble(dx, -HUGE_VAL, 0.0, 360.0);
    }
    surfaceTolerance = tolerance;
    angleDeviation = value;
}

bool CDlgBottomPlane::StoreValues()
{
    if (!UpdateData(TRUE))
        return false;
    if (StoreBottomPlaneCopy(Settings()))
        return true;
    SetPreference(kOperationsChapter, L"surface_tolerance", float(surfaceTolerance));
    SetPreference(kOperationsChapter, L"angle_deviation", float(angleDeviation));
    SetPreference(kOperationsChapter, L"positioning", int32_t(positioning));
    return true;
}

void CDlgBottomPlane::ShowPicture()
{
    const int index = planeChoice == 0 ? 0 : 1;
    m_shownPicture = index == 0 ? kPictureFirst : kPictureSecond;
    if (m_picture.m_hWnd) {
        m_picture.SetBitmap(static_cast<HBITMAP>(m_pictures[index].GetSafeHandle()));
        m_picture.Invalidate();
    }
}

void CDlgBottomPlane::PrepareIndication(BottomPlaneRecord& record)
{
    // The mode reads its tolerances from the preferences right after this.
    StoreValues();
    record.text = text;
    record.angleTolerance = firstLimit;
    record.distanceTolerance = secondLimit;
    record.choices[0] = firstFlag;
    record.choices[1] = positioning;
    record.choices[2] = planeChoice;
}

void CDlgBottomPlane::ReceivePlane(const BottomPlaneRecord& record)
{
    for (int i = 0; i < 4; ++i)
        plane[i] = record.plane[i];
    m_pickedPart = record.part;
    m_picked = true;
    if (CWnd* apply = GetDlgItem(int(kApply)))
        apply->EnableWindow(TRUE);
}

void CDlgBottomPlane::OnPickPlane()
{
    if (!StoreValues())
        return;
    // A page that took the picks while this window stayed open gives them back here.
    MMouseMarkPlane::SetBottomPlaneDialog(this);
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse || !mouse->ActivateMode(kPlaneMode) || mouse->GetActiveModeIndex() != kPlaneMode)
        return;
    if (auto* mode = dynamic_cast<MMouseMarkPlane*>(mouse->GetActiveMode())) {
        mode->ResetPicks();
        mode->SetSubMode(MarkPlaneSubMode::BottomPlane);
    }
}

void CDlgBottomPlane::OnPlaneChoice()
{
    if (!StoreValues())
        return;
    ShowPicture();
    ReloadValues();
    if (CWnd* apply = GetDlgItem(int(kApply)))
        apply->EnableWindow(TRUE);
}

bool CDlgBottomPlane::Apply()
{
    if (!StoreValues())
        return false;
    if (CWnd* apply = GetDlgItem(int(kApply)))
        apply->EnableWindow(FALSE);
    if (!StoreBottomPlaneCopy(Settings())) {
        SetPreference(kSettingsChapter, L"plane", int32_t(planeChoice));
        SetPreference(kSettingsChapter, L"position", int32_t(positioning));
    }
    if (!m_picked)
        return true;
    m_picked = false;
    const std::vector<CorvanCore::Part*> parts = SelectedParts();
    if (parts.empty())
        return true;
    auto operation = std::make_unique<OperationRotateBottomPlane>();
    OperationRotateBottomPlaneParameters& p = operation->GetParameters();
    p.pickedPart = m_pickedPart;
    for (int i = 0; i < 4; ++i)
        p.plane.v[i] = plane[i];
    p.placement = positioning;
    p.faceDown = planeChoice;
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
    if (ExecuteOperation(run))
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
    CorvanCore::RedrawAllViews();
    return true;
}

void CDlgBottomPlane::OnApplyClicked()
{
    Apply();
}

void CDlgBottomPlane::OnOK()
{
    if (!Apply())
        return;
    EndPlaneMode();
    ShowWindow(SW_HIDE);
    if (CWnd* apply = GetDlgItem(int(kApply)))
        apply->EnableWindow(TRUE);
}

void CDlgBottomPlane::OnCancel()
{
    if (CWnd* apply = GetDlgItem(int(kApply)))
        apply->EnableWindow(TRUE);
    // The tool's own undoing: the picked plane and its marks go, the picking ends.
    m_picked = false;
    m_pickedPart = nullptr;
    UnmarkParts(SelectedParts());
    EndPlaneMode();
    CorvanCore::RedrawAllViews();
    SaveWindowPlacement(this, kPlacementSection);
    ShowWindow(SW_HIDE);
}

void CDlgBottomPlane::OnDestroy()
{
    MMouseMarkPlane::WithdrawBottomPlaneDialog(this);
    CDialogCorvan::OnDestroy();
}
