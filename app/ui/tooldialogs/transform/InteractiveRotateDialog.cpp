/*
 * Runs the modeless dialog that turns the selected parts, either freely by three angles or around
 * the axis of a handle, and keeps the mouse mode in step with that choice. A rotation is always
 * worked out from placements recorded at its start, so the angles passed in are totals and not
 * increments. The start placements must therefore be recorded or replaced before a rotation is
 * applied, and a part without one is left alone. The dialog fields are the shared state: handlers
 * first read the controls into them, then act on them and write them back where needed. The
 * registration at the end connects the dialog to the tool services and to the view's command hook.
 */
#include "ui/tooldialogs/transform/InteractiveRotateDialog.h"

#include <cmath>
#include <utility>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/HandleAxisMode.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/selection/SelectMode.h"
#include "ui/view/CorvanView.h"

namespace {

CorvanCore::Database* AppDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Database* database = AppDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

// Without an application, database or active data set the list is simply empty, so callers need no
// null checks of their own.
std::vector<CorvanCore::Part*> SelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::DataSet* set = ActiveDataSet())
        CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    return parts;
}

MMouseManager* Mouse()
{
    return MMouseManager::GetInstance();
}

// Gives -1 when there is no manager or no mode on its stack, so a caller can compare the result
// directly with a mode number.
int TopMode()
{
    MMouseManager* mouse = Mouse();
    return mouse && mouse->HasModes() ? mouse->GetActiveModeIndex() : -1;
}

// Leaves a rotation mode on top.
void PopRotationMode()
{
    const int top = TopMode();
    if (top == CDlgInteractiveRotate::kFreeMode || top == CDlgInteractiveRotate::kAxisMode)
        Mouse()->PopMode(true);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgInteractiveRotate, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgInteractiveRotate::kSnapping, OnSnappingClicked)
ON_BN_CLICKED(CDlgInteractiveRotate::kIndividualCentre, OnIndividualCentreClicked)
ON_BN_CLICKED(CDlgInteractiveRotate::kHandleMode, OnHandleModeClicked)
ON_BN_CLICKED(CDlgInteractiveRotate::kStepUp, OnStepClicked)
ON_BN_CLICKED(CDlgInteractiveRotate::kStepDown, OnStepClicked)
END_MESSAGE_MAP()

CDlgInteractiveRotate::CDlgInteractiveRotate() : ModelessDialogSingleton(kTemplate, nullptr), m_picture(CTransparentImage::kWhite)
{
}

CDlgInteractiveRotate::~CDlgInteractiveRotate() = default;

// The selection is checked before any window is made, so a refused selection returns null and
// creates nothing. Null also comes back if the dialog cannot be created.
CDlgInteractiveRotate* CDlgInteractiveRotate::Open()
{
    std::vector<CorvanCore::IDataItem*> items;
    for (CorvanCore::Part* part : SelectedParts())
        items.push_back(part);
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractValidatorOverride(
        contract, CorvanCore::ContractValidatorNoBoundingBoxMeasurements().GetValidatorId(), true);
    CorvanCore::SetContractRequiresNoAssembly(contract, false);
    if (!CorvanCore::ValidateOperationContract(contract, items))
        return nullptr;
    CDlgInteractiveRotate* dialog = GetOrCreate(kTemplate);
    if (!dialog)
        return nullptr;
    // Each opening starts in free rotation. The field has to be written to the check box first,
    // because RefreshControls reads the controls back and an old tick would otherwise turn handle
    // mode on again.
    dialog->m_fields.aroundLine = false;
    dialog->UpdateData(false);
    dialog->RefreshControls();
    dialog->SwitchMouseMode();
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL CDlgInteractiveRotate::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kDropContainer)) {
        AddDropContainer(nullptr, kDropContainer, false, true, false);
        InitDropContainers();
    }
    // The stored settings must be in the fields before UpdateData writes them out. That exchange
    // also attaches the edit controls, which the read-only message below relies on.
    LoadSettings();
    UpdateData(false);
    RefreshControls();
    m_handleAngleEdit.SendMessage(EM_SETREADONLY, TRUE, 0);
    SetChangeableSize(true);
    return TRUE;
}

void CDlgInteractiveRotate::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const UINT angleIds[3] = {kAngleX, kAngleY, kAngleZ};
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, int(angleIds[i]), m_angleEdits[i]);
    DDX_Control(dx, kStep, m_stepEdit);
    DDX_Control(dx, kHandleAngle, m_handleAngleEdit);
    if (GetDlgItem(kPicture))
        DDX_Control(dx, kPicture, m_picture);
    // Each value is read into a copy first, so a refused edit keeps the previous value.
    for (int i = 0; i < 3; ++i)
        DDX(dx, int(angleIds[i]), m_fields.angles[i], 3);
    DDX(dx, kStep, m_fields.snapStep, 3);
    DDX(dx, kHandleAngle, m_fields.lineAngle, 3);
    // DDX_Check works with int, so the three flags pass through local copies. When writing to the
    // controls the copies come back unchanged; when reading, any nonzero state becomes true.
    int snapping = m_fields.snapping, individual = m_fields.individualCentre, handle = m_fields.aroundLine;
    DDX_Check(dx, kSnapping, snapping);
    DDX_Check(dx, kIndividualCentre, individual);
    DDX_Check(dx, kHandleMode, handle);
    m_fields.snapping = snapping != 0;
    m_fields.individualCentre = individual != 0;
    m_fields.aroundLine = handle != 0;
}

// Returns false without a window, so the fields keep their values when the dialog is not on screen
// yet or is already destroyed.
bool CDlgInteractiveRotate::UpdateData(bool saveAndValidate)
{
    return m_hWnd && CDialogCorvan::UpdateData(saveAndValidate ? TRUE : FALSE) != FALSE;
}

// On first use snapping and individual centres are off and the step is 45 degrees. The angles and
// the handle mode are not stored. The names must match those in SaveSettings.
void CDlgInteractiveRotate::LoadSettings()
{
    m_fields.snapping = CorvanCore::GetPreference<bool>(kChapter, L"enable_rotate_snapping", false);
    m_fields.individualCentre = CorvanCore::GetPreference<bool>(kChapter, L"use_individual_center", false);
    m_fields.snapStep = CorvanCore::GetPreference<double>(kChapter, L"rotate_step_size", 45.0);
}

void CDlgInteractiveRotate::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"enable_rotate_snapping", m_fields.snapping);
    preferences->SetValue(kChapter, L"use_individual_center", m_fields.individualCentre);
    preferences->SetValue(kChapter, L"rotate_step_size", m_fields.snapStep);
}

void CDlgInteractiveRotate::RefreshControls()
{
    if (!m_hWnd)
        return;
    // The handle check box decides which group is shown, so it is read first. Controls missing
    // from the template are skipped.
    UpdateData(true);
    const bool handle = m_fields.aroundLine;
    const auto show = [this](UINT id, bool visible) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    for (UINT id : {kHandleAngle, 6673u, 5919u})
        show(id, handle);
    for (UINT id : {kAngleX, 5916u, 6795u, kAngleY, 5920u, 6796u, kAngleZ, 5921u, 6797u, kIndividualCentre, 5917u})
        show(id, !handle);
    show(kStepUp, false);
    show(kStepDown, false);
}

// With nothing selected all three controls are disabled. One part allows snapping, and the step
// field too if snapping is on; the individual centre needs at least two parts.
void CDlgInteractiveRotate::UpdateInteractiveRotateControls()
{
    if (!m_hWnd)
        return;
    const uint32_t selected = CorvanCore::Database::CountActiveParts(true);
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    enable(kSnapping, selected > 0);
    enable(kStep, selected > 0 && m_fields.snapping);
    enable(kIndividualCentre, selected > 1);
}

void CDlgInteractiveRotate::SwitchMouseMode()
{
    MMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    // While the flag is set, ShowDialog ignores requests, so a mode that asks to hide or show the
    // dialog during the switch has no effect. The former value is put back at the end, so a nested
    // call does not clear the flag too early.
    const bool wasSwitching = std::exchange(m_switchingModes, true);
    if (!m_fields.aroundLine) {
        // The axis mode is reset only when it is not active yet, so calling this again does not
        // discard an axis already in use. If that mode is not registered, the current mode stays.
        mouse->ActivateMode(kFreeMode);
    } else if (MMOUSE* mode = mouse->FindMode(kAxisMode); mode && !mouse->IsModeActive(kAxisMode)) {
        if (auto* axis = dynamic_cast<IHandleAxisMode*>(mode))
            axis->Reset(true);
        mouse->ActivateMode(kAxisMode);
    }
    m_switchingModes = wasSwitching;
}

void CDlgInteractiveRotate::ShowDialog(bool shown)
{
    if (!m_hWnd || m_switchingModes || (IsWindowVisible() != FALSE) == shown)
        return;
    ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CDlgInteractiveRotate::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    // The angles belong to the moment of opening; step and check boxes are kept.
    UpdateData(true);
    for (double& angle : m_fields.angles)
        angle = 0.0;
    UpdateData(false);
    UpdateInteractiveRotateControls();
}

void CDlgInteractiveRotate::OnSnappingClicked()
{
    UpdateData(true);
    if (CWnd* step = GetDlgItem(kStep))
        step->EnableWindow(m_fields.snapping ? TRUE : FALSE);
}

void CDlgInteractiveRotate::OnIndividualCentreClicked()
{
    UpdateData(true);
}

void CDlgInteractiveRotate::OnHandleModeClicked()
{
    // RefreshControls reads the check box into the field that SwitchMouseMode decides by. In the
    // other order the mouse would switch according to the previous state.
    RefreshControls();
    SwitchMouseMode();
}

void CDlgInteractiveRotate::OnStepClicked()
{
    UpdateData(true);
    // A step of no degrees would record a turn that moves nothing; one beyond a double
    // would turn the parts into undefined placements.
    const double next = m_fields.lineAngle + m_fields.snapStep;
    if (!m_fields.snapping || m_fields.snapStep == 0 || !std::isfinite(next))
        return;
    // The field holds the total turn, not the last step. With a step of 45, the first click from 0
    // applies 45 and the second applies 90, both measured from the recorded start placements.
    m_fields.lineAngle = next;
    RotateAboutHandleAxis(true, m_fields.lineAngle);
    UpdateData(false);
    CorvanCore::RedrawAllViews();
}

// The edits are read before they are saved. The window is hidden, not destroyed, and select mode
// is activated only if removing the rotation mode has not already brought it to the top.
void CDlgInteractiveRotate::Close()
{
    UpdateData(true);
    SaveSettings();
    PopRotationMode();
    ShowWindow(SW_HIDE);
    if (MMouseManager* mouse = Mouse(); mouse && TopMode() != kSelectMode) {
        if (auto* select = dynamic_cast<MMouseSelect*>(mouse->FindMode(kSelectMode)))
            select->ResetSelectionState();
        mouse->ActivateMode(kSelectMode);
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void CDlgInteractiveRotate::OnOK()
{
    Close();
}

// Cancel ends the same way as OK: settings are saved and turns already made stay. Neither calls
// the base class, whose handlers are meant for ending a modal dialog.
void CDlgInteractiveRotate::OnCancel()
{
    Close();
}

// Covers a window that is destroyed without Close, so that no rotation mode stays on top without
// its dialog. Settings are not saved on this path.
void CDlgInteractiveRotate::OnDestroy()
{
    PopRotationMode();
    CDialogCorvan::OnDestroy();
}

// Call this at the start of a rotation, with the selection already final. A part selected later
// has no entry, and ApplyRotation passes over it.
void CDlgInteractiveRotate::RecordStartTransforms()
{
    m_startTransforms.clear();
    for (CorvanCore::Part* part : SelectedParts())
        m_startTransforms[part] = part->GetTransformation();
    // A new rotation: what follows the parts is taken again as it is now.
    m_followers.reset();
}

void CDlgInteractiveRotate::ReplaceStartTransforms(const std::map<CorvanCore::Part*, MMTransformMatrix>& transforms)
{
    m_startTransforms = transforms;
    m_followers.reset();
}

// The angles count from the start placement. Applying 30 degrees and then 50 leaves a part at 50,
// not at 80, so a drag can send its current total again and again without adding up errors.
void CDlgInteractiveRotate::ApplyRotation(const Rotation& rotation)
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    // One scope around the loop makes the rotation of all parts a single action. It is declared
    // before the suspension and so ends after it, when notifications are running again.
    CorvanCore::UndoableActionScope action(kUndoKind);
    CorvanCore::Database* database = AppDatabase();
    // Listeners hear of the whole rotation once, not of each part.
    std::unique_ptr<ScopedNotificationSuspend> quiet;
    if (database && database->GetNotificationProxy())
        quiet = std::make_unique<ScopedNotificationSuspend>(*database->GetNotificationProxy());
    // Built on the first step and kept for the following ones, until new start placements are
    // recorded or set.
    if (!m_followers)
        m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(ActiveDataSet());
    const int32_t* c = rotation.centre;
    for (CorvanCore::Part* part : rotation.parts) {
        const auto start = m_startTransforms.find(part);
        if (!part || start == m_startTransforms.end())
            continue;
        // This is where the previous step left the part, not its start. If that was 30 degrees and
        // this step asks for 50, the followers receive the difference of 20.
        const MMTransformMatrix before = part->GetTransformation();
        part->SetTransformation(start->second);
        part->RotateAroundPoint(rotation.angles[0], rotation.angles[1], rotation.angles[2], c[0], c[1], c[2]);
        const MMTransformMatrix after = part->GetTransformation();
        // What follows the part follows this step's change, so a repeated step moves
        // nothing twice.
        m_followers->PartMoved(part, before, after);
    }
}

// Does nothing unless the axis mode is on top and handle mode is ticked. The angle is a total from
// the start placements, as ApplyRotation expects.
void CDlgInteractiveRotate::RotateAboutHandleAxis(bool quiet, double degrees)
{
    MMouseManager* mouse = Mouse();
    if (!mouse || TopMode() != kAxisMode || !m_fields.aroundLine)
        return;
    auto* axisMode = dynamic_cast<IHandleAxisMode*>(mouse->FindMode(kAxisMode));
    if (!axisMode)
        return;
    MMPoint3d<double> point, direction;
    axisMode->GetHandleAxis(point, direction);
    const MMPoint3d<double> zero(0, 0, 0);
    // Point and direction both zero means that there is no axis to turn around. An axis through
    // the origin still passes, because its direction is not zero.
    if (point == zero && direction == zero)
        return;
    MMTransformMatrix turn;
    if (!turn.SetRotationAroundAxis(point, direction, DegreesToRadians(degrees)))
        return;
    Rotation rotation;
    // A rotation is passed on as three angles and a centre. Any point on the axis will do as the
    // centre, since the turn leaves it in place. The conversion to whole units drops the fraction:
    // 12.9 becomes 12 and -12.9 becomes -12.
    DecomposeRotationAngles(turn, rotation.angles[0], rotation.angles[1], rotation.angles[2]);
    rotation.centre[0] = int32_t(point.x);
    rotation.centre[1] = int32_t(point.y);
    rotation.centre[2] = int32_t(point.z);
    rotation.parts = SelectedParts();
    ApplyRotation(rotation);
    // A quiet call leaves telling the others to its caller; OnStepClicked, for example, redraws
    // the views itself.
    if (!quiet)
        CorvanCore::PostDocumentNotification(kPartsMovedCode, nullptr);
}

void RegisterToolDialogs()
{
    // The services are fetched, changed in one entry and set again, so entries made by others are
    // kept. The dialog is looked up at each call and no pointer to it is stored.
    ToolDialogs::Services services = ToolDialogs::GetServices();
    services.rotate = []() -> ToolDialogs::IInteractiveRotateDialog* { return CDlgInteractiveRotate::GetInstance(); };
    ToolDialogs::SetServices(services);
    // The handler installed before is captured by value and receives every other command, so
    // several registrations can share the one hook. If there was none, such a command is ignored.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == 38823)
            CDlgInteractiveRotate::Open();
        else if (previous)
            previous(id);
    };
}
