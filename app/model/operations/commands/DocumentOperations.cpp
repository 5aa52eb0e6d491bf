/*
 * Carries out grouping, marked-triangle repair, support selection and collision checks as
 * operations. Most of them gather their parts from the undo scope in _DoOperation, while support
 * selection works on the part named in its parameters. The grouping classes share one SaveState,
 * which widens the saved scope to whole groups so that undo can rebuild them. Repair and support
 * selection reach their subsystems through two process-wide slots, which must be filled before
 * those operations can change anything. The collision check turns parts into entries, searches
 * them and maps the index pairs back to parts.
 */
#include "model/operations/commands/DocumentOperations.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/CompactCollisionSet.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/items/Group.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace Operations {

namespace {

constexpr uint32_t kGroupingPartMask = 64;
constexpr uint32_t kConnectMarkedPartMask = 142;

// A function-local static is built on first use, so a subsystem may install its fixer during
// program start-up whatever the order of initialisation.
MarkedTrianglesFixer& Fixer()
{
    static MarkedTrianglesFixer fixer;
    return fixer;
}

ISupportElementSelection*& SupportSelection()
{
    static ISupportElementSelection* selection = nullptr;
    return selection;
}

// Every distinct group of the parts, in the parts' order.
std::vector<std::shared_ptr<Group>> GroupsOf(const std::vector<Part*>& parts)
{
    std::vector<std::shared_ptr<Group>> groups;
    for (Part* p : parts)
        if (p && p->GetGroup() && std::find(groups.begin(), groups.end(), p->GetGroup()) == groups.end())
            groups.push_back(p->GetGroup());
    return groups;
}

// GroupsOf returns a separate list of owning pointers. Each group therefore stays alive while it
// is dissolved, and the loop does not depend on the parts' group links, which change under it.
void DissolveGroupsOf(const std::vector<Part*>& parts)
{
    for (const std::shared_ptr<Group>& g : GroupsOf(parts))
        Group::Dissolve(g);
}

// A platform event of the type on the first part's data set, naming every part.
void RecordGroupingEvent(const std::vector<Part*>& parts, int32_t type, const std::wstring& description = {})
{
    if (parts.empty() || !parts.front()->GetDataSet())
        return;
    HistoryUtilities::ScopedPlatformEvent event(parts.front()->GetDataSet(), type);
    if (!description.empty())
        event.SetDescription(description);
    for (Part* p : parts)
        HistoryUtilities::AppendPartIdentity(event, p);
}

} // namespace

// ---- grouping ---------------------------------------------------------------------------------

OperationGroupingBase::OperationGroupingBase() : OperationUndoFileBase<OperationGroupingParameters>(kOperationGroupKind)
{
    m_infos.Add(new UndoStateInfoDataSet(1));
    m_infos.Add(new UndoStateInfoPart(kGroupingPartMask));
}

std::vector<Part*> OperationGroupingBase::ScopeParts() const
{
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    return parts;
}

// The scope is worked out once and kept, because the step itself changes the groups. If A is
// ungrouped from a group of A, B and C, the first save covers all three; looking again afterwards
// would find no group on A and miss B and C.
bool OperationGroupingBase::SaveState(bool before)
{
    // The after-state covers the same items as the before-state.
    if (before || m_saveScope.empty()) {
        m_saveScope = m_undoScope;
        const std::vector<Part*> parts = ScopeParts();
        if (!parts.empty() && parts.front()->GetDataSet())
            m_saveScope.insert(parts.front()->GetDataSet());
        // AffectedParts is virtual so that a step which changes groups of parts outside its undo
        // scope can have those groups saved too.
        for (const std::shared_ptr<Group>& g : GroupsOf(AffectedParts()))
            for (Part* member : g->GetMembers())
                m_saveScope.insert(member);
    }
    return SaveScope(before, m_saveScope, m_infos);
}

void OperationGroup::GetName(std::wstring& name)
{
    name = LoadResourceText(40241);
}

bool OperationGroup::_PreOperation()
{
    // Refused before anything is dissolved, so a lone part keeps the group it is in.
    return ScopeParts().size() >= 2;
}

bool OperationGroup::_DoOperation()
{
    const std::vector<Part*> parts = ScopeParts();
    // The old groups have to go before the new one is created, so that no part is listed in two
    // groups.
    DissolveGroupsOf(parts);
    Group::Create(parts);
    RecordGroupingEvent(parts, 12);
    return true;
}

bool OperationGroup::RestoreStateBefore()
{
    // The group made by this step is dissolved first; the saved records then rebuild the earlier
    // groups on parts that are free of it.
    DissolveGroupsOf(ScopeParts());
    return RestoreState(true);
}

bool OperationGroup::RestoreStateAfter()
{
    // Redo runs the step again instead of reading the saved after-state. It creates a new Group
    // object, so weak pointers to the earlier one stay expired, and it records another platform
    // event.
    return _DoOperation();
}

void OperationUnGroup::GetName(std::wstring& name)
{
    name = LoadResourceText(40242);
}

bool OperationUnGroup::_PreOperation()
{
    return !ScopeParts().empty();
}

bool OperationUnGroup::_DoOperation()
{
    const std::vector<Part*> parts = ScopeParts();
    DissolveGroupsOf(parts);
    RecordGroupingEvent(parts, 13);
    return true;
}

bool OperationUnGroup::RestoreStateAfter()
{
    // As with grouping, redo repeats the step and its platform event, using the groups that undo
    // has rebuilt.
    return _DoOperation();
}

void OperationRemoveFromGroup::GetName(std::wstring& name)
{
    name = LoadResourceText(40243);
}

std::vector<Part*> OperationRemoveFromGroup::AffectedParts() const
{
    // Parts may appear twice in this list, or be null; GroupsOf skips nulls and lists each group
    // once.
    std::vector<Part*> parts = ScopeParts();
    parts.insert(parts.end(), m_partsToRemove.begin(), m_partsToRemove.end());
    return parts;
}

bool OperationRemoveFromGroup::_PreOperation()
{
    return !ScopeParts().empty();
}

bool OperationRemoveFromGroup::_DoOperation()
{
    if (m_partsToRemove.empty() || !m_partsToRemove.front() || !m_partsToRemove.front()->GetDataSet())
        return true;
    HistoryUtilities::ScopedPlatformEvent event(m_partsToRemove.front()->GetDataSet(), 14);
    event.SetDescription(L"Removed parts : ");
    // Parts that have no group are passed over and are not named in the event.
    for (Part* p : m_partsToRemove)
        if (p && p->GetGroup()) {
            // The group may go with this member; keep it alive through the call.
            std::shared_ptr<Group> group = p->GetGroup();
            group->RemoveMember(p);
            HistoryUtilities::AppendPartIdentity(event, p);
        }
    return true;
}

// ---- connecting marked triangles ----------------------------------------------------------------

void SetMarkedTrianglesFixer(MarkedTrianglesFixer fixer)
{
    // Replaces any fixer set before; an empty function takes it out again.
    Fixer() = std::move(fixer);
}

OperationConnectMarked::OperationConnectMarked()
    : OperationUndoFileBase<ConnectMarkedParameters>(kOperationConnectMarkedKind)
{
    m_name = LoadResourceText(35204);
}

bool OperationConnectMarked::_PreOperation()
{
    return m_parameters.maxEdgeLength != 0;
}

bool OperationConnectMarked::_DoOperation()
{
    // Both values are widened to double here because %f reads a double, and passing the integer
    // length directly would print garbage.
    const double angle = m_parameters.angle;
    const double length = m_parameters.maxEdgeLength;
    LogUtilities::LogParameters(hvn::win::FormatW(L"Parameters: angle: %f, Max. Edge length: %f", angle, length));
    LogUtilities::LogSelectedPartNames();
    std::vector<Part*> scopeParts, parts;
    CollectPartsOfUndoSet(scopeParts, m_undoScope);
    // Parts can share a mesh, so the loop works on the list reduced by mesh rather than on the
    // scope's parts directly.
    CollectDistinctMeshes(parts, scopeParts);
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        // The fixer sees only the mesh, so the part's marking is written to it first. Reading it
        // back afterwards brings the part in line with the triangles the fixer added or changed.
        Part::SyncMarkingToMesh(part);
        if (Fixer())
            Fixer()(*mesh, angle, length);
        Part::SyncMarkingFromMesh(part);
        mesh->Update(0xFFFF);
        if (part->GetUniquePart())
            part->GetUniquePart()->SetOriginalFileSyncState(true);
    }
    return true;
}

bool OperationConnectMarked::SaveState(bool before)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    // This runs for both the before-state and the after-state, so the list is emptied first;
    // otherwise the second call would add the part record again.
    m_infos.Clear();
    m_infos.Add(new UndoStateInfoPart(kConnectMarkedPartMask));
    UndoScope scope;
    for (DataSet* set : AllDataSets(*db))
        for (Part* p : DataSetQuery<Part>(set))
            scope.insert(p);
    return SaveScope(before, scope, m_infos);
}

// ---- support selection ----------------------------------------------------------------------------

void InstallSupportElementSelection(ISupportElementSelection* selection)
{
    SupportSelection() = selection;
}

OperationSelectSupport::OperationSelectSupport() : Operation(kOperationSelectSupportKind) {}

void OperationSelectSupport::GetName(std::wstring& name)
{
    static const uint32_t captions[3][2] = {{1565, 1566}, {2187, 2188}, {2189, 2190}};
    const int32_t kind = m_parameters.elementKind;
    // The row is the element kind and the column is 0 for selecting, 1 for deselecting: kind 1
    // with select false takes caption 2188. The range test also guards the array index.
    name = kind >= 0 && kind <= 2 ? LoadResourceText(captions[kind][m_parameters.select ? 0 : 1]) : std::wstring();
}

// Do, undo and redo all come through here and differ only in the state they pass. A missing part
// or support subsystem fails before the kind is looked at.
bool OperationSelectSupport::Apply(bool select)
{
    Part* part = m_parameters.part;
    ISupportElementSelection* supports = SupportSelection();
    if (!part || !supports)
        return false;
    const int32_t kind = m_parameters.elementKind;
    if (kind < 0 || kind > 2)
        return true; // an unknown kind addresses nothing
    return supports->SetElementSelected(*part, m_parameters.surfaceIndex, kind, m_parameters.elementIndex, select);
}

bool OperationSelectSupport::_DoOperation()
{
    return Apply(m_parameters.select);
}
bool OperationSelectSupport::RestoreStateBefore()
{
    return Apply(!m_parameters.select);
}
bool OperationSelectSupport::RestoreStateAfter()
{
    return _DoOperation();
}

// ---- collision check of compact parts --------------------------------------------------------------

OperationCollisionDetectionForCompact::OperationCollisionDetectionForCompact()
    : OperationUndoFileBase<OperationCollisionDetectionForCompactParams>(kOperationCollisionForCompactKind)
{
    m_name = LoadResourceText(35095);
}

void AddPartCollisionEntries(const std::vector<Part*>& parts, std::vector<CollisionEntry>& entries,
                             std::vector<Part*>& owners)
{
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        // A compact mesh counts no triangles in its feature tree: only the storage decides.
        const int32_t storage = mesh ? int32_t(mesh->GetStorageState()) : -1;
        if (storage != 0 && storage != 1)
            continue;
        // Both lists grow together, so owners[i] is the part of entries[i]. This holds only if the
        // caller passes them in with equal lengths.
        entries.push_back({part->GetTransformation(), mesh});
        owners.push_back(part);
    }
}

bool FindCollidingEntries(const std::vector<CollisionEntry>& entries, std::vector<std::pair<size_t, size_t>>& pairs,
                          double clearance)
{
    // Cleared before the early returns, so a false result never leaves pairs from an earlier call.
    // True with no pairs means the check ran and found nothing.
    pairs.clear();
    if (entries.size() < 2)
        return false;
    // Compact meshes are searched as they are stored: nothing switches storage.
    CompactCollisionSet set;
    set.clearance = clearance;
    // Maps the set's own numbering back to entry indices, which differ once an entry without a
    // mesh is skipped. It relies on the set numbering both kinds of mesh together in the order
    // they are added.
    std::vector<size_t> entryOf;
    for (size_t i = 0; i < entries.size(); ++i) {
        MStlBase* mesh = entries[i].mesh;
        if (!mesh)
            continue;
        if (mesh->GetStorageState() == MStlStorageState::Compact)
            set.AddCompactMesh(&mesh->GetHybrid().GetCompact(), entries[i].placement);
        else
            set.AddMesh(mesh, entries[i].placement);
        entryOf.push_back(i);
    }
    set.Run();
    // A placement that could not be used leaves pairs unknown: no answer rather than a
    // partial one.
    if (set.Failed())
        return false;
    for (const auto& [a, b] : set.pairs) {
        // With entries 0 and 2 holding meshes and 1 holding none, entryOf is {0, 2}; a set pair
        // (1, 0) becomes entries 2 and 0 and is stored as (0, 2).
        const size_t i = entryOf[size_t(a)], j = entryOf[size_t(b)];
        pairs.push_back({std::min(i, j), std::max(i, j)});
    }
    std::sort(pairs.begin(), pairs.end());
    return true;
}

bool OperationCollisionDetectionForCompact::_DoOperation()
{
    LogUtilities::LogParameters(L"Collision detection for compact mode");
    std::vector<CollisionEntry> entries;
    std::vector<Part*> owners; // the part of each entry
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    AddPartCollisionEntries(parts, entries, owners);
    std::vector<std::pair<size_t, size_t>> pairs;
    if (!FindCollidingEntries(entries, pairs, m_parameters.clearance))
        return false; // nothing to check, or no answer
    // A part that hits several others is kept once. The set orders by pointer value, so the
    // reported parts do not follow the scope's order.
    std::set<Part*> colliding;
    for (const auto& [i, j] : pairs)
        if (owners[i] != owners[j]) {
            colliding.insert(owners[i]);
            colliding.insert(owners[j]);
        }
    if (!colliding.empty() && m_parameters.collidingParts)
        m_parameters.collidingParts->assign(colliding.begin(), colliding.end());
    return true;
}

} // namespace Operations
