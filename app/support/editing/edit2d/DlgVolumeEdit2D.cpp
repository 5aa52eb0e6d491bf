/*
 * Runs the modeless window in which the outlines of a volume support surface are drawn, checked
 * and stored, together with its small modal settings dialog. Refresh pulls the current surface
 * into the view, the buttons arriving in OnCommand drive the view's modes, and Apply pushes the
 * outlines back as one undoable step. Edits live in the view's volume mode until then, so paths
 * that could lose them first ask whether it is modified. The m_support pointer is a cache that
 * FindSupport renews, and m_view is null before OnInitDialog and after OnDestroy, which is why
 * most methods test it.
 */
#include "support/editing/edit2d/DlgVolumeEdit2D.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "platform/win/controls/CommCtrl.h"
#include "support/editing/edit2d/Edit2DWindows.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "ui/controlkit/controls/SmallControls.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// The largest circle minimum the settings take.
constexpr int kMostCircleMinimum = 10000;
// Non-owning pointer to the dialog constructed last; the owner is whoever holds the result of
// MakeVolumeEdit2DWindow.
CDlgVolumeEdit2D* g_volumeInstance = nullptr;

} // namespace

// Carries the settings between members and controls in both directions. In MFC a failed DDX or DDV
// call throws, so the two numbers go through locals and reach their members only after both have
// passed.
void CDlgVolumeEdit2DParms::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    ExchangeCheckBox(dx, m_hWnd, kAskForApply, askForApply);
    ExchangeCheckBox(dx, m_hWnd, kCheckIntersection, checkIntersection);
    ExchangeCheckBox(dx, m_hWnd, kShowPoints, showPoints);
    ExchangeCheckBox(dx, m_hWnd, kShowPointsOperation, showPointsOperation);
    int minimum = circleMinPoint;
    float tolerance = circleTolerance;
    DDX_Text(dx, int(kCircleMinPoint), minimum);
    // A range check must directly follow the DDX call of its own field, because MFC puts the focus
    // back on the control exchanged last. Three is the fewest points that can form a polygon, so 2
    // is refused and 3 accepted.
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxInt(dx, minimum, 3, kMostCircleMinimum);
    DDX_Text(dx, int(kCircleTolerance), tolerance);
    // A tolerance of nothing would ask for circles of endless segments.
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxFloat(dx, tolerance, 0.0001f, 100000.0f);
    circleMinPoint = minimum;
    circleTolerance = tolerance;
    if (!dx->m_bSaveAndValidate)
        DDX_Text(dx, int(kUnitName), unitName);
}

BEGIN_MESSAGE_MAP(CDlgVolumeEdit2D, CDialogCorvan)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgVolumeEdit2D::CDlgVolumeEdit2D(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    // The settings are read before any control exists, so that the first UpdateData(FALSE) in
    // OnInitDialog already shows them.
    autoZoom = Edit2DSetting(L"AutoZoomEdit2D", false);
    autoUnzoom = Edit2DSetting(L"AutoUnzoomEdit2D", false);
    showAll = Edit2DSetting(L"ShowAllEdit2D", false);
    askForApply = Edit2DSetting(L"AskForApply", true);
    checkIntersection = Edit2DSetting(L"CheckIntersectionOnApply", true);
    showPoints = Edit2DSetting(L"ShowPoints", false);
    showPointsOperation = Edit2DSetting(L"ShowPointsOperation", true);
    circleMinPoint = Edit2DIntSetting(L"CircleMinPoint", 6);
    // Without such a preference the member keeps the value it was initialised with.
    if (auto* tolerance = PreferenceDual<float>(Edit2DSettingsChapter(), L"CircleTolerance"))
        circleTolerance = tolerance->GetCurrent();
    m_fromAbove = Edit2DSetting(L"SupportViewOrientation2D", true);
    g_volumeInstance = this;
}

CDlgVolumeEdit2D::~CDlgVolumeEdit2D()
{
    // Clears the pointer only if it still names this object; a dialog constructed later stays
    // registered when an earlier one goes away.
    if (g_volumeInstance == this)
        g_volumeInstance = nullptr;
}

CDlgVolumeEdit2D* CDlgVolumeEdit2D::Instance()
{
    return g_volumeInstance;
}

// Turns a tolerance typed in the user's unit into whole internal units, by way of millimetres.
// With millimetres as the user's unit and, say, 1000 internal units to one, 0.5 becomes 500; a
// remaining fraction is cut off. The clamp comes before the cast because converting a double
// outside the int32_t range is undefined.
int32_t CDlgVolumeEdit2D::ToleranceInSupportUnits(float userValue)
{
    const double mm = MUserUnit::GetInstance().ConvertFromUIToMm(double(userValue));
    const double units = mm * double(int32_t(StdBase::MInternalUnits::Get()));
    return int32_t(std::clamp(units, 0.0, 2147483647.0));
}

// Looks the support up anew and caches it. Methods that read m_support directly, such as
// IsVolumeSurface, see the result of the latest call.
MSupport* CDlgVolumeEdit2D::FindSupport()
{
    m_support = FindEditedSupport();
    return m_support;
}

bool CDlgVolumeEdit2D::IsVolumeSurface() const
{
    const MSupportSurface* surface = m_support ? m_support->currentSurface : nullptr;
    return surface && surface->GetTypeClass() == SUPPORT_CLASS_VOLUME;
}

// Runs at the end of each UpdateData(FALSE) through DoDataExchange, so a refresh of the controls
// also brings the enabled state in line with the current surface. The zoom, option and settings
// controls are left alone, since they do not depend on the surface type.
void CDlgVolumeEdit2D::EnableEditing()
{
    const bool editable = IsVolumeSurface();
    for (const UINT id : kToolButtons)
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), editable);
    for (const UINT id : {kDeselect, kDelete, kApply, kCheck})
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), editable);
}

BOOL CDlgVolumeEdit2D::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kEdit2DIcon)))
        SetIcon(icon, FALSE);
    std::vector<Edit2DButton> buttons = Edit2DViewButtons();
    const UINT tips[] = {41321, 41316, 41315, 41322, 41323, 41324, 41325, 41326};
    // Their pictures in the tool strip: outline, circle, rectangle, then the vertex and
    // outline tools.
    const int cells[] = {16, 8, 7, 17, 18, 19, 20, 21};
    // The arrays run in parallel: entry k of kToolButtons takes cells[k] and tips[k]. A tool added
    // to kToolButtons needs an entry at the same position in both, or this loop reads past their
    // ends.
    for (size_t k = 0; k < std::size(kToolButtons); ++k)
        buttons.push_back({kToolButtons[k], kEdit2DToolStrip, cells[k], tips[k]});
    buttons.insert(buttons.end(), {{2989, kEdit2DToolStrip, 15, 41306}, {2990, kEdit2DToolStrip, 22, 41307}});
    m_buttons = MakeEdit2DButtons(*this, buttons);
    // The dialog template creates the control, so the view object is found through its handle. The
    // cast gives null if the control is missing or of another class, and the dialog then works
    // without a view.
    m_view = dynamic_cast<CItemView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, int(kView))));
    if (m_view) {
        m_view->SetSupport(FindSupport());
        LayoutControls();
        // The view takes the opposite flag: true here means seen from below.
        m_view->SetOrientation(!m_fromAbove);
        m_view->SetDrawActiveContent(false);
        PassSettingsToView();
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVolumeEdit2D::OnDestroy()
{
    // WM_DESTROY reaches the dialog before its child windows are destroyed, so the pointer is
    // dropped while the view still exists and later calls find null.
    m_view = nullptr;
    CDialogCorvan::OnDestroy();
}

void CDlgVolumeEdit2D::PassSettingsToView()
{
    if (!m_view)
        return;
    m_view->SetVolumePointDisplay(showPoints, showPointsOperation);
    m_view->SetCircleRecognition(circleMinPoint, ToleranceInSupportUnits(circleTolerance));
}

// Brings the dialog and view up to date with the current surface. Loading the contours replaces
// what the volume mode holds, so a caller that must keep unapplied edits passes false for
// loadContours.
void CDlgVolumeEdit2D::Refresh(bool loadContours, bool zoom)
{
    MSupport* support = FindSupport();
    if (!support || !m_view)
        return;
    MSupportSurface* surface = support->currentSurface;
    // With no current surface only the count text is blanked; the view and the surface number stay
    // as they were.
    if (!surface) {
        m_surfacesText = L" ";
        if (m_hWnd)
            UpdateData(FALSE);
        return;
    }
    // The index counts from 0 and the dialog from 1, so index 0 shows as 1.
    surfaceNumber = surface->index + 1;
    m_surfacesText = SupportSurfacesCountText(support->SurfaceCount());
    m_view->ResetModes();
    m_view->SetSupport(support);
    if (zoom) {
        // A view without a valid projection is fitted to the whole support first, even when
        // autoZoom then narrows it to the surface. With both options off and a valid projection,
        // the person's own zoom is kept although zoom is true.
        if (autoUnzoom || !m_view->GetViewPoint().IsProjectionValid())
            m_view->ZoomToSupport();
        if (autoZoom)
            m_view->ZoomToActiveSurface(false);
    }
    m_view->SetVolumePointDisplay(showPoints, showPointsOperation);
    if (loadContours) {
        // The recognition limits are set before the contours are loaded, so that the load works
        // with the current settings.
        m_view->SetCircleRecognition(circleMinPoint, ToleranceInSupportUnits(circleTolerance));
        m_view->LoadVolumeContours();
    }
    m_view->SetShowAll(showAll);
    m_view->SetDrawActiveContent(false);
    m_view->RequestRedraw();
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDlgVolumeEdit2D::SetOrientation(bool fromAbove)
{
    // Without a support the new direction is not remembered either, so the same call takes effect
    // once there is one.
    if (!FindSupport() || fromAbove == m_fromAbove)
        return;
    // Recorded before the view is tested: a dialog that has no view yet picks the direction up in
    // OnInitDialog.
    m_fromAbove = fromAbove;
    if (!m_view)
        return;
    m_view->SetSupport(m_support);
    LayoutControls();
    m_view->SetOrientation(!fromAbove);
    m_view->DiscardPendingLines();
    // Outlines lie in model units, so turning the view keeps them: unapplied edits are not
    // thrown away by reloading the surface's.
    const MMouse2DVolume* volume = m_view->GetVolumeMode();
    Refresh(!volume || !volume->IsModified(), true);
}

void CDlgVolumeEdit2D::RefreshAfterRedo()
{
    if (!m_view)
        return;
    m_view->SetSupport(FindSupport());
    m_view->ResetModes();
    m_view->ZoomToSupport();
}

void CDlgVolumeEdit2D::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    ExchangeCheckBox(dx, m_hWnd, kAutoZoom, autoZoom);
    ExchangeCheckBox(dx, m_hWnd, kAutoUnzoom, autoUnzoom);
    ExchangeCheckBox(dx, m_hWnd, kShowAll, showAll);
    DDX_Text(dx, int(kSurfaceNumber), surfaceNumber);
    // The count text and the enabled state only flow towards the window; nothing is read back from
    // them.
    if (!dx->m_bSaveAndValidate) {
        DDX_Text(dx, int(kSurfacesText), m_surfacesText);
        EnableEditing();
    }
}

void CDlgVolumeEdit2D::FocusView()
{
    if (m_view)
        m_view->SetFocus();
}

// Runs the two outline checks in turn and stops at the first failure with the caller's message for
// it. The preview is cleared before each check so that marks from an earlier one do not remain. It
// also returns false when there is no volume mode.
bool CDlgVolumeEdit2D::RunBorderChecks(UINT crossingMessage, UINT borderMessage)
{
    MMouse2DVolume* volume = m_view ? m_view->GetVolumeMode() : nullptr;
    if (!volume)
        return false;
    volume->ClearPreview();
    if (!volume->CheckOutlinesDisjoint()) {
        AfxMessageBox(crossingMessage, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    volume->ClearPreview();
    if (!volume->CheckOutlinesInsideBorder()) {
        AfxMessageBox(borderMessage, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CDlgVolumeEdit2D::StoreOutlines()
{
    // The scope opens before the outlines are stored, so the change falls inside one undo step.
    // End receives false when there was no view or nothing was stored.
    CorvanCore::UndoableActionScope step(kStoreKind);
    const bool stored = m_view && m_view->StoreVolumeContours();
    FocusView();
    step.End(stored);
}

// Stores the outlines if they pass the checks, and returns false without storing when a check
// fails or no volume surface is current. The checkIntersection option switches off only the border
// checks; the containment check runs regardless.
bool CDlgVolumeEdit2D::Apply()
{
    MMouse2DVolume* volume = m_view ? m_view->GetVolumeMode() : nullptr;
    // An emptied view (support editing started over) holds no surface's outlines to store.
    if (!volume || !m_view->GetSupport() || !FindSupport() || !IsVolumeSurface())
        return false;
    if (checkIntersection && !RunBorderChecks(kCrossing, kCrossingBorder))
        return false;
    if (!volume->CheckOutlinesContained()) {
        AfxMessageBox(kOutside, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    StoreOutlines();
    return true;
}

// Returns true when the caller may go on: nothing was modified, the person answered No, or Yes led
// to a store. Cancel and a failed border check return false. The askForApply option is not looked
// at here, so callers test it first.
bool CDlgVolumeEdit2D::AskApply()
{
    MMouse2DVolume* volume = m_view ? m_view->GetVolumeMode() : nullptr;
    if (!volume || !volume->IsModified())
        return true;
    const int answer = AfxMessageBox(kAskApply, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    if (checkIntersection && !RunBorderChecks(kCrossing, kCrossingBorder))
        return false;
    StoreOutlines();
    return true;
}

// Returns true if nothing stands in the way of the step: asking is switched off, the window is
// hidden, no outline is modified, or the answer is No. Yes applies the outlines and still returns
// false, as Cancel does, so the step is not carried out on top of the fresh store.
bool CDlgVolumeEdit2D::AskBeforeStep()
{
    MMouse2DVolume* volume = m_view ? m_view->GetVolumeMode() : nullptr;
    if (!askForApply || !m_hWnd || !IsWindowVisible() || !volume || !volume->IsModified())
        return true;
    const int answer = AfxMessageBox(kAskApply, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return true;
    if (answer == IDYES)
        Apply();
    return false;
}

void CDlgVolumeEdit2D::ResetEditor()
{
    surfaceNumber = 0;
    // Cleared before UpdateData(FALSE), whose EnableEditing then finds no volume surface and
    // disables the tools.
    m_support = nullptr;
    if (m_view)
        EmptyEdit2DView(*m_view);
    if (m_hWnd)
        UpdateData(FALSE);
}

// Writes the values of the settings dialog only. The zoom and show-all options are written in
// OnCommand as they are clicked.
void CDlgVolumeEdit2D::SaveSettings()
{
    SetEdit2DSetting(L"AskForApply", askForApply);
    SetEdit2DSetting(L"CheckIntersectionOnApply", checkIntersection);
    SetEdit2DSetting(L"ShowPoints", showPoints);
    SetEdit2DSetting(L"ShowPointsOperation", showPointsOperation);
    SetEdit2DIntSetting(L"CircleMinPoint", circleMinPoint);
    // GetCurrent gives a reference, so the assignment changes the preference itself.
    if (auto* tolerance = PreferenceDual<float>(Edit2DSettingsChapter(), L"CircleTolerance"))
        tolerance->GetCurrent() = circleTolerance;
}

// The modal dialog edits its own copies, so leaving it with anything but OK changes neither this
// dialog nor the preferences. After OK the values are saved and handed to the view.
void CDlgVolumeEdit2D::RunSettings()
{
    CDlgVolumeEdit2DParms parms(this);
    parms.askForApply = askForApply;
    parms.checkIntersection = checkIntersection;
    parms.showPoints = showPoints;
    parms.showPointsOperation = showPointsOperation;
    parms.circleMinPoint = circleMinPoint;
    parms.circleTolerance = circleTolerance;
    const MUserUnit& unit = MUserUnit::GetInstance();
    std::wstring name = unit.GetAbbreviation();
    // A unit without an abbreviation still gets a label: in for inches, mm for anything else.
    if (name.empty())
        name = unit.GetUnit() == MUserUnit::UNIT_INCH ? L"in" : L"mm";
    parms.unitName = name.c_str();
    if (parms.DoModal() != IDOK)
        return;
    askForApply = parms.askForApply;
    checkIntersection = parms.checkIntersection;
    showPoints = parms.showPoints;
    showPointsOperation = parms.showPointsOperation;
    circleMinPoint = parms.circleMinPoint;
    circleTolerance = parms.circleTolerance;
    SaveSettings();
    PassSettingsToView();
}

// WM_COMMAND packs the control id into the low word and the notification code into the high word.
// Notifications other than a click, such as text changes in the number field, go to the base
// class.
BOOL CDlgVolumeEdit2D::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = UINT(wParam & 0xFFFF);
    const UINT code = UINT((wParam >> 16) & 0xFFFF);
    if (code != BN_CLICKED)
        return CDialogCorvan::OnCommand(wParam, lParam);
    for (size_t i = 0; i < std::size(kToolButtons); ++i)
        if (kToolButtons[i] == id) {
            if (!m_view)
                return TRUE;
            // Kinds up to 2 start from reset modes; higher kinds are selected without a reset.
            if (kToolKinds[i] <= 2)
                m_view->ResetModes();
            m_view->SelectVolumeTool(kToolKinds[i]);
            FocusView();
            return TRUE;
        }
    switch (id) {
    case kDeselect:
        if (m_view)
            m_view->DeselectVolumeOutline();
        FocusView();
        return TRUE;
    case kDelete:
        if (m_view)
            m_view->DeleteVolumeSelection();
        FocusView();
        return TRUE;
    case kZoomWindow:
    case kFit:
    case kZoomIn:
    case kZoomOut:
        if (!m_view)
            return TRUE;
        // A running mode is ended before the zoom, whichever of the four buttons was pressed.
        m_view->ResetModes();
        if (id == kZoomWindow) {
            m_view->ActivateZoomWindow();
        } else if (id == kFit) {
            m_view->ZoomToSupport();
        } else {
            m_view->DiscardPendingLines();
            // The factors are reciprocal, 0.8 × 1.25 = 1, so one step in followed by one step out
            // restores the scale.
            m_view->ZoomBy(id == kZoomIn ? 0.8 : 1.25);
        }
        FocusView();
        return TRUE;
    case kAutoZoom:
    case kAutoUnzoom:
        // Reads both boxes first, then the other option is cleared in the members, and the closing
        // UpdateData(FALSE) unticks its box. If the click removed a tick, both end up false and
        // the zoom is left as it is.
        UpdateData(TRUE);
        // Never both: the one clicked switches the other off.
        if (id == kAutoZoom)
            autoUnzoom = false;
        else
            autoZoom = false;
        SetEdit2DSetting(L"AutoZoomEdit2D", autoZoom);
        SetEdit2DSetting(L"AutoUnzoomEdit2D", autoUnzoom);
        if (m_view && autoZoom) {
            m_view->DiscardPendingLines();
            m_view->ZoomToActiveSurface(false);
        } else if (m_view && autoUnzoom) {
            m_view->DiscardPendingLines();
            m_view->ZoomToSupport();
        }
        UpdateData(FALSE);
        return TRUE;
    case kShowAll:
        if (m_view)
            m_view->DiscardPendingLines();
        UpdateData(TRUE);
        SetEdit2DSetting(L"ShowAllEdit2D", showAll);
        if (m_view) {
            m_view->SetShowAll(showAll);
            m_view->SetDrawActiveContent(false);
            m_view->RequestRedraw();
        }
        return TRUE;
    case kApply:
        Apply();
        return TRUE;
    // Only reports and stores nothing. The border is tested only if the outlines are disjoint, so
    // one message appears, naming the first problem or success.
    case kCheck: {
        MMouse2DVolume* volume = m_view ? m_view->GetVolumeMode() : nullptr;
        if (!volume)
            return TRUE;
        UINT message = kCheckPassed;
        if (!volume->CheckOutlinesDisjoint())
            message = kCheckCrossing;
        else if (!volume->CheckOutlinesInsideBorder())
            message = kCheckBorder;
        AfxMessageBox(message, MB_OK);
        return TRUE;
    }
    case kSettings:
        RunSettings();
        return TRUE;
    default:
        return CDialogCorvan::OnCommand(wParam, lParam);
    }
}

BOOL CDlgVolumeEdit2D::PreTranslateMessage(MSG* msg)
{
    // The frame is offered the key first; the dialog's own handling, such as Tab and Enter, runs
    // only if the frame did not take it.
    return OfferKeyToFrame(*this, m_view, msg) || CDialogCorvan::PreTranslateMessage(msg);
}

void CDlgVolumeEdit2D::OnOK()
{
    // Enter in the surface number checks it: the dialog stays open.
    if (::GetFocus() == ::GetDlgItem(m_hWnd, int(kSurfaceNumber))) {
        // Asked before the typed number is read, so Cancel leaves surfaceNumber unchanged.
        if (askForApply && !AskApply())
            return;
        const int previous = surfaceNumber;
        UpdateData(TRUE);
        const size_t count = FindSupport() ? m_support->SurfaceCount() : 0;
        // Valid numbers run from 1 to the surface count: with 5 surfaces, 0 and 6 bring the
        // previous number back. Testing for less than 1 first keeps a negative number from
        // becoming huge in the size_t cast. With no support the count is 0 and every number is
        // refused.
        if (surfaceNumber < 1 || size_t(surfaceNumber) > count)
            surfaceNumber = previous;
        else if (m_view) {
            m_view->ResetModes();
            m_view->DiscardPendingLines();
        }
        UpdateData(FALSE);
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDlgVolumeEdit2D::OnCancel()
{
    // Unapplied outlines are not dropped without a question.
    if (askForApply && !AskApply())
        return;
    // The window is modeless, so it is hidden instead of ended with EndDialog, and the object and
    // its view stay usable for the next showing.
    ShowWindow(SW_HIDE);
}

void CDlgVolumeEdit2D::OnSize(UINT type, int cx, int cy)
{
    CDialogCorvan::OnSize(type, cx, cy);
    // Size messages can arrive while the dialog is being created, before OnInitDialog has found
    // the view.
    if (!m_view)
        return;
    LayoutControls();
    m_view->SetOrientation(!m_fromAbove);
}

void CDlgVolumeEdit2D::LayoutControls()
{
    if (!m_view || !m_hWnd)
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    PlaceEdit2DView(*this, *m_view, 2987, kApply, client.bottom);
}

// Creates the dialog and hands ownership to the caller as a plain CWnd. The window parts are
// registered first because the template's controls are created inside Create, which also runs
// OnInitDialog before it returns.
std::unique_ptr<CWnd> MakeVolumeEdit2DWindow(CWnd* parent)
{
    RegisterEdit2DWindowParts();
    auto dialog = std::make_unique<CDlgVolumeEdit2D>(parent);
    dialog->Create(CDlgVolumeEdit2D::kTemplate, parent);
    return std::unique_ptr<CWnd>(std::move(dialog));
}
