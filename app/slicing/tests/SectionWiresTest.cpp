#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "slicing/sections/SectionWires.h"

namespace {

const SectionAxis kAxes[] = {SectionAxis::X, SectionAxis::Y, SectionAxis::Z};

// Mesh coordinates of the point with plane coordinates (p, q) and axis coordinate a.
std::array<int32_t, 3> Put(SectionAxis axis, int32_t p, int32_t q, int32_t a)
{
    switch (axis) {
    case SectionAxis::X:
        return {a, p, q};
    case SectionAxis::Y:
        return {q, a, p};
    default:
        return {p, q, a};
    }
}

MStlTriangle* AddTriangle(MStlBase& mesh, SectionAxis axis, const std::array<int32_t, 3> (&pqa)[3])
{
    const auto a = Put(axis, pqa[0][0], pqa[0][1], pqa[0][2]);
    const auto b = Put(axis, pqa[1][0], pqa[1][1], pqa[1][2]);
    const auto c = Put(axis, pqa[2][0], pqa[2][1], pqa[2][2]);
    return mesh.AddTriangle(a.data(), b.data(), c.data());
}

struct Section {
    uint32_t crossing = 0;
    std::vector<SECTION_WIRE> wires;
};

Section Cut(MStlBase& mesh, SectionAxis axis, int32_t c, SectionWireRecord* record = nullptr)
{
    Section s;
    s.crossing = CountCrossingTriangles(mesh, axis, c);
    std::vector<int32_t> buffer(size_t(s.crossing) * 4);
    size_t written = 0;
    TraceSectionWires(mesh, buffer, written, axis, c);
    SectionWireRecord local;
    SectionWireRecord& r = record ? *record : local;
    AppendSectionWires(buffer, r.wires, written, axis, c);
    for (auto* n = r.wires.head; n; n = n->next)
        s.wires.push_back(n->value);
    return s;
}

// The plane coordinates of a wire's two ends.
std::array<int32_t, 4> PlaneEnds(const SECTION_WIRE& w, SectionAxis axis)
{
    switch (axis) {
    case SectionAxis::X:
        return {w.y1, w.z1, w.y2, w.z2};
    case SectionAxis::Y:
        return {w.z1, w.x1, w.z2, w.x2};
    default:
        return {w.x1, w.y1, w.x2, w.y2};
    }
}

// An undirected segment, for comparing sets of wires.
std::array<int32_t, 4> Undirected(std::array<int32_t, 4> e)
{
    if (std::make_pair(e[2], e[3]) < std::make_pair(e[0], e[1]))
        e = {e[2], e[3], e[0], e[1]};
    return e;
}

} // namespace

TEST(SectionWires, ClassificationTable)
{
    struct Case {
        int32_t a[3];
        int code, state;
    };
    const int32_t c = 5;
    const Case cases[] = {
        {{1, 2, 3}, 0, 1},    {{6, 7, 8}, 0, 2},                         // one side
        {{0, 9, 1}, 3, 3},    {{9, 0, 0}, 5, 3},   {{9, 9, 0}, 6, 3},    // two edges cross
        {{5, 0, 9}, 10, 3},   {{0, 5, 9}, 11, 3},  {{9, 0, 5}, 12, 3},   // a vertex between
        {{5, 0, 1}, 0, 1},    {{5, 7, 9}, 0, 2},   {{0, 5, 2}, 0, 1},    // a vertex only touching
        {{5, 5, 0}, 21, 3},   {{5, 0, 5}, 22, 3},  {{0, 5, 5}, 23, 3},   // an edge, third below
        {{5, 5, 9}, 0, 2},    {{5, 9, 5}, 0, 2},   {{9, 5, 5}, 0, 2},    // an edge, third above
        {{5, 5, 5}, 33, 3},                                              // in the plane
        {{-2147483647 - 1, 2147483647, 0}, 3, 3},                        // no overflow
    };
    for (const Case& k : cases) {
        const int32_t cc = k.a[0] == -2147483647 - 1 ? 1 : c;
        const SectionTriangleClass s = ClassifySectionTriangle(k.a, cc);
        const int code = s.state == 3 ? s.code : 0;
        EXPECT_EQ(code, k.code) << k.a[0] << " " << k.a[1] << " " << k.a[2];
        EXPECT_EQ(s.state, k.state) << k.a[0] << " " << k.a[1] << " " << k.a[2];
    }
}

TEST(SectionWires, CrossingPointsAreExactAndRoundedHalfAwayFromZero)
{
    struct Case {
        int32_t aA, aB, pA, pB, c, expected;
    };
    const Case cases[] = {
        {0, 10, 0, 1, 5, 1},     // t = 0.5 from the first end: 0.5 -> 1
        {10, 0, 1, 0, 5, 1},     // the same edge the other way
        {0, 10, 0, -1, 5, -1},   // -0.5 -> -1
        {0, 10, 0, 7, 5, 4},     // 3.5 -> 4
        {0, 3, 0, 10, 1, 3},     // 3.33 -> 3
        {0, 3, 0, 10, 2, 7},     // 6.67 -> 7
        {-2000000000, 2000000000, -2000000000, 2000000000, 0, 0},
        {-2000000000, 2000000001, 2147483647, -2147483647 - 1, 1, -1}, // -1.037
    };
    for (const Case& k : cases)
        EXPECT_EQ(SectionCrossing(k.aA, k.aB, k.pA, k.pB, k.c), k.expected) << k.pA << " " << k.pB;
}

TEST(SectionWires, TurnsWithinHalfADegreeOfStraightOrBackMerge)
{
    struct Case {
        float turn;
        bool collinear;
    };
    const Case cases[] = {{180.4f, true},  {180.6f, false}, {179.6f, true}, {-179.6f, false},
                          {0.3f, true},    {-0.3f, true},   {0.6f, false},  {359.7f, true},
                          {90.0f, false}, {-180.0f, false}};
    for (const Case& k : cases)
        EXPECT_EQ(IsCollinearTurn(k.turn, 1.0f), k.collinear) << k.turn;

    const int32_t o[2] = {0, 0}, east[2] = {10, 0}, farEast[2] = {20, 0}, north[2] = {10, 10};
    EXPECT_FLOAT_EQ(SectionTurnAngle(o, east, farEast), 180.0f);
    EXPECT_FLOAT_EQ(SectionTurnAngle(o, east, north), 270.0f);
    EXPECT_FLOAT_EQ(SectionTurnAngle(o, east, o), 0.0f);
    // Without extent in p a direction counts as 90 degrees, upward or downward.
    const int32_t down1[2] = {0, -5}, down2[2] = {0, -10};
    EXPECT_FLOAT_EQ(SectionTurnAngle(o, down1, down2), 180.0f);

    // Through the merge: a bend of 0.40 degrees merges, one of 0.57 does not.
    for (int32_t rise : {7, 10}) {
        std::vector<int32_t> buffer = {0, 0, 1000, 0, 1000, 0, 2000, rise};
        SectionWireList list;
        AppendSectionWires(buffer, list, buffer.size(), SectionAxis::X, 3);
        ASSERT_EQ(list.count, rise == 7 ? 1 : 2) << rise;
        const SECTION_WIRE& w = list.head->value;
        if (rise == 7) {
            EXPECT_EQ(PlaneEnds(w, SectionAxis::X), (std::array<int32_t, 4>{0, 0, 2000, 7}));
        }
    }
}

TEST(SectionWires, ChainsJoinEndsAndCloseOverTheirStart)
{
    // A square traced from the middle of one side, a second piece reversed, and a segment
    // apart: the closing test merges the two halves of the first side.
    std::vector<int32_t> buffer = {
        5, 0, 10, 0,    10, 0, 10, 10,   0, 10, 10, 10,   0, 10, 0, 0,   0, 0, 5, 0, // the square
        50, 50, 60, 60,                                                               // apart
    };
    SectionWireList list;
    AppendSectionWires(buffer, list, buffer.size(), SectionAxis::Y, 0);
    std::vector<std::array<int32_t, 4>> got;
    for (auto* n = list.head; n; n = n->next)
        got.push_back(PlaneEnds(n->value, SectionAxis::Y));
    const std::vector<std::array<int32_t, 4>> expected = {
        {0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}, {50, 50, 60, 60}};
    EXPECT_EQ(got, expected);

    // A z section keeps every segment as traced.
    std::vector<int32_t> again = {5, 0, 10, 0, 10, 0, 20, 0};
    SectionWireList zList;
    AppendSectionWires(again, zList, again.size(), SectionAxis::Z, 0);
    EXPECT_EQ(zList.count, 2);
}

TEST(SectionWires, RectangleGivesOneSegmentInXAndYSectionsAndTwoInZ)
{
    // A ramp: the plane y = z between x = 0 and x = 100, two triangles over the diagonal.
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 100, 0, 0, 100, 100, 100);
    mesh.AddTriangle(0, 0, 0, 100, 100, 100, 0, 100, 100);

    Section x = Cut(mesh, SectionAxis::X, 50);
    EXPECT_EQ(x.crossing, 2u);
    ASSERT_EQ(x.wires.size(), 1u);
    EXPECT_EQ(x.wires[0].x1, 50);
    EXPECT_EQ(x.wires[0].x2, 50);
    EXPECT_EQ(Undirected(PlaneEnds(x.wires[0], SectionAxis::X)), (std::array<int32_t, 4>{0, 0, 100, 100}));

    Section y = Cut(mesh, SectionAxis::Y, 50);
    ASSERT_EQ(y.wires.size(), 1u);
    EXPECT_EQ(y.wires[0].y1, 50);
    EXPECT_EQ(y.wires[0].y2, 50);
    EXPECT_EQ(y.wires[0].z1, 50);
    EXPECT_EQ(y.wires[0].z2, 50);
    EXPECT_EQ(std::min(y.wires[0].x1, y.wires[0].x2), 0);
    EXPECT_EQ(std::max(y.wires[0].x1, y.wires[0].x2), 100);

    Section z = Cut(mesh, SectionAxis::Z, 50);
    ASSERT_EQ(z.wires.size(), 2u);
    for (const SECTION_WIRE& w : z.wires) {
        EXPECT_EQ(w.z1, 50);
        EXPECT_EQ(w.z2, 50);
        EXPECT_EQ(w.y1, 50);
    }
    // Consecutive segments of one wire share their end point, the diagonal's crossing.
    EXPECT_EQ(z.wires[0].x2, z.wires[1].x1);
    EXPECT_EQ(z.wires[0].x2, 50);
}

TEST(SectionWires, CubeSectionsAreClosedLoopsWithTheirBounds)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100, 10, 20, 30);
    for (SectionAxis axis : kAxes) {
        const int32_t c = axis == SectionAxis::X ? 60 : (axis == SectionAxis::Y ? 70 : 80);
        SectionWireRecord record;
        Section s = Cut(mesh, axis, c, &record);
        EXPECT_EQ(s.crossing, 8u);
        // Each face's two segments merge, except in z sections.
        EXPECT_EQ(s.wires.size(), axis == SectionAxis::Z ? 8u : 4u);
        // Every end point is shared by exactly two segments: the loop is closed.
        std::vector<std::pair<int32_t, int32_t>> ends;
        for (const SECTION_WIRE& w : s.wires) {
            const auto e = PlaneEnds(w, axis);
            ends.push_back({e[0], e[1]});
            ends.push_back({e[2], e[3]});
        }
        std::sort(ends.begin(), ends.end());
        for (size_t i = 0; i < ends.size(); i += 2)
            EXPECT_EQ(ends[i], ends[i + 1]);
        SectionWireBounds(record);
        const int32_t lo[3] = {10, 20, 30};
        const int32_t k = int(axis);
        const int32_t mins[3] = {record.minX, record.minY, record.minZ};
        const int32_t maxs[3] = {record.maxX, record.maxY, record.maxZ};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mins[i], i == k ? c : lo[i]);
            EXPECT_EQ(maxs[i], i == k ? c : lo[i] + 100);
        }
    }
    SectionWireRecord empty;
    empty.minX = 0;
    SectionWireBounds(empty);
    EXPECT_EQ(empty.minX, 2147483647);
    EXPECT_EQ(empty.maxZ, -2147483647 - 1);
}

TEST(SectionWires, TouchingVerticesEdgesAndFacesInThePlane)
{
    for (SectionAxis axis : kAxes) {
        // Touching at one vertex: not crossing, no wire.
        {
            MStlBase mesh;
            AddTriangle(mesh, axis, {{0, 0, 0}, {10, 0, 10}, {0, 10, 10}});
            const Section s = Cut(mesh, axis, 0);
            EXPECT_EQ(s.crossing, 0u);
            EXPECT_TRUE(s.wires.empty());
        }
        // A triangle in the plane is counted and gives nothing.
        {
            MStlBase mesh;
            AddTriangle(mesh, axis, {{0, 0, 7}, {10, 0, 7}, {0, 10, 7}});
            const Section s = Cut(mesh, axis, 7);
            EXPECT_EQ(s.crossing, 1u);
            EXPECT_TRUE(s.wires.empty());
        }
        // An edge in the plane belongs to the triangle below it.
        {
            MStlBase mesh;
            MStlTriangle* above = AddTriangle(mesh, axis, {{0, 0, 5}, {10, 0, 5}, {5, 5, 9}});
            MStlTriangle* below = AddTriangle(mesh, axis, {{10, 0, 5}, {0, 0, 5}, {5, -5, 1}});
            const Section s = Cut(mesh, axis, 5);
            EXPECT_EQ(GetSectionTriangleClass(above).state, 2);
            EXPECT_EQ(GetSectionTriangleClass(below).state, 4);
            EXPECT_EQ(s.crossing, 1u);
            ASSERT_EQ(s.wires.size(), 1u);
            EXPECT_EQ(Undirected(PlaneEnds(s.wires[0], axis)), (std::array<int32_t, 4>{0, 0, 10, 0}));
        }
    }
    // The top of a cube: its face in the plane counts, the side triangles below it give
    // the four edges; its bottom gives nothing (the sides are above).
    MStlBase cube;
    fixtures::AddCube(cube, 100);
    const Section top = Cut(cube, SectionAxis::Z, 100);
    EXPECT_EQ(top.crossing, 6u);
    std::set<std::array<int32_t, 4>> edges;
    for (const SECTION_WIRE& w : top.wires)
        edges.insert(Undirected(PlaneEnds(w, SectionAxis::Z)));
    EXPECT_EQ(edges, (std::set<std::array<int32_t, 4>>{
                         {0, 0, 100, 0}, {100, 0, 100, 100}, {0, 100, 100, 100}, {0, 0, 0, 100}}));
    EXPECT_EQ(top.wires.size(), 4u);
    const Section bottom = Cut(cube, SectionAxis::Z, 0);
    EXPECT_EQ(bottom.crossing, 2u);
    EXPECT_TRUE(bottom.wires.empty());
}

TEST(SectionWires, InconsistentContinuationEndsTheWireWithAWarning)
{
    const wchar_t* texts[] = {L"Error 25 while slicing", L"Error 26 while slicing", L"Error 24 in slicing"};
    for (SectionAxis axis : kAxes) {
        MStlBase mesh;
        // Two triangles over a ramp: the first (code 6) leaves through the diagonal into
        // the second (code 5, entered through its edge 0).
        MStlTriangle* first = AddTriangle(mesh, axis, {{0, 0, 0}, {10, 0, 0}, {10, 10, 10}});
        MStlTriangle* second = AddTriangle(mesh, axis, {{0, 0, 0}, {10, 10, 10}, {0, 10, 10}});
        const uint32_t n = CountCrossingTriangles(mesh, axis, 5);
        ASSERT_EQ(n, 2u);
        EXPECT_EQ(GetSectionTriangleClass(first).code, 6);
        EXPECT_EQ(GetSectionTriangleClass(second).code, 5);
        // The second triangle's record now claims the first's code: entering through edge 0
        // does not fit it.
        second->attributes[3] = first->attributes[3];
        StatusRecorder status;
        std::vector<int32_t> buffer(n * 4);
        size_t written = 0;
        TraceSectionWires(mesh, buffer, written, axis, 5);
        ASSERT_FALSE(status.warnings.empty());
        EXPECT_EQ(status.warnings[0], texts[int(axis)]);
        // The first wire kept only its own segment.
        EXPECT_EQ(buffer[0], 10);
        EXPECT_EQ(buffer[1], 5);
        EXPECT_LE(written, buffer.size());
    }
}

TEST(SectionWires, TraceNeverWritesPastTheBuffer)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    ASSERT_EQ(CountCrossingTriangles(mesh, SectionAxis::Z, 50), 8u);
    for (size_t size : {size_t(0), size_t(3), size_t(4), size_t(13)}) {
        CountCrossingTriangles(mesh, SectionAxis::Z, 50);
        std::vector<int32_t> buffer(size);
        size_t written = 0;
        TraceSectionWires(mesh, buffer, written, SectionAxis::Z, 50);
        EXPECT_LE(written, size);
        EXPECT_EQ(written % 4, 0u);
    }
}

namespace {

std::vector<std::array<int32_t, 6>> Ends(const Section& s)
{
    std::vector<std::array<int32_t, 6>> out;
    for (const SECTION_WIRE& w : s.wires)
        out.push_back({w.x1, w.y1, w.z1, w.x2, w.y2, w.z2});
    return out;
}

void AddRing(MStlBase& mesh) { fixtures::AddTorus(mesh, {0, 0, 0}, 400, 150, 40, 24); }

} // namespace

TEST(SectionWires, AnIndexedMeshGivesTheWiresOfAFullPassInTheSameOrder)
{
    for (SectionAxis axis : kAxes) {
        MStlBase indexed;
        AddRing(indexed);
        const int32_t low = axis == SectionAxis::Z ? -150 : -550, high = -low;
        // Up, then back down across the whole range, then a jump: the index moves both ways.
        std::vector<int32_t> levels;
        for (int32_t c = low - 10; c <= high + 10; c += 37)
            levels.push_back(c);
        for (int32_t c = high; c >= low; c -= 53)
            levels.push_back(c);
        levels.push_back(low + 1);
        levels.push_back(high - 1);
        for (int32_t c : levels) {
            MStlBase fresh;
            AddRing(fresh);
            const Section expected = Cut(fresh, axis, c);
            const Section got = Cut(indexed, axis, c);
            ASSERT_EQ(got.crossing, expected.crossing) << int(axis) << " at " << c;
            ASSERT_EQ(Ends(got), Ends(expected)) << int(axis) << " at " << c;
        }
        EXPECT_EQ(GetSectionIndexBuilds(indexed, axis), 1u) << int(axis);
    }
}

TEST(SectionWires, TheIndexIsBuiltAgainAfterTheMeshChanges)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    Cut(mesh, SectionAxis::Z, 50);
    EXPECT_EQ(GetSectionIndexBuilds(mesh, SectionAxis::Z), 0u);
    EXPECT_EQ(Cut(mesh, SectionAxis::Z, 50).crossing, 8u);
    EXPECT_EQ(GetSectionIndexBuilds(mesh, SectionAxis::Z), 1u);

    struct Change {
        const char* what;
        std::function<void()> apply;
        int32_t level;
        uint32_t crossing;
        size_t wires;
    };
    const Change changes[] = {
        {"moved up", [&] { mesh.Translate(0, 0, 1000); }, 1050, 8, 8},
        {"a second cube", [&] { fixtures::AddCube(mesh, 10, 0, 0, 1045); }, 1050, 16, 16},
    };
    uint64_t builds = 1;
    for (const Change& change : changes) {
        change.apply();
        // The first count after the change is a full pass, the second builds the index anew.
        for (int round = 0; round < 2; ++round) {
            const Section s = Cut(mesh, SectionAxis::Z, change.level);
            EXPECT_EQ(s.crossing, change.crossing) << change.what << " " << round;
            EXPECT_EQ(s.wires.size(), change.wires) << change.what << " " << round;
            EXPECT_TRUE(Cut(mesh, SectionAxis::Z, 50).wires.empty()) << change.what << " " << round;
        }
        EXPECT_EQ(GetSectionIndexBuilds(mesh, SectionAxis::Z), ++builds) << change.what;
    }

    // Moved for every count and back, as a turned part is, the mesh is never indexed.
    MStlBase turned;
    fixtures::AddCube(turned, 100);
    for (int i = 0; i < 4; ++i) {
        turned.Translate(0, 0, 7);
        EXPECT_EQ(Cut(turned, SectionAxis::Z, 50).crossing, 8u);
        turned.Translate(0, 0, -7);
    }
    EXPECT_EQ(GetSectionIndexBuilds(turned, SectionAxis::Z), 0u);
}
