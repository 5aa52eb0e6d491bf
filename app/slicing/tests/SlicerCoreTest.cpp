/*
 * Tests the triangle slicers and the graph-edge slicer on small generated meshes. A table pairs
 * four kinds of source with three kinds of target; Slice picks the source class for a pairing, and
 * RunInto builds a slicer around one target and returns polylines in a form that no longer depends
 * on that target, so results can be compared across pairings. The later tests drive slicers
 * directly: the walk along open polylines, bitwise closure, a mesh switched to compact storage,
 * runs without a source, and edge clipping. A slicer is handed the addresses of its target, medium
 * and source, so these must exist while it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "SlicerTestSupport.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/slicer/MStlOperatorSlicer.h"

using namespace slicertest;

namespace {

// The twelve triangle-slicer instances: source kind by target kind.
enum class SourceKind { Standard, StandardPlaced, Compact, CompactPlaced };
enum class TargetKind { Slice, Layer, ContourLayer };

struct Instance {
    SourceKind source;
    TargetKind target;
};

const Instance kInstances[] = {
    {SourceKind::Standard, TargetKind::Slice},       {SourceKind::StandardPlaced, TargetKind::Slice},
    {SourceKind::Compact, TargetKind::Slice},        {SourceKind::CompactPlaced, TargetKind::Slice},
    {SourceKind::Standard, TargetKind::Layer},       {SourceKind::StandardPlaced, TargetKind::Layer},
    {SourceKind::Compact, TargetKind::Layer},        {SourceKind::CompactPlaced, TargetKind::Layer},
    {SourceKind::Standard, TargetKind::ContourLayer}, {SourceKind::StandardPlaced, TargetKind::ContourLayer},
    {SourceKind::Compact, TargetKind::ContourLayer}, {SourceKind::CompactPlaced, TargetKind::ContourLayer},
};

// The enum values index the two tables, so the entries must stand in the order of the enumerators:
// CompactPlaced has the value 3 and picks the fourth name.
std::string Name(const Instance& i)
{
    static const char* sources[] = {"standard", "standard placed", "compact", "compact placed"};
    static const char* targets[] = {"slice", "layer", "contour layer"};
    return std::string(sources[int(i.source)]) + " -> " + targets[int(i.target)];
}

// Runs one slicer once on a target of the given kind and reads what it wrote.
template <class Slicer, class Source>
Polylines RunInto(TargetKind kind, Source& source, int32_t level)
{
    // All three values are equal here, so the level and the range around it coincide. The
    // graph-edge test fills the same fields with level 50, lower 25 and upper 75.
    MSliceMediumZ medium{level, level, level};
    switch (kind) {
    case TargetKind::Slice: {
        M2DSlice slice;
        MSliceTargetM2DSlice target(&slice);
        // With is a member template of a dependent type, which is why the template keyword is
        // needed to name it.
        typename Slicer::template With<MSliceTargetM2DSlice> slicer(&target, &medium, &source);
        EXPECT_EQ(0, slicer.Run(true));
        return Read(slice);
    }
    case TargetKind::Layer: {
        HatchLayer layer;
        InitListContour(&layer);
        // A value other than 0 is planted so that the check after the run shows that Run wrote the
        // field; a 0 left from the start would prove nothing.
        layer.value = 77;
        MSliceTargetLayer target(&layer);
        typename Slicer::template With<MSliceTargetLayer> slicer(&target, &medium, &source);
        EXPECT_EQ(0, slicer.Run(true));
        EXPECT_EQ(0, layer.value);
        // The layer has to be read before it is cleared, since out is returned after the contour
        // list has been emptied.
        Polylines out = Read(layer);
        ClearListContour(&layer);
        return out;
    }
    case TargetKind::ContourLayer: {
        CONTOUR_LAYER layer;
        InitContourLayer(&layer);
        MSliceTargetContourLayer target(&layer);
        typename Slicer::template With<MSliceTargetContourLayer> slicer(&target, &medium, &source);
        EXPECT_EQ(0, slicer.Run(true));
        Polylines out = Read(layer);
        ClearContourLayer(&layer);
        return out;
    }
    }
    // Reached only if kind holds no enumerator, because each case above returns.
    return {};
}

// Fixes the source type and leaves the target type open, so that RunInto can choose the target
// inside its switch.
template <class Source>
struct StandardSlicer {
    template <class Target>
    using With = MStlOperatorSlicerTemplate<Source, Target, MSliceMediumZ, float>;
};
// Has the same form as StandardSlicer, so RunInto works with either slicer family without knowing
// which one it got.
template <class Source>
struct CompactSlicer {
    template <class Target>
    using With = MStlCompactOperatorSlicerTemplate<Source, Target, MSliceMediumZ, float>;
};

// The program's pairings: Z-optimised standard sources for slices, plain ones for layers.
Polylines Slice(const Instance& i, MStlBase& mesh, MStlCompact& compact, int32_t level, const MMTransform* placement)
{
    const bool slice = i.target == TargetKind::Slice;
    // Standard sources are different classes for slices and for layers, so each branch builds its
    // own object and instantiates RunInto for that type. One compact class serves all three
    // targets. Only the placed cases use placement; the caller passes null for the others.
    switch (i.source) {
    case SourceKind::Standard:
        if (slice) {
            MSliceSourceStlStandardZOptimized s(&mesh);
            return RunInto<StandardSlicer<MSliceSourceStlStandardZOptimized>>(i.target, s, level);
        } else {
            MSliceSourceStlStandard s(&mesh);
            return RunInto<StandardSlicer<MSliceSourceStlStandard>>(i.target, s, level);
        }
    case SourceKind::StandardPlaced:
        if (slice) {
            MSliceSourceStlStandardTransformedZOptimized s(&mesh, placement);
            return RunInto<StandardSlicer<MSliceSourceStlStandardTransformedZOptimized>>(i.target, s, level);
        } else {
            MSliceSourceStlStandardTransformed s(&mesh, placement);
            return RunInto<StandardSlicer<MSliceSourceStlStandardTransformed>>(i.target, s, level);
        }
    case SourceKind::Compact: {
        MSliceSourceStlCompact s(&compact);
        return RunInto<CompactSlicer<MSliceSourceStlCompact>>(i.target, s, level);
    }
    case SourceKind::CompactPlaced: {
        MSliceSourceStlCompactTransformed s(&compact, placement);
        return RunInto<CompactSlicer<MSliceSourceStlCompactTransformed>>(i.target, s, level);
    }
    }
    return {};
}

// What a fixture predicts about one polyline. It holds no coordinates, so placed and unplaced
// results can be held against the same expectation.
struct Shape {
    bool closed;
    bool outer;
    // Includes the repeated closing point of a closed polyline: a cut through a cube crosses 8
    // wall triangles and gives 9.
    size_t points;
    // Compares closed, then outer, then points, with false before true, so {true, false, 65} sorts
    // before {true, true, 65}.
    bool operator<(const Shape& o) const { return std::tie(closed, outer, points) < std::tie(o.closed, o.outer, o.points); }
    bool operator==(const Shape& o) const = default;
};

// The result is sorted, so the order in which a slicer finds its polylines does not matter. An
// open polyline gets outer = false whatever its own flag holds, and the expected lists have to
// follow that.
std::vector<Shape> Shapes(const Polylines& lines)
{
    std::vector<Shape> out;
    for (const Polyline& l : lines)
        out.push_back({l.closed, l.closed && l.outer, l.points.size()});
    std::sort(out.begin(), out.end());
    return out;
}

// A triangular prism along X lying on its sharp lower edge at z = 0.
void AddPrismOnEdge(MStlBase& m, int32_t s)
{
    // Points 0 and 3 are the ends of the lower edge; the other four are the corners of the top
    // face at z = s.
    const P3 p[6] = {{0, 0, 0}, {0, -s, s}, {0, s, s}, {s, 0, 0}, {s, -s, s}, {s, s, s}};
    // The centroid of the triangular section, half way along X: for s = 1000 it is (500, 0,
    // 666.7). It must lie strictly inside the prism to serve as the interior reference for each
    // triangle.
    const MMPoint3d<double> inside(s / 2.0, 0, s * 2.0 / 3.0);
    // Two end triangles, four for the sloping sides and two for the top. A level at half height
    // crosses all but the top pair, so 6 crossings and the closing point make the 7 points
    // expected of the prism.
    const int f[8][3] = {{0, 1, 2}, {3, 4, 5}, {0, 1, 4}, {0, 4, 3}, {0, 2, 5}, {0, 5, 3}, {1, 2, 5}, {1, 5, 4}};
    for (const auto& t : f)
        AddFacing(m, p[t[0]], p[t[1]], p[t[2]], inside);
}

struct Fixture {
    const char* name;
    // Fills an empty mesh. The test calls it once per fixture, and all twelve instances then slice
    // the same mesh or its compact copy.
    std::function<void(MStlBase&)> build;
    int32_t level;
    // Must be in the order of Shape's operator<, because the test compares the two vectors element
    // by element.
    std::vector<Shape> expected;
};

std::vector<Fixture> Fixtures()
{
    // The point counts follow from the crossed triangles: each gives one point, and a closed line
    // repeats its first. The tetrahedron has 3 sides, so 4 points; the sphere has 24 segments of
    // two triangles, so 49; each tube wall has 32 of them, so 65. With the hole, the outer wall
    // gives an open line of 64 points and the inner wall still closes. A vertex exactly on the
    // level counts as below it, so the top of the cube has nothing above the level and yields no
    // line.
    return {
        {"cube through its middle", [](MStlBase& m) { fixtures::AddCube(m, 1000); }, 500, {{true, true, 9}}},
        // The bottom face lies in the level: its points count as below, the walls cross.
        {"cube base in the level", [](MStlBase& m) { fixtures::AddCube(m, 1000); }, 0, {{true, true, 9}}},
        {"cube top in the level", [](MStlBase& m) { fixtures::AddCube(m, 1000); }, 1000, {}},
        {"tetrahedron on its base", [](MStlBase& m) { AddTetrahedron(m, 0); }, 0, {{true, true, 4}}},
        // Every point is the apex: a polyline of zero area, which bounds nothing.
        {"tetrahedron apex on the level", [](MStlBase& m) { AddTetrahedron(m, 0, true); }, 0, {}},
        {"prism's lowest edge on the level", [](MStlBase& m) { AddPrismOnEdge(m, 1000); }, 0, {}},
        {"prism above its lowest edge", [](MStlBase& m) { AddPrismOnEdge(m, 1000); }, 500, {{true, true, 7}}},
        {"sphere's lowest vertex on the level", [](MStlBase& m) { AddSphere(m, 10000, 24, 12); }, -10000, {}},
        {"sphere's highest vertex on the level", [](MStlBase& m) { AddSphere(m, 10000, 24, 12); }, 10000, {}},
        {"sphere", [](MStlBase& m) { AddSphere(m, 10000, 24, 12); }, 1234, {{true, true, 49}}},
        {"thick tube", [](MStlBase& m) { AddThickTube(m, 10000, 6000, 10000, 32); }, 5000,
         {{true, false, 65}, {true, true, 65}}},
        {"tube with a hole across the level", [](MStlBase& m) { AddThickTube(m, 10000, 6000, 10000, 32, 16); }, 5000,
         {{false, false, 64}, {true, false, 65}}},
    };
}

} // namespace

TEST(SlicerCore, EveryInstanceCutsTheFixtures)
{
    MMTransformMatrix shift;
    // Z is not shifted, so a fixture's level also holds for its placed instances. The shift in X
    // is about ten times the reach of the largest fixture, so X alone tells a placed point from an
    // unplaced one.
    shift.SetTranslation({100000, -50000, 0});
    for (const Fixture& f : Fixtures()) {
        MStlBase mesh;
        f.build(mesh);
        std::unique_ptr<MStlCompact> compact = CompactCopy(mesh);
        Polylines plain;
        for (const Instance& i : kInstances) {
            SCOPED_TRACE(std::string(f.name) + ": " + Name(i));
            const bool placed = i.source == SourceKind::StandardPlaced || i.source == SourceKind::CompactPlaced;
            const Polylines lines = Slice(i, mesh, *compact, f.level, placed ? &shift : nullptr);
            EXPECT_EQ(f.expected, Shapes(lines));
            for (const Polyline& l : lines) {
                if (l.closed) {
                    EXPECT_EQ(l.points.front(), l.points.back());
                }
                for (const auto& p : l.points)
                    EXPECT_EQ(placed, p.first > 50000);
            }
            // The untransformed instances agree point for point.
            if (!placed) {
                // The first unplaced result that is not empty becomes the reference for the rest.
                // For a fixture that yields no lines, plain simply stays empty; the comparison of
                // shapes has already covered that case.
                if (plain.empty())
                    plain = Canonical(lines);
                else
                    EXPECT_EQ(plain, Canonical(lines));
            }
        }
    }
}

TEST(SlicerCore, OpenPolylinesFollowTheWalkBothWays)
{
    // The hole is half way round and the walk starts at the first triangle, at angle 0: the
    // polyline is traced forward to one side of the hole and back to the other.
    MStlBase mesh;
    AddThickTube(mesh, 10000, 6000, 10000, 32, 16);
    MSliceSourceStlStandard source(&mesh);
    RecordingTarget target;
    MSliceMediumZ medium{5000, 5000, 5000};
    MStlOperatorSlicerTemplate<MSliceSourceStlStandard, RecordingTarget, MSliceMediumZ, float> slicer(&target, &medium,
                                                                                                      &source);
    slicer.Run(true);
    // One open polyline from the outer wall, which has the hole, and one closed polyline from the
    // inner wall.
    EXPECT_EQ(2u, slicer.GetPolylineCount());
    const auto open = std::find_if(target.lines.begin(), target.lines.end(), [](const auto& l) { return !l.closed; });
    ASSERT_NE(open, target.lines.end());
    // An open line has one point more than it has segments, so 64 points mean 63 crossed triangles
    // out of the 64 around the wall.
    ASSERT_EQ(64u, open->points.size());
    // Clockwise seen from above, one small step at a time, round to the other side of the hole.
    double previous = 0, swept = 0;
    for (size_t k = 0; k < open->points.size(); ++k) {
        const double a = std::atan2(double(open->points[k][1]), double(open->points[k][0]));
        if (k > 0) {
            // atan2 jumps by a full turn at the negative X axis; remainder brings the difference
            // back to the short way round. From -3.1 to 3.1 the plain difference is 6.2, but the
            // step is 6.2 - 6.283, about -0.083, and still counts as clockwise.
            const double d = std::remainder(a - previous, 2 * M_PI);
            EXPECT_LT(d, 0) << k;
            // Two triangles share each facet of 1/32 turn, so one step has to stay below a whole
            // facet, about 0.196.
            EXPECT_GT(d, -2 * M_PI / 32) << k;
            swept -= d;
        }
        previous = a;
    }
    // The lower bound is about 5.89 of 6.283. A trace that went only one way from the start to the
    // hole would sweep about half a turn and fail here.
    EXPECT_GT(swept, 2 * M_PI * 30 / 32);
    EXPECT_LT(swept, 2 * M_PI);
    // Both ends lie at the hole, half way round from the start.
    for (const auto& end : {open->points.front(), open->points.back()})
        EXPECT_LT(std::fabs(std::remainder(std::atan2(double(end[1]), double(end[0])) - M_PI, 2 * M_PI)), 0.3);
}

TEST(SlicerCore, ClosedPolylinesCloseBitForBitFromEverySource)
{
    MStlBase mesh;
    AddSphere(mesh, 100000, 40, 21, 3, -7, 11);
    AddThickTube(mesh, 70000, 33333, 150000, 29, -1, 400001, -2);
    std::unique_ptr<MStlCompact> compact = CompactCopy(mesh);
    MMTransformMatrix placement;
    // A turn of 0.7 about a slanted axis leaves few coordinates round, so the placed sources have
    // to close their polylines in spite of real rounding.
    placement.SetRotationAroundAxis({1000, -3000, 50}, {1, 2, 3}, 0.7);
    placement.Translate(MMPoint3d<double>(12345.5, -777, 3));
    // Each swept source below has a sweep of its own: the placement tilts the mesh, so its
    // triangles have other Z values than the unplaced ones.
    MSliceTriangleSweep compactSweep, placedSweep;

    // The slicers below have different types, hence auto&. An ASSERT inside a lambda returns from
    // the lambda only, so a failure with one slicer still lets the following ones be checked.
    auto check = [&](auto& slicer, RecordingTarget& target, const char* name) {
        SCOPED_TRACE(name);
        MSliceMediumZ medium{};
        // The slicers are constructed with a null medium, so this must come before the first Run.
        // The medium is local to the lambda, so a slicer must not run again after check has
        // returned unless it gets another one.
        slicer.SetMedium(&medium);
        size_t closed = 0;
        // Runs through 181 levels in rising order. The slicer has the medium's address, so
        // changing the level in place is enough for the next run.
        for (int32_t level = -120000; level < 200000; level += 1777) {
            medium.level = level;
            slicer.Run(true);
            for (const auto& l : target.lines) {
                // The count announced for a polyline has to match the points that really arrived,
                // for open and closed lines alike.
                EXPECT_EQ(l.announced, l.points.size());
                if (!l.closed)
                    continue;
                ++closed;
                ASSERT_GE(l.points.size(), 2u);
                // memcmp is stricter than ==, which takes 0.0 and -0.0 as equal. Interpolating a
                // crossing from the other end of its edge can round differently in the last bit,
                // and that would show here.
                EXPECT_EQ(0, std::memcmp(l.points.front().data(), l.points.back().data(), sizeof(float) * 2));
            }
            // Both meshes are built without a hole, so an open line would mean that the walk lost
            // its way between neighbouring triangles.
            EXPECT_TRUE(std::all_of(target.lines.begin(), target.lines.end(), [](const auto& l) { return l.closed; }));
        }
        // Keeps the test from passing merely because nothing was cut.
        EXPECT_GT(closed, 100u);
    };
    RecordingTarget t;
    {
        MSliceSourceStlStandard s(&mesh);
        MStlOperatorSlicerTemplate<MSliceSourceStlStandard, RecordingTarget, MSliceMediumZ, float> slicer(&t, nullptr, &s);
        check(slicer, t, "standard");
    }
    {
        MSliceSourceStlStandardZOptimized s(&mesh);
        MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, RecordingTarget, MSliceMediumZ, float> slicer(
            &t, nullptr, &s);
        check(slicer, t, "standard, Z-optimised");
    }
    {
        MSliceSourceStlStandardTransformed s(&mesh, &placement);
        MStlOperatorSlicerTemplate<MSliceSourceStlStandardTransformed, RecordingTarget, MSliceMediumZ, float> slicer(
            &t, nullptr, &s);
        check(slicer, t, "standard placed");
    }
    {
        MSliceSourceStlStandardTransformedZOptimized s(&mesh, &placement);
        MStlOperatorSlicerTemplate<MSliceSourceStlStandardTransformedZOptimized, RecordingTarget, MSliceMediumZ, float>
            slicer(&t, nullptr, &s);
        check(slicer, t, "standard placed, Z-optimised");
    }
    {
        MSliceSourceStlCompact s(compact.get());
        MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, RecordingTarget, MSliceMediumZ, float> slicer(&t, nullptr,
                                                                                                             &s);
        check(slicer, t, "compact");
    }
    {
        // The sweep is optional: the block above uses the same source class without one, and both
        // have to meet the same checks.
        MSliceSourceStlCompact s(compact.get(), &compactSweep);
        MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, RecordingTarget, MSliceMediumZ, float> slicer(&t, nullptr,
                                                                                                             &s);
        check(slicer, t, "compact, swept");
    }
    {
        MSliceSourceStlCompactTransformed s(compact.get(), &placement, &placedSweep);
        MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompactTransformed, RecordingTarget, MSliceMediumZ, float> slicer(
            &t, nullptr, &s);
        check(slicer, t, "compact placed, swept");
    }
}

TEST(SlicerCore, HybridCompactMeshSlicesLikeTheStandardOne)
{
    MStlBase mesh;
    AddSphere(mesh, 50000, 30, 17);
    AddThickTube(mesh, 20000, 10000, 40000, 24, 5, 200000, 0);
    // Must be filled before the storage switch below, because a standard source finds nothing in
    // the mesh afterwards.
    std::vector<Polylines> expected;
    for (int32_t level = -45000; level < 45000; level += 3001) {
        MSliceSourceStlStandard s(&mesh);
        expected.push_back(Canonical(RunInto<StandardSlicer<MSliceSourceStlStandard>>(TargetKind::ContourLayer, s, level)));
    }
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(MStlStorageState::Compact, mesh.GetStorageState());
    // The reference is obtained from the mesh's own hybrid storage, unlike the separate copy that
    // CompactCopy makes in the other tests, so mesh has to outlive its use.
    MStlCompact& compact = mesh.GetHybrid().GetCompact();
    MSliceTriangleSweep sweep;
    size_t k = 0;
    // Bounds and step must equal those of the loop that filled expected, 30 levels in each, since
    // k pairs the runs by position. The source is new for each level, while the sweep is carried
    // on through the rising levels.
    for (int32_t level = -45000; level < 45000; level += 3001, ++k) {
        MSliceSourceStlCompact s(&compact, &sweep);
        // The reference came through a contour layer and this run goes into a slice; Canonical
        // brings both into a form that can be compared.
        EXPECT_EQ(expected[k], Canonical(RunInto<CompactSlicer<MSliceSourceStlCompact>>(TargetKind::Slice, s, level)))
            << level;
    }
    // A standard source on a mesh that is not standard any more finds nothing.
    MSliceSourceStlStandardZOptimized z(&mesh);
    // Z 0 passes through the sphere, so an empty list comes from the storage state and not from a
    // level that misses the mesh.
    z.Advance(0, 0);
    EXPECT_TRUE(z.GetCandidates().empty());
}

TEST(SlicerCore, WithoutASourceARunDoesNothing)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    MSliceMediumZ medium{};
    MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float> a(
        &target, &medium, nullptr);
    // 1 reports that there was no source to work on. A run that has a source returns 0 even if it
    // finds nothing, as the end of this test shows.
    EXPECT_EQ(1, a.Run(true));
    // The graph slicer takes the target type before the source type, the reverse of the triangle
    // slicers.
    MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandard, MSliceMediumZ, float> g(&target, &medium,
                                                                                                        nullptr);
    EXPECT_EQ(1, g.Run(true));
    // A source whose mesh is gone: an empty run.
    auto* mesh = new MStlBase;
    fixtures::AddCube(*mesh, 100);
    // The source is built while the mesh exists and is used after the mesh has been deleted, so it
    // has to notice by itself that the mesh is gone. The mesh is on the heap so that its life can
    // end before the source's.
    MSliceSourceStlStandardZOptimized source(mesh);
    delete mesh;
    a.SetSource(&source);
    EXPECT_EQ(0, a.Run(true));
    EXPECT_EQ(0u, slice.GetContours().GetCount());
}

// ---- graph edges ----

namespace {

using GraphSlicer = MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandard, MSliceMediumZ, float>;

// The third member stays null; the clipping cases compare only the two end points.
GraphSlicer::Segment Segment(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return {{x1, y1, z1}, {x2, y2, z2}, nullptr};
}

} // namespace

TEST(SlicerCore, GraphEdgesAreClippedToTheRange)
{
    struct Case {
        const char* name;
        GraphSlicer::Segment in;
        int32_t lower, upper;
        bool kept;
        // Looked at only if kept is true, so the dropped cases leave it empty.
        GraphSlicer::Segment out;
    };
    // The range includes lower and excludes upper. Ends outside move along the edge: for (0, 0, 0)
    // to (100, 50, 100) cut at 25 and 75, the factors 0.25 and 0.75 give (25, 12.5, 25) and (75,
    // 37.5, 75). An edge that only touches lower shrinks to a point and is kept. If lower equals
    // upper, that interval would be empty, so another rule holds: a rising edge counts if it ends
    // on the level but not if it starts there. Two rising edges joined at the level thus give one
    // point.
    const Case cases[] = {
        {"rising inside", Segment(0, 0, 10, 10, 0, 20), 0, 100, true, Segment(0, 0, 10, 10, 0, 20)},
        {"rising through both", Segment(0, 0, 0, 100, 50, 100), 25, 75, true, Segment(25, 12.5f, 25, 75, 37.5f, 75)},
        {"rising ending at the lower Z", Segment(0, 0, 0, 10, 20, 50), 50, 100, true, Segment(10, 20, 50, 10, 20, 50)},
        {"rising starting at the upper Z", Segment(0, 0, 100, 10, 20, 150), 50, 100, false, {}},
        {"rising below", Segment(0, 0, 0, 10, 20, 49), 50, 100, false, {}},
        {"falling through both", Segment(100, 50, 100, 0, 0, 0), 25, 75, true, Segment(75, 37.5f, 75, 25, 12.5f, 25)},
        {"falling starting at the lower Z", Segment(3, 4, 50, 0, 0, 0), 50, 100, true, Segment(3, 4, 50, 3, 4, 50)},
        {"falling ending at the upper Z", Segment(0, 0, 150, 3, 4, 100), 50, 100, false, {}},
        {"level inside", Segment(0, 0, 50, 9, 9, 50), 50, 100, true, Segment(0, 0, 50, 9, 9, 50)},
        {"level at the upper Z", Segment(0, 0, 100, 9, 9, 100), 50, 100, false, {}},
        // Point mode: only edges reaching the level, collapsed onto the crossing.
        {"point mode, crossing", Segment(0, 0, 0, 100, 10, 100), 40, 40, true, Segment(40, 4, 40, 40, 4, 40)},
        {"point mode, ending on the level", Segment(0, 0, 0, 100, 10, 40), 40, 40, true, Segment(100, 10, 40, 100, 10, 40)},
        {"point mode, starting on the level", Segment(0, 0, 40, 100, 10, 90), 40, 40, false, {}},
        {"point mode, level edge on the level", Segment(0, 0, 40, 100, 10, 40), 40, 40, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clip changes the segment it is given, so it works on a copy of the table entry.
        GraphSlicer::Segment s = c.in;
        ASSERT_EQ(c.kept, GraphSlicer::Clip(s, c.lower, c.upper));
        if (!c.kept)
            continue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.out.first[k], s.first[k]) << k;
            EXPECT_EQ(c.out.second[k], s.second[k]) << k;
        }
    }
}

TEST(SlicerCore, GraphEdgesBecomeOneBlock)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    MStlGraph* graph = mesh.GetGraphFeature()->NewGraph();
    // The edge from bottom to top has x = y = z all along, so its expected crossings can be read
    // straight from the Z values.
    MStlPoint* bottom = mesh.FindPoint(0, 0, 0);
    MStlPoint* top = mesh.FindPoint(100, 100, 100);
    MStlPoint* side = mesh.FindPoint(100, 0, 0);
    graph->GetEdges().AddEdge(bottom, top);
    graph->GetEdges().AddEdge(bottom, side); // level: outside [25, 75)
    M2DSlice slice;
    {
        // The access object has a block of its own, so the edit is over before the slicer writes
        // to the same slice.
        M2DSliceContoursAccess c = slice.EditContours();
        c->AddContour()->AddPoint(1, 2);
    }
    MSliceTargetM2DSlice target(&slice);
    MSliceMediumZ medium{50, 25, 75};
    MSliceSourceStlStandard source(&mesh);
    GraphSlicer slicer(&target, &medium, &source);
    // What the slice held stays unless a clear is asked for.
    EXPECT_EQ(0, slicer.Run(false));
    EXPECT_EQ(1u, slice.GetContours().GetCount());
    ASSERT_EQ(1u, slice.GetVectors().GetCount());
    const M2DSliceVectorBlock& block = *slice.GetVectors().GetLayer().head;
    ASSERT_EQ(1u, block.size());
    // x and y of the diagonal's two ends after clipping at Z 25 and 75.
    EXPECT_EQ((M2DSliceVector{25, 25, 75, 75}), block[0]);

    // Point mode: one point per edge, in a point block.
    target.pointsForGraphEdges = true;
    // The slicer was given the addresses of target and medium, so the new flag and range take
    // effect without building it again.
    medium = {40, 40, 40};
    EXPECT_EQ(0, slicer.Run(true));
    // A clearing run removes all that the first run left, contours and vectors too, although it
    // writes only points itself.
    EXPECT_EQ(0u, slice.GetContours().GetCount());
    EXPECT_EQ(0u, slice.GetVectors().GetCount());
    ASSERT_EQ(1u, slice.GetPoints().GetCount());
    const M2DSlicePointBlock& points = *slice.GetPoints().GetLayer().head;
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ((M2DSlicePoint{40, 40}), points[0]);

    // Placed: the ends moved in double precision.
    MMTransformMatrix shift;
    shift.SetTranslation({1000, -2000, 10});
    MSliceSourceStlStandardTransformed placed(&mesh, &shift);
    MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandardTransformed, MSliceMediumZ, float> p(
        &target, &medium, &placed);
    // The mesh is raised by 10, so level 60 meets the diagonal at its own height of 50. The point
    // (50, 50) then moves by (1000, -2000) to (1050, -1950). The second edge now lies at Z 10 and
    // is not reached, so one segment remains.
    medium = {60, 60, 60};
    EXPECT_EQ(0, p.Run(true));
    ASSERT_EQ(1u, p.GetSegments().size());
    EXPECT_EQ((M2DSlicePoint{1050, -1950}), (*slice.GetPoints().GetLayer().head)[0]);
}
