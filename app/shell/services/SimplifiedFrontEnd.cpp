/*
 * Runs the simplified editions' state machine on top of the application. ReadEditionFacts collects
 * the product's facts, StartSimplifiedFrontEnd wraps them in a ShellFrontEndHost, builds the
 * machine on that host and installs hooks in the frame, the tools and the document. The host
 * answers the machine's requests by looking up the database, parts and view afresh in each call.
 * The hooks hold plain pointers to the machine, so StopSimplifiedFrontEnd has to empty them before
 * it destroys the machine.
 */
#include "shell/services/SimplifiedFrontEnd.h"

#include <vector>

#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/FrontEndSlots.h"
#include "document/project/DocumentProjects.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/shell/ShellFolders.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/subpages/ContainerDialogs.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/subpages/MainDialogs.h"
#include "shell/CorvanApp.h"
#include "shell/services/ApplicationModules.h"
#include "shell/startup/MProductDefinition.h"
#include "tooling/design/PartsIntoMemory.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/creation/cut/CutRun.h"
#include "tools/modification/marking/MarkingHost.h"
#include "shell/services/ModificationToolsSetup.h"
#include "ui/machines/MachineFiles.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/view/CorvanView.h"
#include "xmlpersist/zip/SAXEncryption.h"

namespace Corvan {

namespace {

// The frame command the start toggles the marked borders with.
constexpr UINT kBordersMarkedId = 32920;
constexpr unsigned kMachineExtensionText = 36782;
constexpr int32_t kAddPartsUndoKind = 7;
constexpr int32_t kDataSetsChanged = 33;

// Null while there is no application object; callers treat that as having no data sets.
CorvanCore::Database* Database()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Takes a snapshot of the active data set's parts in query order, empty without a database. The
// pointers are borrowed, so the list must not outlive a change to the data set.
std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* database = Database())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
            parts.push_back(part);
    return parts;
}

// The index is a position in a list rebuilt at each call, so it stays meaningful only while the
// active data set and its parts are unchanged. With three parts, index 2 gives the last one and
// index 3 gives null, which PartVisible reports as false and SetPartSelected ignores.
CorvanCore::Part* ActivePart(std::size_t index)
{
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    return index < parts.size() ? parts[index] : nullptr;
}

CCorvanView* ActiveView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

void PostDataSetsChanged()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kDataSetsChanged, document, nullptr);
}

// The machine the application runs at the moment, for the frame's state commands, the fix
// wizard's end and the new-document restart.
Editions::GuiStateMachine* g_running = nullptr;

} // namespace

// The light edition and the jewellery line without an edition of its own both fall to the default
// branch and read the platform list.
const wchar_t* EditionDefaultPlatformValue(Editions::Edition edition)
{
    switch (edition) {
    case Editions::Edition::Meridex:
        return L"DefaultMeridexPlatform";
    case Editions::Edition::Kyvern:
        return L"DefaultKyvernPlatform";
    default:
        return L"DefaultPlatforms.MiniCorvan";
    }
}

std::wstring EditionDefaultPlatformName(Editions::Edition edition, const std::wstring& text)
{
    if (edition == Editions::Edition::Meridex || edition == Editions::Edition::Kyvern)
        return text;
    // "name:count;name:count;": a file named after the whole list would never be found.
    const std::size_t end = text.find_first_of(L":;");
    // For "Alpha:2;Beta:1;" the first separator is at 5, which leaves "Alpha". Without a separator
    // find_first_of gives npos, and substr then keeps the whole text.
    return text.substr(0, end);
}

// The edition is settled first because it decides which registry value is read. FrontEnd::None
// keeps the edition that EditionFacts starts with, and the jewellery line is a separate flag
// beside the edition. With an empty reader, or one that returns false, the platform name stays at
// its initial value.
Editions::EditionFacts ReadEditionFacts(const MProductDefinition& definition,
    const std::function<bool(const wchar_t* value, std::wstring& text)>& readRegistryText)
{
    Editions::EditionFacts facts;
    switch (definition.GetFrontEnd()) {
    case MProductDefinition::FrontEnd::Light:
        facts.edition = Editions::Edition::Light;
        break;
    case MProductDefinition::FrontEnd::Meridex:
        facts.edition = Editions::Edition::Meridex;
        break;
    case MProductDefinition::FrontEnd::Kyvern:
        facts.edition = Editions::Edition::Kyvern;
        break;
    case MProductDefinition::FrontEnd::None:
        break;
    }
    facts.jewelleryLine = definition.IsJewelleryLine();
    std::wstring text;
    if (readRegistryText && readRegistryText(EditionDefaultPlatformValue(facts.edition), text))
        facts.defaultPlatformName = EditionDefaultPlatformName(facts.edition, text);
    return facts;
}

std::unique_ptr<Editions::IStateDialog> ShellFrontEndHost::MakeDialog(Editions::StateId state)
{
    return m_dialogs ? m_dialogs(state) : nullptr;
}

std::size_t ShellFrontEndHost::PartCount() const
{
    return ActiveParts().size();
}

bool ShellFrontEndHost::PartVisible(std::size_t part) const
{
    const CorvanCore::Part* p = ActivePart(part);
    return p && p->IsVisible();
}

void ShellFrontEndHost::SetPartSelected(std::size_t part, bool selected)
{
    if (CorvanCore::Part* p = ActivePart(part))
        p->SetSelected(selected);
}

// Suspensions do not nest: a second call while one is held changes nothing, so two calls here are
// ended by a single ResumePartNotifications. Without a database or proxy nothing is held.
void ShellFrontEndHost::SuspendPartNotifications()
{
    CorvanCore::Database* database = Database();
    if (!m_suspend && database && database->GetNotificationProxy())
        m_suspend.emplace(*database->GetNotificationProxy());
}

// Destroying the held object ends the suspension; with none held this does nothing.
void ShellFrontEndHost::ResumePartNotifications()
{
    m_suspend.reset();
}

void ShellFrontEndHost::RefreshViewOverlays()
{
    ViewFit::RefreshAllViewOverlays();
}

void ShellFrontEndHost::PopAllMouseModes()
{
    DocumentHooks::GetApplicationHost().PopAllMouseModes();
}

void ShellFrontEndHost::SetPreparePlatformFlag(bool on)
{
    DocumentFrontEnd::SetPreparePlatformActive(on);
}

void ShellFrontEndHost::ClearUndoHistory()
{
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
}

void ShellFrontEndHost::SetProjectObfuscationKey(std::uint32_t key)
{
    SetBuiltInKey(key);
}

void ShellFrontEndHost::BringMeshesIntoMemory()
{
    ToolingDesign::BringPartsIntoMemory();
}

void ShellFrontEndHost::SetDisplayModePair(int pair, bool first, bool second, unsigned statusText)
{
    ToolingDesign::SetDisplayModePair(pair, first, second, statusText);
}

// One name is known here, Editions::kBordersMarkedCommand, and it is sent as its numeric menu
// command; other names are ignored. The null test must stand before the std::wstring is built,
// since a string cannot be made from a null pointer.
void ShellFrontEndHost::SendFrameCommand(const wchar_t* name)
{
    CWnd* frame = AfxGetMainWnd();
    if (!frame || !frame->m_hWnd || !name || std::wstring(name) != Editions::kBordersMarkedCommand)
        return;
    frame->SendMessage(WM_COMMAND, kBordersMarkedId, 0);
}

bool ShellFrontEndHost::ActiveDataSetHasMachine() const
{
    CorvanCore::Database* database = Database();
    return database && MachineLayer::GetMachine(database->GetActiveDataSet()) != nullptr;
}

// The inner block limits the suspension to the removal. It has ended when PostDataSetsChanged
// runs, so removing three sets posts one change from here, after the last set has gone. In the
// jewellery line the undo history is cleared as well, so that no undo step refers back to the
// removed sets.
void ShellFrontEndHost::RemoveAllDataSets()
{
    CorvanCore::Database* database = Database();
    if (!database)
        return;
    {
        std::optional<ScopedNotificationSuspend> suspend;
        if (database->GetNotificationProxy())
            suspend.emplace(*database->GetNotificationProxy());
        // Iterates over a copy, because RemoveItem changes the database's own list during the
        // loop.
        const std::vector<CorvanCore::DataSet*> sets = database->GetDataSets();
        for (CorvanCore::DataSet* set : sets)
            database->RemoveItem(set, true);
    }
    PostDataSetsChanged();
    if (m_facts.jewelleryLine)
        ClearUndoHistory();
}

// Builds the set the user starts in: it is added to the database, given its machine and activated
// before parts go into it. The parts are virtual copies of those in the main data set, which keeps
// its originals. Without a database nothing happens, and the folder preference is not written
// either.
void ShellFrontEndHost::CreateStartDataSet(const std::wstring& machineFolder, const std::wstring& machineFile)
{
    CorvanCore::Database* database = Database();
    if (!database)
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"Working_Folders", L"machine_folder", CorvanCore::PreferenceValue(machineFolder));
    // A file that cannot be read leaves the default machine: the front end still starts.
    auto definition = std::make_unique<MSAXMachine>();
    // A failed load may have filled the object in part, so a fresh one replaces it.
    if (!definition->Load(MFileName(machineFile.c_str()), false))
        definition = std::make_unique<MSAXMachine>();
    auto* set = new CorvanCore::DataSet();
    database->AddDataSet(set);
    MachineLayer::SetMachine(set, machines_ui::CreateMachineItem(*definition));
    database->ActivateDataSet(set);
    // The parts are collected before the first copy is made, so the query is not running while
    // items are created and moved.
    std::vector<CorvanCore::Part*> mainParts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetMainDataSet()))
        mainParts.push_back(part);
    {
        // The undo step exists in the jewellery line alone, and there only when parts will be
        // copied, so an empty main data set leaves no empty step behind. It closes at the end of
        // this block, before the change is posted.
        std::optional<CorvanCore::UndoableActionScope> step;
        if (m_facts.jewelleryLine && !mainParts.empty())
            step.emplace(kAddPartsUndoKind);
        for (CorvanCore::Part* part : mainParts)
            database->MoveItemToDataSet(set, part->CreateVirtualCopy(), true);
    }
    PostDataSetsChanged();
    // The Kyvern front end keeps the camera its tray view sets.
    if (m_facts.edition != Editions::Edition::Kyvern && ActiveView())
        ViewFit::ZoomActiveViewToFit();
}

void ShellFrontEndHost::RebuildViewTabs()
{
    if (CCorvanView* view = ActiveView())
        view->RebuildSceneTabs();
}

// The function writes up to MAX_PATH characters, hence the buffer's size. FALSE asks it not to
// create a missing folder; a failure gives an empty string.
std::wstring ShellFrontEndHost::CommonProgramFilesFolder() const
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES_COMMON, FALSE))
        return std::wstring();
    return path;
}

std::wstring ShellFrontEndHost::MachineFileExtension() const
{
    return LoadResourceText(kMachineExtensionText);
}

// False tells the caller that no window is shown: the main window is not a CMainFrame, or the tool
// window could not be made.
bool ShellFrontEndHost::ShowFrameReductionTool()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CWnd* tool = frame ? frame->EnsureToolWindow(FrameToolWindow::TriangleReduction) : nullptr;
    if (!tool || !tool->m_hWnd)
        return false;
    tool->ShowWindow(SW_SHOW);
    return true;
}

// Success is judged by the window handle, since an object without a window would show the user
// nothing.
bool ShellFrontEndHost::ShowRefineAndSmoothTool()
{
    CDlgRefineAndSmoothParts* tool = CDlgRefineAndSmoothParts::Open(AfxGetMainWnd());
    return tool && tool->m_hWnd;
}

// The order matters: host, machine, dialog factory and tool hooks are in place before Start,
// because the first state may already ask for a dialog. The module commands and the document hooks
// follow after it. Facts that describe no simplified edition give null, and nothing is installed.
std::unique_ptr<SimplifiedFrontEnd> StartSimplifiedFrontEnd(Editions::EditionFacts facts)
{
    if (!Editions::IsSimplifiedFrontEnd(facts))
        return nullptr;
    auto frontEnd = std::make_unique<SimplifiedFrontEnd>();
    // The facts are moved into the host here, so everything below has to read them from the host
    // and not from the parameter.
    frontEnd->host = std::make_unique<ShellFrontEndHost>(std::move(facts));
    frontEnd->machine = std::make_unique<Editions::GuiStateMachine>(*frontEnd->host);
    // The hooks capture this plain pointer. It stays valid when the result is handed to the
    // caller, because moving a unique_ptr does not move the object it owns.
    Editions::GuiStateMachine* machine = frontEnd->machine.get();
    // A reference to the host's own facts, so the dialogs and the Kyvern module also see the
    // change made to newDocumentPhase after the start.
    const Editions::EditionFacts& running = frontEnd->host->Facts();
    // The main state has the edition's main window of buttons; the tools and
    // prepare-platform states have their containers.
    frontEnd->host->SetDialogFactory([machine, &running](Editions::StateId state) -> std::unique_ptr<Editions::IStateDialog> {
        if (state == Editions::StateId::Main)
            return std::make_unique<Editions::MainStateDialog>(running, *machine, AfxGetMainWnd());
        // The remaining states get no dialog from here: the fix wizard, for example, gets null.
        if (state != Editions::StateId::Tools && state != Editions::StateId::PreparePlatform)
            return nullptr;
        const Editions::ContainerKind kind = state == Editions::StateId::Tools ? Editions::ContainerKind::Tools
                                                                                : Editions::ContainerKind::PreparePlatform;
        return std::make_unique<Editions::ContainerStateDialog>(kind, running, AfxGetMainWnd(),
            [machine](Editions::ContainerStateDialog* dialog) {
                // The machine learns that the dialog is gone before it changes state, so the
                // change does not work with a deleted dialog.
                machine->DialogDeleted(dialog);
                machine->ReturnFromState();
            });
    });
    // Set before Start, so that a frame command arriving during the start already finds the
    // machine.
    g_running = machine;
    // The frame tools' windows end their states; closed while another state is in front
    // they only keep a later return from coming back to them.
    MarkingHostSupport::SetGuiStateReturn(
        [machine] { machine->ReturnFromState(Editions::StateId::TriangleReduction); });
    CDlgRefineAndSmoothParts::SetEndedHandler(
        [machine] { machine->ReturnFromState(Editions::StateId::RefineAndSmooth); });
    // Switched back by StopSimplifiedFrontEnd, so the two calls belong together.
    UseTriangleReductionMarkingPanel(true);
    frontEnd->machine->Start();
    // The start belongs to the first document; later new documents are the user's.
    frontEnd->host->MutableFacts().newDocumentPhase = false;
    Editions::KyvernModule::Instance().Attach(machine, &running);
    if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp())) {
        // Module 1 stands for the tools state and module 2 for the prepare-platform state.
        // StopSimplifiedFrontEnd empties the same two numbers, so a module added here needs its
        // counterpart there.
        app->GetModuleController().SetModule(1, [machine] { machine->SetState(Editions::StateId::Tools); });
        app->GetModuleController().SetModule(2, [machine] { machine->SetState(Editions::StateId::PreparePlatform); });
        // The frame's tray steps are the module's page kinds.
        app->GetKyvernModule().SetStepRunner([](int32_t step) { Editions::KyvernModule::Instance().Open(int(step)); });
        // Reads the page from the module at each call, so the frame keeps no copy of the step that
        // could fall behind.
        app->GetKyvernModule().SetStepReader([] { return int32_t(Editions::KyvernModule::Instance().PageKind()); });
    }
    if (frontEnd->host->Facts().edition == Editions::Edition::Kyvern) {
        // Each new document runs the machine's Start again, now with newDocumentPhase false,
        // unlike the first start above.
        DocumentFrontEnd::SetNewDocumentHandler([machine] { machine->Start(); });
        // A cut's open pieces would stop the printer's job: they are repaired after the cut
        // while the printer is the active machine.
        CutTool::SetRepairAfterCut([] {
            // The machine is looked up when the hook is asked, not when it is installed, so a
            // change of the active machine takes effect at the next cut. Without a database or an
            // active machine the answer is false.
            CorvanCore::Application* application = CorvanCore::Application::Instance();
            CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
            MachineLayer::IMachine* active = database ? MachineLayer::GetActiveMachine(database) : nullptr;
            return active && Editions::IsKyvernMachine(&active->GetMachineDefinition());
        });
    }
    // The jewellery line keeps its work in job files: the project saves write the job.
    if (frontEnd->host->Facts().jewelleryLine)
        GetProjectPathHooks().productLineSave = [] { return Editions::SaveJewelleryJobAs(true); };
    return frontEnd;
}

// Takes the owning pointer by reference and leaves it null, so a second call returns at once.
// Hooks that were set for one edition only are emptied in every case, which spares this function
// from knowing the edition.
void StopSimplifiedFrontEnd(std::unique_ptr<SimplifiedFrontEnd>& frontEnd)
{
    if (!frontEnd)
        return;
    DocumentFrontEnd::SetNewDocumentHandler({});
    GetProjectPathHooks().productLineSave = {};
    CutTool::SetRepairAfterCut({});
    if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp())) {
        app->GetModuleController().SetModule(1, {});
        app->GetModuleController().SetModule(2, {});
        app->GetKyvernModule().SetStepRunner({});
        app->GetKyvernModule().SetStepReader({});
    }
    // The module holds pointers to the machine and to the host's facts, so it is detached while
    // both still exist.
    Editions::KyvernModule::Instance().Attach(nullptr, nullptr);
    MarkingHostSupport::SetGuiStateReturn({});
    CDlgRefineAndSmoothParts::SetEndedHandler({});
    UseTriangleReductionMarkingPanel(false);
    // Cleared before the machine goes, so a state command arriving during its destruction does
    // nothing.
    g_running = nullptr;
    // The machine was built on a reference to the host, and its dialogs refer to the host's facts.
    // It therefore has to go first, while the host is still alive.
    frontEnd->machine.reset();
    frontEnd.reset();
}

void EnterFrontEndFixWizardState()
{
    if (g_running)
        g_running->SetState(Editions::StateId::FixWizard);
}

// The way back from this state is the hook given to MarkingHostSupport::SetGuiStateReturn at the
// start, so it has no return function here as the fix wizard has.
void EnterFrontEndReductionState()
{
    if (g_running)
        g_running->SetState(Editions::StateId::TriangleReduction);
}

// Names the state that has ended instead of simply going back, so the machine can tell a late end
// of the wizard from a return out of the state now in front.
void ReturnFromFrontEndFixWizardState()
{
    if (g_running)
        g_running->ReturnFromState(Editions::StateId::FixWizard);
}

} // namespace Corvan
