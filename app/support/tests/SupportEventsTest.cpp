#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;
using supporttest::Triangles;

class Events : public ::testing::Test {
protected:
    ~Events() override { ShutdownSupports(); }

    // A support with one surface of the down-facing triangles, a border ring over the
    // first one's corners and a plane from (1000, 2000) along x.
    MSupport* Supported(MStlBase& mesh)
    {
        MSupport* s = SupportAttachment::Create(nullptr, &mesh)->support;
        MSupportSurface* surface = s->NewSurface(1);
        surface->triangles = DownFacing(mesh);
        MStlBorderContour* ring = surface->border.AddContour();
        for (MStlPoint* p : surface->triangles.front()->points) {
            MStlBorderPointData d;
            d.point = p;
            ring->AddPoint(d, p->x, p->y);
        }
        surface->borderValid = true;
        auto plane = std::make_unique<SupportPlane>();
        plane->type = 1;
        MakePlaneLine(*plane, 1000, 2000, 3000, 0);
        surface->planes.Append(std::move(plane));
        surface->ComputeBox();
        return s;
    }
};

// Positions of the surface's triangles in the mesh's list order.
std::vector<int> Positions(const MSupportSurface& s, MStlBase& mesh)
{
    const std::vector<MStlTriangle*> all = Triangles(mesh);
    std::vector<int> out;
    for (MStlTriangle* t : s.triangles)
        out.push_back(int(std::find(all.begin(), all.end(), t) - all.begin()));
    return out;
}

std::vector<std::array<int32_t, 3>> BorderPoints(const MSupportSurface& s)
{
    std::vector<std::array<int32_t, 3>> out;
    for (const MStlBorderContour* c = s.border.head; c; c = c->next) {
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            out.push_back(p->data.point ? std::array<int32_t, 3>{p->data.point->x, p->data.point->y, p->data.point->z}
                                        : std::array<int32_t, 3>{-1, -1, -1});
    }
    return out;
}

TEST_F(Events, MovementsMoveThePlanesAndRebuildOnHeightChangesAndScaling)
{
    struct Case {
        const char* what;
        std::function<void(MStlBase&)> move;
        uint32_t rebuilds;
        int32_t startX, startY, dirX;
    };
    const Case cases[] = {
        {"horizontal move", [](MStlBase& m) { m.Translate(100, 200, 0); }, 0, 1100, 2200, 3000},
        {"vertical move", [](MStlBase& m) { m.Translate(0, 0, 300); }, 1, 1000, 2000, 3000},
        {"scaling",
         [](MStlBase& m) {
             const int32_t c[3] = {0, 0, 0};
             m.Scale(2, 2, 2, c);
         },
         1, 2000, 4000, 6000},
        {"mirror about x = 0", [](MStlBase& m) { m.MirrorAxis(0, 0); }, 1, -1000, 2000, -3000},
        {"transformation",
         [](MStlBase& m) {
             MMTransformMatrix t;
             t.SetTranslation(MMPoint3d<double>(500, 0, 700));
             m.Transform(t);
         },
         0, 1500, 2000, 3000},
    };
    for (const Case& c : cases) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        s->boxDirty = false;
        c.move(*mesh);
        EXPECT_EQ(s->GetRebuildCount(), c.rebuilds) << c.what;
        const SupportPlane* p = s->Surface(0)->planes.First();
        EXPECT_EQ(p->startX, c.startX) << c.what;
        EXPECT_EQ(p->startY, c.startY) << c.what;
        EXPECT_EQ(p->dirX, c.dirX) << c.what;
        EXPECT_FLOAT_EQ(p->length, 3000.0f * std::abs(c.dirX) / 3000.0f) << c.what;
        EXPECT_TRUE(s->boxDirty) << c.what;
    }
}

TEST_F(Events, AHorizontalMoveKeepsTheStructureAndMovesTheBox)
{
    auto mesh = MakeBox();
    MSupport* s = Supported(*mesh);
    MSupportSurface* surface = s->Surface(0);
    SetPlaneTop(false, *surface->planes.First(), 90000, 90000);
    const SupportBox before = surface->box;
    mesh->Translate(10, 20, 0);
    EXPECT_EQ(surface->box.xmin, before.xmin + 10);
    EXPECT_EQ(surface->box.ymax, before.ymax + 20);
    EXPECT_EQ(surface->box.zmin, before.zmin);
    EXPECT_FLOAT_EQ(PlaneTop(*surface->planes.First(), 0), 90000);
    mesh->Translate(0, 0, 5);
    EXPECT_FLOAT_EQ(PlaneTop(*surface->planes.First(), 1), 90005);
}

// A surface's volume mesh follows the part's scaling, mirroring and transformation; its
// trimmed mesh is dropped to be cut again. (Scaling and mirroring are the surface's own step
// here: the part's scaling event rebuilds the support afterwards, which replaces the volume
// mesh.)
TEST_F(Events, TheVolumeMeshFollowsScalingAndTransformation)
{
    struct Case {
        const char* what;
        std::function<void(MStlBase&, MSupportSurface&)> move;
        double minX, maxX, minZ;
    };
    const Case cases[] = {
        {"scaling",
         [](MStlBase&, MSupportSurface& surface) {
             const float f[3] = {2, 2, 2};
             const int32_t c[3] = {0, 0, 0};
             surface.Scale(f, c);
         },
         -100000, 100000, 100000},
        {"mirror about x = 10000",
         [](MStlBase&, MSupportSurface& surface) {
             const float f[3] = {-1, 1, 1};
             const int32_t c[3] = {10000, 0, 0};
             surface.Scale(f, c);
         },
         -30000, 70000, 50000},
        {"transformation",
         [](MStlBase& m, MSupportSurface&) {
             MMTransformMatrix t;
             t.SetTranslation(MMPoint3d<double>(500, 0, 700));
             m.Transform(t);
         },
         -49500, 50500, 50700},
    };
    for (const Case& c : cases) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        MSupportSurface* surface = s->Surface(0);
        surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
        surface->meshes.volumeItem->raw = MakeBox();
        surface->meshes.volumeItem->trimmed = MakeBox();
        c.move(*mesh, *surface);
        ASSERT_NE(surface->meshes.volumeItem, nullptr) << c.what;
        SupportStlItem& item = *surface->meshes.volumeItem;
        EXPECT_EQ(item.trimmed, nullptr) << c.what;
        ASSERT_NE(item.raw, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMinX(), c.minX) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMaxX(), c.maxX) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMinZ(), c.minZ) << c.what;
    }
    // The part's scaling rebuilds the support: a plane surface without a gap keeps no volume
    // mesh.
    auto mesh = MakeBox();
    MSupportSurface* surface = Supported(*mesh)->Surface(0);
    surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
    surface->meshes.volumeItem->raw = MakeBox();
    const int32_t centre[3] = {0, 0, 0};
    mesh->Scale(2, 2, 2, centre);
    EXPECT_EQ(surface->meshes.volumeItem, nullptr);
}

TEST_F(Events, ACopiedMeshGetsACopyByIndex)
{
    auto source = MakeBox();
    MSupport* s = Supported(*source);
    s->platformHeight = 2500;
    s->Surface(0)->planes.Append(std::make_unique<SupportPlane>()); // no extent: not copied
    MStlBase target;
    target.CopyFrom(*source);
    MSupport* copy = SupportAttachment::Get(&target)->support;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, s);
    EXPECT_EQ(copy->mesh, &target);
    EXPECT_EQ(copy->platformHeight, 2500);
    EXPECT_FALSE(copy->fromFile);
    ASSERT_EQ(copy->SurfaceCount(), 1u);
    const MSupportSurface& c = *copy->Surface(0);
    EXPECT_EQ(c.supportType, 1);
    EXPECT_EQ(Positions(c, target), Positions(*s->Surface(0), *source));
    for (MStlTriangle* t : c.triangles)
        EXPECT_EQ(t->GetMesh(), &target);
    EXPECT_EQ(BorderPoints(c), BorderPoints(*s->Surface(0)));
    for (const MStlBorderContour* r = c.border.head; r; r = r->next)
        EXPECT_EQ(r->head->data.point->GetMesh(), &target);
    EXPECT_EQ(c.planes.Count(), 1u);
    // The source keeps its own.
    EXPECT_EQ(s->Surface(0)->planes.Count(), 2u);
}

TEST_F(Events, StorageChangesSwitchToIndicesAndBack)
{
    for (MStlStorageState away : {MStlStorageState::Compact, MStlStorageState::OnDisk}) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        const std::vector<int> positions = Positions(*s->Surface(0), *mesh);
        const auto border = BorderPoints(*s->Surface(0));
        mesh->GetHybrid().SetStorageState(away);
        EXPECT_EQ(s->trianglesAsIndices, 1);
        EXPECT_TRUE(s->Surface(0)->triangles.empty());
        EXPECT_EQ(s->Surface(0)->triangleIndices.size(), positions.size());
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        EXPECT_EQ(s->trianglesAsIndices, 0);
        EXPECT_EQ(Positions(*s->Surface(0), *mesh), positions);
        EXPECT_EQ(BorderPoints(*s->Surface(0)), border);
        // The surface's triangles are flagged as such again.
        for (MStlTriangle* t : s->Surface(0)->triangles)
            EXPECT_EQ(t->attributes[1] & STL_TRI_ATTR_BITS, SUPPORT_FLAG_SURFACE | SUPPORT_FLAG_DOWN);
    }
}

} // namespace
