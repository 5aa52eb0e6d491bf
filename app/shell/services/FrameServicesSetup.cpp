#include "shell/services/FrameServicesSetup.h"

#include <memory>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/SplitByColour.h"
#include "document/tooling/ToolingFiles.h"
#include "exchange/jobtool/JobTool.h"
#include "shell/services/QuotationDialogs.h"
#include "dyndialog/progress/MProgressController.h"
#include "fixtures/items/MFFixtureData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/preferences/PreferencesDialog.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/model/ToolingGlobal.h"
#include "shell/services/QuotationDialogs.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixRunner.h"
#include "ui/machines/MachineFileUpdateDialog.h"
#include "ui/machines/ZiduPreviewDialog.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/labels/LabelPlanningDialog.h"
#include "model/operations/parts/PartCollection.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/tooldialogs/analysis/TrappedVolumesResults.h"
#include "ui/tooldialogs/orientation/OrientationToolDialog.h"
#include "ui/tooldialogs/parttools/FoamCreatorDialog.h"
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"
#include "ui/tooldialogs/transform/InteractiveRotateDialog.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"
#include "ui/toolpages/partlist/ToolPagePartList.h"
#include "ui/view/CorvanView.h"

namespace Corvan {

namespace {

using FrameHandling::Action;
using FrameHandling::Fact;
using FrameHandling::Window;

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// A command of the document, as its menu item sends it to the main window.
void SendToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// The history event of the shell repair, as the fix pages' repair records it.
constexpr int32_t kShellRepairEvent = 11;
// The frame's shading command: shaded with the wireframe over it.
constexpr UINT kShadeAndWireCommand = 32782;

void RepairShells()
{
    std::vector<CorvanCore::Part*> parts;
    if (Corvan::Fix::GetPartsToFix(parts))
        Corvan::Fix::UnifyParts(parts, kShellRepairEvent);
}

// The placing modes that the pick-and-place switch keeps on top, and the fixture mode: the
// view's interaction reset leaves them with the marking and tooling modes under them.
bool TemporaryModeOnTop(const CorvanCore::IMouseManager& mouse)
{
    using namespace CorvanCore::MouseModes;
    for (int mode : {PickAndPlace, PlaceOnBeams, PlaceOnBasePlates, Fixture})
        if (mouse.GetActiveModeIndex() == mode)
            return true;
    return false;
}

void ResetViewInteraction()
{
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        application->SetPickAndPlace(false);
    if (const CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        mouse && mouse->HasModes() && TemporaryModeOnTop(*mouse))
        CCorvanView::LeaveMode();
    ViewFit::RedrawAllViews();
}

void ActivateMouseMode(int64_t mode)
{
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        mouse->ActivateMode(int(mode));
}

// Modal: the command may arrive again from inside the dialog's loop, and then waits.
void UpdateMachineFiles()
{
    static bool running = false;
    if (running)
        return;
    running = true;
    machines_ui::CDlgUpdateMMCF dialog(AfxGetMainWnd());
    dialog.DoModal();
    running = false;
}

// The progress dialog a long frame command shows between its begin and its end; a second
// begin replaces the first.
std::unique_ptr<MProgressController>& Progress()
{
    static std::unique_ptr<MProgressController> progress;
    return progress;
}

void BeginProgress(int64_t textId)
{
    Progress().reset();
    const std::wstring title = LoadResourceText(UINT(textId));
    Progress() = std::make_unique<MProgressController>(title.c_str(), false, false, false, true, nullptr, false);
}

void ClearUndoWithoutRecovery()
{
    if (OperationManager* manager = GetGlobalOperationManager()) {
        manager->ClearUndoHistory();
        manager->SetAutoRecoveryEnabled(false);
    }
}

void RefreshSelectedParts()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
}

// Items of any kind that can be selected, counted without looking into their meshes.
int64_t SelectedItems()
{
    const CorvanCore::Database* database = TheDatabase();
    int64_t count = 0;
    if (database)
        for (CorvanCore::ISelectable* item : CorvanCore::DataSetQuery<CorvanCore::ISelectable>(database->GetActiveDataSet()))
            count += item->IsSelected() ? 1 : 0;
    return count;
}

// The errors a mesh's analysis holds: its bad edges (kept by the mesh itself) and the
// inverted normals when a repair's analysis counted them; nothing is measured here.
// A fixture project read into the active data set.
bool ReadFixtureProjectFile(MFileTagged& file)
{
    CorvanCore::Database* database = TheDatabase();
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    Holdrex::MFFixtureData* fixtures = set ? Holdrex::GetOrCreateFixtureData(*set) : nullptr;
    return fixtures && fixtures->ReadFixtureProject(file);
}

int64_t MeshErrors(const CorvanCore::Part& part)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh)
        return 0;
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    analyser.UpdateBadEdgeCounts();
    return int64_t(analyser.badEdges) + (analyser.IsNormalsValid() ? analyser.invertedNormals : 0);
}

int64_t SelectedPartMeshErrors()
{
    const CorvanCore::Database* database = TheDatabase();
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database ? database->GetActiveDataSet() : nullptr))
        if (part->IsSelected())
            return MeshErrors(*part);
    return 0;
}

// A modeless tool dialog of its own module: opened (made once) when shown, else as it is.
template <class Dialog>
CWnd* OpenOrFind(bool show)
{
    return show ? Dialog::Open() : Dialog::GetInstance();
}

CWnd* TrappedVolumesResults(bool show)
{
    if (show)
        CDlgTrappedVolumesResults::Open(AfxGetMainWnd());
    return CDlgTrappedVolumesResults::GetInstance();
}

// The part history window of the menu's command; the part list page keeps its own.
std::unique_ptr<CDlgPartHistory>& PartHistory()
{
    static std::unique_ptr<CDlgPartHistory> history;
    return history;
}
constexpr uint32_t kShowHistoryCommand = 38548;

void FillDocumentCommands(bool install)
{
    DocumentHooks::ToolPageCommand& history = DocumentHooks::GetToolPageCommand(kShowHistoryCommand);
    history.run = install ? [] { ShowPartHistoryWindow(PartHistory()); } : std::function<void()>();
    history.enabled = install ? [] { return true; } : std::function<bool()>();
    if (!install) {
        if (PartHistory() && PartHistory()->m_hWnd)
            PartHistory()->DestroyWindow();
        PartHistory().reset();
    }
}

// The ZIDU preview over the active data set's parts with the active machine's two angles
// (0 without a machine); the document shows the chosen part with its faces marked by them.
CWnd* OpenZiduPreview(bool show)
{
    if (CDlgZIDUPreview* open = CDlgZIDUPreview::Instance(); open || !show)
        return open;
    CorvanCore::Database* database = TheDatabase();
    auto* dialog = new CDlgZIDUPreview(AfxGetMainWnd());
    if (database)
        CorvanCore::CollectPartsOfDataSet(dialog->parts, database->GetActiveDataSet());
    if (MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr) {
        dialog->angleA = machine->GetMachineDefinition().GetPostParameters().zidu.UpfaceAngle;
        dialog->angleB = machine->GetMachineDefinition().GetPostParameters().zidu.DownfaceAngle;
    }
    if (!dialog->Create(AfxGetMainWnd())) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void PreviewZiduAngles()
{
    CDlgZIDUPreview* dialog = CDlgZIDUPreview::Instance();
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (dialog && document && dialog->chosen)
        document->MarkPartsByAngle(dialog->chosen, dialog->angleA, dialog->angleB);
}

// Every part shown again and its preview marks taken off.
void EndZiduPreview()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    CorvanCore::Database* database = TheDatabase();
    if (!document || !database)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
    for (CorvanCore::Part* part : parts) {
        part->SetVisible(true);
        if (CorvanCore::StlMarking* marking = part->GetMarking())
            marking->UnmarkAll();
    }
    document->UpdateAllViews(nullptr, 0, nullptr);
}

// The quotation data made anew; with `bindSelected` it quotes the first selected part of
// the active data set and takes the part's name for its file.
void NewQuotation(bool bindSelected)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return;
    MPricoraData* quotation = document->CreateQuotationData();
    // The user's technologies and custom tags, when the tuning-data file has them.
    FrameHandling::Services().Run(FrameHandling::Action::LoadQuotationSettings, 1);
    CorvanCore::Database* database = TheDatabase();
    if (!bindSelected || !database)
        return;
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, database->GetActiveDataSet());
    if (selected.empty())
        return;
    quotation->Link(selected.front(), true);
    quotation->fileName = selected.front()->GetName() + L".mte";
}

// The quotation bound to the first selected part, or to the first part when none is
// selected. Only the binding changes: the snapshots the user took stay (each alignment step
// relinks, and would otherwise throw them away), and so do the measures and results of a
// part bound again as it was; a part moved or changed since is measured anew.
void RelinkQuotation()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MPricoraData* quotation = document ? document->GetQuotationData() : nullptr;
    if (!quotation)
        return;
    const CorvanCore::Part* before = quotation->currentPart;
    CorvanCore::Database* database = TheDatabase();
    if (!database) {
        quotation->currentPart = nullptr;
        return;
    }
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    if (parts.empty())
        CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
    const bool samePart = !parts.empty() && parts.front() == before;
    if (!samePart || quotation->QuotedPartChanged())
        quotation->currentPart = nullptr;
    if (!parts.empty())
        quotation->Link(parts.front(), true);
    quotationshell::QuotedPartRebound(before);
    FrameHandling::Services().Run(FrameHandling::Action::RefreshAnalysisPage);
}

// The active view shows the database's active data set: its slice manager (made on first
// ask, as the preview makes it) holds slices while parts or slice files show as slices.
bool ActiveDataSetShowsSlices()
{
    CorvanCore::Database* database = TheDatabase();
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    return set && SliceViewer::GetSliceManager(*set).HasSlices();
}

// The slice sets the slice viewer keeps on the first selected part, of the part and of its
// supports: slicing the part anew replaces them. Only the part's properties are asked.
int64_t SelectedPartSliceData()
{
    const CorvanCore::Database* database = TheDatabase();
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database ? database->GetActiveDataSet() : nullptr))
        if (part->IsSelected())
            return int64_t(part->GetProperty(SliceViewer::kPartSlicesProperty) ||
                           part->GetProperty(SliceViewer::kSupportSlicesProperty));
    return 0;
}

// Valid tooling work: the document's moulded part still among the database's parts, with
// the field the parting-planes page edits; during a quotation only from its design study.
int64_t ToolingValid()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    const MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    const CorvanCore::Database* database = TheDatabase();
    return int64_t(tooling && database && tooling->HoldsValidWork(*database) &&
                   quotationshell::AnalysisWindowAllowsPartingPlanes());
}

// Each row: what the frame asks and the owner's call. Facts stay cheap: they are read on
// every idle pass, so none walks a mesh.
void Fill(bool install)
{
    using namespace FrameHandling;
    const auto action = [install](Action which, FrameActionRun run) {
        RegisterFrameAction(which, install ? std::move(run) : nullptr);
    };
    const auto fact = [install](Fact which, FrameFactAnswer answer) {
        RegisterFrameFact(which, install ? std::move(answer) : nullptr);
    };

    action(Action::Redraw, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    fact(Fact::ToolingHandOver, [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        return int64_t(tooling && tooling->handOver);
    });
    // The step of the document's tooling work: closing a handed-over work gives its parting
    // planes back in steps 1 and 2, and a tooling file can be saved in steps 5 and 8.
    fact(Fact::FrameToolingState, [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        return int64_t(tooling ? tooling->GetMode() : MToolingGlobal::NO_WORK);
    });
    // The same step as the stage the update rules and the quotation's design study read;
    // 0 only where there is no document to hold tooling work.
    fact(Fact::ToolingStage, [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        return int64_t(tooling ? tooling->GetMode() : 0);
    });
    // Leaving the quotation asks to save it only when its calculation has changed since; the
    // answer No forgets those changes and the project's.
    fact(Fact::QuotationChanged, [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const MPricoraData* quotation = document ? document->GetQuotationData() : nullptr;
        return int64_t(quotation && quotation->modified);
    });
    action(Action::QuotationClearChanged, [](int64_t, int64_t, int64_t) {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        if (!document)
            return;
        if (MPricoraData* quotation = document->GetQuotationData())
            quotation->modified = false;
        document->SetModifiedFlag(FALSE);
    });
    // A tooling project exists once a part is moulded or a tooling step is under way.
    fact(Fact::ToolingProject, [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        return int64_t(tooling && (tooling->GetMainPart() || tooling->GetMode() != MToolingGlobal::NO_WORK));
    });
    action(Action::RefreshViews, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    action(Action::UpdateAllViews, [](int64_t, int64_t, int64_t) { ViewFit::RedrawAllViews(); });
    action(Action::RefreshViewOverlays, [](int64_t, int64_t, int64_t) { ViewFit::RefreshAllViewOverlays(); });
    action(Action::ZoomToFit, [](int64_t, int64_t, int64_t) { ViewFit::ZoomActiveViewToFit(); });
    action(Action::MergeSelectedParts, [](int64_t, int64_t, int64_t) { SendToMainWindow(32924); });
    DocumentParts::InstallSplitByColour(install);
    FillDocumentCommands(install);
    action(Action::SplitByColour, [](int64_t, int64_t, int64_t) { DocumentParts::SplitSelectedPartsByColour(); });
    action(Action::ShellRepair, [](int64_t, int64_t, int64_t) { RepairShells(); });
    action(Action::RefreshSelectedParts, [](int64_t, int64_t, int64_t) { RefreshSelectedParts(); });
    action(Action::ShadeAndWire, [](int64_t, int64_t, int64_t) { SendToMainWindow(kShadeAndWireCommand); });
    action(Action::MouseMode, [](int64_t mode, int64_t, int64_t) { ActivateMouseMode(mode); });
    action(Action::ResetViewInteraction, [](int64_t, int64_t, int64_t) { ResetViewInteraction(); });
    action(Action::ProgressBegin, [](int64_t textId, int64_t, int64_t) { BeginProgress(textId); });
    action(Action::ProgressEnd, [](int64_t, int64_t, int64_t) { Progress().reset(); });
    action(Action::ClearUndoWithoutRecovery, [](int64_t, int64_t, int64_t) { ClearUndoWithoutRecovery(); });
    action(Action::MachineConfigUpdate, [](int64_t, int64_t, int64_t) { UpdateMachineFiles(); });
    action(Action::VendorPreview, [](int64_t, int64_t, int64_t) { OpenZiduPreview(true); });
    action(Action::VendorPreviewSettings, [](int64_t, int64_t, int64_t) { PreviewZiduAngles(); });
    action(Action::VendorPreviewFinished, [](int64_t, int64_t, int64_t) { EndZiduPreview(); });
    action(Action::NewQuotation, [](int64_t bind, int64_t, int64_t) { NewQuotation(bind == 1); });
    action(Action::RelinkQuotation, [](int64_t, int64_t, int64_t) { RelinkQuotation(); });
    action(Action::SendPlatform, [](int64_t, int64_t, int64_t) { JobTool::SendData(JobTool::DataType::Platform); });
    action(Action::SendSelectedParts,
           [](int64_t, int64_t, int64_t) { JobTool::SendData(JobTool::DataType::SelectedParts); });
    JobTool::ShowFrontEndPreferences() = install ? std::function<void()>([] {
        CString page;
        page.LoadString(JobTool::kPreferencesPage);
        ShowPreferencesDialog(page.GetString());
    })
                                                 : std::function<void()>();

    const auto window = [install](Window which, FrameWindowAccess access) {
        RegisterFrameWindow(which, install ? std::move(access) : nullptr);
    };
    window(Window::InteractiveTranslate, &OpenOrFind<CDlgInteractiveTranslate>);
    window(Window::InteractiveRotate, &OpenOrFind<CDlgInteractiveRotate>);
    window(Window::OrientationTool, &OpenOrFind<CDlgOrientationToolMain>);
    window(Window::FoamCreator, &OpenOrFind<FoamCreator::ParametersDialog>);
    window(Window::OriginalPosition, &OpenOrFind<OriginalPosition::UI::OrigPosDlg>);
    window(Window::LabelPlanning, &OpenOrFind<CDlgQuenlyLabelPlanning>);
    window(Window::TrappedVolumes, &TrappedVolumesResults);
    window(Window::VendorPreview, &OpenZiduPreview);
    OriginalPosition::UI::GetOrigPosServices().zoomActiveViewToFit =
        install ? &ViewFit::ZoomActiveViewToFit : std::function<void()>();

    fact(Fact::ActiveMachine, [] {
        const CorvanCore::Database* database = TheDatabase();
        return int64_t(database && MachineLayer::ActiveDataSetHasMachine(database) ? 1 : 0);
    });
    fact(Fact::DocumentExists, [] {
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        return int64_t(frame && frame->GetActiveDocument() ? 1 : 0);
    });
    fact(Fact::SelectedItems, &SelectedItems);
    fact(Fact::SelectedPartMeshErrors, &SelectedPartMeshErrors);
    fact(Fact::MenuTracking, [] { return int64_t(GetFrameMenuLoop().tracking ? 1 : 0); });
    fact(Fact::MenuCommandUnderCursor, [] { return int64_t(GetFrameMenuLoop().commandUnderCursor); });
    fact(Fact::ToolingValid, &ToolingValid);
    fact(Fact::SliceManagerHoldsSlices, [] { return int64_t(ActiveDataSetShowsSlices()); });
    fact(Fact::SelectedPartSliceData, &SelectedPartSliceData);
    // Pick and place warns that the slices shown stay where they are.
    CCorvanView::Hooks().hasStoredSlices =
        install ? [](CorvanCore::DataSet* set) { return set && SliceViewer::GetSliceManager(*set).HasSlices(); }
                : std::function<bool(CorvanCore::DataSet*)>();
    // The vendor of the active machine is its machine class ("Kyvern" for the tray printers).
    GetServiceSlots().activeMachineVendor = install ? [] {
        const CorvanCore::Database* database = TheDatabase();
        MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
        return machine ? machine->GetMachineDefinition().GetMachineClass() : std::wstring();
    } : std::function<std::wstring()>();
    GetServiceSlots().meshErrors = install ? &MeshErrors : std::function<int64_t(const CorvanCore::Part&)>();
    GetServiceSlots().readFixtureFile = install ? &ReadFixtureProjectFile : std::function<bool(MFileTagged&)>();
    if (!install)
        Progress().reset();
}

} // namespace

void InstallFrameServices(bool install) { Fill(install); }

} // namespace Corvan
