/*
 * Turns command, update and window messages that arrive by numeric id into calls on the main
 * frame, and supplies the default services those handlers work through. A binder stores each
 * handler in a functor beside an invoker, which recovers the frame from the message and calls the
 * handler. Commands may also name needs, kept in one table for the whole process and looked up
 * again on each message, so a command comes alive once its owner registers. The default services
 * answer from registered actions, facts, slots and windows, and an installed double takes their
 * place. Binding a command clears its needs, so they are named after it.
 */
#include "ui/mainframe/handlers/FrameBinding.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/shell/Shell.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/tooldialogs/supports/NoSupportZonesDialog.h"
#include "ui/view/CorvanView.h"

namespace FrameHandling {

namespace {

using CmdFunctor = MFCA::CmdMessageFunctor;
using CmdCall = MFCA::CmdMessageCall;
using WndFunctor = MFCA::WndMessageFunctor;
using WndCall = MFCA::WndMessageCall;

// A template because command messages and window messages hand over targets of different static
// types. The pointer form of dynamic_cast yields null on a mismatch, which is turned into the
// dispatcher's own exception here.
template <class Object>
CMainFrame& FrameOf(Object& target)
{
    auto* frame = dynamic_cast<CMainFrame*>(&target);
    if (!frame)
        throw MFCA::BadHandlerCast();
    return *frame;
}

// Keyed by command id alone, not by frame, and built on first use. It outlives the binders that
// fill it, since the invokers read it long after binding has ended.
std::map<uint32_t, std::vector<Need>>& NeedsTable()
{
    static std::map<uint32_t, std::vector<Need>> needs;
    return needs;
}

// A command whose work has no owner yet does nothing (its id may still arrive, from an
// accelerator or another window).
bool InvokeCommand(const CmdFunctor& self, const CmdCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CMainFrame& frame = FrameOf(message.GetCmdTarget());
    // Asked anew on each command, so an owner that registers after binding needs no rebinding. The
    // handler is loaded as the same type that MakeFunctor stored.
    if (UnfilledNeed(message.GetIdentifier()).empty())
        self.Load<CommandHandler>()(frame);
    return MFCA::CmdMessageCommandTraits::DefaultResult(message);
}

bool Filled(const Need& need);

// Greyed with the unfilled need's sentence when it has one, else with its name.
void GreyPending(CCmdUI& ui, uint32_t id, const std::wstring& need)
{
    // Walks the needs in the same order as UnfilledNeed, so the sentence belongs to the need whose
    // name was passed in.
    const auto found = NeedsTable().find(id);
    if (found != NeedsTable().end())
        for (const Need& n : found->second)
            if (!Filled(n)) {
                CString sentence;
                // A sentence id of 0, or one whose string cannot be loaded, falls through to the
                // name.
                if (n.sentence && sentence.LoadString(n.sentence)) {
                    GreyCommandTelling(ui, sentence.GetString());
                    return;
                }
                // The first unfilled need decides. If it has no sentence and the second one has,
                // the command is still greyed with the first one's name.
                break;
            }
    GreyCommand(ui, CommandReason::Pending(need));
}

bool InvokeUpdate(const CmdFunctor& self, const CmdCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CMainFrame& frame = FrameOf(message.GetCmdTarget());
    CCmdUI& ui = MFCA::CmdMessageUIStatusTraits::ParamFromMessage(message, static_cast<MFCA::Param::CmdUI*>(nullptr));
    // An unfilled need outranks the command's own rule, which is not even called. A null handler
    // is the one AddNeed stores for a command without a rule, and it means enabled.
    if (const std::wstring need = UnfilledNeed(message.GetIdentifier()); !need.empty())
        GreyPending(ui, message.GetIdentifier(), need);
    else if (UpdateHandler handler = self.Load<UpdateHandler>())
        handler(frame, ui);
    else
        ui.Enable(TRUE);
    return MFCA::CmdMessageUIStatusTraits::DefaultResult(message);
}

// Reads the present state of the registries and caches nothing, so the answer can change between
// two updates of the same command.
bool Filled(const Need& need)
{
    switch (need.kind) {
    case Need::Kind::Action:
        return IsFrameActionFilled(Action(need.value));
    case Need::Kind::Window:
        return IsFrameWindowFilled(Window(need.value));
    case Need::Kind::ToolWindow:
        return CMainFrame::HasToolWindowFactory(FrameToolWindow(need.value));
    case Need::Kind::ToolPage:
        return bool(DocumentHooks::GetToolPageCommand(uint32_t(need.value)).run);
    // No registration fills an owner need; it counts as filled just while a services double is
    // installed. A double likewise fills action and window needs, but not tool windows or tool
    // pages.
    case Need::Kind::Owner:
        return IsFrameServicesDoubleInstalled();
    }
    return false;
}

// Indexed by the value of FrameToolWindow, so the order must follow the enumerators.
const wchar_t* const kToolWindowNames[] = {
    L"Alignment",
    L"UserCoordinateSystem",
    L"PartingPlanesProjectionAngle",
    L"FillHoleOptions",
    L"VolumeRemovalWizard",
    L"AutomaticProjection",
    L"QuotationAnalysis",
    L"QuotationPricing",
    L"QuotationSnapshots",
    L"Cut",
    L"Extrude",
    L"Smoothing",
    L"TriangleReduction",
    L"Offset",
    L"LogWindow",
    L"SupportEdit2D",
    L"VolumeEdit2D",
    L"IgesPoints",
    L"PartingPlanesHorizontal",
    L"SlicePreview",
    L"BottomPlane",
    L"UndoList",
    L"RedoList",
    L"RenderTest",
    L"Translate",
    L"Rotate",
    L"WallThicknessResults",
    L"LabelTags",
    L"Mirror",
    L"ToolingEdit2D"};
// Catches a name added or dropped, but not two names that changed places.
static_assert(std::size(kToolWindowNames) == size_t(FrameToolWindow::Count));

std::wstring NameOfNeed(const Need& need)
{
    switch (need.kind) {
    case Need::Kind::Action:
        return std::wstring(L"action ") + NameOf(Action(need.value));
    case Need::Kind::Window:
        return std::wstring(L"window ") + NameOf(Window(need.value));
    case Need::Kind::ToolWindow:
        // A negative value turns into a very large size_t, so this one comparison catches both
        // ends of the range.
        return std::wstring(L"tool window ") +
               (size_t(need.value) < std::size(kToolWindowNames) ? kToolWindowNames[need.value] : L"?");
    case Need::Kind::ToolPage:
        return L"tool page of command " + std::to_wstring(need.value);
    case Need::Kind::Owner:
        return need.owner ? need.owner : L"?";
    }
    return L"?";
}

// Window messages have no needs: the handler runs on each message, and Traits decides what its
// result means to the dispatcher.
template <class Traits>
bool InvokeMessage(const WndFunctor& self, const WndCall& call)
{
    MFCA::WndMessage& message = call.GetMessage();
    const LRESULT result = self.Load<MessageHandler>()(FrameOf(message.GetWindow()), message.GetWParam(), message.GetLParam());
    return Traits::ProcessResult(message, result);
}

// The handler's type is deduced and must be exactly the one the invoker loads. A CommandHandler
// therefore goes with InvokeCommand, an UpdateHandler with InvokeUpdate and a MessageHandler with
// InvokeMessage.
template <class Functor, class Handler>
Functor MakeFunctor(Handler handler, typename Functor::Invoker invoker)
{
    Functor f;
    f.Store(handler);
    f.invoker = invoker;
    return f;
}

} // namespace

// Without a list, as in ordinary registration, bindings are made but not recorded.
void Binder::Note(uint32_t id, BindingKind kind)
{
    if (m_bound)
        m_bound->push_back({id, kind});
}

// An id that has no entry in the table gives the same empty answer as one whose needs are all
// filled.
std::wstring UnfilledNeed(uint32_t id)
{
    const auto found = NeedsTable().find(id);
    if (found != NeedsTable().end())
        for (const Need& need : found->second)
            if (!Filled(need))
                return NameOfNeed(need);
    return {};
}

// Needs must be named after this call, through the returned object, because it drops what the id
// had before. Without that, a second frame would append the same needs again.
Binder::Needing Binder::Command(uint32_t id, CommandHandler handler)
{
    m_commands.SetCommandHandlerFunctor(id, 0, MakeFunctor<CmdFunctor>(handler, &InvokeCommand));
    Note(id, BindingKind::Command);
    // Binding anew (another frame) names the needs anew.
    NeedsTable().erase(id);
    return Needing(*this, id);
}

void Binder::Update(uint32_t id, UpdateHandler handler)
{
    m_commands.SetUIStatusHandlerFunctor(id, MakeFunctor<CmdFunctor>(handler, &InvokeUpdate));
    Note(id, BindingKind::Update);
    // Tells AddNeed that the id has its own rule. If the needs came first, AddNeed would already
    // have set and noted a needs-only update for the id.
    m_updated.push_back(id);
}

// Returns itself so that needs can be chained. It holds a reference to the binder, so it must not
// outlive it.
Binder::Needing& Binder::Needing::Add(Need need)
{
    m_binder.AddNeed(m_id, need);
    return *this;
}

void Binder::AddNeed(uint32_t id, Need need)
{
    NeedsTable()[id].push_back(need);
    // A command without a rule of its own is enabled while its needs are filled.
    if (std::find(m_updated.begin(), m_updated.end(), id) == m_updated.end()) {
        // The null is given the UpdateHandler type so that the invoker can load it as such; a bare
        // nullptr would be stored as another type.
        m_commands.SetUIStatusHandlerFunctor(id, MakeFunctor<CmdFunctor>(UpdateHandler(nullptr), &InvokeUpdate));
        Note(id, BindingKind::NeedsOnly);
        m_updated.push_back(id);
    }
}

void Binder::Message(UINT message, MessageHandler handler)
{
    m_messages.SetMessageHandlerFunctor(message, MakeFunctor<WndFunctor>(handler, &InvokeMessage<MFCA::WndMessageTraitsBase>));
    Note(message, BindingKind::Message);
}

// Noted with the same kind as Message, so the list of bindings does not show which traits judge
// the result.
void Binder::MessageAnswering(UINT message, MessageHandler handler)
{
    m_messages.SetMessageHandlerFunctor(message,
                                        MakeFunctor<WndFunctor>(handler, &InvokeMessage<MFCA::WndMessageOneZeroTraits>));
    Note(message, BindingKind::Message);
}

// ---- shared rules -----------------------------------------------------------------------------

int64_t SelectedParts() { return Services().GetFact(Fact::SelectedParts); }
int64_t PartsPresent() { return Services().GetFact(Fact::PartsPresent); }
// GetFact has no built-in answer for this fact and falls to 0, so there is no active machine until
// an owner registers one or a double answers.
bool HasActiveMachine() { return Services().GetFact(Fact::ActiveMachine) != 0; }

void Enable(CCmdUI& ui, bool on, const wchar_t* reason) { EnableCommand(ui, on, reason); }

void EnableAndTick(CCmdUI& ui, bool enabled, bool ticked, const wchar_t* reason)
{
    EnableCommand(ui, enabled, reason);
    // The tick is set even when the command is greyed, so a disabled command still shows its
    // state.
    ui.SetCheck(ticked ? 1 : 0);
}

// The fact is read when the condition is built. A rule that lists several conditions reads all of
// their facts before the first one is judged.
Condition PartSelected() { return {SelectedParts() > 0, CommandReason::kNoPartSelected}; }
Condition PartPresent() { return {PartsPresent() > 0, CommandReason::kNoPart}; }
Condition MachinePresent() { return {HasActiveMachine(), CommandReason::kNoMachine}; }
Condition NoOtherTool(bool otherToolVisible) { return {!otherToolVisible, CommandReason::kAnotherTool}; }
Condition InModule(bool inModule) { return {inModule, CommandReason::kNotInModule}; }

void Enable(CCmdUI& ui, std::initializer_list<Condition> conditions) { EnableCommand(ui, conditions); }

void EnableAndTick(CCmdUI& ui, std::initializer_list<Condition> conditions, bool ticked)
{
    Enable(ui, conditions);
    ui.SetCheck(ticked ? 1 : 0);
}

void AlwaysEnabled(CMainFrame&, CCmdUI& ui) { ui.Enable(TRUE); }
void EnabledWhenSelected(CMainFrame&, CCmdUI& ui) { Enable(ui, {PartSelected()}); }
void EnabledWhenPresent(CMainFrame&, CCmdUI& ui) { Enable(ui, {PartPresent()}); }
void NoAction(CMainFrame&) {}
// Leaves the menu item or button as it came. InvokeUpdate still greys the command first if a need
// is unfilled.
void NoChange(CMainFrame&, CCmdUI&) {}

void FocusView(CMainFrame& frame)
{
    // There may be no active view, or one whose window is not created yet or already gone; the
    // focus then stays where it is.
    if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
        view->SetFocus();
}

// For handlers that need a selection even when the command arrives without its greying rule having
// been consulted. The message goes through Services, so a double can answer it.
bool RequireSelection(UINT type)
{
    if (SelectedParts() > 0)
        return true;
    Services().MessageBox(37334, type);
    return false;
}

void ToggleWindow(Window window)
{
    IFrameServices& services = Services();
    // With the default services a window not made yet counts as hidden, so the first toggle makes
    // it.
    services.ShowWindow(window, !services.IsWindowVisible(window));
}

// ---- the default services -----------------------------------------------------------------------

std::vector<CorvanCore::Part*> SelectedPartList()
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    const CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    // No database, a failed collection and an empty selection all give the same empty list, so
    // callers need just one test.
    if (!database || CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet()) <= 0)
        return {};
    return parts;
}

CorvanCore::Part* FirstSelectedPart()
{
    // Gathers the whole selection to take its first entry; code that needs several parts should
    // ask for the list once.
    const std::vector<CorvanCore::Part*> parts = SelectedPartList();
    return parts.empty() ? nullptr : parts.front();
}

int64_t IFrameServices::GetFact(Fact fact) const
{
    // A registered answer wins even over the facts that have a built-in one below.
    if (const FrameFactAnswer* answer = RegisteredFact(fact))
        return (*answer)();
    switch (fact) {
    case Fact::SelectedParts:
        return CorvanCore::Database::CountActiveParts(true);
    case Fact::PartsPresent:
        return CorvanCore::Database::CountActiveParts(false);
    case Fact::ActiveIsMainDataSet: {
        const CorvanCore::Application* application = CorvanCore::Application::Instance();
        const CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        // The condition groups as (no database, or same data set), so without a database the
        // answer is 1.
        return !database || database->GetActiveDataSet() == database->GetMainDataSet() ? 1 : 0;
    }
    case Fact::DataSetsListed: {
        const CorvanCore::Application* application = CorvanCore::Application::Instance();
        const CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        return database ? int64_t(database->GetDataSets().size()) : 0;
    }
    case Fact::SelectedPartDiffers: {
        CorvanCore::Part* part = FirstSelectedPart();
        CorvanCore::OriginalFileInfo* record = part ? part->GetOriginalFileInfo() : nullptr;
        // Three answers: 1 when the part differs from its file, 0 when it does not, and -1 when
        // there is no selected part or no file record. A plain test for nonzero would take -1 for
        // a difference.
        return record ? (record->DiffersFromFile() ? 1 : 0) : -1;
    }
    case Fact::FirstPartSupportType:
    case Fact::SelectedSupportSurfaceType:
    case Fact::FirstPartSupportSurfaces:
        // Here -1 keeps "no answer" apart from an answer of 0.
        return -1;
    default:
        return 0;
    }
}

int IFrameServices::MessageBox(UINT textId, UINT type) { return AfxMessageBox(textId, type); }

void IFrameServices::Run(Action action, int64_t a, int64_t b, int64_t c)
{
    if (const FrameActionRun* run = RegisteredAction(action)) {
        // A copy: the work may register again (a modal loop asks for the same action).
        const FrameActionRun call = *run;
        // A registration made during the call may replace or erase the registry's entry, which
        // would destroy the callable while it runs. The copy lives until the call returns.
        call(a, b, c);
        return;
    }
    // The one action with a built-in fallback, which is why IsFrameActionFilled counts it as
    // filled. Any other action without an owner does nothing here. SendMessage returns after the
    // command has been handled.
    if (action == Action::SaveSelectedPart)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->SendMessage(WM_COMMAND, 32865);
}

int IFrameServices::MessageBoxWithValue(UINT textId, double value, UINT type)
{
    CString format, text;
    format.LoadString(textId);
    // The value is passed printf-style as a double, so the string resource must hold one
    // floating-point conversion. With "%.2f mm" and 1.5 the box reads "1.50 mm".
    text.Format(format, value);
    return AfxMessageBox(text, type);
}

int IFrameServices::CaptionedMessageBox(UINT textId, UINT captionId, UINT type)
{
    CString text, caption;
    text.LoadString(textId);
    caption.LoadString(captionId);
    CWnd* main = AfxGetMainWnd();
    // AfxMessageBox takes no caption, hence the direct Win32 call. Without a main window the box
    // has no owner.
    return ::MessageBoxW(main ? main->m_hWnd : nullptr, text, caption, type);
}

void IFrameServices::SetSelectedPartDiffers(bool differs)
{
    // Without a selected part, or when it has no unique part, the state is silently dropped.
    if (CorvanCore::Part* part = FirstSelectedPart(); part && part->GetUniquePart())
        part->GetUniquePart()->SetOriginalFileSyncState(differs);
}

std::wstring IFrameServices::GetSelectedPartFile() const
{
    CorvanCore::Part* part = FirstSelectedPart();
    const CorvanCore::OriginalFileInfo* record = part ? part->GetOriginalFileInfo() : nullptr;
    if (!record || record->folder.empty())
        return {};
    // The three pieces are joined as stored, with no separator added: folder "D:\parts\", name
    // "gear" and extension ".stl" give "D:\parts\gear.stl".
    return record->folder + part->GetName() + record->extension;
}

std::wstring IFrameServices::GetActiveMachineVendor() const
{
    // The slot calls below share this pattern: take the slot by reference, call it if an owner
    // filled it, else give a neutral answer.
    const auto& slot = GetServiceSlots().activeMachineVendor;
    return slot ? slot() : std::wstring();
}

bool IFrameServices::CheckContract(Contract contract)
{
    const auto& slot = GetServiceSlots().checkContract;
    // Unlike the other yes-or-no slots here, an unfilled one answers true, so without an owner no
    // contract holds a command back.
    return slot ? slot(contract) : true;
}

int64_t IFrameServices::GetMeshErrors(const CorvanCore::Part& part) const
{
    const auto& slot = GetServiceSlots().meshErrors;
    // The 0 of an unfilled slot looks the same as an owner's answer of 0.
    return slot ? slot(part) : 0;
}

bool IFrameServices::GetFirstCoordinateSystem(double (&transform)[16]) const
{
    const auto& slot = GetServiceSlots().firstCoordinateSystem;
    // With an unfilled slot the array is left as the caller passed it, so the result must be
    // tested before the transform is read.
    return slot && slot(transform);
}

std::wstring IFrameServices::GetRepairServiceAddress() const
{
    const auto& slot = GetServiceSlots().repairServiceAddress;
    return slot ? slot() : std::wstring();
}

std::wstring IFrameServices::GetAnalysisPageTitle() const
{
    const auto& slot = GetServiceSlots().analysisPageTitle;
    return slot ? slot() : std::wstring();
}

SnapshotEdit IFrameServices::EditSnapshot(MPricoraSnapshot& snapshot)
{
    const auto& slot = GetServiceSlots().editSnapshot;
    // An unfilled slot gives a value-initialised result, and no editing takes place.
    return slot ? slot(snapshot) : SnapshotEdit{};
}

bool IFrameServices::SaveViewPicture(const std::wstring& path, int32_t option)
{
    const auto& slot = GetServiceSlots().saveViewPicture;
    return slot && slot(path, option);
}

bool IFrameServices::EditCurrencies(CurrencyEdit edit)
{
    const auto& slot = GetServiceSlots().editCurrencies;
    return slot && slot(edit);
}

bool IFrameServices::RunExcelTemplate()
{
    const auto& slot = GetServiceSlots().runExcelTemplate;
    return slot && slot();
}

void IFrameServices::SetSnapshotsLabel(const std::wstring& label)
{
    if (const auto& slot = GetServiceSlots().setSnapshotsLabel)
        slot(label);
}

bool IFrameServices::ReadFixtureFile(MFileTagged& file)
{
    const auto& slot = GetServiceSlots().readFixtureFile;
    return slot && slot(file);
}

bool IFrameServices::ExportFixtureStls(const std::wstring& folder)
{
    const auto& slot = GetServiceSlots().exportFixtureStls;
    return slot && slot(folder);
}

DialogRun IFrameServices::ExportFixturesCompressed()
{
    const auto& slot = GetServiceSlots().exportFixturesCompressed;
    return slot ? slot() : DialogRun{};
}

std::wstring IFrameServices::GetWorkingFolder() const
{
    const auto& slot = GetServiceSlots().workingFolder;
    return slot ? slot() : std::wstring();
}

std::wstring IFrameServices::GetAlignedPartName() const
{
    const auto& slot = GetServiceSlots().alignedPartName;
    return slot ? slot() : std::wstring();
}

bool IFrameServices::OpenAddress(const std::wstring& address)
{
    // ShellExecuteW reports success by a value above 32 and failure by a small code, such as 2 for
    // a file not found. The returned handle is therefore compared as a number.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

namespace {
IFrameServices g_defaults;
IFrameServices* g_services = nullptr;

// The flag given to an access function separates its two uses: true opens the window, making it if
// necessary, and false just reports the one that exists.
std::map<Window, FrameWindowAccess>& FrameWindows()
{
    // The no-support zones dialog is the frame's own to reach; the others register from
    // their modules. Opening runs the dialog's own steps (its warning among them).
    static std::map<Window, FrameWindowAccess> windows = {
        {Window::NoSupportZones, [](bool create) -> CWnd* {
             if (create)
                 CDlgNoSupportZones::Open();
             return CDlgNoSupportZones::GetInstance();
         }}};
    return windows;
}

// Kept apart from the access functions because a hide step is optional; a window without one is
// hidden the plain way.
std::map<Window, FrameWindowHide>& FrameWindowHides()
{
    static std::map<Window, FrameWindowHide> hides;
    return hides;
}

// The registered window when it is made and alive.
CWnd* MadeWindow(Window window)
{
    const auto found = FrameWindows().find(window);
    // Asks with false, so that looking for a window does not create it.
    CWnd* made = found != FrameWindows().end() && found->second ? found->second(false) : nullptr;
    // A CWnd object can outlast its window, so the handle is checked as well as the pointer.
    return made && made->m_hWnd && ::IsWindow(made->m_hWnd) ? made : nullptr;
}
} // namespace

void RegisterFrameWindow(Window window, FrameWindowAccess access)
{
    if (access) {
        FrameWindowAccess& slot = FrameWindows()[window];
        // Indexing creates an empty slot for a new window, so a first registration is not logged.
        // The no-support zones entry is there from the start, and registering over it is.
        if (slot)
            LogServiceReplaced(std::wstring(L"window ") + NameOf(window));
        slot = std::move(access);
    } else
        FrameWindows().erase(window);
}

void RegisterFrameWindowHide(Window window, FrameWindowHide hide)
{
    if (hide)
        FrameWindowHides()[window] = std::move(hide);
    else
        FrameWindowHides().erase(window);
}

bool IFrameServices::IsWindowVisible(Window window) const
{
    CWnd* made = MadeWindow(window);
    return made && made->IsWindowVisible();
}

// True for a hidden window too, where IsWindowVisible is false.
bool IFrameServices::WindowExists(Window window) const { return MadeWindow(window) != nullptr; }

void IFrameServices::ShowWindow(Window window, bool show)
{
    if (!show) {
        CWnd* made = MadeWindow(window);
        if (!made)
            return;
        // The owner's hide step replaces the plain SW_HIDE rather than adding to it, so it must
        // hide the window itself.
        const auto hide = FrameWindowHides().find(window);
        if (hide != FrameWindowHides().end() && hide->second)
            hide->second();
        else
            made->ShowWindow(SW_HIDE);
        return;
    }
    // Showing does not go through MadeWindow, because the window may not exist yet and the access
    // function is what makes it.
    const auto found = FrameWindows().find(window);
    if (found != FrameWindows().end() && found->second)
        found->second(true);
}

void IFrameServices::DestroyWindow(Window window)
{
    if (CWnd* made = MadeWindow(window))
        made->DestroyWindow();
}

void IFrameServices::CloseWindow(Window window)
{
    if (CWnd* made = MadeWindow(window))
        made->SendMessage(WM_CLOSE);
}

void IFrameServices::SendWindowCommand(Window window, UINT command)
{
    if (CWnd* made = MadeWindow(window))
        made->SendMessage(WM_COMMAND, command);
}

void IFrameServices::SendWindowMessage(Window window, UINT message, WPARAM wParam)
{
    if (CWnd* made = MadeWindow(window))
        made->SendMessage(message, wParam);
}

bool IsFrameServicesDoubleInstalled() { return g_services != nullptr; }

bool IsFrameActionFilled(Action action)
{
    // A double counts as the owner of every action, whatever the registry holds.
    return g_services || action == Action::SaveSelectedPart || RegisteredAction(action);
}

bool IsFrameWindowFilled(Window window)
{
    if (g_services)
        return true;
    const auto found = FrameWindows().find(window);
    return found != FrameWindows().end() && found->second;
}

// Ownership stays with the caller, so the object must live until another is installed. Null brings
// the defaults back.
void InstallFrameServices(IFrameServices* services) { g_services = services; }
// Chosen anew on each call; a reference kept from before an installation would still lead to the
// earlier services.
IFrameServices& Services() { return g_services ? *g_services : g_defaults; }

} // namespace FrameHandling

void CMainFrame::RegisterCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages)
{
    DescribeCommandHandlers(commands, messages, nullptr);
}

void CMainFrame::DescribeCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages,
                                         std::vector<FrameHandling::Binding>* bound)
{
    // The binder lives just for this call. That is enough, because the functors hold function
    // pointers and the needs have their own table.
    FrameHandling::Binder binder(commands, messages, bound);
    // The list of bindings follows this order. Describing is not read-only: it sets the functors
    // on the given dispatchers and renews the needs of each command it binds.
    FrameHandling::BindViewHandlers(binder);
    FrameHandling::BindPartToolHandlers(binder);
    FrameHandling::BindModuleHandlers(binder);
    FrameHandling::BindAlignmentHandlers(binder);
    FrameHandling::BindQuotationHandlers(binder);
    FrameHandling::BindMouldToolingHandlers(binder);
    FrameHandling::BindToolingFileHandlers(binder);
    FrameHandling::BindSupportHandlers(binder);
    FrameHandling::BindToolingHandlers(binder);
    FrameHandling::BindMessageHandlers(binder);
    FrameHandling::BindToolSheetHandlers(binder);
    FrameHandling::BindMarkingHandlers(binder);
    FrameHandling::BindAutoFixHandlers(binder);
}
