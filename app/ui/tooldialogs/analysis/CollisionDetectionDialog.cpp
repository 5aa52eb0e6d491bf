/*
 * Handles the collision and clearance commands from the dialog to the start of the check. One
 * dialog class serves both: m_kind selects the preference chapter, the visible controls and
 * whether the clearance is optional. The clearance is held in the user's unit while editing, in
 * millimetres in the preferences, and in internal units when handed to the check. OnOK must have
 * stored the controls in the members before RunDetectionCommand reads them.
 */
#include "ui/tooldialogs/analysis/CollisionDetectionDialog.h"

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/MUserUnit.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "model/scene/database/Database.h"
#include "ui/tooldialogs/analysis/CollisionRun.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/view/CorvanView.h"

namespace {

// Factor between the dialog's clearance and the stored one: 25.4 when the user works in inches, 1
// in millimetres.
double CollisionMillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgCollisionDetection, CDialogCorvan)
ON_BN_CLICKED(CDlgCollisionDetection::kUseClearance, OnUseClearanceClicked)
ON_BN_CLICKED(CDlgCollisionDetection::kColourTriangles, OnColourTrianglesClicked)
END_MESSAGE_MAP()

CDlgCollisionDetection::CDlgCollisionDetection(int kind, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_kind(kind == kClearanceCheck ? kClearanceCheck : kCollision)
{
}

CDlgCollisionDetection::~CDlgCollisionDetection() = default;

// Separate chapters keep the values of one check from overwriting those of the other.
const wchar_t* CDlgCollisionDetection::Chapter() const
{
    return m_kind == kClearanceCheck ? L"Dialog_Settings/ClearanceDetection" : L"Dialog_Settings/CollisionDetection";
}

void CDlgCollisionDetection::LoadSettings()
{
    using CorvanCore::GetPreference;
    useClearance = GetPreference<bool>(Chapter(), L"use_clearance", false) ? 1 : 0;
    // Stored in millimetres, so a change of unit between sessions keeps the distance: 50.8 loads
    // as 2.0 in inches.
    clearance = GetPreference<double>(Chapter(), L"clearance", 1.0) / CollisionMillimetresPerUnit();
    operateOnParts = GetPreference<int32_t>(Chapter(), L"operate_on_parts", 0);
    hidePartsWithNoConflicts = GetPreference<bool>(Chapter(), L"hide_parts_with_no_conflicts", false) ? 1 : 0;
    colourTriangles = GetPreference<bool>(Chapter(), L"use_color_triangles", false) ? 1 : 0;
    colour = GetPreference<MColor>(Chapter(), L"color", MColor(1, 0, 0, 1));
}

void CDlgCollisionDetection::SaveSettings()
{
    // Without preferences the choices still apply to this run; they are just not kept.
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(Chapter(), L"use_clearance", useClearance != 0);
    preferences->SetValue(Chapter(), L"clearance", clearance * CollisionMillimetresPerUnit());
    preferences->SetValue(Chapter(), L"operate_on_parts", int32_t(operateOnParts));
    preferences->SetValue(Chapter(), L"hide_parts_with_no_conflicts", hidePartsWithNoConflicts != 0);
    preferences->SetValue(Chapter(), L"use_color_triangles", colourTriangles != 0);
    preferences->SetValue(Chapter(), L"color", colour);
}

// Works on the active data set: 0 takes its parts, 1 its selected parts. Another value, which
// could come from the preferences, is logged and adds nothing to the vector.
void CDlgCollisionDetection::GetInputParts(std::vector<CorvanCore::Part*>& parts) const
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    const CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (operateOnParts == 0)
        CorvanCore::CollectPartsOfDataSet(parts, set);
    else if (operateOnParts == 1)
        CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    else
        LOG4CXX_ERROR(MLogManager::GetLogger(), L"Invalid InputParts value");
}

// The clearance field keeps its number while the box is unticked, so a plain collision check has
// to return 0 explicitly. A clearance check ignores useClearance and converts the field in every
// case.
int32_t CDlgCollisionDetection::GetClearance() const
{
    if (m_kind == kCollision && useClearance == 0)
        return 0;
    return ValueToFixed(clearance * CollisionMillimetresPerUnit());
}

BOOL CDlgCollisionDetection::OnInitDialog()
{
    // Must come first: the colour button is attached with the loaded colour, and UpdateControls
    // later decides from the loaded flags.
    LoadSettings();
    m_colourButton.Attach(kColour, this, COLORREF(ColorToColorref(colour)));
    CDialogCorvan::OnInitDialog();
    m_clearanceEdit.SetFailOnIncorrectNumber(true);
    SetChangeableSize(false);
    if (GetDlgItem(int(kContainer))) {
        AddDropContainer(nullptr, kContainer, true, true, true);
        InitDropContainers();
    }
    if (m_kind == kClearanceCheck) {
        CString title;
        if (title.LoadString(kTemplate))
            SetWindowText(title);
    }
    // The same field is introduced by a check box for collision detection and by a plain label for
    // clearance detection.
    ShowDialogControl(*this, kUseClearance, m_kind == kCollision);
    ShowDialogControl(*this, kClearanceLabel, m_kind == kClearanceCheck);
    UpdateControls();
    return TRUE;
}

// Brings the controls in line with the members, not with the controls' own state, so callers must
// have the members up to date. For a collision check one of the two clearance variants is shown;
// for a clearance check neither is.
void CDlgCollisionDetection::UpdateControls()
{
    const bool clearanceOn = m_kind == kClearanceCheck || useClearance != 0;
    EnableDialogControl(*this, kClearance, clearanceOn);
    EnableDialogControl(*this, kClearanceUnit, clearanceOn);
    EnableDialogControl(*this, kColour, colourTriangles != 0);
    ShowDialogControl(*this, kWithoutClearance, m_kind == kCollision && useClearance == 0);
    ShowDialogControl(*this, kWithClearance, m_kind == kCollision && useClearance != 0);
}

void CDlgCollisionDetection::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, int(kClearance), m_clearanceEdit);
    DDX_Check(dx, int(kUseClearance), useClearance);
    const bool inch = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    if (!dx->m_bSaveAndValidate) {
        CString text;
        // Rounded for display: a stored 1 mm is about 0.03937 inches and shows as 0.0394.
        text.Format(inch ? L"%.4f" : L"%.3f", clearance);
        SetDlgItemText(int(kClearance), text);
    } else {
        // The typed edit refuses text without a number in it, an empty one too.
        DDX(dx, int(kClearance), clearance, inch ? 4 : 3);
        // The limits are in the user's unit and include both ends; 8000 inches is 203200 mm, close
        // to the metric limit of 200000.
        DDV_MinMaxDouble(dx, clearance, 0.0, inch ? 8000.0 : 200000.0);
    }
    // Gives the zero-based position in the radio group that starts at kAllParts, which is the
    // value GetInputParts tests.
    DDX_Radio(dx, int(kAllParts), operateOnParts);
    DDX_Check(dx, int(kHideUnconflicted), hidePartsWithNoConflicts);
    DDX_Check(dx, int(kColourTriangles), colourTriangles);
}

void CDlgCollisionDetection::OnOK()
{
    // Refused input leaves the dialog open and the preferences unchanged.
    if (!UpdateData(TRUE))
        return;
    // The colour is not part of DoDataExchange, so it is fetched from the button here, before
    // saving and while the window still exists.
    if (m_colourButton.m_hWnd)
        ColorrefToColor(colour, uint32_t(m_colourButton.GetColor()));
    SaveSettings();
    EndDialog(IDOK);
}

void CDlgCollisionDetection::OnUseClearanceClicked()
{
    // Fetches the new tick first, because UpdateControls reads useClearance from the member.
    UpdateData(TRUE);
    UpdateControls();
}

void CDlgCollisionDetection::OnColourTrianglesClicked()
{
    UpdateData(TRUE);
    UpdateControls();
}

CDlgCollisionDetectionResults::CDlgCollisionDetectionResults(int32_t collidedParts, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_collided(collidedParts)
{
}

// The icon extracted in OnInitDialog belongs to this object and outlives the image list it came
// from.
CDlgCollisionDetectionResults::~CDlgCollisionDetectionResults()
{
    if (m_icon)
        ::DestroyIcon(m_icon);
}

BOOL CDlgCollisionDetectionResults::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    CImageList images;
    if (images.Create(kStrip, 16, 0, RGB(255, 0, 255))) {
        m_icon = images.ExtractIcon(GetImageIndex());
        images.DeleteImageList();
    }
    if (CWnd* icon = GetDlgItem(int(kIcon)))
        icon->SendMessage(STM_SETICON, WPARAM(m_icon), 0);
    CString format, text;
    // The sentence comes from the string table with a place for the number of collided parts.
    format.LoadString(kFormat);
    text.Format(format.GetString(), int(m_collided));
    SetDlgItemText(int(kText), text);
    return TRUE;
}

namespace {

// Runs one check from start to finish; leaving the dialog other than by OK does nothing. The
// choices are read from the dialog object, whose members stay valid after its window has closed.
void RunDetectionCommand(int kind)
{
    CDlgCollisionDetection dialog(kind, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    // Lives until the function returns, so it spans the collecting of parts as well as the check.
    CWaitCursorScope wait(dialog);
    std::vector<CorvanCore::Part*> parts;
    dialog.GetInputParts(parts);
    const bool hide = dialog.hidePartsWithNoConflicts != 0, colour = dialog.colourTriangles != 0;
    // Still in internal units; only the type changes to double.
    const double clearance = double(dialog.GetClearance());
    if (kind == CDlgCollisionDetection::kClearanceCheck)
        CollisionDetection::RunClearanceCheck(parts, hide, colour, dialog.colour, clearance,
                                              CollisionDetection::MakeClearanceUserInterface());
    else
        CollisionDetection::RunCollisionCheck(parts, hide, colour, dialog.colour, clearance,
                                              CollisionDetection::MakeCollisionUserInterface());
}

} // namespace

// Puts a handler in front of the one already installed and passes on ids it does not know, so
// commands registered earlier keep working. The earlier handler is captured by value because the
// hook itself is replaced on the next line.
void RegisterCollisionToolDialogs()
{
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == kCollisionCommand)
            RunDetectionCommand(CDlgCollisionDetection::kCollision);
        else if (id == kClearanceCommand)
            RunDetectionCommand(CDlgCollisionDetection::kClearanceCheck);
        else if (previous)
            previous(id);
    };
}
