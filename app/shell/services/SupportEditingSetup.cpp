#include "shell/services/SupportEditingSetup.h"

#include "support/editing/SupportEditing.h"
#include "support/editing/commands/SupportCommands.h"
#include "ui/mainframe/handlers/FrameServices.h"

void InstallSupportEditingServices(bool install)
{
    using namespace FrameHandling;
    if (install)
        InstallSupportEditing();
    const auto action = [install](Action which, FrameActionRun run) {
        RegisterFrameAction(which, install ? std::move(run) : nullptr);
    };
    const auto fact = [install](Fact which, FrameFactAnswer answer) {
        RegisterFrameFact(which, install ? std::move(answer) : nullptr);
    };
    action(Action::SupportSelect, [](int64_t, int64_t, int64_t) { SupportGeneration::SelectAllSurfaceElements(); });
    action(Action::SupportDeselectAll,
           [](int64_t, int64_t, int64_t) { SupportGeneration::DeselectAllSurfaceElements(); });
    action(Action::ToggleShowAllSupports, [](int64_t, int64_t, int64_t) { SupportGeneration::ToggleShowAllSupports(); });
    // Undo and redo may have brought other supports back: what the display cached goes.
    action(Action::AfterUndoRedo,
           [](int64_t, int64_t, int64_t) { SupportGeneration::RefreshAfterSupportEdit(nullptr); });
    fact(Fact::FirstPartSupportType, &SupportGeneration::FirstPartSupportType);
    fact(Fact::FirstPartSupportSurfaces, &SupportGeneration::FirstPartCurrentSurfaceIndex);
    if (!install)
        RemoveSupportEditing();
}
