#pragma once
// How the frame's handlers are bound: by numeric id, on the frame's command and
// window-message dispatchers, through invokers that turn the message back into a call with
// the frame (a target that is not the main frame raises std::bad_cast "bad cast"). Each
// topic file binds its own handlers through one Binder, which also lists what it bound.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/commands/CommandReasons.h"
#include "mfcext/CmdDispatch.h"
#include "mfcext/WndDispatch.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/handlers/FrameServices.h"

class CMainFrame;
enum class FrameToolWindow : int;
namespace CorvanCore {
class Part;
}
class IToolingFrame;
class CCmdUI;

namespace FrameHandling {

using CommandHandler = void (*)(CMainFrame&);
using UpdateHandler = void (*)(CMainFrame&, CCmdUI&);
using MessageHandler = LRESULT (*)(CMainFrame&, WPARAM, LPARAM);

// Needs-only: the update a command gets that has no rule of its own but needs an owner.
enum class BindingKind { Command, Update, Message, NeedsOnly };

// What a binding's work needs of the other subsystems; until it is filled the command is
// greyed ("pending: <need>") before its rule runs, and does nothing.
struct Need {
    // Owner: work no subsystem of the program does yet; `owner` names it.
    enum class Kind { Action, Window, ToolWindow, ToolPage, Owner } kind;
    int value;
    const wchar_t* owner = nullptr;
    // An owner need's sentence (a string resource) that tells a person why the command is
    // greyed; 0: the owner's name stands for it.
    unsigned int sentence = 0;
};
// The first need of the id that no owner fills, by name; empty when all are filled.
std::wstring UnfilledNeed(uint32_t id);

struct Binding {
    uint32_t id;
    BindingKind kind;
};

class Binder {
public:
    // `bound`, when given, receives every binding in order.
    Binder(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages, std::vector<Binding>* bound)
        : m_commands(commands), m_messages(messages), m_bound(bound)
    {
    }

    // Names what the binding's work needs (Binder::Both(...).Needs(Window::Cut)).
    class Needing {
    public:
        Needing(Binder& binder, uint32_t id) : m_binder(binder), m_id(id) {}
        Needing& Needs(Action action) { return Add({Need::Kind::Action, int(action)}); }
        Needing& Needs(Window window) { return Add({Need::Kind::Window, int(window)}); }
        Needing& Needs(FrameToolWindow slot) { return Add({Need::Kind::ToolWindow, int(slot)}); }
        Needing& NeedsToolPage(uint32_t command) { return Add({Need::Kind::ToolPage, int(command)}); }
        // A command whose work is not built: greyed "pending: <owner>" until it binds anew.
        Needing& Pending(const wchar_t* owner) { return Add({Need::Kind::Owner, 0, owner}); }
        // The same, greyed with the sentence `sentence` instead.
        Needing& Pending(const wchar_t* owner, unsigned int sentence)
        {
            return Add({Need::Kind::Owner, 0, owner, sentence});
        }

    private:
        Needing& Add(Need need);
        Binder& m_binder;
        uint32_t m_id;
    };

    Needing Command(uint32_t id, CommandHandler handler);
    void Update(uint32_t id, UpdateHandler handler);
    Needing Both(uint32_t id, CommandHandler command, UpdateHandler update)
    {
        Command(id, command);
        Update(id, update);
        return Needing(*this, id);
    }
    // A message whose handler's result goes to the message traits: 0 counts as handled.
    void Message(UINT message, MessageHandler handler);
    // A message whose nonzero result is its answer and counts as handled.
    void MessageAnswering(UINT message, MessageHandler handler);

private:
    void Note(uint32_t id, BindingKind kind);
    void AddNeed(uint32_t id, Need need);
    std::vector<uint32_t> m_updated;

    MFCA::CmdMessageDispatcher& m_commands;
    MFCA::WndMessageDispatcher& m_messages;
    std::vector<Binding>* m_bound;
};

// The topic files' shares, in binding order.
void BindViewHandlers(Binder& binder);
void BindPartToolHandlers(Binder& binder);
void BindModuleHandlers(Binder& binder);
void BindAlignmentHandlers(Binder& binder);
void BindQuotationHandlers(Binder& binder);
void BindMouldToolingHandlers(Binder& binder);
void BindToolingFileHandlers(Binder& binder);
// The frame's mould-tooling steps as the document's tooling-file reader calls them.
std::unique_ptr<IToolingFrame> MakeToolingSteps(CMainFrame& frame);
void BindSupportHandlers(Binder& binder);
void BindToolingHandlers(Binder& binder);
void BindMessageHandlers(Binder& binder);
void BindToolSheetHandlers(Binder& binder);
void BindMarkingHandlers(Binder& binder);
void BindAutoFixHandlers(Binder& binder);

// ---- what the handlers share ----------------------------------------------------------------

// What the owners registered (null: none), for the defaults.
const FrameActionRun* RegisteredAction(Action action);
const FrameFactAnswer* RegisteredFact(Fact fact);
// The log's line when an owner registers again.
void LogServiceReplaced(const std::wstring& what);

int64_t SelectedParts();
// The selected parts of the active data set, and the first of them (null without one).
std::vector<CorvanCore::Part*> SelectedPartList();
CorvanCore::Part* FirstSelectedPart();
int64_t PartsPresent();
bool HasActiveMachine();
// The standard enabled-when rules. A rule that greys names the fact that failed; the
// screen only greys (document/commands/CommandReasons.h).
void Enable(CCmdUI& ui, bool on, const wchar_t* reason);
void EnableAndTick(CCmdUI& ui, bool enabled, bool ticked, const wchar_t* reason);
// A condition of a rule and the reason it gives when it fails; the first that fails greys.
using Condition = CommandCondition;
Condition PartSelected();
Condition PartPresent();
Condition MachinePresent();
Condition NoOtherTool(bool otherToolVisible);
Condition InModule(bool inModule);
void Enable(CCmdUI& ui, std::initializer_list<Condition> conditions);
void EnableAndTick(CCmdUI& ui, std::initializer_list<Condition> conditions, bool ticked);
void AlwaysEnabled(CMainFrame&, CCmdUI& ui);
void EnabledWhenSelected(CMainFrame&, CCmdUI& ui);
void EnabledWhenPresent(CMainFrame&, CCmdUI& ui);
void NoAction(CMainFrame&);
void NoChange(CMainFrame&, CCmdUI&);
// The active view's keyboard focus.
void FocusView(CMainFrame& frame);
// Message box 37334 when nothing is selected; whether parts are selected.
bool RequireSelection(UINT type);
// Shows a hidden window and hides a shown one.
void ToggleWindow(Window window);

} // namespace FrameHandling
