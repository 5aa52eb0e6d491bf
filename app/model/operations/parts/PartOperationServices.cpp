/*
 * Supplies the part operations with box arithmetic, mesh revision checks and item filtering,
 * beside the single hook table that subsystems fill in. The box helpers rest on GetExactPartBox,
 * which answers a null part with a default box. FindPartWithSameRevision compares meshes through
 * HaveSameRevision, so it can recognise a mesh that is a different object in memory but has a
 * matching history.
 */
#include "model/operations/parts/PartOperationServices.h"

#include <algorithm>
#include <set>

#include "common/strings/LoadResourceText.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/items/SubPart.h"
#include "platform/win/window/Prompter.h"

namespace CorvanCore {

PartOperationServices& GetPartOperationServices()
{
    // Created on the first call and never deleted, so the hooks can still be reached while other
    // static objects are destroyed at exit.
    static auto* services = new PartOperationServices();
    return *services;
}

std::vector<IDataItem*> CollectDataItemsOfUndoScope(const UndoScope& scope)
{
    std::vector<IDataItem*> items;
    for (IUndoPersist* item : scope)
        if (auto* data = dynamic_cast<IDataItem*>(item))
            items.push_back(data);
    return items;
}

void KeepOnePartPerMesh(std::vector<Part*>& parts)
{
    // The set only answers whether a mesh was seen; the order comes from the input. Parts without
    // a mesh share the null key, so just the first of them is kept.
    std::set<MStlBase*> meshes;
    std::vector<Part*> kept;
    for (Part* p : parts)
        if (p && meshes.insert(p->GetStl()).second)
            kept.push_back(p);
    parts.swap(kept);
}

// Bounds -5 and 2 give -1, not -2, because integer division drops the fraction.
int32_t BoxCentre(const IntegerBox& box, int axis)
{
    // In 64 bits: the sum of two 32-bit values may not fit, the half always does.
    return int32_t((int64_t(box[2 * axis]) + int64_t(box[2 * axis + 1])) / 2);
}

void BoxCentre(const IntegerBox& box, int32_t out[3])
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = BoxCentre(box, axis);
}

void ExtendLowerBounds(int32_t bounds[4], const int32_t point[3])
{
    // Bounds {10, 10, 10, 10} and point (4, 12, 7) become {4, 4, 10, 7}.
    bounds[0] = std::min(bounds[0], point[0]);
    for (int axis = 0; axis < 3; ++axis)
        bounds[axis + 1] = std::min(bounds[axis + 1], point[axis]);
}

IntegerBox GetExactPartBox(Part* part)
{
    IntegerBox box;
    if (part)
        part->GetBoundingBox(box, true, MMTransformMatrix());
    return box;
}

IntegerBox GetBoundingBoxOfParts(const std::vector<Part*>& parts)
{
    IntegerBox box;
    for (Part* p : parts)
        box.Unite(GetExactPartBox(p));
    return box;
}

IntegerBox GetGroupOrPartBox(Part* part)
{
    if (part && part->GetGroup()) {
        IntegerBox box;
        part->GetGroup()->GetBoundingBox(box, true);
        return box;
    }
    return GetExactPartBox(part);
}

void ForEachSubPartMesh(Part* part, const std::function<void(MStlBase*, const MMTransformMatrix&)>& visit)
{
    if (!part || !part->HasSubPartData())
        return;
    SubPartsQuery<> query{part->GetSubPart()};
    // The walk ends when the iterator yields null; a sub-part without a mesh is passed over
    // without ending it.
    for (auto it = SubPartPreorderQuery<>::begin(query); *it; ++it)
        if (MStlBase* mesh = (*it)->GetStl())
            visit(mesh, (*it)->GetPickTransformation());
}

int32_t UserLengthToInternal(double value)
{
    return MUnit::_Round(StdBase::MInternalUnits::GetUserUnits() * value);
}

void MarkMeshRevisionChanged(MStlBase* mesh)
{
    if (!mesh)
        return;
    if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh))
        card->MarkModified();
}

bool HaveSameRevision(MStlBase* a, MStlBase* b)
{
    // Two null meshes are equal pointers but do not count as the same revision.
    if (a == b)
        return a != nullptr;
    if (!a || !b)
        return false;
    MHistory& ha = a->GetHistory();
    MHistory& hb = b->GetHistory();
    const size_t n = ha.GetCount();
    // The zero test must come first, as n - 1 would wrap around for an empty history. Two
    // histories of 3 events match when their last identities agree; 3 events against 4 never
    // match, even if one continues the other.
    return n != 0 && n == hb.GetCount() && ha.Get(n - 1)->guid == hb.Get(n - 1)->guid;
}

Part* FindPartWithSameRevision(Database* database, MStlBase* mesh)
{
    DataSet* main = database ? database->GetMainDataSet() : nullptr;
    if (!main || !mesh)
        return nullptr;
    for (Part* part : DataSetQuery<Part>(main))
        if (HaveSameRevision(part->GetStl(), mesh))
            return part;
    return nullptr;
}

void CopyRevisionIdentity(MStlBase* target, MStlBase* source)
{
    MStlRevisionSystem::MStlIDCard* to = MStlRevisionSystem::GetIDCard(target);
    MStlRevisionSystem::MStlIDCard* from = MStlRevisionSystem::GetIDCard(source);
    // Without both cards nothing is changed, the history included. A shared card means there is
    // nothing to copy.
    if (!to || !from || to == from)
        return;
    to->SetGlobalGuid(from->globalGuid);
    to->SetRevisionGuid(from->revisionGuid, true);
    HistoryUtilities::CopyHistory(target, source);
}

int AskUser(uint32_t textId, uint32_t type)
{
    constexpr uint32_t kApplicationTitle = 57344;
    // The box has no owner window, so it does not disable the application's windows while open.
    // The result is the Windows button id, such as IDYES, or 0 when the box could not be created.
    return MessageBoxW(nullptr, LoadResourceText(textId).c_str(), LoadResourceText(kApplicationTitle).c_str(), type);
}

} // namespace CorvanCore
