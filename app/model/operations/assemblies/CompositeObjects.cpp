/*
 * Lets callers select, measure, move and copy a group of parts or a lone part through one
 * interface. BuildCompositeObjects turns a list of parts into such objects, and the two classes
 * forward each call to the group's members or to the single part. A group is locked anew in every
 * call, so once it is gone its object answers with neutral results, just as a part object does for
 * a null part. Neither class puts copies into a data set; that is left to MoveToDataSet.
 */
#include "model/operations/assemblies/CompositeObjects.h"

#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"

namespace CorvanCore {

namespace {

// Does nothing for a null part or set, or for a set that belongs to no database, since the
// database performs the move.
void MovePart(Part* part, DataSet* set)
{
    if (!part || !set)
        return;
    if (Database* database = set->GetDatabase())
        database->MoveItemToDataSet(set, part, true);
}

} // namespace

bool CompositeObjectGroup::IsSelected() const
{
    const std::shared_ptr<Group> group = m_group.lock();
    return group && group->IsSelected();
}

void CompositeObjectGroup::SetSelected(bool selected)
{
    if (const std::shared_ptr<Group> group = m_group.lock())
        group->SetSelected(selected);
}

void CompositeObjectGroup::GetBoundingBox(IntegerBox& box, bool exact) const
{
    // Reset first, so a vanished group leaves a default box and not the caller's earlier values.
    box = IntegerBox();
    if (const std::shared_ptr<Group> group = m_group.lock())
        group->GetBoundingBox(box, exact);
}

void CompositeObjectGroup::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    // All members shift by the same offset, which keeps their positions relative to each other.
    if (const std::shared_ptr<Group> group = m_group.lock())
        for (Part* part : group->GetMembers())
            part->Translate(dx, dy, dz);
}

// Shared by both copy methods, which differ only in the flag. Null when the group no longer
// exists, so callers must check the result.
std::shared_ptr<ICompositeObject> CompositeObjectGroup::Copy(bool virtualCopies) const
{
    const std::shared_ptr<Group> group = m_group.lock();
    if (!group)
        return nullptr;
    return std::make_shared<CompositeObjectGroup>(CopyGroup(group, virtualCopies, nullptr));
}

std::shared_ptr<ICompositeObject> CompositeObjectGroup::CreateVirtualCopy() const
{
    return Copy(true);
}

std::shared_ptr<ICompositeObject> CompositeObjectGroup::CreateCopy() const
{
    return Copy(false);
}

// Appends behind what the vector already holds and returns the number added, not the new size: 2
// entries and a group of 3 give 5 entries and the result 3.
size_t CompositeObjectGroup::AppendParts(std::vector<Part*>& parts) const
{
    const std::shared_ptr<Group> group = m_group.lock();
    if (!group)
        return 0;
    parts.insert(parts.end(), group->GetMembers().begin(), group->GetMembers().end());
    return group->GetMembers().size();
}

// One member in a data set is enough; an empty or vanished group gives false.
bool CompositeObjectGroup::IsInDataSet() const
{
    if (const std::shared_ptr<Group> group = m_group.lock())
        for (Part* part : group->GetMembers())
            if (part->GetDataSet())
                return true;
    return false;
}

void CompositeObjectGroup::MoveToDataSet(DataSet* set)
{
    // The members leave the group's vector while they move when the set takes them over.
    if (const std::shared_ptr<Group> group = m_group.lock()) {
        // Looping over the group's own vector would break once a move changes it, hence the copy.
        const std::vector<Part*> members = group->GetMembers();
        for (Part* part : members)
            MovePart(part, set);
    }
}

bool CompositeObjectPart::IsSelected() const
{
    return m_part && m_part->IsSelected();
}

void CompositeObjectPart::SetSelected(bool selected)
{
    if (m_part)
        m_part->SetSelected(selected);
}

void CompositeObjectPart::GetBoundingBox(IntegerBox& box, bool exact) const
{
    box = IntegerBox();
    if (m_part)
        m_part->GetBoundingBox(box, exact, MMTransformMatrix());
}

void CompositeObjectPart::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    if (m_part)
        m_part->Translate(dx, dy, dz);
}

// Null for a null part, otherwise a new object around the copied part.
std::shared_ptr<ICompositeObject> CompositeObjectPart::CreateVirtualCopy() const
{
    return m_part ? std::make_shared<CompositeObjectPart>(m_part->CreateVirtualCopy()) : nullptr;
}

std::shared_ptr<ICompositeObject> CompositeObjectPart::CreateCopy() const
{
    return m_part ? std::make_shared<CompositeObjectPart>(m_part->CreateCopy()) : nullptr;
}

std::wstring CompositeObjectPart::GetName() const
{
    return m_part ? m_part->GetName() : std::wstring();
}

size_t CompositeObjectPart::AppendParts(std::vector<Part*>& parts) const
{
    if (!m_part)
        return 0;
    parts.push_back(m_part);
    return 1;
}

bool CompositeObjectPart::IsInDataSet() const
{
    return m_part && m_part->GetDataSet();
}

void CompositeObjectPart::MoveToDataSet(DataSet* set)
{
    MovePart(m_part, set);
}

// Adds to the list without clearing it, groups first and lone parts after them, so the order of
// the input is not kept. If P1 is lone and P2 and P3 form a group, the group's object comes before
// P1's. A group object acts on all members of its group.
void BuildCompositeObjects(const std::vector<Part*>& parts, CompositeObjects& out)
{
    std::vector<std::shared_ptr<Group>> groups;
    std::vector<Part*> lone;
    SplitPartsByGroup(groups, lone, parts);
    out.reserve(out.size() + groups.size() + lone.size());
    for (const std::shared_ptr<Group>& group : groups)
        out.push_back(std::make_shared<CompositeObjectGroup>(group));
    for (Part* part : lone)
        out.push_back(std::make_shared<CompositeObjectPart>(part));
}

} // namespace CorvanCore
