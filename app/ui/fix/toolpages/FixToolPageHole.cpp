// The Hole page: the fill type and options of the current profile's holes section, the
// planar fill of every hole, the edge-marking and bridge modes and the fill of the marked
// holes, which the page's log describes in the history.
#include <algorithm>
#include <sstream>

#include "common/MUserUnit.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/MarkingTools.h"
#include "ui/fix/toolpages/FixToolPageBase.h"

using namespace Corvan::Fix;
using namespace Corvan::Fix::toolpage;

namespace {

// Each repair passes an event type to RepairHistory and an undo kind to RunFix; the two numberings
// are separate and must not be swapped.
constexpr int32_t kPlanarUndoKind = 97, kMarkedUndoKind = 88;
constexpr int32_t kPlanarEvent = 9, kMarkedEvent = 32;
// The limits apply to the number in the displayed unit, before it is converted for the profile, so
// the upper bound is 5 whichever unit is shown.
constexpr float kMinGrid = 0.01f, kMaxGrid = 5.0f;
constexpr int kMarkEdgeMode = 4, kBridgeMode = 56;

const MUserUnit& Unit()
{
    return MUserUnit::GetInstance();
}

} // namespace

// Custom direction only stores what the edits hold, while X, Y and Z overwrite the edits through
// SetDirection. Entering a direction edit switches the radio to custom, and leaving it stores the
// typed value.
BEGIN_MESSAGE_MAP(CToolPageFixHole, CDockToolPage)
ON_BN_CLICKED(CToolPageFixHole::kPlanarAll, OnPlanarAll)
ON_BN_CLICKED(CToolPageFixHole::kMarkEdges, OnMarkEdges)
ON_BN_CLICKED(CToolPageFixHole::kMarkBorders, OnMarkBorders)
ON_BN_CLICKED(CToolPageFixHole::kBridge, OnBridge)
ON_BN_CLICKED(CToolPageFixHole::kPlanar, OnFillTypeChosen)
ON_BN_CLICKED(CToolPageFixHole::kRuled, OnFillTypeChosen)
ON_BN_CLICKED(CToolPageFixHole::kFreeform, OnFillTypeChosen)
ON_BN_CLICKED(CToolPageFixHole::kCustomDirection, OnPresetChosen)
ON_BN_CLICKED(CToolPageFixHole::kDirectionX, OnDirectionX)
ON_BN_CLICKED(CToolPageFixHole::kDirectionY, OnDirectionY)
ON_BN_CLICKED(CToolPageFixHole::kDirectionZ, OnDirectionZ)
ON_EN_SETFOCUS(CToolPageFixHole::kEditX, OnDirectionFocus)
ON_EN_SETFOCUS(CToolPageFixHole::kEditY, OnDirectionFocus)
ON_EN_SETFOCUS(CToolPageFixHole::kEditZ, OnDirectionFocus)
ON_EN_KILLFOCUS(CToolPageFixHole::kEditX, OnDirectionLeft)
ON_EN_KILLFOCUS(CToolPageFixHole::kEditY, OnDirectionLeft)
ON_EN_KILLFOCUS(CToolPageFixHole::kEditZ, OnDirectionLeft)
ON_EN_KILLFOCUS(CToolPageFixHole::kGridSize, OnGridLeft)
ON_BN_CLICKED(CToolPageFixHole::kMarkNew, OnOptionBox)
ON_BN_CLICKED(CToolPageFixHole::kOneHole, OnOptionBox)
ON_BN_CLICKED(CToolPageFixHole::kTangent, OnOptionBox)
ON_BN_CLICKED(CToolPageFixHole::kPickLine, OnPickLine)
ON_BN_CLICKED(CToolPageFixHole::kFillMarked, OnFillMarked)
END_MESSAGE_MAP()

CToolPageFixHole::CToolPageFixHole() : CFixToolPage(kSheetName, kTemplate), DialogWithLog(this) {}

// The order fixes the positions that OnUpdateCmdUI passes to SetModeButton: 1 marks edges, 2 marks
// borders, 3 is the bridge. Reordering the ids means changing both places.
const UINT* CToolPageFixHole::ModeButtons() const
{
    static const UINT ids[] = {kMarkEdges, kMarkBorders, kBridge, 0};
    return ids;
}

// Moves values between controls and members only; nothing reaches the profile until WriteSettings
// runs. Hidden controls are exchanged too, so options of a fill type that is not showing keep
// their values.
void CToolPageFixHole::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    // The radio index is stored unchanged as the profile's holesType: 0 planar, 1 ruled, 2
    // freeform. The button order in the dialog template therefore has to match these values.
    DDX_Radio(dx, int(kPlanar), m_fillType);
    DDX_Check(dx, int(kTangent), m_tangent);
    DDX_Radio(dx, int(kCustomDirection), m_directionPreset);
    DDX_Check(dx, int(kMarkNew), m_markNew);
    DDX_Check(dx, int(kOneHole), m_oneHole);
    DDX(dx, int(kGridSize), m_gridSize, 4);
    const LONG decimals = Unit().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
    // Relies on kEditX, kEditY and kEditZ being consecutive ids (1000 to 1002).
    for (int i = 0; i < 3; ++i)
        DDX(dx, int(kEditX) + i, m_direction[i], decimals);
}

BOOL CToolPageFixHole::OnInitDialog()
{
    // The controls are subclassed before the base initialisation runs, so anything it does with
    // them already goes through the numeric and unit-aware classes.
    m_editX.SubclassDlgItem(kEditX, this);
    m_editY.SubclassDlgItem(kEditY, this);
    m_editZ.SubclassDlgItem(kEditZ, this);
    m_gridEdit.SubclassDlgItem(kGridSize, this);
    m_gridUnit.SubclassDlgItem(kGridUnit, this);
    CDockToolPage::OnInitDialog();
    MakeButtonsPushLike();
    UpdateVisibility();
    return TRUE;
}

// Loads the members from the current profile and shows them. It does nothing without a profile or
// before the window exists, since the exchange needs live controls.
void CToolPageFixHole::UpdateFromProfile()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_hWnd)
        return;
    FixProfileHoles& h = profile->holes;
    MMPoint3d<double> v{h.distance[0], h.distance[1], h.distance[2]};
    // This refresh also writes to the profile: a typed direction of (0, 0, 2) becomes (0, 0, 1)
    // there. When normalising fails, the profile's vector stays as it was.
    if (NormalizeVector(v)) {
        h.distance[0] = v.x;
        h.distance[1] = v.y;
        h.distance[2] = v.z;
    }
    m_fillType = h.holesType;
    for (int i = 0; i < 3; ++i)
        m_direction[i] = float(h.distance[i]);
    // A stored size of 0 means none was chosen, so a starting value is shown instead: 0.05 for
    // inches, otherwise 1. The profile keeps its 0 until the next WriteSettings.
    m_gridSize = h.gridSize == 0 ? (Unit().GetUnit() == MUserUnit::UNIT_INCH ? 0.05f : 1.0f)
                                 : float(FixedToUnitValue(Unit(), h.gridSize));
    m_tangent = h.tangent;
    m_markNew = h.markNewTriangles;
    m_oneHole = h.treatAsOneHole;
    const double* d = h.distance;
    // Exact comparison works because the vector has just been normalised: (5, 0, 0) arrives as (1,
    // 0, 0) and selects X. A negative axis such as (-1, 0, 0) or a slanted direction selects
    // custom, 0.
    m_directionPreset = (d[0] == 1 && d[1] == 0 && d[2] == 0)   ? 1
                        : (d[0] == 0 && d[1] == 1 && d[2] == 0) ? 2
                        : (d[0] == 0 && d[1] == 0 && d[2] == 1) ? 3
                                                                : 0;
    UpdateVisibility();
    Show();
}

BOOL CToolPageFixHole::OnSetActive()
{
    const BOOL active = CFixGroupedDockPropertyPage::OnSetActive();
    StartMarkingTool(false);
    UpdateFromProfile();
    return active;
}

// The buttons follow the active mouse mode, so they release when another tool takes over. Edge and
// border marking share one mode and differ only by variant; the bridge is recognised by its mode
// alone.
void CToolPageFixHole::OnUpdateCmdUI()
{
    const auto [mode, variant] = GetActiveMode();
    SetModeButton(1, mode == kMarkEdgeMode && variant == 10);
    SetModeButton(2, mode == kMarkEdgeMode && variant == 15);
    SetModeButton(3, mode == kBridgeMode);
}

// Logs the fill type and just the option that matters to it: planar adds the one-hole flag,
// freeform adds the grid size, ruled adds nothing.
void CToolPageFixHole::WriteLog()
{
    static const wchar_t* const kTypes[] = {L"Planar", L"Ruled", L"Freeform"};
    LogWriter& log = GetLogWriter(-1);
    std::wstring line;
    // The range check protects the array index, because DDX_Radio stores -1 when no button of the
    // group is selected.
    if (m_fillType >= 0 && m_fillType <= 2)
        log.Stream() << CorvanCore::FormatParameterLine(line, L"Type", kTypes[m_fillType]);
    if (m_fillType == 0)
        log.Stream() << CorvanCore::FormatParameterLine(line, L"Treat as one hole", m_oneHole ? L"true" : L"false");
    if (m_fillType == 2) {
        std::wostringstream value;
        value << m_gridSize;
        log.Stream() << CorvanCore::FormatParameterLine(line, L"Grid Size", value.str());
    }
}

// Copies the members, not the controls, into the current profile, so callers run Take first. The
// direction is stored as typed; UpdateFromProfile normalises it later.
void CToolPageFixHole::WriteSettings()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    FixProfileHoles& h = profile->holes;
    h.holesType = m_fillType;
    h.gridSize = UnitValueToFixed(Unit(), double(m_gridSize));
    for (int i = 0; i < 3; ++i)
        h.distance[i] = double(m_direction[i]);
    h.markNewTriangles = m_markNew != 0;
    h.tangent = m_tangent != 0;
    h.treatAsOneHole = m_oneHole != 0;
}

void CToolPageFixHole::UpdateVisibility()
{
    ShowItem(kOneHole, m_fillType == 0);
    for (UINT id : {3946u, 3947u, 3948u, UINT(kEditX), UINT(kEditY), UINT(kEditZ), UINT(kCustomDirection),
                    UINT(kDirectionX), UINT(kDirectionY), UINT(kDirectionZ), UINT(kPickLine)})
        ShowItem(id, m_fillType == 1);
    for (UINT id : {UINT(kGridLabel), UINT(kGridSize), UINT(kGridUnit), UINT(kTangent)})
        ShowItem(id, m_fillType == 2);
}

// Fills with a local profile whose hole options are all set here, so the page's choices neither
// affect the run nor are changed by it. Clearing onlyFlaggedBorders is what extends the fill
// beyond marked borders.
void CToolPageFixHole::OnPlanarAll()
{
    if (!Take())
        return;
    MStlBaseOperatorFixerProfile local = LocalProfile(kStepHoles);
    FixProfileHoles& h = local.holes;
    h.holesType = 0;
    h.conditional = true;
    h.markNewTriangles = true;
    h.onlyFlaggedBorders = false;
    h.treatAsOneHole = false;
    // The history object must outlive RunFix, so it is a named local built after the options are
    // final; its description is taken from them.
    RepairHistory history(kPlanarEvent, FixProfileParameterLine(local));
    RunFix(local, kPlanarUndoKind);
}

void CToolPageFixHole::ModeButton(UINT id)
{
    // The callback stores the controls in the profile after the memory check and before the
    // marking tool starts, so a refused load leaves the profile unchanged.
    RunModeButton(id, true, [this] { WriteSettingsFromControls(); });
}

void CToolPageFixHole::WriteSettingsFromControls()
{
    if (Take())
        WriteSettings();
}

void CToolPageFixHole::OnMarkEdges()
{
    ModeButton(kMarkEdges);
}

void CToolPageFixHole::OnMarkBorders()
{
    ModeButton(kMarkBorders);
}

void CToolPageFixHole::OnBridge()
{
    ModeButton(kBridge);
}

void CToolPageFixHole::OnFillTypeChosen()
{
    if (!Take())
        return;
    // Visibility depends on m_fillType, which Take has just refreshed, so it cannot be updated
    // earlier.
    UpdateVisibility();
    Show();
    WriteSettings();
}

void CToolPageFixHole::OnPresetChosen()
{
    if (!Take())
        return;
    Show();
    WriteSettings();
}

// Take comes first to keep pending edits in the other controls; run after the assignments, it
// would overwrite the new direction with the old text of the edits.
void CToolPageFixHole::SetDirection(float x, float y, float z)
{
    if (!Take())
        return;
    m_direction[0] = x;
    m_direction[1] = y;
    m_direction[2] = z;
    Show();
    WriteSettings();
}

void CToolPageFixHole::OnDirectionX()
{
    SetDirection(1, 0, 0);
}

void CToolPageFixHole::OnDirectionY()
{
    SetDirection(0, 1, 0);
}

void CToolPageFixHole::OnDirectionZ()
{
    SetDirection(0, 0, 1);
}

// Typing a direction implies the custom preset. Nothing is stored yet; OnDirectionLeft writes the
// profile when the edit loses focus.
void CToolPageFixHole::OnDirectionFocus()
{
    if (!Take())
        return;
    m_directionPreset = 0;
    Show();
}

void CToolPageFixHole::OnDirectionLeft()
{
    if (Take())
        WriteSettings();
}

void CToolPageFixHole::OnGridLeft()
{
    if (!Take())
        return;
    // Out-of-range input is corrected rather than refused: 7 becomes 5 and 0 becomes 0.01. Show
    // then puts the corrected number back before it is stored.
    m_gridSize = std::clamp(m_gridSize, kMinGrid, kMaxGrid);
    Show();
    WriteSettings();
}

void CToolPageFixHole::OnOptionBox()
{
    if (Take())
        WriteSettings();
}

void CToolPageFixHole::OnPickLine()
{
    if (PartsInMemory())
        ToggleSelectLineMode();
}

// Fills only the flagged borders, using the page's options in a local profile, so the run's own
// switches (fillRemainingBorders, onlyFlaggedBorders, conditional) do not leak into the current
// profile.
void CToolPageFixHole::OnFillMarked()
{
    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    if (!current || !Take())
        return;
    // Must precede the copying below: the local profile takes its options from the current one,
    // which until this call may lack the latest edits.
    WriteSettings();
    MStlBaseOperatorFixerProfile local = LocalProfile(kStepHoles);
    FixProfileHoles& h = local.holes;
    const FixProfileHoles& c = current->holes;
    h.fillRemainingBorders = true;
    h.onlyFlaggedBorders = true;
    h.conditional = false;
    h.holesType = c.holesType;
    h.gridSize = c.gridSize;
    std::copy(std::begin(c.distance), std::end(c.distance), std::begin(h.distance));
    h.markNewTriangles = c.markNewTriangles;
    h.tangent = c.tangent;
    h.treatAsOneHole = c.treatAsOneHole;
    RepairHistory history(kMarkedEvent, BuildLogText());
    RunFix(local, kMarkedUndoKind);
}
