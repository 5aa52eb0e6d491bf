/*
 * Connects the mould tooling pages to the document's tooling state: it runs the dialogs, prepares
 * a field on the part's mesh, searches parting lines and manages the result parts. A confirmed
 * setup dialog leaves its part and box in the design object; BuildField then attaches the mesh to
 * that part's field, and the search, plane and hand-over steps reach the field through the same
 * part, doing nothing while there is none. Steps that create, show, hide or remove result parts
 * first forget those that left the scene. InstallToolingDesign creates the single instance and
 * registers it with the pages, the frame and the view.
 */
#include "tooling/design/ToolingDesign.h"

#include "tooling/design/CavityResults.h"
#include "tooling/design/FeatureOperations.h"

#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/dialogs/ViewToolingDialogs.h"

#include <algorithm>
#include <string>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/design/dialogs/MouldPreviewDialogs.h"
#include "tooling/design/dialogs/ToolingPreprocessorDialog.h"
#include "tooling/design/igespoints/IgesPointsDialog.h"
#include "tooling/design/modes/DraftMarkingMode.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "tooling/design/pages/DraftPage.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/pages/PartingPlanesHooks.h"
#include "tooling/design/setup/MouldSetupDialog.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "tooling/design/setup/MouldSetupValues.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "common/MInternalUnits.h"
#include "model/scene/core/IPreferences.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "tooling/model/draft/ToolingPreprocessor.h"
#include "document/CorvanDoc.h"
#include "ui/view/CorvanView.h"
#include "common/progress/ProgressToStatusCallback.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/design/editor2d/ToolingEdit2D.h"
#include "tooling/design/ToolingUndo.h"

namespace ToolingDesign {

namespace {

constexpr uint32_t kPreprocessorProgressTitle = 34760;

} // namespace

bool CorvanMouldToolingDesign::RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices)
{
    CDlgToolingPreprocessor dialog;
    if (dialog.DoModal() != IDOK)
        return false;
    choices.unitChoice = dialog.mode;
    choices.kind = dialog.reduceVerticalSurfaces;
    choices.length = MUserUnit::GetInstance().ConvertFromUIToMm(dialog.distance);
    choices.angle = dialog.angle;
    return true;
}

void CorvanMouldToolingDesign::Preprocess(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices,
                                          int32_t length, double sine)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh)
        return;
    // The walls may be the part's marks: the operator reads the mesh's, and the marks go
    // back to the part afterwards (new triangles of split edges take their triangle's).
    CorvanCore::Part::SyncMarkingToMesh(&part);
    MtlPreprocessor preprocessor(mesh);
    // A negative length counts as 0: -5 gives a tolerance of 0.
    preprocessor.tolerance = double(std::max<int32_t>(length, 0));
    // The sine is not worked out from choices.angle here; both are passed on as the caller gave
    // them, so they have to describe the same angle.
    preprocessor.angleDegrees = choices.angle;
    preprocessor.sinAngle = sine;
    // Only choice 0 takes the walls from the marked triangles; with another choice the operator is
    // told not to use the marks.
    preprocessor.useMarkedTriangles = choices.unitChoice == 0 ? 1 : 0;
    preprocessor.rebuildAfter = choices.kind != 0 ? 1 : 0;
    MProgress progress(0.0, 100.0);
    // The callback holds the local progress by reference, so it is valid only while this call
    // runs.
    preprocessor.progress = [&progress](int32_t percent) { progress.SetCurrentPosition(double(percent)); };
    preprocessor.Run();
    CorvanCore::Part::SyncMarkingFromMesh(&part);
}

void CorvanMouldToolingDesign::RunPreprocessor(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices,
                                               int32_t length, double sine)
{
    CString title;
    title.LoadString(kPreprocessorProgressTitle);
    // The controller is a local made before the work starts, so it spans the whole run and goes
    // away on return and on an exception alike.
    MProgressController dialog(static_cast<const wchar_t*>(title), false, false, false, true, nullptr, false);
    Preprocess(part, choices, length, sine);
}

// Shared by the first setup and the later edit, so both give the pages the same units.
void CorvanMouldToolingDesign::TakeDialogValues(const CDlgMouldSetup& dialog, ToolingPages::MouldSetup& values)
{
    values.searchA = dialog.lowerCavity != 0;
    values.searchB = dialog.upperCavity != 0;
    values.searchC = dialog.undercuts != 0;
    values.further = dialog.mouldedPart != 0;
    values.lengthOn = dialog.openMouldedPart != 0;
    // Copied without a unit conversion, in step with EditCurrentSetup, which fills this field in
    // millimetres; the distance filter below is in the user's unit and is converted in both
    // directions.
    values.length = dialog.openingDistance;
    values.resolution = MUserUnit::GetInstance().ConvertFromUIToMm(dialog.distanceFilter);
    values.angle = dialog.angleFilter;
    values.last = dialog.automaticProjection != 0;
    values.newField = dialog.filtersChanged;
}

// Part and box change together, so that later steps do not combine one part's field with another
// part's box. The box is kept here because the dialog that made it ends with the caller.
void CorvanMouldToolingDesign::SetPendingBox(CorvanCore::Part* part, const M2dFieldBox& box)
{
    m_part = part;
    m_box = box;
    m_hasBox = true;
}

// Only looks the field up; BuildField is the step that creates it. Before that the answer may be
// null, and the callers here test for it.
M2dField* CorvanMouldToolingDesign::SetupField() const
{
    return m_part ? GetToolingInformation(m_part) : nullptr;
}

bool CorvanMouldToolingDesign::RunSetupDialog(CorvanCore::Part& part, ToolingPages::MouldSetup& values)
{
    CDlgMouldSetup dialog;
    dialog.part = &part;
    dialog.allowMouldedPart = !values.withOtherParts;
    if (dialog.Run() != IDOK)
        return false;
    // Reached only on OK: a cancelled dialog keeps the previous values, part and box.
    TakeDialogValues(dialog, values);
    SetPendingBox(&part, *dialog.mouldBox);
    return true;
}

bool CorvanMouldToolingDesign::EditCurrentSetup(ToolingPages::MouldSetup& values)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
    M2dField* field = part ? GetToolingInformation(part) : nullptr;
    // Editing needs a field that already has a box; without one nothing is shown and the caller
    // gets the same false as for a cancel.
    if (!field || !field->GetBox())
        return false;
    CDlgMouldSetup dialog;
    dialog.part = part;
    dialog.editExisting = true;
    GetMouldBox(*field, dialog.existingBox);
    MtlPartingSurfaceList& list = field->PartingSurfaces();
    dialog.blockLocked = list.pairMode && !list.TwinContour();
    dialog.Prepare();
    // The field's filters and the work's choices over what the settings remembered.
    if (const M2dFieldFilters* filters = field->GetFilters()) {
        dialog.angleFilter = filters->angle;
        // The filter is stored in internal units: dividing by the units per millimetre gives
        // millimetres, which are then turned into the user's unit. With N units per millimetre, a
        // stored 2N is shown as 2 mm.
        dialog.distanceFilter = float(MUserUnit::GetInstance().ConvertFromMmToUI(
            filters->distance / StdBase::MInternalUnits::Get()));
    }
    dialog.lowerCavity = tooling->setup.searchA;
    dialog.upperCavity = tooling->setup.searchB;
    dialog.undercuts = tooling->setup.searchC;
    dialog.mouldedPart = tooling->setup.further;
    // A stored length of 0 means the moulded part is not opened. The distance box then keeps what
    // Prepare put there instead of showing 0.
    dialog.openMouldedPart = tooling->setup.length != 0;
    if (tooling->setup.length != 0)
        dialog.openingDistance = float(tooling->setup.length / StdBase::MInternalUnits::Get());
    dialog.automaticProjection = tooling->setup.last;
    if (dialog.DoModal() != IDOK)
        return false;
    TakeDialogValues(dialog, values);
    SetPendingBox(part, *dialog.mouldBox);
    return true;
}

// Gaps are only ever raised: with a minimum of 5, surfaces at 3 and 8 end up at 5 and 8.
void CorvanMouldToolingDesign::FieldGap::SetMinimumGap(int32_t gap)
{
    if (!field)
        return;
    for (MtlPartingSurface& surface : field->PartingSurfaces().Surfaces())
        if (surface.gap < gap)
            surface.SetGap(gap);
}

// Needs a part with a mesh from an earlier setup, otherwise it returns null. The returned object
// is a member of this design, so the caller must not delete it, and the next successful call
// points it at another field.
ToolingPages::IToolingField* CorvanMouldToolingDesign::BuildField(int32_t resolution, double angle)
{
    MStlBase* mesh = m_part ? m_part->GetStl() : nullptr;
    M2dField* field = mesh ? GetOrCreateToolingInformation(m_part) : nullptr;
    if (!field)
        return nullptr;
    // The tooling's results are forgotten before the field's data is released, so it does not go
    // on listing results of a field that has been emptied.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        if (MToolingGlobal* tooling = document->GetToolingGlobal())
            ForgetCavityResults(*tooling);
    field->ReleaseData();
    field->AttachMesh(mesh, float(resolution), float(angle));
    // The settings hold the spacing in the user's unit; the field never takes less than 0.1 mm.
    const double spacing = CorvanCore::GetPreference<float>(L"Tooling/Parting_Line", L"node_distance", 5.0f);
    field->SetNodeSpacing(ToInternal(MUserUnit::GetInstance().ConvertFromUIToMm(spacing),
                                     StdBase::MInternalUnits::Get()));
    m_gap.field = field;
    return &m_gap;
}

void CorvanMouldToolingDesign::SearchPartingLine(const ToolingPages::MouldSetup& values)
{
    M2dField* field = SetupField();
    if (!field)
        return;
    M2dFieldBox box;
    // A box from the setup dialog wins over the one in the field, because HandOverData may not
    // have written it there yet. With neither box there is no search.
    if (m_hasBox)
        CopyBox(box, m_box);
    else if (!GetMouldBox(*field, box))
        return;
    // The frame's progress range shows the steps; its abort flag cancels them.
    boost::shared_ptr<IProgressDelegate> progress(new ProgressToStatusCallback::ProgressDelegate);
    try {
        // The near line passed in here is the same member that ComputeOutputs later gives to
        // CreateCavityResults, so the search has to come before the outputs.
        if (!CalculatePartingLines(*field, -1, values.searchA, values.searchB, values.searchC, box, m_nearLine,
                                   progress))
            CreateChildFields(*field, false, false, false); // a cancelled search leaves no half-made planes
    } catch (...) {
        // Nor does a failed one (out of memory on a large part): its half-made fields go
        // before the failure is told.
        CreateChildFields(*field, false, false, false);
        // Rethrown after the cleanup, so the caller still learns of the failure and does not take
        // the emptied field for a finished search.
        throw;
    }
}

namespace {

MToolingGlobal* DocumentTooling()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? document->GetToolingGlobal() : nullptr;
}

} // namespace

// Vanished parts are forgotten first, so that the test for old results does not rest on parts that
// are gone. Existing results are removed before new ones are made, which also empties the undo
// history; without that step a second computation would add to the first.
void CorvanMouldToolingDesign::ComputeOutputs()
{
    MToolingGlobal* tooling = DocumentTooling();
    if (!tooling)
        return;
    ForgetVanishedParts(*tooling);
    if (HasCavityResults(*tooling))
        ClearFieldResults();
    CreateCavityResults(*tooling, &m_nearLine);
}

bool CorvanMouldToolingDesign::FieldHasResults() const
{
    const MToolingGlobal* tooling = DocumentTooling();
    return tooling && HasCavityResults(*tooling);
}

// Cannot be undone: the whole undo history is emptied, not just the tooling's steps, and this
// happens before the parts are removed so that no step still refers to them.
void CorvanMouldToolingDesign::ClearFieldResults()
{
    MToolingGlobal* tooling = DocumentTooling();
    if (!tooling)
        return;
    // The recorded steps hold the parts that go.
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
    ForgetVanishedParts(*tooling);
    RemoveCavityResults(*tooling);
}

void CorvanMouldToolingDesign::HideResultParts(int count)
{
    MToolingGlobal* tooling = DocumentTooling();
    if (!tooling)
        return;
    ForgetVanishedParts(*tooling);
    // Slot 0 is never touched and the count is capped at 4: a count of 2 hides slots 1 and 2, 9
    // hides slots 1 to 4, and 0 or less hides nothing.
    for (int slot = 1; slot <= std::min(count, 4); ++slot)
        if (CorvanCore::Part* part = tooling->GetPart(slot))
            part->SetVisible(false);
}

void CorvanMouldToolingDesign::ShowParts(const std::array<bool, 5>& shown)
{
    MToolingGlobal* tooling = DocumentTooling();
    if (!tooling)
        return;
    ForgetVanishedParts(*tooling);
    // Unlike HideResultParts this includes slot 0. The array index is the slot number, and slots
    // without a part are skipped.
    for (int slot = 0; slot < 5; ++slot)
        if (CorvanCore::Part* part = tooling->GetPart(slot))
            part->SetVisible(shown[size_t(slot)]);
}

// The figure is the field's undercut area; with no set-up part or no field it is 0.
double CorvanMouldToolingDesign::ReportedVolume() const
{
    const M2dField* field = SetupField();
    return field ? field->GetUndercutArea() : 0;
}

// Runs no search; it only stores the limits on each surface. The distance arrives in internal
// units and is kept in millimetres: with N units per millimetre, 2N is stored as 2.0.
void CorvanMouldToolingDesign::BuildPlanes(int32_t resolution, double angle)
{
    M2dField* field = SetupField();
    if (!field)
        return;
    for (MtlPartingSurface& surface : field->PartingSurfaces().Surfaces()) {
        surface.searchDistance = float(resolution / StdBase::MInternalUnits::Get());
        surface.searchAngle = float(angle);
    }
}

// Puts the same limits in two places: in the field's filters, where the distance stays in internal
// units as EditCurrentSetup expects to read it, and on the surfaces through BuildPlanes. A field
// without filters is left alone entirely.
void CorvanMouldToolingDesign::RebuildField(int32_t resolution, double angle)
{
    M2dField* field = SetupField();
    if (!field || !field->GetFilters())
        return;
    field->GetFilters()->distance = float(resolution);
    field->GetFilters()->angle = float(angle);
    BuildPlanes(resolution, angle);
}

// Until this step the box confirmed in the dialog lives only in the design object; here it is
// written into the field, where GetMouldBox can find it for a later edit.
void CorvanMouldToolingDesign::HandOverData(int32_t)
{
    M2dField* field = SetupField();
    if (field && m_hasBox)
        ApplyMouldBox(*field, m_box);
}

namespace {

// The tool sheet's page of the kind shown or hidden; made at its first showing in a box of
// its own, which is then shown with it.
CDockToolPage* ShowSheetPage(CToolSheetManager::Kind kind, UINT command, bool show)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CToolSheetManager* manager = frame ? frame->GetToolSheetManager() : nullptr;
    CDockToolPage* page = manager ? manager->GetPage(kind) : nullptr;
    if (show && manager) {
        // The toggle is what creates a missing page, so the page is looked up again afterwards.
        // The IsShown test below then keeps a page that the toggle already showed from being shown
        // twice.
        if (!page) {
            manager->ToggleToolPageCommand(command);
            page = manager->GetPage(kind);
        }
        if (page && !manager->IsShown(page))
            manager->ShowToolPage(page);
    } else if (manager && page && manager->IsShown(page)) {
        manager->HideToolPage(page);
    }
    return page;
}

MToolingDraft* DocumentDraft()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? document->GetToolingDraft() : nullptr;
}

} // namespace

// Each kind first goes through the tool sheet and only then gets its data. Hiding the features or
// draft page leaves its data attached, while hiding the parting-planes page also detaches the
// field.
void CorvanMouldToolingDesign::ShowPage(ToolingPages::ToolingPage kind, bool show)
{
    if (kind == ToolingPages::ToolingPage::Features) {
        ShowSheetPage(CToolSheetManager::MouldFeatures, CToolPageMouldFeatures::kSheetCommand, show);
        // Instance is asked after ShowSheetPage, because the first showing is what makes the page.
        if (CToolPageMouldFeatures* page = CToolPageMouldFeatures::Instance(); page && show) {
            CCorvanDoc* document = CCorvanDoc::GetCurrent();
            page->SetTooling(document ? document->GetToolingGlobal() : nullptr);
        }
        return;
    }
    if (kind == ToolingPages::ToolingPage::Draft) {
        ShowSheetPage(CToolSheetManager::Draft, CToolPageMouldDraft::kSheetCommand, show);
        if (CToolPageMouldDraft* page = CToolPageMouldDraft::Instance(); page && show)
            page->AttachDraft(DocumentDraft());
        return;
    }
    if (kind != ToolingPages::ToolingPage::PartingPlanes)
        return;
    ShowSheetPage(CToolSheetManager::PartingPlanes, CToolPageMouldPartingPlanes::kSheetCommand, show);
    CToolPageMouldPartingPlanes* planes = CToolPageMouldPartingPlanes::Instance();
    if (!planes)
        return;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
    // Without a main part the page is given null, so it does not stay on the field of an earlier
    // part.
    if (show)
        planes->AttachField(part ? GetToolingInformation(part) : nullptr);
    else
        planes->DetachField();
}

bool CorvanMouldToolingDesign::PrepareDraft()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingDraft* draft = DocumentDraft();
    if (!draft)
        return false;
    // The document needs no test of its own: a draft was found, and that is only possible with a
    // current document. The draft's own page value is passed back in, so preparing does not change
    // it.
    draft->InitDraft(document->GetToolingGlobal(), CToolPageMouldDraft::Instance(), draft->pageValue);
    return true;
}

bool CorvanMouldToolingDesign::EndDraft()
{
    MToolingDraft* draft = DocumentDraft();
    if (!draft)
        return false;
    draft->SetDraftType(0, nullptr);
    return true;
}

// The parts are redrawn only when operations were really applied; with nothing pending, a cancel
// or a failure, the display is left alone.
void CorvanMouldToolingDesign::RefreshResults(bool fit)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return;
    ForgetVanishedParts(*tooling);
    if (ApplyFeatureOperations(*tooling))
        tooling->RefreshToolingParts(fit);
}

bool CorvanMouldToolingDesign::DraftAwaitsResults() const { return DocumentDraft() != nullptr; }

void CorvanMouldToolingDesign::ResetPartingPlanesPage()
{
    if (CToolPageMouldPartingPlanes* planes = CToolPageMouldPartingPlanes::Instance())
        planes->DetachField();
}

bool CorvanMouldToolingDesign::EditOffsets(double (&millimetres)[2]) { return EditMouldOffsets(millimetres); }

bool CorvanMouldToolingDesign::RunPreviewSettings()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return false;
    CDlgMouldPreviewSettings dialog(tooling);
    return dialog.DoModal() == IDOK;
}

// Moves the tooling over to another part, or only clears it when the part is null. The page lets
// go of its field first, because the steps that follow reset the state behind it.
void HandPartToTooling(MToolingGlobal& tooling, CorvanCore::Part* part)
{
    CToolPageMouldPartingPlanes* planes = CToolPageMouldPartingPlanes::Instance();
    if (planes)
        planes->DetachField();
    // A moulded part taken out of the scene took its field with it: it is not touched.
    ForgetVanishedParts(tooling, true);
    // Any one of these counts as work in progress: a mode, a feature, an operation or a mesh
    // operand. Without any of them the undo history is kept and the 2D editor is not hidden.
    const bool work = tooling.GetMode() != MToolingGlobal::NO_WORK || !tooling.features.empty() ||
                      !tooling.operations.empty() || !tooling.meshOperands.empty();
    if (work) {
        FrameHandling::Services().ShowWindow(FrameHandling::Window::TwoDToolingEditor, false);
        // The recorded steps hold the work's parts and features.
        if (OperationManager* manager = GetGlobalOperationManager())
            manager->ClearUndoHistory();
    }
    tooling.mouldedPartOperand.part = nullptr;
    tooling.ShowToolingParts();
    tooling.Reset();
    tooling.previewSettings.flags[0] = 1;
    // The same pointer is set again on purpose, so that the page takes up the state after the
    // reset. A page working on another document's tooling is not disturbed.
    if (CToolPageMouldFeatures* features = CToolPageMouldFeatures::Instance(); features && features->Tooling() == &tooling)
        features->SetTooling(&tooling);
    if (!part)
        return;
    // Comes after Reset, so that the reset cannot discard the new part.
    tooling.SetMainPart(part);
    // Only a visible page is attached here; a hidden one gets its field from ShowPage when it is
    // next shown.
    if (planes && planes->m_hWnd && planes->IsWindowVisible())
        planes->AttachField(GetToolingInformation(part));
}

namespace {
CorvanMouldToolingDesign* g_installed = nullptr;
} // namespace

// Null until InstallToolingDesign has run. The object is a static, so callers must not delete it.
CorvanMouldToolingDesign* CorvanMouldToolingDesign::Installed() { return g_installed; }

void InstallToolingDesign()
{
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartingPlanes,
                                           []() -> CDockToolPage* { return new CToolPageMouldPartingPlanes(); });
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Draft,
                                           []() -> CDockToolPage* { return new CToolPageMouldDraft(); });
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MouldFeatures,
                                           []() -> CDockToolPage* { return new CToolPageMouldFeatures(); });
    // Static, so that it outlives this call: the pages, the stored pointer and the callbacks
    // registered below go on using it, and the callbacks can name it without capturing it.
    static CorvanMouldToolingDesign design;
    g_installed = &design;
    ToolingPages::InstallMouldToolingDesign(&design);
    RegisterToolingDesignModes(true);
    InstallPlaneModes();
    InstallPartingPlanesHooks();
    InstallToolingUndo();
    // The frame's range-step commands reach the parting-planes page while it shows; View's
    // page command shows it on the tooled part's field.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::ToolingPage, [](bool show) -> CWnd* {
        CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
        if (!show)
            return page;
        // Going through ShowPage also attaches the current main part's field, which showing the
        // window alone would not do.
        design.ShowPage(ToolingPages::ToolingPage::PartingPlanes, true);
        // Hidden through this access, the page is shown again here: its box still has it.
        page = CToolPageMouldPartingPlanes::Instance();
        if (page && page->m_hWnd && !page->IsWindowVisible())
            page->ShowWindow(SW_SHOW);
        return page;
    });
    // View's page command is the page's own to allow, and hiding it takes it out of its box
    // (and the box with it when it was the last tab), as the sheet manager's toggle does.
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::ToolingPageAllows,
                                     [] { return int64_t(CToolPageMouldPartingPlanes::Available()); });
    FrameHandling::RegisterFrameWindowHide(FrameHandling::Window::ToolingPage, [] {
        design.ShowPage(ToolingPages::ToolingPage::PartingPlanes, false);
    });
    // The frame asked first whether every parting plane is to be laid flat.
    FrameHandling::RegisterFrameAction(FrameHandling::Action::ToolingProcessList, [](int64_t, int64_t, int64_t) {
        CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
        // When FlattenAll returns false the page and the views are not refreshed.
        if (!page || !page->State().FlattenAll())
            return;
        page->ShowState();
        page->RedrawViews();
    });
    FrameHandling::RegisterFrameAction(FrameHandling::Action::ToolingPageCommand, [](int64_t command, int64_t, int64_t) {
        // SendMessage returns only after the page has handled the command, and it needs a window,
        // hence the test of the handle as well as the page.
        if (CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance(); page && page->m_hWnd)
            page->SendMessage(WM_COMMAND, WPARAM(command), 0);
    });
    // Command 33875 shows the drilling points; the views draw them while it shows.
    IgesPoints::InstallIgesPoints();
    // The frame's editor command and the feature step show the 2D tooling editor.
    ToolingEditor2D::InstallToolingEditor2D(true);
    // The view's draft marking works on the document's draft: started on the document's
    // tooling state (the type the page chose stays), the type cleared at the end.
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    hooks.beginDraftMarking = [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        MToolingDraft* draft = document ? document->GetToolingDraft() : nullptr;
        // A draft already bound to this document's tooling is left as it is. Otherwise it is bound
        // again, with its type saved beforehand and put back afterwards, so the result does not
        // depend on what InitDraft does to the type.
        if (draft && draft->toolingState != document->GetToolingGlobal()) {
            const int32_t type = draft->draftType;
            draft->InitDraft(document->GetToolingGlobal(), draft->page, draft->pageValue);
            draft->draftType = type;
        }
    };
    hooks.endDraftMarking = [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        if (MToolingDraft* draft = document ? document->GetToolingDraft() : nullptr)
            draft->SetDraftType(0, nullptr);
    };
    InstallPartingPlaneWindows();
    InstallViewToolingDialogs();
    // A handed-over work closed before its results gives its planes back as a part.
    FrameHandling::RegisterFrameAction(FrameHandling::Action::ExportPartingPlanes, [](int64_t, int64_t, int64_t) {
        // The tooling is looked up when the action runs, not at installation, because the current
        // document can change in between.
        if (MToolingGlobal* tooling = DocumentTooling())
            ExportPartingPlanesToPart(*tooling);
    });
}

} // namespace ToolingDesign
