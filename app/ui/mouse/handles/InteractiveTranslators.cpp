/*
 * Drags the selected parts and slice stacks, or a single mesh point, in one sequence: BeginDrag
 * records where they stand, each ApplyOffset places them at that start plus the whole offset, and
 * EndDrag finishes. Parts and stacks are really moved during the preview; EndDrag reads the offset
 * back from one of them, and Commit then resets them and executes one translate operation. The
 * selection is read again at each of these steps, so the map of start transforms is what ties a
 * drag together. The mesh point is written in place, and its mesh's point index is rebuilt at the
 * end.
 */
#include "ui/mouse/handles/InteractiveTranslators.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/handles/HandleSupport.h"

namespace {

constexpr int32_t kTranslatePreviewKind = 164;

std::vector<CorvanCore::Part*> SelectedParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, HandleSupport::ActiveDataSet());
    return parts;
}

CorvanCore::ITransformable* Placeable(CorvanCore::IDataItem* item)
{
    return dynamic_cast<CorvanCore::ITransformable*>(item);
}

// Drops the fraction toward zero, so a start of 10.7 and a current 15.7 read as 10 and 15, an
// offset of 5.
int64_t TranslationAt(const MMTransformMatrix& m, int axis)
{
    return int64_t(std::trunc(m.At(axis, 3)));
}

} // namespace

MMPoint3d<int32_t> TranslationOffset(const MMTransformMatrix& start, const MMTransformMatrix& current)
{
    MMPoint3d<int32_t> offset;
    for (int axis = 0; axis < 3; ++axis)
        offset[axis] = int32_t(TranslationAt(current, axis) - TranslationAt(start, axis));
    return offset;
}

InteractiveTranslatorSelectedPartsAndSlices::InteractiveTranslatorSelectedPartsAndSlices(bool includeSlices)
    : m_includeSlices(includeSlices)
{
}

InteractiveTranslatorSelectedPartsAndSlices::~InteractiveTranslatorSelectedPartsAndSlices() = default;

std::vector<CorvanCore::IDataItem*> InteractiveTranslatorSelectedPartsAndSlices::MovedSlices() const
{
    if (!m_includeSlices)
        return {};
    return HandleSupport::SliceStacks(HandleSupport::ActiveDataSet(), true);
}

bool InteractiveTranslatorSelectedPartsAndSlices::HasObjects()
{
    return !SelectedParts().empty() || !HandleSupport::SliceStacks(HandleSupport::ActiveDataSet(), true).empty();
}

void InteractiveTranslatorSelectedPartsAndSlices::BeginDrag()
{
    // Starts left from an earlier drag must go first: ApplyOffset keeps an entry it finds, and
    // EndDrag measures from the first one in the map.
    m_startTransforms.clear();
    for (CorvanCore::Part* part : SelectedParts())
        m_startTransforms[part] = part->GetTransformation();
    for (CorvanCore::IDataItem* stack : MovedSlices())
        if (CorvanCore::ITransformable* placed = Placeable(stack))
            m_startTransforms[stack] = placed->GetTransform();
    m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(HandleSupport::ActiveDataSet());
    OperationManager* operations = ::GetGlobalOperationManager();
    // Taken before the first preview, so whatever the drag records is numbered above it; without a
    // manager it stays empty and EndDrag groups nothing.
    m_sequenceAtGrab = operations ? std::optional<int32_t>(operations->GetSequenceCounter()) : std::nullopt;
}

bool InteractiveTranslatorSelectedPartsAndSlices::ApplyOffset(const MMPoint3d<int32_t>& offset)
{
    const std::vector<CorvanCore::Part*> parts = SelectedParts();
    const std::vector<CorvanCore::IDataItem*> stacks = MovedSlices();
    if (parts.empty() && stacks.empty())
        return false;
    CorvanCore::UndoableActionScope scope(kTranslatePreviewKind);
    // Covers a step that arrives without a BeginDrag, since the loop below uses the followers
    // unchecked.
    if (!m_followers)
        m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(HandleSupport::ActiveDataSet());
    for (CorvanCore::Part* part : parts) {
        // The place after the previous step, not the start of the drag: the followers are told of
        // each step's own movement.
        const MMTransformMatrix before = part->GetTransformation();
        // A part selected after the grab starts from where it stands.
        auto start = m_startTransforms.try_emplace(part, before).first;
        // Back to the start before translating, because the offset is counted from the grab: steps
        // of 100 and then 250 leave the part at 250, not 350.
        part->SetTransformation(start->second);
        part->Translate(offset.x, offset.y, offset.z);
        m_followers->PartMoved(part, before, part->GetTransformation());
    }
    for (CorvanCore::IDataItem* stack : stacks) {
        CorvanCore::ITransformable* placed = Placeable(stack);
        if (!placed)
            continue;
        // As with the parts, try_emplace keeps a recorded start and adds the present transform
        // only for a stack that has none.
        auto start = m_startTransforms.try_emplace(stack, placed->GetTransform()).first;
        placed->SetTransform(start->second);
        placed->TranslateBy(offset.x, offset.y, offset.z);
    }
    return true;
}

void InteractiveTranslatorSelectedPartsAndSlices::EndDrag(int32_t commitArgument)
{
    // The snapshot's items may go once the drag is over; the next drag takes its own.
    m_followers.reset();
    // Clears the member on every path out, so a later EndDrag cannot group by this drag's counter.
    const std::optional<int32_t> since = std::exchange(m_sequenceAtGrab, std::nullopt);
    if (m_startTransforms.empty())
        return;
    // One item is enough to measure by, since a step gives all items the same offset. It has to be
    // read before Commit, which puts the items back.
    const auto& [item, start] = *m_startTransforms.begin();
    CorvanCore::ITransformable* placed = Placeable(item);
    if (placed)
        Commit(TranslationOffset(start, placed->GetTransform()), commitArgument);
    // The previews and the commit undo as one step.
    OperationManager* operations = ::GetGlobalOperationManager();
    if (!operations || !since)
        return;
    // With a counter of 40 at the grab, entries numbered 40 or less are passed over and the first
    // one found above 40 names the operation to group from. If the drag recorded nothing, no
    // grouping takes place.
    for (const auto& entry : operations->GetUndoList())
        if (entry->GetSequenceNumber() > *since) {
            operations->GroupEntriesSince(entry->GetOperation());
            return;
        }
}

bool InteractiveTranslatorSelectedPartsAndSlices::Commit(const MMPoint3d<int32_t>& offset, int32_t)
{
    const std::vector<CorvanCore::Part*> parts = SelectedParts();
    const std::vector<CorvanCore::IDataItem*> stacks = MovedSlices();
    if (parts.empty() && stacks.empty())
        return false;
    // Undoes the preview so that the operation does not add to it: an item previewed from 1000 to
    // 1250 returns to 1000 before the move by 250. An item without a recorded start stays where it
    // is.
    auto reset = [this](CorvanCore::IDataItem* item) {
        auto start = m_startTransforms.find(item);
        if (start != m_startTransforms.end())
            Placeable(item)->SetTransform(start->second);
    };
    for (CorvanCore::Part* part : parts)
        reset(part);
    for (CorvanCore::IDataItem* stack : stacks)
        if (Placeable(stack))
            reset(stack);
    OperationManager* manager = ::GetGlobalOperationManager();
    if (!manager)
        return false;
    const int32_t values[3] = {offset.x, offset.y, offset.z};
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<CorvanCore::OperationTranslateParts>(parts, values, stacks);
    return manager->Execute(operation);
}

bool InteractiveTranslatorSelectedPartsAndSlices::GetReferencePoint(MMPoint3d<int32_t>& point)
{
    CorvanCore::IntegerBox all = HandleSupport::UnionBox(SelectedParts());
    for (CorvanCore::IDataItem* stack : MovedSlices())
        if (auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(stack)) {
            CorvanCore::IntegerBox box;
            boxed->GetBoundingBox(box, false, MMTransformMatrix());
            all.Unite(box);
        }
    // With nothing selected, or only empty boxes, the caller's point is left untouched.
    if (!all.IsNonEmpty())
        return false;
    point = HandleSupport::Centre(all);
    return true;
}

void InteractiveTranslatorSupportStlGraphVertex::BeginDrag()
{
    if (m_vertex)
        m_start = MMPoint3d<double>(m_vertex->x, m_vertex->y, m_vertex->z);
}

bool InteractiveTranslatorSupportStlGraphVertex::ApplyOffset(const MMPoint3d<int32_t>& offset)
{
    if (!m_vertex)
        return false;
    // Saved before the write because NotifyMoved needs the position of the last step, while the
    // new one is counted from m_start.
    const int32_t oldX = m_vertex->x, oldY = m_vertex->y, oldZ = m_vertex->z;
    m_vertex->x = int32_t(m_start.x + offset.x);
    m_vertex->y = int32_t(m_start.y + offset.y);
    m_vertex->z = int32_t(m_start.z + offset.z);
    m_vertex->NotifyMoved(oldX, oldY, oldZ);
    return true;
}

void InteractiveTranslatorSupportStlGraphVertex::EndDrag(int32_t)
{
    // Works on the mesh alone: the point already stands at its final place, so the commit argument
    // is not used.
    MStlBase* mesh = m_vertex ? m_vertex->GetMesh() : nullptr;
    if (!mesh)
        return;
    MStlPointContainer& points = mesh->GetPointContainer();
    // Every point of the mesh is flagged and its duplicate rank cleared, not just the dragged one,
    // before the index is rebuilt from them.
    for (MStlPointNode* node = points.GetHeadNode(); node; node = node->next) {
        node->value.flags |= STL_POINT_FAN_CHANGED;
        node->value.duplicateRank = 0;
    }
    points.RebuildIndex();
}

bool InteractiveTranslatorSupportStlGraphVertex::GetReferencePoint(MMPoint3d<int32_t>& point)
{
    if (!m_vertex)
        return false;
    point = {m_vertex->x, m_vertex->y, m_vertex->z};
    return true;
}
