/*
 * Connects the support code to the hook points of the document, the view and the project
 * serializer, and disconnects it again. Installing fills command slots, registers mouse modes,
 * adds a drawing pass to the frame and sets the callbacks that drop support render data; removing
 * empties the slots and drops the renderers at the end. The chain around the view's delegated
 * commands is the exception: it is built once and stays, and a file-wide flag decides whether it
 * acts. Frame layers and listeners sit in shared lists, so this code finds its own entries there
 * by the function pointer they hold.
 */
#include "support/editing/SupportEditing.h"

#include <functional>
#include <utility>
#include <vector>

#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/FurtherCommands.h"
#include "document/commands/PlatformCommands.h"
#include "document/project/ModuleItemsSax.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/items/MachineLayer.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/cones/ConeSupportMode.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "support/editing/modes/PickAndPlaceSupportMode.h"
#include "support/editing/modes/SupportPlacementMode.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/SupportServices.h"
#include "support/editing/view/SupportDrawing.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace {

using SupportPassFunction = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);

// Adding the pass and recognising it must use the same pointer type: target() finds a stored
// callable only under the exact type it was stored with.
SupportPassFunction SupportPassLayer()
{
    return static_cast<SupportPassFunction>(&SupportGeneration::DrawSupportsPass);
}

bool IsSupportPassLayer(const FrameLayer& layer)
{
    // A layer holding a lambda or a pointer of another signature gives null here, so the null test
    // has to precede the comparison of addresses.
    const SupportPassFunction* target = layer.target<SupportPassFunction>();
    return target && *target == SupportPassLayer();
}

// The kept support streams belong to the back-end: they go whenever every item's render
// data go (another back-end, a fresh frame asked for), and the next frame writes them again.
using DropFunction = void (*)();

bool IsDropListener(const std::function<void()>& listener)
{
    const DropFunction* target = listener.target<DropFunction>();
    return target && *target == &SupportGeneration::DropAllSupportRenderers;
}

// Erasing comes first in both directions, which makes the call repeatable: two installs in a row
// leave one listener, and removing when none was added changes nothing.
void ListenForLostStreams(bool on)
{
    std::vector<std::function<void()>>& listeners = CCorvanView::Hooks().renderingDataDiscarded;
    std::erase_if(listeners, IsDropListener);
    // Stored as a plain DropFunction because IsDropListener asks for that type; wrapped in a
    // lambda it would no longer be found, and each install would add another.
    if (on)
        listeners.emplace_back(static_cast<DropFunction>(&SupportGeneration::DropAllSupportRenderers));
}

// What the document's rules read of supports, the placement mode and the module.
class SupportToolState : public IDocumentToolState {
public:
    // Answers -1 both for a part without support and for a support that has no current surface;
    // HasSupport tells the two apart.
    int32_t GetSupportStructureType(const CorvanCore::Part* part) const override
    {
        const MSupport* support = SupportGeneration::GetPartSupport(part);
        return support && support->currentSurface ? support->currentSurface->supportType : -1;
    }
    bool HasSupport(const CorvanCore::Part* part) const override
    {
        return SupportGeneration::GetPartSupport(part) != nullptr;
    }
    int32_t GetActiveMouseModeKind() const override
    {
        const CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        return mouse ? mouse->GetActiveModeIndex() : -1;
    }
    int32_t GetActiveSupportTool() const override
    {
        const CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        return mouse ? mouse->GetActiveModeSubKind() : -1;
    }
    int32_t GetCurrentModule() const override { return DocumentHooks::GetApplicationHost().GetActiveModuleNumber(); }
    bool IsSupport2DEditVisible() const override
    {
        // The editor object can exist without a window, so the handle is tested before
        // IsWindowVisible, which in MFC expects a valid one. A hidden editor counts as not
        // visible.
        const CDlgEdit2D* editor = CDlgEdit2D::Instance();
        return editor && editor->m_hWnd && editor->IsWindowVisible();
    }
};

// The point, line and gusset tools' commands and their sub-modes of mode 9.
constexpr std::pair<uint32_t, int> kPlacementCommands[] = {
    {38366, MMouseSupport::PointTool}, {38367, MMouseSupport::LineTool}, {38368, MMouseSupport::GussetTool}};

// The commands of the document the support editing does the work of.
void FillSupportDocumentCommands(bool install)
{
    // Each command gets its action and its enabling test together, and both are emptied together,
    // so that after removal no slot still calls into the support code.
    DocumentHooks::ToolPageCommand& undoPoint = DocumentHooks::GetToolPageCommand(33005);
    undoPoint.run = install ? std::function<void()>(&SupportGeneration::RecordSupportUndoPoint) : nullptr;
    undoPoint.enabled = install ? std::function<bool()>([] { return SupportGeneration::GetFirstPart() != nullptr; })
                                : nullptr;
    DocumentHooks::ToolPageCommand& addToSurface = DocumentHooks::GetToolPageCommand(33775);
    addToSurface.run = install ? std::function<void()>([] { SupportGeneration::AddMarkedTrianglesToSurface(); })
                               : nullptr;
    // Only a current surface on the first selected part is asked for (the type is -1 without one).
    // Whether triangles are marked is checked when the command runs, which then tells the user.
    addToSurface.enabled =
        install ? std::function<bool()>([] { return SupportGeneration::FirstSelectedPartSupportType() >= 0; })
                : nullptr;
    // Merging takes the surface list's selected rows: without the page there is nothing chosen.
    const auto page = [] {
        // Looked up again on each call instead of being captured, so a page opened or closed after
        // installing is noticed. A page without a window counts as absent.
        CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance();
        return list && list->m_hWnd ? list : nullptr;
    };
    DocumentHooks::ToolPageCommand& merge = DocumentHooks::GetToolPageCommand(33777);
    merge.run = install ? std::function<void()>([page] {
        if (CToolPageSupportSurfaceList* list = page())
            list->MergeSelected();
    })
                        : nullptr;
    merge.enabled = install ? std::function<bool()>([page] {
        CToolPageSupportSurfaceList* list = page();
        return list && list->CanMergeSelected();
    })
                            : nullptr;
}

void FillPlacementCommands(bool install)
{
    for (const auto& [id, tool] : kPlacementCommands) {
        DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(id);
        // The init-capture copies the tool number into the closure, so the command depends on
        // nothing from this loop when it runs later.
        command.run = install ? std::function<void()>([subMode = tool] { StartSupportPlacement(subMode); })
                              : std::function<void()>();
        // A type the tools accept enables all three commands. Otherwise one case is left, for the
        // point tool alone: type -1 while the part does have a support, which means the support
        // has no current surface yet. A part without support gives -1 as well, hence the extra
        // GetPartSupport test.
        command.enabled = install ? std::function<bool()>([pointTool = tool == MMouseSupport::PointTool] {
            const int32_t type = int32_t(SupportGeneration::FirstSelectedPartSupportType());
            return IsSupportToolStructureType(type) ||
                   (pointTool && type < 0 &&
                    SupportGeneration::GetPartSupport(SupportGeneration::FirstSelectedPart()) != nullptr);
        })
                                  : std::function<bool()>();
    }
}

// The view's commands that step through the first part's support surfaces (32991 next,
// 32992 previous) and delete the selected ones (33010): the view hands them here.
constexpr UINT kNextSurface = 32991, kPreviousSurface = 32992, kDeleteSelectedSurfaces = 33010;
// Regenerate (33115) gives the platform's machine its own settings again: the data set hears
// the machine changed and every support stands on the platform anew.
constexpr UINT kRegenerate = 33115;
// Read by the chained handlers at every call. While it is false, the four commands above fall
// through to the handler that was there before.
bool g_selectionCommands = false;

void RegenerateSupports()
{
    CorvanCore::DataSet* set = SupportGeneration::ActiveSupportDataSet();
    // A cast from null gives null, so a platform without a machine and a machine of another class
    // both end here, with nothing changed and no redraw.
    auto* machine = dynamic_cast<MachineLayer::MachineBase*>(MachineLayer::GetMachine(set));
    if (!machine)
        return;
    // Held as a separate copy so that the setter does not read from the object it is writing to,
    // should the getter return a reference.
    const MSAXMachine copy = machine->GetMachineDefinition();
    machine->SetMachineDefinition(copy);
    if (machine->NeedsUpdate())
        machine->UpdateIfNeeded(false);
    CorvanCore::RedrawAllViews();
}

bool InSupportModule()
{
    // An unset hook counts as being outside the module, and is tested before it is called.
    const auto& mode = CCorvanView::Hooks().applicationMode;
    return mode && mode() == 1;
}

size_t SelectedSurfaces(const MSupport& support)
{
    size_t selected = 0;
    for (const auto& surface : support.Surfaces())
        selected += surface->selected;
    return selected;
}

void UpdateSelectionCommand(CCmdUI& ui)
{
    const MSupport* support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
    const bool deleting = ui.m_nID == kDeleteSelectedSurfaces;
    // All rows are evaluated before EnableCommand sees them, so the second row does not protect
    // the later ones and each tests support itself. The last two rows each concern one kind of
    // command and are true for the other: with a single selected surface, deleting passes both,
    // while next and previous fail with "fewer than two support surfaces".
    EnableCommand(ui, {{InSupportModule(), CommandReason::kNotInModule},
                       {support != nullptr, L"the first part has no support"},
                       {deleting || (support && support->SurfaceCount() >= 2), L"fewer than two support surfaces"},
                       {!deleting || (support && SelectedSurfaces(*support) > 0), L"no support surface selected"}});
}

void UpdateRegenerate(CCmdUI& ui)
{
    EnableCommand(ui, {{InSupportModule(), CommandReason::kNotInModule},
                       {MachineLayer::GetMachine(SupportGeneration::ActiveSupportDataSet()) != nullptr,
                        CommandReason::kNoMachine}});
}

// Chained once in front of what the view's delegated commands reached before; they act only
// while the support editing is installed.
void ChainSelectionCommands()
{
    static bool chained = false;
    // exchange returns the old value: the first call gets false and goes on, later ones return.
    // Without it each reinstall would wrap the handlers in one more layer.
    if (std::exchange(chained, true))
        return;
    // The earlier handler is copied out before the hook is overwritten. Reading the hook from
    // inside the lambda instead would make it call itself without end.
    auto command = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [command](UINT id) {
        if (g_selectionCommands && (id == kNextSurface || id == kPreviousSurface))
            SupportGeneration::StepCurrentSurface(id == kNextSurface);
        else if (g_selectionCommands && id == kDeleteSelectedSurfaces)
            SupportGeneration::DeleteSelectedSurfaces();
        else if (g_selectionCommands && id == kRegenerate)
            RegenerateSupports();
        else if (command)
            command(id);
    };
    auto update = CCorvanView::Hooks().delegatedUpdate;
    // Mirrors the order of the command handler: the support's own ids first, then the earlier
    // handler. A command that neither answers for is greyed here, and ignored if it is run.
    CCorvanView::Hooks().delegatedUpdate = [update](CCmdUI& ui) {
        const UINT id = ui.m_nID;
        if (g_selectionCommands && (id == kNextSurface || id == kPreviousSurface || id == kDeleteSelectedSurfaces))
            UpdateSelectionCommand(ui);
        else if (g_selectionCommands && id == kRegenerate)
            UpdateRegenerate(ui);
        else if (update)
            update(ui);
        else
            ui.Enable(FALSE);
    };
}

} // namespace

// Repeating the call piles nothing up in the slots, the chain or the two shared lists: slots are
// overwritten with the same functions, the chain guards itself, and each list is checked for an
// existing entry.
void InstallSupportEditing()
{
    g_selectionCommands = true;
    ChainSelectionCommands();
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.supportViewParameters = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return SupportGeneration::GetViewParameters(set);
    };
    // An item that is not a base plate yields null and so no element. Otherwise a newly allocated
    // object is handed out; nothing here keeps a pointer to it or deletes it.
    slots.volumeSupportBasePlate.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* plate = dynamic_cast<SupportGeneration::VolumeSupportBasePlate*>(item);
        return plate ? new SAXIDataItem<SupportGeneration::CorvanSAXVolumeSupportBasePlate>(plate) : nullptr;
    };
    // The reader is given the data set, as there is no plate to wrap yet; the writer wraps an
    // existing one.
    slots.volumeSupportBasePlate.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return new SAXIDataItem<SupportGeneration::CorvanSAXVolumeSupportBasePlate>(set);
    };
    // Both hooks drop the renderer of a single mesh, so other parts keep theirs; the listener for
    // lost streams drops them all.
    CorvanCore::GetKindScopeServices().refreshSupportRenderer = SupportGeneration::DropSupportRenderer;
    SupportGeneration::GetSupportChangeHooks().supportsChanged = SupportGeneration::DropSupportRenderer;
    // A platform losing its machine: every part's supports, asked once, without undo.
    ConfirmDeleteSupportsQuestion() = [](CorvanCore::DataSet* platform) {
        return SupportGeneration::ConfirmDeleteSupports(platform, false, false);
    };
    // Static because its address is handed out and used after this function has returned. It has
    // no data of its own, so the same object serves every later install.
    static SupportToolState toolState;
    InstallDocumentToolState(&toolState);
    RegisterSupportPlacementMode(true);
    RegisterConeSupportMode(true);
    RegisterPickAndPlaceSupportMode(true);
    RegisterLineMode(true);
    RegisterCutMode(true);
    RegisterSelectMode(true);
    InstallSupportMeshSelection(true);
    RegisterVolumeMode(true);
    CItemView::RegisterWindowClass();
    FillPlacementCommands(true);
    FillSupportDocumentCommands(true);
    ListenForLostStreams(true);
    // Once however often the program starts; in fast frames too, so that supports stay
    // drawn while the camera moves.
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().everyFrame;
    // Finding the pass leaves the whole function, not just the loop, so any further installation
    // step has to stand above this search.
    for (const FrameLayer& layer : layers)
        if (IsSupportPassLayer(layer))
            return;
    layers.emplace_back(SupportPassLayer());
}

// Undoes the installation slot by slot. The command chain stays in the view's hooks and is only
// switched off by the flag, so a later install can turn it on again without chaining anew.
void RemoveSupportEditing()
{
    g_selectionCommands = false;
    ModuleItemSlots& slots = GetModuleItemSlots();
    slots.supportViewParameters = nullptr;
    // A fresh Kind replaces the writer and the reader in one go.
    slots.volumeSupportBasePlate = ModuleItemSlots::Kind();
    CorvanCore::GetKindScopeServices().refreshSupportRenderer = nullptr;
    SupportGeneration::GetSupportChangeHooks().supportsChanged = nullptr;
    ConfirmDeleteSupportsQuestion() = nullptr;
    InstallDocumentToolState(nullptr);
    RegisterSupportPlacementMode(false);
    RegisterConeSupportMode(false);
    RegisterPickAndPlaceSupportMode(false);
    RegisterLineMode(false);
    RegisterCutMode(false);
    RegisterSelectMode(false);
    InstallSupportMeshSelection(false);
    RegisterVolumeMode(false);
    FillPlacementCommands(false);
    FillSupportDocumentCommands(false);
    ListenForLostStreams(false);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().everyFrame;
    std::erase_if(layers, IsSupportPassLayer);
    // Comes after the pass has left the frame layers; dropped earlier, the renderers could be
    // built again by a frame drawn in between.
    SupportGeneration::DropAllSupportRenderers();
}
