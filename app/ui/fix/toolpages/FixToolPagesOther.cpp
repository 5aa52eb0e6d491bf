// The Triangle, Overlaps, Shells and Point pages: marked triangles and their one-click
// repair, overlapping triangles and sharp triangles, shells, and user and free points.
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/MarkingTools.h"
#include "ui/fix/UserPoints.h"
#include "ui/fix/dialogs/FixDoubleSurfacesParameters.h"
#include "ui/fix/toolpages/FixToolPageBase.h"

using namespace Corvan::Fix;
using namespace Corvan::Fix::toolpage;

namespace {

// Undo kinds handed to RunFix: a run that only treats sharp triangles is filed under its own kind,
// and the other runs here share the first one.
constexpr int32_t kFixUndoKind = 95, kSharpUndoKind = 89;
// Event numbers that tell the history which button did the work. Two buttons may run the same code
// and differ only in this number, as Repair and Unify on the shells page do.
constexpr int32_t kTriangleRepairEvent = 10, kOverlapRepairEvent = 12, kSharpEvent = 24, kShellRepairEvent = 11,
                  kUnifyEvent = 21;
// Values compared with the first member of GetActiveMode(). Marking a triangle also needs variant
// 2 to match, see OnUpdateCmdUI.
constexpr int kMarkTriangleMode = 0, kCreateTriangleMode = 15;
constexpr UINT kUnmarkAllCommand = 32916;

CCorvanDoc* Document()
{
    return CCorvanDoc::GetCurrent();
}

// The profile's packed colour as the button shows it, and back (the same byte order).
COLORREF ButtonColour(uint32_t colour)
{
    // Only the three colour bytes pass and the top byte is cleared, so 0xFF204060 becomes
    // 0x00204060. A COLORREF with a non-zero top byte would not be a plain RGB value.
    return COLORREF(colour & 0x00FFFFFFu);
}

// The caller chooses the parts and the event number. The views are redrawn here so that no handler
// has to remember it.
void UnifyWithHistory(const std::vector<CorvanCore::Part*>& parts, int32_t event)
{
    Corvan::Fix::UnifyParts(parts, event);
    RedrawViews();
}

} // namespace

// ---- Triangle -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixTriangle, CDockToolPage)
ON_BN_CLICKED(CToolPageFixTriangle::kRepair, OnRepair)
ON_BN_CLICKED(CToolPageFixTriangle::kDelete, OnDelete)
ON_BN_CLICKED(CToolPageFixTriangle::kMove, OnMove)
ON_BN_CLICKED(CToolPageFixTriangle::kCopy, OnCopy)
ON_BN_CLICKED(CToolPageFixTriangle::kUnmark, OnUnmark)
ON_BN_CLICKED(CToolPageFixTriangle::kUnify, OnUnify)
ON_BN_CLICKED(CToolPageFixTriangle::kMark, OnMark)
ON_BN_CLICKED(CToolPageFixTriangle::kCreate, OnCreate)
ON_BN_CLICKED(CToolPageFixTriangle::kIntersecting, OnIntersecting)
ON_BN_CLICKED(CToolPageFixTriangle::kColour, OnColourChosen)
ON_BN_CLICKED(CToolPageFixTriangle::kColourBox, OnColourBox)
END_MESSAGE_MAP()

CToolPageFixTriangle::CToolPageFixTriangle() : CFixToolPage(kSheetName, kTemplate) {}

// The closing 0 ends the list, since a bare pointer carries no length. The array is static because
// the pointer is used after the return.
const UINT* CToolPageFixTriangle::ModeButtons() const
{
    static const UINT ids[] = {kMark, kCreate, 0};
    return ids;
}

void CToolPageFixTriangle::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    DDX_Check(dx, int(kColourBox), m_colourTriangles);
}

BOOL CToolPageFixTriangle::OnInitDialog()
{
    // The members are filled before the base call, because the dialog's initialisation moves them
    // into the controls through DoDataExchange. Set later, the box would show the old value.
    m_colourTriangles = GetBoolPreference(kPreferenceChapter, kPreference);
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    // Without a current profile the button starts out black.
    m_colour.Attach(kColour, this, ButtonColour(profile ? profile->triangles.color : 0));
    CDockToolPage::OnInitDialog();
    MakeButtonsPushLike();
    OnUpdateCmdUI();
    return TRUE;
}

// May run before the page has a window. Then only the member changes, and OnInitDialog reads the
// preference again when the window is created.
void CToolPageFixTriangle::UpdateFromProfile()
{
    m_colourTriangles = GetBoolPreference(kPreferenceChapter, kPreference);
    if (m_hWnd)
        Show();
}

// Goes straight to the grouped page's activation, then starts the marking tool for this page
// whatever that returned, and passes the result on.
BOOL CToolPageFixTriangle::OnSetActive()
{
    const BOOL active = CFixGroupedDockPropertyPage::OnSetActive();
    StartMarkingTool(false);
    return active;
}

// Brings the controls in line with the profile and the active mouse mode. OnInitDialog calls it
// too, so the page is right before its first regular update.
void CToolPageFixTriangle::OnUpdateCmdUI()
{
    if (!m_hWnd)
        return;
    // The profile's colour can be changed from elsewhere, so the button is refreshed each time.
    // The button has its own window check because it is attached separately from the page.
    if (const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile(); profile && m_colour.m_hWnd)
        m_colour.SetColor(ButtonColour(profile->triangles.color));
    EnableItem(kColour, m_colourTriangles != 0);
    EnableItem(kMove, true);
    const auto [mode, variant] = GetActiveMode();
    // The mode number alone is not enough: mode 0 with variant 2 presses the first button, while
    // mode 0 with another variant leaves both up.
    SetModeButton(1, mode == kMarkTriangleMode && variant == 2);
    SetModeButton(2, mode == kCreateTriangleMode);
}

// Repairs in two passes over the parts: first unify and sharp triangles, then unify again with
// noise shells removed. The second pass runs only if the first succeeded.
void CToolPageFixTriangle::OnRepair()
{
    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    if (!current || PartsToFix().empty())
        return;
    // These steps are set in the current profile itself, not in a copy, so they remain set after
    // the click.
    SetAutomaticSteps(*current, kStepUnify | kStepSharpTriangles);
    current->triangles.conditionalUnify = true;
    // Built after the steps are set, because its text is taken from the profile. It stays in scope
    // to the end of the function and so spans both passes.
    RepairHistory history(kTriangleRepairEvent, FixProfileParameterLine(*current), true);
    // The sharp triangle mode is overridden in a copy, which leaves the user's own choice in the
    // current profile untouched.
    MStlBaseOperatorFixerProfile local = *current;
    local.sharpTriangles.mode = 0;
    if (!RunFix(local, kFixUndoKind))
        return;
    // Sharp triangles were dealt with in the first pass. Copying the profile anew also drops the
    // mode override, and noise shell removal is switched on for this copy alone.
    current->automatic.sharpTriangles = false;
    local = *current;
    local.automatic.removeNoiseShellsAfterFilter = true;
    RunFix(local, kFixUndoKind);
}

void CToolPageFixTriangle::OnDelete()
{
    Take();
    if (CCorvanDoc* document = Document())
        document->DeleteMarkedTriangles();
}

// Differs from OnCopy only in the flag: false takes the marked triangles out of their part, true
// leaves them there and makes a copy.
void CToolPageFixTriangle::OnMove()
{
    Take();
    if (CCorvanDoc* document = Document())
        document->SeparateMarkedTriangles(false);
}

void CToolPageFixTriangle::OnCopy()
{
    Take();
    if (CCorvanDoc* document = Document())
        document->SeparateMarkedTriangles(true);
}

void CToolPageFixTriangle::OnUnmark()
{
    Take();
    if (CCorvanDoc* document = Document())
        document->UnmarkParts();
}

// Works on the selected parts of the active data set, whereas the shells page unifies what
// PartsToFix() returns.
void CToolPageFixTriangle::OnUnify()
{
    UnifyWithHistory(GetSelectedPartsOfActiveDataSet(), kUnifyEvent);
}

void CToolPageFixTriangle::OnMark()
{
    RunModeButton(kMark, true);
}

void CToolPageFixTriangle::OnCreate()
{
    RunModeButton(kCreate, true);
}

// Take() has to come before the marking, since it brings the state of the colour box into
// m_colourTriangles, which decides how the result is shown.
void CToolPageFixTriangle::OnIntersecting()
{
    if (!PartsInMemory())
        return;
    Take();
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    CCorvanDoc* document = Document();
    if (parts.empty() || !document)
        return;
    document->MarkIntersections(parts, m_colourTriangles != 0);
    // With colouring on, the colour is the result, so the marks are cleared again through the main
    // frame's command. SendMessage returns only when that has been handled, so the redraw shows
    // the final state. With colouring off the marks themselves are the result and stay.
    if (m_colourTriangles) {
        if (CWnd* frame = AfxGetMainWnd())
            ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, WPARAM(kUnmarkAllCommand), 0);
        RedrawViews();
    }
}

// Writes the choice into the current profile first, so that the wizard pages activated next find
// the new colour there.
void CToolPageFixTriangle::OnColourChosen()
{
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        profile->triangles.color = uint32_t(m_colour.GetColor());
    ActivateWizardPages();
}

// The preference is saved at once, because OnInitDialog and UpdateFromProfile take the box's state
// from there and not from the member.
void CToolPageFixTriangle::OnColourBox()
{
    Take();
    EnableItem(kColour, m_colourTriangles != 0);
    SetBoolPreference(kPreferenceChapter, kPreference, m_colourTriangles == 1);
}

// ---- Overlaps -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixOverlap, CDockToolPage)
ON_BN_CLICKED(CToolPageFixOverlap::kRepair, OnRepair)
ON_BN_CLICKED(CToolPageFixOverlap::kParameters, OnParameters)
ON_BN_CLICKED(CToolPageFixOverlap::kDetect, OnDetect)
ON_BN_CLICKED(CToolPageFixOverlap::kSharp, OnSharp)
ON_BN_CLICKED(CToolPageFixOverlap::kColour, OnColourChosen)
ON_BN_CLICKED(CToolPageFixOverlap::kColourBox, OnColourBox)
END_MESSAGE_MAP()

CToolPageFixOverlap::CToolPageFixOverlap() : CFixToolPage(kSheetName, kTemplate) {}

void CToolPageFixOverlap::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    DDX_Check(dx, int(kColourBox), m_colourOverlaps);
}

BOOL CToolPageFixOverlap::OnInitDialog()
{
    m_colourOverlaps = GetBoolPreference(kPreferenceChapter, kPreference);
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    m_colour.Attach(kColour, this, ButtonColour(profile ? profile->doubleSurfaces.color : 0));
    CDockToolPage::OnInitDialog();
    OnUpdateCmdUI();
    return TRUE;
}

void CToolPageFixOverlap::UpdateFromProfile()
{
    m_colourOverlaps = GetBoolPreference(kPreferenceChapter, kPreference);
    if (m_hWnd)
        Show();
}

BOOL CToolPageFixOverlap::OnSetActive()
{
    const BOOL active = CFixGroupedDockPropertyPage::OnSetActive();
    StartMarkingTool(false);
    return active;
}

// Unlike the triangle page, this one reads the preference again at every update, so a change made
// elsewhere appears without reopening the page.
void CToolPageFixOverlap::OnUpdateCmdUI()
{
    if (!m_hWnd)
        return;
    // Overwrites the member, so a click on the box lasts only because OnColourBox saves the
    // preference straight away.
    m_colourOverlaps = GetBoolPreference(kPreferenceChapter, kPreference);
    CheckDlgButton(int(kColourBox), m_colourOverlaps ? BST_CHECKED : BST_UNCHECKED);
    if (const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile(); profile && m_colour.m_hWnd)
        m_colour.SetColor(ButtonColour(profile->doubleSurfaces.color));
    EnableItem(kColour, m_colourOverlaps != 0);
}

// Shared by OnSharp and the first stage of OnRepair. It starts from a local profile with just the
// sharp triangle step and takes over only the two tolerances from the current one; without a
// current profile the local values stand. Nothing is written back.
bool CToolPageFixOverlap::SharpTriangleRun()
{
    const MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    MStlBaseOperatorFixerProfile local = LocalProfile(kStepSharpTriangles);
    if (current) {
        local.sharpTriangles.tolerances.distance = current->sharpTriangles.tolerances.distance;
        local.sharpTriangles.tolerances.angle = current->sharpTriangles.tolerances.angle;
    }
    local.sharpTriangles.mode = 0;
    return RunFix(local, kSharpUndoKind);
}

// Three stages in a fixed order: sharp triangles, then unify with the current profile, then noise
// shells. A failure in the first ends the repair, while the result of the second is not looked at.
void CToolPageFixOverlap::OnRepair()
{
    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    if (!current || parts.empty())
        return;
    RepairHistory history(kOverlapRepairEvent, L"", true);
    if (!SharpTriangleRun())
        return;
    // Replaces the automatic steps in the current profile itself, and the run below uses that
    // profile directly instead of a copy.
    SetAutomaticSteps(*current, kStepUnify);
    current->triangles.conditionalUnify = true;
    RunFix(*current, kFixUndoKind);
    // The parts are asked for again, so that no part or mesh pointer from before the two runs is
    // used after them. Only the first part goes on to the noise shell stage.
    const std::vector<CorvanCore::Part*> after = PartsToFix();
    if (after.empty() || !after.front()->GetStl())
        return;
    auto operation = std::make_unique<OperationNoiseShells>();
    operation->SetMesh(after.front()->GetStl());
    // ExecuteOperation works with a pointer to the base type, so ownership moves from the concrete
    // pointer to this one. If the operation is not taken over, it is destroyed here.
    std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
    ExecuteOperation(owned);
}

void CToolPageFixOverlap::OnParameters()
{
    CDlgFixWizardPageDoubleSurfacesParameters dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The double surface result held by the mesh's analyser belongs to the old parameters, so it
    // is dropped for the first part. Cancelling returns earlier and keeps it.
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    if (!parts.empty() && parts.front()->GetStl())
        GetMeshAnalyser(parts.front()->GetStl()).InvalidateDoubleSurfaces();
}

void CToolPageFixOverlap::OnDetect()
{
    Take();
    // The colour is the profile's as the button shows it now: it may have changed since the
    // page last chose one (the wizard's page, a loaded profile).
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    DetectOverlapsParameters parameters;
    parameters.color_result = m_colourOverlaps != 0;
    parameters.color = profile ? profile->doubleSurfaces.color : uint32_t(m_colour.GetColor());
    parameters.keep_marking = false;
    // The views are redrawn only when the detection reports success.
    if (CorvanCore::ExecuteDetectOverlaps(parameters))
        RedrawViews();
}

// The history object must have a name: a temporary would end before the run it is meant to span.
void CToolPageFixOverlap::OnSharp()
{
    RepairHistory history(kSharpEvent, L"");
    SharpTriangleRun();
}

void CToolPageFixOverlap::OnColourChosen()
{
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        profile->doubleSurfaces.color = uint32_t(m_colour.GetColor());
    ActivateWizardPages();
}

void CToolPageFixOverlap::OnColourBox()
{
    Take();
    EnableItem(kColour, m_colourOverlaps != 0);
    // Has to follow Take(), and must not be left out: the next OnUpdateCmdUI sets the box from
    // this preference and would undo the click.
    SetBoolPreference(kPreferenceChapter, kPreference, m_colourOverlaps != 0);
}

// ---- Shells -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixShell, CDockToolPage)
ON_BN_CLICKED(CToolPageFixShell::kRepair, OnRepair)
ON_BN_CLICKED(CToolPageFixShell::kUnify, OnUnify)
ON_BN_CLICKED(CToolPageFixShell::kDivide, OnDivide)
ON_BN_CLICKED(CToolPageFixShell::kFlagNoise, OnFlagNoise)
ON_BN_CLICKED(CToolPageFixShell::kDeleteFlagged, OnDeleteFlagged)
END_MESSAGE_MAP()

CToolPageFixShell::CToolPageFixShell() : CFixToolPage(kSheetName, kTemplate) {}

BOOL CToolPageFixShell::OnInitDialog()
{
    return CDockToolPage::OnInitDialog();
}

// The same unification as OnUnify, recorded under the shell repair event.
void CToolPageFixShell::OnRepair()
{
    UnifyWithHistory(PartsToFix(), kShellRepairEvent);
}

void CToolPageFixShell::OnUnify()
{
    UnifyWithHistory(PartsToFix(), kUnifyEvent);
}

void CToolPageFixShell::OnDivide()
{
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    if (CCorvanDoc* document = Document(); document && !parts.empty())
        document->DivideInShells(parts);
}

// Flags the noise shells of the first part only. Marking happens on the mesh and is then carried
// over to the part.
void CToolPageFixShell::OnFlagNoise()
{
    CWaitCursorScope wait(*this);
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    if (parts.empty() || !PartsInMemory())
        return;
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    MStlBase* mesh = parts.front()->GetStl();
    if (!profile || !mesh)
        return;
    // Set before the analysis, so that the analyser marks the noise shells as well as counting
    // them. The setting stays on in the current profile.
    profile->shells.noiseMark = true;
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    // The analyser is given a pointer to the current profile, so it sees the flag set above.
    analyser.profile = profile;
    {
        // The inner block limits the status message to the analysis; it is gone before the marking
        // is carried over.
        DocumentHooks::ScopedStatusMessage status{uint32_t(kFlaggingText)};
        // The count is not needed here; the call is made for the marking it does on the way.
        analyser.GetNoiseShellsCount();
    }
    CorvanCore::Part::SyncMarkingFromMesh(parts.front());
}

// Deletes the marked shells of the first part, whether OnFlagNoise or the user marked them.
void CToolPageFixShell::OnDeleteFlagged()
{
    const std::vector<CorvanCore::Part*> parts = PartsToFix();
    MStlBase* mesh = parts.empty() ? nullptr : parts.front()->GetStl();
    if (!mesh)
        return;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    Take();
    // The manager is tested for null first, as the shell count is read through it.
    if (!manager || MStlShellManager::GetShellCount(manager) == 0 || !PartsInMemory())
        return;
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, manager);
    std::vector<uint32_t> flagged;
    // Gathers positions in the manager's list, not pointers. Null and empty entries are skipped
    // but still count: with entries 0 and 3 marked and filled, 1 null and 2 empty, the result is
    // {0, 3}.
    for (uint32_t i = 0; i < shells.size(); ++i)
        if (shells[i] && shells[i]->GetCount() > 0 && shells[i]->IsMarked())
            flagged.push_back(i);
    if (CCorvanDoc* document = Document())
        document->DeleteShells(parts.front(), flagged);
}

// ---- Point --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPageFixPoint, CDockToolPage)
ON_BN_CLICKED(CToolPageFixPoint::kAdd, OnAddPoint)
ON_BN_CLICKED(CToolPageFixPoint::kRemove, OnRemoveFree)
ON_BN_CLICKED(CToolPageFixPoint::kShowFree, OnShowFree)
ON_BN_CLICKED(CToolPageFixPoint::kAddMode, OnAddMode)
ON_BN_CLICKED(CToolPageFixPoint::kRemoveMode, OnRemoveMode)
END_MESSAGE_MAP()

CToolPageFixPoint::CToolPageFixPoint() : CFixToolPage(kSheetName, kTemplate) {}

const UINT* CToolPageFixPoint::ModeButtons() const
{
    static const UINT ids[] = {kRemoveMode, kAddMode, 0};
    return ids;
}

void CToolPageFixPoint::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    // One more decimal for inches keeps the step similarly fine: 0.0001 inch is 0.00254 mm.
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    // Relies on the three edit fields having consecutive ids in the order of the axes, as do the
    // loops in OnInitDialog.
    for (int i = 0; i < 3; ++i)
        DDX(dx, int(kEditX) + i, m_point[i], decimals);
    DDX_Check(dx, int(kShowFree), m_showFree);
    DDX_Check(dx, int(kRemoveUser), m_removeUser);
}

BOOL CToolPageFixPoint::OnInitDialog()
{
    // The fields are subclassed before the base call fills them, so the first values already go
    // through their own classes.
    for (int i = 0; i < 3; ++i) {
        m_edits[i].SubclassDlgItem(kEditX + UINT(i), this);
        m_units[i].SubclassDlgItem(kUnitX + UINT(i), this);
    }
    m_showFree = GetBoolPreference(kPreferenceChapter, kPreference);
    return CDockToolPage::OnInitDialog();
}

// Besides reading the preference, this puts the coordinates back to zero and ticks the box for
// user points, discarding what was typed.
void CToolPageFixPoint::UpdateFromProfile()
{
    m_showFree = GetBoolPreference(kPreferenceChapter, kPreference);
    m_point[0] = m_point[1] = m_point[2] = 0.0;
    m_removeUser = 1;
    if (m_hWnd)
        Show();
}

// Saves and redraws only on a real change, so callers may call it freely after Take().
void CToolPageFixPoint::StoreShowFree()
{
    if ((m_showFree != 0) == GetBoolPreference(kPreferenceChapter, kPreference))
        return;
    SetBoolPreference(kPreferenceChapter, kPreference, m_showFree != 0);
    RedrawViews();
}

// If the fields cannot be read, nothing is added and nothing changes. The coordinates are typed in
// the user's unit and converted to the fixed-point integers that AddUserPoint takes.
void CToolPageFixPoint::OnAddPoint()
{
    if (!Take())
        return;
    const MUserUnit& unit = MUserUnit::GetInstance();
    const int32_t point[3] = {UnitValueToFixed(unit, m_point[0]), UnitValueToFixed(unit, m_point[1]),
                              UnitValueToFixed(unit, m_point[2])};
    // The new point should be visible, so the box is ticked. Show() must put that on the screen
    // before the second Take(), which would otherwise read the unticked box and set the member
    // back to 0.
    m_showFree = 1;
    Show();
    AddUserPoint(point);
    if (Take())
        StoreShowFree();
}

void CToolPageFixPoint::OnRemoveFree()
{
    Take();
    RemoveFreePoints(m_removeUser);
}

void CToolPageFixPoint::OnShowFree()
{
    Take();
    StoreShowFree();
}

// Both mode buttons end up here and pass on nothing about which was pressed. The page is made
// current before the marking tool is started for it.
void CToolPageFixPoint::ModeBox()
{
    MakeCurrent();
    StartMarkingTool(false);
}

void CToolPageFixPoint::OnAddMode()
{
    ModeBox();
}

void CToolPageFixPoint::OnRemoveMode()
{
    ModeBox();
}
