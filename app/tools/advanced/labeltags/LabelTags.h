#pragma once
// Label tags: small bodies the user puts on parts with the mouse, each standing on a
// connector along the surface normal, optionally narrowed to a breakpoint near the part so
// that it snaps off cleanly after printing. A tag is a data item of the active data set
// owned by one part, its mesh in that part's own coordinates; Apply merges every tag into
// its part as one undo step, anything else that ends the tool drops the tags.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/database/DataSet.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

namespace LabelTags {

using Point = MMPoint3d<double>;

// What the dialog hands to the mouse mode; lengths in the user unit.
struct LabelTagsData {
    int32_t pickMode = 0; // 0 place tags, 1 delete tags
    bool collisionDetection = true;
    Point pickPoint, pickNormal; // world coordinates of the last placing pick
    double connectorLength = 20, connectorThickness = 1, breakpointTipDiameter = 0.4, breakpointOffset = 1;
    std::wstring shapeFile;
    bool rotate = false, rotateLockZ = false, rotateLock90 = false, breakpoint = true;
    CorvanCore::Part* pickedPart = nullptr;
};

// The shape of one tag in internal units.
struct TagGeometry {
    double length = 200000, thickness = 10000, tipDiameter = 4000, offset = 10000;
    bool breakpoint = true, rotate = false, lockZ = false, lock90 = false;
};
TagGeometry GeometryOf(const LabelTagsData& data);

// The closed tag in the frame of `point` and unit `normal` (the part's coordinates): the
// connector from just inside the surface out along the normal, the shape (when given) on
// its far end. False for a tag of no size or no direction.
bool BuildTagMesh(const TagGeometry& geometry, const MStlBase* shape, const Point& point, const Point& normal,
                  MStlBase& tag);

// The first part's mesh of a part file; null when the file cannot be read or holds none.
std::unique_ptr<MStlBase> ReadShapeMesh(const std::wstring& path);

class LabelTagsItem : public CorvanCore::IDataItem {
public:
    // `anchor` is the picked surface point in world coordinates.
    LabelTagsItem(CorvanCore::Part& owner, std::unique_ptr<MStlBase> mesh, const Point& anchor);
    ~LabelTagsItem() override;
    std::wstring GetDescription() const override { return L"Label tag"; }
    // Tool state until Apply makes it part of the model: undo neither keeps nor restores it.
    bool IsExcludedFromUndo() const override { return true; }
    // The owner while it is still a live part of the model.
    CorvanCore::Part* GetOwner() const;
    MStlBase& GetMesh() const { return *m_mesh; }
    const Point& GetAnchor() const { return m_anchor; }

private:
    int64_t m_owner;
    std::unique_ptr<MStlBase> m_mesh;
    Point m_anchor;
};

// Whether the mesh has a defect (open or badly joined edges) that keeps tags off it.
bool HasTopologyDefect(MStlBase& mesh);
// A tag built from the data at its pick on its picked part, added to the part's data set
// (or the active one); null when it cannot be built or, with collision detection on, when
// it would touch or reach into another part (`collided` then tells so).
LabelTagsItem* PlaceTag(const LabelTagsData& data, bool* collided = nullptr);

std::vector<LabelTagsItem*> TagsOfPart(const CorvanCore::DataSet* set, const CorvanCore::Part* part);
// Each part that owns a tag of the data set once, in the order of its first tag.
std::vector<CorvanCore::Part*> PartsWithTags(const CorvanCore::DataSet* set);
bool HasTags(const CorvanCore::DataSet* set);
void RemoveTag(LabelTagsItem* tag);
void RemoveAllTags(CorvanCore::DataSet* set);

constexpr int32_t kApplyKind = 1064, kHistoryEvent = 38;
// Every tag of the data set merged into its part (united by the exact boolean, or its
// triangles added) as one undo step of kind 1064 with one history event per part; the tags
// leave the data set. False, with the parts as they were, when a union fails; an empty
// data set records the step and changes nothing.
bool ApplyTags(CorvanCore::DataSet* set, bool unite, const std::wstring& description);

} // namespace LabelTags
