#pragma once
// How the closed groups of a mesh's shells lie in each other: which groups cross (their
// surfaces cut or touch), and which bound a cavity. A group bounds a cavity when it lies
// wholly inside an odd number of the other closed groups. Lying wholly inside needs a group
// it does not cross: of a group that another one cuts, one point may lie inside that body
// and the next outside, so a body pushed into another is never read as its cavity, while a
// cavity that a body reaches into stays a cavity of the group around both.
//
// Each group has its own box tree; a tree over the groups' boxes finds the groups that may
// cross and the groups a ray passes, so the work grows with the triangles near other groups
// and with the groups a ray meets, not with the square of the group count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct MStlTriangle;
template <class T>
class BoxTree;

class ClosedGroupNesting {
public:
    // `triangles` holds the groups' triangles group after group: group g has those from
    // begins[g] to begins[g + 1]. The triangles must not change while the object is used.
    ClosedGroupNesting(MStlTriangle* const* triangles, const std::vector<size_t>& begins);
    ~ClosedGroupNesting();
    ClosedGroupNesting(const ClosedGroupNesting&) = delete;
    ClosedGroupNesting& operator=(const ClosedGroupNesting&) = delete;

    uint32_t GetGroupCount() const { return uint32_t(m_cavity.size()); }
    bool Crosses(uint32_t g, uint32_t h) const;
    // Whether the group crosses any other.
    bool CrossesAny(uint32_t g) const { return m_crossesAny[g] != 0; }
    bool IsCavity(uint32_t g) const { return m_cavity[g] != 0; }
    // The crossing pairs, the smaller group first, in ascending order.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetCrossingPairs() const { return m_crossing; }

private:
    struct Group;
    class GroupTree;
    void FindCrossings(const std::vector<std::pair<uint32_t, uint32_t>>& candidates);
    void FindCavities(const GroupTree& groups);

    std::vector<Group> m_groups;
    std::vector<std::pair<uint32_t, uint32_t>> m_crossing;
    std::vector<uint8_t> m_crossesAny;
    std::vector<uint8_t> m_cavity;
};

// Whether the ray from (px, py, pz) along +X crosses the triangle. Points on a shared edge
// count for exactly one of the two triangles (the edge's direction, taken in the
// triangle's winding, decides), so a ray through a closed surface crosses it an even
// number of times.
bool RayCrossesAlongX(const MStlTriangle* t, double px, double py, double pz);
