// The Automatic page (the automatic steps of the current profile, a standard and a custom
// run) and the Basic page (normals and stitching, the triangle and shell marking modes).
#include <algorithm>
#include <cwchar>
#include <sstream>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/MarkingTools.h"
#include "ui/fix/toolpages/FixToolPageBase.h"

using namespace Corvan::Fix;
using namespace Corvan::Fix::toolpage;

namespace {

constexpr int32_t kFixUndoKind = 95, kNormalsUndoKind = 85, kStitchUndoKind = 89, kEstimatedStitchUndoKind = 96;
constexpr int32_t kAutomaticEvent = 14, kNormalsEvent = 7, kEstimatedStitchEvent = 8, kStitchEvent = 6;
// The profile's value for a freeform fill. This page has two fill radios, so its freeform index is
// 1 and has to be translated in both directions.
constexpr int32_t kFreeformHoles = 2;
// These bounds apply to the number in the displayed unit, before UnitValueToFixed.
constexpr double kMinGrid = 0.01, kMaxGrid = 5.0;
constexpr int kMarkTriangleMode = 0, kMarkShellMode = 2;

const MUserUnit& Unit()
{
    return MUserUnit::GetInstance();
}

std::wstring StitchResult(double distance)
{
    return FormatLengthAndName(CToolPageFixAutomatic::kResultFormat, distance, Unit().GetName());
}

// Takes the distance in the profile's fixed representation and converts it to the displayed unit
// before formatting, so callers must not convert it themselves.
void ShowStitchResult(CWnd& page, UINT id, int32_t distance)
{
    page.SetDlgItemText(int(id), StitchResult(FixedToUnitValue(Unit(), distance)).c_str());
}

} // namespace

// ---- Automatic ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixAutomatic, CDockToolPage)
ON_BN_CLICKED(CToolPageFixAutomatic::kStandard, OnStandardRun)
ON_BN_CLICKED(CToolPageFixAutomatic::kCustom, OnCustomRun)
ON_BN_CLICKED(CToolPageFixAutomatic::kNormals, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kStitch, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kHoles, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kUnify, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kSharp, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kNoiseShells, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kConditional, OnStepBox)
ON_EN_KILLFOCUS(CToolPageFixAutomatic::kGridSize, OnStepBox)
ON_BN_CLICKED(CToolPageFixAutomatic::kPlanar, OnFillType)
ON_BN_CLICKED(CToolPageFixAutomatic::kFreeform, OnFillType)
END_MESSAGE_MAP()

CToolPageFixAutomatic::CToolPageFixAutomatic() : CFixToolPage(kSheetName, kTemplate) {}

// Every saving exchange also writes the current profile, unlike on a page that stores explicitly.
// A successful Take is therefore enough to store the controls, which OnFillType relies on.
void CToolPageFixAutomatic::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    DDX_Check(dx, int(kNormals), m_normals);
    DDX_Check(dx, int(kStitch), m_stitch);
    DDX_Check(dx, int(kHoles), m_holes);
    DDX_Check(dx, int(kUnify), m_unify);
    DDX_Check(dx, int(kSharp), m_sharp);
    DDX_Check(dx, int(kNoiseShells), m_noiseShells);
    DDX_Radio(dx, int(kPlanar), m_fillType);
    DDX_Check(dx, int(kConditional), m_conditional);
    DDX(dx, int(kGridSize), m_gridSize, 4);
    // Only the saving direction may write; doing so while showing would push member values into
    // the profile during a mere refresh.
    if (dx->m_bSaveAndValidate)
        if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
            WriteSettings(*profile);
}

// The grid controls are subclassed before the base initialisation, and enabling comes last because
// it needs the dialog's controls in place.
BOOL CToolPageFixAutomatic::OnInitDialog()
{
    m_gridEdit.SubclassDlgItem(kGridSize, this);
    m_gridUnit.SubclassDlgItem(kGridUnit, this);
    CDockToolPage::OnInitDialog();
    UpdateEnabling();
    return TRUE;
}

// Works on whichever profile is passed: the current one for edits, a local one for the custom run.
// It reads members, so these must be fresh from the controls.
void CToolPageFixAutomatic::WriteSettings(MStlBaseOperatorFixerProfile& profile) const
{
    FixProfileAutomatic& a = profile.automatic;
    a.normals = m_normals != 0;
    a.stitch = m_stitch != 0;
    a.holes = m_holes != 0;
    a.unify = m_unify != 0;
    a.sharpTriangles = m_sharp != 0;
    a.removeNoiseShellsAfterFilter = m_noiseShells != 0;
    // The noise box sets two fields, the automatic step above and this mark. UpdateFromProfile
    // reads the box back from this one, so writing only the step would lose the tick on the next
    // refresh.
    profile.shells.noiseMark = m_noiseShells != 0;
    // Translates radio index 1 to the profile's 2; the other index gives 0, planar.
    profile.holes.holesType = m_fillType == 1 ? kFreeformHoles : 0;
    profile.holes.gridSize = UnitValueToFixed(Unit(), m_gridSize);
    profile.holes.conditional = m_conditional != 0;
}

// Refreshes members and controls from the current profile, skipping the work when there is no
// profile or no window to show it in.
void CToolPageFixAutomatic::UpdateFromProfile()
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_hWnd)
        return;
    const FixProfileAutomatic& a = profile->automatic;
    m_normals = a.normals;
    m_stitch = a.stitch;
    m_holes = a.holes;
    m_unify = a.unify;
    m_sharp = a.sharpTriangles;
    m_conditional = profile->holes.conditional;
    // The reverse mapping: 2 selects the freeform radio, anything else the planar one. A ruled
    // type (1) has no button here, so it shows as planar.
    m_fillType = profile->holes.holesType == kFreeformHoles ? 1 : 0;
    m_gridSize = FixedToUnitValue(Unit(), profile->holes.gridSize);
    m_noiseShells = profile->shells.noiseMark;
    UpdateEnabling();
    Show();
}

BOOL CToolPageFixAutomatic::OnSetActive()
{
    const BOOL active = CFixGroupedDockPropertyPage::OnSetActive();
    // The page can be activated while no main window exists yet; the marking tool is left alone
    // then, but the settings are still loaded.
    if (AfxGetMainWnd())
        StartMarkingTool(false);
    UpdateFromProfile();
    return active;
}

void CToolPageFixAutomatic::OnUpdateCmdUI()
{
    if (m_hWnd)
        UpdateEnabling();
}

// Derives the enabled state from the members alone, so it is called after each change to them and
// again from OnUpdateCmdUI.
void CToolPageFixAutomatic::UpdateEnabling()
{
    const bool holes = m_holes != 0;
    for (UINT id : {kFreeform, kPlanar, kConditional})
        EnableItem(id, holes);
    // The grid size matters only when holes are filled freeform, hence both conditions. The 1 is
    // the radio index, not the profile's value 2.
    for (UINT id : {kGridSize, kGridLabel, kGridUnit})
        EnableItem(id, holes && m_fillType == 1);
    EnableItem(kCustom, m_normals || m_stitch || m_holes || m_unify || m_sharp || m_noiseShells || m_fillType);
}

// Shared by the step boxes, the conditional box and the grid edit losing focus, so any of them
// stores the whole page.
void CToolPageFixAutomatic::OnStepBox()
{
    if (!Take())
        return;
    // Take has already stored the number as typed. After clamping, say 8 to 5, the settings are
    // written a second time so that the profile holds the corrected size.
    m_gridSize = std::clamp(m_gridSize, kMinGrid, kMaxGrid);
    UpdateEnabling();
    Show();
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        WriteSettings(*profile);
}

// No explicit store is needed, because the exchange inside Take has written the profile; only the
// enabling of the grid controls has to follow the new type.
void CToolPageFixAutomatic::OnFillType()
{
    if (!Take())
        return;
    UpdateEnabling();
    Show();
}

// Sets the standard steps and hole options on the current profile itself, not on a local copy, so
// they replace the user's choices there and remain after the run. The controls are not read first,
// as their values would be overwritten anyway.
void CToolPageFixAutomatic::OnStandardRun()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    SetAutomaticSteps(*profile, kStepNormals | kStepStitch | kStepHoles | kStepUnify | kStepSharpTriangles |
                                    kStepNoiseShellsBeforeHoles | kStepNoiseShellsAfterFilter);
    profile->badEdges.selfEstimate = true;
    FixProfileHoles& h = profile->holes;
    h.holesType = 0;
    h.onlyFlaggedBorders = false;
    h.gridSize = 0;
    h.conditional = true;
    h.markNewTriangles = h.tangent = h.treatAsOneHole = false;
    profile->triangles.conditionalUnify = true;
    {
        // The inner scope ends the history record as soon as the repair is over, before the result
        // text is updated.
        RepairHistory history(kAutomaticEvent, FixProfileParameterLine(*profile));
        RunFix(*profile, kFixUndoKind);
    }
    ShowStitchResult(*this, kResult, profile->badEdges.tolerances.distance);
}

// Runs the steps ticked on the page from a local profile, so the hole options forced below stay
// out of the current one. Take still stores the page's own settings in the current profile.
void CToolPageFixAutomatic::OnCustomRun()
{
    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    if (!current || !Take())
        return;
    // Starts with no step set; WriteSettings then turns on exactly the ticked ones. Settings the
    // page does not show keep their reset values unless they are assigned below.
    MStlBaseOperatorFixerProfile local = LocalProfile(0);
    WriteSettings(local);
    local.holes.onlyFlaggedBorders = false;
    local.holes.markNewTriangles = false;
    local.holes.tangent = false;
    // The stitch distance, its delta and the iterations go together: a reset distance
    // beside half the current one as delta stitches with a pair no user chose.
    local.badEdges.tolerances.distance = current->badEdges.tolerances.distance;
    local.badEdges.tolerances.delta = current->badEdges.tolerances.delta;
    local.badEdges.tolerances.iterations = current->badEdges.tolerances.iterations;
    RepairHistory history(kAutomaticEvent, FormatParameterLineText(LoadResourceText(36451), L"custom"));
    RunFix(local, kFixUndoKind);
}

// ---- Basic --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixNormal, CDockToolPage)
ON_BN_CLICKED(CToolPageFixNormal::kFixNormals, OnFixNormals)
ON_BN_CLICKED(CToolPageFixNormal::kEstimatedStitch, OnEstimatedStitch)
ON_BN_CLICKED(CToolPageFixNormal::kStitch, OnStitch)
ON_BN_CLICKED(CToolPageFixNormal::kEstimate, OnEstimate)
ON_BN_CLICKED(CToolPageFixNormal::kInvertNormals, OnInvertNormals)
ON_BN_CLICKED(CToolPageFixNormal::kInvertMarked, OnInvertMarked)
ON_BN_CLICKED(CToolPageFixNormal::kMarkTriangles, OnMarkTriangles)
ON_BN_CLICKED(CToolPageFixNormal::kMarkShells, OnMarkShells)
ON_EN_CHANGE(CToolPageFixNormal::kIterations, OnIterationsChanged)
ON_EN_CHANGE(CToolPageFixNormal::kDistance, OnDistanceChanged)
END_MESSAGE_MAP()

CToolPageFixNormal::CToolPageFixNormal() : CFixToolPage(kSheetName, kTemplate) {}

// Position 1 is triangles and position 2 is shells, the same numbers OnUpdateCmdUI uses; 0 ends
// the list.
const UINT* CToolPageFixNormal::ModeButtons() const
{
    static const UINT ids[] = {kMarkTriangles, kMarkShells, 0};
    return ids;
}

void CToolPageFixNormal::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    DDX(dx, int(kDistance), m_tolerance, Unit().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3);
    // LONG is a different type from int32_t, so the member cannot be bound to a LONG reference; a
    // local carries the value in and out in both directions.
    LONG iterations = m_iterations;
    DDX(dx, int(kIterations), iterations);
    m_iterations = int32_t(iterations);
}

BOOL CToolPageFixNormal::OnInitDialog()
{
    m_unit.SubclassDlgItem(kUnit, this);
    CDockToolPage::OnInitDialog();
    MakeButtonsPushLike();
    return TRUE;
}

// Shows the profile's stitch distance and iterations. The distance is converted to the displayed
// unit, the iterations are taken as they are.
void CToolPageFixNormal::UpdateFromProfile()
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_hWnd)
        return;
    m_tolerance = float(FixedToUnitValue(Unit(), profile->badEdges.tolerances.distance));
    m_iterations = profile->badEdges.tolerances.iterations;
    Show();
}

BOOL CToolPageFixNormal::OnSetActive()
{
    const BOOL active = CFixGroupedDockPropertyPage::OnSetActive();
    UpdateFromProfile();
    StartMarkingTool(false);
    return active;
}

// Both mode and variant must match, so another tool that shares a mode number but uses a different
// variant does not light the button.
void CToolPageFixNormal::OnUpdateCmdUI()
{
    const auto [mode, variant] = GetActiveMode();
    SetModeButton(1, mode == kMarkTriangleMode && variant == 1);
    SetModeButton(2, mode == kMarkShellMode && variant == 4);
}

// Runs the normals step alone on a local profile; the steps ticked on the Automatic page play no
// part and are not changed.
void CToolPageFixNormal::OnFixNormals()
{
    if (!Take())
        return;
    const MStlBaseOperatorFixerProfile local = LocalProfile(kStepNormals);
    RepairHistory history(kNormalsEvent, FixProfileParameterLine(local));
    RunFix(local, kNormalsUndoKind);
}

void CToolPageFixNormal::OnEstimatedStitch()
{
    if (!Take())
        return;
    MStlBaseOperatorFixerProfile local = LocalProfile(kStepStitch);
    // With the self-estimate on, the run works out its own distance, so the one typed on the page
    // is not passed along.
    local.badEdges.selfEstimate = true;
    // The run estimates on a copy of the local profile: the distance shown is the estimate
    // of the mesh the run starts from, not the local profile's unused reset value.
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    MStlBase* mesh = parts.empty() ? nullptr : parts.front()->GetStl();
    // Measured before the run, because the repair changes the mesh and a later estimate would
    // describe the repaired one. With several parts, only the first supplies the number. The 0 for
    // a missing mesh is never displayed.
    const int32_t estimate = mesh ? GetMeshAnalyser(mesh).EstimateStitchDistance() : 0;
    {
        RepairHistory history(kEstimatedStitchEvent, FixProfileParameterLine(local));
        RunFix(local, kEstimatedStitchUndoKind);
    }
    // The pointer serves here only as a flag that an estimate was made; it is not dereferenced
    // after the repair.
    if (mesh)
        ShowStitchResult(*this, kResult, estimate);
}

// Stitches with the values typed on the page. They go to a local profile for this run and to the
// current profile, where OnCustomRun picks them up.
void CToolPageFixNormal::OnStitch()
{
    if (!Take())
        return;
    // The exchange reads a signed number, so a negative count can arrive; it is raised to 0 and
    // shown, so the user sees the value really used.
    if (m_iterations < 0) {
        m_iterations = 0;
        Show();
    }
    const int32_t d = UnitValueToFixed(Unit(), double(m_tolerance));
    MStlBaseOperatorFixerProfile local = LocalProfile(kStepStitch);
    FixProfileTolerances& t = local.badEdges.tolerances;
    t.distance = d;
    // The delta is half the distance in integer arithmetic, rounded towards zero: a distance of
    // 101 gives 50, and a distance of 1 gives 0.
    t.delta = d / 2;
    t.iterations = m_iterations;
    // All three values are stored together, so the current profile never pairs this distance with
    // a delta from an earlier one. Without a current profile the stitch still runs.
    if (MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile()) {
        current->badEdges.tolerances.distance = t.distance;
        current->badEdges.tolerances.delta = t.delta;
        current->badEdges.tolerances.iterations = t.iterations;
    }
    std::wstring lines;
    RepairHistory history(kStitchEvent, FormatStitchParameterLines(lines, local));
    RunFix(local, kStitchUndoKind);
}

// Puts the estimate for the first part's mesh into the distance edit without stitching. With no
// part or no mesh the page stays as it is.
void CToolPageFixNormal::OnEstimate()
{
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    MStlBase* mesh = parts.empty() ? nullptr : parts.front()->GetStl();
    if (!mesh)
        return;
    m_tolerance = float(FixedToUnitValue(Unit(), GetMeshAnalyser(mesh).EstimateStitchDistance()));
    // The shown text would echo into the profile through the change handler: the profile
    // changes only when the user edits or stitches.
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    // A copy by value, taken before Show, so changes made through the profile meanwhile cannot
    // alter it. The default object only covers a missing profile and is never written back.
    const FixProfileTolerances kept = profile ? profile->badEdges.tolerances : FixProfileTolerances();
    Show();
    if (profile)
        profile->badEdges.tolerances = kept;
}

void CToolPageFixNormal::OnInvertNormals()
{
    // The result is ignored on purpose of control flow: inverting uses none of the page's values,
    // so unreadable input in an edit does not block it.
    Take();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->InvertNormalsOfParts();
}

void CToolPageFixNormal::OnInvertMarked()
{
    Take();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->InvertMarkedTriangles();
}

void CToolPageFixNormal::OnMarkTriangles()
{
    // No memory check is requested, so the button is pressed and the tool started without first
    // loading the active parts.
    RunModeButton(kMarkTriangles, false);
}

void CToolPageFixNormal::OnMarkShells()
{
    RunModeButton(kMarkShells, false);
}

// Runs on every keystroke and reads the raw text instead of calling Take, so half-typed input is
// handled here without a full exchange of the page.
void CToolPageFixNormal::OnIterationsChanged()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_hWnd)
        return;
    CString text;
    GetDlgItemText(int(kIterations), text);
    // Only digits read as an unsigned number: a minus sign makes the text unreadable.
    const std::wstring s = text.GetString();
    // At most nine digits are accepted, so the largest value, 999999999, fits an int32_t. Empty
    // text, "-5" and a ten-digit number all count as unreadable.
    const bool reads = !s.empty() && s.find_first_not_of(L"0123456789") == std::wstring::npos && s.size() < 10;
    const int32_t value = reads ? int32_t(std::wcstoul(s.c_str(), nullptr, 10)) : 0;
    // On unreadable text the member keeps its last good value while the profile gets 0: typing 12
    // and then clearing the edit leaves 12 here and 0 there.
    if (reads)
        m_iterations = value;
    profile->badEdges.tolerances.iterations = value;
}

// Stores the distance in the profile as the user types. m_tolerance is not touched; the next Take
// reads it from the control.
void CToolPageFixNormal::OnDistanceChanged()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_hWnd)
        return;
    CString text;
    GetDlgItemText(int(kDistance), text);
    std::wistringstream in(text.GetString());
    float value = 0.0f;
    // Reading stops at the first character after the number, so "12.5 mm" gives 12.5. A failed
    // read may still leave something in value, such as the largest float on overflow; the reset
    // makes every failure 0.
    if (!(in >> value))
        value = 0.0f;
    profile->badEdges.tolerances.distance = UnitValueToFixed(Unit(), double(value));
}
