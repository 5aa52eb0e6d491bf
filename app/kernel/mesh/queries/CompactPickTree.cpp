/*
 * Builds box trees over a mesh's compact records and answers which of them lie near a line. Both
 * trees hold addresses of record numbers, and the records themselves are read while the boxes are
 * computed. A query gathers candidates by box alone, so the exact test against a triangle or point
 * is left to the caller. GetCompactPickTree is the way in: it takes the tree cached on the mesh,
 * rebuilds it when it is out of date, and hands out shared ownership.
 */
#include "kernel/mesh/queries/CompactPickTree.h"

#include <algorithm>
#include <numeric>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/LineBoxWalk.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace MeshQueries {

namespace {

constexpr unsigned kLeafSize = 16;

} // namespace

CompactPickTree::CompactPickTree(const MStlCompact& compact)
    : m_triangleCount(compact.GetTriangleCount()), m_pointCount(compact.GetPointCount())
{
    // One array serves both trees. With 5 triangles and 3 points it holds 0 to 4: the triangle
    // tree takes all five addresses, the point tree the first three. It must not be resized once
    // the trees exist, or their items would dangle.
    m_numbers.resize(std::max(m_triangleCount, m_pointCount));
    std::iota(m_numbers.begin(), m_numbers.end(), 0u);
    const uint32_t* numbers = m_numbers.data();
    m_triangles = std::make_unique<Tree>(
        NumberAddresses{numbers}, NumberAddresses{numbers + m_triangleCount},
        [&compact](const uint32_t* n) {
            const MStlCompactTriangle& t = compact.GetTriangle(*n);
            BoxTreeCore::Box box;
            for (uint32_t corner : t.corners) {
                const MStlCompactPoint& p = compact.GetPoint(corner);
                const int32_t xyz[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a) {
                    // Lows sit at even places and highs at odd ones. Folding the corners in this
                    // way relies on a default box that starts inverted, lows above highs.
                    box.v[2 * a] = std::min(box.v[2 * a], xyz[a]);
                    box.v[2 * a + 1] = std::max(box.v[2 * a + 1], xyz[a]);
                }
            }
            return box;
        },
        true, true, kLeafSize);
    m_points = std::make_unique<Tree>(
        NumberAddresses{numbers}, NumberAddresses{numbers + m_pointCount},
        [&compact](const uint32_t* n) {
            const MStlCompactPoint& p = compact.GetPoint(*n);
            BoxTreeCore::Box box;
            // A point's box has no extent, so the query margin alone gives the line something to
            // meet.
            box.v[0] = box.v[1] = p.x;
            box.v[2] = box.v[3] = p.y;
            box.v[4] = box.v[5] = p.z;
            return box;
        },
        true, true, kLeafSize);
}

void CompactPickTree::Collect(const Tree& tree, const double origin[3], const double direction[3], double margin,
                              std::vector<uint32_t>& out)
{
    out.clear();
    VisitNearLine(tree, origin, direction, margin, [&out](const uint32_t* number) { out.push_back(*number); });
    // The walk yields numbers in tree order; 9, 2, 5 becomes 2, 5, 9 here.
    std::sort(out.begin(), out.end());
}

void CompactPickTree::CollectTrianglesNearLine(const double origin[3], const double direction[3], double margin,
                                               std::vector<uint32_t>& out) const
{
    Collect(*m_triangles, origin, direction, margin, out);
}

void CompactPickTree::CollectPointsNearLine(const double origin[3], const double direction[3], double margin,
                                            std::vector<uint32_t>& out) const
{
    Collect(*m_points, origin, direction, margin, out);
}

size_t CompactPickTree::GetMemoryUsage() const
{
    const auto treeBytes = [](const Tree& t) {
        return t.GetItemCount() * (sizeof(void*) + (t.CachesBoxes() ? sizeof(BoxTreeCore::Box) : 0)) +
               t.GetNodeCount() * sizeof(BoxTreeCore::Node);
    };
    return m_numbers.capacity() * sizeof(uint32_t) + treeBytes(*m_triangles) + treeBytes(*m_points);
}

CompactPickTreeProperty::CompactPickTreeProperty(MStlBase* mesh) : IStlDependency(mesh)
{
    slot.AddSlot(&mesh->GetTracker(TrackGeometry), L"CompactPickTree");
    slot.AddSlot(&mesh->GetTracker(TrackPoints), L"CompactPickTree");
}

std::shared_ptr<const CompactPickTree> GetCompactPickTree(MStlBase* mesh)
{
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Compact)
        return nullptr;
    const MStlCompact& compact = mesh->GetHybrid().GetCompact();
    // Points without triangles still get a lookup, whose triangle tree is then empty.
    if (compact.GetPointCount() == 0)
        return nullptr;
    CompactPickTreeProperty* property = MStlDependency<CompactPickTreeProperty>::GetOrCreate(mesh)->data;
    // The counts too: a record appended without a tracker's word still makes the tree old.
    if (!property->slot.CheckEntriesUpToDate() || !property->tree ||
        property->tree->CountTriangles() != compact.GetTriangleCount() ||
        property->tree->CountPoints() != compact.GetPointCount()) {
        // Replacing the pointer leaves the old tree alive for callers that still hold it. The
        // slots are validated after the build, so if building throws they are not marked current.
        property->tree = std::make_shared<CompactPickTree>(compact);
        property->slot.ValidateAll();
    }
    return property->tree;
}

} // namespace MeshQueries
