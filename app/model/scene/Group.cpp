/*
 * Binds parts so that a selection or visibility change on one group reaches its members, and
 * rebuilds groups from undo records. Ownership runs from the parts to the group through m_group,
 * while the group holds plain pointers back, so both sides must be changed together in AddMember
 * and RemoveMember. Spreading is protected by a guard per kind of change, shared by all groups. On
 * restore, members bring their records one at a time; these gather in a process-wide table until
 * the set is complete and Create forms a new group.
 */
#include "model/scene/items/Group.h"

#include <algorithm>
#include <map>
#include <set>

#include "model/scene/items/BoxOverlays.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/TreeItems.h"
#include "model/scene/core/UndoPersist.h"

namespace CorvanCore {

namespace {

// The group whose change is being spread to its members, one per kind of change.
Group* g_selectionGuard = nullptr;
Group* g_visibilityGuard = nullptr;

uint32_t g_lastIdentity = 0;

// Marks a group as spreading and clears the mark on every way out, exceptions included. It resets
// to null instead of restoring an earlier value, which is enough because Spread enters it only
// when the guard is null.
class GuardScope {
public:
    GuardScope(Group*& guard, Group* group) : m_guard(guard) { m_guard = group; }
    ~GuardScope() { m_guard = nullptr; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    Group*& m_guard;
};

// A record of a group being restored: the members it names and those that have read it.
// Kept by reference, so a record never reaches a part that is gone.
struct PendingRecord {
    std::map<UndoReference, Part*> expected;
    std::set<UndoReference> arrived;
};

std::map<uint32_t, PendingRecord>& Pending()
{
    // Allocated once and not destroyed at exit, so the table can still be used by code running
    // during shutdown.
    static auto* pending = new std::map<uint32_t, PendingRecord>();
    return *pending;
}

} // namespace

Group::Group() : m_identity(++g_lastIdentity) {}

Group::~Group()
{
    UILayer::NotifyTreeObjectDestroyed(this);
}

std::shared_ptr<Group> Group::Create(const std::vector<Part*>& parts)
{
    // The shared pointer must exist before the first AddMember, which calls shared_from_this. The
    // constructor is private, so make_shared can't be used.
    std::shared_ptr<Group> group(new Group());
    for (Part* p : parts)
        if (p)
            group->AddMember(p);
    return group;
}

// Taken by value, so the group outlives the loop even after its members have released it. The last
// two members go in one step: three members take two passes.
void Group::Dissolve(std::shared_ptr<Group> group)
{
    if (!group)
        return;
    while (!group->m_members.empty())
        group->RemoveMember(group->m_members.front());
}

void Group::AddMember(Part* part)
{
    if (!part)
        return;
    std::shared_ptr<Group> self = shared_from_this();
    if (part->m_group == self)
        return;
    // May end the other group as well, if this leaves it with one member.
    if (part->m_group)
        part->m_group->RemoveMember(part);
    m_members.push_back(part);
    part->m_group = self;
    // The new part is already in the list here, but as it is not selected itself, IsSelected can
    // be true only through another member.
    if (IsSelected() && !part->IsSelected())
        part->SetSelected(true);
}

void Group::RemoveMember(Part* part)
{
    if (m_members.empty())
        return;
    // The last pointer to the group may be among those released here.
    std::shared_ptr<Group> self = shared_from_this();
    auto it = std::find(m_members.begin(), m_members.end(), part);
    if (it != m_members.end())
        m_members.erase(it);
    // The list is emptied before the last member lets go, so nothing finds a group of one while
    // the pointer is being released.
    if (m_members.size() == 1) {
        Part* last = m_members.front();
        m_members.clear();
        if (last->m_group == self)
            last->m_group.reset();
    }
    if (part && part->m_group == self)
        part->m_group.reset();
}

void Group::GetBoundingBox(IntegerBox& box, bool exact)
{
    box.SetEmpty();
    const MMTransformMatrix identity;
    for (Part* p : m_members) {
        IntegerBox b;
        p->GetBoundingBox(b, exact, identity);
        if (!b.IsNonEmpty())
            continue;
        // Boxes store minimum and maximum side by side for each axis, so axis 1 uses entries 2 and
        // 3. Members with an empty box were skipped and don't stretch the union.
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], b[2 * a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], b[2 * a + 1]);
        }
    }
}

void Group::DrawBox(IRenderingContext* context, Part* part)
{
    // Parts can each ask for the box while they are drawn; answering just the first member avoids
    // drawing it several times.
    if (m_members.empty() || m_members.front() != part)
        return;
    IntegerBox box;
    GetBoundingBox(box, false);
    double corners[8][3];
    GetTransformedBoxCorners(box, MMTransformMatrix(), corners);
    DrawBoxCornerMarks(context, corners, MColor(1.0f, 0.0f, 0.0f, 1.0f), MColor(180.0f / 255.0f, 0.0f, 0.0f, 1.0f));
}

bool Group::IsSelected() const
{
    return std::any_of(m_members.begin(), m_members.end(), [](const Part* p) { return p->IsSelected(); });
}

bool Group::IsVisible() const
{
    return std::any_of(m_members.begin(), m_members.end(), [](const Part* p) { return p->IsVisible(); });
}

void Group::Spread(Group*& guard, bool& own, void (Part::*set)(bool), bool value)
{
    // A member forwarding the change back finds the guard set; one group spreads at a time.
    if (guard)
        return;
    GuardScope scope(guard, this);
    std::shared_ptr<Group> self = shared_from_this();
    own = value;
    // A copy, because a setter may change the membership while the loop runs. For the same reason
    // self keeps the group alive until the end.
    const std::vector<Part*> members = m_members;
    for (Part* p : members)
        (p->*set)(value);
}

void Group::SetSelected(bool selected)
{
    Spread(g_selectionGuard, m_selected, &Part::SetSelected, selected);
}

void Group::SetVisible(bool visible)
{
    Spread(g_visibilityGuard, m_visible, &Part::SetVisible, visible);
}

void Group::WriteUndoRecord(UndoStreamOut& stream, const std::shared_ptr<Group>& group)
{
    if (!group || group->m_members.empty())
        return;
    stream.WriteDword(group->m_identity);
    stream.WriteDword(uint32_t(group->m_members.size()));
    for (const Part* p : group->m_members)
        stream.WriteReference(p);
}

void Group::ReadUndoRecord(UndoStreamIn& stream, Part* part)
{
    if (!part)
        return;
    if (part->m_group)
        part->m_group->RemoveMember(part);
    uint32_t identity = 0, count = 0;
    // A truncated stream, or a count the stream can't hold at four bytes per reference, ends the
    // read before anything is stored.
    if (!stream.ReadValue(identity) || !stream.ReadValue(count) || !stream.CanHold(count, 4))
        return;
    PendingRecord record;
    for (uint32_t k = 0; k < count; ++k) {
        UndoReference reference = 0;
        if (!stream.ReadDword(reference))
            return;
        UndoPersistItems* registry = part->GetRegistry();
        if (auto* member = dynamic_cast<Part*>(registry ? registry->Find(reference) : nullptr))
            record.expected.emplace(reference, member);
    }
    std::map<uint32_t, PendingRecord>& pending = Pending();
    auto it = pending.find(identity);
    if (it == pending.end()) {
        // The first record read for an identity decides the expected members. Later ones just add
        // the part that read them.
        record.arrived.insert(part->GetUndoReference());
        pending.emplace(identity, std::move(record));
        return;
    }
    PendingRecord found = std::move(it->second);
    pending.erase(it);
    found.arrived.insert(part->GetUndoReference());
    // Equal sizes plus every arrival being expected means the two sets are the same. With members
    // 4, 7 and 9, arrivals of 4 and 7 keep waiting, and 9 completes the group.
    bool complete = found.arrived.size() == found.expected.size();
    for (UndoReference r : found.arrived)
        complete = complete && found.expected.count(r);
    if (!complete) {
        pending.emplace(identity, std::move(found));
        return;
    }
    // The map is sorted by undo reference, so the new group's order follows the references and not
    // the old joining order. This also decides which member draws the box.
    std::vector<Part*> members;
    for (const auto& [reference, member] : found.expected)
        members.push_back(member);
    if (members.size() >= 2)
        Create(members);
}

void Group::ClearPendingRecords()
{
    Pending().clear();
}

size_t Group::CountPendingRecords()
{
    return Pending().size();
}

} // namespace CorvanCore
