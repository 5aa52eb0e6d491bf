#pragma once
// The print-queue commands as a person meets them: the print menu hung under the main
// menu's print-queue item (captioned with the active platform's printer), its "Additional
// Functions" sub-menu with the further processors that printer's queue offers, and the
// floating tool window with a button for each. Everything is bound on the main frame's
// command dispatcher and refreshed when a platform is activated, an operation changes the
// platform's machine or the frame rebuilds its menus. Without a menu bar only "Build" is
// bound (the flow toolbar's button) and no tool window shows.
#include <memory>
#include <string>
#include <vector>

#include "machines/buildprep/printqueue/Communicator.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/controls/Menu.h"

class CCmdUI;
class CFrameWnd;
namespace MFCA {
class CmdMessageDispatcher;
}
namespace CorvanCore {
class DataSet;
}

namespace printqueue {

class PrintQueueModule;

constexpr UINT kPrintQueueMenuCommand = 38843;
constexpr UINT kAdditionalCommandBase = 38850; // + the processor's 1-based position
constexpr size_t kMaxAdditionalCommands = 20;

enum class QueueAction { ConfigurePrinter, ConfigurePlatform, ConfigureParts, AutomaticPlacement, Estimate, Build, Processor };

struct CommandEntry {
    UINT id = 0;
    std::wstring name;
    std::wstring menuText;
    QueueAction action = QueueAction::Processor;
    int placement = 0; // 0 the print menu, 1 "Additional Functions"
    bool available = true;
    bool noToolButton = false;
    GUID processorId{};
};

class PrintQueueCommands : public MListener {
public:
    // Starts suspended: nothing is bound or hung before the first SetSuspended(false).
    PrintQueueCommands(PrintQueueModule& module, CFrameWnd& frame, MFCA::CmdMessageDispatcher& dispatcher);
    ~PrintQueueCommands() override;
    // The commands of this run's module; null when there are none.
    static PrintQueueCommands* Current();

    // False follows the switch into the main module: listen to the database and bring the
    // menus and the tool window up to date; true stops listening.
    void SetSuspended(bool suspended);
    void OnNotify(INotification* notification) override;
    void UpdateMenus();
    void UpdateToolWindow();

    // "No such command." for an identifier the module does not know.
    const CommandEntry& FindCommand(UINT id) const;
    const std::vector<CommandEntry>& BuiltIn() const { return m_builtIn; }
    const std::vector<CommandEntry>& Additional() const { return m_additional; }
    HMENU PrintMenu() const { return m_printMenu; }
    HMENU AdditionalFunctionsMenu() const { return m_additionalMenu; }

    // The command's work for the active platform; a cancellation inside the server ends it
    // silently, any other failure reaches the user as CorvanException.
    void Execute(UINT id);
    // Enables the command when its condition holds, else greys it with the reason. Never
    // throws.
    void UpdateStatus(UINT id, CCmdUI& ui);

private:
    bool HasMenuBar() const;
    void BuildPrintMenu();
    void RebuildAdditionalFunctionsMenu();
    void CollectAdditionalCommands();
    void UpdateCommandAvailability();
    void RegisterCommand(const CommandEntry& entry);
    void Bind(const CommandEntry& entry);
    void Unbind(const CommandEntry& entry);
    void AppendTo(HMENU menu, const CommandEntry& entry);
    void CaptionPrintMenu();
    void ReleaseMenus();
    // Why the command is greyed now, empty when it may run.
    std::wstring Refusal(const CommandEntry& entry, CorvanCore::DataSet* set);
    void Run(const CommandEntry& entry, CorvanCore::DataSet& set);

    PrintQueueModule& m_module;
    CFrameWnd& m_frame;
    MFCA::CmdMessageDispatcher& m_dispatcher;
    std::vector<CommandEntry> m_builtIn;
    std::vector<CommandEntry> m_additional;
    bool m_listening = false;
    bool m_buildBound = false;
    bool m_builtInBound = false;
    HMENU m_printMenu = nullptr;
    HMENU m_additionalMenu = nullptr;
};

// The shell's calls: the commands for the main window once it is made (null: they go with
// it), and the module switches (module 0, the main module, resumes them).
void AttachPrintQueueFrame(CFrameWnd* frame, MFCA::CmdMessageDispatcher* dispatcher);
void OnPrintQueueModuleSwitch(int module);
// Registers (true) or ends the main frame's factory that attaches the frame when its window
// is made and detaches it when the window goes.
void InstallPrintQueueCommands(bool install);
// The module's commands for the attached frame; null without a frame or a connection.
std::unique_ptr<PrintQueueCommands> MakeFrameCommands(PrintQueueModule& module);

} // namespace printqueue
