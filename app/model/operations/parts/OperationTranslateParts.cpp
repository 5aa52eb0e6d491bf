#include "model/operations/parts/OperationTranslateParts.h"

#include "common/strings/LoadResourceText.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"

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
    if (!m_moves.empty())
        for (int i = 0; i < 3; ++i)
            m_offset[i] = m_moves.front().offset[i];
}

void OperationTranslateParts::Add(IDataItem* item, const int32_t offset[3])
{
    if (!dynamic_cast<Part*>(item) && !dynamic_cast<ITransformable*>(item))
        return;
    ItemMove move;
    move.item = item;
    for (int i = 0; i < 3; ++i)
        move.offset[i] = offset[i];
    m_moves.push_back(move);
    AddToUndoScope(item);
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
    m_infos.Clear();
    UndoScope scope;
    BuildKindUndoState(m_kind, *database, m_undoScope, scope, m_infos);
    if (m_duplicate && MainDataSetActive(database) && !m_infos.Find<UndoStateInfoUniquePart>())
        m_infos.Add(new UndoStateInfoUniquePart(7));
    return SaveScope(before, scope, m_infos);
}

bool OperationTranslateParts::_DoOperation()
{
    Database* database = m_duplicate ? OperationDatabase() : nullptr;
    const bool ownMeshes = MainDataSetActive(database);
    GroupCopyScope groupCopies;
    for (const ItemMove& move : m_moves) {
        auto* part = dynamic_cast<Part*>(move.item);
        if (!part) {
            dynamic_cast<ITransformable*>(move.item)->TranslateBy(move.offset[0], move.offset[1], move.offset[2]);
            continue;
        }
        if (database) {
            // Made in place, then moved like the part would have been.
            Part* copy = ownMeshes ? part->CreateCopy() : part->CreateVirtualCopy();
            if (ownMeshes) {
                CopyRevisionIdentity(copy->GetStl(), part->GetStl());
                std::wstring name = part->GetName();
                MakePartNameUniqueInDatabase(name, database);
                copy->SetName(name);
            }
            database->MoveItemToDataSet(part->GetDataSet() ? part->GetDataSet() : database->GetActiveDataSet(), copy,
                                        false);
            groupCopies.Record(part, copy);
            m_copies.push_back(copy);
            part = copy;
        }
        part->Translate(move.offset[0], move.offset[1], move.offset[2]);
        FollowPart(part, move.offset);
    }
    groupCopies.CreateGroups();
    return true;
}

} // namespace CorvanCore
