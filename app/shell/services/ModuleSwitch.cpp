/*
 * Switches the application between its work modules by undoing the scene changes of the module
 * being left and applying those of the one being entered. The changes are packed into switchers
 * kept on one process-wide stack: each module other than 0 that has a case below pushes a single
 * bundle on entry and pops it on leaving, so pushes and pops must stay paired. The operation first
 * brings the parts it needs into memory, then leaves, enters, shows the module's GUI mode and
 * finally calls the prepare function. Hidden items are tracked by raw pointer, which is why the
 * hiding switcher listens to database notifications while applied.
 */
#include "shell/services/ModuleSwitch.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "fixtures/FixtureServices.h"
#include "fixtures/items/MFFixtureData.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "shell/services/PartMemoryStates.h"
#include "support/SupportServices.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ModuleModes.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/view/ToolingModeRenderer.h"

namespace ModuleSwitching {

namespace {

// Built on first use and shared by the functions below, so no other static object depends on its
// construction order.
std::deque<SwitcherPtr>& Stack()
{
    static std::deque<SwitcherPtr> stack;
    return stack;
}

// Null while there is no application object; callers check the result before using it.
CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

void ShowMachine(CorvanCore::DataSet* set)
{
    if (MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr)
        machine->SetVisible(true);
}

// Sets both manager switches together; without a global manager nothing changes.
void SetUndoRecording(bool undo, bool recovery)
{
    if (OperationManager* manager = GetGlobalOperationManager()) {
        manager->EnableUndo(undo);
        manager->SetAutoRecoveryEnabled(recovery);
    }
}

} // namespace

// ---- switchers ----

void CompositeModuleSwitcher::Apply()
{
    for (const SwitcherPtr& switcher : m_switchers)
        switcher->Apply();
}

void CompositeModuleSwitcher::Restore()
{
    // Reverse order lets a later switcher, which worked on the scene its predecessors left, be
    // undone first. Once the list is cleared, a second Restore has nothing to do.
    for (auto it = m_switchers.rbegin(); it != m_switchers.rend(); ++it)
        (*it)->Restore();
    m_switchers.clear();
}

// Covers a switcher dropped without Restore, as ClearSwitchers does: the notifier must not keep a
// pointer to a destroyed listener. Items still hidden stay hidden.
HideItems::~HideItems()
{
    StopListening();
}

void HideItems::Apply()
{
    if (!m_set)
        return;
    // Listening starts before the first item is hidden, so a deletion from then on can be taken
    // out of the list.
    CorvanCore::Database* database = TheDatabase();
    m_notifier = database ? static_cast<MNotifier*>(database->GetNotificationProxy()) : nullptr;
    if (m_notifier) {
        m_notifier->AddListener(this);
        SetEnabled(true);
    }
    for (CorvanCore::IDataItem* item : m_set->GetItems()) {
        auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
        // Items that are already invisible are passed over and not recorded, so Restore doesn't
        // reveal something that was hidden before the module was entered. An empty condition hides
        // nothing.
        if (!visible || !visible->IsVisible() || !m_condition || !m_condition(item))
            continue;
        visible->SetVisible(false);
        m_hidden.push_back(item);
    }
}

void HideItems::Restore()
{
    for (CorvanCore::IDataItem* item : m_hidden)
        if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item))
            visible->SetVisible(true);
    m_hidden.clear();
    StopListening();
}

// Can be called repeatedly: after Restore the notifier is null, so the destructor's call finds
// nothing to remove.
void HideItems::StopListening()
{
    SetEnabled(false);
    if (m_notifier && IsListeningTo(m_notifier))
        m_notifier->RemoveListener(this);
    m_notifier = nullptr;
}

// Keeps m_hidden free of pointers that may no longer be valid. Clearing the database, or an
// operation whose change flags contain 0x80, empties the whole list, after which Restore shows
// nothing again; a single deletion removes just that item.
void HideItems::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (dynamic_cast<ClearingDatabase*>(notification)) {
        m_hidden.clear();
    } else if (auto* completed = dynamic_cast<OperationCompleted*>(notification)) {
        if (completed->GetChanges() & 0x80)
            m_hidden.clear();
    } else if (auto* deleted = dynamic_cast<ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        // A deleted item is held by the undo registry at best: showing it would touch it.
        m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), deleted->GetObject()), m_hidden.end());
    }
}

bool IsSliceStack(CorvanCore::IDataItem* item)
{
    return dynamic_cast<SliceViewer::ImportedSlices*>(item) != nullptr;
}

// Items that can't be selected at all don't count as unselected, so they stay visible.
bool IsUnselected(CorvanCore::IDataItem* item)
{
    auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
    return selectable && !selectable->IsSelected();
}

// Changes just the parts whose mode equals m_from: with 6 and 1, a part in mode 6 goes to 1 and a
// part in mode 2 is left alone. Restore is empty for this class, so the new mode remains after the
// module is left.
void ChangeViewMode::Apply()
{
    for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(m_set))
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
            if (material->GetViewMode() == m_from)
                material->SetViewMode(m_to);
}

// Defined here so that the header needs no renderer include. The constructor and destructor follow
// it because unique_ptr must see the complete type to delete it.
struct ToolingModeSwitcher::Renderer {
    ToolingModeRenderer renderer;
};

ToolingModeSwitcher::ToolingModeSwitcher() = default;
ToolingModeSwitcher::~ToolingModeSwitcher() = default;

void ToolingModeSwitcher::Apply()
{
    m_renderer = std::make_unique<Renderer>();
}

void ToolingModeSwitcher::Restore()
{
    // The renderer is gone before the machine is made visible. The data set is looked up now, not
    // remembered from Apply, so it is the one active on leaving.
    m_renderer.reset();
    CorvanCore::Database* database = TheDatabase();
    ShowMachine(database ? database->GetActiveDataSet() : nullptr);
}

SwitcherPtr MakeStandardBundle(CorvanCore::DataSet* set)
{
    return std::make_shared<CompositeModuleSwitcher>(std::vector<SwitcherPtr>{
        std::make_shared<HideItems>(set, &IsSliceStack), std::make_shared<ChangeViewMode>(set, 6, 1)});
}

SwitcherPtr MakeToolingBundle(CorvanCore::DataSet* set)
{
    return std::make_shared<CompositeModuleSwitcher>(
        std::vector<SwitcherPtr>{std::make_shared<HideItems>(set, &IsUnselected), std::make_shared<ToolingModeSwitcher>()});
}

// A null switcher is ignored and not pushed, so it has no entry for a later deactivation to pop.
void ActivateSwitcher(SwitcherPtr switcher)
{
    if (!switcher)
        return;
    switcher->Apply();
    Stack().push_back(std::move(switcher));
}

void DeactivateTopSwitcher()
{
    if (Stack().empty())
        return;
    // Taken off the stack before Restore runs, so the stack no longer lists it during that call;
    // the local pointer keeps it alive until the end.
    SwitcherPtr top = std::move(Stack().back());
    Stack().pop_back();
    top->Restore();
}

size_t SwitcherCount()
{
    return Stack().size();
}

void ClearSwitchers()
{
    Stack().clear();
}

// ---- the operation ----

OperationModuleSwitch::OperationModuleSwitch(std::function<void()> prepare)
    : CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, ParametersModuleSwitch>(0), m_prepare(std::move(prepare))
{
}

// Modules 0 and 1 need no parts loaded and pass at once. For the others the result of the loading
// decides whether the switch goes on; module 2 alone passes true as the first argument.
bool OperationModuleSwitch::_PreOperation()
{
    const int32_t next = GetParameters().next;
    if (next == 0 || next == 1)
        return true;
    return Corvan::EnsureActivePartsInMemory(next == 2, 0, true);
}

bool OperationModuleSwitch::_DoOperation()
{
    const ParametersModuleSwitch& p = GetParameters();
    CorvanCore::Database* database = TheDatabase();
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;

    // Leaving the previous module.
    switch (p.previous) {
    case 1:
    case 2:
    case 5:
    case 6:
        // The old bundle is restored before a new one is applied. Going from 1 to 4, the slice
        // stacks are shown here and hidden again by the new bundle, which thus records them in its
        // own list.
        DeactivateTopSwitcher();
        break;
    case 4:
        if (set && Holdrex::GetOrCreateFixtureData(*set)) {
            Holdrex::HideFixtureBeams(set);
            Holdrex::HideFixtures(set);
        }
        // Entering module 4 hid the machine directly, outside any switcher, so popping the bundle
        // wouldn't bring it back.
        ShowMachine(set);
        DeactivateTopSwitcher();
        break;
    default:
        break;
    }
    // Null when the main window is of another type; the steps on tool windows and dialogs are then
    // skipped.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // The 2D editors are kept for the next visit, out of sight of the other modules.
    if (p.previous == 1 && p.next != 1 && frame)
        for (FrameToolWindow slot : {FrameToolWindow::SupportEdit2D, FrameToolWindow::VolumeEdit2D})
            if (CWnd* editor = frame->GetToolWindow(slot); editor && editor->m_hWnd)
                editor->ShowWindow(SW_HIDE);
    // Counterpart of GiveSelectedPartsEmptySupports on entering module 1; skipped when module 1 is
    // entered again from itself.
    if (p.previous == 1 && p.next != 1)
        SupportGeneration::DropEmptySupportsGiven(set);
    // The Divazoz Odire module's window is its volume removal wizard, which ends with it.
    if (p.previous == 5 && p.next != 5 && frame)
        frame->CloseToolingDialogs(5);
    // A placement or selection mode of the support module works on its surfaces only.
    if (p.previous == 1 || p.next == 1)
        if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
            mouse->PopAllModes();

    // The managed GUI shows the module's mode (the main frame's, when it is one): entered
    // as a mode scope, so that its accelerators, menus, tool boxes and docking layout are
    // built from the profile at once.
    const std::wstring mode = ModeOfModule(p.next);
    switch (p.next) {
    case 0:
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->ConfigureOperationManager();
        break;
    case 1:
        ActivateSwitcher(MakeStandardBundle(set));
        SupportGeneration::GiveSelectedPartsEmptySupports(set);
        // The 2D editors, hidden, made on the first visit.
        if (frame)
            frame->OpenToolingDialogs(0);
        break;
    case 2:
    case 6:
        // The tooling bundle comes first. An unselected slice stack is hidden by it and then
        // skipped by the standard bundle as already invisible, so each item is recorded once. Both
        // sit in one composite, so leaving needs a single pop.
        ActivateSwitcher(std::make_shared<CompositeModuleSwitcher>(
            std::vector<SwitcherPtr>{MakeToolingBundle(set), MakeStandardBundle(set)}));
        // Module 2 turns off automatic recovery but leaves undo as it is; module 6 changes
        // neither.
        if (OperationManager* manager = GetGlobalOperationManager())
            if (p.next == 2)
                manager->SetAutoRecoveryEnabled(false);
        break;
    case 4:
    case 5:
        ActivateSwitcher(MakeStandardBundle(set));
        // The volume removal wizard's Cancel takes its first step back by undo, so the
        // Divazoz Odire module keeps recording it.
        if (p.next == 4)
            SetUndoRecording(false, false);
        if (p.next == 4) {
            // Fixtures, beams and base plates shown shaded.
            Holdrex::ShadeFixtureItems(set, 1, 2, 0);
            Holdrex::ShadeFixtureItems(set, 2, 2, 1);
            Holdrex::ShadeFixtureItems(set, 3, 2, 1);
            if (MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr)
                machine->SetVisible(false);
        }
        break;
    default:
        break;
    }
    if (!mode.empty())
        ModeScope shown(dynamic_cast<MGuiManaged*>(AfxGetMainWnd()), mode);
    // Comes after the mode has been applied. Switching from 5 to 5 neither closes nor reopens the
    // dialogs.
    if (p.next == 5 && p.previous != 5 && frame)
        frame->OpenToolingDialogs(4);
    // Runs last, when the scene, the dialogs and the mode are already those of the new module, and
    // whichever module that is.
    if (m_prepare)
        m_prepare();
    return true;
}

} // namespace ModuleSwitching
