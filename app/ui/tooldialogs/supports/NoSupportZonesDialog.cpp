/*
 * Turns the triangle marks of the selected parts into changes of the no-support zones kept with
 * their meshes, and writes the hand-over option into the active machine. Add and Remove both run
 * through EditZones, which works once per distinct mesh and then unmarks the parts inside the same
 * undo scope. The selection and machine are looked up again for each action, so little state is
 * held: the check box value, the listener registration and the document notifier. Notices from the
 * document and the database proxy arrive in OnNotify and refresh the buttons or the check box.
 * OnInitDialog registers the listeners and StopListening takes them off again, before the window
 * or the object goes.
 */
#include "ui/tooldialogs/supports/NoSupportZonesDialog.h"

#include <memory>

#include "document/CorvanDoc.h"
#include "kernel/formats/SurfaceZones.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/commands/MarkingRuns.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/tooldialogs/QuestionDialogs.h"

namespace {

CorvanCore::Database* ZonesDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Asked for anew by each handler, so the pointers aren't kept across a change of selection.
// Without a database the list is empty, and the handlers then do nothing.
std::vector<CorvanCore::Part*> ZonesSelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* database = ZonesDatabase())
        CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    return parts;
}

// Zero also covers a null part and a part without marking data. A count above zero therefore
// proves that GetMarking() gave a pointer, which EditZones relies on when it reads the marks.
uint32_t MarkedCount(const CorvanCore::Part* part)
{
    CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr;
    return marking ? marking->CountMarkedTriangles() : 0;
}

MachineLayer::IMachine* ZonesMachine()
{
    return MachineLayer::GetActiveMachine(ZonesDatabase());
}

} // namespace

// The notice and the redraw come after the run, so listeners see the marks already cleared. A run
// that fails sends neither.
bool UnmarkPartsOperation(int32_t kind, int32_t notificationCode, const std::vector<CorvanCore::Part*>& parts)
{
    Marking::UnmarkAll unmark;
    if (!Marking::RunMarkingOperation(kind, unmark, parts))
        return false;
    CorvanCore::PostDocumentNotification(notificationCode, nullptr);
    CorvanCore::RedrawAllViews();
    return true;
}

BEGIN_MESSAGE_MAP(CDlgNoSupportZones, CDialogCorvan)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgNoSupportZones::kAdd, AddMarkedToZones)
ON_BN_CLICKED(CDlgNoSupportZones::kRemove, RemoveMarkedFromZones)
ON_BN_CLICKED(CDlgNoSupportZones::kClear, ClearZones)
ON_BN_CLICKED(CDlgNoSupportZones::kHandOver, OnHandOverClicked)
END_MESSAGE_MAP()

CDlgNoSupportZones::CDlgNoSupportZones() : ModelessDialogSingleton(kTemplate, nullptr) {}

// A repeat call after OnDestroy does nothing; this one matters when the object goes without its
// window having been destroyed first.
CDlgNoSupportZones::~CDlgNoSupportZones()
{
    StopListening();
}

// The result can be null, or a dialog that isn't visible, when `partsAccepted` is false. Callers
// have to check it before use.
CDlgNoSupportZones* CDlgNoSupportZones::Open(bool partsAccepted)
{
    CDlgNoSupportZones* existing = RegisteredInstance();
    if ((existing && existing->m_hWnd && existing->IsWindowVisible()) || !partsAccepted)
        return existing;
    CDlgNoSupportZones* dialog = GetOrCreate(kTemplate);
    if (!dialog || !dialog->m_hWnd)
        return dialog;
    ShowNoSupportZonesWarning();
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void CDlgNoSupportZones::ShowNoSupportZonesWarning()
{
    if (!CorvanCore::GetPreference<bool>(kChapter, L"show_warning_message", true))
        return;
    // The result of DoModal isn't looked at, so the tick counts however the message is closed:
    // ticked 1 stores false, and the next call returns at the first test.
    CDlgMessageBoxWithCheckbox warning;
    warning.DoModal();
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, L"show_warning_message", warning.ticked == 0);
}

BOOL CDlgNoSupportZones::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, false, true, true);
        InitDropContainers();
    }
    // Read before UpdateData(FALSE), which copies the member to the check box. Without a machine
    // the member keeps its value.
    if (MachineLayer::IMachine* machine = ZonesMachine())
        handOver = machine->GetMachineDefinition().GetExportPart().PylonixNoBuildZones ? 1 : 0;
    UpdateData(FALSE);
    UpdateAddRemoveButtons();
    UpdateClearButton();
    // The marking mode starts before the listeners are added, so notices sent during the switch
    // don't reach this dialog.
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->ActivateMode(kMarkingMode);
    if (CorvanCore::Database* database = ZonesDatabase())
        if (MNotifier* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
    // The notifier is kept in a member so that StopListening removes the listener from the same
    // object it was added to.
    m_document = CorvanCore::GetDocumentNotifier();
    if (m_document)
        m_document->AddListener(this);
    SetEnabled(true);
    m_registered = true;
    return TRUE;
}

void CDlgNoSupportZones::StopListening()
{
    if (!m_registered)
        return;
    // Cleared before the removals, so a second call returns at the test above. OnDestroy and the
    // destructor both come through here.
    m_registered = false;
    if (m_document)
        m_document->RemoveListener(this);
    m_document = nullptr;
    if (CorvanCore::Database* database = ZonesDatabase())
        if (MNotifier* proxy = database->GetNotificationProxy())
            proxy->RemoveListener(this);
}

void CDlgNoSupportZones::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Check(dx, int(kHandOver), handOver);
}

void CDlgNoSupportZones::OnHandOverClicked()
{
    UpdateData(TRUE);
}

// The option is written here and not on the click, which just updates the member. DestroyWindow
// has to stay last: PostNcDestroy deletes the object, so no member may be used afterwards.
void CDlgNoSupportZones::OnOK()
{
    UpdateData(TRUE);
    MachineLayer::IMachine* machine = ZonesMachine();
    const bool wanted = handOver == 1;
    // The option is stored data of the project: its change is an undo step and leaves the
    // project modified, and closing without a change records nothing.
    if (machine && machine->GetMachineDefinition().GetExportPart().PylonixNoBuildZones != wanted) {
        CorvanCore::UndoableActionScope action(kMachineOptionAction, {machine});
        // A local copy is changed and set back whole, so the machine's other settings pass through
        // unchanged.
        MSAXMachine definition = machine->GetMachineDefinition();
        definition.GetExportPart().PylonixNoBuildZones = wanted;
        machine->SetMachineDefinition(definition);
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
    }
    DestroyWindow();
}

// Listening stops first, so the mode switches below send nothing to a closing dialog. The marking
// mode is popped only while it is still the active one; a mode the user started since then isn't
// popped, but selection is activated in either case.
void CDlgNoSupportZones::OnDestroy()
{
    StopListening();
    if (MMouseManager* mouse = MMouseManager::GetInstance()) {
        if (mouse->HasModes() && mouse->GetActiveModeIndex() == kMarkingMode)
            mouse->PopMode(true);
        mouse->ActivateMode(kSelectMode);
    }
    CDialogCorvan::OnDestroy();
}

void CDlgNoSupportZones::EditZones(bool add)
{
    const std::vector<CorvanCore::Part*> selected = ZonesSelectedParts();
    if (selected.empty())
        return;
    CorvanCore::UndoableActionScope action(kZonesAction);
    std::vector<CorvanCore::Part*> distinct;
    // Parts can share one mesh, and the zone belongs to the mesh. Reducing the selection to
    // distinct meshes keeps a shared zone from being edited twice.
    CorvanCore::CollectDistinctMeshes(distinct, selected);
    for (CorvanCore::Part* part : distinct) {
        CorvanCore::StlMarking* marking = part->GetMarking();
        const uint32_t marked = MarkedCount(part);
        if (marked == 0 || !part->GetStl())
            continue;
        SurfaceZone* zone = GetSurfaceZone(part->GetStl(), add);
        if (!zone || (!add && zone->CountMembers() == 0))
            continue;
        // The marks are cleared after the loops, so the indexes 0 to marked - 1 stay valid here.
        // On removal a marked triangle outside the zone is passed over: marks 4, 5, 9 on a zone of
        // 5, 9, 12 leave 12.
        for (uint32_t i = 0; i < marked; ++i) {
            const MStlTriangleRef ref = MStlTriangleRef::Of(marking->GetMarkedTriangle(i));
            if (add)
                zone->Add(ref);
            else if (zone->Contains(ref))
                zone->Remove(ref);
        }
    }
    // Takes the full selection, not the distinct list, and runs while the undo scope is open. Its
    // notice refreshes Add and Remove through OnNotify but not Clear, hence the call that follows.
    UnmarkPartsOperation(0, CorvanCore::DocMarkingChanged, selected);
    UpdateClearButton();
}

void CDlgNoSupportZones::AddMarkedToZones()
{
    EditZones(true);
}

void CDlgNoSupportZones::RemoveMarkedFromZones()
{
    EditZones(false);
}

// Works on whole zones and leaves the triangle marks as they are, so Add and Remove need no update
// afterwards.
void CDlgNoSupportZones::ClearZones()
{
    const std::vector<CorvanCore::Part*> selected = ZonesSelectedParts();
    if (selected.empty())
        return;
    CorvanCore::UndoableActionScope action(kZonesAction);
    std::vector<CorvanCore::Part*> distinct;
    CorvanCore::CollectDistinctMeshes(distinct, selected);
    for (CorvanCore::Part* part : distinct)
        if (auto* zones = part->GetStl() ? GetSurfaceZones(part->GetStl(), false) : nullptr)
            if (zones->data)
                zones->data->ClearZone();
    CorvanCore::RedrawAllViews();
    UpdateClearButton();
}

void CDlgNoSupportZones::UpdateAddRemoveButtons()
{
    if (!m_hWnd)
        return;
    bool any = false;
    for (CorvanCore::Part* part : ZonesSelectedParts())
        any = any || MarkedCount(part) > 0;
    EnableDialogControl(*this, kAdd, any);
    EnableDialogControl(*this, kRemove, any);
}

// Looks at stored zones, not at marks: one selected part whose mesh has a zone with members is
// enough to enable the button.
void CDlgNoSupportZones::UpdateClearButton()
{
    if (!m_hWnd)
        return;
    bool any = false;
    for (CorvanCore::Part* part : ZonesSelectedParts()) {
        SurfaceZone* zone = part->GetStl() ? GetSurfaceZone(part->GetStl(), false) : nullptr;
        any = any || (zone && zone->CountMembers() > 0);
    }
    EnableDialogControl(*this, kClear, any);
}

// Replaces a tick not yet confirmed with OK by the value of the machine that is active now.
void CDlgNoSupportZones::ReloadNoBuildZonesFlag()
{
    if (MachineLayer::IMachine* machine = ZonesMachine())
        handOver = machine->GetMachineDefinition().GetExportPart().PylonixNoBuildZones ? 1 : 0;
    if (m_hWnd)
        UpdateData(FALSE);
}

// A coded notice ends at the return and isn't tested as a completed operation. A change of marks
// leaves the zones alone, so it updates Add and Remove but not Clear; undo can touch both and
// updates the three buttons.
void CDlgNoSupportZones::OnNotify(INotification* notification)
{
    if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        if (code == DocCodeAfterUndo || code == 32) {
            UpdateAddRemoveButtons();
            UpdateClearButton();
        } else if (code == CorvanCore::DocMarkingChanged) {
            UpdateAddRemoveButtons();
        }
        return;
    }
    if (auto* completed = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        if (changes & CorvanCore::Notifications::DataSetChanged)
            ReloadNoBuildZonesFlag();
        if (changes & (CorvanCore::Notifications::SelectionChanged | CorvanCore::Notifications::PartRemoved |
                       CorvanCore::Notifications::PartAdded)) {
            UpdateAddRemoveButtons();
            UpdateClearButton();
        }
    }
}
