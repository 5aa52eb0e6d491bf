/*
 * Runs the parting line calculation on small generated meshes, then builds cavities, moulded part,
 * drafted copies and field part from the resulting field tree and measures the meshes that come
 * out. A fixture attaches the part to a root field and calculates it. The builders then leave
 * their meshes on the tree itself: cavities on the child fields, drafted cavities one level below
 * their half, moulded part and field part on the root. A later build can replace or drop an
 * earlier mesh, so the tests take volumes and counts out as plain numbers before going on. Two
 * tests need no mesh and fill small fields by hand.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include "platform/tests/TempFolder.h"
#include "SolidChecks.h"
#include "common/files/MFile.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"
#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

namespace {

using solidchecks::IsClosed;
using solidchecks::SignedVolume;

// Internal units in one millimetre: 125000 further down is 12.5 mm. Coordinates fit an int32_t,
// but a product of two lengths does not (100 mm by 60 mm is 6e11), so areas and volumes are worked
// out in double.
constexpr int32_t MM = 10000;

// The 100 x 60 x 40 mm box with its parting lines calculated. The mesh is declared before the
// field it is attached to, so it is destroyed after it. The flags choose the halves to calculate;
// with upper false, the tests see what the builders do without a second half.
struct CalculatedBox {
    MStlBase part;
    M2dField root;
    MtlNearLineTable nearLine;
    explicit CalculatedBox(bool lower = true, bool upper = true)
    {
        // The result names are built from this one without folder and extension, as in
        // lower_cavity_of_bracket.
        part.SetName(L"/parts/bracket.stl");
        fixtures::AddBox(part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
        root.AttachMesh(&part, 0, 0);
        root.SetNodeSpacing(15 * MM); // the part's outline refined, the block's left
        // Copied, so that the calculation gets a box of its own and not a reference into the root
        // it is changing.
        const M2dFieldBox box = *root.GetBox();
        CalculatePartingLines(root, -1, lower, upper, false, box, nearLine);
    }
};

// A ring lying flat (both halves curved, the hole through the block) and two slabs one above
// the other (the space between them an undercut), beside the plain box.
struct TestPart {
    const char* name;
    void (*add)(MStlBase&);
    // Decides whether an undercut mesh is looked up among the results, and whether the moulded
    // part's volume is compared with the part's.
    bool undercut;
};
// The slabs leave a gap from z = 10 mm to z = 20 mm, which can be reached neither from above nor
// from below. The lambdas capture nothing, as they must to convert to the plain function pointer.
const TestPart kParts[] = {
    {"box", [](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM); }, false},
    {"ring",
     [](MStlBase& m) {
         fixtures::AddTorus(m, {0, 0, 20 * MM}, 30 * MM, 10 * MM, 24, 12);
         m.Update(0xffff);
     },
     false},
    {"slabs",
     [](MStlBase& m) {
         fixtures::AddBox(m, 0, 0, 0, 50 * MM, 50 * MM, 10 * MM);
         fixtures::AddBox(m, 0, 0, 20 * MM, 50 * MM, 50 * MM, 30 * MM);
     },
     true},
};

// A part's tree after every pass of the calculation.
struct CalculatedPart {
    MStlBase part;
    M2dField root;
    MtlNearLineTable nearLine;
    // A constructor has no return value, so the outcome is kept here; tests assert it before they
    // build anything on the tree.
    bool calculated = false;
    explicit CalculatedPart(const TestPart& p)
    {
        p.add(part);
        root.AttachMesh(&part, 0, 0);
        const M2dFieldBox box = *root.GetBox();
        // The fifth argument is true here and false in CalculatedBox.
        calculated = CalculatePartingLines(root, -1, true, true, true, box, nearLine);
    }
};

} // namespace

TEST(Cavities, TheBoxsCavitiesAndMouldedPartAreClosedSolids)
{
    CalculatedBox c;
    // Flattens the heights of the lower half into one list, by triangle slot, then record, then
    // corner. Comparing two such lists finds a changed height as well as a record added, lost or
    // moved. Slots are not tested for removal, so records still held by a removed slot count too.
    auto layers = [&c] {
        std::vector<int32_t> z;
        const M2dField& lower = *c.root.GetChild(FIELD_KIND_LOWER);
        for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t)
            for (uint32_t k = 0; k < lower.Triangle(t).zdata.size(); ++k)
                z.insert(z.end(), lower.Triangle(t).zdata[k].z, lower.Triangle(t).zdata[k].z + 3);
        return z;
    };
    // Has to be taken before the build: the builders work on the half-field itself and must put
    // back what they change.
    const std::vector<int32_t> before = layers();
    ASSERT_TRUE(CreateCavities(c.root, true, true, true, true, 0, {}, &c.nearLine));
    EXPECT_EQ(layers(), before) << "the half-field as it was after the builds";
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        SCOPED_TRACE(kind);
        MStlBase* mesh = c.root.GetChild(kind)->GetGeneratedMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(IsClosed(*mesh));
        // Being closed does not tell which way the faces look. The signed volume does: the same
        // solid with every face turned inward gives the negative value.
        EXPECT_GT(SignedVolume(*mesh), 0) << "outward";
        EXPECT_EQ(CountCrossingTriangles(*mesh), 0);
        EXPECT_EQ(solidchecks::CountDuplicateFaces(*mesh), 0u);
    }
    EXPECT_STREQ(c.root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh()->GetName(), L"lower_cavity_of_bracket");
    MStlBase* moulded = c.root.GetGeneratedMesh();
    ASSERT_NE(moulded, nullptr);
    EXPECT_STREQ(moulded->GetName(), L"moulded_part_of_bracket");
    EXPECT_TRUE(IsClosed(*moulded));
    // 240000 mm³ is 2.4e17 cubic units, so the tolerance of 1e6 is a millionth of a cubic
    // millimetre. The factors are written as doubles because the integer product would overflow.
    EXPECT_NEAR(SignedVolume(*moulded), 100.0 * MM * 60.0 * MM * 40.0 * MM, 1e6);
    EXPECT_EQ(CountCrossingTriangles(*moulded), 0);
    EXPECT_EQ(solidchecks::CountDuplicateFaces(*moulded), 0u);
}

// Every mesh the cavities step leaves, as an outside checker sees it.
TEST(Cavities, EveryResultOfCurvedAndUndercutPartsIsAClosedOutwardSolid)
{
    for (const TestPart& p : kParts) {
        SCOPED_TRACE(p.name);
        CalculatedPart c(p);
        ASSERT_TRUE(c.calculated);
        MStlBase& part = c.part;
        M2dField& root = c.root;
        MtlNearLineTable& nearLine = c.nearLine;
        ASSERT_TRUE(CreateCavities(root, true, true, true, true, 0, {}, &nearLine));
        // The undercut child is asked for its mesh only where one is expected, since GetChild may
        // return null for the other parts.
        const std::pair<const char*, MStlBase*> results[] = {
            {"lower", root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh()},
            {"upper", root.GetChild(FIELD_KIND_UPPER)->GetGeneratedMesh()},
            {"undercut", p.undercut ? root.GetChild(FIELD_KIND_UNDERCUT)->GetGeneratedMesh() : nullptr},
            {"moulded part", root.GetGeneratedMesh()},
        };
        for (const auto& [what, mesh] : results) {
            SCOPED_TRACE(what);
            // Excuses a missing mesh in this one case; a missing undercut of the slabs, or any
            // other missing result, fails at the assertion below.
            if (!mesh && std::string(what) == "undercut" && !p.undercut)
                continue;
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(IsClosed(*mesh));
            EXPECT_GT(SignedVolume(*mesh), 0) << "outward";
            EXPECT_EQ(CountCrossingTriangles(*mesh), 0);
            EXPECT_EQ(solidchecks::CountDuplicateFaces(*mesh), 0u);
        }
        // The tolerance is relative because the parts differ in size. The slabs are left out of
        // this comparison.
        if (!p.undercut)
            EXPECT_NEAR(SignedVolume(*root.GetGeneratedMesh()), SignedVolume(part), 1e-6 * SignedVolume(part))
                << "the closed mould's part is the part";
    }
}

TEST(Cavities, OpenedMouldedPartAndMissingHalves)
{
    // An opening of 0 gives the plain name. Otherwise the opening is split into whole millimetres
    // and the remaining units: 125000 = 12 * 10000 + 5000 gives 12_5000.
    EXPECT_EQ(MouldedPartName(0), L"moulded_part");
    EXPECT_EQ(MouldedPartName(125000), L"MCP_part_12_5000");
    {
        CalculatedBox c;
        ASSERT_TRUE(CreateMouldedPart(c.root, 125000));
        MStlBase* opened = c.root.GetGeneratedMesh();
        ASSERT_NE(opened, nullptr);
        // rfind with start position 0 can match only at the beginning, so this tests a prefix and
        // leaves the rest of the name open.
        EXPECT_EQ(std::wstring(opened->GetName()).rfind(L"MCP_part_12_5000", 0), 0u);
        int32_t top = INT32_MIN;
        opened->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* p : t->points)
                top = std::max(top, p->z);
        });
        // The box ends at 400000 and the opening adds 125000, so the highest point must lie at
        // 525000.
        EXPECT_EQ(top, 40 * MM + 125000) << "the upper half lifted by the opening";
        // The parting planes' layers stay: the gap between the halves is closed round the
        // part by a slab of the block's outline, 12.5 mm thick.
        EXPECT_TRUE(IsClosed(*opened));
        EXPECT_EQ(solidchecks::CountDuplicateFaces(*opened), 0u);
        const std::vector<M2dOutlinePoint>& outline = c.root.GetBox()->outline;
        double area = 0; // mm²
        for (size_t i = 0; i < outline.size(); ++i) {
            const M2dOutlinePoint &a = outline[i], &b = outline[(i + 1) % outline.size()];
            // One term of the shoelace sum, halved and turned into mm². The sum's sign depends on
            // which way the outline runs, hence the fabs below. The modulo above joins the last
            // point to the first.
            area += (double(a.x) * b.y - double(b.x) * a.y) / (2.0 * MM * MM);
        }
        // The box's own column grows from 40 to 52.5 mm, which makes 315000 mm³. Outside its 6000
        // mm² footprint the rest of the block's outline adds a layer as thick as the opening.
        EXPECT_NEAR(SignedVolume(*opened) / (double(MM) * MM * MM), 100 * 60 * 52.5 + (std::fabs(area) - 100 * 60) * 12.5,
                    1e-3);
        // The sides lent for the build are back with their surfaces.
        EXPECT_FALSE(c.root.GetChild(FIELD_KIND_LOWER)->SingleSurfaces().At(0)->Triangles().empty());
    }
    {
        CalculatedBox lowerOnly(true, false);
        // A moulded part needs both halves and fails without them. CreateCavities, asked for
        // everything, still succeeds with the one half there is and leaves the root without a
        // mesh.
        EXPECT_FALSE(CreateMouldedPart(lowerOnly.root, 0));
        ASSERT_TRUE(CreateCavities(lowerOnly.root, true, true, true, true, 0));
        EXPECT_NE(lowerOnly.root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh(), nullptr);
        EXPECT_EQ(lowerOnly.root.GetGeneratedMesh(), nullptr);
    }
}

// A drafted cavity starts as its half's copy: the same closed solid under its own name,
// the half's own mesh gone and its layers untouched; discarded, it is gone, and made again
// on asking.
TEST(Cavities, DraftedCavitiesCopyTheirHalvesAndAreMadeAgain)
{
    CalculatedBox c;
    ASSERT_TRUE(CreateCavities(c.root, true, true, false, false, 0, {}, &c.nearLine));
    // Both pointers are used again after the drafted cavities are made, discarded and remade, so
    // the half-fields themselves must stay in place throughout.
    M2dField* halves[2] = {c.root.GetChild(FIELD_KIND_LOWER), c.root.GetChild(FIELD_KIND_UPPER)};
    const int32_t kinds[2] = {FIELD_KIND_DRAFTED_LOWER, FIELD_KIND_DRAFTED_UPPER};
    const wchar_t* names[2] = {L"drafted_lower_cavity_of_bracket", L"drafted_upper_cavity_of_bracket"};
    double volumes[2] = {};
    size_t layers[2] = {};
    // Counts the records of live triangles only, so slots freed by a build do not disturb the
    // comparison.
    const auto countLayers = [](const M2dField& f) {
        size_t n = 0;
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            n += f.Triangle(t).IsRemoved() ? 0 : f.Triangle(t).zdata.size();
        return n;
    };
    for (int i = 0; i < 2; ++i) {
        // Measured now because making the drafted cavity drops the half's own mesh; afterwards
        // there is nothing left to compare the copy with.
        volumes[i] = SignedVolume(*halves[i]->GetGeneratedMesh());
        layers[i] = countLayers(*halves[i]);
    }
    EXPECT_FALSE(c.root.HasDraftedCavity());
    ASSERT_TRUE(CreateDraftedCavity(c.root, {}, &c.nearLine));
    // Run after the first making and again after the remaking, so both must leave the same state,
    // including a copy that does not yet count as modified.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(c.root.HasDraftedCavity());
        EXPECT_FALSE(c.root.HasModifiedDraftedCavity());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            M2dField* drafted = halves[i]->GetChild(kinds[i]);
            ASSERT_NE(drafted, nullptr);
            EXPECT_EQ(halves[i]->GetGeneratedMesh(), nullptr);
            EXPECT_EQ(countLayers(*halves[i]), layers[i]) << "the half keeps its layers and lends its sides back";
            EXPECT_FALSE(halves[i]->SingleSurfaces().At(0)->Triangles().empty());
            MStlBase* mesh = drafted->GetGeneratedMesh();
            ASSERT_NE(mesh, nullptr);
            EXPECT_STREQ(mesh->GetName(), names[i]);
            EXPECT_TRUE(IsClosed(*mesh));
            EXPECT_NEAR(SignedVolume(*mesh), volumes[i], 1e-9 * volumes[i]) << "the half's solid";
            // The copy holds the half's layers and its sides' too.
            EXPECT_GT(countLayers(*drafted), layers[i]);
        }
    };
    check("made");
    ASSERT_TRUE(DiscardDraftedCavities(c.root, false));
    EXPECT_FALSE(c.root.HasDraftedCavity());
    // Nothing is left to discard at this point; with true the call makes both drafted cavities
    // from the halves all the same.
    ASSERT_TRUE(DiscardDraftedCavities(c.root, true));
    check("made again");
    EXPECT_FALSE(CreateDraftedCavity(c.root.EnsureChild(FIELD_KIND_UNDERCUT))) << "only halves are drafted";
}

// The moulded part is made from a half's drafted cavity only once that was changed: here
// its copy of the layers is lowered by 5 mm, which the part's floor shows or does not.
TEST(Cavities, AModifiedDraftedCavityStandsInForItsHalfInTheMouldedPart)
{
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        CalculatedBox c;
        // Works straight from the calculated tree: no cavities have to be created first.
        ASSERT_TRUE(CreateDraftedCavity(c.root, {}, &c.nearLine));
        M2dField& drafted = *c.root.GetChild(FIELD_KIND_LOWER)->GetChild(FIELD_KIND_DRAFTED_LOWER);
        for (uint32_t t = 0; t < drafted.GetTriangleSlotCount(); ++t)
            for (uint32_t k = 0; k < drafted.Triangle(t).zdata.size(); ++k)
                for (int32_t& z : drafted.Triangle(t).zdata[k].z)
                    z -= 5 * MM;
        // The layers are lowered by 50000 in both rounds, so the flag alone makes the difference.
        // With false the half's own layers are used and the floor stays at 0; with true it drops
        // to -50000.
        drafted.SetModified(modified);
        ASSERT_TRUE(CreateMouldedPart(c.root, 0));
        int32_t lowest = INT32_MAX;
        c.root.GetGeneratedMesh()->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* p : t->points)
                lowest = std::min(lowest, p->z);
        });
        EXPECT_EQ(lowest, modified ? -5 * MM : 0);
    }
}

// Only the layers of the old origin change, and they no longer name their side.
TEST(Cavities, RelabellingTakesOnlyTheOldOrigin)
{
    M2dField f;
    const uint32_t t = f.AddTriangle(f.FindOrAddPoint(0, 0, 0, 0), f.FindOrAddPoint(10, 0, 0, 0),
                                     f.FindOrAddPoint(0, 10, 0, 0));
    // Only its address matters, as a non-null source that can be seen to be cleared.
    int side = 0;
    const uint8_t origins[4] = {0, 2, 6, 10};
    for (int k = 0; k < 4; ++k) {
        M2dFieldZData r;
        // Heights of 0, 100, 200 and 300 keep the four records distinct and in ascending order, so
        // index k means the same record before and after.
        r.z[0] = r.z[1] = r.z[2] = 100 * k;
        r.origin = origins[k];
        r.source = &side;
        f.Triangle(t).zdata.Insert(r);
    }
    // The new origin comes first, the old one second: {0, 2, 6, 10} becomes {0, 2, 2, 10}.
    RelabelZData(f, 2, 6);
    const M2dFieldZList& z = f.Triangle(t).zdata;
    ASSERT_EQ(z.size(), 4u);
    const uint8_t expected[4] = {0, 2, 2, 10};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(z[k].origin, expected[k]) << k;
        // Records 1 and 2 both end with origin 2, but record 1 had it from the start and keeps its
        // source. Clearing by the new origin instead of the old one would fail here.
        EXPECT_EQ(z[k].source == nullptr, k == 2) << k;
    }
}

namespace {

// Lists the direct subfolders in their stored order, without going deeper.
std::vector<std::wstring> FolderNames(MStlFeature& f)
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < f.Features().Count(); ++i)
        names.emplace_back(f.Features().Get(i)->GetName());
    return names;
}

} // namespace

TEST(Cavities, ACavityTellsPartSurfacePlanesAndBlockApart)
{
    CalculatedBox c;
    ASSERT_TRUE(CreateCavities(c.root, true, false, false, false, 0));
    MStlBase& cavity = *c.root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh();
    MStlFeature& tree = cavity.GetSurfaceList();
    // The order counts as well as the names: the lookups by index 1 and 2 below rely on it.
    EXPECT_EQ(FolderNames(tree), (std::vector<std::wstring>{L"Model", L"PartingPlanes", L"Cavity"}));
    for (size_t i = 0; i < tree.Features().Count(); ++i) {
        MStlFeature* folder = tree.Features().Get(i);
        ASSERT_GT(folder->Surfaces().Count(), 0u) << i;
        for (size_t k = 0; k < folder->Surfaces().Count(); ++k)
            EXPECT_GT(folder->Surfaces().Get(k)->GetTriangles().GetCount(), 0u) << "pruned when empty";
    }
    EXPECT_STREQ(tree.Features().Get(1)->Surfaces().Get(0)->GetName(), L"PartingPlane");
    EXPECT_STREQ(tree.Features().Get(2)->Surfaces().Get(0)->GetName(), L"Cavity Surfaces");

    // Parting lines as curves: the block's outline and the box's, closed; a surface
    // without border still gets its (empty) set.
    c.root.PartingSurfaces().Append();
    MStlBase lines;
    // Writes into a separate, empty mesh, so the curves found are the builder's alone and the
    // cavity made above is left as it is.
    MtlOutputMeshBuilder builder(c.root, lines, 1);
    builder.AddPartingLineCurves();
    MStlFeature* curves = lines.GetCurveList();
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->CurveSets().Count(), 2u);
    auto* first = dynamic_cast<MStlFeatureItemCurveSet*>(curves->CurveSets().Get(0));
    auto* second = dynamic_cast<MStlFeatureItemCurveSet*>(curves->CurveSets().Get(1));
    // A failed cast gives null, so both are checked before their curves are counted.
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->GetName(), L"PartingLine");
    EXPECT_EQ(first->GetCurveCount(), 2);
    EXPECT_EQ(second->GetCurveCount(), 0);
}

// The preview's field part: the parting plane alone, at the line's height, covering the
// block outside the box's outline, with the parting line as curves; nothing without both
// halves.
TEST(Cavities, TheFieldPartIsTheFlatPartingPlaneBetweenBlockAndBox)
{
    CalculatedBox c;
    ASSERT_TRUE(CreateFieldPart(c.root));
    MStlBase* plane = c.root.GetGeneratedMesh();
    ASSERT_NE(plane, nullptr);
    EXPECT_STREQ(plane->GetName(), L"field_part_of_bracket");
    double area = 0;
    int32_t low = INT32_MAX, high = INT32_MIN;
    plane->ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *p = t->points[2];
        // Area of the triangle seen from above. Taking the absolute value for each triangle makes
        // overlapping or turned ones add to the sum instead of cancelling, so the total fits only
        // if the plane is covered once.
        area += std::abs((double(b->x) - a->x) * (double(p->y) - a->y) - (double(b->y) - a->y) * (double(p->x) - a->x)) / 2;
        for (const MStlPoint* q : t->points)
            low = std::min(low, q->z), high = std::max(high, q->z);
    });
    EXPECT_EQ(low, high) << "one flat plane";
    // The block's outline with its cut corners.
    const std::vector<M2dOutlinePoint>& outline = c.root.GetBox()->outline;
    double block = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const M2dOutlinePoint &a = outline[i], &b = outline[(i + 1) % outline.size()];
        block += (double(a.x) * b.y - double(b.x) * a.y) / 2;
    }
    // Taken after the sum, unlike for the triangles: single shoelace terms may rightly be
    // negative, and only the outline's direction is to be dropped.
    block = std::abs(block);
    EXPECT_NEAR(area, block - 100.0 * MM * 60.0 * MM, 1e-6 * block);
    ASSERT_NE(plane->GetCurveList(), nullptr);
    // One curve set for each parting surface, whether or not it has a border.
    EXPECT_EQ(plane->GetCurveList()->CurveSets().Count(), c.root.PartingSurfaces().Surfaces().size());
    EXPECT_EQ(c.root.GetChild(FIELD_KIND_LOWER)->SingleSurfaces().At(0)->FieldRecords().size(), 0u)
        << "the sides' triangles given back";

    CalculatedBox lowerOnly(true, false);
    EXPECT_FALSE(CreateFieldPart(lowerOnly.root));
    EXPECT_EQ(lowerOnly.root.GetGeneratedMesh(), nullptr);
}

// Both cavities and the moulded part take one place for a point the halves share: a point
// whose cut-short place turns over a sliver of the upper half only leaves it in the lower
// half too, and the lower half's triangle round it keeps its turn there.
TEST(Cavities, TheHalvesShareTheWholePlaceOfTheirSharedPoints)
{
    // P is (118/20, -119/20) = (5.9, -5.95). At x = 5.9 the line A-B is at y = -5.906, so P lies
    // just below it. Cut short to (5, -5) it lies above, as the line is at -5.005 there, and the
    // upper triangle turns over.
    M2dField root;
    M2dField* halves[2] = {&root.EnsureChild(FIELD_KIND_LOWER), &root.EnsureChild(FIELD_KIND_UPPER)};
    const M2dFieldPointValue a = M2dFieldPointValue::Integral(0, 0), b = M2dFieldPointValue::Integral(1000, -1001),
                             c = M2dFieldPointValue::Integral(0, -1000), p{118, -119, 20};
    const auto add = [](M2dField& f, M2dFieldPointValue u, M2dFieldPointValue v, M2dFieldPointValue w) {
        f.AddTriangle(f.FindOrAddPointValue(u), f.FindOrAddPointValue(v), f.FindOrAddPointValue(w));
    };
    // Alone, this wide triangle would accept (5, -5): it keeps its turn for any P right of x = 0.
    // It is the upper half's sliver that rules the place out, and the lower half has to follow.
    add(*halves[0], a, c, p);
    add(*halves[1], a, p, b); // cut short to (5, -5), P lies across A-B
    // Takes the root and not one half, so that a single table of places serves both.
    const MtlIntegralPlaces places = HalfFieldPlaces(root);
    const auto [x, y] = places.At(p);
    EXPECT_NE(std::make_pair(x, y), std::make_pair(5, -5));
    const M2dFieldPointValue placed = M2dFieldPointValue::Integral(x, y);
    for (const auto& t : {std::array{a, c, p}, std::array{a, p, b}}) {
        bool known = true, knownPlaced = true;
        const int exact = ExactSideOfLine(t[0], t[1], t[2], known);
        const int at = ExactSideOfLine(t[0] == p ? placed : t[0], t[1] == p ? placed : t[1], t[2] == p ? placed : t[2], knownPlaced);
        // Only the opposite turn is refused. A triangle squeezed flat gives 0 and passes, since
        // both exact turns are nonzero here.
        EXPECT_NE(at, -exact);
    }
}

namespace {

// Plain values copied out of a mesh, which stay valid when a later build replaces it. The defaults
// stand for a mesh that is not there.
struct ResultMesh {
    bool present = false, closed = false;
    uint32_t triangles = 0;
    double volume = 0;
    long crossings = 0;
};

// Lower, upper, undercut and moulded part as they came out of the cavities step.
std::array<ResultMesh, 4> ResultMeshes(M2dField& root)
{
    // Lower and upper must exist, as their children are used unchecked. The undercut child may be
    // missing, and its entry then keeps the defaults.
    MStlBase* meshes[4] = {root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh(),
                           root.GetChild(FIELD_KIND_UPPER)->GetGeneratedMesh(),
                           root.GetChild(FIELD_KIND_UNDERCUT) ? root.GetChild(FIELD_KIND_UNDERCUT)->GetGeneratedMesh()
                                                              : nullptr,
                           root.GetGeneratedMesh()};
    std::array<ResultMesh, 4> out;
    for (int i = 0; i < 4; ++i)
        if (MStlBase* m = meshes[i])
            out[i] = {true, IsClosed(*m), m->CountTriangles(), SignedVolume(*m), long(CountCrossingTriangles(*m))};
    return out;
}

} // namespace


// The undo state of a calculated tree, read back, makes the cavities the tree itself made:
// read into a fresh tree as well as into the live one, with the near-line records searched
// again for the surfaces read, as after an undo.
TEST(Cavities, ACalculatedTreeReadBackFromItsArchiveGivesTheSameCavities)
{
    const testsupport::TempFolder folder("corvan-cavities-");
    const std::filesystem::path dir = folder.Path();
    const MFileName path((dir / "undo.bin").wstring().c_str());
    for (const TestPart& p : kParts)
        for (const bool intoLive : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (intoLive ? ", into the live tree" : ", into a fresh tree"));
            CalculatedPart c(p);
            ASSERT_TRUE(c.calculated);
            MStlBase& part = c.part;
            M2dField& root = c.root;
            MtlNearLineTable& nearLine = c.nearLine;
            MFile out;
            ASSERT_TRUE(out.OPEN_WRITE(path));
            // Written before any cavity is built, so the archive holds the tree as calculated. It
            // is closed before the same path is opened for reading.
            ASSERT_TRUE(WriteToolingRecord(out, root, MtlToolingRecord::Tree).ok);
            out.CLOSE();

            ASSERT_TRUE(CreateCavities(root, true, true, true, true, 0, {}, &nearLine));
            // Has to come before the read: in the live case the second build works on this same
            // root and its meshes.
            const std::array<ResultMesh, 4> live = ResultMeshes(root);

            // Stays null when the live tree is read into, which is how the tree to build on is
            // chosen below. Declared after the calculated part, it is destroyed before the mesh it
            // is attached to.
            std::unique_ptr<M2dField> fresh;
            MFile in;
            ASSERT_TRUE(in.OPEN_READ(path));
            if (intoLive) {
                const MtlArchiveResult r = ReadToolingRecord(in, root, MtlToolingRecord::Tree);
                ASSERT_TRUE(r.ok) << r.error;
            } else {
                // The part's mesh is handed in by the caller, and the new root comes back owned by
                // the result, so it is moved out before the result goes out of scope.
                MtlFieldArchiveRead r = ReadFieldArchive(in, &part);
                ASSERT_TRUE(r.result.ok) << r.result.error;
                fresh = std::move(r.root);
            }
            in.CLOSE();
            M2dField& back = fresh ? *fresh : root;
            // The table is keyed by the surfaces' addresses, so the one filled for the calculated
            // tree cannot serve surfaces that were read in. Distance and angle for the new search
            // come from those surfaces and so have to survive the archive.
            MtlNearLineTable searched;
            for (MtlPartingSurface& s : back.PartingSurfaces().Surfaces())
                SetNearLineSearch(s, s.searchDistance, s.searchAngle, searched[&s]);
            ASSERT_TRUE(CreateCavities(back, true, true, true, true, 0, {}, &searched));
            const std::array<ResultMesh, 4> again = ResultMeshes(back);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(again[i].present, live[i].present);
                EXPECT_EQ(again[i].closed, live[i].closed);
                EXPECT_EQ(again[i].triangles, live[i].triangles);
                // For a result missing both times the volumes and the tolerance are all 0, which
                // still passes.
                EXPECT_NEAR(again[i].volume, live[i].volume, 1e-9 * std::fabs(live[i].volume));
                EXPECT_EQ(again[i].crossings, 0);
                if (live[i].triangles > 0)
                    EXPECT_TRUE(live[i].closed);
            }
        }
}
