#pragma once
// Parts of a scene bound together: selected, shown and hidden together and marked with one
// box. A group is neither a data item nor registered for undo: its members keep it alive,
// each through a shared pointer, and undo rebuilds it from the records the members write.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {

class IRenderingContext;
class Part;
class UndoStreamIn;
class UndoStreamOut;

class Group : private boost::noncopyable,
              public std::enable_shared_from_this<Group>,
              public ISelectable,
              public IVisible {
public:
    ~Group() override;

    // A new group of the parts, joined in the given order. The members keep it alive.
    static std::shared_ptr<Group> Create(const std::vector<Part*>& parts);
    // Removes every member; the group goes with the last one.
    static void Dissolve(std::shared_ptr<Group> group);

    // A part of another group leaves it first; a part joining a selected group is selected.
    void AddMember(Part* part);
    // When one member would remain it leaves too, so a group never has a single member.
    void RemoveMember(Part* part);
    const std::vector<Part*>& GetMembers() const { return m_members; }
    // Identifies the group in undo records; never given to another group of the process.
    uint32_t GetIdentity() const { return m_identity; }

    // The union of the members' boxes, starting from the empty box.
    void GetBoundingBox(IntegerBox& box, bool exact);
    // Corner marks of the group's box, drawn once per group: only for its first member.
    void DrawBox(IRenderingContext* context, Part* part);

    // Any member selected / visible.
    bool IsSelected() const override;
    bool IsVisible() const override;
    // Spread to every member once; a member forwarding the change back is ignored.
    void SetSelected(bool selected) override;
    void SetVisible(bool visible) override;

    // Identity, member count and the members' undo references (after the part's flag).
    static void WriteUndoRecord(UndoStreamOut& stream, const std::shared_ptr<Group>& group);
    // Reads one member's record; once every member named in it has read its record, a new
    // group of them is made. Until then the parts are ungrouped.
    static void ReadUndoRecord(UndoStreamIn& stream, Part* part);
    // Records whose members never all arrived; a restore drops them when it ends.
    static void ClearPendingRecords();
    static size_t CountPendingRecords();

private:
    Group();
    void Spread(Group*& guard, bool& own, void (Part::*set)(bool), bool value);

    std::vector<Part*> m_members;
    uint32_t m_identity;
};

} // namespace CorvanCore
