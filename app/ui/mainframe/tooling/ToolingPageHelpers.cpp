/*
 * Carries out what the parting-planes page, its dialogs and the mouse modes ask of one another: it
 * switches modes, splits, moves and selects planes, places dialogs and has views redrawn. The
 * page, the plane list and the mode state come in through InstallHooks, and each may be null, in
 * which case the functions do less or nothing. A mode is usually prepared through the mode state
 * first and then activated on the mouse manager, and it is popped only while it is on top.
 * File-wide state holds the hooks, the last split piece and the interaction switches saved during
 * control editing.
 */
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace ToolingPages {

namespace {

constexpr int32_t kSplitAction = 1018;
// Bits of the flags that SplitPlaneAt receives: 12 asks for a merge after the split and for the
// surface option, which the list split does not look at.
constexpr uint32_t kMergeFlag = 4;
constexpr uint32_t kSurfaceOptionFlag = 8;
constexpr const wchar_t* kProjectionChapter = L"Tooling/AutomaticProjection";

// A copy of what was last installed. Whatever it points to must stay alive until other hooks take
// its place.
Hooks g_hooks;
// The piece of the last split that succeeded; a click that finds no line leaves it as it was.
PlanePiece g_lastPiece;

CorvanCore::IMouseManager* Mice() { return CorvanCore::IMouseManager::GetInstance(); }

// Without a mouse manager no mode is on top, so code behind a true answer may use Mice() without
// another null check.
bool OnTop(int mode)
{
    CorvanCore::IMouseManager* mice = Mice();
    return mice && mice->GetActiveModeIndex() == mode;
}

// Moving the cursor onto itself makes the mode now on top set its shape.
void RenewCursor()
{
    POINT at{0, 0};
    if (GetCursorPos(&at))
        SetCursorPos(at.x, at.y);
}

// PopMode names no mode, so the check comes first: popping while another mode covers this one
// would take off the wrong one.
void Leave(int mode)
{
    if (OnTop(mode))
        Mice()->PopMode(false);
}

void Activate(int mode)
{
    if (CorvanCore::IMouseManager* mice = Mice())
        mice->ActivateMode(mode);
}

// A view whose window is gone counts as none, so callers can invalidate the result without looking
// at its handle.
CView* ActiveView(CMainFrame& frame)
{
    CView* view = frame.GetActiveView();
    return view && view->m_hWnd ? view : nullptr;
}

void RefreshView(CMainFrame& frame)
{
    if (CView* view = ActiveView(frame))
        view->Invalidate(FALSE);
}

IToolingView* ToolingView(CMainFrame& frame) { return dynamic_cast<IToolingView*>(frame.GetActiveView()); }

// The null check matters, because SetViewToolingPage takes a null page as a request to refresh the
// page already served.
void ServeThePage(CMainFrame& frame)
{
    if (g_hooks.page)
        SetViewToolingPage(frame, g_hooks.page);
}

// Null for an empty slot and also for a window that lacks the interface.
template <class Interface>
Interface* ToolWindow(CMainFrame& frame, FrameToolWindow slot)
{
    return dynamic_cast<Interface*>(frame.GetToolWindow(slot));
}

void ShowToolWindow(CMainFrame& frame, FrameToolWindow slot, bool show)
{
    if (CWnd* window = frame.GetToolWindow(slot); window && window->m_hWnd)
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void PlaceOverFrame(CMainFrame& frame, FrameToolWindow slot)
{
    CWnd* dialog = frame.GetToolWindow(slot);
    if (!dialog || !dialog->m_hWnd || !frame.m_hWnd)
        return;
    RECT frameRect{}, dialogRect{};
    frame.GetWindowRect(&frameRect);
    dialog->GetWindowRect(&dialogRect);
    const POINT at =
        CentredOver(frameRect, {dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top}, ScreenArea());
    // Only the position changes: SWP_NOSIZE makes the two zeros for width and height count for
    // nothing.
    dialog->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Taken from the page in BeginControlEditMode and put back in EndControlEditMode.
std::array<int32_t, 3> g_savedSwitches{};

void SetPreference(const wchar_t* name, int32_t value)
{
    if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance())
        p->SetValue(kProjectionChapter, name, CorvanCore::PreferenceValue(value));
}

} // namespace

void InstallHooks(const Hooks& hooks) { g_hooks = hooks; }
const Hooks& GetHooks() { return g_hooks; }

// Rounds to the nearest unit, halves away from zero. If a millimetre were 100 units, 1.256 mm
// would be 125.6 and give 126, where a bare cast would give 125.
int32_t LengthToInternal(double millimetres)
{
    return int32_t(std::lround(millimetres * StdBase::MInternalUnits::Get()));
}

// A tenth of a millimetre in internal units, the fraction cut off and not rounded.
int32_t SmallestGap() { return int32_t(StdBase::MInternalUnits::Get() / 10.0); }

// Zero, negative and other too small gaps are raised to SmallestGap; larger ones pass unchanged.
void SetMinimumGap(IToolingField& field, int32_t gap) { field.SetMinimumGap(gap < SmallestGap() ? SmallestGap() : gap); }

void SetPlaneMode(CMainFrame& frame, uint32_t flags)
{
    if (!g_hooks.modes)
        return;
    // kLeavePlaneMode is a value of its own and asks to stop. Any other value updates the mode's
    // state first and activates the mode afterwards.
    if (flags != kLeavePlaneMode) {
        g_hooks.modes->UpdatePlaneMode(flags);
        if (CorvanCore::IMouseManager* mice = Mice())
            mice->ActivateMode(kPlaneMode);
        if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
            view->Invalidate(FALSE);
        return;
    }
    // Leave does nothing when another mode is on top, but the pending state is cleared and the
    // cursor renewed either way.
    Leave(kPlaneMode);
    g_hooks.modes->ClearPlaneModePending();
    RenewCursor();
}

void SplitPlaneAt(CMainFrame&, const double (&point)[3], uint32_t flags)
{
    IPartingPlaneList* planes = g_hooks.planes;
    IPartingPlanesPage* page = g_hooks.page;
    if (!planes || !page)
        return;
    // Opened before the split, so that the split and the merge that may follow belong to one undo
    // step.
    CorvanCore::UndoableActionScope action(kSplitAction);
    PlanePiece piece;
    bool found = false;
    // The page's switch picks the way of splitting: 1 the surface, 2 the list. Any other value
    // leaves found false and ends below as unchanged.
    switch (page->GetSplitSwitch()) {
    case 1:
        found = planes->SplitSurface(point, page->GetScale() * StdBase::MInternalUnits::Get(),
                                     (flags & kSurfaceOptionFlag) != 0, piece);
        break;
    case 2:
        found = planes->SplitList(point, StdBase::MInternalUnits::GetInstance().GetConversionFactor() * page->GetScale(),
                                  piece);
        break;
    default:
        break;
    }
    // A click beside every line changes nothing: no undo step that restores nothing.
    if (!found) {
        action.EndUnchanged();
        return;
    }
    // The merge needs the split to be done. The piece kept afterwards is the one the split
    // reported, as the merge hands none back.
    if (flags & kMergeFlag)
        planes->MergeWithNeighbour();
    g_lastPiece = piece;
}

PlanePiece LastSplitPiece() { return g_lastPiece; }

// The primary monitor, whose corner is 0, 0; dialogs placed with this rectangle end up on that
// monitor.
RECT ScreenArea()
{
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

namespace {

// One axis: the span [from, from + size) pulled inside [low, high), its start first.
LONG InsideScreen(LONG from, LONG size, LONG low, LONG high)
{
    // With low 0, high 1000 and size 300, a start of 900 becomes 700 and one of -50 becomes 0.
    // With size 1200, high - size is -200 and max brings the start back to 0, so the far end is
    // what runs off.
    return std::max(low, std::min(from, high - size));
}

} // namespace

POINT CentredOver(const RECT& owner, SIZE dialog, const RECT& screen)
{
    // An owner from 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200. A dialog
    // wider than its owner gets a negative offset and hangs over on both sides.
    const LONG x = owner.left + (owner.right - owner.left - dialog.cx) / 2;
    const LONG y = owner.top + (owner.bottom - owner.top - dialog.cy) / 2;
    return {InsideScreen(x, dialog.cx, screen.left, screen.right),
            InsideScreen(y, dialog.cy, screen.top, screen.bottom)};
}

POINT FitStoredPosition(POINT stored, const RECT& frame, SIZE dialog, const RECT& screen)
{
    // A position never stored, or one the frame has since left, would put the dialog at the
    // screen's corner or away from the program: that axis goes to the frame's middle.
    const POINT centred = CentredOver(frame, dialog, screen);
    // Each axis is judged alone. With a frame from 100 to 900 and a dialog 200 wide, a stored x of
    // 750 would end at 950, so x becomes 100 + (800 - 200) / 2 = 400, while a y that fits is kept.
    POINT at = stored;
    if (at.x < frame.left || at.x + dialog.cx > frame.right)
        at.x = centred.x;
    if (at.y < frame.top || at.y + dialog.cy > frame.bottom)
        at.y = centred.y;
    // The frame itself may reach beyond the screen, so a stored position inside the frame still
    // has to be pulled in.
    return {InsideScreen(at.x, dialog.cx, screen.left, screen.right),
            InsideScreen(at.y, dialog.cy, screen.top, screen.bottom)};
}

void ShowAutomaticProjectionDialog(CMainFrame& frame)
{
    CWnd* dialog = frame.GetToolWindow(FrameToolWindow::AutomaticProjection);
    if (!dialog || !dialog->m_hWnd)
        return;
    // Without a frame window this rectangle stays all zero and no dialog with a size fits it. The
    // centre, 0 + (0 - width) / 2, is negative and is pulled to 0, the screen's corner.
    RECT frameRect{}, dialogRect{};
    if (frame.m_hWnd)
        frame.GetWindowRect(&frameRect);
    dialog->GetWindowRect(&dialogRect);
    // NamePlaneCount writes these two values. The default of 0, 0 is judged like any stored
    // position.
    const POINT stored{CorvanCore::GetPreference<int32_t>(kProjectionChapter, L"x", 0),
                       CorvanCore::GetPreference<int32_t>(kProjectionChapter, L"y", 0)};
    const POINT at = FitStoredPosition(
        stored, frameRect, {dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top}, ScreenArea());
    // Moved and filled before it is shown, so it does not appear at its old place with old values.
    dialog->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (auto* filled = dynamic_cast<IAutomaticProjectionWindow*>(dialog))
        filled->FillFromField();
    dialog->ShowWindow(SW_SHOW);
    ViewFit::RefreshAllViewOverlays();
}

// Besides showing the count as the page's name text, such as "# 3", this leaves the kind mode and
// stores the projection dialog's position for the next ShowAutomaticProjectionDialog. The position
// is stored even without a page or a plane list.
void NamePlaneCount(CMainFrame& frame)
{
    Leave(kKindMode);
    if (g_hooks.page && g_hooks.planes) {
        CString name;
        name.Format(L"# %d", int(g_hooks.planes->GetCount()));
        g_hooks.page->ShowNameText(static_cast<LPCWSTR>(name));
    }
    if (CWnd* dialog = frame.GetToolWindow(FrameToolWindow::AutomaticProjection); dialog && dialog->m_hWnd) {
        RECT at{};
        dialog->GetWindowRect(&at);
        SetPreference(L"x", at.left);
        SetPreference(L"y", at.top);
    }
}

void SetViewToolingPage(CMainFrame& frame, IPartingPlanesPage* page)
{
    IToolingView* view = ToolingView(frame);
    if (!view)
        return;
    // A page is handed to the view to be served. With null the view keeps the page it has, which
    // only refreshes the current plane's values.
    if (page)
        view->ServePage(page);
    else if (IPartingPlanesPage* served = view->GetServedPage())
        served->RefreshCurrentPlaneValues();
    RefreshView(frame);
}

void LeavePlaneModes()
{
    // At most one mode is on top, so the first match ends the work. Without the return, a mode
    // uncovered by the pop could be taken off as well.
    for (int mode : {kPlaneMode, kSweepMode, kInformationMode})
        if (OnTop(mode)) {
            Leave(mode);
            RenewCursor();
            return;
        }
}

// Gives the view its page and the mode its plane but activates nothing; SetPlaneMode does that.
void PreparePlaneMode(CMainFrame& frame, IPartingPlanesPage* page, int32_t plane)
{
    if (!page || !ToolingView(frame))
        return;
    SetViewToolingPage(frame, page);
    if (g_hooks.modes)
        g_hooks.modes->PreparePlaneMode(plane);
}

void BeginControlEditMode(CMainFrame& frame)
{
    IPartingPlanesPage* page = g_hooks.page;
    if (!page)
        return;
    g_savedSwitches = page->GetInteractionSwitches();
    page->SetInteractionSwitches({0, 0, 0});
    page->ShowValues();
    ServeThePage(frame);
    if (OnTop(kControlEditMode)) {
        Leave(kControlEditMode);
        return;
    }
    auto* dialog = ToolWindow<IHorizontalPlanesDialog>(frame, FrameToolWindow::PartingPlanesHorizontal);
    // The mode starts only while the horizontal planes dialog is editing. Its sub kind is set
    // before it is activated, so it starts with the right one.
    if (dialog && dialog->IsEditing()) {
        if (CorvanCore::IMouseManager* mice = Mice())
            mice->SetModeSubKind(kControlEditMode, 2);
        Activate(kControlEditMode);
    }
}

void EndControlEditMode(CMainFrame& frame)
{
    // The page's switches and the dialog's editing state are reset below even when the mode is no
    // longer on top.
    if (OnTop(kControlEditMode)) {
        Leave(kControlEditMode);
        RenewCursor();
    }
    if (IPartingPlanesPage* page = g_hooks.page) {
        page->SetInteractionSwitches(g_savedSwitches);
        page->ShowValues();
        ServeThePage(frame);
    }
    if (auto* dialog = ToolWindow<IHorizontalPlanesDialog>(frame, FrameToolWindow::PartingPlanesHorizontal))
        dialog->ClearEditing();
}

void SetPlaneValue(CMainFrame& frame, int32_t length)
{
    // The length is in internal units: the plane takes it as it is, while the dialog gets it
    // converted.
    if (g_hooks.planes)
        g_hooks.planes->SetCurrentPlaneValue(double(length));
    ShowLengthInHorizontalDialog(frame, length);
}

void ShowLengthInHorizontalDialog(CMainFrame& frame, int32_t length)
{
    // Back to millimetres, the reverse of LengthToInternal but without rounding.
    if (auto* dialog = ToolWindow<IHorizontalPlanesDialog>(frame, FrameToolWindow::PartingPlanesHorizontal))
        dialog->ShowLength(double(length) / StdBase::MInternalUnits::Get());
}

void PlaceHorizontalPlanesDialog(CMainFrame& frame, int32_t length)
{
    auto* dialog = ToolWindow<IHorizontalPlanesDialog>(frame, FrameToolWindow::PartingPlanesHorizontal);
    if (!dialog)
        return;
    ShowLengthInHorizontalDialog(frame, length);
    // Must follow the line above, or the dialog would keep the value it showed before.
    dialog->KeepShownValue();
    PlaceOverFrame(frame, FrameToolWindow::PartingPlanesHorizontal);
    ShowToolWindow(frame, FrameToolWindow::PartingPlanesHorizontal, true);
}

void PlaceProjectionAngleDialog(CMainFrame& frame)
{
    auto* dialog = ToolWindow<IProjectionAngleDialog>(frame, FrameToolWindow::PartingPlanesProjectionAngle);
    if (!dialog)
        return;
    PlaceOverFrame(frame, FrameToolWindow::PartingPlanesProjectionAngle);
    if (g_hooks.planes)
        dialog->SetPlaneValues(g_hooks.planes->GetCurrentPlaneValues());
    ShowToolWindow(frame, FrameToolWindow::PartingPlanesProjectionAngle, true);
    Leave(kPlaneMode);
    if (g_hooks.modes) {
        // The reference is set and drawn before the sweep values are. Those are read from the
        // dialog only now, after it has received the current plane's values.
        g_hooks.modes->SetSweepReference();
        ViewFit::RedrawAllViews();
        g_hooks.modes->SetSweepValues(dialog->GetValues());
        ViewFit::RedrawAllViews();
    }
    RefreshView(frame);
}

void CloseProjectionAngleDialog(CMainFrame& frame, const std::array<double, 2>& values, bool cancelled)
{
    ShowToolWindow(frame, FrameToolWindow::PartingPlanesProjectionAngle, false);
    // The page is enabled on both ways out, and before any values are applied to it.
    if (g_hooks.page)
        g_hooks.page->Enable(true);
    if (!cancelled) {
        if (g_hooks.page)
            g_hooks.page->ApplyProjectionValues(values[0], values[1]);
        return;
    }
    if (!g_hooks.modes)
        return;
    // Cancelling gives the page no values; it only has the view painted again where the sweep was
    // drawn.
    const RECT swept = g_hooks.modes->GetSweepRect();
    if (CView* view = ActiveView(frame))
        view->InvalidateRect(&swept, FALSE);
    RefreshView(frame);
}

void ApplyHorizontalDialogValue(CMainFrame& frame, double length, bool unchanged)
{
    // Looked up before the window is hidden and still needed afterwards, for the option that goes
    // with the move.
    auto* dialog = ToolWindow<IHorizontalPlanesDialog>(frame, FrameToolWindow::PartingPlanesHorizontal);
    ShowToolWindow(frame, FrameToolWindow::PartingPlanesHorizontal, false);
    IPartingPlanesPage* page = g_hooks.page;
    if (!page)
        return;
    page->Enable(true);
    // An unchanged value moves nothing, so closing the dialog untouched cannot shift a plane by
    // the rounding of the shown number.
    if (unchanged) {
        page->ShowCurrentPlaneValue();
    } else if (IPartingPlaneList* planes = g_hooks.planes) {
        const bool option = dialog && dialog->GetOption();
        // Kind 1 moves the current plane and then fills the normals, kind 2 moves the selected
        // pair, and any other kind leaves the planes alone. The length is passed on without a
        // conversion here.
        switch (page->GetEditKind()) {
        case 1:
            planes->MoveCurrentPlane(length, option);
            planes->FillNormals();
            break;
        case 2:
            planes->MoveSelectedPair(length, option);
            break;
        default:
            break;
        }
    }
    page->Refresh();
    page->ShowCurrentPlaneValue();
    ServeThePage(frame);
}

void ShowCurrentPlaneValue()
{
    if (g_hooks.page)
        g_hooks.page->ShowCurrentPlaneValue();
}

void SelectPlane(CMainFrame& frame, int32_t plane)
{
    IPartingPlanesPage* page = g_hooks.page;
    IPartingPlaneList* planes = g_hooks.planes;
    // SelectPlane stands last in the condition, so the selection changes only when both hooks are
    // there, and a refusal leaves the page untouched.
    if (!page || !planes || !planes->SelectPlane(plane))
        return;
    // The number comes from the list, which now holds the selection, and not from the argument.
    page->StoreCurrentPlane(planes->GetCurrentNumber());
    page->RefreshList();
    page->RefreshCurrentPlaneValues();
    page->ShowCurrentPlaneValue();
    ServeThePage(frame);
}

void ToggleInformationMode()
{
    if (OnTop(kInformationMode)) {
        Leave(kInformationMode);
        return;
    }
    // The target is set before the mode is activated, so it is there when the mode starts.
    if (g_hooks.modes)
        g_hooks.modes->SetInformationTarget();
    Activate(kInformationMode);
}

void ToggleKindMode(int32_t kind, int32_t value)
{
    // Only the kind decides: asking for kind 1 while kind 1 is on top leaves the mode, even with
    // another value, while asking for kind 2 switches it over.
    if (OnTop(kKindMode) && g_hooks.modes && g_hooks.modes->GetKindModeKind() == kind) {
        Leave(kKindMode);
        return;
    }
    if (g_hooks.modes)
        g_hooks.modes->SetKindMode(kind, value);
    Activate(kKindMode);
}

void StartPlaneSweep(CMainFrame& frame)
{
    auto* dialog = ToolWindow<IProjectionAngleDialog>(frame, FrameToolWindow::PartingPlanesProjectionAngle);
    // All conditions are tested before any state changes, so a refused start leaves no sweep
    // reference or pending mark behind.
    if (OnTop(kSweepMode) || !dialog || !dialog->GetFlag() || !ActiveView(frame) || !g_hooks.modes)
        return;
    g_hooks.modes->SetSweepReference();
    g_hooks.modes->SetSweepPending();
    ViewFit::RedrawAllViews();
    Activate(kSweepMode);
    RefreshView(frame);
}

void SetSweepValues(CMainFrame& frame, const std::array<double, 3>& values, bool target)
{
    // target gives the direction: false writes the values into the dialog, true into the sweep,
    // which is then marked pending and drawn.
    if (!target) {
        if (auto* dialog = ToolWindow<IProjectionAngleDialog>(frame, FrameToolWindow::PartingPlanesProjectionAngle))
            dialog->SetValues(values);
        return;
    }
    if (!g_hooks.modes)
        return;
    g_hooks.modes->SetSweepValues(values);
    g_hooks.modes->SetSweepPending();
    ViewFit::RedrawAllViews();
    RefreshView(frame);
}

namespace {
bool ViewModeWithSubMode(std::initializer_list<int> subModes)
{
    // A view mode covered by another mode does not count, whatever its sub mode.
    if (!OnTop(kViewMode))
        return false;
    const int current = Mice()->GetActiveModeSubKind();
    return std::find(subModes.begin(), subModes.end(), current) != subModes.end();
}
} // namespace

void ToggleMode0(int subMode)
{
    // Only the same sub mode toggles off. With another one on top, the sub kind is changed and the
    // mode activated again.
    if (ViewModeWithSubMode({subMode})) {
        Leave(kViewMode);
        return;
    }
    if (CorvanCore::IMouseManager* mice = Mice()) {
        mice->SetModeSubKind(kViewMode, subMode);
        mice->ActivateMode(kViewMode);
    }
}

void LeaveMode0SubModes()
{
    // A view mode in a sub mode other than these two stays on.
    if (ViewModeWithSubMode({kDraftSubModes[0], kDraftSubModes[1]}))
        Leave(kViewMode);
}

void FinishMode28(bool leave)
{
    if (!OnTop(kPointsMode))
        return;
    // The points are finished while their mode is still on top; with leave false the mode stays
    // there for more.
    if (g_hooks.modes)
        g_hooks.modes->FinishPoints();
    ViewFit::RefreshAllViewOverlays();
    if (leave)
        Leave(kPointsMode);
}

// Drawn before the call returns, not when the message loop comes round to it.
void RedrawActiveViewNow(CMainFrame& frame)
{
    if (CView* view = ActiveView(frame)) {
        // Invalidate only marks the area; UpdateWindow then paints what is marked, so the order
        // matters.
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
}

} // namespace ToolingPages
