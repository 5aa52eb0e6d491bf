#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <memory>

#include "common/progress/MProgress.h"
#include "common/tests/ProgressTestSupport.h"
#include "document/RepairServices.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/parts/PartOperationServices.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "model/operations/commands/OperationShells.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

namespace {

int CountMarked(MStlBase& mesh)
{
    int n = 0;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        n += t->IsMarked() ? 1 : 0;
    return n;
}

} // namespace

TEST(RepairServices, OverlapDetectionMarksDoubleSurfacesEveryTime)
{
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    DocumentRepair::InstallRepairServices(&profile);
    auto& services = CorvanCore::GetPartOperationServices();
    ASSERT_TRUE(services.detectDoubleSurfaces);
    MStlBase mesh;
    // Two coincident triangles facing each other, and one apart.
    mesh.AddTriangle(0, 0, 0, 10000, 0, 0, 0, 10000, 0);
    mesh.AddTriangle(0, 0, 0, 0, 10000, 0, 10000, 0, 0);
    mesh.AddTriangle(0, 0, 90000, 10000, 0, 90000, 0, 10000, 90000);
    services.detectDoubleSurfaces(&mesh);
    EXPECT_EQ(CountMarked(mesh), 2);
    // Asked again after the marks went, it marks them again.
    mesh.UnmarkAllTriangles();
    services.detectDoubleSurfaces(&mesh);
    EXPECT_EQ(CountMarked(mesh), 2);
    DocumentRepair::RemoveRepairServices();
    EXPECT_FALSE(services.detectDoubleSurfaces);
}

namespace {

// A box without its lid (side s, faces outward): the rim is one hole.
MStlBase* OpenBox(int32_t s)
{
    auto* mesh = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                          {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return mesh;
}

// Takes the cell size it is given and fills nothing.
struct IdleGridFiller : MGridHoleFiller {
    static inline int32_t cells = 0;
    bool Run() override { return true; }
    void SetCellSize(int32_t x, int32_t) override { cells = x; }
    void SetFillMode(int32_t) override {}
    void SetTangent(bool) override {}
};

} // namespace

TEST(RepairServices, FillHoleClosesThePickedContourWithTheFillerOfItsFillType)
{
    RegisterModellingServices(true);
    GetHoleFillerCreators().gridFiller = [] { return std::make_unique<IdleGridFiller>(); };
    DocumentRepair::InstallHoleFilling(true);
    const auto& fill = GetOperationShellServices().fillHole;
    ASSERT_TRUE(fill);
    CorvanCore::Part part(OpenBox(20000));
    MStlBase* mesh = part.GetStl();
    MStlSurfaceBorderContour* rim = mesh->GetSurfaceBorder(true).GetFirst();
    ASSERT_NE(rim, nullptr);

    // The grid filler takes the grid size but adds nothing.
    EXPECT_FALSE(fill(&part, rim, HoleFillSettings{HoleFillSettings::FreeForm, 700}));
    EXPECT_EQ(IdleGridFiller::cells, 700);
    EXPECT_FALSE(fill(&part, rim, HoleFillSettings{7, 0}));
    EXPECT_FALSE(fill(nullptr, rim, HoleFillSettings{}));
    EXPECT_EQ(mesh->CountTriangles(), 10u);

    EXPECT_TRUE(fill(&part, rim, HoleFillSettings{}));
    EXPECT_EQ(mesh->CountTriangles(), 12u);
    EXPECT_EQ(mesh->GetSurfaceBorder(true).GetCount(), 0);
    // The lid faces out like the walls.
    int up = 0;
    mesh->ForEachTriangle([&](MStlTriangle* t) { up += t->normal[2] > 0.99f ? 1 : 0; });
    EXPECT_EQ(up, 2);

    // The ruled filler's plain run (no ruling is given) closes a lid on its plane too.
    CorvanCore::Part ruled(OpenBox(20000));
    EXPECT_TRUE(fill(&ruled, ruled.GetStl()->GetSurfaceBorder(true).GetFirst(), HoleFillSettings{HoleFillSettings::Ruled, 0}));
    EXPECT_EQ(ruled.GetStl()->CountTriangles(), 12u);
    EXPECT_EQ(ruled.GetStl()->GetSurfaceBorder(true).GetCount(), 0);

    RegisterModellingServices(false);
    GetHoleFillerCreators().gridFiller = nullptr;
    CorvanCore::Part other(OpenBox(10000));
    MStlSurfaceBorderContour* hole = other.GetStl()->GetSurfaceBorder(true).GetFirst();
    EXPECT_FALSE(fill(&other, hole, HoleFillSettings{})) << "no planar filler";
    DocumentRepair::InstallHoleFilling(false);
    EXPECT_FALSE(GetOperationShellServices().fillHole);
}

namespace {

// A closed box of side s from the origin, faces outward.
MStlBase* ClosedBox(int32_t s)
{
    MStlBase* mesh = OpenBox(s);
    const int32_t a[3] = {0, 0, s}, b[3] = {s, 0, s}, c[3] = {s, s, s}, d[3] = {0, s, s};
    mesh->AddTriangle(a, b, c);
    mesh->AddTriangle(a, c, d);
    return mesh;
}

} // namespace

TEST(RepairServices, OffsetMovesWholePartsAlongTheirNormals)
{
    DocumentRepair::InstallPartOffset(true);
    const auto& offset = GetOperationShellServices().offset;
    ASSERT_TRUE(offset);
    struct Case {
        int32_t direction, thickness, local;
        bool done;
        double low, high; // the mesh's x range after
        uint32_t triangles;
    };
    // Outward, inward, a shell, and a local offset of a part without marks.
    const Case cases[] = {
        {1, 0, 0, true, -1000, 21000, 12},
        {0, 0, 0, true, 1000, 19000, 12},
        {1, 1, 0, true, -1000, 21000, 24},
        {1, 0, 1, false, 0, 20000, 12},
    };
    for (const Case& c : cases) {
        CorvanCore::Part part(ClosedBox(20000));
        OperationOffsetPartParameters p;
        p.offsetX = 1000;
        p.directionOutside = c.direction;
        p.createThickness = c.thickness;
        p.local = c.local;
        EXPECT_EQ(offset(p, {&part}), c.done) << c.direction << c.thickness << c.local;
        MStlBase* mesh = part.GetStl();
        EXPECT_EQ(mesh->CountTriangles(), c.triangles);
        // Box corners move at most 1.8 times the distance along their mean normal: the
        // faces themselves by the distance.
        EXPECT_NEAR(mesh->GetBoundingBoxMinX(), c.low, 1.0);
        EXPECT_NEAR(mesh->GetBoundingBoxMaxX(), c.high, 1.0);
    }
    CorvanCore::Part part(ClosedBox(20000));
    EXPECT_FALSE(offset(OperationOffsetPartParameters{}, {&part})) << "no distance";
    DocumentRepair::InstallPartOffset(false);
    EXPECT_FALSE(GetOperationShellServices().offset);
}

TEST(RepairServices, ACancelWhileOneLargePartIsOffsetIsHeardWithinIt)
{
    DocumentRepair::InstallPartOffset(true);
    // 5000 triangles in a 50 x 50 plate: the pass reports at its start and after 4096 of
    // them; a Cancel clicked at the second report ends it there.
    auto* plate = new MStlBase();
    fixtures::AddGrid(*plate, 50, 1000);
    plate->Update(0xffff);
    CorvanCore::Part part(plate);
    for (const int32_t thickness : {0, 1}) {
        progress_test::CancelAtReport sink(2);
        OperationOffsetPartParameters p;
        p.offsetX = 500;
        p.directionOutside = 1;
        p.createThickness = thickness;
        EXPECT_FALSE(GetOperationShellServices().offset(p, {&part})) << thickness;
        MProgress::ResetAbortFlag();
        EXPECT_EQ(sink.reports, 2) << thickness;
        EXPECT_EQ(part.GetStl()->CountTriangles(), 5000u) << thickness;
        EXPECT_EQ(part.GetStl()->GetBoundingBoxMaxZ(), 0) << thickness;
    }
    DocumentRepair::InstallPartOffset(false);
}

TEST(RepairServices, AnInwardOffsetOfTheLowestDistanceIsRefused)
{
    DocumentRepair::InstallPartOffset(true);
    CorvanCore::Part part(ClosedBox(20000));
    OperationOffsetPartParameters p;
    p.offsetX = INT32_MIN;
    p.directionOutside = 0;
    EXPECT_FALSE(GetOperationShellServices().offset(p, {&part}));
    EXPECT_EQ(part.GetStl()->GetBoundingBoxMaxX(), 20000.0);
    DocumentRepair::InstallPartOffset(false);
}

TEST(RepairServices, SelfClearanceHookMarksFacingRegions)
{
    auto& hook = CorvanCore::GetPartOperationServices().markSelfClearance;
    DocumentRepair::InstallSelfClearance(true);
    ASSERT_TRUE(hook);
    // Two blocks of one mesh 50 units apart: the facing faces are within 100 of each other.
    MStlBase mesh;
    fixtures::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    fixtures::AddBox(mesh, 10050, 0, 0, 20050, 10000, 10000);
    EXPECT_TRUE(hook(&mesh, nullptr, 100.0));
    EXPECT_EQ(CountMarked(mesh), 4);
    DocumentRepair::InstallSelfClearance(false);
    EXPECT_FALSE(hook);
}

namespace {

// The box's triangles whose normal points along +z (its top).
void MarkTop(CorvanCore::Part& part)
{
    part.GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] > 0.99f)
            part.GetMarking()->Mark(t);
    });
}

} // namespace

TEST(RepairServices, ExtrusionLiftsTheMarkedTrianglesAndKeepsTheMeshClosed)
{
    DocumentRepair::InstallPartExtrusion(true);
    const auto& extrude = GetOperationShellServices().extrude;
    ASSERT_TRUE(extrude);
    struct Case {
        float offset;
        float direction[3];
        int32_t connection;
        bool marked, done;
        double top; // the box's top after, internal units
    };
    const Case cases[] = {
        {5, {0, 0, 1}, 2, true, true, 250000},
        {5, {0, 0, 3}, 1, true, true, 250000},  // the direction's length does not count
        {5, {0, 0, 1}, 0, true, true, 250000},  // no walls: the sides stretch
        {-5, {0, 0, -1}, 2, true, true, 250000}, // a negative offset goes the other way
        {5, {0, 0, 1}, 2, false, false, 200000},
        {0, {0, 0, 1}, 2, true, false, 200000},
        {5, {0, 0, 0}, 2, true, false, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.direction[2] << " " << c.connection << c.marked);
        CorvanCore::Part part(ClosedBox(200000));
        if (c.marked)
            MarkTop(part);
        OperationExtrudeParameters p;
        p.offset = c.offset;
        std::copy(c.direction, c.direction + 3, p.direction);
        p.dialogChoice2 = c.connection;
        EXPECT_EQ(extrude(p, {&part}), c.done);
        MStlBase* mesh = part.GetStl();
        EXPECT_NEAR(mesh->GetBoundingBoxMaxZ(), c.top, 1.0);
        EXPECT_EQ(mesh->GetBoundingBoxMinZ(), 0.0);
        EXPECT_EQ(mesh->GetSurfaceBorder(true).GetCount(), 0) << "closed";
    }
    // Only one of two parts needs marks.
    CorvanCore::Part plain(ClosedBox(200000)), marked(ClosedBox(200000));
    MarkTop(marked);
    OperationExtrudeParameters p;
    p.offset = 2;
    p.direction[2] = 1;
    EXPECT_TRUE(extrude(p, {&plain, &marked}));
    EXPECT_EQ(plain.GetStl()->GetBoundingBoxMaxZ(), 200000.0);
    EXPECT_NEAR(marked.GetStl()->GetBoundingBoxMaxZ(), 220000.0, 1.0);
    DocumentRepair::InstallPartExtrusion(false);
    EXPECT_FALSE(GetOperationShellServices().extrude);
}

TEST(RepairServices, ALocalOffsetMovesOnlyThePointsOfTheMarkedTriangles)
{
    DocumentRepair::InstallPartOffset(true);
    const auto& offset = GetOperationShellServices().offset;
    for (int32_t outside : {1, 0}) {
        SCOPED_TRACE(outside);
        CorvanCore::Part part(ClosedBox(20000));
        MarkTop(part);
        OperationOffsetPartParameters p;
        p.local = 1;
        p.offsetX = 1000;
        p.directionOutside = outside;
        ASSERT_TRUE(offset(p, {&part}));
        MStlBase* mesh = part.GetStl();
        // The bottom stays; the top went straight up or down along the marked region's
        // normal, the sides stretching after it.
        EXPECT_EQ(mesh->GetBoundingBoxMinZ(), 0.0);
        EXPECT_EQ(mesh->GetBoundingBoxMaxZ(), outside == 1 ? 21000.0 : 19000.0);
        EXPECT_EQ(mesh->GetBoundingBoxMinX(), 0.0);
        EXPECT_EQ(mesh->GetBoundingBoxMaxX(), 20000.0);
        int bottom = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* q : t->points)
                bottom += q->z == 0 ? 1 : 0;
        });
        EXPECT_EQ(bottom, 18) << "every corner of the bottom stays";
        EXPECT_EQ(mesh->CountTriangles(), 12u);
        EXPECT_EQ(mesh->GetSurfaceBorder(true).GetCount(), 0);
    }
    // Without marks a local offset changes nothing.
    CorvanCore::Part part(ClosedBox(20000));
    OperationOffsetPartParameters p;
    p.local = 1;
    p.offsetX = 1000;
    EXPECT_FALSE(offset(p, {&part}));
    EXPECT_EQ(part.GetStl()->GetBoundingBoxMaxZ(), 20000.0);
    DocumentRepair::InstallPartOffset(false);
}
