/*
 * Offers the print queue's functions as menu items, tool-window buttons and command handlers of
 * the main frame. The dispatcher's handlers carry no object: they find the current
 * PrintQueueCommands through a global and pass the identifier to Execute or UpdateStatus. Database
 * notifications rebuild the additional functions from the active platform's printer, then refresh
 * the print menu and the tool window. Listening runs only between SetSuspended(false) and
 * SetSuspended(true), which follow the switching of the program's modules. The frame, dispatcher
 * and active module are kept in globals, because the frame may be attached before or after the
 * commands are made.
 */
#include "machines/buildprep/printqueue/PrintQueueCommands.h"

#include <functional>
#include <memory>

#include "document/commands/CommandReasons.h"
#include "machines/buildprep/printqueue/BuildCommand.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "machines/buildprep/printqueue/WorkerThread.h"
#include "mfcext/CmdDispatch.h"
#include "model/operations/CorvanException.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/DebugOutput.h"
#include "ui/controlkit/toolbars/DlgQuasiToolbar.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/view/CorvanView.h"

namespace printqueue {

namespace {

const GUID kConfigurePlatformKind = {0xB9B18393, 0x75A3, 0x4F31, {0x92, 0xBA, 0x2C, 0x14, 0x76, 0x2A, 0xB5, 0x0E}};
const GUID kConfigurePartsKind = {0x9F1BAD27, 0xBA22, 0x432D, {0x8C, 0x9C, 0xAD, 0xF3, 0xF1, 0xDC, 0xA7, 0x8F}};
const GUID kPlacementKind = {0x0538CEA5, 0x55DE, 0x4669, {0x95, 0x50, 0x9B, 0x6C, 0x99, 0x1D, 0x21, 0xB4}};

// Set by the constructor and cleared by the destructor; the dispatcher's bridges reach the
// commands through it.
PrintQueueCommands* g_commands = nullptr;
// Frame and dispatcher are set and cleared together, so either both are there or neither is.
CFrameWnd* g_frame = nullptr;
MFCA::CmdMessageDispatcher* g_dispatcher = nullptr;
// The module last switched to; 0 is the one in which these commands are active, -1 stands for none
// so far.
int g_activeModule = -1;

void ToDebugger(const std::wstring& text) { ::OutputDebugStringW((L"Print queues: " + text + L"\n").c_str()); }

// Prefers the description the server supplied; without one the text belonging to the error code is
// used.
std::wstring ErrorText(const _com_error& e) { return e.Description().empty() ? e.ErrorMessage() : e.Description(); }

// Runs the work; a failure's text goes to the debugger output instead. False when it failed.
template <class Work>
bool Quietly(Work&& work)
{
    // Catches the three kinds of exception the queue code raises; anything else passes through to
    // the caller.
    try {
        work();
        return true;
    } catch (const _com_error& e) {
        ToDebugger(ErrorText(e));
    } catch (const CorvanException& e) {
        ToDebugger(e.GetMessage());
    } catch (const std::exception& e) {
        ToDebugger(CString(e.what()).GetString());
    }
    return false;
}

std::wstring Text(UINT id, const wchar_t* fallback)
{
    // The fallback serves both a missing string resource and an empty one.
    CString text;
    if (text.LoadString(id) && !text.IsEmpty())
        return std::wstring(static_cast<LPCWSTR>(text));
    return fallback;
}

constexpr UINT kTextMenuCaption = 45311;
constexpr UINT kTextAdditionalFunctions = 45312;

CorvanCore::Database* SceneDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

bool HoldsPart(CorvanCore::DataSet* set) { return set && CorvanCore::DataSet::CountParts(set, false) > 0; }

// The processor kind behind an action, or null. Estimate is null here too, since RecordFor finds
// its processor in another way.
const GUID* KindOf(QueueAction action)
{
    switch (action) {
    case QueueAction::ConfigurePlatform:
        return &kConfigurePlatformKind;
    case QueueAction::ConfigureParts:
        return &kConfigurePartsKind;
    case QueueAction::AutomaticPlacement:
        return &kPlacementKind;
    default:
        return nullptr;
    }
}

const wchar_t* JobNameOf(QueueAction action)
{
    switch (action) {
    case QueueAction::ConfigurePlatform:
        return L"CorvanConfigurePlatform";
    case QueueAction::ConfigureParts:
        return L"CorvanConfigureParts";
    case QueueAction::AutomaticPlacement:
        return L"CorvanPlaceAutomatically";
    case QueueAction::Estimate:
        return L"CorvanEstimatePrintConsumptions";
    default:
        return L"CorvanProcess";
    }
}

// The queue's processor record a built-in processor command runs; null without one.
// The queue's processor records; none when the queue cannot list them (the menus then offer
// no processor and say nothing).
const std::vector<ProcessorRecord>& RecordsOf(Communicator& communicator, const GUID& queueId)
{
    // Static, so that the reference returned after a failure still refers to a living list.
    static const std::vector<ProcessorRecord> none;
    const std::vector<ProcessorRecord>* records = &none;
    Quietly([&] { records = &communicator.GetProcessors(queueId); });
    return *records;
}

// Null for Build and ConfigurePrinter as well, which have no kind. The result points into the list
// passed in and is good only as long as that list is.
const ProcessorRecord* RecordFor(QueueAction action, const std::vector<ProcessorRecord>& records)
{
    if (action == QueueAction::Estimate)
        return FindEstimationProcessor(records);
    const GUID* kind = KindOf(action);
    return kind ? FindProcessorOfKind(records, *kind) : nullptr;
}

std::vector<CommandEntry> BuiltInTable()
{
    using A = QueueAction;
    // Each row holds the command identifier, registry name, caption, action and placement: 0 puts
    // it in the print menu, 1 in the Additional Functions sub-menu. Build must stay last, because
    // UpdateMenus takes it with back().
    return {
        {38844, L"Zirov3I.ConfigurePrinter", L"Configure Printer", A::ConfigurePrinter, 0},
        {38847, L"Zirov3I.ConfigurPlatform", L"Configure Platform", A::ConfigurePlatform, 0},
        {38848, L"Zirov3I.ConfigureParts", L"Configure Parts", A::ConfigureParts, 0},
        {38849, L"Zirov3I.AutomaticPlacement", L"Automatic Placement", A::AutomaticPlacement, 1},
        {38850, L"Zirov3I.PrintConsumptionEstimations", L"Build Consumption Estimations", A::Estimate, 1},
        {kBuildCommandId, L"Zirov3I.Print", L"Build", A::Build, 0},
    };
}

// Where an item sits in a menu tree: the menu that holds it and its position.
struct MenuPlace {
    HMENU menu = nullptr;
    int position = -1;
};

// Searches depth first, testing an item before its sub-menu. The place names the menu that
// directly holds the item, so its position can be used with MF_BYPOSITION. A null menu counts no
// items and gives an empty place.
MenuPlace FindItem(HMENU menu, const std::function<bool(HMENU, int)>& matches)
{
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        if (matches(menu, i))
            return {menu, i};
        if (HMENU sub = GetSubMenu(menu, i))
            if (MenuPlace inner = FindItem(sub, matches); inner.menu)
                return inner;
    }
    return {};
}

MenuPlace FindPopupItem(HMENU root, HMENU popup)
{
    return FindItem(root, [popup](HMENU m, int i) { return GetSubMenu(m, i) == popup; });
}

// The dispatcher's bridges: the identifier travels in the message.
bool InvokeExecute(const MFCA::CmdMessageFunctor&, const MFCA::CmdMessageCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    const UINT id = message.GetIdentifier();
    // The commands may be gone while a handler is still bound; that case raises a reported failure
    // like any other.
    RunReportingFailure([id] {
        PrintQueueCommands* commands = PrintQueueCommands::Current();
        if (!commands)
            throw CorvanException(QueueText(kTextNoSuchQueue));
        commands->Execute(id);
    });
    return MFCA::CmdMessageCommandTraits::DefaultResult(message);
}

bool InvokeUpdate(const MFCA::CmdMessageFunctor&, const MFCA::CmdMessageCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CCmdUI& ui = MFCA::CmdMessageUIStatusTraits::ParamFromMessage(message, static_cast<MFCA::Param::CmdUI*>(nullptr));
    // Without commands the item is greyed and tells the reason, rather than being left in its
    // previous state.
    if (PrintQueueCommands* commands = PrintQueueCommands::Current())
        commands->UpdateStatus(message.GetIdentifier(), ui);
    else
        GreyCommandTelling(ui, QueueText(kTextNoServer));
    return MFCA::CmdMessageUIStatusTraits::DefaultResult(message);
}

// Keeps the active view's commands from starting while a print-queue command runs (the
// worker's pump goes on dispatching meanwhile).
class ViewCommandsBlocked {
public:
    // A frame whose active view is no CCorvanView, or that has none, gives null, and nothing is
    // blocked.
    explicit ViewCommandsBlocked(CFrameWnd& frame) : m_view(dynamic_cast<CCorvanView*>(frame.GetActiveView()))
    {
        if (m_view)
            m_view->AddCommandBlocker(&m_blocker);
    }
    ~ViewCommandsBlocked()
    {
        if (m_view)
            m_view->RemoveCommandBlocker(&m_blocker);
    }
    // The view holds the address of m_blocker, which a copy would not share; hence no copying.
    ViewCommandsBlocked(const ViewCommandsBlocked&) = delete;
    ViewCommandsBlocked& operator=(const ViewCommandsBlocked&) = delete;

private:
    struct All : ICommandBlocker {
        bool IsBlocked(UINT) const override { return true; }
    } m_blocker;
    CCorvanView* m_view;
};

} // namespace

// Only registers the object and enables it. Listening and the menus wait for SetSuspended(false).
PrintQueueCommands::PrintQueueCommands(PrintQueueModule& module, CFrameWnd& frame,
                                       MFCA::CmdMessageDispatcher& dispatcher)
    : m_module(module), m_frame(frame), m_dispatcher(dispatcher), m_builtIn(BuiltInTable())
{
    g_commands = this;
    SetEnabled(true);
}

PrintQueueCommands::~PrintQueueCommands()
{
    // Listening ends first, so that no notification rebuilds menus or the tool window while they
    // are being taken down.
    SetSuspended(true);
    if (DlgQuasiToolbar* window = DlgQuasiToolbar::GetInstance())
        window->DestroyWindow();
    for (const CommandEntry& entry : m_additional)
        Unbind(entry);
    for (const CommandEntry& entry : m_builtIn)
        Unbind(entry);
    // The flow toolbar's button keeps its handler.
    BindBuildCommand(m_dispatcher);
    ReleaseMenus();
    // Another object may have registered itself in the meantime; its pointer must stay.
    if (g_commands == this)
        g_commands = nullptr;
}

PrintQueueCommands* PrintQueueCommands::Current() { return g_commands; }

void PrintQueueCommands::ReleaseMenus()
{
    // The print-queue item becomes the plain command it was; that also ends the print menu.
    if (m_printMenu && IsMenu(m_printMenu))
        if (HMENU bar = m_frame.GetSafeHwnd() ? ::GetMenu(m_frame.GetSafeHwnd()) : nullptr)
            if (MenuPlace place = FindPopupItem(bar, m_printMenu); place.menu) {
                // Read before the item is replaced, so that the plain command keeps the caption
                // the item showed last.
                wchar_t caption[256] = {};
                GetMenuStringW(place.menu, UINT(place.position), caption, 256, MF_BYPOSITION);
                // The registry's global identifier is preferred; without a controller or a
                // positive identifier the frame's own command is used.
                const int global = MGuiManagement::GetController()
                                       ? MGuiManagement::GetController()->GetCommandId(L"File.Zirov3I")
                                       : -1;
                ModifyMenuW(place.menu, UINT(place.position), MF_BYPOSITION | MF_STRING,
                            global > 0 ? UINT_PTR(global) : UINT_PTR(kPrintQueueMenuCommand), caption);
            }
    // Reached with a living menu only when it was not found in the bar. The handle is tested
    // because replacing the item above may already have ended it.
    if (m_printMenu && IsMenu(m_printMenu))
        DestroyMenu(m_printMenu);
    // Destroying a menu also destroys its sub-menus, so this one is usually gone with the print
    // menu; the test prevents a second destruction.
    if (m_additionalMenu && IsMenu(m_additionalMenu))
        DestroyMenu(m_additionalMenu);
    m_printMenu = m_additionalMenu = nullptr;
}

// May be called repeatedly with the same value: m_listening keeps the listener from being added
// twice. Resuming also refreshes the menus and the tool window, since changes made while suspended
// were not heard.
void PrintQueueCommands::SetSuspended(bool suspended)
{
    CorvanCore::Database* database = SceneDatabase();
    if (suspended) {
        if (m_listening && database)
            database->RemoveListener(this);
        m_listening = false;
        return;
    }
    if (!m_listening && database) {
        database->AddListener(this);
        m_listening = true;
    }
    // Listening has already begun here, but without a communicator the menus are left alone.
    if (!m_module.GetCommunicator())
        return;
    try {
        // Each of these failures leaves as CorvanException, the one type OnPrintQueueModuleSwitch
        // catches.
        UpdateMenus();
        UpdateToolWindow();
    } catch (const _com_error& e) {
        throw CorvanException(ErrorText(e));
    } catch (const CorvanException&) {
        throw;
    } catch (const std::exception& e) {
        throw CorvanException(e.what());
    }
}

void PrintQueueCommands::OnNotify(INotification* notification)
{
    if (!m_module.GetCommunicator())
        return;
    // A server that fails to answer must not raise an exception in the code that sent the
    // notification, so the text goes to the debugger.
    Quietly([&] {
        namespace N = CorvanCore::Notifications;
        if (dynamic_cast<N::DataSetActivated*>(notification)) {
            UpdateMenus();
            UpdateToolWindow();
        } else if (dynamic_cast<Zirov3I::UIUpdated*>(notification)) {
            // The platform has not changed in this case, so the menus are refreshed and the tool
            // window is left as it is.
            UpdateMenus();
        } else if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
            if (completed->GetChanges() & 0x400u) {
                UpdateMenus();
                UpdateToolWindow();
            }
        }
    });
}

bool PrintQueueCommands::HasMenuBar() const
{
    return m_frame.GetSafeHwnd() && ::GetMenu(m_frame.GetSafeHwnd()) != nullptr;
}

void PrintQueueCommands::UpdateMenus()
{
    // Without a menu bar only Build is registered and bound, once. The separate flag
    // m_builtInBound lets the full set still be bound if a bar appears later.
    if (!HasMenuBar()) {
        if (!m_buildBound) {
            RegisterCommand(m_builtIn.back());
            BindBuildCommand(m_dispatcher);
            m_buildBound = true;
        }
        return;
    }
    // The built-in commands stay bound, in the menus or not, so that each answers with its
    // state and reason (the tool window's buttons and the flow toolbar's Build ask too).
    if (!m_builtInBound) {
        for (const CommandEntry& entry : m_builtIn) {
            RegisterCommand(entry);
            Bind(entry);
        }
        m_builtInBound = true;
    }
    // The sub-menu comes first: BuildPrintMenu attaches its handle and greys it according to the
    // number of its items.
    RebuildAdditionalFunctionsMenu();
    BuildPrintMenu();
}

// Registers the command with the registrar whose target is this frame. Without a controller,
// registry or such registrar it does nothing, and AppendTo then falls back on the command's own
// identifier.
void PrintQueueCommands::RegisterCommand(const CommandEntry& entry)
{
    MGuiController* controller = MGuiManagement::GetController();
    MCommandInfoManager* registry = controller ? controller->GetRegistry() : nullptr;
    if (!registry)
        return;
    MGuiRegistrar* owner = nullptr;
    for (MGuiRegistrar* registrar : controller->GetRegistrars())
        if (registrar->GetCommandTarget() == &m_frame) {
            owner = registrar;
            break;
        }
    if (!owner)
        return;
    // Registered only when the identifier is still unknown to this registrar, since the menus are
    // rebuilt many times; the caption below is renewed each time.
    if (registry->FindCommandId(int32_t(entry.id), owner) == -1)
        owner->RegisterCommand(entry.id, entry.name, false, false, false);
    // A processor's position may hold another processor for the next printer.
    if (MCommandInfo* info = registry->FindCommandByName(entry.name))
        info->caption = entry.menuText;
}

void PrintQueueCommands::Bind(const CommandEntry& entry)
{
    MFCA::CmdMessageFunctor run;
    // The functor holds only a function, no pointer to this object, so a handler that outlives the
    // commands finds null through Current() instead of a dead object.
    run.invoker = &InvokeExecute;
    m_dispatcher.SetCommandHandlerFunctor(entry.id, 0, run);
    MFCA::CmdMessageFunctor update;
    update.invoker = &InvokeUpdate;
    m_dispatcher.SetUIStatusHandlerFunctor(entry.id, update);
}

void PrintQueueCommands::Unbind(const CommandEntry& entry)
{
    m_dispatcher.RemoveCommandHandler(entry.id, 0);
    m_dispatcher.RemoveUIStatusHandler(entry.id);
}

void PrintQueueCommands::AppendTo(HMENU menu, const CommandEntry& entry)
{
    RegisterCommand(entry);
    Bind(entry);
    // Menu items carry the registry's global id when the command is registered there; the
    // registrar routes it back to the frame under its own id.
    MGuiController* controller = MGuiManagement::GetController();
    MCommandInfoManager* registry = controller ? controller->GetRegistry() : nullptr;
    const MCommandInfo* info = registry ? registry->FindCommandByName(entry.name) : nullptr;
    // The global identifier is taken only if the record found by name really belongs to this
    // command; a record with another local identifier would route the item elsewhere.
    const UINT itemId = info && info->localId == int32_t(entry.id) ? info->globalId : entry.id;
    AppendMenuW(menu, MF_STRING, itemId, entry.menuText.c_str());
}

void PrintQueueCommands::BuildPrintMenu()
{
    HMENU bar = ::GetMenu(m_frame.GetSafeHwnd());
    if (m_printMenu && !IsMenu(m_printMenu))
        m_printMenu = nullptr; // the frame rebuilt its menus
    // The menu is already in the bar: only its caption and the greying of the sub-menu need
    // renewing.
    if (m_printMenu && FindPopupItem(bar, m_printMenu).menu) {
        CaptionPrintMenu();
        return;
    }
    // The menu item of "File.Zirov3I": the registry's id for it, the frame's own without one.
    MGuiController* controller = MGuiManagement::GetController();
    const int global = controller ? controller->GetCommandId(L"File.Zirov3I") : -1;
    const UINT itemId = global > 0 ? UINT(global) : kPrintQueueMenuCommand;
    const MenuPlace place = FindItem(bar, [itemId](HMENU m, int i) {
        // Only a plain item counts, not one that already opens a sub-menu.
        return !GetSubMenu(m, i) && GetMenuItemID(m, i) == itemId;
    });
    // Without the item to replace, nothing is created.
    if (!place.menu)
        return;
    // Built only once; a print menu that still lives but is no longer in the bar is hung in again
    // as it is.
    if (!m_printMenu) {
        m_printMenu = CreatePopupMenu();
        for (const CommandEntry& entry : m_builtIn)
            if (entry.placement == 0)
                AppendTo(m_printMenu, entry);
        // From here on the sub-menu belongs to the print menu and is destroyed with it, which
        // RebuildAdditionalFunctionsMenu has to allow for.
        AppendMenuW(m_printMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_additionalMenu),
                    Text(kTextAdditionalFunctions, L"Additional Functions").c_str());
    }
    wchar_t caption[256] = {};
    GetMenuStringW(place.menu, UINT(place.position), caption, 256, MF_BYPOSITION);
    ModifyMenuW(place.menu, UINT(place.position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(m_printMenu),
                caption);
    CaptionPrintMenu();
}

void PrintQueueCommands::CaptionPrintMenu()
{
    HMENU bar = ::GetMenu(m_frame.GetSafeHwnd());
    const MenuPlace place = FindPopupItem(bar, m_printMenu);
    if (!place.menu)
        return;
    // The general caption stands unless the active platform has a printer, whose name then
    // replaces it.
    std::wstring caption = Text(kTextMenuCaption, L"Print Queue");
    if (CorvanCore::DataSet* set = ActivePlatform())
        if (const PrinterPtr printer = m_module.GetDataSetPrinter(*set))
            caption = printer->name;
    ModifyMenuW(place.menu, UINT(place.position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(m_printMenu),
                caption.c_str());
    // With no further functions the sub-menu would open on nothing: it is greyed.
    const bool extras = m_additionalMenu && GetMenuItemCount(m_additionalMenu) > 0;
    // The sub-menu is found by its handle, because an item that opens a sub-menu has no command
    // identifier to look for.
    for (int i = 0, n = GetMenuItemCount(m_printMenu); i < n; ++i)
        if (GetSubMenu(m_printMenu, i) == m_additionalMenu)
            EnableMenuItem(m_printMenu, UINT(i), MF_BYPOSITION | (extras ? MF_ENABLED : MF_GRAYED));
}

void PrintQueueCommands::RebuildAdditionalFunctionsMenu()
{
    if (m_additionalMenu && !IsMenu(m_additionalMenu))
        m_additionalMenu = nullptr;
    if (m_additionalMenu) {
        // Unbinding has to come before CollectAdditionalCommands clears the list, since the
        // identifiers to unbind are found only there.
        for (const CommandEntry& entry : m_additional)
            Unbind(entry);
        // Items carry global ids: emptying the sub-menu by position takes them all.
        for (int i = GetMenuItemCount(m_additionalMenu); i-- > 0;)
            DeleteMenu(m_additionalMenu, UINT(i), MF_BYPOSITION);
    } else {
        m_additionalMenu = CreatePopupMenu();
        // A print menu made before holds the sub-menu that went: it is made again.
        if (m_printMenu && IsMenu(m_printMenu)) {
            // ReleaseMenus also destroys the sub-menu created just above and sets its handle to
            // null, so a new one is created afterwards.
            ReleaseMenus();
            m_additionalMenu = CreatePopupMenu();
        }
    }
    // Both steps come before the filling: the first supplies the printer's own functions, the
    // second decides which built-in ones appear. Built-in functions stand first in the sub-menu.
    CollectAdditionalCommands();
    UpdateCommandAvailability();
    for (const CommandEntry& entry : m_builtIn)
        if (entry.placement == 1 && entry.available)
            AppendTo(m_additionalMenu, entry);
    for (const CommandEntry& entry : m_additional)
        AppendTo(m_additionalMenu, entry);
}

// Rebuilds the list of further processors for the active platform's printer. It ends up empty
// without a communicator, an active platform or a printer.
void PrintQueueCommands::CollectAdditionalCommands()
{
    m_additional.clear();
    Communicator* communicator = m_module.GetCommunicator();
    CorvanCore::DataSet* set = ActivePlatform();
    const PrinterPtr printer = communicator && set ? m_module.GetDataSetPrinter(*set) : nullptr;
    if (!printer)
        return;
    const std::vector<ProcessorRecord>& records = RecordsOf(*communicator, printer->queueId);
    for (size_t i = 0; i < records.size(); ++i) {
        const ProcessorRecord& r = records[i];
        // Left out are processors that have a command of their own, those whose input format the
        // program cannot write and the hidden ones. Flags 2 pass this test, as 2 & 1 is 0, but
        // give an entry without a tool button.
        if (IsBuiltInProcessorKind(r.kind) || !IsSupportedFormat(r.inputFormat) || (r.flags & kProcessorHidden))
            continue;
        // The limit counts accepted entries, not the records looked at.
        if (m_additional.size() == kMaxAdditionalCommands)
            break;
        CommandEntry entry;
        // Numbered by the record's place in the queue's list, not in m_additional: if only the
        // third record is accepted, it gets the base plus 3 and the name ending in 3.
        entry.id = kAdditionalCommandBase + UINT(i + 1);
        entry.name = L"Zirov3I.AdditionalCommand" + std::to_wstring(i + 1);
        entry.menuText = r.name;
        entry.action = QueueAction::Processor;
        entry.noToolButton = (r.flags & kProcessorNoButton) != 0;
        entry.processorId = r.id;
        m_additional.push_back(std::move(entry));
    }
}

void PrintQueueCommands::UpdateCommandAvailability()
{
    Communicator* communicator = m_module.GetCommunicator();
    CorvanCore::DataSet* set = ActivePlatform();
    const PrinterPtr printer = communicator && set ? m_module.GetDataSetPrinter(*set) : nullptr;
    for (CommandEntry& entry : m_builtIn) {
        entry.available = true;
        entry.noToolButton = entry.action == QueueAction::ConfigurePrinter;
        // Configuring the printer and building depend on no processor, so they stay available even
        // without a printer; Refusal explains later why they cannot run.
        if (entry.action == QueueAction::ConfigurePrinter || entry.action == QueueAction::Build)
            continue;
        // Unavailable until a processor is found, so nothing remains from the previous printer.
        entry.available = false;
        if (!printer)
            continue;
        if (const ProcessorRecord* r = RecordFor(entry.action, RecordsOf(*communicator, printer->queueId))) {
            entry.available = true;
            entry.noToolButton = (r->flags & kProcessorNoButton) != 0;
        }
    }
}

void PrintQueueCommands::UpdateToolWindow()
{
    if (!HasMenuBar())
        return;
    CorvanCore::DataSet* set = ActivePlatform();
    const PrinterPtr printer = m_module.GetCommunicator() && set ? m_module.GetDataSetPrinter(*set) : nullptr;
    DlgQuasiToolbar* window = DlgQuasiToolbar::GetInstance();
    // The window exists only for a platform with a printer and is closed as soon as there is none.
    if (!printer) {
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        return;
    }
    // An object without a window handle counts as absent, and the window is made again.
    const bool createdNow = !window || !window->GetSafeHwnd();
    if (createdNow)
        window = DlgQuasiToolbar::GetOrCreate(DlgQuasiToolbar::kTemplate);
    if (!window || !window->GetSafeHwnd())
        return;
    if (createdNow) {
        std::vector<UINT> ids;
        // A new window is given all the built-in buttons once, available or not; UpdateButtons
        // then selects those to show.
        for (const CommandEntry& entry : m_builtIn)
            ids.push_back(entry.id);
        window->InitButtons(ids);
    }
    window->SetWindowText(printer->name.c_str());
    std::vector<UINT> shown, extras;
    for (const CommandEntry& entry : m_builtIn)
        if (entry.available && !entry.noToolButton)
            shown.push_back(entry.id);
    for (const CommandEntry& entry : m_additional)
        if (!entry.noToolButton)
            extras.push_back(entry.id);
    window->UpdateButtons(extras, shown);
    // Shown without being activated, so that a refresh does not take the focus from the window the
    // user works in.
    window->ShowWindow(SW_SHOWNOACTIVATE);
}

// The reference points into one of the two lists. Rebuilding the menus replaces the entries of
// m_additional, so a caller that lets this happen needs a copy.
const CommandEntry& PrintQueueCommands::FindCommand(UINT id) const
{
    for (const CommandEntry& entry : m_builtIn)
        if (entry.id == id)
            return entry;
    for (const CommandEntry& entry : m_additional)
        if (entry.id == id)
            return entry;
    throw CorvanException(L"No such command.");
}

// Gives the reason a command cannot run now, or an empty text when it can. The checks go from the
// general to the particular, and the first that fails supplies the text.
std::wstring PrintQueueCommands::Refusal(const CommandEntry& entry, CorvanCore::DataSet* set)
{
    Communicator* communicator = m_module.GetCommunicator();
    if (!communicator)
        return QueueText(kTextNoServer);
    // Only the state is read, without waiting for the poll thread, because this runs for each
    // status update of a menu item or button.
    switch (communicator->QueueListState()) {
    case QueueDirectory::NotLoaded:
        return QueueText(kTextListing);
    case QueueDirectory::Failed:
        return QueueText(kTextNoServer);
    default:
        break;
    }
    if (!set)
        return QueueText(kTextNoPrinter);
    // Configuring the platform is not among these: it is offered for an empty platform too.
    const bool needsPart = entry.action == QueueAction::ConfigureParts ||
                           entry.action == QueueAction::AutomaticPlacement || entry.action == QueueAction::Estimate ||
                           entry.action == QueueAction::Build;
    if (entry.action == QueueAction::ConfigurePrinter) {
        const PrinterPtr printer = m_module.GetDataSetPrinter(*set);
        const DispatchPtr queue = printer ? communicator->FindQueue(printer->queueId) : DispatchPtr();
        if (!queue)
            return QueueText(kTextNoPrinter);
        return VariantToFlag(GetProperty(queue.Get(), dispid::QueueCanConfigure).v) ? L"" : QueueText(kTextNotConfigurable);
    }
    if (entry.action == QueueAction::Processor) {
        FindCommand(entry.id);
        return {};
    }
    // Comes before the printer check, so an empty platform without a printer is told about the
    // missing part.
    if (needsPart && !HoldsPart(set))
        return QueueText(kTextNoPartToSend);
    const PrinterPtr printer = m_module.GetDataSetPrinter(*set);
    if (!printer)
        return QueueText(kTextNoPrinter);
    // Build sends a print job and needs no processor, so a part and a printer are enough.
    if (entry.action == QueueAction::Build)
        return {};
    return RecordFor(entry.action, communicator->GetProcessors(printer->queueId)) ? L"" : QueueText(kTextNoProcessor);
}

void PrintQueueCommands::UpdateStatus(UINT id, CCmdUI& ui)
{
    // Set beforehand: if the query throws, Quietly swallows it and the command stays greyed with
    // this text.
    std::wstring refusal = QueueText(kTextNoAnswer);
    Quietly([&] { refusal = Refusal(FindCommand(id), ActivePlatform()); });
    if (refusal.empty())
        ui.Enable(TRUE);
    else
        GreyCommandTelling(ui, refusal);
}

// Expects a communicator; Execute has checked that before calling.
void PrintQueueCommands::Run(const CommandEntry& entry, CorvanCore::DataSet& set)
{
    Communicator& communicator = *m_module.GetCommunicator();
    switch (entry.action) {
    case QueueAction::Build:
        RunBuild();
        return;
    case QueueAction::ConfigurePrinter: {
        const DispatchPtr queue = m_module.GetDataSetQueue(set);
        // The server's configuration dialogs run while the program keeps repainting.
        RunInWorkerThread(AfxGetApp(), [&queue] {
            // The worker needs an apartment of its own before it can call the server.
            const WorkerApartment apartment;
            CallMethod(queue.Get(), dispid::QueueConfigure);
        });
        return;
    }
    case QueueAction::ConfigurePlatform:
    case QueueAction::ConfigureParts:
    case QueueAction::AutomaticPlacement: {
        const DispatchPtr queue = m_module.GetDataSetQueue(set);
        // KindOf is never null for the three actions that share this case, so it can be
        // dereferenced.
        ProcessorLauncher launcher(queue, communicator.GetProcessorOfKind(queue.Get(), *KindOf(entry.action)), &set);
        launcher.jobName = JobNameOf(entry.action);
        launcher.Run();
        return;
    }
    case QueueAction::Estimate: {
        const PrinterPtr printer = m_module.GetDataSetPrinter(set);
        if (!printer)
            throw CorvanException(QueueText(kTextNoSuchQueue));
        const ProcessorRecord* record = FindEstimationProcessor(communicator.GetProcessors(printer->queueId));
        if (!record)
            throw CorvanException(QueueText(kTextNoSuchProcessor));
        // The identifier is copied out, so that the later calls do not depend on the record
        // staying where it is.
        const GUID processorId = record->id;
        const DispatchPtr queue = m_module.GetDataSetQueue(set);
        ProcessorLauncher launcher(queue, communicator.GetProcessorById(queue.Get(), processorId), &set);
        launcher.jobName = JobNameOf(entry.action);
        launcher.Run();
        return;
    }
    case QueueAction::Processor: {
        const GUID processorId = FindCommand(entry.id).processorId;
        const DispatchPtr queue = m_module.GetDataSetQueue(set);
        ProcessorLauncher launcher(queue, communicator.GetProcessorById(queue.Get(), processorId), &set);
        // No job name is set here, so the launcher's own default applies.
        launcher.Run();
        return;
    }
    }
}

// Runs a command on the active platform. Failures of the kinds caught below leave as
// CorvanException with a text to show, whichever layer raised them.
void PrintQueueCommands::Execute(UINT id)
{
    // Stands outside the try, so the view's commands stay blocked until the function is left, by
    // return or by exception.
    ViewCommandsBlocked blocked(m_frame);
    try {
        // A copy: the run may refresh the lists the entry sits in.
        const CommandEntry entry = FindCommand(id);
        if (!m_module.GetCommunicator())
            throw CorvanException(QueueText(kTextNoSuchQueue));
        // Handled before the platform is looked up, so the missing-queue text below is not raised
        // for it.
        if (entry.action == QueueAction::Build) {
            RunBuild();
            return;
        }
        CorvanCore::DataSet* set = ActivePlatform();
        if (!set)
            throw CorvanException(QueueText(kTextNoSuchQueue));
        Run(entry, *set);
    } catch (const _com_error& e) {
        // The server reports a cancelled action as an error; it ends the command quietly, with no
        // message.
        if (IsServerCancellation(e.Error()))
            return;
        throw CorvanException(ErrorText(e));
    } catch (const CorvanException&) {
        throw;
    } catch (const std::exception& e) {
        throw CorvanException(e.what());
    }
}

// ---------------------------------------------------------------- the shell's calls

std::unique_ptr<PrintQueueCommands> MakeFrameCommands(PrintQueueModule& module)
{
    if (!g_frame || !g_dispatcher || !module.GetCommunicator())
        return nullptr;
    auto commands = std::make_unique<PrintQueueCommands>(module, *g_frame, *g_dispatcher);
    // The switch to module 0 may have come before these commands existed; they then start at once.
    // Otherwise they wait for OnPrintQueueModuleSwitch.
    if (g_activeModule == 0)
        commands->SetSuspended(false);
    return commands;
}

void AttachPrintQueueFrame(CFrameWnd* frame, MFCA::CmdMessageDispatcher* dispatcher)
{
    // Taken only as a pair: if either is null, both are cleared and the active module is
    // forgotten.
    g_frame = frame && dispatcher ? frame : nullptr;
    g_dispatcher = g_frame ? dispatcher : nullptr;
    if (!g_frame)
        g_activeModule = -1;
    // Stays empty when the frame is detached, so the registration below also replaces the earlier
    // answer.
    FrameHandling::FrameFactAnswer answer;
    if (g_frame)
        answer = [] {
            PrintQueueModule* module = PrintQueueModule::Current();
            return int64_t(module && module->GetCommunicator() ? 1 : 0);
        };
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::PrintQueueModule, std::move(answer));
    // Must follow the assignments above, as MakeFrameCommands reads the frame and the dispatcher
    // from the globals.
    if (PrintQueueModule* module = PrintQueueModule::Current())
        module->RemakeFrameCommands();
    // Without the module's commands "Build" still answers, greyed with its reason.
    if (g_frame && !PrintQueueCommands::Current())
        BindBuildCommand(*g_dispatcher);
}

void OnPrintQueueModuleSwitch(int module)
{
    // Recorded even without commands, so that those made later know whether to start at once.
    g_activeModule = module;
    PrintQueueCommands* commands = PrintQueueCommands::Current();
    if (!commands)
        return;
    // The switch itself must not fail for the print queue: its menus stay as they were.
    try {
        // Module 0 resumes the commands, another number suspends them: 2 != 0 is true.
        commands->SetSuspended(module != 0);
    } catch (const CorvanException& e) {
        ToDebugger(e.GetMessage());
    }
}

void InstallPrintQueueCommands(bool install)
{
    // Ties the attachment to the frame's lifetime: the part attaches when the frame has it made
    // and detaches when it is destroyed, so the globals do not keep a frame that has gone.
    struct Part : CMainFrame::FrameModulePart {
        explicit Part(CMainFrame& frame) { AttachPrintQueueFrame(&frame, &frame._GetDefaultCmdMessageDispatcher()); }
        ~Part() override { AttachPrintQueueFrame(nullptr, nullptr); }
    };
    if (install)
        CMainFrame::RegisterFrameModuleFactory(
            [](CMainFrame& frame) -> std::unique_ptr<CMainFrame::FrameModulePart> { return std::make_unique<Part>(frame); });
    else
        CMainFrame::RegisterFrameModuleFactory(nullptr);
}

} // namespace printqueue
