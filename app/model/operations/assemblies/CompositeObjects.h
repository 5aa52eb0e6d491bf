#pragma once
// A part selection seen as units that tools move, turn, copy and place as one: each group of
// grouped parts is one unit, each part without a group another. Units are built afresh for
// every tool run: a group unit holds its group weakly and goes stale when the group is
// dissolved (then it has no parts, no box and moves nothing).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {

class DataSet;
class Group;
class Part;

class ICompositeObject : public ISelectable {
public:
    ~ICompositeObject() override = default;
    bool IsSelected() const override = 0;
    void SetSelected(bool selected) override = 0;
    // Starts from the empty box; `exact` asks the members' exact boxes.
    virtual void GetBoundingBox(IntegerBox& box, bool exact) const = 0;
    // Internal units.
    virtual void Translate(int32_t dx, int32_t dy, int32_t dz) = 0;
    // Copies sharing the members' meshes / with meshes of their own, in no data set yet; a
    // group's copies form a new group.
    virtual std::shared_ptr<ICompositeObject> CreateVirtualCopy() const = 0;
    virtual std::shared_ptr<ICompositeObject> CreateCopy() const = 0;
    virtual std::wstring GetName() const = 0;
    // Appends the unit's parts (a group's members in member order); returns how many.
    virtual size_t AppendParts(std::vector<Part*>& parts) const = 0;
    virtual bool IsInDataSet() const = 0;
    // Registered for undo like any move between data sets.
    virtual void MoveToDataSet(DataSet* set) = 0;
};

using CompositeObjects = std::vector<std::shared_ptr<ICompositeObject>>;

class CompositeObjectGroup : public ICompositeObject {
public:
    explicit CompositeObjectGroup(const std::shared_ptr<Group>& group) : m_group(group) {}
    bool IsSelected() const override;
    void SetSelected(bool selected) override;
    void GetBoundingBox(IntegerBox& box, bool exact) const override;
    void Translate(int32_t dx, int32_t dy, int32_t dz) override;
    std::shared_ptr<ICompositeObject> CreateVirtualCopy() const override;
    std::shared_ptr<ICompositeObject> CreateCopy() const override;
    std::wstring GetName() const override { return L"Group"; }
    size_t AppendParts(std::vector<Part*>& parts) const override;
    bool IsInDataSet() const override;
    void MoveToDataSet(DataSet* set) override;
    std::shared_ptr<Group> GetGroup() const { return m_group.lock(); }

private:
    std::shared_ptr<ICompositeObject> Copy(bool virtualCopies) const;
    std::weak_ptr<Group> m_group;
};

class CompositeObjectPart : public ICompositeObject {
public:
    explicit CompositeObjectPart(Part* part) : m_part(part) {}
    bool IsSelected() const override;
    void SetSelected(bool selected) override;
    void GetBoundingBox(IntegerBox& box, bool exact) const override;
    void Translate(int32_t dx, int32_t dy, int32_t dz) override;
    std::shared_ptr<ICompositeObject> CreateVirtualCopy() const override;
    std::shared_ptr<ICompositeObject> CreateCopy() const override;
    std::wstring GetName() const override;
    size_t AppendParts(std::vector<Part*>& parts) const override;
    bool IsInDataSet() const override;
    void MoveToDataSet(DataSet* set) override;
    Part* GetPart() const { return m_part; }

private:
    Part* m_part;
};

// One group unit per group (in the order of its first member in the input), then one part
// unit per part without a group, in input order. Linear in the number of parts.
void BuildCompositeObjects(const std::vector<Part*>& parts, CompositeObjects& out);

} // namespace CorvanCore
