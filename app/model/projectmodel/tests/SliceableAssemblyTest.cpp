// Slicing parts that carry an assembly: build modes against the parent, labels and the
// tags every contour gets, bounding boxes, the slice zones of surface textures, tiled
// volume structures, label templates and the plain-mesh path of the part item.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/SliceableStl.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/SliceableAssembly.h"
#include "platform/win/system/WallClock.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/properties/PersistentProperties.h"

using namespace HvnAM;

namespace {

// Lengths in these tests are whole units of a ten-thousandth of a millimetre, so 5 * kMm is 5 mm.
constexpr int32_t kMm = 10000;
using Info = M2DSliceVectorTypeInfo;
using Mode = AssemblyComponentBuildMode;

// Adds up GetArea over the linked list of contours and converts to square millimetres. Contours
// are not united first, so overlapping ones count twice; the tests use that to tell merged bodies
// from united ones.
double Area(M2DSliceComponentContours& component)
{
    double a = 0;
    for (const M2DSliceContour* c = component.GetLayer().head; c; c = c->next)
        a += c->GetArea();
    return a / (double(kMm) * kMm);
}

// A box from x0 to x1 (mm), 0 to 10 mm in y and z.
void Box(MStlBase& mesh, int32_t x0, int32_t x1)
{
    fixtures::AddBox(mesh, x0 * kMm, 0, 0, x1 * kMm, 10 * kMm, 10 * kMm);
}

// A part with one main body, 0 to 10 mm on each axis. A cut at mid-height gives 100 mm², and each
// millimetre of x is worth 10 mm², which is how the expected areas below are worked out.
struct Part {
    MStlBase mesh;
    Assembly* assembly;
    AssemblyComponent* main;

    Part()
    {
        Box(mesh, 0, 10);
        // Passing true creates the assembly when the mesh has none yet, so main can be read
        // straight after.
        assembly = GetAssemblyInfo(&mesh, true);
        main = assembly->GetMainComponent();
    }
    // Adds a box-shaped child under the given parent, or under the main component when none is
    // given. toMain says how the child combines with its parent, mode how the child itself is
    // built. The order of calls is the order in which children are combined.
    AssemblyComponent* Sub(int32_t x0, int32_t x1, int32_t toMain, int32_t mode = Mode::Complete,
                           AssemblyComponent* parent = nullptr)
    {
        AssemblyComponent* c = (parent ? parent : main)->AddNumberedSubComponent();
        Box(*c->GetMesh(), x0, x1);
        c->buildMode.modeToMain = toMain;
        c->buildMode.mode = mode;
        return c;
    }
};

// One slicing run and its result. Each case takes a fresh one, so contours of one run don't add to
// the area of the next. The default height of 5 mm cuts the 10 mm bodies in the middle, clear of
// their top and bottom faces.
struct Sliced {
    M2DSlice slice;
    void Run(ISliceable& item, int32_t z = 5 * kMm)
    {
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(z, kMm / 10, 1, 1);
        EXPECT_TRUE(item.Slice(context));
    }
};

} // namespace

TEST(SliceableAssembly, BuildModesCombineWithTheParent)
{
    // The main body spans 0 to 10 mm. With a child from 5 to 15, unite covers 0 to 15 (150 mm²),
    // subtract leaves 0 to 5 (50), intersect leaves 5 to 10 (50), and merge keeps both squares as
    // two contours (200). The core area from 2 to 8 leaves the 100 alone and reports its 60
    // separately, among the additional contours.
    struct Case {
        const char* name;
        int32_t mainMode;
        std::vector<std::array<int32_t, 4>> subs; // x0, x1, mode to main, mode
        double area;
        uint32_t contours;
        double additional;
    };
    // In "unite then subtract" the order matters: 0 to 20 minus 5 to 15 leaves two pieces of 50
    // mm², whereas subtracting first and then uniting would give 150. A void parent contributes no
    // area of its own, so just the child's 100 remain. IntersectedArea cuts the child down to its
    // overlap of 50 before it is merged beside the parent's 100.
    const Case cases[] = {
        {"unite", Mode::Complete, {{5, 15, Mode::eUnite, Mode::Complete}}, 150, 1, 0},
        {"subtract", Mode::Complete, {{5, 15, Mode::eSubtract, Mode::Complete}}, 50, 1, 0},
        {"intersect", Mode::Complete, {{5, 15, Mode::eIntersect, Mode::Complete}}, 50, 1, 0},
        {"merge keeps overlaps", Mode::Complete, {{5, 15, Mode::eMerge, Mode::Complete}}, 200, 2, 0},
        {"core area", Mode::Complete, {{2, 8, Mode::eCoreArea, Mode::Complete}}, 100, 1, 60},
        {"void parent, unite", Mode::Void, {{5, 15, Mode::eUnite, Mode::Complete}}, 100, 1, 0},
        {"unite then subtract", Mode::Complete,
         {{10, 20, Mode::eUnite, Mode::Complete}, {5, 15, Mode::eSubtract, Mode::Complete}}, 100, 2, 0},
        {"intersected area merged", Mode::Complete, {{5, 15, Mode::eMerge, Mode::IntersectedArea}}, 150, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Part part;
        part.main->buildMode.mode = c.mainMode;
        for (const auto& s : c.subs)
            part.Sub(s[0], s[1], s[2], s[3]);
        SliceableAssembly item(nullptr, part.assembly);
        Sliced out;
        out.Run(item);
        EXPECT_NEAR(Area(out.slice.GetContours()), c.area, 1e-6);
        EXPECT_EQ(out.slice.GetContours().GetLayer().GetCount(), c.contours);
        EXPECT_NEAR(Area(out.slice.GetAdditionalContours()), c.additional, 1e-6);
        // Just the core area case yields additional contours, and they must carry the index of the
        // first core. For the other cases the list is empty and the loop checks nothing.
        for (const M2DSliceContour* a = out.slice.GetAdditionalContours().GetLayer().head; a; a = a->next)
            EXPECT_EQ(a->GetVectorType().indices[Info::IndexCore3D], 0);
    }
}

TEST(SliceableAssembly, PlacementsAndBoxes)
{
    // Both placements of the main component reach the output.
    {
        Part part;
        // The component starts with one placement, and this adds a second, shifted by 20 mm. The
        // bodies then lie at 0 to 10 and 20 to 30, giving 200 mm² and a box that ends at 30 mm.
        part.main->instances.Add()->transform.SetTranslation(MMPoint3d<double>(20 * kMm, 0, 0));
        SliceableAssembly item(nullptr, part.assembly);
        Sliced out;
        out.Run(item);
        EXPECT_NEAR(Area(out.slice.GetContours()), 200, 1e-6);
        int32_t b[6];
        item.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(b[0], 0);
        EXPECT_EQ(b[1], 30 * kMm);
    }
    struct Case {
        int32_t toMain;
        int32_t minX, maxX;
    };
    // The box follows the build mode: intersecting narrows it to the overlap of 5 to 10 and
    // uniting widens it to 0 to 15. Subtracting keeps the parent's full 0 to 10, although the
    // material left ends at 5, so the box is a bound and not a tight fit.
    for (const Case& c : {Case{Mode::eIntersect, 5 * kMm, 10 * kMm}, Case{Mode::eSubtract, 0, 10 * kMm},
                          Case{Mode::eUnite, 0, 15 * kMm}}) {
        SCOPED_TRACE(c.toMain);
        Part part;
        part.Sub(5, 15, c.toMain);
        SliceableAssembly item(nullptr, part.assembly);
        int32_t b[6];
        item.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(b[0], c.minX);
        EXPECT_EQ(b[1], c.maxX);
    }
    // A component whose placements grew is rebuilt, one item per placement.
    Part part;
    // The same object is asked twice, so the second call to GetInstances has to notice the added
    // placement by itself.
    SliceableAssemblyComponent component(part.main, nullptr);
    EXPECT_EQ(component.GetInstances().size(), 1u);
    part.main->instances.Add();
    EXPECT_EQ(component.GetInstances().size(), 2u);
}

TEST(SliceableAssembly, LabelsAndTags)
{
    // A stand-in for the text builder: a slab over the label's extents.
    MStlTextureOperatorCreateLabelStl::SetRunner([](MStlTextureOperatorCreateLabelStl& op) {
        // In section the slab is 4 by 2 mm, or 8 mm². The part ends at x = 10, so half of the slab
        // lies inside it and half sticks out.
        fixtures::AddBox(*op.mesh, 8 * kMm, 2 * kMm, 0, 12 * kMm, 4 * kMm, 10 * kMm);
        // Returning true reports that the label mesh was built.
        return true;
    });
    struct Case {
        LabelMode3D mode;
        double area;
    };
    // Raised adds the 4 mm² outside the part (104) and engraved removes the 4 inside (96). Solid
    // keeps the whole slab next to the part, so the overlap counts twice and the sum is 108.
    for (const Case& c : {Case{LabelMode3D::Raised, 104}, Case{LabelMode3D::Engraved, 96},
                          Case{LabelMode3D::Solid, 108}}) {
        Part part;
        part.main->processParameterSet = L"Fine";
        Label* label = part.main->labels.AddLabel(nullptr);
        label->GetParameters().mode3D = c.mode;
        // The support body lies apart from the main one and would add 100 mm² if it came out as
        // contours. The expected areas leave it out because it is delivered as vectors, which is
        // checked further down.
        AssemblyComponent* sub = part.Sub(20, 30, Mode::eMerge);
        sub->processParameterSet = L"Coarse";
        sub->typeInfo.isSupport = true;
        SliceableAssembly item(nullptr, part.assembly);
        // The tags checked next are handed out here, across the whole tree of components, labels
        // and sub-components.
        item.AssignIdentifiers(nullptr);

        auto& instance = *item.GetMainComponent().GetInstances().front();
        EXPECT_EQ(instance.typeInfo.indices[Info::IndexModel], 0);
        EXPECT_EQ(instance.typeInfo.indices[Info::IndexBorder], 2);
        EXPECT_EQ(instance.typeInfo.indices[Info::IndexProcessParameters], 0);
        EXPECT_EQ(instance.typeInfo.flags & Info::IsSupport, 0);
        // Parameter sets are numbered through the tree: "Fine" on the main component gets 0, the
        // label 1 and "Coarse" on the sub-component 2. A label therefore has an index of its own
        // and doesn't share that of the component carrying it.
        EXPECT_EQ(instance.GetLabels().front()->typeInfo.indices[Info::IndexProcessParameters], 1);
        auto& subInstance = *instance.GetSubComponents().front()->GetInstances().front();
        EXPECT_EQ(subInstance.typeInfo.indices[Info::IndexBorder], 3);
        EXPECT_EQ(subInstance.typeInfo.indices[Info::IndexProcessParameters], 2);
        EXPECT_NE(subInstance.typeInfo.flags & Info::IsSupport, 0);

        Sliced out;
        // Taken before the run, because slicing must leave the layer's default type as it found
        // it. Otherwise contours added later by other code would inherit a tag from this part.
        const Info before = out.slice.GetContours().GetLayer().GetDefaultVectorType();
        out.Run(item);
        EXPECT_NEAR(Area(out.slice.GetContours()), c.area, 1e-6);
        EXPECT_EQ(out.slice.GetContours().GetLayer().GetDefaultVectorType(), before);
        const M2DSliceContour* first = out.slice.GetContours().GetLayer().head;
        // An assertion rather than an expectation, since the next checks dereference the pointer.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetVectorType().type, Info::Border);
        EXPECT_EQ(first->GetVectorType().indices[Info::IndexBorder], 2);
        // The support sub-component arrives as open lines with its own tag.
        const M2DSliceVectorBlock* lines = out.slice.GetVectors().GetLayer().head;
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->GetVectorType().indices[Info::IndexBorder], 3);
        EXPECT_NE(lines->GetVectorType().flags & Info::IsSupport, 0);
    }
    // The runner is static and outlives the test body, so it has to be cleared here. The last
    // check below also depends on there being none.
    MStlTextureOperatorCreateLabelStl::SetRunner({});
    // Without a text builder a label adds nothing.
    Part part;
    part.main->labels.AddLabel(nullptr)->GetParameters().mode3D = LabelMode3D::Raised;
    SliceableAssembly item(nullptr, part.assembly);
    Sliced out;
    out.Run(item);
    EXPECT_NEAR(Area(out.slice.GetContours()), 100, 1e-6);
}

TEST(SliceableAssembly, SliceZones)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    AssemblyComponent& c = *assembly.GetMainComponent();
    // Without surface textures there is no zone limit, which is expressed as the largest integer.
    EXPECT_EQ(SliceZoneWidth(c), INT32_MAX);
    struct Case {
        std::vector<int32_t> widths;
        int32_t width;
    };
    // The order of the textures counts: 3 mm followed by 0 gives 10 mm, while 0 followed by 3 mm
    // gives 3 mm. A width of 20 mm after -1 also ends at 10 mm.
    for (const Case& k : {Case{{3 * kMm, 0}, 10 * kMm}, Case{{0, 3 * kMm}, 3 * kMm}, Case{{-1, 20 * kMm}, 10 * kMm}}) {
        // The component is shared by the cases, so textures of the previous one must go first.
        c.surfaceTextures.textures.clear();
        for (int32_t w : k.widths)
            c.surfaceTextures.Add(nullptr)->parameters->sliceZoneWidth = w;
        EXPECT_EQ(SliceZoneWidth(c), k.width);
    }
    struct Range {
        int32_t bottom, width, thickness, from, to;
    };
    // A zone is the multiple of the width at or below the layer's bottom, up to the next multiple,
    // widened by the thickness at both ends. Bottom 25 with width 10 falls in 20 to 30, and a
    // thickness of 1 makes it 19 to 31. Negative heights round down and not towards zero, so -1
    // belongs to -10 to 0. A bottom lying exactly on a multiple, such as -10, starts its own zone.
    for (const Range& r : {Range{-1, 10, 0, -10, 0}, Range{0, 10, 2, -2, 12}, Range{25, 10, 1, 19, 31},
                           Range{-10, 10, 0, -10, 0}}) {
        int32_t from = 0, to = 0;
        SliceZoneRange(r.bottom, r.width, r.thickness, from, to);
        EXPECT_EQ(from, r.from) << r.bottom;
        EXPECT_EQ(to, r.to) << r.bottom;
    }
}

TEST(SliceableAssembly, ZonesArePreprocessedOncePerZone)
{
    Part part;
    part.main->surfaceTextures.Add(nullptr)->parameters->sliceZoneWidth = 3 * kMm;
    SliceableAssembly item(nullptr, part.assembly);
    // Held across all layers, because the preprocessing count builds up on the instance and not in
    // the slice.
    auto& instance = *item.GetMainComponent().GetInstances().front();
    // Ten layers, at 0.5 to 9.5 mm. Those at 0.5, 1.5 and 2.5 share the first zone, the next two
    // groups of three share theirs, and 9.5 falls alone into the zone that starts at 9, which
    // makes four.
    for (int32_t z = kMm / 2; z < 10 * kMm; z += kMm) {
        Sliced out;
        out.Run(item, z);
        EXPECT_NEAR(Area(out.slice.GetContours()), 100, 1e-6) << z;
    }
    // Layers every millimetre in zones of 3 mm (each widened by the layer): four zones.
    EXPECT_EQ(instance.GetPreprocessCount(), 4);
}

TEST(SliceableAssembly, VolumeStructureTiles)
{
    VolumeStructure structure;
    structure.enabled = true;
    fixtures::AddCornerTetrahedron(*structure.unitShape.GetMesh(), 10 * kMm);
    // The tiler reads the structure through this pointer on each call, so offsets changed later
    // take effect without building it again.
    SliceableVolumeStructure tiles(&structure);
    struct Case {
        int32_t offsetZ;
        double sectionSide; // the cut through the cell at its local height, mm
        uint32_t count;
    };
    // Layers at 20 mm over a region of two cells by one.
    for (const Case& c : {Case{15 * kMm, 5, 2}, Case{22 * kMm + kMm / 2, 2.5, 2}, Case{18 * kMm, 8, 2}}) {
        structure.offset[2] = c.offsetZ;
        M2DSlice pattern;
        // The region stops one unit short of 20 mm, so it ends inside the second cell and doesn't
        // touch a third.
        ASSERT_TRUE(tiles.TileLayer(pattern, M2DSliceZRange(20 * kMm, kMm / 10, 1, 1), 0, 20 * kMm - 1, 0,
                                    10 * kMm - 1));
        EXPECT_EQ(pattern.GetContours().GetLayer().GetCount(), c.count) << c.offsetZ;
        EXPECT_NEAR(Area(pattern.GetContours()), c.count * c.sectionSide * c.sectionSide / 2, 1e-3) << c.offsetZ;
    }
    // Offset z on the cutting height takes the cell at its bottom.
    structure.offset[2] = 20 * kMm;
    M2DSlice bottom;
    tiles.TileLayer(bottom, M2DSliceZRange(20 * kMm, kMm / 10, 1, 1), 0, 10 * kMm - 1, 0, 10 * kMm - 1);
    // At the bottom of the cell the legs are the full 10 mm, or 50 mm². Taking the top of the cell
    // below instead would give a section shrunk to a point.
    EXPECT_NEAR(Area(bottom.GetContours()), 50, 1.0);
    // Solid cubes join into one block over the cells the region reaches.
    VolumeStructure cubes;
    cubes.enabled = true;
    fixtures::AddCube(*cubes.unitShape.GetMesh(), 10 * kMm);
    cubes.offset[0] = 3 * kMm;
    SliceableVolumeStructure cubeTiles(&cubes);
    M2DSlice block;
    // With an offset of 3 mm the cells start at -7, 3 and 13. The region from 0 to 20 reaches all
    // three, so the block runs from -7 to 23 and covers 30 by 10 mm. Whole cells are laid, not
    // clipped to the region.
    ASSERT_TRUE(cubeTiles.TileLayer(block, M2DSliceZRange(5 * kMm, kMm / 10, 1, 1), 0, 20 * kMm, 0, 10 * kMm - 1));
    ASSERT_EQ(block.GetContours().GetLayer().GetCount(), 1u);
    EXPECT_NEAR(Area(block.GetContours()), 300, 1e-6);
    // Bounds are brought up to date before they are read.
    block.UpdateBounds();
    EXPECT_EQ(block.GetBounds().minX, -7 * kMm);
    EXPECT_EQ(block.GetBounds().maxX, 23 * kMm);

    // A pitch of nothing adds nothing instead of looping.
    structure.useUnitSize = false;
    M2DSlice none;
    EXPECT_FALSE(tiles.TileLayer(none, M2DSliceZRange(20 * kMm, kMm / 10, 1, 1), 0, kMm, 0, kMm));
    EXPECT_TRUE(none.GetContours().IsEmpty());
}

TEST(SliceableAssembly, LabelTemplates)
{
    // tm counts years from 1900 and months from zero, so month 2 is March and must print as 03.
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 7;
    // Fixes the local time while in scope, which keeps the date fields independent of the day the
    // test runs.
    hvn::win::FixedLocalTimeScope clock(day);
    PersistentProperties properties;
    properties.Insert(L"Serial", std::make_unique<PersistentProperty<std::wstring>>(L"A17"));
    struct Case {
        const wchar_t* text;
        const wchar_t* expanded;
        bool complete;
    };
    // A field without a matching property stays in the text with its marks, and the result is
    // false. A single percent sign inside the text is kept, as in "50% off", while one at the very
    // end is dropped.
    for (const Case& c : {Case{L"No %%Serial%% of %%YYYY%%", L"No A17 of 2026", true},
                          Case{L"%%YY%%-%%MM%%-%%DD%%", L"26-03-07", true},
                          Case{L"%%Batch%% 5%", L"%%Batch%% 5", false}, Case{L"50% off", L"50% off", true}}) {
        std::wstring out;
        EXPECT_EQ(ExpandLabelTemplate(c.text, &properties, out), c.complete) << c.text;
        EXPECT_EQ(out, c.expanded);
    }
    std::wstring out;
    EXPECT_FALSE(ExpandLabelTemplate(L"%%Serial%%", nullptr, out));
    EXPECT_EQ(out, L"%%Serial%%");
    // Pieces alternate between plain text and field names, so with text in front the name is the
    // second piece.
    EXPECT_EQ(SplitLabelTemplate(L"a%%b%%c"), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(SliceableAssembly, PartItemSlicesPlainMeshesAsTheMeshItem)
{
    MStlBase mesh;
    Box(mesh, 0, 10);
    MMTransformMatrix place;
    place.SetTranslation(MMPoint3d<double>(3 * kMm, 0, 0));
    // The second round leaves a default assembly on the mesh. With just a main component it must
    // change nothing: the part item still takes the plain path, without an assembly item.
    for (bool withDefaultAssembly : {false, true}) {
        if (withDefaultAssembly)
            GetAssemblyInfo(&mesh, true);
        SliceableStl item(&place, &mesh);
        MSliceableStlBase plain(&place, &mesh);
        EXPECT_EQ(item.GetAssemblyItem(), nullptr);
        int32_t a[6], b[6];
        item.GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
        plain.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(std::vector<int32_t>(a, a + 6), std::vector<int32_t>(b, b + 6));
        Sliced x, y;
        x.Run(item);
        y.Run(plain);
        // Compared without tolerance, since both items are expected to run the same computation.
        EXPECT_EQ(Area(x.slice.GetContours()), Area(y.slice.GetContours()));
        EXPECT_EQ(x.slice.GetContours().GetLayer().head->GetVectorType(),
                  y.slice.GetContours().GetLayer().head->GetVectorType());
    }
    // Finds the assembly that the second round of the loop attached. A single added sub-component,
    // even with no geometry, is enough to switch the part item to the assembly path.
    GetAssemblyInfo(&mesh, false)->GetMainComponent()->AddNumberedSubComponent();
    SliceableStl item(&place, &mesh);
    EXPECT_NE(item.GetAssemblyItem(), nullptr);
}

TEST(SliceableAssembly, VolumeStructuresShapeTheLayer)
{
    struct Case {
        const char* name;
        bool tetrahedron;
        double area;
    };
    // Cubes of 4 mm need three cells to cover 10 mm and would reach 12, so an area of exactly 100
    // shows the pattern is clipped to the part. The 10 mm pyramid fits once, and at 5 mm height
    // its legs are 5 mm, giving 12.5 mm².
    for (const Case& c : {Case{"cubes fill the part", false, 100}, Case{"one pyramid cell", true, 12.5}}) {
        SCOPED_TRACE(c.name);
        Part part;
        auto structure = std::make_shared<VolumeStructure>();
        structure->enabled = true;
        if (c.tetrahedron)
            fixtures::AddCornerTetrahedron(*structure->unitShape.GetMesh(), 10 * kMm);
        else
            fixtures::AddCube(*structure->unitShape.GetMesh(), 4 * kMm);
        part.main->volumeStructures.items.push_back(structure);
        SliceableAssembly item(nullptr, part.assembly);
        Sliced out;
        out.Run(item);
        EXPECT_NEAR(Area(out.slice.GetContours()), c.area, 1e-6);
    }
}
