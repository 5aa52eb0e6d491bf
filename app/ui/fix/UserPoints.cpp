/*
 * Adds and removes free points on the one part to fix, and sets the noise mark and visibility of
 * shells. Both point commands take the same path: pick the single part, open a logged undo step,
 * settle which part carries the mesh to edit, change it inside a history event, close the step and
 * then announce the change. The shell commands go straight to the mesh's shell manager, which has
 * to be updated before a shell is looked up, and they open no undo step here.
 */
#include "ui/fix/UserPoints.h"

#include <cmath>

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRecord.h"

namespace Corvan::Fix {

namespace {

using CorvanCore::Part;
using LogScope = CorvanCore::LogUtilities::ScopedLogOperation;

constexpr uint32_t kOnePartText = 35446;
constexpr uint32_t kCaption = 57344;
constexpr int32_t kPointsChanged = 22;
constexpr int kShellsPage = 9;
constexpr int kNoiseShellsPage = 5;

// The one part to fix; otherwise the box tells the user and null comes back.
Part* SinglePartToFix(UINT icon)
{
    // The size test comes before front(), which must not be called on an empty vector. A null part
    // or one without a mesh ends at the message, just like a wrong count.
    std::vector<Part*> parts;
    if (GetPartsToFix(parts) && parts.size() == 1 && parts.front() && parts.front()->GetStl())
        return parts.front();
    const std::wstring text = LoadResourceText(kOnePartText);
    const std::wstring caption = LoadResourceText(kCaption);
    // An icon of 0 adds nothing to MB_OK, so RemoveFreePoints shows a plain box and AddUserPoint
    // one with the information icon.
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | icon);
    return nullptr;
}

// Both callers run this after scope.End, so listeners hear of the change when the undo step is
// already closed.
void PointsChanged(MStlBase* mesh)
{
    CorvanCore::PostDocumentNotification(kPointsChanged, mesh);
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

} // namespace

bool AddUserPoint(const int32_t point[3])
{
    Part* part = SinglePartToFix(MB_ICONINFORMATION);
    if (!part || !DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true))
        return false;
    // A placement without an inverse would put the point at its scene coordinates, which
    // on the mesh lie somewhere else entirely.
    MMPoint3d<double> local;
    if (!part->GetTransformation().InverseTransform(
            local, MMPoint3d<double>(double(point[0]), double(point[1]), double(point[2])), false))
        return false;
    // A shrinking placement or a far pick can put the point beyond the mesh's coordinate
    // range; a saturated point would land somewhere the user never picked.
    int32_t at[3];
    // With a placement that scales by 2, the scene point (3, 5, -7) arrives here as (1.5, 2.5,
    // -3.5) and is rounded to (2, 3, -4).
    const double coordinates[3] = {local.x, local.y, local.z};
    // The range test is a negated <= so that a NaN coordinate is refused as well: a comparison
    // with NaN is false.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(coordinates[i]) <= double(INT32_MAX)) || !RoundToInt32(coordinates[i], at[i]))
            return false;
    // The refusals are all behind us here; a return above this line leaves no undo entry.
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(400, scope);
    // The log keeps the scene coordinates as they were passed in, not the rounded mesh
    // coordinates.
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(L"Add User Point: [%d, %d, %d] to part: %s", point[0],
                                                                 point[1], point[2], part->GetName().c_str()));
    std::vector<Part*> resolved;
    CorvanCore::ResolveSharedMeshesSecondMode(resolved, {part});
    // The mesh is fetched from the resolved part, not from the one picked, because the edit has to
    // land on the mesh that part holds now.
    Part* target = resolved.empty() ? part : resolved.front();
    MStlBase* mesh = target->GetStl();
    bool flagged = false;
    {
        // The inner block closes the history event before the undo step ends.
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, 25);
        MStlPoint* added = mesh->AddPoint(at[0], at[1], at[2]);
        // A position that is already a triangle corner yields a point in use: it gets no keep flag
        // and no notification follows. On a cube of edge 100 that is the corner (100, 100, 100),
        // while (50, 50, 500) is new and gets both.
        if (added && !mesh->IsPointUsed(*added, true)) {
            added->flags = uint8_t(added->flags | STL_POINT_KEEP);
            flagged = true;
        }
        mesh->GetTracker(TrackPoints).MarkChanged();
    }
    scope.End(true);
    if (flagged)
        PointsChanged(mesh);
    return true;
}

bool RemoveFreePoints(int32_t force)
{
    Part* part = SinglePartToFix(0);
    if (!part)
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(402, scope);
    std::vector<Part*> working;
    CorvanCore::ResolveSharedMeshesSecondMode(working, {part});
    Part* target = working.empty() ? part : working.front();
    // Logged after the meshes are resolved, so the name is that of the part really edited.
    CorvanCore::LogUtilities::LogParameters(
        hvn::win::FormatW(L"Remove all free points from part: %s", target->GetName().c_str()));
    MStlBase* mesh = target->GetStl();
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, 27);
        // A force of 0 or less spares the points carrying the keep flag that AddUserPoint sets.
        mesh->RemoveUnusedPointsAndUpdate(force > 0);
    }
    scope.End(true);
    PointsChanged(mesh);
    return true;
}

bool SetShellNoiseFlag(MStlTriangle* picked, bool flag)
{
    MStlBase* mesh = picked ? picked->GetMesh() : nullptr;
    if (!mesh)
        return false;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    manager->Update();
    MMTriangleCollection* shell = manager->GetCollectionOf(picked);
    // A triangle that belongs to no shell leaves nothing to flag, which counts as success; false
    // is kept for a missing triangle or mesh.
    if (MStlTriangleCollectionManagerBase::IsNoCollection(shell))
        return true;
    // The shell's flag and its triangles' marks in one go.
    shell->SetMarked(flag);
    if (IsFixWizardRunning()) {
        GetFixWizard()->RefreshPage(kShellsPage);
        GetFixWizard()->RefreshPage(kNoiseShellsPage);
    }
    return true;
}

bool SetShellsFlagBit(Part* part, const std::vector<uint32_t>& shells, bool flag)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return false;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    manager->Update();
    // The index list becomes one flag per shell, so duplicates collapse and indices past the end
    // are ignored. With three shells, {0, 2, 2, 9} gives true, false, true.
    std::vector<bool> chosen(manager->GetCollectionCount(), false);
    for (uint32_t index : shells)
        if (index < chosen.size())
            chosen[index] = true;
    manager->SetCollectionsVisible(chosen, flag);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    return true;
}

bool SetAllShellsFlagBit(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return false;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    manager->Update();
    manager->SetCollectionsVisible(std::vector<bool>(manager->GetCollectionCount(), true), true);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    return true;
}

} // namespace Corvan::Fix
