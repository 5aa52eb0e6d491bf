/*
 * Moves parts and other transformable items by offsets, or makes moved duplicates of the parts.
 * Most parts just get a new placement, but a supported part that changes height has its mesh moved
 * instead, so that the supports can follow. Add decides this while the list is built and leaves it
 * in m_movesMeshes, which SaveState uses to widen the undo state and _DoOperation to separate
 * shared meshes. _DoOperation first settles which parts move, then moves them.
 */
#include "model/operations/parts/OperationTranslateParts.h"

#include "common/strings/LoadResourceText.h"
#include "model/operations/parts/PartOperationServices.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"

#include <set>

namespace CorvanCore {

OperationTranslateParts::OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3],
                                                 const std::vector<IDataItem*>& others, int32_t kind)
    : OperationUndoFile(kind)
{
    for (int i = 0; i < 3; ++i)
        m_offset[i] = offset[i];
    for (Part* part : parts)
        Add(part, offset);
    for (IDataItem* item : others)
        Add(item, offset);
}

OperationTranslateParts::OperationTranslateParts(const std::vector<ItemMove>& moves, int32_t kind)
    : OperationUndoFile(kind)
{
    for (const ItemMove& move : moves)
        Add(move.item, move.offset);
    // The step as a whole reports the offset of the first accepted move, although the others may
    // differ.
    if (!m_moves.empty())
        for (int i = 0; i < 3; ++i)
            m_offset[i] = m_moves.front().offset[i];
}

void OperationTranslateParts::Add(IDataItem* item, const int32_t offset[3])
{
    // Keeps out null and items that cannot be moved. _DoOperation relies on this: what is not a
    // Part there is cast to ITransformable and used without a test.
    if (!dynamic_cast<Part*>(item) && !dynamic_cast<ITransformable*>(item))
        return;
    ItemMove move;
    move.item = item;
    for (int i = 0; i < 3; ++i)
        move.offset[i] = offset[i];
    m_moves.push_back(move);
    AddToUndoScope(item);
    m_movesMeshes = m_movesMeshes || MovesWithMesh(dynamic_cast<Part*>(item), offset);
}

bool OperationTranslateParts::MovesWithMesh(const Part* part, const int32_t offset[3])
{
    const auto& hasSupport = GetPartOperationServices().hasSupport;
    // Only a change in Z alters the supports' height: an offset of (50, 0, 0) moves a supported
    // part by its placement alone, (50, 0, 1) moves its mesh.
    return part && offset[2] != 0 && hasSupport && part->GetStl() && hasSupport(part->GetStl());
}

namespace {

constexpr uint32_t kDuplicateCaption = 35077;
// The translate dialog's moves.
constexpr int32_t kTypedMoveKind = 40;

Database* OperationDatabase()
{
    Application* application = Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

bool MainDataSetActive(const Database* database)
{
    return database && database->GetActiveDataSet() == database->GetMainDataSet();
}

} // namespace

void OperationTranslateParts::FollowPart(Part* part, const int32_t offset[3]) const
{
    // The interactive moves carry what hangs on the part themselves.
    if (m_kind != kTypedMoveKind)
        return;
    const PartOperationServices& services = GetPartOperationServices();
    const double vector[3] = {double(offset[0]), double(offset[1]), double(offset[2])};
    if (services.translateAttachedSystems)
        services.translateAttachedSystems(part, vector);
    if (services.updateMeasurements) {
        MeasurementUpdateRecord record;
        for (int i = 0; i < 3; ++i)
            record.values[i] = vector[i];
        services.updateMeasurements(kTypedMoveKind, part, part->GetDataSet(), record);
    }
}

void OperationTranslateParts::SetDuplicate(bool duplicate)
{
    m_duplicate = duplicate;
    if (duplicate)
        SetName(LoadResourceText(kDuplicateCaption));
}

bool OperationTranslateParts::SaveState(bool before)
{
    Database* database = OperationDatabase();
    if (!database)
        return false;
    // Built afresh on each call, so the before and after states do not add up in m_infos.
    m_infos.Clear();
    UndoScope scope;
    BuildKindUndoState(m_kind, *database, m_undoScope, scope, m_infos);
    // Full copies and separated meshes both bring new meshes into being, which the undo state has
    // to cover. The Find tests keep an info that the kind has already supplied from being added
    // twice.
    if (((m_duplicate && MainDataSetActive(database)) || m_movesMeshes) && !m_infos.Find<UndoStateInfoUniquePart>())
        m_infos.Add(new UndoStateInfoUniquePart(7));
    // Meshes given to moved parts of their own lie in the main data set.
    if (m_movesMeshes && database->GetMainDataSet()) {
        scope.insert(database->GetMainDataSet());
        if (!m_infos.Find<UndoStateInfoDataSet>())
            m_infos.Add(new UndoStateInfoDataSet(1));
    }
    return SaveScope(before, scope, m_infos);
}

void OperationTranslateParts::SeparateMovedMeshes()
{
    // Only parts that will move with their mesh are handed over, so that parts staying behind do
    // not have a shared mesh moved under them.
    std::vector<Part*> moved;
    for (const ItemMove& move : m_moves) {
        auto* part = dynamic_cast<Part*>(move.item);
        if (MovesWithMesh(part, move.offset))
            moved.push_back(part);
    }
    std::vector<Part*> resolved;
    ResolveSharedMeshes(resolved, moved);
}

void OperationTranslateParts::MoveMesh(Part* part, const int32_t offset[3],
                                       const std::map<Part*, const int32_t*>& offsets) const
{
    MStlBase* mesh = part->GetStl();
    MStlStorageStateScope storage(mesh, MStlStorageState::Standard);
    // The mesh's points go from m to A m, A = shift x T; a copy that should end at W shows
    // them with W x A^-1.
    const auto shiftBy = [](const int32_t* v) {
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(v[0], v[1], v[2]));
        return shift;
    };
    // A is read here, before the bake below changes the mesh and the part's transformation. The
    // new placements are likewise worked out first and set last.
    MMTransformMatrix moved = part->GetTransformation();
    moved.PreMultiply(shiftBy(offset));
    MMTransformMatrix inverse = moved;
    inverse.Invert();
    Application* application = Application::Instance();
    const Part* main = Database::FindMainPartByMesh(mesh, application ? application->GetDatabase() : nullptr);
    std::vector<Part*> copies;
    part->GetOtherVirtualCopies(copies);
    std::vector<std::pair<Part*, MMTransformMatrix>> placements;
    for (Part* copy : copies) {
        // The mesh's main part shows the mesh as it is.
        if (copy == main)
            continue;
        // A copy without an offset of its own stays where it is seen. In Z alone: a part at 5
        // moved by 10 gives A = 15, and a copy at 8 gets 8 - 15 = -7. Mesh point 0, now 15, is
        // still seen at 8.
        MMTransformMatrix target = copy->GetTransformation();
        const auto own = offsets.find(copy);
        if (own != offsets.end())
            target.PreMultiply(shiftBy(own->second));
        target.PostMultiply(inverse, false);
        placements.emplace_back(copy, target);
    }
    BakePartTransform(part);
    // The supports hear the move from the mesh and are rebuilt to the platform.
    mesh->Translate(offset[0], offset[1], offset[2]);
    for (const auto& [copy, placement] : placements)
        copy->SetTransformation(placement);
}

bool OperationTranslateParts::_DoOperation()
{
    // Non-null only when duplicating; the loop below takes it as the sign to make copies.
    Database* database = m_duplicate ? OperationDatabase() : nullptr;
    const bool ownMeshes = MainDataSetActive(database);
    // Not needed for duplicates, where a supported copy that changes height gets a full copy in
    // the loop.
    if (m_movesMeshes && !m_duplicate)
        SeparateMovedMeshes();
    GroupCopyScope groupCopies;
    // Each part with its offset, the meshes of supported parts moved once each.
    std::vector<std::pair<Part*, const int32_t*>> moved;
    // This pass only gathers the parts, with copies standing in for their originals. MoveMesh
    // needs the offsets of all of them, so no part moves until the list is complete. The stored
    // pointers lead into m_moves, which must not change meanwhile.
    for (const ItemMove& move : m_moves) {
        auto* part = dynamic_cast<Part*>(move.item);
        if (!part) {
            dynamic_cast<ITransformable*>(move.item)->TranslateBy(move.offset[0], move.offset[1], move.offset[2]);
            continue;
        }
        if (database) {
            // Made in place, then moved like the part would have been. A supported copy
            // that rises or sinks needs a mesh of its own for its supports.
            const bool fullCopy = ownMeshes || MovesWithMesh(part, move.offset);
            Part* copy = fullCopy ? part->CreateCopy() : part->CreateVirtualCopy();
            if (fullCopy) {
                CopyRevisionIdentity(copy->GetStl(), part->GetStl());
                std::wstring name = part->GetName();
                MakePartNameUniqueInDatabase(name, database);
                copy->SetName(name);
            }
            // The copy joins its original's data set, which need not be the active one.
            database->MoveItemToDataSet(part->GetDataSet() ? part->GetDataSet() : database->GetActiveDataSet(), copy,
                                        false);
            groupCopies.Record(part, copy);
            m_copies.push_back(copy);
            part = copy;
        }
        moved.emplace_back(part, move.offset);
    }
    const std::map<Part*, const int32_t*> offsets(moved.begin(), moved.end());
    // With three supported parts on one mesh rising together, the first calls MoveMesh, which also
    // places the other two. Their own turns find the mesh in this set and go straight to
    // FollowPart.
    std::set<const MStlBase*> meshesMoved;
    for (const auto& [part, offset] : moved) {
        if (!MovesWithMesh(part, offset))
            part->Translate(offset[0], offset[1], offset[2]);
        // Others of one mesh moved with it already.
        else if (meshesMoved.insert(part->GetStl()).second)
            MoveMesh(part, offset, offsets);
        FollowPart(part, offset);
    }
    groupCopies.CreateGroups();
    return true;
}

} // namespace CorvanCore
