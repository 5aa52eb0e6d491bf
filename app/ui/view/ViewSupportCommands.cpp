// The view's commands of the support generation and the mould tooling: entering and leaving
// the support generation, the tree-support edit tools, the support display switches, the
// mould module's command object settings, and the draft-marking message. The work itself
// belongs to the support and tooling modules, which take it through the view's hooks and
// delegated commands.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlDivider.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "render/ColorPacking.h"
#include "support/AutomaticSupports.h"
#include "ui/view/ViewCommandSupport.h"

namespace {

using namespace viewcommands;
namespace Modes = CorvanCore::MouseModes;

constexpr int kSupportGenerationMode = 1;
constexpr int kToolingMode = 2;
constexpr int32_t kUndercutColoured = 300, kUndercutMarked = 70;
constexpr UINT kNoPartForPartingLine = 36009;
constexpr UINT kGeneratingSupports = 41470;
constexpr UINT kNothingNeedsSupport = 41471;
constexpr UINT kSupportsKept = 41476;
constexpr UINT kSupportsAddedAndKept = 41477;
constexpr wchar_t kToolingColours[] = L"Visualisation/Colors/Tooling";
constexpr UINT kStatusDraftMarking = 36032;
constexpr UINT kCommandObjectFlagCommand = 33325;
// The tooling project's state in which the command object's settings are fixed.
constexpr int kToolingProjectLocked = 4;

CorvanCore::Application* App() { return CorvanCore::Application::Instance(); }

void Nothing(CCmdTarget& target) { ViewOf(target); }

MachineLayer::IMachine* ActiveMachine()
{
    CorvanCore::Application* application = App();
    return application ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
}

// Support generation needs a selected part and a machine with a platform.
void UpdatePartsAndMachine(CCmdTarget& target, CCmdUI& ui)
{
    CCorvanView& view = ViewOf(target);
    MachineLayer::IMachine* machine = ActiveMachine();
    EnableCommand(ui, {{HasParts(view.GetDataSet(), true), CommandReason::kNoPart},
                       {machine != nullptr, CommandReason::kNoMachine},
                       {machine && MachineLayer::GetPlatformArea(machine) > 0, L"the machine has no platform"}});
}

void UpdateWithParts(CCmdTarget& target, CCmdUI& ui) { Enable(ui, HasParts(ViewOf(target).GetDataSet())); }

void SwitchModule(int module)
{
    if (const auto& run = CCorvanView::Hooks().switchModule)
        run(module);
}

// Manual support editing is the support module itself: its bars, pages and tools.
void EnterManualSupport(CCmdTarget& target)
{
    ViewOf(target);
    if (ApplicationMode() != kSupportGenerationMode)
        SwitchModule(kSupportGenerationMode);
}

// Entering again from inside the module would only rebuild what shows already.
void UpdateEnterManualSupport(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    if (ApplicationMode() == kSupportGenerationMode)
        EnableCommand(ui, false, CommandReason::kNotInModule);
    else
        UpdatePartsAndMachine(target, ui);
}

// Parts of this many triangles in all show the progress window with its Cancel; smaller
// ones are done before a window would be seen.
constexpr int64_t kProgressWindowFrom = 200000;

// "Support.Enter.Generate" and "Support.Enter.GenerateSelectedParts": the selected parts'
// supports made for them in the support module, one undoable step.
void GenerateSupports(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    MachineLayer::IMachine* machine = ActiveMachine();
    std::vector<CorvanCore::Part*> parts;
    CollectSelectedPartsOfDataSet(parts, view.GetDataSet());
    if (!machine || parts.empty())
        return;
    if (ApplicationMode() != kSupportGenerationMode)
        SwitchModule(kSupportGenerationMode);
    int64_t triangles = 0;
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr)
            triangles += mesh->CountTriangles();
    CString header;
    header.LoadString(kGeneratingSupports);
    CWnd* frame = AfxGetMainWnd();
    // Cleared before the window shows: its Cancel may be pressed while it is first drawn.
    MProgressManager::ResetAbortFlag();
    CDlgProgress progress(false, false, true, frame, false);
    progress.SetTitle(header.GetString());
    const bool shown = triangles >= kProgressWindowFrom && progress.Create(header.GetString(), frame);
    if (shown) {
        MProgressManager::ResetUITargets();
        MProgressManager::AttachUITarget(progress.GetSafeHwnd());
        // While the window takes its messages nothing else may change the parts (an undo
        // would take the supports being built from under the generation).
        if (frame)
            frame->EnableWindow(FALSE);
        // Drawn before the first surface, which may take a while on its own.
        progress.ProcessQueuedMessages();
    }
    // Every part on the platform stands in the way of the walls, the selected ones too.
    std::vector<CorvanCore::Part*> platform;
    CorvanCore::CollectPartsOfDataSet(platform, view.GetDataSet());
    const SupportGeneration::AutomaticSupportCount made = SupportGeneration::GenerateSupports(
        parts, machine,
        [&] {
            if (shown)
                progress.ProcessQueuedMessages();
        },
        platform);
    MProgressManager::ResetAbortFlag();
    if (shown) {
        if (frame)
            frame->EnableWindow(TRUE);
        MProgressManager::ResetUITargets();
        progress.DestroyWindow();
    }
    if (made.surfaces > 0) {
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
        if (const auto& refresh = CCorvanView::Hooks().refreshSupportSurfaceList)
            refresh();
    }
    CorvanCore::RedrawAllViews();
    if (made.cancelled)
        return;
    // Faces already held by the parts' supports need nothing more: that is not "nothing hangs".
    if (made.surfaces == 0 && made.kept == 0) {
        AfxMessageBox(kNothingNeedsSupport, MB_OK | MB_ICONINFORMATION);
    } else if (made.surfaces == 0) {
        CString format, text;
        format.LoadString(kSupportsKept);
        text.Format(format, made.kept);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    } else if (made.kept > 0) {
        CString format, text;
        format.LoadString(kSupportsAddedAndKept);
        text.Format(format, made.surfaces, made.kept);
        if (frame)
            if (CFrameWnd* main = dynamic_cast<CFrameWnd*>(frame))
                main->SetMessageText(text);
    }
}

// "Support.Exit": back to the main module.
void ExitSupport(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    if (CorvanCore::Application* application = App())
        application->SetSupportMode(false);
    if (ModeActive(Modes::PlaceSupports))
        CCorvanView::LeaveMode();
    if (ApplicationMode() == kSupportGenerationMode)
        SwitchModule(0);
    view.RequestOverlayRedraw();
}

// Outside the support module there is nothing to leave.
void UpdateExitSupport(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    EnableCommand(ui, ApplicationMode() == kSupportGenerationMode, CommandReason::kNotInModule);
}

// The support display preference of all views.
void ToggleSupportDisplay(CCmdTarget& target)
{
    ViewOf(target);
    TogglePreference(L"Support", L"show_support_display", true);
    if (ApplicationMode() == kSupportGenerationMode)
        if (const auto& refresh = CCorvanView::Hooks().refreshSupportParameterPage)
            refresh();
    CorvanCore::RedrawAllViews();
}

template <bool On>
void SetSupportDisplay(CCmdTarget& target)
{
    ViewOf(target);
    if (const auto& set = CCorvanView::Hooks().setSupportDisplaySetting)
        set(On);
}
template <bool On>
void UpdateSupportDisplay(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    const auto& setting = CCorvanView::Hooks().supportDisplaySetting;
    EnableAndTick(ui, bool(setting), setting && setting() == On);
}

void SupportToggle(CCmdTarget& target) { ViewOf(target).OnSupportToggle(); }

IViewTreeSupportEditor* TreeEditor()
{
    const auto& editor = CCorvanView::Hooks().treeSupportEditor;
    return editor ? editor() : nullptr;
}

int TreeToolKind()
{
    IViewTreeSupportEditor* editor = TreeEditor();
    return editor ? editor->GetToolKind() : 0;
}

// The tree-support edit tools 932 to 938: kinds 1 to 7, each with its start; the active one
// chosen again turns off.
template <int Kind>
void TreeTool(CCmdTarget& target)
{
    ViewOf(target);
    IViewTreeSupportEditor* editor = TreeEditor();
    if (ApplicationMode() != kSupportGenerationMode || !editor)
        return;
    editor->StopInteraction();
    if (editor->GetToolKind() == Kind) {
        editor->SetToolKind(0);
        return;
    }
    editor->SetToolKind(Kind);
    switch (Kind) {
    case 2:
        editor->Start();
        break;
    case 3:
    case 5:
        editor->StartNodeSlide();
        break;
    case 4:
    case 6:
        editor->StartNodeSlideAlternative();
        break;
    case 7:
        editor->StartNodeSlideManager();
        break;
    default:
        break;
    }
}
template <int Kind>
void UpdateTreeTool(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    // Without a tree-support editor the tools have nothing to work on.
    const bool on = ApplicationMode() == kSupportGenerationMode && TreeEditor();
    EnableAndTick(ui, on, on && TreeToolKind() == Kind);
}

IViewToolingCommandObject* CommandObject()
{
    const auto& object = CCorvanView::Hooks().toolingCommandObject;
    return object ? object() : nullptr;
}

bool CommandObjectLocked()
{
    const auto& state = CCorvanView::Hooks().toolingProjectState;
    return state && state() == kToolingProjectLocked;
}

// The command object's first setting (33161, 33160, 33162) and second (33158, 33157, 33159).
template <int Which, int Value>
void CommandObjectSetting(CCmdTarget& target)
{
    ViewOf(target);
    IViewToolingCommandObject* object = CommandObject();
    if (!object || object->GetSetting(Which) == Value)
        return;
    if (Which == 0) {
        object->Refresh();
        object->SetSetting(Which, Value);
    } else {
        object->SetSetting(Which, Value);
        object->SetPartingBorderDisplay(Value != 0);
        object->Refresh();
    }
    object->UpdateControls();
}
template <int Which, int Value>
void UpdateCommandObjectSetting(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    IViewToolingCommandObject* object = CommandObject();
    EnableAndTick(ui, object && !CommandObjectLocked(), object && object->GetSetting(Which) == Value);
}

void CommandObjectFlag(CCmdTarget& target)
{
    ViewOf(target);
    if (IViewToolingCommandObject* object = CommandObject(); object && object->GetWindow())
        ::SendMessageW(object->GetWindow(), WM_COMMAND, kCommandObjectFlagCommand, 0);
}
void UpdateCommandObjectFlag(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    IViewToolingCommandObject* object = CommandObject();
    EnableAndTick(ui, object && !CommandObjectLocked(), object && object->GetFlag());
}

// The draft groups' colours in the divider's group order: side, down, up.
std::vector<uint32_t> UndercutColours()
{
    std::vector<uint32_t> table;
    const std::pair<const wchar_t*, MColor> rows[] = {{L"undercut_detector_vertical", MColor(0, 1, 0, 1)},
                                                      {L"undercut_detector_bottom", MColor(0, 0, 1, 1)},
                                                      {L"undercut_detector_top", MColor(1, 0, 0, 1)}};
    for (const auto& [name, fallback] : rows) {
        const MColor c = CorvanCore::GetPreference<MColor>(kToolingColours, name, fallback);
        const float rgba[4] = {c.red, c.green, c.blue, 1.0f};
        table.push_back(PackColorRGBA(rgba) & 0x00FFFFFFu);
    }
    return table;
}

// The parts a mould command works on: the tooling's part in the tooling mode, else the
// selected parts of the view's data set; nothing when the standard-mode check refuses them.
std::optional<std::vector<CorvanCore::Part*>> MouldParts(CCorvanView& view, bool toolingPartFirst)
{
    const CorvanViewHooks& hooks = CCorvanView::Hooks();
    std::vector<CorvanCore::Part*> parts;
    if (toolingPartFirst && ApplicationMode() == kToolingMode) {
        if (CorvanCore::Part* part = hooks.toolingPart ? hooks.toolingPart() : nullptr)
            parts.push_back(part);
    } else if (CorvanCore::DataSet* set = view.GetDataSet()) {
        CollectSelectedPartsOfDataSet(parts, set);
    }
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    if (!CorvanCore::ValidateOperationContract(contract, {parts.begin(), parts.end()}))
        return std::nullopt;
    return parts;
}

// The parting line: the draft groups of one part's mesh marked, side regions reassigned.
void PartingLine(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    const CorvanViewHooks& hooks = CCorvanView::Hooks();
    const std::optional<std::vector<CorvanCore::Part*>> selected = MouldParts(view, false);
    if (!selected)
        return;
    const std::optional<ViewPartingLineChoice> choice =
        hooks.partingLineDialog ? hooks.partingLineDialog() : std::nullopt;
    if (!choice)
        return;
    CorvanCore::Part* part = nullptr;
    if (ApplicationMode() == kToolingMode)
        part = hooks.toolingPart ? hooks.toolingPart() : nullptr;
    else if (!selected->empty())
        part = selected->front();
    if (!part || !part->GetStl()) {
        AfxMessageBox(kNoPartForPartingLine, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (CorvanCore::StlMarking* marking = part->GetMarking())
        marking->UnmarkAll();
    MStlDivider divider;
    divider.mesh = part->GetStl();
    divider.angle = choice->angle;
    divider.criterion = MStlDivider::ByDraftDirection;
    divider.sideRegionAngle = choice->sideRegionAngle;
    divider.reassignSideRegions = true;
    divider.action = MStlDivider::MarkDraft;
    divider.Run();
    CorvanCore::Part::SyncMarkingFromMesh(part);
    view.RequestRedraw();
}

// Undercut detection: each mesh once, in its placement, its regions marked or coloured on
// every part that shows it.
void UndercutDetection(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    const CorvanViewHooks& hooks = CCorvanView::Hooks();
    const std::optional<ViewUndercutChoice> choice = hooks.undercutDialog ? hooks.undercutDialog() : std::nullopt;
    if (!choice)
        return;
    const std::optional<std::vector<CorvanCore::Part*>> found = MouldParts(view, true);
    if (!found)
        return;
    const std::vector<CorvanCore::Part*>& parts = *found;
    std::map<MStlBase*, std::vector<CorvanCore::Part*>> byMesh;
    std::vector<MStlBase*> order;
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part->GetStl()) {
            if (!byMesh.count(mesh))
                order.push_back(mesh);
            byMesh[mesh].push_back(part);
        }
    const std::vector<uint32_t> colours = UndercutColours();
    for (MStlBase* mesh : order) {
        const std::vector<CorvanCore::Part*>& sharing = byMesh[mesh];
        CorvanCore::Utilities::TempTransformedStl placed(sharing.front(), true);
        CorvanCore::UndoableActionScope step(choice->colours ? kUndercutColoured : kUndercutMarked);
        for (CorvanCore::Part* part : sharing)
            if (CorvanCore::StlMarking* marking = part->GetMarking())
                marking->UnmarkAll();
        MStlDivider divider;
        divider.mesh = mesh;
        divider.angle = choice->angle;
        divider.criterion = MStlDivider::ByDraftDirection;
        divider.action = choice->colours ? MStlDivider::ColourGroups : MStlDivider::MarkDraft;
        if (choice->colours)
            divider.SetColourTable(colours.data(), colours.size());
        divider.Run();
        // Every copy takes the marks before the mesh lets them go.
        for (CorvanCore::Part* part : sharing) {
            CorvanCore::Part::CopyMarkingFromMesh(part);
            // The colours and marks are drawn again from the mesh.
            part->DiscardRenderingData();
        }
        mesh->UnmarkAllTriangles();
        step.End(true);
    }
    view.RequestRedraw();
}

} // namespace

void CCorvanView::EndSupportPlacing()
{
    if (CorvanCore::Application* application = App())
        application->SetSupportPlacing(false);
    if (ModeActive(Modes::PlaceSupports))
        LeaveMode();
    RequestOverlayRedraw();
}

void CCorvanView::SyncSupportPlacing(bool pageWantsPlacing)
{
    CorvanCore::Application* application = App();
    CorvanCore::IMouseManager* mouse = Mouse();
    if (!application || !application->IsSupportPlacing() || !mouse)
        return;
    const bool active = mouse->IsModeActive(Modes::PlaceSupports);
    if (!pageWantsPlacing && active) {
        LeaveMode();
    } else if (pageWantsPlacing && !active) {
        mouse->ResetMode(Modes::PlaceSupports);
        mouse->ActivateMode(Modes::PlaceSupports);
    }
}

LRESULT CCorvanView::OnDraftMarkingMessage(WPARAM request, LPARAM)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    const CorvanViewHooks& hooks = Hooks();
    if (request == 0) {
        if (mouse && mouse->IsModeActive(Modes::DraftMarking))
            LeaveMode();
        if (hooks.endDraftMarking)
            hooks.endDraftMarking();
    } else if (request <= 4) {
        StatusMessageScope scope;
        BeginStatusMessage(scope, kStatusDraftMarking);
        scope.postIdleAtEnd = true;
        if (hooks.beginDraftMarking)
            hooks.beginDraftMarking();
        if (mouse && !mouse->IsModeActive(Modes::DraftMarking))
            mouse->ActivateMode(Modes::DraftMarking);
        EndStatusMessage(scope);
    }
    return 0;
}

void CCorvanView::RegisterSupportCommands(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages)
{
    Registrar r{commands};
    r.Both(32990, &GenerateSupports, &UpdatePartsAndMachine);
    r.Both(33092, &GenerateSupports, &UpdatePartsAndMachine);
    r.Forwarded(41453);
    r.Update(41453, &UpdatePartsAndMachine);
    r.Both(38252, &EnterManualSupport, &UpdateEnterManualSupport);
    r.Both(33023, &ExitSupport, &UpdateExitSupport);
    r.Command(32995, &ToggleSupportDisplay);
    r.Both(33741, &SetSupportDisplay<false>, &UpdateSupportDisplay<false>);
    r.Both(33742, &SetSupportDisplay<true>, &UpdateSupportDisplay<true>);
    r.Command(32996, &Nothing);
    r.Command(33514, &SupportToggle);

    r.Both(932, &TreeTool<1>, &UpdateTreeTool<1>);
    r.Both(933, &TreeTool<2>, &UpdateTreeTool<2>);
    r.Both(934, &TreeTool<3>, &UpdateTreeTool<3>);
    r.Both(935, &TreeTool<4>, &UpdateTreeTool<4>);
    r.Both(936, &TreeTool<5>, &UpdateTreeTool<5>);
    r.Both(937, &TreeTool<6>, &UpdateTreeTool<6>);
    r.Both(938, &TreeTool<7>, &UpdateTreeTool<7>);

    r.Both(38211, &PartingLine, &UpdateWithParts);
    r.Both(33408, &UndercutDetection, &UpdateWithParts);
    r.Both(33161, &CommandObjectSetting<0, 1>, &UpdateCommandObjectSetting<0, 1>);
    r.Both(33160, &CommandObjectSetting<0, 2>, &UpdateCommandObjectSetting<0, 2>);
    r.Both(33162, &CommandObjectSetting<0, 0>, &UpdateCommandObjectSetting<0, 0>);
    r.Both(33158, &CommandObjectSetting<1, 1>, &UpdateCommandObjectSetting<1, 1>);
    r.Both(33157, &CommandObjectSetting<1, 2>, &UpdateCommandObjectSetting<1, 2>);
    r.Both(33159, &CommandObjectSetting<1, 0>, &UpdateCommandObjectSetting<1, 0>);
    r.Both(33167, &CommandObjectFlag, &UpdateCommandObjectFlag);

    using MFCA::Param::LParam;
    using MFCA::Param::WParam;
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_VIEW_DRAFT_MARKING, &CCorvanView::OnDraftMarkingMessage);
}
