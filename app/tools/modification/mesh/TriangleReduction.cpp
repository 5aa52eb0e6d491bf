/*
 * Lowers the triangle count of meshes, either whole or only in their marked triangles. Both
 * variants end in one template that fills the kernel reducer's parameters and differ only in the
 * container it works on. The operation checks its contract, gives parts with shared meshes their
 * own, and passes one request, with the mesh exchanged per part, to `m_reducer`. A cancel between
 * or during parts leads to a question whether the parts reduced so far should stay.
 */
#include "tools/modification/mesh/TriangleReduction.h"

#include <cmath>
#include <limits>
#include <vector>

#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

constexpr int32_t kReductionDocumentNotification = 17;

// `input` must hold what the reducer for this Container expects, since boost::any hides a mismatch
// from the compiler. The parameters have to be complete before the reducer is built from the set.
template <class Container>
bool RunReducer(boost::any input, int32_t detailUnits, int32_t iterations, double angleDegrees, bool keepTextures)
{
    MStlReduceParams set;
    MStlBaseOperatorReduceExBase::MParams& p = set.Params();
    p.m_eps = double(detailUnits);
    // A negative count becomes 0; a plain cast would turn -1 into 4294967295 iterations.
    p.m_iterations_count = iterations > 0 ? uint32_t(iterations) : 0u;
    p.m_fl_store_quadrics = false;
    p.m_threshold_angle = angleDegrees;
    p.m_special_edge_penalty = 10.0;
    p.m_threshold_normal_dif = 180.0;
    p.dpgn_fl_parallel_mode = true;
    p.m_listener = nullptr;
    set.Find(ReduceParamNames::kInput)->SetValue(std::move(input));
    set.Find(ReduceParamNames::kTextureBorder)->SetValue(boost::any(keepTextures));
    MStlBaseOperatorReduceEx<Container> reducer(set);
    return reducer.Run();
}

bool ReductionCancelled()
{
    return MProgress::GetAbortFlag();
}

// A null part or one without marking has no marks.
bool HasMarks(Part* part)
{
    StlMarking* marking = part ? part->GetMarking() : nullptr;
    return marking && marking->CountMarkedTriangles() > 0;
}

} // namespace

bool ReduceTrianglesOfMesh(MStlBase* mesh, int32_t detailUnits, int32_t iterations, double angleDegrees,
                           bool keepTextures)
{
    if (!mesh)
        return false;
    return RunReducer<MStlBaseContainer>(MakeReduceInput(mesh), detailUnits, iterations, angleDegrees, keepTextures);
}

// Here `keepTextures` comes before `angleDegrees`, the reverse of ReduceTrianglesOfMesh. bool and
// double convert silently, so swapped arguments would still compile.
bool ReduceMarkedTrianglesOfMesh(MStlBase* mesh, int32_t detailUnits, int32_t iterations, bool keepTextures,
                                 double angleDegrees)
{
    if (!mesh)
        return false;
    return RunReducer<MStlMarkedTrianglesContainer>(MakeReduceInput(MStlMarkedTrianglesContainer(mesh)), detailUnits,
                                                    iterations, angleDegrees, keepTextures);
}

// Picks the variant by `markedOnly`. A null mesh gives false in either one.
bool RunTriangleReduction(const TriangleReductionRequest& request)
{
    return request.markedOnly ? ReduceMarkedTrianglesOfMesh(request.mesh, request.detailUnits, request.iterations,
                                                            request.keepTextures, request.angleDegrees)
                              : ReduceTrianglesOfMesh(request.mesh, request.detailUnits, request.iterations,
                                                      request.angleDegrees, request.keepTextures);
}

// NaN and infinities give 0, the rest is limited to a full turn either way and rounded half away
// from zero: 29.5 gives 30, -29.5 gives -30, 400 gives 360.
int32_t OperationTrangleReduction::AngleDegrees(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    return int32_t(std::lround(std::fmin(std::fmax(angle, -360.0), 360.0)));
}

// Fractions are dropped: 12.9 gives 12, and 0.9 gives 0.
int32_t OperationTrangleReduction::DetailUnits(double detail)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends as 0.
    if (!(detail > 0.0))
        return 0;
    const double limit = double(std::numeric_limits<int32_t>::max());
    // Tested before the cast, because converting a double beyond the int32_t range is undefined;
    // infinity ends at the maximum too.
    return detail >= limit ? std::numeric_limits<int32_t>::max() : int32_t(std::trunc(detail));
}

// The two requirements must be in the contract before it is validated against the undo scope's
// items.
bool OperationTrangleReduction::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    SetContractRequiresNoSupport(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationTrangleReduction::_DoOperation()
{
    const OperationTriangleReductionParameters& p = m_parameters;
    const std::wstring title = LoadResourceText(kName);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);

    std::vector<Part*> selected;
    CollectPartsOfUndoSet(selected, m_undoScope);
    LogUtilities::LogParameters(p.logText);
    // A part sharing its mesh with copies outside the selection gets a mesh of its own.
    std::vector<Part*> parts;
    ResolveSharedMeshesSecondMode(parts, selected);

    // Two steps per part, one before and one after its reduction: with three parts the range is 6
    // and the first part ends at 2. Skipped parts add none, so the bar can finish short.
    MProgress progress(0, 2.0 * double(parts.size()));
    progress.SetText(L"");
    TriangleReductionRequest request;
    request.detailUnits = DetailUnits(p.detail);
    request.iterations = p.iterations;
    request.angleDegrees = double(AngleDegrees(p.angle));
    request.keepTextures = p.keepTexturesIntact;
    request.markedOnly = !p.wholePart;
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        // Skipping before the event is opened keeps parts without a mesh, or without the marks
        // needed, out of the history.
        if (!mesh || (request.markedOnly && !HasMarks(part)))
            continue;
        HistoryUtilities::ScopedOperationEvent event(mesh, kHistoryEvent);
        event.SetDescription(p.logText);
        progress.Increment();
        // A cancel noticed here leaves this part's mesh unreduced.
        if (ReductionCancelled())
            break;
        // The reducer's marked container reads the mesh, so the part's marking has to be there
        // first.
        if (request.markedOnly)
            Part::SyncMarkingToMesh(part);
        request.mesh = mesh;
        m_reducer(request);
        if (request.markedOnly)
            mesh->UnmarkAllTriangles();
        // The box, the view's data and the revision follow the new triangles.
        mesh->Update(0x05);
        MarkMeshRevisionChanged(mesh);
        // Tested only after the marks are cleared and the mesh is updated, so a mesh whose
        // reduction was stopped midway gets the same treatment as a finished one.
        if (ReductionCancelled())
            break;
        progress.Increment();
    }
    if (ReductionCancelled()) {
        // No: the manager takes the whole step back. Yes: what is reduced stays, as one step.
        if (AskUser(kKeepReducedQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        MProgress::ResetAbortFlag();
    }
    // Reached after a full run and after a cancel whose result is kept. Without a current document
    // only the views are redrawn.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        PostDocumentNotification(kReductionDocumentNotification, document, nullptr);
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    RedrawAllViews();
    return true;
}
