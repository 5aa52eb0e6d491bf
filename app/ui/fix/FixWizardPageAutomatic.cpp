/*
 * Repairs a part in one combined step, either with preset settings (Fix) or with those shown on
 * the page (RunCustomFix). Both fill a FixStep with flags, a callback that sets profile fields and
 * data for the history, and pass it to RunFixStep. Activate loads the current profile into the
 * controls and Deactivate writes it back, converting lengths between the profile's fixed values
 * and the user's unit. Edits of shared values go at once to the holes and bad-edges pages, except
 * while the page itself is filling its controls.
 */
#include "ui/fix/FixWizardPageAutomatic.h"

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

using namespace Corvan::Fix;

namespace {

constexpr unsigned kProposedByAnalysis = 36529;
constexpr unsigned kAskNextStep = 36481;
// The step boxes in the order of the profile's flags they show.
constexpr UINT kStepBoxes[5] = {CDlgFixWizardPageAutomaticImpl::kNormals, CDlgFixWizardPageAutomaticImpl::kStitch,
                                CDlgFixWizardPageAutomaticImpl::kHoles, CDlgFixWizardPageAutomaticImpl::kUnify,
                                CDlgFixWizardPageAutomaticImpl::kSharpTriangles};
// Runs parallel to kStepBoxes, StepFlag, m_steps and the pageSteps table in RunCustomFix: index 2
// is holes in all of them. A change of order has to be made in each.
constexpr unsigned kStepTexts[5] = {36456, 36457, 36458, 36459, 36460};

// Points into the profile passed in, so that Activate reads and Deactivate writes through the same
// mapping. The step must be 0 to 4.
bool* StepFlag(FixProfileAutomatic& a, int step)
{
    bool* flags[5] = {&a.normals, &a.stitch, &a.holes, &a.unify, &a.sharpTriangles};
    return flags[step];
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageAutomaticImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageAutomaticImpl::kCustomFix, RunCustomFix)
ON_EN_CHANGE(CDlgFixWizardPageAutomaticImpl::kTolerance, PushSharedValues)
ON_EN_CHANGE(CDlgFixWizardPageAutomaticImpl::kIterations, PushSharedValues)
ON_EN_CHANGE(CDlgFixWizardPageAutomaticImpl::kGridSize, PushSharedValues)
ON_COMMAND(CDlgFixWizardPageAutomaticImpl::kCheckSteps, OnCheckSteps)
ON_COMMAND(CDlgFixWizardPageAutomaticImpl::kUncheckSteps, OnUncheckSteps)
END_MESSAGE_MAP()

CDlgFixWizardPageAutomaticImpl::CDlgFixWizardPageAutomaticImpl(IFixWizard* wizard)
    : CDlgFixWizardRepairPage(wizard), DialogWithLog(this), m_toleranceEdit(MEdit::eDecimal),
      m_iterationsEdit(MEdit::eInteger | MEdit::eSigned), m_gridEdit(MEdit::eDecimal)
{
    for (MEdit* edit : {&m_toleranceEdit, &m_iterationsEdit, &m_gridEdit})
        edit->SetFailOnIncorrectNumber(true);
}

// Destroying the window here lets WM_DESTROY still reach this class's OnDestroy, which stores the
// group's state and needs the control members alive.
CDlgFixWizardPageAutomaticImpl::~CDlgFixWizardPageAutomaticImpl()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageAutomaticImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    const CRect none(0, 0, 0, 0);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    const wchar_t* unit = MUserUnit::GetInstance().GetAbbreviation();
    const auto edit = [&](MEdit& e, UINT id) {
        return e.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", child | WS_TABSTOP, none, this, id) != FALSE;
    };
    // The chain stops at the first control that fails. Creation order is also the tab order and
    // decides the radio group: WS_GROUP on the planar button opens it and WS_GROUP on the grid
    // label ends it. So planar and freeform exclude each other and DDX_Radio numbers them 0 and 1.
    const bool made =
        m_group.Create(FixWizardText(36476), child | BS_GROUPBOX, none, this, kGroup) &&
        m_steps[0].Create(FixWizardText(kStepTexts[0]), check, none, this, kStepBoxes[0]) &&
        m_steps[1].Create(FixWizardText(kStepTexts[1]), check, none, this, kStepBoxes[1]) &&
        m_toleranceLabel.Create(FixWizardText(36474), child, none, this, kToleranceLabel) && edit(m_toleranceEdit, kTolerance) &&
        m_toleranceUnit.Create(unit, child, none, this, UINT(-1)) &&
        m_iterationsLabel.Create(FixWizardText(36475), child, none, this, kIterationsLabel) &&
        edit(m_iterationsEdit, kIterations) &&
        m_steps[2].Create(FixWizardText(kStepTexts[2]), check, none, this, kStepBoxes[2]) &&
        m_planar.Create(FixWizardText(36545), child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, none, this, kPlanar) &&
        m_freeform.Create(FixWizardText(36473), child | WS_TABSTOP | BS_AUTORADIOBUTTON, none, this, kFreeform) &&
        m_gridLabel.Create(FixWizardText(36515), child | WS_GROUP, none, this, kGridLabel) && edit(m_gridEdit, kGridSize) &&
        m_gridUnit.Create(unit, child, none, this, kGridUnit) &&
        m_conditional.Create(FixWizardText(36549), check, none, this, kConditional) &&
        m_steps[3].Create(FixWizardText(kStepTexts[3]), check, none, this, kStepBoxes[3]) &&
        m_steps[4].Create(FixWizardText(kStepTexts[4]), check, none, this, kStepBoxes[4]) &&
        m_customFix.Create(FixWizardText(36768), child | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 75, 24), this,
                           kCustomFix);
    if (!made)
        return false;
    // One button of the group is checked from the start, because DDX_Radio reads -1 when none is.
    m_planar.SetCheck(BST_CHECKED);
    m_customFix.INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, 3, 2);
    // Goes through the actual child windows and not the members, so that children made by a base
    // class get the font too.
    for (CWnd* w = CWnd::GetWindow(GW_CHILD); w; w = w->GetNextWindow(GW_HWNDNEXT))
        w->SetFont(m_font.get());
    return true;
}

void CDlgFixWizardPageAutomaticImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (CGridItem* group = AddGroupLayout(m_group)) {
        // One row: an indent, then the cells of (window, width); a null window is the
        // empty column of weight 100 taking the rest.
        const auto row = [&](long height, long indent, std::initializer_list<std::pair<HWND, long>> cells) {
            CGridItem* line = m_layout->AddRow(group, height, 0);
            if (indent)
                m_layout->AddColumn(line, indent, 0);
            for (const auto& [window, width] : cells) {
                // The cell {nullptr, 0} becomes a column of width 0 and weight 100, and
                // {m_customFix, 75} one of width 75 and weight 0. A null cell thus pushes what
                // follows it to the right edge.
                CGridItem* cell = m_layout->AddColumn(line, window ? width : 0, window ? 0 : 100);
                if (window)
                    cell->AddControl(window);
            }
        };
        row(10, 0, {});
        row(24, 0, {{nullptr, 0}, {m_customFix.m_hWnd, 75}});
        row(20, 0, {{m_steps[0].m_hWnd, 150}});
        row(25, 0,
            {{m_steps[1].m_hWnd, 75}, {nullptr, 0}, {m_toleranceLabel.m_hWnd, 75}, {m_toleranceEdit.m_hWnd, 75},
             {m_toleranceUnit.m_hWnd, 30}});
        row(25, 0, {{nullptr, 0}, {m_iterationsLabel.m_hWnd, 75}, {m_iterationsEdit.m_hWnd, 75}});
        row(25, 0, {{m_steps[2].m_hWnd, 75}, {nullptr, 0}, {m_conditional.m_hWnd, 180}});
        // The indent of 25 sets the two fill types beneath the holes box they belong to.
        row(20, 25, {{m_planar.m_hWnd, 75}});
        row(25, 25,
            {{m_freeform.m_hWnd, 75}, {nullptr, 0}, {m_gridLabel.m_hWnd, 75}, {m_gridEdit.m_hWnd, 75},
             {m_gridUnit.m_hWnd, 30}});
        row(20, 0, {{m_steps[3].m_hWnd, 150}});
        row(20, 0, {{m_steps[4].m_hWnd, 150}});
        m_layout->AddRow(group, 28, 100);
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageAutomaticImpl::DoDataExchange(CDataExchange* dx)
{
    // Filling an edit control sends EN_CHANGE, which calls PushSharedValues. The scope marks the
    // transfer to the controls as loading, so that call returns at once and does not read back a
    // half-filled page.
    const LoadingScope loading(*this, !dx->m_bSaveAndValidate);
    CDlgFixWizardRepairPage::DoDataExchange(dx);
    if (!m_initialised)
        return;
    DDX(dx, kTolerance, m_tolerance, 4);
    // The copy starts from the member so that both directions work: on loading, the member's value
    // is shown and comes back unchanged; on saving, the edit's value replaces it.
    LONG iterations = m_iterations;
    DDX(dx, kIterations, iterations);
    m_iterations = int(iterations);
    DDX(dx, kGridSize, m_gridSize, 4);
    DDX_Radio(dx, kPlanar, m_fillType);
    DDX_Check(dx, kConditional, m_conditionalHoles);
}

// The step boxes are set directly, the other controls through the members, so the members must all
// be filled before UpdateData shows them.
void CDlgFixWizardPageAutomaticImpl::Activate()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_initialised)
        return;
    for (int i = 0; i < 5; ++i)
        m_steps[i].SetCheck(*StepFlag(profile->automatic, i) ? BST_CHECKED : BST_UNCHECKED);
    const MUserUnit& unit = MUserUnit::GetInstance();
    m_gridSize = float(FixedToUnitValue(unit, profile->holes.gridSize));
    // Holes type 2 is the freeform button, index 1. Any other type shows as planar, index 0, which
    // Deactivate writes back as type 0.
    m_fillType = profile->holes.holesType == 2 ? 1 : 0;
    m_conditionalHoles = profile->holes.conditional ? 1 : 0;
    m_tolerance = float(FixedToUnitValue(unit, profile->badEdges.tolerances.distance));
    m_iterations = profile->badEdges.tolerances.iterations;
    UpdateData(FALSE);
}

// Stores the page in the profile. The controls are read into the members first, as the lengths,
// the fill type and the iterations below are taken from there.
void CDlgFixWizardPageAutomaticImpl::Deactivate()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_initialised)
        return;
    UpdateData(TRUE);
    for (int i = 0; i < 5; ++i)
        *StepFlag(profile->automatic, i) = m_steps[i].GetCheck() == BST_CHECKED;
    const MUserUnit& unit = MUserUnit::GetInstance();
    profile->holes.gridSize = UnitValueToFixed(unit, double(m_gridSize));
    profile->holes.holesType = m_fillType == 1 ? 2 : 0;
    profile->holes.conditional = m_conditionalHoles != 0;
    FixProfileTolerances& t = profile->badEdges.tolerances;
    t.distance = UnitValueToFixed(unit, double(m_tolerance));
    // The delta has no control of its own and follows the distance: a distance of 100 gives a
    // delta of 50.
    t.delta = t.distance / 2;
    t.iterations = m_iterations;
    // The distance on the page is to be used as entered, so the estimate is switched off. Fix
    // switches it on again for its own run.
    profile->badEdges.selfEstimate = false;
    profile->sharpTriangles.mode = 0;
}

// The preset repair: all seven step flags are set, whatever the boxes say, and the callback
// replaces the page's hole settings with fixed ones.
void CDlgFixWizardPageAutomaticImpl::Fix()
{
    FixStep step;
    step.flags = kStepNormals | kStepStitch | kStepHoles | kStepUnify | kStepSharpTriangles |
                 kStepNoiseShellsBeforeHoles | kStepNoiseShellsAfterFilter;
    // These values go in through the callback because the fix step runs Deactivate, which would
    // overwrite the estimate flag and the hole settings if they were put into the profile before
    // the call.
    step.fields = [this](MStlBaseOperatorFixerProfile& p) {
        p.badEdges.selfEstimate = true;
        p.holes.holesType = 0;
        p.holes.onlyFlaggedBorders = false;
        p.holes.gridSize = 0;
        p.holes.conditional = true;
        p.holes.markNewTriangles = p.holes.tangent = p.holes.treatAsOneHole = false;
        p.triangles.conditionalUnify = true;
        // Running the step uses up the proposal made by the analysis, so Refresh goes back to
        // asking for the next step.
        if (GetWizardState() == kWizardStateAutomatic)
            SetWizardState(kWizardStateNone);
    };
    step.historyType = 14;
    step.stepName = 35130;
    // With the estimate on, the distance need not be the one entered on the page, so the profile's
    // is shown through the second callback.
    RunFixStep(step, [this] { ShowProfileStitchDistance(); });
}

void CDlgFixWizardPageAutomaticImpl::RunCustomFix()
{
    CorvanCore::Part* part = GetCurrentPart();
    // Must come before the checks: the members they test are current only after Deactivate has
    // read the controls.
    Deactivate();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!part || !profile)
        return;
    // Only negative values stop the run, and zero passes. The first negative one gives the
    // message: with a tolerance of 0.1 and -1 iterations, the second text is shown and the grid
    // size is not looked at.
    const std::pair<bool, unsigned> checks[] = {
        {m_tolerance < 0.0f, 34309}, {m_iterations < 0, 34423}, {m_gridSize < 0.0f, 37409}};
    for (const auto& [negative, text] : checks)
        if (negative) {
            AfxMessageBox(LoadResourceText(text).c_str(), MB_OK | MB_ICONERROR);
            return;
        }
    FixStep step;
    // The step flags, the distance, its delta and the iterations are Deactivate's; the
    // noise-shell steps are not on the page: they stay as they were.
    const unsigned pageSteps[5] = {kStepNormals, kStepStitch, kStepHoles, kStepUnify, kStepSharpTriangles};
    // Box and flag are matched by index, so with boxes 0 and 2 ticked, kStepNormals and kStepHoles
    // are added.
    for (int i = 0; i < 5; ++i)
        if (m_steps[i].GetCheck() == BST_CHECKED)
            step.flags |= pageSteps[i];
    if (profile->automatic.removeNoiseShellsBeforeHoles)
        step.flags |= kStepNoiseShellsBeforeHoles;
    if (profile->automatic.removeNoiseShellsAfterFilter)
        step.flags |= kStepNoiseShellsAfterFilter;
    // Fill type, conditional and grid size are the user's. The other fields have no control here
    // and get fixed values, so what the profile held for them before has no effect. The callback
    // reads the page's members, so the page must outlive it.
    step.fields = [this](MStlBaseOperatorFixerProfile& p) {
        p.normals.raycast.samples = 1;
        p.holes.holesType = m_fillType == 1 ? 2 : 0;
        p.holes.conditional = m_conditionalHoles != 0;
        p.holes.onlyFlaggedBorders = p.holes.markNewTriangles = p.holes.tangent = false;
        p.holes.gridSize = UnitValueToFixed(MUserUnit::GetInstance(), double(m_gridSize));
        p.triangles.conditionalUnify = true;
    };
    step.historyType = 14;
    // A callback, so the text is put together only when the step asks for it.
    step.historyText = [this] {
        return FormatParameterLineText(LoadResourceText(36451), L"custom") + BuildLogText();
    };
    step.stepName = 50501;
    // The fix step runs Deactivate again, which keeps what was checked above.
    RunFixStep(step);
}

// The wizard state chooses the text. The analysis page sets that state and Fix clears it, so the
// proposal shows only between the two.
void CDlgFixWizardPageAutomaticImpl::Refresh()
{
    if (GetWizardState() == kWizardStateAutomatic) {
        SetDescription(kProposedByAnalysis);
    } else {
        SetDescription(kAskNextStep);
        ShowDistanceDescription(kAskNextStep);
    }
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageAutomaticImpl::ShowUnitNames()
{
    // The windows are tested because a unit name can be set only on controls that exist.
    for (CStatic* s : {&m_toleranceUnit, &m_gridUnit})
        if (s->m_hWnd)
            s->SetWindowText(MUserUnit::GetInstance().GetAbbreviation());
}

// The numbers are loaded again from the profile, whose fixed values do not depend on the unit, so
// repeated switching adds no rounding. What the edits held is overwritten.
void CDlgFixWizardPageAutomaticImpl::OnUnitChanged()
{
    ShowUnitNames();
    Activate();
}

// Runs at each change of the three edits, so that the pages sharing these values follow at once
// and not only when this page is left. The loading test must come before UpdateData, which would
// otherwise replace the members with the content of edits not yet filled.
void CDlgFixWizardPageAutomaticImpl::PushSharedValues()
{
    if (IsLoading())
        return;
    UpdateData(TRUE);
    if (!m_wizard)
        return;
    // A page may be absent and is then passed over. The values go across in the user's unit, as
    // shown here, and not in the profile's fixed form.
    if (CDlgFixWizardPage* holes = m_wizard->GetPage(kPageHoles)) {
        holes->SetGridSize(m_gridSize);
        holes->UpdateControls();
    }
    if (CDlgFixWizardPage* badEdges = m_wizard->GetPage(kPageBadEdges)) {
        badEdges->SetStitchToleranceOfPage(m_tolerance);
        badEdges->SetStitchIterations(m_iterations);
        badEdges->UpdateControls();
    }
}

// Touches the five step boxes and not the conditional one. The profile takes up the change at the
// next Deactivate.
void CDlgFixWizardPageAutomaticImpl::SetSteps(bool on)
{
    for (CButton& b : m_steps)
        if (b.m_hWnd)
            b.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// Entries are named by control id, and the calls give the order of the log. A control added to the
// page needs its own line here.
void CDlgFixWizardPageAutomaticImpl::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogCheckBox(kNormals);
    log.LogCheckBox(kStitch);
    log.LogLabeledValue(1, kToleranceLabel, kTolerance);
    log.LogLabeledValue(0, kIterationsLabel, kIterations);
    log.LogCheckBox(kConditional);
    log.LogCheckBox(kHoles);
    log.LogTextPair(kHoles, kPlanar);
    log.LogLabeledValue(1, kGridLabel, kGridSize);
    log.LogCheckBox(kUnify);
    log.LogCheckBox(kSharpTriangles);
}

void CDlgFixWizardPageAutomaticImpl::OnDestroy()
{
    // The group's state is stored first, while its window still exists.
    StoreGroupState(kGroup, kManualGroupCombinedFix);
    // The controls go in the reverse of their creation order, the group last. A handle may be null
    // when CreateControls stopped part of the way.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_customFix, &m_steps[4], &m_steps[3], &m_conditional, &m_gridUnit,
                                               &m_gridEdit, &m_gridLabel, &m_freeform, &m_planar, &m_steps[2],
                                               &m_iterationsEdit, &m_iterationsLabel, &m_toleranceUnit,
                                               &m_toleranceEdit, &m_toleranceLabel, &m_steps[1], &m_steps[0], &m_group})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateAutomaticPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageAutomaticImpl>(wizard);
}
