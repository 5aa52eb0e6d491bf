// The parting-planes page's popup menus and the dialogs and windows they open.
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/dialogs/PartingPlaneDialogs.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/kernel/editing/MtlOffsetCut.h"
#include "tooling/kernel/editing/MtlProjection.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "ui/mainframe/MainFrame.h"

namespace ToolingDesign {

namespace {

// The three ids must stay consecutive: OnMenuButton() sets their check marks by adding 0, 1 or 2
// to kShowRange, which reaches kShowRangeAlways at 33325 + 2 = 33327.
constexpr UINT kShowRange = 33325, kShowRangeExtra = 33326, kShowRangeAlways = 33327;
// kRangedFillFirst to kRangedFillLast is a run of eight ids, and RunRangedFill() uses the distance
// from the first one as an index. A change to the run has to be matched in the table there.
constexpr UINT kRangedHeights = 33410, kRangedSearch = 33411, kRangedFillFirst = 33413, kRangedFillLast = 33420;
constexpr UINT kRefine = 33465, kRecompute = 33349, kSmooth = 33627, kAutomaticProjection = 33640;
// Parting lines from a surface of the part the person chooses, and what is told when none
// can be taken from it.
constexpr UINT kFromSurface = 49120, kNoLinesFromSurface = 49102;
constexpr UINT kOffsetCut = 38195, kOffsetCutRefill = 38194, kGap = 38197;
constexpr UINT kTopView = 32790, kFitView = 32813;


// The projections of the selection range along the four axes, the one along a picked
// direction and the two with cuts from the range's end.
constexpr UINT kProjectFirst = 33305, kProjectLast = 33308, kProjectPicked = 33385, kProjectCut = 33404,
               kProjectCutFill = 33405;
// One axis command and the direction that is passed to ProjectRange() for it.
struct AxisProjection {
    UINT id;
    double x, y;
};
// The ids do not go round the axes in order: 33306 is +X and 33307 is -Y. That is why the
// direction is looked up here and not worked out from the id.
constexpr AxisProjection kAxisProjections[] = {{33305, -1, 0}, {33307, 0, -1}, {33306, 1, 0}, {33308, 0, 1}};
// The four axis ids form a range and the other three lie apart from it. IsCommandAvailable() uses
// this to demand a selection range for all seven.
bool IsProjection(UINT id)
{
    return (id >= kProjectFirst && id <= kProjectLast) || id == kProjectPicked || id == kProjectCut ||
           id == kProjectCutFill;
}

// The reference is valid even with no tooling design installed, because the fallback is a function
// static. What is stored in the fallback stays there and does not reach a design that is installed
// later.
MtlNearLineTable& NearLine()
{
    static MtlNearLineTable fallback;
    CorvanMouldToolingDesign* design = CorvanMouldToolingDesign::Installed();
    return design ? design->NearLine() : fallback;
}

constexpr UINT kRangeOffset = 33874, kRangeOffsetPrompt = 36381, kDetach = 33400;

// The edits of the selection range that need no dialog, with their undo kinds.
struct RangeCommand {
    UINT id;
    int32_t kind;
    // A plain function pointer, so the lambdas in the table cannot capture anything. What else an
    // edit needs, such as NearLine(), it fetches when it runs.
    void (*edit)(MtlPartingSurface&);
};
// An id listed here needs no case of its own: IsCommandAvailable() requires a range for it, and
// the default branch of OnPageCommand() passes its kind and edit to EditRange(). To be greyed with
// the rest, the id has to lie in the span OnMenuButton() scans, 33298 to 33874.
constexpr RangeCommand kRangeCommands[] = {
    {33299, PartingPlanesState::kRangeHeightKind, [](MtlPartingSurface& s) { SetRangeLevel(s, MtlRangeLevel::Lowest); }},
    {33298, PartingPlanesState::kRangeHeightKind, [](MtlPartingSurface& s) { SetRangeLevel(s, MtlRangeLevel::Highest); }},
    {33871, PartingPlanesState::kRangeHeightKind, [](MtlPartingSurface& s) { SetRangeLevel(s, MtlRangeLevel::Middle); }},
    {33628, PartingPlanesState::kRangeSmoothKind, [](MtlPartingSurface& s) { SetRangeLevel(s, MtlRangeLevel::Highest); }},
    {33300, PartingPlanesState::kRangePointsKind, InsertRangeMidpoints},
    {33399, PartingPlanesState::kRangePointsKind, [](MtlPartingSurface& s) { ThinRange(s, &NearLine()); }},
    {33463, PartingPlanesState::kRangeLinkKind, ClearRangeLinks},
    {33301, PartingPlanesState::kRangeInterpolateKind,
     [](MtlPartingSurface& s) { InterpolateRangeHeights(s, MtlRangeMeasure::Length); }},
    {33302, PartingPlanesState::kRangeInterpolateKind,
     [](MtlPartingSurface& s) { InterpolateRangeHeights(s, MtlRangeMeasure::X); }},
    {33303, PartingPlanesState::kRangeInterpolateKind,
     [](MtlPartingSurface& s) { InterpolateRangeHeights(s, MtlRangeMeasure::Y); }},
};
// Null means that the id is not one of the immediate range edits; both callers use the result as
// that test as well.
const RangeCommand* FindRangeCommand(UINT id)
{
    for (const RangeCommand& c : kRangeCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}
// The range edits that ask for a value first.
bool AsksForRangeValue(UINT id) { return id == kRangeOffset || id == kRefine || id == kRecompute || id == kSmooth; }

// Internal units per millimetre: dialog lengths are multiplied by it on the way in, and stored
// lengths are divided by it for display.
double CommandUnits() { return StdBase::MInternalUnits::Get(); }

// The process-wide values the smoothing dialog keeps while the program runs.
double g_smoothingStrength = 1.0;

// Shared by the freeform fill and the offset cut, so both smooth with the same preference. The
// last argument, 0.2, is the default.
double SmoothFactorOffset()
{
    return CorvanCore::GetPreference<float>(L"Module_Settings/Tooling/Parting_Line", L"m_smooth_factor_offset", 0.2f);
}

// Null when there is no main window or it is of another class, so callers test the result before
// using it.
CMainFrame* PlanesMainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The frame makes the page's three windows together, the first time any of them is asked for.
CWnd* PartingWindow(CMainFrame& frame, FrameToolWindow slot)
{
    frame.OpenToolingDialogs(1);
    return frame.EnsureToolWindow(slot);
}

// In the user's unit to internal units, rounded half away from zero.
int32_t UserToInternal(double value)
{
    // Two steps: the user's unit to millimetres, then millimetres to internal units. With inches
    // as the user's unit, an entry of 1 goes on as 25.4. RunGap() does the reverse to show a
    // stored gap.
    return ToolingPages::LengthToInternal(MUserUnit::GetInstance().ConvertFromUIToMm(value));
}

} // namespace

// Decides both what a menu greys and what OnPageCommand() agrees to run, so the two cannot
// disagree. The tests go from special to general, and an id that matches none of them needs just a
// current surface.
bool CToolPageMouldPartingPlanes::IsCommandAvailable(UINT id) const
{
    if (id == kShowRange || id == kShowRangeExtra || id == kShowRangeAlways)
        return true;
    if (FindRangeCommand(id) || AsksForRangeValue(id) || IsProjection(id))
        return m_state.HasRange();
    // HasRange() has to come first, since Current() is dereferenced straight after it.
    if (id == kDetach)
        return m_state.HasRange() && m_state.Current()->joined;
    // Does not ask for a current surface, so the handler of this command must not count on one.
    if (id == kFromSurface)
        return !m_state.FeatureChoices().empty();
    // The handlers of the ranged dialogs dereference the current surface without a test of their
    // own; this line is what makes that valid.
    return m_state.Current() != nullptr;
}

void CToolPageMouldPartingPlanes::OnMenuButton(UINT id)
{
    // A press on the button while its menu is open only closes the menu: the menu takes
    // that press, so the button never sees a click.
    const UINT menuId = id == IDC_DISPLAY_MENU ? kDisplayMenu : id == IDC_HEIGHTS_MENU ? kHeightsMenu : kPlanesMenu;
    // Loaded anew for each press, so the grey and checked states set below start from the resource
    // and not from the last time the menu was open.
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    CWnd* button = GetDlgItem(int(id));
    if (!popup || !button)
        return;
    const auto item = [&](UINT command) {
        popup->EnableMenuItem(command, MF_BYCOMMAND | (IsCommandAvailable(command) ? MF_ENABLED : MF_GRAYED));
    };
    // Tries each id in the span and skips those this menu lacks, for which GetMenuState() returns
    // -1. One loop therefore serves all three menus.
    for (UINT command = 33298; command <= 33874; ++command)
        if (popup->GetMenuState(command, MF_BYCOMMAND) != UINT(-1))
            item(command);
    // These ids lie outside the span scanned above: 38194, 38195 and 38197 are past 33874, and so
    // is 49120.
    for (UINT command : {kOffsetCut, kOffsetCutRefill, kGap, kFromSurface})
        item(command);
    for (UINT command = kRangedFillFirst; command <= kRangedFillLast; ++command)
        item(command);
    if (id == IDC_DISPLAY_MENU) {
        const bool on[3] = {m_state.showRange, m_state.showRangeExtra, m_state.showRangeAlways};
        for (int i = 0; i < 3; ++i)
            popup->CheckMenuItem(kShowRange + UINT(i), MF_BYCOMMAND | (on[i] ? MF_CHECKED : MF_UNCHECKED));
    }
    // GetWindowRect() gives screen coordinates, which TrackPopupMenu() expects, so the menu drops
    // from the button's lower left corner. The page is the owner window and so receives the chosen
    // command.
    RECT at{};
    button->GetWindowRect(&at);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.left, at.bottom, this);
}

// Runs one menu command. A case that ends in break goes on to ShowValues() and Redraw() at the
// bottom; one that returns has been cancelled or sees to its own refresh. Dialogs are answered
// before any edit starts, so a cancel leaves the surface as it was.
void CToolPageMouldPartingPlanes::OnPageCommand(UINT id)
{
    // Tested again here because a command may arrive by another way than the greyed menu. The
    // cases below rely on it for their range or current surface.
    if (!IsCommandAvailable(id))
        return;
    MtlPartingSurface* current = m_state.Current();
    switch (id) {
    case kShowRange:
        m_state.showRange = !m_state.showRange;
        Redraw();
        return;
    case kShowRangeExtra:
        m_state.showRangeExtra = !m_state.showRangeExtra;
        Redraw();
        return;
    case kShowRangeAlways:
        m_state.showRangeAlways = !m_state.showRangeAlways;
        Redraw();
        return;
    case kRangeOffset: {
        CDlgValuePrompt<double> prompt(kRangeOffsetPrompt, 0.0, this);
        if (prompt.DoModal() != IDOK)
            return;
        const int32_t offset = UserToInternal(prompt.value);
        m_state.EditRange(PartingPlanesState::kRangeHeightKind,
                          [offset](MtlPartingSurface& s) { OffsetRangeHeights(s, offset); });
        break;
    }
    case kDetach: {
        // A single point is detached without a question; a longer range needs a Yes first.
        if (!m_state.RangeIsSinglePoint() &&
            AfxMessageBox(kDetachWholeRange, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        MPartingBorderPointElements& elements = m_state.Field()->RootPartingSurfaces().PointElements();
        m_state.EditRange(PartingPlanesState::kRangePointsKind,
                          [&elements](MtlPartingSurface& s) { DetachRangePoints(s, elements); });
        break;
    }
    case kRefine: {
        CDlgMouldPartingPlanesRefineDistance dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        const double length = dialog.length * CommandUnits();
        CWaitCursorScope wait(*this);
        m_state.EditRange(PartingPlanesState::kRangePointsKind, [length](MtlPartingSurface& s) { RefineRange(s, length); });
        break;
    }
    case kFromSurface: {
        CDlgMouldPartingFeature dialog(m_state.FeatureChoices(), this);
        if (dialog.DoModal() != IDOK)
            return;
        // The inner block ends the wait cursor before the result is reported, and the flag carries
        // the outcome out of it.
        bool made = false;
        {
            CWaitCursorScope wait(*this);
            made = m_state.PartFromFeature(dialog.chosen, NearLine());
        }
        if (!made)
            SetStatusMessage(kNoLinesFromSurface);
        RefreshCountText();
        break;
    }
    case kRecompute: {
        CDlgMouldPartingPlanesDistance dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        const MtlHeightSearch search = m_state.RangeHeightSearch(dialog.distance * CommandUnits(), dialog.angle);
        CWaitCursorScope wait(*this);
        m_state.EditRange(PartingPlanesState::kHeightsKind,
                          [&search](MtlPartingSurface& s) { RecomputeRangeHeights(s, search); });
        break;
    }
    case kSmooth: {
        CDlgSmoothingPartingLineOptions dialog(this);
        dialog.strength = g_smoothingStrength;
        if (dialog.DoModal() != IDOK)
            return;
        // Stored after OK alone, so a cancelled dialog does not change the strength offered next
        // time.
        g_smoothingStrength = dialog.strength;
        const double strength = g_smoothingStrength;
        m_state.EditRange(PartingPlanesState::kRangeSmoothKind,
                          [strength](MtlPartingSurface& s) { SmoothRangeHeights(s, strength); });
        break;
    }
    case kRangedHeights: {
        CDlgMouldPartingPlanesRangedExtremes dialog(this);
        // The dialog starts from the shared recompute values, divided by the unit factor and
        // multiplied back on OK. If the factor were 100, a stored 500 would be shown as 5 and
        // return as 500.
        const MtlHeightRecompute& shared = HeightRecomputeParameters();
        dialog.distance = shared.distance / CommandUnits();
        dialog.angle = shared.angle;
        // The offered span runs from the current surface to the last one, not from the first.
        dialog.current = dialog.first = m_state.CurrentNumber();
        dialog.last = m_state.Count();
        if (dialog.DoModal() != IDOK)
            return;
        CWaitCursorScope wait(*this);
        m_state.RecomputeHeights(dialog.first, dialog.last, dialog.distance * CommandUnits(), dialog.angle);
        break;
    }
    case kRangedSearch: {
        CDlgMouldPartingPlanesRangedFilter dialog(this);
        // The surface's search distance goes to the dialog and back without the unit factor, as in
        // OnProperties(); the ranged recompute above does scale its distance.
        dialog.distance = current->searchDistance;
        dialog.angle = current->searchAngle;
        dialog.current = dialog.first = m_state.CurrentNumber();
        dialog.last = m_state.Count();
        if (dialog.DoModal() != IDOK)
            return;
        CWaitCursorScope wait(*this);
        m_state.SetSearch(dialog.first, dialog.last, float(dialog.distance), float(dialog.angle), NearLine());
        break;
    }
    case kAutomaticProjection:
        StartAutomaticProjection();
        return;
    case kProjectPicked:
    case kProjectCut:
    case kProjectCutFill:
        // The number says what the picked direction is for: 1 projects the range, 4 and 5 project
        // with cuts. ApplyProjection() reads it back when the window is confirmed.
        OpenDirectionWindow(id == kProjectPicked ? 1 : id == kProjectCut ? 4 : 5);
        return;
    case kOffsetCut:
    case kOffsetCutRefill:
        RunOffsetCut(id == kOffsetCutRefill);
        return;
    case kGap:
        RunGap();
        return;
    default:
        if (const RangeCommand* command = FindRangeCommand(id)) {
            m_state.EditRange(command->kind, command->edit);
            break;
        }
        // Returns and does not break, because ReportEditResult() redraws by itself before it shows
        // a message.
        for (const AxisProjection& axis : kAxisProjections)
            if (axis.id == id) {
                int32_t code = 0;
                {
                    CWaitCursorScope wait(*this);
                    code = m_state.ProjectRange(axis.x, axis.y);
                }
                ShowValues();
                ReportEditResult(code);
                return;
            }
        if (id >= kRangedFillFirst && id <= kRangedFillLast)
            RunRangedFill(id);
        return;
    }
    ShowValues();
    Redraw();
}

// The id must lie between kRangedFillFirst and kRangedFillLast, which the caller checks, since it
// indexes the table unchecked. For example 33416 gives 33416 - 33413 = 3, the type that opens the
// direction window.
void CToolPageMouldPartingPlanes::RunRangedFill(UINT id)
{
    CDlgMouldPartingPlanesRangedFill dialog(this);
    dialog.current = dialog.first = m_state.CurrentNumber();
    dialog.last = m_state.Count();
    if (dialog.DoModal() != IDOK)
        return;
    // Set before the fill window opens: the direction and height windows finish later, after this
    // method has returned, and by then the dialog with its two numbers is gone.
    m_state.SetRange(dialog.first, dialog.last);
    // X, Y, Z, then the two horizontal fills at the lowest and highest height.
    static constexpr int32_t kTypes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int32_t type = kTypes[id - kRangedFillFirst];
    // True means the type was dealt with there, so the direct fill below is left to types 0, 1, 2,
    // 5 and 6.
    if (OpenFillWindow(type, true))
        return;
    CWaitCursorScope wait(*this);
    m_state.FillRange(type);
    ShowValues();
    Redraw();
}

// Opens what a fill type needs before it can run: type 3 a direction, type 4 a height, type 7 the
// freeform parameters. True tells the caller not to fill by itself, and that holds too when the
// window could not be opened or the dialog was cancelled.
bool CToolPageMouldPartingPlanes::OpenFillWindow(int32_t type, bool range)
{
    MtlPartingSurface* current = m_state.Current();
    CMainFrame* frame = PlanesMainFrame();
    if (!current)
        return false;
    switch (type) {
    case 3:
        OpenDirectionWindow(range ? 3 : 2);
        return true;
    case 4: {
        if (!frame || !dynamic_cast<CDlgMouldPartingPlanesHorizontal*>(
                          PartingWindow(*frame, FrameToolWindow::PartingPlanesHorizontal)))
            return true;
        // Marks what the height is for, 2 for the range and 1 for the current surface, and
        // disables the page so that the selection cannot be changed from it meanwhile.
        // ApplyHorizontalHeight() or CancelPendingWindow() enables it again.
        m_state.pendingHeight = range ? 2 : 1;
        EnableWindow(FALSE);
        ToolingPages::PlaceHorizontalPlanesDialog(*frame, int32_t(current->plane[3]));
        return true;
    }
    case 7: {
        CDlgMouldPartingPlanesBubble dialog(this);
        MtlBubbleParameters given = current->bubble;
        // The band smoothing comes from the preference and replaces the value kept with the
        // surface.
        given.bandSmoothing = SmoothFactorOffset();
        dialog.SetValues(given);
        if (dialog.DoModal() == IDOK) {
            CWaitCursorScope wait(*this);
            const PartingPlanesState::FillResult result = m_state.SetFreeform(dialog.GetValues(), range);
            if (result == PartingPlanesState::FillResult::GridTooFine)
                AfxMessageBox(kGridTooFine, MB_OK | MB_ICONEXCLAMATION);
            else if (result != PartingPlanesState::FillResult::Filled)
                SetStatusMessage(kFillFailed);
        } else if (!range) {
            SetStatusMessage(kFillFailed);
        }
        ShowValues();
        Redraw();
        return true;
    }
    default:
        return false;
    }
}

// Shows the direction window and returns at once; the work is done in ApplyProjection(). Picks 2
// and 3 are fills of the current surface and of the range, 1, 4 and 5 are projections. Without a
// frame, surface or window nothing is changed, so the page is not left disabled.
void CToolPageMouldPartingPlanes::OpenDirectionWindow(int32_t pick)
{
    MtlPartingSurface* current = m_state.Current();
    CMainFrame* frame = PlanesMainFrame();
    auto* window = frame && current ? dynamic_cast<CDlgMouldPartingPlanesProjectionAngle*>(
                                          PartingWindow(*frame, FrameToolWindow::PartingPlanesProjectionAngle))
                                    : nullptr;
    if (!window)
        return;
    m_state.pendingPick = pick;
    window->SetPlaneValues({current->projectionDirection[0], current->projectionDirection[1]});
    EnableWindow(FALSE);
    ToolingPages::PlaceProjectionAngleDialog(*frame);
}

// Redraws first, so the message box stands over the updated view. Codes without a message of their
// own map to 0 and stay silent.
void CToolPageMouldPartingPlanes::ReportEditResult(int32_t code)
{
    Redraw();
    const UINT message = code == kProjectionNoStartHit   ? kNoStartImage
                         : code == kProjectionNoEndHit   ? kNoEndImage
                         : code == kProjectionOtherContour || code == kProjectionOutOfOrder ? kImagesApart
                         : code == kProjectionWrongSide  ? kSectionBackwards
                                                         : 0;
    if (message)
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
}

void CToolPageMouldPartingPlanes::ApplyHorizontalHeight(int32_t height, bool spread)
{
    EnableWindow(TRUE);
    CWaitCursorScope wait(*this);
    m_state.FinishHeight(height, spread);
    ShowValues();
    Redraw();
}

void CToolPageMouldPartingPlanes::ApplyProjection(double x, double y)
{
    // Enabled before the work starts, so the page is usable again whatever code comes back.
    EnableWindow(TRUE);
    // Copied before FinishPick() so that the branches below do not depend on what that call leaves
    // in pendingPick.
    const int32_t pick = m_state.pendingPick;
    int32_t code = 0;
    {
        CWaitCursorScope wait(*this);
        code = m_state.FinishPick(x, y, &NearLine());
    }
    // The two projections with cuts can change the number of surfaces, so the count is written
    // again.
    if (pick == 4 || pick == 5)
        RefreshCountText();
    ShowValues();
    if (pick == 1 || pick == 4 || pick == 5)
        ReportEditResult(code);
    else
        Redraw();
}

// Counterpart of the two Apply methods: it drops both pending marks, so no later confirmation is
// taken for the abandoned request, and reads the state again before showing it.
void CToolPageMouldPartingPlanes::CancelPendingWindow()
{
    EnableWindow(TRUE);
    m_state.pendingPick = 0;
    m_state.pendingHeight = 0;
    m_state.Reread();
    ShowValues();
}

void CToolPageMouldPartingPlanes::RefreshCountText()
{
    if (m_hWnd)
        SetDlgItemText(IDC_COUNT, m_state.IsAttached() ? m_state.CountText().c_str() : L"");
}

void CToolPageMouldPartingPlanes::OnProperties()
{
    MtlPartingSurface* current = m_state.Current();
    if (!current)
        return;
    CDlgMouldPartingPlanesProperties dialog(this);
    dialog.distance = current->searchDistance;
    dialog.angle = current->searchAngle;
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursorScope wait(*this);
    const int32_t number = m_state.CurrentNumber();
    // The search moves the sides' near-line triangles: one step, as the ranged search is.
    m_state.SetSearch(number, number, float(dialog.distance), float(dialog.angle), NearLine());
    Redraw();
}

void CToolPageMouldPartingPlanes::RunOffsetCut(bool refill)
{
    MtlPartingSurface* current = m_state.Current();
    if (!current)
        return;
    CDlgMouldPartingPlanesOffsetCut dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // Millimetres are expected here, without the user-unit step that UserToInternal() adds.
    const int32_t distance = ToolingPages::LengthToInternal(dialog.distance);
    const int32_t radius = ToolingPages::LengthToInternal(dialog.radius);
    // Asks when the cut takes more than nine tenths of the width: at a width of 1000, 901 asks and
    // 900 does not. A width of zero or less skips the question.
    if (current->width > 0 && distance > 0.9 * current->width &&
        AfxMessageBox(kWiderThanPlane, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    int32_t code = kOffsetCutDone;
    {
        CWaitCursorScope wait(*this);
        code = m_state.OffsetCutCurrent(distance, dialog.rounding, radius, SmoothFactorOffset(), refill, &NearLine());
    }
    // The page is brought up to date before a refusal is shown, as the message box blocks until it
    // is closed.
    RefreshCountText();
    ShowValues();
    ShowSurfaceStatus();
    Redraw();
    const UINT refusal = code == kOffsetCutNoDistance || code == kOffsetCutNegativeDistance ? kOffsetNotPositive
                         : code == kOffsetCutNothingLeft                                   ? kOffsetLeftNothing
                                                                                           : 0;
    if (refusal)
        AfxMessageBox(refusal, MB_OK | MB_ICONINFORMATION);
}

void CToolPageMouldPartingPlanes::RunGap()
{
    MtlPartingSurface* current = m_state.Current();
    if (!current)
        return;
    // A warning and no refusal: the prompt for the gap follows either way.
    if (!m_state.AllPointsLinked())
        AfxMessageBox(kNotAllLinked, MB_OK | MB_ICONEXCLAMATION);
    const double shown = MUserUnit::GetInstance().ConvertFromMmToUI(current->gap / CommandUnits());
    CDlgValuePrompt<float> prompt(kGapPrompt, float(shown), this);
    if (prompt.DoModal() != IDOK)
        return;
    const int32_t gap = UserToInternal(prompt.value);
    // Tested after the conversion, so zero is accepted and just a negative whole number of
    // internal units is turned down.
    if (gap < 0) {
        AfxMessageBox(CPlaneValuesDialog::kBadNumber, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_state.SetGap(gap);
    ShowSurfaceStatus();
    Redraw();
}

void CToolPageMouldPartingPlanes::StartAutomaticProjection()
{
    // Checked before the display or the view is touched, so a refusal leaves both as they were.
    if (!m_state.CanProjectAutomatically()) {
        AfxMessageBox(kNoAutomaticProjection, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_state.SurfaceDisplay() != 0) {
        m_state.SetSurfaceDisplay(0);
        ShowValues();
        Redraw();
    }
    CMainFrame* frame = PlanesMainFrame();
    if (!frame)
        return;
    // The top view, fitted to the part, shows the split points best.
    frame->SendMessage(WM_COMMAND, kTopView, 0);
    frame->SendMessage(WM_COMMAND, kFitView, 0);
    if (!PartingWindow(*frame, FrameToolWindow::AutomaticProjection))
        return;
    ToolingPages::ShowAutomaticProjectionDialog(*frame);
}

// Both flags are written together, so at most one mode is on: split with on gives split, join with
// on gives join, and off clears both whichever is named. The selection shrinks to its start point
// on each call, also when a mode is switched off, so a caller that needs the range must use it
// first.
void CToolPageMouldPartingPlanes::SetCutMode(bool split, bool on)
{
    MtlPartingSurface* current = m_state.Current();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    m_splitMode = split && on;
    m_joinMode = !split && on;
    if (current) {
        current->selection.end = current->selection.start;
        current->selection.wholeContour = false;
    }
    if (frame)
        ToolingPages::SetPlaneMode(*frame, !on ? kModeOffFlags : split ? kSplitModeFlags : kJoinModeFlags);
    ShowValues();
    Redraw();
}

void CToolPageMouldPartingPlanes::OnSplitMode()
{
    const MtlPartingSurface* current = m_state.Current();
    // Pressing the button again leaves the mode. Pressing it in join mode changes over to split,
    // as SetCutMode() clears the other flag.
    if (current && current->joined)
        SetCutMode(true, !m_splitMode);
}

void CToolPageMouldPartingPlanes::OnJoinMode()
{
    const MtlPartingSurface* current = m_state.Current();
    if (current && current->joined)
        SetCutMode(false, !m_joinMode);
}

void CToolPageMouldPartingPlanes::OnSplit()
{
    if (!m_splitMode || !m_state.HasRange())
        return;
    if (m_state.RangeBridges() && AfxMessageBox(kConfirmBridge, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    int32_t code = kChordSplitOutside;
    {
        CWaitCursorScope wait(*this);
        // Must come before SetCutMode(), which collapses the range that the split runs along.
        code = m_state.SplitAtRange(&NearLine());
    }
    // The mode ends after a refused split too, so another attempt starts with the mode button. A
    // No to the question above returns earlier and keeps mode and range.
    SetCutMode(true, false);
    RefreshCountText();
    const UINT refusal = code == kChordSplitNotJoined     ? kSplitNotJoined
                         : code == kChordSplitOutside     ? kSplitOutside
                         : code == kChordSplitSameContour ? kSplitSameContour
                                                          : 0;
    if (refusal)
        AfxMessageBox(refusal, MB_OK | MB_ICONINFORMATION);
}

// Needs just the start point of the selection, so unlike OnSplit() it does not test for a range.
// The mode is left whether or not a seam was found.
void CToolPageMouldPartingPlanes::OnJoin()
{
    if (!m_joinMode)
        return;
    const bool joined = m_state.JoinAtRangeStart(&NearLine());
    SetCutMode(false, false);
    RefreshCountText();
    if (!joined)
        AfxMessageBox(kNoSeam, MB_OK | MB_ICONINFORMATION);
}

} // namespace ToolingDesign
