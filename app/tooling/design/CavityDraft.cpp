/*
 * Leans the walls of the lower and upper cavity meshes by the requested angle as a single step.
 * DraftCavityResults wraps the request in an operation and runs it through the global manager, or
 * directly when there is none. The run drafts clones, and exchanges them with the parts' meshes
 * only if no side refused and nothing was cancelled. From then on the operation owns the replaced
 * meshes, so undo and redo repeat the same exchange. The outcome returns through a variable the
 * operation refers to.
 */
#include "tooling/design/CavityDraft.h"

#include <array>
#include <memory>
#include <string>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressStageOnBar.h"
#include "common/strings/LoadResourceText.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/SceneRecord.h"
#include "tooling/kernel/calculation/MtlCavityDraft.h"
#include "tooling/model/ToolingGlobal.h"

namespace ToolingDesign {

namespace {

constexpr uint32_t kProgressText = 34777;
constexpr uint32_t kStepName = 34793;
// Held in memory: the meshes before and after.
constexpr int32_t kStepKind = 1024;
// Entry 0 is the lower side and entry 1 the upper; the same index runs through drafted, m_ref and
// m_kept, so the upper cavity is slot 2 but entry 1.
constexpr int kCavitySlots[2] = {1, 2};

// The cavities' meshes change places with the ones kept here: the same call undoes and
// redoes the step.
class OperationDraftCavities : public CorvanCore::IOperation {
public:
    // `result` outlives the run: the manager deletes a step that did nothing.
    OperationDraftCavities(MToolingGlobal& tooling, const CavityDraftRequest& request, CavityDraftResult& result)
        : m_tooling(tooling), m_request(request), m_result(result)
    {
    }
    int32_t GetKind() override { return kStepKind; }
    void GetName(std::wstring& name) override { name = LoadResourceText(kStepName); }
    CorvanCore::IUndoProvider* GetUndoProvider() override { return &m_provider; }
    // Nothing to record here: the exchange during the run puts the replaced meshes into m_kept.
    bool SaveStateBefore() override { return true; }
    bool _DoOperation() override
    {
        std::array<std::unique_ptr<MStlBase>, 2> drafted;
        bool anyCavity = false, anyWalls = false;
        MProgressController window(LoadResourceText(kProgressText).c_str(), false, false, true, true, nullptr, false);
        MProgress bar(0, 1);
        bar.SetText(L"");
        for (int i = 0; i < 2; ++i) {
            const bool asked = i == 0 ? m_request.lower : m_request.upper;
            CorvanCore::Part* part = asked ? m_tooling.GetPart(kCavitySlots[i]) : nullptr;
            MStlBase* mesh = part ? part->GetStl() : nullptr;
            // A side that was not asked for, has no part or has an empty mesh is skipped, and the
            // other side can still be drafted.
            if (!mesh || mesh->CountTriangles() == 0)
                continue;
            anyCavity = true;
            // Drafted on a copy: a refusal on the second side leaves the first as it was.
            std::unique_ptr<MStlBase> copy(mesh->Clone());
            MtlCavityDraft draft;
            draft.angle = m_request.angle;
            draft.upper = i == 1;
            draft.outside = m_request.outside;
            draft.referenceHeight = m_request.referenceHeight;
            switch (DraftCavityWalls(*copy, draft, ProgressStageOnBar::Make(bar, 0))) {
            case MtlDraftOutcome::Drafted:
                anyWalls = true;
                // A reference instead of the pointer, because the part may be gone by the time of
                // an undo; Swap looks it up again.
                m_ref[size_t(i)] = ReferenceOf(part);
                drafted[size_t(i)] = std::move(copy);
                break;
            case MtlDraftOutcome::NoWalls:
                break;
            case MtlDraftOutcome::Cancelled:
                m_result = CavityDraftResult::Cancelled;
                return false;
            case MtlDraftOutcome::WallsWouldCross:
                m_result = CavityDraftResult::WallsWouldCross;
                return false;
            }
        }
        // Catches a cancel that came after the last side was finished, while the parts are still
        // unchanged.
        if (MProgress::GetAbortFlag()) {
            m_result = CavityDraftResult::Cancelled;
            return false;
        }
        // A lower cavity without walls and no upper part gives NoWalls; no usable mesh on either
        // side gives NoCavity.
        if (!anyWalls) {
            m_result = anyCavity ? CavityDraftResult::NoWalls : CavityDraftResult::NoCavity;
            return false;
        }
        for (size_t i = 0; i < 2; ++i)
            m_kept[i] = std::move(drafted[i]);
        Swap();
        m_result = CavityDraftResult::Drafted;
        return true;
    }
    bool SaveStateAfter() override { return true; }
    bool RestoreStateBefore() override { return Swap(); }
    bool RestoreStateAfter() override { return Swap(); }

private:
    bool Swap()
    {
        bool all = true;
        for (size_t i = 0; i < 2; ++i) {
            if (!m_kept[i])
                continue;
            CorvanCore::Part* part = LivePart(m_ref[i]);
            if (!part) {
                all = false; // deleted from the scene meanwhile
                continue;
            }
            MStlBase* shown = part->TakeMesh();
            // The kept mesh is released to the part before the old one moves in; otherwise reset
            // would delete a mesh the part now shows.
            part->ReplaceMesh(m_kept[i].release());
            m_kept[i].reset(shown);
        }
        CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
        return all;
    }

    MToolingGlobal& m_tooling;
    CavityDraftRequest m_request;
    std::array<CorvanCore::UndoReference, 2> m_ref{};
    std::array<std::unique_ptr<MStlBase>, 2> m_kept;
    // Refers to a local of DraftCavityResults, so only the run itself may write it; undo and redo
    // come after that local is gone.
    CavityDraftResult& m_result;
    CorvanCore::IUndoProviderImpl<1> m_provider;
};

} // namespace

CavityDraftResult DraftCavityResults(MToolingGlobal& tooling, const CavityDraftRequest& request)
{
    // Also the answer for an angle of 0, where no operation is created.
    CavityDraftResult result = CavityDraftResult::NoWalls;
    if (request.angle == 0)
        return result;
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<OperationDraftCavities>(tooling, request, result);
    if (!GetGlobalOperationManager()) {
        // Without a manager the step still runs, without its undo.
        operation->SaveStateBefore();
        operation->_DoOperation();
        return result;
    }
    ExecuteOperation(operation);
    return result;
}

} // namespace ToolingDesign
