#include "document/parts/PartHelpers.h"

#include <cmath>
#include <unordered_set>

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCleanupOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"

#include <log4cxx/logger.h>

using namespace CorvanCore;

namespace {

constexpr double kPi = 3.14159265358979323846;

DataSet* ActiveDataSet()
{
    return GetActiveDataSet();
}

bool Execute(std::unique_ptr<IOperation> operation)
{
    return ExecuteOperation(operation);
}

void LogUnscopedStep(IOperation& operation)
{
    std::wstring name;
    operation.GetName(name);
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Log"), L"Step refused, its parts cannot be kept for undo: " + name);
}

} // namespace

DataSet* GetActiveDataSet()
{
    Application* app = Application::Instance();
    return app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
}

std::vector<Part*> GetSelectedPartsOfActiveDataSet()
{
    std::vector<Part*> parts;
    CollectSelectedPartsOfDataSet(parts, GetActiveDataSet());
    return parts;
}

bool GetSelectedPartsOrShowError(std::vector<Part*>& parts)
{
    parts = GetSelectedPartsOfActiveDataSet();
    if (!parts.empty())
        return true;
    AfxMessageBox(37334, MB_OK | MB_ICONERROR);
    return false;
}

void MarkTrianglesByAngle(Part* part, double upAngle, double downAngle)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    StlMarking* marking = part ? part->GetMarking() : nullptr;
    if (!mesh || !marking)
        return;
    const double down = -std::cos(downAngle * kPi / 180.0);
    const double up = std::cos(upAngle * kPi / 180.0);
    const MMTransformMatrix& placement = part->GetTransformation();
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        t->CalculateNormal();
        marking->SetMarks(t, 0);
        MMPoint3d<double> normal(t->normal[0], t->normal[1], t->normal[2]), world;
        placement.Transform(world, normal, true);
        if (world.z <= down)
            marking->MarkBit(t, 0);
        if (world.z >= up)
            marking->MarkBit(t, 1);
    });
}

bool HasSelectedPartsForSurfaceToSolid()
{
    return DataSet::CountParts(ActiveDataSet(), true) > 0;
}
bool HasSelectedPartsForAdvancedTranslate()
{
    return HasSelectedPartsForSurfaceToSolid();
}

bool AddPartsToOperation(IOperation& operation, const std::vector<Part*>& parts)
{
    auto* undoFile = dynamic_cast<IUndoFileState*>(&operation);
    if (!undoFile)
        return false;
    for (Part* p : parts)
        if (p)
            undoFile->GetUndoScope().insert(p);
    return true;
}

bool ExecuteOverParts(std::unique_ptr<IOperation> operation, const std::vector<Part*>& parts)
{
    if (!operation)
        return false;
    if (!AddPartsToOperation(*operation, parts)) {
        LogUnscopedStep(*operation);
        return false;
    }
    return Execute(std::move(operation));
}

int32_t AddFilteredPartsToOperation(IOperation& operation, const PartFilter& filter)
{
    std::vector<Part*> parts;
    for (Part* p : DataSetQuery<Part>(filter.dataSet))
        if (p->IsVisible() == filter.visible && p->IsSelected() == filter.selected)
            parts.push_back(p);
    return AddPartsToOperation(operation, parts) ? int32_t(parts.size()) : 0;
}

bool RunConnectMarked(int32_t maxEdgeLength, float angle, const std::vector<Part*>& parts)
{
    auto operation = std::make_unique<Operations::OperationConnectMarked>();
    operation->GetParameters().maxEdgeLength = maxEdgeLength;
    operation->GetParameters().angle = angle;
    return ExecuteOverParts(std::move(operation), parts);
}

bool RunRemoveIdenticalTriangles(int32_t same, int32_t opposite, const std::vector<Part*>& parts)
{
    auto operation = std::make_unique<OperationRemoveIdenticalTriangles>();
    operation->GetParameters() = {same, opposite};
    return ExecuteOverParts(std::move(operation), parts);
}

bool RunGroupingOperation(std::unique_ptr<Operations::OperationGroupingBase> operation, const std::vector<Part*>& parts)
{
    if (!operation)
        return false;
    if (auto* remove = dynamic_cast<Operations::OperationRemoveFromGroup*>(operation.get()))
        remove->GetPartsToRemove() = parts;
    return ExecuteOverParts(std::move(operation), parts);
}

bool RemovePartsFromGroup(const std::vector<Part*>& parts, const std::vector<Part*>& toRemove)
{
    const std::unordered_set<Part*> given(parts.begin(), parts.end());
    std::vector<Part*> leaving;
    for (Part* p : toRemove)
        if (p && given.count(p))
            leaving.push_back(p);
    if (leaving.empty())
        return false;
    auto operation = std::make_unique<Operations::OperationRemoveFromGroup>();
    operation->GetPartsToRemove() = std::move(leaving);
    return ExecuteOverParts(std::move(operation), parts);
}

void ShowAndSelectParts(const std::vector<Part*>& parts)
{
    bool shown = false, selected = false;
    for (Part* p : parts) {
        if (!p)
            continue;
        if (!p->IsVisible()) {
            p->SetVisible(true);
            shown = true;
        }
        if (!p->IsSelected()) {
            p->SetSelected(true);
            selected = true;
        }
    }
    if (shown)
        DocumentHooks::GetCommandHost().RedrawAllViews();
    else if (selected)
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void ShowAndToggleSelection(const std::vector<Part*>& parts)
{
    bool shown = false;
    for (Part* p : parts) {
        if (!p)
            continue;
        if (!p->IsVisible()) {
            p->SetVisible(true);
            shown = true;
        }
        p->SetSelected(!p->IsSelected());
    }
    if (shown)
        DocumentHooks::GetCommandHost().RedrawAllViews();
    else
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void HideUnselectedParts(const std::vector<Part*>& parts)
{
    bool hidden = false;
    for (Part* p : parts)
        if (p && p->IsVisible() && !p->IsSelected()) {
            p->SetVisible(false);
            hidden = true;
        }
    if (hidden)
        DocumentHooks::GetCommandHost().RedrawAllViews();
}
