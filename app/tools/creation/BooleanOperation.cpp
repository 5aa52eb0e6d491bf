/*
 * Carries out the boolean tool's parameter block on the scene. RunBooleanStep works in two phases:
 * Combine first computes a mesh for each entry from world-space copies of the parts, and only when
 * all have succeeded are meshes replaced, new parts added and originals removed. Combine reports
 * trouble through a null result and two output arguments, which RunBooleanStep turns into a
 * message or a quiet return.
 */
#include "tools/creation/BooleanOperation.h"

#include <algorithm>
#include <set>
#include <utility>

#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/PartGeometry.h"
#include "common/progress/BarProgressDelegate.h"
#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegate.h"
#include "document/CorvanDoc.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"

namespace BooleanTool {

namespace {

constexpr int32_t kBooleanEvent = 1;

struct Result {
    std::unique_ptr<MStlBase> mesh;
    // Points into the parameter block's entries, which have to outlive the results.
    const BooleanEntry* entry;
};

} // namespace

boost::shared_ptr<IProgressDelegate> CombinationProgress(MProgress& bar, size_t index)
{
    return boost::shared_ptr<IProgressDelegate>(new BarProgressDelegate(bar, double(index)));
}

// Returns null on failure or cancel. After a failure problem is the id of the message text, after
// a cancel it stays 0, and code is the kernel's own result code. Union and intersection accept a
// single part, a difference needs exactly two, and null parts are refused.
std::unique_ptr<MStlBase> Combine(int32_t operation, const std::vector<CorvanCore::Part*>& parts, double clearance,
                                  uint32_t& problem, int& code, const boost::shared_ptr<IProgressDelegate>& progress)
{
    problem = 0;
    code = 0;
    const bool difference = operation == kFirstMinusSecond || operation == kSecondMinusFirst;
    if (parts.empty() || std::count(parts.begin(), parts.end(), nullptr) > 0 || (difference && parts.size() != 2) ||
        operation < kUnion || operation > kSecondMinusFirst) {
        problem = kWrongPartCount;
        return nullptr;
    }
    // Growing the removed body by the clearance takes an offset the kernel does not offer;
    // a result without the asked-for gap would be wrong where it matters.
    if (difference && clearance != 0) {
        problem = kNoClearance;
        return nullptr;
    }
    // copies owns the meshes that the raw pointers in meshes refer to, so it has to stay alive
    // until the kernel call returns. World coordinates put the parts in one common frame.
    std::vector<std::unique_ptr<MStlBase>> copies;
    std::vector<MStlBase*> meshes;
    for (const CorvanCore::Part* part : parts) {
        copies.push_back(CreationTools::WorldCopyOfPart(*part));
        meshes.push_back(copies.back().get());
    }
    auto result = std::make_unique<MStlBase>();
    switch (operation) {
    case kUnion:
        MergeAndSubtract(meshes, &code, {}, result.get(), progress);
        break;
    case kIntersection:
        CombineMeshList(&code, result.get(), meshes, progress);
        break;
    // The two differences pass the same pair in opposite order, with the part to be taken away
    // first.
    case kFirstMinusSecond:
        AddAndSubtractMesh(meshes[1], meshes[0], &code, result.get(), progress);
        break;
    default:
        AddAndSubtractMesh(meshes[0], meshes[1], &code, result.get(), progress);
        break;
    }
    // Cancelled: the boolean may report it as an intersection failure, but nothing failed.
    if (code == MrtOperatorBoolean::kCancelled || (code != 0 && progress && progress->IsProgressCanceled()))
        return nullptr;
    if (code != 0) {
        problem = kFailed;
        return nullptr;
    }
    // A boolean that succeeds can still be empty, for example the intersection of two parts that
    // do not touch.
    if (result->CountTriangles() == 0) {
        problem = kEmptyResult;
        return nullptr;
    }
    return result;
}

bool RunBooleanStep(const OperationBooleanParameters& p)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active || p.entries.empty())
        return false;

    // Every result first: a refusal or a cancel leaves the scene untouched.
    std::vector<Result> results;
    std::wstring failure;
    {
        MProgressController window(CreatePart::Text(kCaption).c_str(), false, false, true, true, nullptr, false);
        // One unit per entry: with three entries the bar runs from 0 to 3 and stands at 2 once the
        // second mesh is ready.
        MProgress bar(0, double(p.entries.size()));
        bar.SetText(L"");
        for (size_t i = 0; i < p.entries.size(); ++i) {
            const BooleanEntry& entry = p.entries[i];
            CorvanCore::LogUtilities::LogParameters(entry.logText);
            uint32_t problem = 0;
            int code = 0;
            std::unique_ptr<MStlBase> mesh =
                MProgress::GetAbortFlag()
                    ? nullptr
                    : Combine(entry.operation, p.parts, p.clearance, problem, code, CombinationProgress(bar, i));
            // A cancel seen after the boolean finished still takes the whole step back.
            if (MProgress::GetAbortFlag()) {
                // The flag is static, so if it stayed set the next run would stop at its first
                // entry.
                MProgress::ResetAbortFlag();
                return false;
            }
            if (!mesh && code == MrtOperatorBoolean::kCancelled)
                return false;
            // The first failure ends the loop, and meshes finished before it are freed with
            // results. The kFailed text is the one that takes the kernel code as an argument.
            if (!mesh) {
                failure = problem == kFailed ? hvn::win::FormatW(CreatePart::Text(kFailed).c_str(), code)
                                             : CreatePart::Text(problem);
                break;
            }
            bar.SetCurrentPosition(double(i + 1));
            results.push_back({std::move(mesh), &entry});
        }
    }
    // Said once the progress window is gone.
    if (!failure.empty()) {
        AfxMessageBox(failure.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }

    std::vector<CorvanCore::Part*> created;
    std::set<const CorvanCore::Part*> targets;
    for (Result& r : results) {
        CorvanCore::Part* target = r.entry->target;
        // Combine worked in world coordinates while the part keeps its placement, so the mesh is
        // converted before it goes in; otherwise the placement would be applied on top of it.
        if (target && p.unloadOriginals) {
            // The part itself takes the result and keeps its placement and name.
            CreationTools::IntoPartCoordinates(*r.mesh, *target);
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(r.mesh.get(), kBooleanEvent);
            event.SetDescription(r.entry->logText);
            target->ReplaceMesh(r.mesh.release());
            targets.insert(target);
            continue;
        }
        // Reached for a new part, and also for a chosen target when the originals are kept. In
        // that case the target is left as it is and the result gets its own part under resultName.
        auto* part = new CorvanCore::Part(r.mesh.release());
        part->SetName(r.entry->resultName);
        db->MoveItemToDataSet(active, part, false);
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), kBooleanEvent);
        event.SetDescription(r.entry->logText);
        created.push_back(part);
    }
    // With parts A, B and C and A as the target, A stays with its result while B and C are
    // removed. If the results are all new parts, all three go.
    if (p.unloadOriginals)
        for (CorvanCore::Part* part : p.parts)
            if (!targets.count(part))
                db->RemoveItem(part, false);
    for (CorvanCore::Part* part : created)
        part->SetSelected(true);

    // Sent after the last change, so that whoever reacts finds the finished scene.
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    CorvanCore::RedrawAllViews();
    return true;
}

} // namespace BooleanTool

OperationBoolean::OperationBoolean() : CorvanCore::OperationUndoFile<OperationBooleanParameters>(kKind)
{
    // The same caption text serves as the progress window's title.
    SetName(CreatePart::Text(BooleanTool::kCaption));
}
