/*
 * Couples the typed and shown fields of a translation dialog to the mouse modes that do the
 * moving. Going out, the reference point of the mode on top is converted from internal integer
 * units to the display unit, and its distance from a stored start becomes the shown offset. Coming
 * in, a typed offset is converted back, turned by the active coordinate system and handed to the
 * handles' transformer as one drag. The handle-mode flag decides between mode 58 and mode 61.
 * Handlers load the fields from the window before changing them and write them back afterwards,
 * otherwise freshly typed values would be lost.
 */
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"

#include <cmath>
#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/HandleAxisMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/handles/InteractiveModes.h"
#include "ui/mouse/selection/SelectMode.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/view/CorvanView.h"

namespace {

CorvanCore::Database* TranslateDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* TranslateActiveSet()
{
    CorvanCore::Database* database = TranslateDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

// Gives -1 without a mouse manager or with an empty mode stack. No mode constant of the dialog has
// that value, so callers can compare without a separate test.
int TranslateTopMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    return mouse && mouse->HasModes() ? mouse->GetActiveModeIndex() : -1;
}

// An inch gets one more decimal because it is the larger unit: 0.001 inch is 0.0254 mm, while
// 0.0001 inch is 0.00254 mm, close to the 0.001 mm of the metric display.
LONG Decimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

int32_t ToFixed(double value)
{
    return UnitValueToFixed(MUserUnit::GetInstance(), value);
}

// Internal units are first divided down to millimetres, in floating point so that fractions
// survive, and then converted to the display unit.
double ToUnit(double fixed)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(fixed / double(MUnit::GetIE()));
}

// Finds the mode by its number even when it is not on top. The result is null when there is no
// such mode or it lacks the interface, so callers must test it.
IHandleTranslateMode* AxisTranslateMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    return mouse ? dynamic_cast<IHandleTranslateMode*>(mouse->FindMode(CDlgInteractiveTranslate::kAxisMode)) : nullptr;
}

// Leaves whichever translate mode is on top; node sliding ends with its controller.
void LeaveTranslateModes()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    const int top = TranslateTopMode();
    // A match implies that a mouse manager exists, since the top mode is -1 without one; the
    // pointer therefore needs no test of its own. Mode 62 is not popped here but left to the
    // registered callback, if there is one.
    if (top == CDlgInteractiveTranslate::kFreeMode || top == CDlgInteractiveTranslate::kAxisMode ||
        top == CDlgInteractiveTranslate::kAngledSupportMode)
        mouse->PopMode(true);
    else if (top == CDlgInteractiveTranslate::kNodeSlidingMode && CDlgInteractiveTranslate::NodeSlidingEnd())
        CDlgInteractiveTranslate::NodeSlidingEnd()();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgInteractiveTranslate, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgInteractiveTranslate::kApply, OnApply)
ON_BN_CLICKED(CDlgInteractiveTranslate::kApplyHidden, OnApplyHidden)
ON_BN_CLICKED(CDlgInteractiveTranslate::kSnapping, OnSnappingClicked)
ON_BN_CLICKED(CDlgInteractiveTranslate::kHandleMode, OnHandleModeClicked)
END_MESSAGE_MAP()

CDlgInteractiveTranslate::CDlgInteractiveTranslate()
    : ModelessDialogSingleton(kTemplate, nullptr), m_picture(CTransparentImage::kWhite),
      m_currentEdits{{true, true}, {true, true}, {true, true}}, m_moveEdits{{true, true}, {true, true}, {true, true}},
      m_stepEdit(true, true)
{
    // One millimetre in the display unit, about 0.0394 when that is inches. LoadSettings passes
    // this value as the fallback, so it stays in force until a step has been stored.
    m_fields.snapDistance = MUserUnit::GetInstance().ConvertFromMmToUI(1.0);
}

CDlgInteractiveTranslate::~CDlgInteractiveTranslate() = default;

std::function<void()>& CDlgInteractiveTranslate::NodeSlidingEnd()
{
    // Created on the first call, so it can be filled during start-up whatever the order of static
    // initialisation. It is empty until then, which LeaveTranslateModes checks before calling it.
    static std::function<void()> end;
    return end;
}

bool CDlgInteractiveTranslate::HasSelectedImportedSlices(CorvanCore::DataSet* dataSet)
{
    // The slice test is a replaceable service. While it is not set, no item counts as a slice and
    // the limits on slices do not apply.
    const auto& isSlice = CorvanCore::GetKindScopeServices().isImportedSlice;
    if (!dataSet || !isSlice)
        return false;
    for (CorvanCore::IDataItem* item : dataSet->GetItems()) {
        auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
        if (item && selectable && selectable->IsSelected() && isSlice(item))
            return true;
    }
    return false;
}

CDlgInteractiveTranslate* CDlgInteractiveTranslate::Open()
{
    CDlgInteractiveTranslate* dialog = GetOrCreate(kTemplate);
    if (!dialog)
        return nullptr;
    // The cleared flag has to reach the tick box before RefreshControls runs, because that method
    // starts by reading the window and would bring back the tick of the previous session.
    dialog->m_handleMode = false;
    dialog->UpdateData(false);
    dialog->RefreshControls();
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->ActivateMode(kFreeMode);
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL CDlgInteractiveTranslate::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    ShowDialogControl(*this, IDOK, false);
    // Settings are loaded and written to the controls before RefreshControls, which reads the
    // controls back; in another order the stored values would be overwritten by the empty window.
    LoadSettings();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kUnitLabels)
        if (CWnd* label = GetDlgItem(int(id)))
            label->SetWindowText(unit);
    UpdateData(false);
    RefreshControls();
    SetChangeableSize(true);
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, false, true, false);
        InitDropContainers();
    }
    return TRUE;
}

void CDlgInteractiveTranslate::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const UINT currentIds[3] = {kCurrentX, kCurrentY, kCurrentZ}, moveIds[3] = {kMoveX, kMoveY, kMoveZ};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, int(currentIds[i]), m_currentEdits[i]);
        DDX_Control(dx, int(moveIds[i]), m_moveEdits[i]);
    }
    DDX_Control(dx, kStep, m_stepEdit);
    // DDX_Control fails on a control that the template lacks, so the picture is bound only when
    // present.
    if (GetDlgItem(kPicture))
        DDX_Control(dx, kPicture, m_picture);
    const LONG decimals = Decimals();
    for (int i = 0; i < 3; ++i) {
        DDX(dx, int(currentIds[i]), m_fields.current[i], decimals);
        DDX(dx, int(moveIds[i]), m_fields.offset[i], decimals);
    }
    DDX(dx, kStep, m_fields.snapDistance, decimals);
    // DDX_Check exchanges an int, so both bools pass through locals. As the handle flag is part of
    // the exchange, every successful read of the window replaces it with the state of the tick
    // box.
    int snapping = m_fields.snapping, handle = m_handleMode;
    DDX_Check(dx, kSnapping, snapping);
    DDX_Check(dx, kHandleMode, handle);
    m_fields.snapping = snapping != 0;
    m_handleMode = handle != 0;
}

bool CDlgInteractiveTranslate::UpdateData(bool saveAndValidate)
{
    // Without a window this returns false and leaves the fields alone, so callers that ignore the
    // result go on with the last known values.
    return m_hWnd && CDialogCorvan::UpdateData(saveAndValidate ? TRUE : FALSE) != FALSE;
}

void CDlgInteractiveTranslate::LoadSettings()
{
    // The step is stored once per unit; the preferences give the current unit's.
    m_fields.snapping = CorvanCore::GetPreference<bool>(kChapter, L"enable_translate_snaping", false);
    m_fields.snapDistance = CorvanCore::GetPreference<double>(kChapter, L"translate_step_size", m_fields.snapDistance);
}

void CDlgInteractiveTranslate::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"enable_translate_snaping", m_fields.snapping);
    preferences->SetValue(kChapter, L"translate_step_size", m_fields.snapDistance);
}

int32_t CDlgInteractiveTranslate::GetInteractiveTranslateSnapStep() const
{
    // Zero means no snapping. The step itself stays in the fields while snapping is off, ready for
    // the next time it is ticked.
    return m_fields.snapping ? ToFixed(m_fields.snapDistance) : 0;
}

ManagerInteractiveTranslate* CDlgInteractiveTranslate::ActiveManager()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    const int top = TranslateTopMode();
    // Any mode other than 58 and 64 clears the stored manager, so handles of a mode that has been
    // left are not used from here. Under 58 the pointer is fetched afresh; under 64 the one
    // already in the fields is returned as it stands.
    if (!mouse || (top != kFreeMode && top != kAngledSupportMode))
        return m_fields.manager = nullptr;
    if (auto* mode = dynamic_cast<MMouseInteractiveTranslate*>(mouse->FindMode(kFreeMode)); mode && top == kFreeMode)
        m_fields.manager = &mode->GetHandles();
    return m_fields.manager;
}

// Writes the result only on success. Callers rely on this: after a failed read, the current and
// start positions keep their former values.
bool CDlgInteractiveTranslate::ReadTranslatePosition(MMPoint3d<double>& position)
{
    MMPoint3d<double> fixed;
    const int top = TranslateTopMode();
    if (top == kAxisMode) {
        IHandleTranslateMode* mode = AxisTranslateMode();
        if (!mode || !mode->GetReferencePoint(fixed))
            return false;
    } else {
        ManagerInteractiveTranslate* manager = ActiveManager();
        IInteractiveObjectTransformer* transformer = manager ? manager->GetTransformer() : nullptr;
        MMPoint3d<int32_t> point;
        if (!transformer || !transformer->GetReferencePoint(point))
            return false;
        fixed = MMPoint3d<double>(point.x, point.y, point.z);
    }
    for (int i = 0; i < 3; ++i)
        position[i] = ToUnit(fixed[i]);
    return true;
}

void CDlgInteractiveTranslate::ResetTranslatePositions()
{
    // Takes over the step and tick boxes first, since the closing UpdateData(false) rewrites all
    // controls from the fields.
    UpdateData(true);
    ReadTranslatePosition(m_fields.current);
    ReadTranslatePosition(m_fields.start);
    m_fields.offset = MMPoint3d<double>(0, 0, 0);
    UpdateData(false);
}

void CDlgInteractiveTranslate::UpdateTranslateOffset()
{
    UpdateData(true);
    ReadTranslatePosition(m_fields.current);
    // A reference that started at X 10 and now stands at 12.5 gives an offset of 2.5, still along
    // the world axes.
    MMPoint3d<double> move = m_fields.current - m_fields.start;
    if (TranslateTopMode() == kAxisMode) {
        if (IHandleTranslateMode* mode = AxisTranslateMode()) {
            MMPoint3d<double> origin;
            MMTransformMatrix frame;
            mode->GetHandleFrame(origin, frame);
            // The world move is set off from the handle's origin and taken back through the
            // handle's frame, which leaves its components along the handle's own axes. With a
            // handle whose X axis points along world Y, a world move of (0, 5, 0) shows as 5 in X.
            const MMPoint3d<double> moved(origin.x + ToFixed(move.x), origin.y + ToFixed(move.y),
                                          origin.z + ToFixed(move.z));
            MMPoint3d<double> local;
            frame.InverseTransform(local, moved, false);
            for (int i = 0; i < 3; ++i)
                move[i] = ToUnit(local[i]);
        }
    }
    // No negative zero in the edits.
    for (int i = 0; i < 3; ++i)
        if (move[i] >= -0.0001 && move[i] < 0)
            move[i] = 0;
    m_fields.offset = move;
    UpdateData(false);
}

void CDlgInteractiveTranslate::RefreshControls()
{
    if (!m_hWnd)
        return;
    UpdateData(true);
    for (MEditUnit& edit : m_moveEdits)
        edit.SendMessage(EM_SETREADONLY, m_handleMode ? TRUE : FALSE, 0);
    for (UINT id : kAxisLabels) {
        CWnd* label = GetDlgItem(int(id));
        if (!label)
            continue;
        CString text;
        label->GetWindowText(text);
        // The last character tells whether the label is already marked, so repeated calls are
        // harmless: "X" becomes "X'" once, and later "X" again.
        const bool marked = !text.IsEmpty() && text[text.GetLength() - 1] == L'\'';
        if (m_handleMode && !marked)
            label->SetWindowText(text + L"'");
        else if (!m_handleMode && marked)
            label->SetWindowText(text.Left(text.GetLength() - 1));
    }
    // In handle mode the offset fields are read-only and show the result of dragging, so there is
    // no typed move to apply.
    EnableDialogControl(*this, kApply, !m_handleMode);
    ShowDialogControl(*this, kApplyHidden, false);
}

void CDlgInteractiveTranslate::UpdateInteractiveTranslateControls()
{
    if (!m_hWnd)
        return;
    UpdateData(true);
    if (!HasSelectedImportedSlices(TranslateActiveSet())) {
        // Under mode 64 the enable state of the handle-mode box is left as it was.
        if (TranslateTopMode() != kAngledSupportMode)
            EnableDialogControl(*this, kHandleMode, true);
    } else {
        // Slices move only freely.
        m_handleMode = false;
        // The cleared flag reaches the tick box through the UpdateData(false) at the end.
        EnableDialogControl(*this, kHandleMode, false);
        // The mode is switched only while the dialog is visible; otherwise a mere change of
        // selection would start translation behind a hidden dialog.
        if (IsWindowVisible())
            if (MMouseManager* mouse = MMouseManager::GetInstance())
                mouse->ActivateMode(kFreeMode);
    }
    MMPoint3d<double> reference;
    // The point read here is not used; what counts is whether there is one. Active parts are
    // enough as well, even when no handles give a reference.
    const bool on = ReadTranslatePosition(reference) || CorvanCore::Database::CountActiveParts(true) > 0;
    for (UINT id : {kCurrentX, kCurrentY, kCurrentZ, kMoveX, kMoveY, kMoveZ, kApply, kSnapping})
        EnableDialogControl(*this, id, on);
    EnableDialogControl(*this, kStep, on && m_fields.snapping);
    UpdateData(false);
}

void CDlgInteractiveTranslate::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    // The last typed move is cleared each time the dialog appears. Reading the window first keeps
    // its other values from being overwritten.
    UpdateData(true);
    m_fields.offset = MMPoint3d<double>(0, 0, 0);
    UpdateData(false);
}

void CDlgInteractiveTranslate::OnApply()
{
    // Input that fails validation moves nothing.
    if (UpdateData(true))
        Translate(false);
}

void CDlgInteractiveTranslate::OnApplyHidden()
{
    if (UpdateData(true))
        Translate(true);
}

void CDlgInteractiveTranslate::OnOK()
{
    // Enter applies; the dialog stays.
    OnApply();
}

void CDlgInteractiveTranslate::OnSnappingClicked()
{
    UpdateData(true);
    EnableDialogControl(*this, kStep, m_fields.snapping);
    EnableDialogControl(*this, kApply, !m_handleMode);
    ShowDialogControl(*this, kApplyHidden, false);
    UpdateData(false);
}

void CDlgInteractiveTranslate::OnHandleModeClicked()
{
    // Must come first: it reads the new state of the tick box into the flag tested below.
    RefreshControls();
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    if (!m_handleMode) {
        mouse->ActivateMode(kFreeMode);
        return;
    }
    MMOUSE* mode = mouse->FindMode(kAxisMode);
    // When the axis mode is already active it is left alone, because the reset below would discard
    // its current state.
    if (!mode || mouse->IsModeActive(kAxisMode))
        return;
    if (auto* axis = dynamic_cast<IHandleTranslateMode*>(mode))
        axis->Reset(true);
    mouse->ActivateMode(kAxisMode);
}

void CDlgInteractiveTranslate::OnCancel()
{
    // The window is read before saving, so that a step typed just before closing is stored too.
    UpdateData(true);
    SaveSettings();
    LeaveTranslateModes();
    if (IsWindowVisible())
        ShowWindow(SW_HIDE);
    // Popping the translate mode may already have uncovered the selection mode; it is then neither
    // reset nor activated again.
    if (MMouseManager* mouse = MMouseManager::GetInstance(); mouse && TranslateTopMode() != kSelectMode) {
        if (auto* select = dynamic_cast<MMouseSelect*>(mouse->FindMode(kSelectMode)))
            select->ResetSelectionState();
        mouse->ActivateMode(kSelectMode);
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void CDlgInteractiveTranslate::OnDestroy()
{
    LeaveTranslateModes();
    CDialogCorvan::OnDestroy();
}

void CDlgInteractiveTranslate::Translate(bool flag)
{
    // The zero test works on the converted integers, so a typed offset that converts to 0 on all
    // three axes ends here too, before anything is changed.
    int32_t move[3] = {ToFixed(m_fields.offset.x), ToFixed(m_fields.offset.y), ToFixed(m_fields.offset.z)};
    // Also an offset beyond a double converts to no move.
    if (!m_handleMode && move[0] == 0 && move[1] == 0 && move[2] == 0)
        return;
    // The position before the move becomes the new start, from which UpdateTranslateOffset
    // measures.
    ReadTranslatePosition(m_fields.start);
    CorvanCore::Database* database = TranslateDatabase();
    if (auto* systems = database ? Corvan::CoordinateSystemManager::GetOrCreate(database) : nullptr;
        systems && systems->GetActiveSystem() != &systems->GetWorldSystem()) {
        const MMTransformMatrix inverse = GetInverseCoordinateSystemTransform(*systems->GetActiveSystem());
        // A separate array is needed because each row reads all three original components. Only
        // the 3x3 part of the matrix is used, since a move is a direction and must not pick up the
        // system's origin. With rows (0,1,0), (-1,0,0), (0,0,1), a move of (100,0,0) becomes
        // (0,-100,0). Fractions are cut toward zero: 70.7 gives 70 and -70.7 gives -70.
        int32_t turned[3];
        for (int r = 0; r < 3; ++r)
            turned[r] = int32_t(std::trunc(inverse.At(r, 0) * move[0] + inverse.At(r, 1) * move[1] +
                                           inverse.At(r, 2) * move[2]));
        for (int r = 0; r < 3; ++r)
            move[r] = turned[r];
    }
    // There is a manager only under modes 58 and 64, so under the axis mode the method ends here
    // without moving anything.
    ManagerInteractiveTranslate* manager = ActiveManager();
    IInteractiveObjectTransformer* transformer = manager ? manager->GetTransformer() : nullptr;
    if (!transformer)
        return;
    const bool forbidsZ = dynamic_cast<InteractiveTranslatorSelectedPartsAndSlices*>(transformer) &&
                          HasSelectedImportedSlices(TranslateActiveSet());
    // Tested after the turn into the active system, so with a tilted system a move typed only in X
    // can be refused as well. The whole move is dropped, including its X and Y parts.
    if (forbidsZ && move[2] != 0) {
        AfxMessageBox(kNoMoveInZ, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The transformer makes its previews and commit one undo step.
    transformer->BeginDrag();
    manager->ApplyTranslation(MMPoint3d<int32_t>(move[0], move[1], move[2]));
    transformer->EndDrag(flag ? 1 : 0);
    CorvanCore::RedrawAllViews();
}

MMTransformMatrix GetInverseCoordinateSystemTransform(const Corvan::CoordinateSystem& system)
{
    // Inverts a copy; the frame of the system itself stays unchanged.
    MMTransformMatrix inverse = system.frame;
    inverse.Invert();
    return inverse;
}

void RegisterTranslateToolDialogs()
{
    // The whole set is fetched, one slot replaced and the set stored again, so the slots filled by
    // other dialogs survive. The lambda asks for the instance at each call and thus finds a dialog
    // created later.
    ToolDialogs::Services services = ToolDialogs::GetServices();
    services.translate = []() -> ToolDialogs::IInteractiveTranslateDialog* {
        return CDlgInteractiveTranslate::GetInstance();
    };
    ToolDialogs::SetServices(services);
    // Copied before the hook is overwritten and captured by value. Other command numbers pass on
    // to the handler that was there before, so several dialogs can share the one hook.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == 38822)
            CDlgInteractiveTranslate::Open();
        else if (previous)
            previous(id);
    };
}
