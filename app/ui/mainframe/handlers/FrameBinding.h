#pragma once
// How the frame's handlers are bound: by numeric id, on the frame's command and
// window-message dispatchers, through invokers that turn the message back into a call with
// the frame (a target that is not the main frame raises std::bad_cast "bad cast"). Each
// topic file binds its own handlers through one Binder, which also lists what it bound.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mfcext/CmdDispatch.h"
#include "mfcext/WndDispatch.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/handlers/FrameServices.h"

class CMainFrame;
namespace CorvanCore {
class Part;
}
class IToolingFrame;
class CCmdUI;

namespace FrameHandling {

using CommandHandler = void (*)(CMainFrame&);
using UpdateHandler = void (*)(CMainFrame&, CCmdUI&);
using MessageHandler = LRESULT (*)(CMainFrame&, WPARAM, LPARAM);

enum class BindingKind { Command, Update, Message };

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

    void Command(uint32_t id, CommandHandler handler);
    void Update(uint32_t id, UpdateHandler handler);
    void Both(uint32_t id, CommandHandler command, UpdateHandler update)
    {
        Command(id, command);
        Update(id, update);
    }
    // A message whose handler's result goes to the message traits: 0 counts as handled.
    void Message(UINT message, MessageHandler handler);
    // A message whose nonzero result is its answer and counts as handled.
    void MessageAnswering(UINT message, MessageHandler handler);

private:
    void Note(uint32_t id, BindingKind kind);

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
// The standard enabled-when rules.
void Enable(CCmdUI& ui, bool on);
void EnableAndTick(CCmdUI& ui, bool enabled, bool ticked);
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
