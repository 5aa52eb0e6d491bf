/*
 * Applies the tooling's recorded subtract and unite operations to the meshes of their target
 * parts, as one undoable step. ApplyFeatureOperations collects the pending ones and gives them to
 * an operation, whose run computes the results on copies and then stores them in the parts. A
 * cancel or failure while computing drops all results, so parts and marks change only after the
 * whole list succeeded. The mark is valueA, 0 for pending and 1 for applied; undo and redo set it
 * again, finding the operations by UID.
 */
#include "tooling/design/FeatureOperations.h"

#include <algorithm>
#include <map>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegate.h"
#include "common/progress/ProgressStageOnBar.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/Format.h"
#include "tooling/model/ToolingGlobal.h"

namespace ToolingDesign {

namespace {

constexpr uint32_t kProgressTitle = 34785;
// The texts are format strings, so their placeholders must match FeatureOperationsFailure:
// feature, operand and code here, feature and operand for kEmptyText, the feature alone for
// kNoBodyText.
constexpr uint32_t kFailedText = 34786;
constexpr uint32_t kNoBodyText = 34787;
constexpr uint32_t kEmptyText = 34788;
constexpr uint32_t kStepName = 34789;
// The undo file of a boolean: every part with its mesh, the data sets' lists.
constexpr int32_t kUndoKind = 50;

// The feature's body in the scene's coordinates; a feature without one builds it for the
// copy only and is left as it was. Empty when the feature gives no solid.
std::unique_ptr<MStlBase> BodyOf(MToolingFeature& feature)
{
    if (feature.part && feature.part->GetStl())
        return CorvanCore::WorldCopyOfPart(*feature.part);
    // A part without a mesh is not rebuilt: the path below ends in DeletePart, which would remove
    // a part this function did not make.
    if (feature.part)
        return nullptr;
    // Kept aside so that the flag ends as it was, whatever building and deleting the part do to
    // it.
    const uint8_t visible = feature.visible;
    feature.BuildPart(nullptr);
    std::unique_ptr<MStlBase> body = feature.part ? CorvanCore::WorldCopyOfPart(*feature.part) : nullptr;
    feature.DeletePart();
    feature.visible = visible;
    return body;
}

MToolingGlobal* DocumentTooling()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? document->GetToolingGlobal() : nullptr;
}

// The step the manager records: the parts' meshes in its undo files, the operations'
// applied marks beside them (they are no part's state).
class OperationApplyFeatures : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    OperationApplyFeatures(MToolingGlobal& tooling, std::vector<MToolingOperation*> pending)
        : OperationUndoFile(kUndoKind), m_tooling(&tooling), m_pending(std::move(pending))
    {
        SetName(LoadResourceText(kStepName));
    }

    bool _DoOperation() override
    {
        FeatureOperationsRun run;
        {
            MProgressController window(LoadResourceText(kProgressTitle).c_str(), false, false, true, true, nullptr,
                                       false);
            // One stage for each operation: with three pending the bar runs from 0 to 3 and the
            // stages are 0, 1 and 2.
            MProgress bar(0, double(m_pending.size()));
            bar.SetText(L"");
            run = ComputeFeatureOperations(m_pending,
                                           [&bar](size_t index) { return ProgressStageOnBar::Make(bar, index); });
            // A cancel seen after the last boolean still takes the whole step back.
            if (MProgress::GetAbortFlag()) {
                MProgress::ResetAbortFlag();
                run.cancelled = true;
            }
        }
        if (run.cancelled)
            return false;
        // Said once the progress window is gone.
        if (run.failed) {
            AfxMessageBox(FeatureOperationsFailure(run).c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        // The UIDs must be collected before the results are stored, because StoreFeatureOperations
        // empties run.results.
        for (const OperandResult& r : run.results)
            for (MToolingOperation* op : r.operations)
                m_applied.push_back(op->GetUID());
        StoreFeatureOperations(run);
        return true;
    }

    bool RestoreState(bool before) override
    {
        const bool ok = OperationUndoFile::RestoreState(before);
        // The document's tooling is the one the step changed unless another document came.
        MToolingGlobal* tooling = DocumentTooling();
        if (!tooling)
            tooling = m_tooling;
        // Operations are matched by UID in the current list, so one removed since the run is
        // simply not found. After an undo the marks are 0 and PendingOperations offers the
        // operations again.
        if (tooling == m_tooling)
            for (const auto& op : tooling->operations)
                if (op && std::find(m_applied.begin(), m_applied.end(), op->PeekUID()) != m_applied.end())
                    op->valueA = before ? 0 : 1;
        return ok;
    }

private:
    MToolingGlobal* m_tooling;
    // Plain pointers into the tooling's list, used during the run only; undo and redo rely on
    // m_applied instead.
    std::vector<MToolingOperation*> m_pending;
    std::vector<vis::UidValue> m_applied;
};

} // namespace

// Keeps the order of the tooling's list, which matters because each boolean builds on the one
// before it on the same operand. Operations lacking a tool or a target mesh are passed over and
// stay pending.
std::vector<MToolingOperation*> PendingOperations(const MToolingGlobal& tooling)
{
    std::vector<MToolingOperation*> pending;
    for (const auto& op : tooling.operations)
        if (op && op->valueA == 0 && (op->kind == kOperationSubtracts || op->kind == kOperationUnites) && op->tool &&
            op->target && op->target->part && op->target->part->GetStl())
            pending.push_back(op.get());
    return pending;
}

// Works on copies and leaves the target parts alone. Each entry needs a tool and a target whose
// part has a mesh, as PendingOperations ensures; they are dereferenced here unchecked. An empty
// progressOf runs without progress or cancel.
FeatureOperationsRun ComputeFeatureOperations(const std::vector<MToolingOperation*>& pending,
                                              const OperationProgress& progressOf)
{
    FeatureOperationsRun run;
    // Each operand's mesh goes through its operations in the order they were recorded.
    std::map<MToolingStlData*, size_t> slot;
    for (size_t i = 0; i < pending.size(); ++i) {
        MToolingOperation* op = pending[i];
        const boost::shared_ptr<IProgressDelegate> progress = progressOf ? progressOf(i) : nullptr;
        if (progress && progress->IsProgressCanceled()) {
            run.cancelled = true;
            break;
        }
        // The slot is the index the new entry is about to get. For targets A, B, A the slots are
        // 0, 1, 0, so the third operation continues on A's mesh as the first one left it.
        auto [at, added] = slot.try_emplace(op->target, run.results.size());
        if (added)
            run.results.push_back({op->target, CorvanCore::WorldCopyOfPart(*op->target->part), {}});
        OperandResult& result = run.results[at->second];
        std::unique_ptr<MStlBase> body = BodyOf(*op->tool);
        if (!body || body->CountTriangles() == 0) {
            run.failed = op, run.noBody = true;
            break;
        }
        // A fresh mesh takes the output, since result.mesh is an input of the same call.
        auto next = std::make_unique<MStlBase>();
        int code = 0;
        if (op->kind == kOperationSubtracts)
            MergeAndSubtract({result.mesh.get()}, &code, {body.get()}, next.get(), progress);
        else
            MergeAndSubtract({result.mesh.get(), body.get()}, &code, {}, next.get(), progress);
        // The boolean may answer a cancel as a failed intersection step.
        if (code == MrtOperatorBoolean::kCancelled || (code != 0 && progress && progress->IsProgressCanceled())) {
            run.cancelled = true;
            break;
        }
        // A boolean that succeeds but leaves no triangles is a failure too, for instance when the
        // body swallows the whole operand; run.code is then 0.
        if (code != 0 || next->CountTriangles() == 0) {
            run.failed = op, run.code = code;
            break;
        }
        result.mesh = std::move(next);
        result.operations.push_back(op);
    }
    // All or nothing: if the third of three operations fails, the results of the first two are
    // dropped as well.
    if (run.cancelled || run.failed)
        run.results.clear();
    return run;
}

void StoreFeatureOperations(FeatureOperationsRun& run)
{
    for (OperandResult& r : run.results) {
        CorvanCore::Part* part = r.operand->part;
        // The results were computed in scene coordinates, so they are brought into the part's own
        // before the part takes ownership of the mesh.
        CorvanCore::IntoPartCoordinates(*r.mesh, *part);
        part->ReplaceMesh(r.mesh.release());
        for (MToolingOperation* op : r.operations)
            op->valueA = 1;
    }
    run.results.clear();
}

std::wstring FeatureOperationsFailure(const FeatureOperationsRun& run)
{
    if (run.cancelled || !run.failed)
        return {};
    const wchar_t* feature = run.failed->tool ? run.failed->tool->name.c_str() : L"";
    const wchar_t* operand = run.failed->target ? run.failed->target->name.c_str() : L"";
    // Tested before the code, which says nothing here because no boolean ran for this feature.
    if (run.noBody)
        return hvn::win::FormatW(LoadResourceText(kNoBodyText).c_str(), feature);
    if (run.code == 0)
        return hvn::win::FormatW(LoadResourceText(kEmptyText).c_str(), feature, operand);
    return hvn::win::FormatW(LoadResourceText(kFailedText).c_str(), feature, operand, run.code);
}

// False covers both nothing pending and a step that was cancelled or failed; for a failed boolean
// or missing body the run has already shown its message. The scene is notified only after success.
bool ApplyFeatureOperations(MToolingGlobal& tooling)
{
    std::vector<MToolingOperation*> pending = PendingOperations(tooling);
    if (pending.empty())
        return false;
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationApplyFeatures>(tooling, std::move(pending));
    if (!ExecuteOperation(operation))
        return false;
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    return true;
}

} // namespace ToolingDesign
