/*
 * Runs three modeless windows of the parting-planes page: the height of a horizontal plane, the
 * projection direction and the automatic split. They are created hidden by factories registered
 * with the main frame, and OK and Cancel hide them instead of destroying them, so their members
 * carry over to the next showing. Results go to the page through its single instance, which may be
 * absent; the height and direction windows also enable the page again. Picking in the view runs
 * through mouse modes, and the pick buttons are enabled only when the mode they need is there.
 */
#include "tooling/design/dialogs/PartingPlaneWindows.h"

#include <cmath>
#include <type_traits>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace ToolingDesign {

namespace {

// The design's near-line records, which the pieces of a split are searched anew into.
MtlNearLineTable& PlanesNearLine()
{
    // Used while no design is installed, so callers get a valid reference in either case. It is
    // one static table, so whatever is written to it stays for the next such call.
    static MtlNearLineTable fallback;
    CorvanMouldToolingDesign* design = CorvanMouldToolingDesign::Installed();
    return design ? design->NearLine() : fallback;
}

constexpr double kProjectionPi = 3.14159265358979323846;
constexpr UINT kWindowBadNumber = 455;
constexpr const wchar_t* kPositionChapter = L"Module_Settings/Tooling";
constexpr const wchar_t* kPositionX = L"AutoProjectSplitPositionX";
constexpr const wchar_t* kPositionY = L"AutoProjectSplitPositionY";

// Null while there is no page, so callers test it before use.
CToolPageMouldPartingPlanes* PlanesPage() { return CToolPageMouldPartingPlanes::Instance(); }

void EnableWindowItem(CWnd& dialog, int id, bool enable)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->EnableWindow(enable);
}

void ShowReason(CWnd& dialog, int id, UINT reason)
{
    CString text;
    // Reason 0 leaves the string empty, which clears a reason shown earlier.
    if (reason)
        text.LoadString(reason);
    dialog.SetDlgItemText(id, text);
}

} // namespace

bool HasMouseMode(int mode)
{
    // Without a mouse manager, or with a negative kind for the mode, the mode counts as absent.
    // Buttons are greyed by this test and the handlers repeat it before they start a mode.
    CorvanCore::IMouseManager* mice = CorvanCore::IMouseManager::GetInstance();
    return mice && mice->GetModeKind(mode) >= 0;
}

// ---- the horizontal plane's height ----

BEGIN_MESSAGE_MAP(CDlgMouldPartingPlanesHorizontal, CDialog)
ON_BN_CLICKED(CDlgMouldPartingPlanesHorizontal::IDC_PICK, OnPick)
ON_BN_CLICKED(CDlgMouldPartingPlanesHorizontal::IDC_SPREAD, OnSpread)
END_MESSAGE_MAP()

CDlgMouldPartingPlanesHorizontal::CDlgMouldPartingPlanesHorizontal(CMainFrame* frame)
    : CDialog(IDD, frame), m_frame(frame), m_height(MEdit::eDecimal | MEdit::eSigned)
{
    m_height.SetAddTrailingZeroes(true);
    m_height.SetFailOnIncorrectNumber(true);
}

BOOL CDlgMouldPartingPlanesHorizontal::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_height.SubclassDlgItem(IDC_HEIGHT, this);
    // The height is shown in millimetres whatever the user's unit, so no conversion happens on the
    // way in or out.
    SetDlgItemText(IDC_UNIT, L"mm");
    ShowLength(height);
    CheckDlgButton(IDC_SPREAD, spread ? BST_CHECKED : BST_UNCHECKED);
    // The height is picked through the frame's control-edit mode, when there is one.
    const bool canPick = HasMouseMode(ToolingPages::kControlEditMode);
    EnableWindowItem(*this, IDC_PICK, canPick);
    ShowReason(*this, IDC_REASON, canPick ? 0 : kNoPickMode);
    return TRUE;
}

void CDlgMouldPartingPlanesHorizontal::ShowLength(double millimetres)
{
    // The member is set even before the window exists; OnInitDialog then shows it through this
    // same method.
    height = float(millimetres);
    if (m_height.m_hWnd)
        m_height.SetValue(height, 4);
}

void CDlgMouldPartingPlanesHorizontal::KeepShownValue()
{
    // Marks the present height as the one Cancel returns to, and forgets earlier picks. It has to
    // run before a new round of editing, or Cancel would go back to an older height.
    previousHeight = height;
    changed = false;
}

void CDlgMouldPartingPlanesHorizontal::CancelEdit() { StopPicking(); }

void CDlgMouldPartingPlanesHorizontal::StopPicking()
{
    if (!picking)
        return;
    // Cleared before the mode is ended, so a CancelEdit that arrives during the ending finds
    // nothing left to stop.
    picking = false;
    if (m_frame)
        ToolingPages::EndControlEditMode(*m_frame);
}

void CDlgMouldPartingPlanesHorizontal::OnPick()
{
    // The button works as a toggle: a second press ends the pick and keeps the height reached so
    // far.
    if (picking) {
        StopPicking();
        return;
    }
    if (!HasMouseMode(ToolingPages::kControlEditMode))
        return;
    // Set as soon as the pick starts, not when a height arrives, so Cancel after a started pick
    // restores the old height in any case.
    changed = true;
    picking = true;
    if (m_frame)
        ToolingPages::BeginControlEditMode(*m_frame);
}

void CDlgMouldPartingPlanesHorizontal::OnSpread() { spread = IsDlgButtonChecked(IDC_SPREAD) == BST_CHECKED; }

bool CDlgMouldPartingPlanesHorizontal::ReadHeight()
{
    // Read into a local first, so a refused text leaves height as it was.
    float value = 0;
    if (!m_height.m_hWnd || !m_height.GetValue(value) || !std::isfinite(value)) {
        AfxMessageBox(kWindowBadNumber, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    height = value;
    spread = IsDlgButtonChecked(IDC_SPREAD) == BST_CHECKED;
    return true;
}

void CDlgMouldPartingPlanesHorizontal::Finish(bool apply, float millimetres)
{
    // The flag is cleared for both outcomes, so a later Cancel does not restore on account of a
    // pick that is over.
    changed = false;
    ShowWindow(SW_HIDE);
    CToolPageMouldPartingPlanes* page = PlanesPage();
    if (!page)
        return;
    page->EnableWindow(TRUE);
    // The height becomes whole internal units here; the cast cuts the fraction toward zero. When
    // nothing is applied, the page is told to drop the action that waited for this window.
    if (apply)
        page->ApplyHorizontalHeight(int32_t(double(millimetres) * StdBase::MInternalUnits::Get()), spread);
    else
        page->CancelPendingWindow();
}

void CDlgMouldPartingPlanesHorizontal::OnOK()
{
    // Picking ends before the text is checked, so after a bad number the window stays open with
    // the pick already off.
    StopPicking();
    if (!ReadHeight())
        return;
    Finish(true, height);
}

// A pick may have previewed another height: the one the window opened with goes back.
void CDlgMouldPartingPlanesHorizontal::OnCancel()
{
    StopPicking();
    // The spread tick is kept on Cancel too, and it also goes along when the old height is applied
    // again.
    spread = IsDlgButtonChecked(IDC_SPREAD) == BST_CHECKED;
    // Opened at 12 with a pick to 15, Cancel applies 12. A height that was merely typed has not
    // reached the page, so there is nothing to put back and the pending action is cancelled.
    if (changed)
        Finish(true, previousHeight);
    else
        Finish(false, previousHeight);
}

// ---- the projection direction ----

BEGIN_MESSAGE_MAP(CDlgMouldPartingPlanesProjectionAngle, CDialog)
ON_EN_CHANGE(CDlgMouldPartingPlanesProjectionAngle::IDC_X, OnVectorChange)
ON_EN_CHANGE(CDlgMouldPartingPlanesProjectionAngle::IDC_Y, OnVectorChange)
ON_EN_CHANGE(CDlgMouldPartingPlanesProjectionAngle::IDC_ANGLE, OnAngleChange)
ON_COMMAND_RANGE(CDlgMouldPartingPlanesProjectionAngle::IDC_PLUS_X, CDlgMouldPartingPlanesProjectionAngle::IDC_MINUS_X,
                 OnDirection)
ON_COMMAND_RANGE(CDlgMouldPartingPlanesProjectionAngle::IDC_MINUS_Y, CDlgMouldPartingPlanesProjectionAngle::IDC_MINUS_Y,
                 OnDirection)
ON_BN_CLICKED(CDlgMouldPartingPlanesProjectionAngle::IDC_RESTORE, OnRestore)
ON_BN_CLICKED(CDlgMouldPartingPlanesProjectionAngle::IDC_INTERACTIVE, OnInteractive)
END_MESSAGE_MAP()

CDlgMouldPartingPlanesProjectionAngle::CDlgMouldPartingPlanesProjectionAngle(CMainFrame* frame)
    : CDialog(IDD, frame), m_frame(frame)
{
    direction.SetDirection(0, 1);
    for (MEdit& edit : m_edits) {
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
        edit.SetAddTrailingZeroes(true);
        edit.SetFailOnIncorrectNumber(true);
    }
}

BOOL CDlgMouldPartingPlanesProjectionAngle::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Fixes the order the other methods rely on: edit 0 is x, edit 1 is y and edit 2 is the angle.
    const int ids[3] = {IDC_X, IDC_Y, IDC_ANGLE};
    for (int i = 0; i < 3; ++i)
        m_edits[i].SubclassDlgItem(ids[i], this);
    // The view's angle mode follows the button, when there is one.
    EnableWindowItem(*this, IDC_INTERACTIVE, HasMouseMode(ToolingPages::kSweepMode));
    // Inch users get five decimals for the vector at opening, others three; the later updates from
    // code use three.
    ShowAll(MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3);
    return TRUE;
}

void CDlgMouldPartingPlanesProjectionAngle::ShowAll(LONG vectorDecimals)
{
    if (!m_edits[0].m_hWnd)
        return;
    // Filling an edit raises its change message just as typing does. Without the flag, an angle of
    // 63.43 shown as 63.4 would come back through OnAngleChange and replace x and y by those of
    // the rounded angle.
    m_updating = true;
    m_edits[0].SetValue(x, vectorDecimals);
    m_edits[1].SetValue(y, vectorDecimals);
    m_edits[2].SetValue(angle, 1);
    m_updating = false;
}

void CDlgMouldPartingPlanesProjectionAngle::SetPlaneValues(const std::array<double, 2>& values)
{
    // A vector that SetDirection refuses leaves the previous direction in place, and that one is
    // shown.
    if (direction.SetDirection(values[0], values[1])) {
        x = direction.dirX;
        y = direction.dirY;
        angle = direction.angle;
    }
    // The angle OnRestore goes back to; the other ways of changing the direction leave it alone.
    m_openedAngle = angle;
    ShowAll(3);
}

void CDlgMouldPartingPlanesProjectionAngle::SetValues(const std::array<double, 3>& values)
{
    // Takes the three values as they come, without checking that vector and angle agree. Nothing
    // is sent to the frame from here, so values that came from the view are not echoed back to it.
    x = values[0];
    y = values[1];
    angle = values[2];
    direction.dirX = x;
    direction.dirY = y;
    direction.angle = angle;
    ShowAll(3);
}

void CDlgMouldPartingPlanesProjectionAngle::SendToFrame()
{
    // Called after a change made in this window, so the view's sweep follows the typed or chosen
    // direction. Without that mode the call does nothing.
    if (m_frame && HasMouseMode(ToolingPages::kSweepMode))
        ToolingPages::SetSweepValues(*m_frame, {x, y, angle}, true);
}

void CDlgMouldPartingPlanesProjectionAngle::OnVectorChange()
{
    if (m_updating)
        return;
    double vx = 0, vy = 0;
    // This runs at each keystroke, so text that does not read as a number yet is passed over
    // without a message and the last good direction stays.
    if (!m_edits[0].GetValue(vx) || !m_edits[1].GetValue(vy))
        return;
    if (!direction.SetDirection(vx, vy))
        return;
    // The typed vector is kept with its own length: 3 and 4 stay 3 and 4. Only the angle edit is
    // rewritten, so the text being typed is not disturbed.
    x = vx;
    y = vy;
    angle = direction.angle;
    m_updating = true;
    m_edits[2].SetValue(angle, 1);
    m_updating = false;
    SendToFrame();
}

void CDlgMouldPartingPlanesProjectionAngle::OnAngleChange()
{
    if (m_updating)
        return;
    double a = 0;
    if (!m_edits[2].GetValue(a) || !std::isfinite(a))
        return;
    angle = a;
    // The angle is in degrees, counted from the x axis toward y, and gives a vector of length one:
    // 30 becomes 0.866 and 0.5. The angle edit is left as typed.
    x = std::cos(a * kProjectionPi / 180.0);
    y = std::sin(a * kProjectionPi / 180.0);
    direction.dirX = x;
    direction.dirY = y;
    direction.angle = a;
    m_updating = true;
    m_edits[0].SetValue(x, 3);
    m_edits[1].SetValue(y, 3);
    m_updating = false;
    SendToFrame();
}

void CDlgMouldPartingPlanesProjectionAngle::OnDirection(UINT id)
{
    // Each button sets one component and leaves the other 0: IDC_MINUS_X gives -1 and 0,
    // IDC_PLUS_Y gives 0 and 1.
    const double vx = id == IDC_MINUS_X ? -1 : id == IDC_PLUS_X ? 1 : 0;
    const double vy = id == IDC_MINUS_Y ? -1 : id == IDC_PLUS_Y ? 1 : 0;
    direction.SetDirection(vx, vy);
    x = direction.dirX;
    y = direction.dirY;
    angle = direction.angle;
    ShowAll(3);
    SendToFrame();
}

void CDlgMouldPartingPlanesProjectionAngle::OnRestore()
{
    angle = m_openedAngle;
    // The vector is rebuilt from the angle alone, so it comes back with length one even if it was
    // opened with another length: 90 degrees gives 0 and 1.
    x = std::cos(angle * kProjectionPi / 180.0);
    y = std::sin(angle * kProjectionPi / 180.0);
    direction.dirX = x;
    direction.dirY = y;
    direction.angle = angle;
    ShowAll(3);
    SendToFrame();
}

void CDlgMouldPartingPlanesProjectionAngle::OnInteractive()
{
    interactive = IsDlgButtonChecked(IDC_INTERACTIVE) == BST_CHECKED;
    if (!interactive) {
        EndViewPick();
        return;
    }
    if (m_frame && HasMouseMode(ToolingPages::kSweepMode))
        ToolingPages::StartPlaneSweep(*m_frame);
}

// The view's direction mode ends with the window or its button; it must not go on
// writing into a window that has handed its value back.
void CDlgMouldPartingPlanesProjectionAngle::EndViewPick()
{
    CorvanCore::IMouseManager* mice = CorvanCore::IMouseManager::GetInstance();
    // Leaves the modes only if the sweep is the active one, so another mode the user has started
    // since is not ended by closing this window.
    if (mice && mice->GetActiveModeIndex() == ToolingPages::kSweepMode)
        ToolingPages::LeavePlaneModes();
}

void CDlgMouldPartingPlanesProjectionAngle::Hide()
{
    ShowWindow(SW_HIDE);
    ViewFit::RedrawAllViews();
}

void CDlgMouldPartingPlanesProjectionAngle::OnOK()
{
    interactive = false;
    // Unticking from code sends no click, so OnInteractive does not run and the view's mode has to
    // be ended by the next call.
    CheckDlgButton(IDC_INTERACTIVE, BST_UNCHECKED);
    EndViewPick();
    Hide();
    if (CToolPageMouldPartingPlanes* page = PlanesPage()) {
        page->EnableWindow(TRUE);
        // Passes the last direction that was accepted, without reading the edits again. A
        // half-typed number therefore neither blocks OK nor reaches the page.
        page->ApplyProjection(x, y);
    }
}

void CDlgMouldPartingPlanesProjectionAngle::OnCancel()
{
    // The same closing steps as for OK, but the page drops its pending action. The edited
    // direction stays in the members until SetPlaneValues gives a new one.
    interactive = false;
    CheckDlgButton(IDC_INTERACTIVE, BST_UNCHECKED);
    EndViewPick();
    Hide();
    if (CToolPageMouldPartingPlanes* page = PlanesPage()) {
        page->EnableWindow(TRUE);
        page->CancelPendingWindow();
    }
}

// ---- the automatic projection ----

bool SplitPointsCheck::Passes(MtlProjectionSplit& split, const MtlPartingSurface* surface, uint64_t dataGeneration)
{
    // The result depends on both surfaces, the data generation and the four points. The generation
    // forces a new check when data changed while the addresses and points stayed equal.
    Key key{surface, split.Surface(), dataGeneration, {}};
    for (int k = 0; k < 4; ++k)
        key.points[k] = split.GetSlot(k).point;
    if (m_known && key == m_key)
        return m_passes;
    m_key = key;
    m_known = true;
    // The check walks the hole and marks the contours' orientation: not for every frame.
    m_passes = false;
    // With no surface, or with a split set up for another one, the answer is no and the check does
    // not run. The count of runs rises only for real checks, not for answers taken from memory.
    if (surface && surface == split.Surface()) {
        ++m_runs;
        m_passes = split.CheckSplitPoints();
    }
    return m_passes;
}

UINT AutomaticProjectionRefusal(bool splitPointsPass, const std::array<uint8_t, 8>& cuts, bool sameSurface)
{
    using W = CDlgPartingPlaneAutomaticProjection;
    // The order decides which message wins: points first, then cuts, then the surface. 0 means the
    // split may run.
    if (!splitPointsPass)
        return W::kBadPoints;
    // Corner k owns cuts 2k and 2k+1 and needs at least one of them. With 1,0, 0,1, 0,0, 1,1
    // corner 2 has none, so the split is refused.
    for (int corner = 0; corner < 4; ++corner)
        if (!cuts[size_t(2 * corner)] && !cuts[size_t(2 * corner + 1)])
            return W::kNoCut;
    return sameSurface ? 0 : W::kOtherSurface;
}

BEGIN_MESSAGE_MAP(CDlgPartingPlaneAutomaticProjection, CDialog)
ON_COMMAND_RANGE(4164, 4166, OnPick)
ON_COMMAND_RANGE(1386, 1386, OnPick)
END_MESSAGE_MAP()

CDlgPartingPlaneAutomaticProjection::CDlgPartingPlaneAutomaticProjection(CMainFrame* frame)
    : CDialog(IDD, frame), m_frame(frame)
{
}

BOOL CDlgPartingPlaneAutomaticProjection::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The ticks must be set before Validate runs, because Validate reads them back into cuts and
    // would otherwise overwrite the kept choice.
    for (size_t i = 0; i < 8; ++i)
        CheckDlgButton(int(kCuts[i]), cuts[i] ? BST_CHECKED : BST_UNCHECKED);
    const bool canPick = HasMouseMode(ToolingPages::kKindMode);
    for (UINT id : kPick)
        EnableWindowItem(*this, int(id), canPick);
    // Forgets the last outcome shown, so that Validate writes the OK state and the reason into the
    // new controls.
    m_shown.reset();
    Validate();
    return TRUE;
}

void CDlgPartingPlaneAutomaticProjection::FillFromField()
{
    CToolPageMouldPartingPlanes* page = PlanesPage();
    // Kept as a bare address that is compared and not followed: OnOK uses it to see whether the
    // page still shows the same surface.
    surface = page ? static_cast<const void*>(page->State().Current()) : nullptr;
    // The corners found by the outline's turns; the corner picks move them.
    MtlProjectionSplit& split = AutomaticProjection();
    // The surface has to be set first, since the split points are searched on it.
    split.SetSurface(page ? page->State().Current() : nullptr);
    split.FindSplitPoints();
    // Placed from the tooling settings' stored position, as far as the frame holds it.
    if (m_frame && m_frame->m_hWnd && m_hWnd) {
        RECT frameRect{}, own{};
        m_frame->GetWindowRect(&frameRect);
        GetWindowRect(&own);
        const POINT stored{CorvanCore::GetPreference<int32_t>(kPositionChapter, kPositionX, 0),
                           CorvanCore::GetPreference<int32_t>(kPositionChapter, kPositionY, 0)};
        // The stored position is fitted against the frame, the window's own size and the screen
        // area, so a position saved on another layout is adjusted first. End writes the same two
        // settings.
        const POINT at = ToolingPages::FitStoredPosition(
            stored, frameRect, {own.right - own.left, own.bottom - own.top}, ToolingPages::ScreenArea());
        SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Validate();
}

void CDlgPartingPlaneAutomaticProjection::Validate()
{
    if (!m_hWnd)
        return;
    ReadCuts();
    // OK only while the split points pass their check; the reason shows while they fail.
    MtlProjectionSplit& split = AutomaticProjection();
    const bool pass = m_check.Passes(split, AutomaticProjectionSurface(), ToolingModeRenderer::ToolingDataGeneration());
    // Written only when the outcome changed: a frame must not repaint the window.
    const int32_t shown = pass ? -1 : split.result;
    if (m_shown && *m_shown == shown)
        return;
    m_shown = shown;
    EnableWindowItem(*this, IDOK, pass);
    SetDlgItemText(IDC_REASON, pass ? L"" : MtlProjectionSplit::SplitErrorText(split.result).c_str());
}

void CDlgPartingPlaneAutomaticProjection::ReadCuts()
{
    // Element i belongs to the button kCuts[i]; the pairing by corner in
    // AutomaticProjectionRefusal rests on this order.
    for (size_t i = 0; i < 8; ++i)
        cuts[i] = IsDlgButtonChecked(int(kCuts[i])) == BST_CHECKED ? 1 : 0;
}

void CDlgPartingPlaneAutomaticProjection::OnPick(UINT id)
{
    // An id that is not in kPick leaves the corner at -1 and is ignored.
    int corner = -1;
    for (int k = 0; k < 4; ++k)
        if (kPick[k] == id)
            corner = k;
    if (corner < 0 || !HasMouseMode(ToolingPages::kKindMode))
        return;
    // The same corner's button again switches its pick off.
    picking = picking == corner ? -1 : corner;
    ToolingPages::ToggleKindMode(corner, 0);
}

void CDlgPartingPlaneAutomaticProjection::OnOK()
{
    ReadCuts();
    CToolPageMouldPartingPlanes* page = PlanesPage();
    const bool same = page && surface == static_cast<const void*>(page->State().Current());
    MtlProjectionSplit& split = AutomaticProjection();
    // The points are checked afresh here, not through the remembered result, so the split starts
    // from their state at this moment. Without a surface the check is skipped and counts as
    // failed.
    const bool pass = AutomaticProjectionSurface() && split.CheckSplitPoints();
    // The split is captured by reference, so the text names the error at the time of the call:
    // that of the check before the split and that of the split itself after it. The loaded string
    // needs one place for a text.
    const auto withReason = [&split](UINT id) {
        CString format, text;
        format.LoadString(id);
        text.Format(static_cast<const wchar_t*>(format), MtlProjectionSplit::SplitErrorText(split.result).c_str());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    };
    const UINT refusal = AutomaticProjectionRefusal(pass, cuts, same);
    // A refusal returns without closing, so the user can move a corner or tick a cut and press OK
    // again.
    if (refusal == kBadPoints) {
        withReason(kBadPoints);
        return;
    }
    if (refusal) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool done = false;
    {
        CWaitCursorScope wait(*this);
        // The page cannot be null here: a missing page makes same false, and that has been refused
        // above. The inner block ends the wait cursor before a failure message appears.
        done = page->State().RunAutomaticSplit(split, cuts, &PlanesNearLine());
    }
    // A failed split keeps its undo step: the pieces cut before the failure stay cut.
    if (!done)
        withReason(kSplitFailed);
    // Runs after a failed split as well, because some pieces may have been cut, and the window
    // then closes in both cases.
    page->ShowState();
    End();
}

void CDlgPartingPlaneAutomaticProjection::End()
{
    // Shared by OK and Cancel. The window's position is stored in screen coordinates, the same
    // ones FillFromField reads at the next showing.
    picking = -1;
    if (m_hWnd)
        if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
            RECT at{};
            GetWindowRect(&at);
            preferences->SetValue(kPositionChapter, kPositionX, CorvanCore::PreferenceValue(int32_t(at.left)));
            preferences->SetValue(kPositionChapter, kPositionY, CorvanCore::PreferenceValue(int32_t(at.top)));
        }
    if (m_frame)
        ToolingPages::NamePlaneCount(*m_frame);
    if (CToolPageMouldPartingPlanes* page = PlanesPage())
        page->RefreshCountText();
    ShowWindow(SW_HIDE);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UpdateAllViews(nullptr);
}

void CDlgPartingPlaneAutomaticProjection::OnCancel()
{
    // The ticks are kept on Cancel too, so cuts agrees with the buttons of the hidden window.
    ReadCuts();
    End();
}

void InstallPartingPlaneWindows()
{
    // Builds one factory per window class. The tag carries the class as a type only, and the
    // returned lambda captures nothing. Registering creates no window; that happens when a factory
    // is called.
    const auto make = [](auto tag) {
        using Window = typename decltype(tag)::type;
        return [](CMainFrame& frame) -> std::unique_ptr<CWnd> {
            auto window = std::make_unique<Window>(&frame);
            // When the window cannot be created, the object is freed and the frame gets null. On
            // success it is hidden at once, whatever the template says about visibility, and the
            // caller owns it.
            if (!window->Create(Window::IDD, &frame))
                return nullptr;
            window->ShowWindow(SW_HIDE);
            return window;
        };
    };
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::PartingPlanesHorizontal,
                                          make(std::type_identity<CDlgMouldPartingPlanesHorizontal>{}));
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::PartingPlanesProjectionAngle,
                                          make(std::type_identity<CDlgMouldPartingPlanesProjectionAngle>{}));
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::AutomaticProjection,
                                          make(std::type_identity<CDlgPartingPlaneAutomaticProjection>{}));
}

} // namespace ToolingDesign
