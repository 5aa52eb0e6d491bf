#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "../../model/operations/tests/PartOperationsTestSupport.h"
#include "SupportTestSupport.h"
#include "common/progress/MProgress.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "support/AutomaticSupports.h"
#include "support/PlaneProfile.h"
#include "support/SupportStlSet.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "support/walls/HatchGrid.h"

namespace {

constexpr int32_t kMm = 10000;

class AutomaticSupports : public partops::Scene {
protected:
    AutomaticSupports()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
    }
    ~AutomaticSupports() override
    {
        MProgress::SetAbortFlag(false);
        RemoveSupportServices();
    }
    size_t Steps() { return manager.GetUndoList().size(); }
};

// The feet of a surface's walls (teeth leave gaps between the feet of one wall).
struct Walls {
    size_t planes = 0;
    size_t spans = 0;
    // Walls with a foot on the platform.
    size_t onFloor = 0;
    float lowest = 1e30f;
    float minX = 1e30f, maxX = -1e30f;
};

Walls WallsOf(const MSupportSurface& s)
{
    Walls w;
    const float floor = float(s.owner->platformHeight);
    for (const auto& p : s.planes) {
        ++w.planes;
        float foot = 1e30f;
        w.minX = std::min({w.minX, float(p->startX), float(p->startX + p->dirX)});
        w.maxX = std::max({w.maxX, float(p->startX), float(p->startX + p->dirX)});
        for (const ProfileSpan* span : p->profile.Spans()) {
            ++w.spans;
            foot = std::min({foot, span->lower1, span->lower2});
        }
        w.lowest = std::min(w.lowest, foot);
        w.onFloor += foot == floor;
    }
    return w;
}

// A T extruded 10 mm along y: a bar 30 mm wide from 15 to 20 mm high on a stem 10 mm wide
// standing on z = `foot`. Corners in mm, every face outward.
std::unique_ptr<MStlBase> MakeT(int32_t foot)
{
    using P = std::array<int32_t, 2>; // x, z
    const int32_t f = foot;
    const P o[8] = {{-15 * kMm, 15 * kMm}, {-5 * kMm, 15 * kMm}, {-5 * kMm, f},       {5 * kMm, f},
                    {5 * kMm, 15 * kMm},   {15 * kMm, 15 * kMm}, {15 * kMm, 20 * kMm}, {-15 * kMm, 20 * kMm}};
    const int32_t w = 10 * kMm;
    auto mesh = std::make_unique<MStlBase>();
    const auto tri = [&](const P& a, int32_t ya, const P& b, int32_t yb, const P& c, int32_t yc) {
        const int32_t pa[3] = {a[0], ya, a[1]}, pb[3] = {b[0], yb, b[1]}, pc[3] = {c[0], yc, c[1]};
        mesh->AddTriangle(pa, pb, pc);
    };
    // Front (y = 0, counter-clockwise in x-z faces -y) and back reversed.
    const int fronts[6][3] = {{7, 0, 1}, {7, 1, 4}, {7, 4, 5}, {7, 5, 6}, {1, 2, 3}, {1, 3, 4}};
    for (const auto& t : fronts) {
        tri(o[t[0]], 0, o[t[1]], 0, o[t[2]], 0);
        tri(o[t[0]], w, o[t[2]], w, o[t[1]], w);
    }
    for (int i = 0; i < 8; ++i) {
        const P& a = o[i];
        const P& b = o[(i + 1) % 8];
        tri(a, 0, a, w, b, w);
        tri(a, 0, b, w, b, 0);
    }
    mesh->RecalculateNormals(false);
    return mesh;
}

} // namespace

TEST_F(AutomaticSupports, AFloatingCubeGetsOneSurfaceUnderItsBottomWhoseWallsStandOnThePlatform)
{
    // 5 to 15 mm high over the platform at 1 mm.
    CorvanCore::Part* part = Add(supporttest::MakeBox().release(), L"cube");
    const SupportGeneration::AutomaticSupportCount made = SupportGeneration::GenerateSupports({part}, nullptr);
    EXPECT_EQ(made.surfaces, 1);
    EXPECT_FALSE(made.cancelled);
    MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    ASSERT_EQ(support->SurfaceCount(), 1u);
    const MSupportSurface& bottom = *support->Surface(0);
    EXPECT_EQ(bottom.triangles.size(), 2u);
    for (const MStlTriangle* t : bottom.triangles)
        EXPECT_LT(t->normal[2], -0.99f);
    const Walls walls = WallsOf(bottom);
    // One 6 mm hatch line across the 10 mm each way.
    EXPECT_GE(walls.planes, 2u);
    EXPECT_GT(walls.spans, 0u);
    EXPECT_EQ(walls.onFloor, walls.planes);
    EXPECT_EQ(walls.lowest, float(support->platformHeight));
    EXPECT_GE(walls.minX, -5 * kMm);
    EXPECT_LE(walls.maxX, 5 * kMm);
    ASSERT_EQ(Steps(), 1u);

    EXPECT_EQ(made.kept, 0);
    // What has a support already gets no second one: its surface is kept, and counted so.
    const SupportGeneration::AutomaticSupportCount again = SupportGeneration::GenerateSupports({part}, nullptr);
    EXPECT_EQ(again.surfaces, 0);
    EXPECT_EQ(again.kept, 1);
    EXPECT_EQ(SupportGeneration::GetPartSupport(part)->SurfaceCount(), 1u);
    EXPECT_EQ(Steps(), 1u);

    ASSERT_TRUE(manager.Undo());
    const MSupport* after = SupportGeneration::GetPartSupport(part);
    EXPECT_TRUE(after == nullptr || after->SurfaceCount() == 0);
}

TEST_F(AutomaticSupports, APartStandingOnThePlatformNeedsNoneAndACancelLeavesNothing)
{
    // From 1 mm, the platform's height, to 11 mm.
    CorvanCore::Part* standing = Add(supporttest::MakeBox(0, 0, 6).release(), L"standing");
    const SupportGeneration::AutomaticSupportCount none = SupportGeneration::GenerateSupports({standing}, nullptr);
    EXPECT_EQ(none.surfaces, 0);
    EXPECT_EQ(none.kept, 0);
    EXPECT_EQ(SupportGeneration::GetPartSupport(standing), nullptr);
    EXPECT_EQ(Steps(), 0u);

    CorvanCore::Part* floating = Add(supporttest::MakeBox(40, 0, 10).release(), L"floating");
    MProgress::SetAbortFlag(true);
    const SupportGeneration::AutomaticSupportCount made = SupportGeneration::GenerateSupports({floating}, nullptr);
    MProgress::SetAbortFlag(false);
    EXPECT_TRUE(made.cancelled);
    EXPECT_EQ(SupportGeneration::GetPartSupport(floating), nullptr);
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(AutomaticSupports, ATShapeGetsSupportsUnderBothArmsAndNoneUnderItsFoot)
{
    CorvanCore::Part* part = Add(MakeT(MSupport::kDefaultPlatformHeight).release(), L"T");
    EXPECT_EQ(SupportGeneration::GenerateSupports({part}, nullptr).surfaces, 2);
    MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    ASSERT_EQ(support->SurfaceCount(), 2u);
    std::vector<Walls> arms;
    for (size_t i = 0; i < 2; ++i) {
        const MSupportSurface& s = *support->Surface(i);
        EXPECT_EQ(s.box.zmin, 15 * kMm);
        arms.push_back(WallsOf(s));
        EXPECT_GT(arms.back().onFloor, 0u);
        EXPECT_GE(arms.back().lowest, float(support->platformHeight));
    }
    std::sort(arms.begin(), arms.end(), [](const Walls& a, const Walls& b) { return a.minX < b.minX; });
    EXPECT_LE(arms[0].maxX, -5 * kMm);
    EXPECT_GE(arms[1].minX, 5 * kMm);
}

TEST_F(AutomaticSupports, ADownwardTipSteeperThanTheAngleGetsAPointSupport)
{
    // An upside-down pyramid: its tip 5 mm up, its faces 2 mm out over 20 mm rise, far
    // steeper than the selection angle, so only the tip hangs.
    auto mesh = std::make_unique<MStlBase>();
    const int32_t tip[3] = {0, 0, 5 * kMm};
    const int32_t r = 2 * kMm, top = 25 * kMm;
    const int32_t base[4][3] = {{r, r, top}, {-r, r, top}, {-r, -r, top}, {r, -r, top}};
    for (int i = 0; i < 4; ++i)
        mesh->AddTriangle(tip, base[(i + 1) % 4], base[i]);
    mesh->AddTriangle(base[0], base[1], base[2]);
    mesh->AddTriangle(base[0], base[2], base[3]);
    mesh->RecalculateNormals(false);
    CorvanCore::Part* part = Add(mesh.release(), L"tip");
    EXPECT_EQ(SupportGeneration::GenerateSupports({part}, nullptr).surfaces, 1);
    MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    ASSERT_EQ(support->SurfaceCount(), 1u);
    const MSupportSurface& s = *support->Surface(0);
    EXPECT_EQ(s.supportType, SupportGeneration::kGeneratedPointType);
    EXPECT_EQ(s.triangles.size(), 4u);
    const Walls walls = WallsOf(s);
    EXPECT_GT(walls.planes, 0u);
    EXPECT_GT(walls.onFloor, 0u);
}

TEST_F(AutomaticSupports, APartReachingBelowThePlatformRisesToTheDefaultPartHeightInTheSameStep)
{
    MachineLayer::MachineRP machine;
    machine.GetMachineDefinition().GetPlatform().position[2] = 4 * kMm;
    machine.GetMachineDefinition().GetPlatform().defaultPartPosition[2] = 10 * kMm;
    // From 0 to 10 mm: its lower 4 mm inside the platform.
    CorvanCore::Part* part = Add(supporttest::MakeBox(0, 0, 5).release(), L"sunk");
    EXPECT_EQ(SupportGeneration::GenerateSupports({part}, &machine).surfaces, 1);
    EXPECT_EQ(part->GetStl()->GetBoundingBoxMinZ(), 10 * kMm);
    const MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->platformHeight, 4 * kMm);
    ASSERT_EQ(support->SurfaceCount(), 1u);
    EXPECT_EQ(WallsOf(*support->Surface(0)).lowest, float(4 * kMm));
    ASSERT_EQ(Steps(), 1u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(part->GetStl()->GetBoundingBoxMinZ(), 0);
    const MSupport* after = SupportGeneration::GetPartSupport(part);
    EXPECT_TRUE(after == nullptr || after->SurfaceCount() == 0);
}

TEST_F(AutomaticSupports, TheMachinesSupportMethodChoosesWallsConesOrAVolumeBlock)
{
    struct Case {
        int32_t method;
        int32_t type;
    } cases[] = {{MSupportGlobal::NoSupport, SupportGeneration::kGeneratedBlockType},
                 {MSupportGlobal::StereoSupport, SupportGeneration::kGeneratedBlockType},
                 {MSupportGlobal::ConeSupport, SupportGeneration::kGeneratedConeType},
                 {MSupportGlobal::VolumeSupport, SupportGeneration::kGeneratedVolumeType}};
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        MachineLayer::MachineRP machine;
        machine.GetMachineDefinition().GetPlatform().position[2] = 1 * kMm;
        machine.GetMachineDefinition().GetSupport().SupportMethod = c.method;
        // 5 to 15 mm high, each case a part of its own.
        CorvanCore::Part* part = Add(supporttest::MakeBox(x += 40, 0, 10).release(), L"cube");
        ASSERT_EQ(SupportGeneration::GenerateSupports({part}, &machine).surfaces, 1);
        const MSupportSurface& s = *SupportGeneration::GetPartSupport(part)->Surface(0);
        EXPECT_EQ(s.supportType, c.type);
        if (c.type == SupportGeneration::kGeneratedConeType) {
            ASSERT_FALSE(s.meshes.items.empty());
            for (const auto& item : s.meshes.items) {
                MStlBase* cone = item->CurrentMesh();
                ASSERT_NE(cone, nullptr);
                // The foot sinks a little into the platform, the tip into the part.
                EXPECT_GE(cone->GetBoundingBoxMinZ(), 0.5 * kMm);
                EXPECT_LE(cone->GetBoundingBoxMaxZ(), 6 * kMm);
            }
        } else if (c.type == SupportGeneration::kGeneratedVolumeType) {
            ASSERT_NE(s.meshes.volumeItem, nullptr);
            MStlBase* block = s.meshes.volumeItem->CurrentMesh();
            ASSERT_NE(block, nullptr);
            EXPECT_GE(block->GetBoundingBoxMinZ(), 1 * kMm - 1);
            EXPECT_LE(block->GetBoundingBoxMaxZ(), 5 * kMm + 1);
        } else {
            EXPECT_GT(WallsOf(s).onFloor, 0u);
        }
    }
}

TEST_F(AutomaticSupports, WallsUnderAPartStandOnTheOtherPartBelowItNotOnThePlatform)
{
    // A slab 20 mm square from the platform (1 mm) to 11 mm, a cube from 15 to 25 mm over
    // its middle: the walls between them end on the slab's top.
    auto slabMesh = std::make_unique<MStlBase>();
    const double centre[3] = {0.0, 0.0, 6.0};
    CreateBoxPrimitive(slabMesh.get(), centre, MStlPrimitiveBoxOptions(), 20.0, 20.0, 10.0);
    slabMesh->RecalculateNormals(true);
    CorvanCore::Part* slab = Add(slabMesh.release(), L"slab");
    CorvanCore::Part* cube = Add(supporttest::MakeBox(0, 0, 20).release(), L"cube");
    ASSERT_EQ(SupportGeneration::GenerateSupports({cube}, nullptr, {}, {slab, cube}).surfaces, 1);
    EXPECT_EQ(SupportGeneration::GetPartSupport(slab), nullptr);
    const MSupport* support = SupportGeneration::GetPartSupport(cube);
    ASSERT_NE(support, nullptr);
    ASSERT_EQ(support->SurfaceCount(), 1u);
    const Walls walls = WallsOf(*support->Surface(0));
    EXPECT_GE(walls.planes, 2u);
    EXPECT_GT(walls.spans, 0u);
    EXPECT_EQ(walls.onFloor, 0u);
    // The feet sink into the slab a little, as into the part's own faces.
    EXPECT_GT(walls.lowest, float(10 * kMm));
    EXPECT_LE(walls.lowest, float(11 * kMm));
}

TEST_F(AutomaticSupports, AStopAskedWhileOneSurfaceIsBuiltLeavesItsWallsUnbuilt)
{
    CorvanCore::Part* part = Add(supporttest::MakeBox().release(), L"cube");
    ASSERT_EQ(SupportGeneration::GenerateSupports({part}, nullptr).surfaces, 1);
    MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    MSupportSurface& s = *support->Surface(0);
    for (const auto& p : s.planes)
        ReleaseSpans(p->profile);
    int asked = 0;
    MSupport::BuildSurroundings stopping;
    stopping.stop = [&asked] { return ++asked > 0; };
    support->SetBuildSurroundings(&stopping);
    s.Rebuild();
    EXPECT_GT(asked, 0);
    EXPECT_EQ(WallsOf(s).spans, 0u);
    support->SetBuildSurroundings(nullptr);
    s.Rebuild();
    EXPECT_GT(WallsOf(s).spans, 0u);
}

// A flat sheet of n × n squares, two triangles each, 0.1 mm apart.
std::unique_ptr<MStlBase> MakeSheet(int n)
{
    auto mesh = std::make_unique<MStlBase>();
    const int32_t d = kMm / 10;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int32_t a[3] = {i * d, j * d, 0}, b[3] = {(i + 1) * d, j * d, 0};
            const int32_t c[3] = {(i + 1) * d, (j + 1) * d, 0}, e[3] = {i * d, (j + 1) * d, 0};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, e);
        }
    mesh->RecalculateNormals(false);
    return mesh;
}

TEST_F(AutomaticSupports, AStopWhileThePartsObstaclesAreGatheredLeavesThemForTheNextBuildToGatherWhole)
{
    // 80,000 triangles: more than are taken between two asks.
    auto mesh = MakeSheet(200);
    MSupport* support = SupportAttachment::Create(nullptr, mesh.get())->support;
    ASSERT_NE(support, nullptr);
    int asks = 0, stopAt = 0;
    MSupport::BuildSurroundings around;
    // Yes once only: a build must not go on as if the stop had not come.
    around.stop = [&] { return ++asks == stopAt; };
    support->SetBuildSurroundings(&around);
    support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
    const int whole = asks;
    const size_t gathered = support->GetObstacleCache(MSupport::OBSTACLES_PART)->Count();
    ASSERT_EQ(gathered, 80000u);
    // Before it starts, while it takes the triangles, after, and around the tree.
    EXPECT_GE(whole, 4);
    for (stopAt = 1; stopAt <= whole; ++stopAt) {
        SCOPED_TRACE(stopAt);
        support->ClearPartObstacleCache();
        asks = 0;
        support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
        EXPECT_TRUE(support->GetObstacleCache(MSupport::OBSTACLES_PART)->Empty());
        support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
        EXPECT_EQ(support->GetObstacleCache(MSupport::OBSTACLES_PART)->Count(), gathered);
    }
    support->SetBuildSurroundings(nullptr);
}

TEST_F(AutomaticSupports, WhereverAStopComesInAWallBuildNothingAfterItIsFinished)
{
    CorvanCore::Part* part = Add(supporttest::MakeBox().release(), L"cube");
    ASSERT_EQ(SupportGeneration::GenerateSupports({part}, nullptr).surfaces, 1);
    MSupport* support = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(support, nullptr);
    MSupportSurface& s = *support->Surface(0);
    // The thick wall solid is the last thing a wall build makes.
    s.parameters.thickness.ThicknessEnabled = true;
    int asks = 0, stopFrom = 0;
    MSupport::BuildSurroundings around;
    // As the progress window's abort flag: once raised, it stays.
    around.stop = [&] { return stopFrom > 0 && ++asks >= stopFrom; };
    support->SetBuildSurroundings(&around);
    s.Rebuild();
    ASSERT_NE(s.meshes.thicknessItem, nullptr);
    stopFrom = INT32_MAX;
    asks = 0;
    s.Rebuild();
    const int whole = asks;
    ASSERT_GT(whole, 0);
    for (stopFrom = 1; stopFrom <= whole; ++stopFrom) {
        SCOPED_TRACE(stopFrom);
        s.meshes.thicknessItem.reset();
        asks = 0;
        s.Rebuild();
        EXPECT_EQ(s.meshes.thicknessItem, nullptr);
    }
    support->SetBuildSurroundings(nullptr);
    s.Rebuild();
    EXPECT_NE(s.meshes.thicknessItem, nullptr);
}

TEST_F(AutomaticSupports, ACancelIsHeardBeforeTheFirstSurfaceAndWhileItsWallsAreLaidAndLeavesNothing)
{
    MachineLayer::MachineRP machine;
    machine.GetMachineDefinition().GetPlatform().position[2] = 4 * kMm;
    machine.GetMachineDefinition().GetPlatform().defaultPartPosition[2] = 10 * kMm;
    // When the cancel comes: before anything, after the lift, inside the surface.
    enum Moment { kAtOnce, kLifted, kInSurface };
    for (const Moment when : {kAtOnce, kLifted, kInSurface}) {
        SCOPED_TRACE(when);
        // From 0 to 10 mm, into the platform: lifted first, in the step a cancel takes back.
        CorvanCore::Part* part = Add(supporttest::MakeBox(40.0 * int(when), 0, 5).release(), L"sunk");
        size_t wallsWhenCancelled = SIZE_MAX;
        bool cancelled = false;
        const auto ask = [&] {
            const MSupport* support = SupportGeneration::GetPartSupport(part);
            const bool inSurface = support && support->SurfaceCount() > 0;
            const Moment now = inSurface                                   ? kInSurface
                               : part->GetStl()->GetBoundingBoxMinZ() > 0 ? kLifted
                                                                          : kAtOnce;
            if (cancelled || now != when) {
                // The next ask lets the messages through again, however soon it comes.
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                return;
            }
            wallsWhenCancelled = inSurface ? support->Surface(0)->planes.Count() : 0;
            cancelled = true;
            MProgress::SetAbortFlag(true);
        };
        const SupportGeneration::AutomaticSupportCount made =
            SupportGeneration::GenerateSupports({part}, &machine, ask);
        MProgress::SetAbortFlag(false);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(made.cancelled);
        EXPECT_EQ(made.surfaces, 0);
        // Inside the surface it is heard before its first wall, not once it is done.
        EXPECT_EQ(wallsWhenCancelled, 0u);
        EXPECT_EQ(part->GetStl()->GetBoundingBoxMinZ(), 0);
        const MSupport* after = SupportGeneration::GetPartSupport(part);
        EXPECT_TRUE(after == nullptr || after->SurfaceCount() == 0);
        EXPECT_EQ(Steps(), 0u);
    }
}

TEST_F(AutomaticSupports, TheHatchTurnsByItsOrientationAndStandsOnItsShiftedGrid)
{
    const int32_t pitch = 2 * kMm, xShift = pitch / 3, yShift = pitch / 4;
    double x = 0;
    for (const float angle : {0.0f, 30.0f, 90.0f, 135.0f, 400.0f}) {
        SCOPED_TRACE(angle);
        // 10 mm cubes side by side, each 5 to 15 mm over the platform.
        CorvanCore::Part* part = Add(supporttest::MakeBox(x, 0, 10).release(), L"cube");
        MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        ASSERT_NE(support, nullptr);
        SupportBlockParameters& block = support->buildParameters.block;
        block.HatchOrientation = angle;
        block.XHatching = block.YHatching = pitch;
        block.XShift = xShift;
        block.YShift = yShift;
        ASSERT_EQ(SupportGeneration::GenerateSupports({part}, nullptr).surfaces, 1);
        MSupportSurface& s = *support->Surface(0);
        size_t families[2] = {0, 0};
        const double a = double(angle) * std::numbers::pi / 180.0;
        for (const auto& p : s.planes) {
            if (p->type != 3 && p->type != 4)
                continue;
            ++families[p->type - 3];
            // Along (sin a, cos a) for type 3, across it for type 4, either way round.
            const double along = (p->dirX * std::sin(a) + p->dirY * std::cos(a)) / std::hypot(p->dirX, p->dirY);
            EXPECT_NEAR(std::fabs(along), p->type == 3 ? 1.0 : 0.0, 1e-3);
            for (const double px : {double(p->startX), double(p->startX) + p->dirX})
                EXPECT_NEAR(px, x * kMm, 5 * kMm + 1);
        }
        // A 10 mm square holds four or five lines of a 2 mm grid at any angle.
        EXPECT_GE(families[0], 4u);
        EXPECT_GE(families[1], 4u);
        // Read back in the frames the walls' teeth and a later shift update use.
        EXPECT_NEAR(HatchLinePhase(s, 3), xShift, 2);
        EXPECT_NEAR(HatchLinePhase(s, 4), yShift, 2);
        const float before = s.parameters.block.HatchOrientation;
        HatchOrientationFromPlanes(s);
        const float turned = std::fmod(s.parameters.block.HatchOrientation - before + 720.0f, 180.0f);
        EXPECT_LT(std::min(turned, 180.0f - turned), 0.05f);
        x += 20;
    }
}
