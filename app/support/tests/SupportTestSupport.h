#pragma once
// A small closed part for the support tests: a 10 mm box standing 5 mm above the origin,
// two triangles per face, and its down-facing triangles; and an open strip of a given
// cross-section whose first segment is a ceiling, for the wall tests; and the full check of
// a solid result.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/SupportStlSet.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "support/surface/SupportGrowBorder.h"

namespace supporttest {

inline std::unique_ptr<MStlBase> MakeBox(double cx = 0.0, double cy = 0.0, double cz = 10.0)
{
    auto mesh = std::make_unique<MStlBase>();
    const double centre[3] = {cx, cy, cz};
    CreateBoxPrimitive(mesh.get(), centre, MStlPrimitiveBoxOptions(), 10.0, 10.0, 10.0);
    mesh->RecalculateNormals(true);
    return mesh;
}

inline std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
    return out;
}

// Every directed edge used once, and its reverse once; an empty mesh is not closed.
inline bool IsClosed(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> used;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++used[{t->points[k], t->points[(k + 1) % 3]}];
    });
    for (const auto& [e, n] : used) {
        const auto back = used.find({e.second, e.first});
        if (n != 1 || back == used.end() || back->second != 1)
            return false;
    }
    return !used.empty();
}

// A solid result: closed, no zero-area, duplicate or crossing triangles, no edge of more
// than two, outward and enclosing six times the volume given.
inline void ExpectSolid(MStlBase& mesh, __int128 sixVolume)
{
    const solid_test::Shape s = solid_test::Measure(mesh);
    EXPECT_GT(s.triangles, 0u);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.zeroArea, 0u);
    EXPECT_EQ(s.duplicates, 0u);
    EXPECT_EQ(s.nonManifold, 0u);
    EXPECT_EQ(solid_test::CountCrossing(mesh), 0);
    EXPECT_TRUE(s.sixVolume == sixVolume) << "six times the volume " << double(s.sixVolume) << ", not "
                                          << double(sixVolume);
}

inline std::vector<MStlTriangle*> DownFacing(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] < 0)
            out.push_back(t);
    });
    return out;
}

// A strip along y over [0, W], its cross-section the profile (x, z) extruded; the first
// segment is the support surface (a ceiling facing down).
struct Strip {
    explicit Strip(const std::vector<std::pair<int32_t, int32_t>>& profile) : mesh(std::make_unique<MStlBase>())
    {
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            const auto [x0, z0] = profile[i];
            const auto [x1, z1] = profile[i + 1];
            const int32_t A[3] = {x0, 0, z0}, B[3] = {x1, 0, z1}, C[3] = {x1, W, z1}, D[3] = {x0, W, z0};
            MStlTriangle* t0 = mesh->AddTriangle(A, C, B);
            MStlTriangle* t1 = mesh->AddTriangle(A, D, C);
            if (i == 0)
                surface = {t0, t1};
        }
        mesh->RecalculateNormals(false);
        for (MStlTriangle* t : surface)
            t->attributes[1] |= SUPPORT_FLAG_SURFACE;
        const auto find = [&](int32_t x, int32_t y, int32_t z) {
            MStlPoint* found = nullptr;
            mesh->ForEachTriangle([&](MStlTriangle* t) {
                for (MStlPoint* p : t->points)
                    if (p->x == x && p->y == y && p->z == z)
                        found = p;
            });
            return found;
        };
        const auto [xe, ze] = profile[1];
        edge.start = find(xe, W, ze);
        edge.end = find(xe, 0, ze);
    }
    static constexpr int32_t W = 20000;
    std::unique_ptr<MStlBase> mesh;
    std::vector<MStlTriangle*> surface;
    WallEdge edge;
};

// A straight plane of the type appended to the surface.
inline SupportPlane* AddPlane(MSupportSurface& surface, uint8_t type, int32_t x, int32_t y, int32_t dx, int32_t dy,
                              uint16_t flags = 0)
{
    auto p = std::make_unique<SupportPlane>();
    MakePlaneLine(*p, x, y, dx, dy);
    p->type = type;
    p->flags = flags;
    return surface.planes.Append(std::move(p));
}

// Tree support types 0 to 3 over the item's raw mesh: a graph edge along each of the
// mesh's first triangles' edges, and every point.
inline void GiveTreeTypes(SupportStlItem& item)
{
    item.tree = std::make_unique<TreeSupportInfo>(item.raw.get());
    TreeSupportInfo& info = *item.tree;
    int n = 0;
    item.raw->ForEachTriangle([&](MStlTriangle* t) {
        if (n++ < 3)
            info.graph->GetEdges().AddEdge(t->points[0], t->points[1]);
    });
    uint8_t k = 0;
    info.ForEachBranch([&](MStlGraphEdge& e) { info.SetBranchType(e, uint8_t(k++ % 4)); });
    info.ForEachNode([&](MStlPoint& p) { info.SetNodeType(p, uint8_t(k++ % 4)); });
}

// The branch types, then the node types, in the information's order.
inline std::vector<int> TreeTypes(const SupportStlItem& item)
{
    std::vector<int> out;
    if (!item.tree)
        return out;
    const TreeSupportInfo& info = *item.tree;
    info.ForEachBranch([&](MStlGraphEdge& e) { out.push_back(info.BranchType(e)); });
    out.push_back(-1);
    info.ForEachNode([&](MStlPoint& p) { out.push_back(info.NodeType(p)); });
    return out;
}

} // namespace supporttest
