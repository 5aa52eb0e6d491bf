// Part figures: the part's own mesh, its sub-parts and its assembly, in the asked unit.
#include "PartOperationsTestSupport.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/parts/PartStatistics.h"
#include "machines/MSAXMachine.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/items/MachineLayer.h"

using namespace CorvanCore;
using namespace Operations;

namespace {

using Scene = partops::Scene;
using scenetest::Cube;

// A cube with an edge of 10000 internal units is 1 mm wide, so the expected figures can be worked
// out by hand: 12 triangles, 8 corner points, one shell. With no sub-parts or assembly, the part's
// figures equal those of its mesh.
TEST_F(Scene, PlainPartGivesItsMeshFigures)
{
    Part* part = Add(Cube(10000), L"plain");
    MStlBaseProperties& mesh = part->GetStl()->GetProperties();
    EXPECT_EQ(GetPartTriangleCount(part), 12);
    EXPECT_EQ(GetPartVisibleTriangleCount(part), 12);
    EXPECT_EQ(GetPartPointCount(part), 8);
    EXPECT_EQ(GetPartShellCount(part), 1);
    EXPECT_EQ(GetPartBadEdgeCountWithSubParts(part), mesh.GetBadEdgeCount());
    // Unit kinds: internal, millimetres (10000 units each), and an unknown kind as internal.
    const struct {
        // Area scales with the square of the unit and volume with its cube. Six faces of 10000 x
        // 10000 give 6e8 and 10000 cubed gives 1e12 for kind 0. Kind 3 is inches: 25.4 squared is
        // 645.16 and 25.4 cubed is 16387.064. Kind 9 must fall back to the internal figures.
        int32_t unit;
        double area, volume;
    } cases[] = {{0, 6e8, 1e12}, {2, 6.0, 1.0}, {3, 6.0 / 645.16, 1.0 / 16387.064}, {9, 6e8, 1e12}};
    for (const auto& c : cases) {
        // The tolerance is relative, because the expected values run from about 6e-5 to 1e12 and
        // one absolute limit would not suit both ends.
        EXPECT_NEAR(GetPartSurfaceAreaWithSubParts(part, c.unit), c.area, c.area * 1e-9) << c.unit;
        EXPECT_NEAR(GetPartVolumeWithSubParts(part, c.unit), c.volume, c.volume * 1e-9) << c.unit;
    }
    EXPECT_TRUE(IsPartVolumeCurrentWithSubParts(part));
    EXPECT_NEAR(GetPartProjectedAreaWithSubParts(part), 2.0, 1e-9); // top and bottom
    // The four upright sides of 1 mm2 each; with the 2 mm2 above they make up the full 6 mm2
    // surface.
    EXPECT_NEAR(GetPartLateralAreaWithSubParts(part), 4.0, 1e-9);
}

TEST_F(Scene, AssembliesAndSubPartsCombine)
{
    Part* part = Add(Cube(10000), L"assembly");
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(part->GetStl(), true);
    HvnAM::AssemblyComponent* sub = assembly->GetMainComponent()->AddSubComponent();
    // A 2 mm cube whose base is 3 mm up, clear of the 1 mm cube. The two shells therefore stay
    // separate and no point is shared.
    sub->SetMesh(Cube(20000, 0, 0, 30000), true);
    EXPECT_EQ(GetPartTriangleCount(part), 24);
    EXPECT_EQ(GetPartPointCount(part), 16);
    EXPECT_EQ(GetPartShellCount(part), 2);
    EXPECT_EQ(GetPartVisibleTriangleCount(part), 24);
    EXPECT_NEAR(GetPartVolumeWithSubParts(part, 2), 1.0 + 8.0, 1e-9);
    EXPECT_NEAR(GetPartSurfaceAreaWithSubParts(part, 2), 6.0 + 24.0, 1e-9);
    // The projected area counts top and bottom, so the 2 mm cube adds 2 x 4 mm2.
    EXPECT_NEAR(GetPartProjectedAreaWithSubParts(part), 2.0 + 8.0, 1e-9);

    // Down-facing: the heights combine by maximum, areas and volumes by sum.
    double height = -1, area = -1, volume = -1;
    GetPartDownFacingStatisticsWithSubParts(part, height, area, volume, 0, 30.0f, 2);
    double ownHeight, ownArea, ownVolume, subHeight, subArea, subVolume;
    const MMTransformMatrix placement = part->GetTransformation();
    // The expected figures come straight from the two meshes. The sub-part is measured with the
    // part's placement too, since that is the matrix the combined call has to use for it.
    part->GetStl()->GetProperties().CalculateDownFacingStatistics(&placement, ownHeight, ownArea, ownVolume, 0, 30.0f,
                                                                  2);
    sub->GetMesh()->GetProperties().CalculateDownFacingStatistics(&placement, subHeight, subArea, subVolume, 0, 30.0f,
                                                                  2);
    EXPECT_DOUBLE_EQ(height, std::max(ownHeight, subHeight));
    EXPECT_DOUBLE_EQ(area, ownArea + subArea);
    EXPECT_DOUBLE_EQ(volume, ownVolume + subVolume);
    // Just the bases face down: 1 mm2 and 4 mm2. The own cube stands on height 0 and encloses
    // nothing beneath it, so the volume is the sub-part's 4 mm2 base times its 3 mm height.
    EXPECT_NEAR(area, 1.0 + 4.0, 1e-9);
    EXPECT_NEAR(volume, 4.0 * 3.0, 1e-9);
}

TEST_F(Scene, AMeshOnDiskAddsNothingToTheDownFacingFigures)
{
    // A plain part whose mesh is on disk: nothing.
    Part* plain = Add(Cube(10000, 0, 0, 20000), L"stored");
    // The cube hangs 2 mm up, so it would give figures above zero if its mesh were still measured.
    plain->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    ASSERT_EQ(plain->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    double height = -1, area = -1, volume = -1;
    GetPartDownFacingStatisticsWithSubParts(plain, height, area, volume, 0, 30.0f, 2);
    EXPECT_EQ(height, 0.0);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(volume, 0.0);

    // An assembly whose own mesh is on disk: its sub-part's figures alone.
    Part* part = Add(Cube(10000), L"assembly");
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(part->GetStl(), true);
    HvnAM::AssemblyComponent* sub = assembly->GetMainComponent()->AddSubComponent();
    sub->SetMesh(Cube(20000, 0, 0, 30000), true);
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    ASSERT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    // The own cube would add 1 mm2 of base; an area of exactly 4 shows that it was left out while
    // the sub-part was still visited.
    GetPartDownFacingStatisticsWithSubParts(part, height, area, volume, 0, 30.0f, 2);
    EXPECT_NEAR(area, 4.0, 1e-9);
    EXPECT_NEAR(volume, 4.0 * 3.0, 1e-9);
    EXPECT_NEAR(height, 3.0, 1e-9);
}

TEST_F(Scene, NoPartGivesNothing)
{
    double height = 1, area = 1, volume = 1;
    // The results must be set to zero even without a part, so that a caller can use them without
    // checking the part first.
    GetPartDownFacingStatisticsWithSubParts(nullptr, height, area, volume, 0, 30.0f, 0);
    EXPECT_EQ(height + area + volume, 0.0);
    EXPECT_EQ(GetPartTriangleCount(nullptr), 0);
    EXPECT_EQ(GetPartVolumeWithSubParts(nullptr, 0), 0.0);
}

TEST_F(Scene, PlatformFillFromAllPartsDensityFromThoseInside)
{
    // 100 mm each way, the platform 2 mm up.
    auto* machine = new MachineLayer::MachineRP();
    MSAXMachine definition;
    definition.GetPlatform().position = {0, 0, 20000};
    // 1000000 units are 100 mm, so the envelope holds 1e6 mm3, the base for the fill percentages
    // below.
    definition.GetPlatform().envelope.Dx = definition.GetPlatform().envelope.Dy = 1000000;
    definition.GetPlatform().envelope.Dz = 1000000;
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(db.GetMainDataSet(), machine);

    PlatformFillFigures figures = ComputePlatformFillFigures(machine);
    EXPECT_EQ(figures.fillPercent, 0);
    EXPECT_EQ(figures.densityPercent, 0);

    // The cube starts at x = 200 mm while the envelope ends at 100 mm. Its 1000 mm3 of 1e6 mm3
    // still make 0.1 percent fill.
    Add(Cube(100000, 2000000, 0, 0), L"outside"); // 1000 mm3 beyond the envelope
    figures = ComputePlatformFillFigures(machine);
    EXPECT_NEAR(figures.fillPercent, 0.1, 1e-9);
    EXPECT_EQ(figures.densityPercent, 0);
    EXPECT_EQ(figures.highestTop, 0); // only parts inside count

    // The cube starts at height 0, 2 mm below the platform, and still counts as inside with its
    // whole 1000 mm3.
    Add(Cube(100000), L"inside"); // 10 mm cube, top 8 mm above the platform
    figures = ComputePlatformFillFigures(machine);
    EXPECT_NEAR(figures.fillPercent, 0.2, 1e-9);
    // Density relates the volume inside to the platform area up to the highest top: 1000 / 80000
    // is 1.25 percent. The outside cube must not enter it, or the result would double.
    EXPECT_NEAR(figures.densityPercent, 1000.0 / (100.0 * 100.0 * 8.0) * 100.0, 1e-9);
    // The top is an absolute height, not one measured from the platform at 20000.
    EXPECT_EQ(figures.highestTop, 100000);

    EXPECT_EQ(ComputePlatformFillFigures(nullptr).fillPercent, 0);
    int32_t centre[3];
    // The box takes minimum and maximum per axis. Adding the two y values overflows 32 bits, so
    // the centre has to be formed in a wider type or without the plain sum. On x, the half of 1 is
    // dropped: (-3 + 4) / 2 gives 0.
    BoxCentre(IntegerBox(-3, 4, 2147483647, 2147483647, -2147483647, -2147483645), centre);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 2147483647);
    EXPECT_EQ(centre[2], -2147483646);

    // Lower bounds only ever move down, the leading one with the point's x.
    int32_t bounds[4] = {5, 5, -7, 0};
    const int32_t point[3] = {-3, 2, 9};
    // The point's x is compared with the first two bounds, so both fall from 5 to -3. Its y of 2
    // and z of 9 lie above -7 and 0, which therefore stay.
    ExtendLowerBounds(bounds, point);
    EXPECT_EQ(bounds[0], -3);
    EXPECT_EQ(bounds[1], -3);
    EXPECT_EQ(bounds[2], -7);
    EXPECT_EQ(bounds[3], 0);
}

} // namespace
