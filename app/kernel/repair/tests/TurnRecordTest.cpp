// The records the judged normals, duplicate, stitching, hole-filling and shell-removal steps
// are taken back by instead of a copy of the part: taking back gives the part exactly as it
// was given, doing again exactly as the step left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/EditRecord.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/profile/TurnRecord.h"
#include "kernel/repair/tests/RimPoints.h"

namespace {

// Every triangle in list order: its corners in order and its normal's bits, and the point
// count.
struct PartState {
    std::vector<std::array<int32_t, 9>> corners;
    std::vector<std::array<uint32_t, 3>> normals;
    int32_t points = 0;
    bool operator==(const PartState&) const = default;
};

PartState StateOf(MStlBase& mesh)
{
    PartState s;
    s.points = mesh.CountPoints();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<int32_t, 9> c;
        for (int k = 0; k < 3; ++k) {
            c[size_t(3 * k)] = t->points[k]->x;
            c[size_t(3 * k + 1)] = t->points[k]->y;
            c[size_t(3 * k + 2)] = t->points[k]->z;
        }
        s.corners.push_back(c);
        std::array<uint32_t, 3> n;
        std::memcpy(n.data(), t->normal, sizeof(n));
        s.normals.push_back(n);
    });
    return s;
}

struct Case {
    const char* name;
    void (*make)(MStlBase&);
};

// A sphere large enough for the parallel walks, a patch of it turned over, normals as a
// file could give them (not what the corners say).
void FlippedPatch(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, 200000, 200, 100);
    std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    for (size_t i = 0; i < all.size(); ++i) {
        if (i >= 3000 && i < 4500)
            all[i]->Invert(0);
        all[i]->normal[0] = float(i % 7) * 0.25f;
        all[i]->normal[1] = -0.0f;
        all[i]->normal[2] = float(i % 3);
    }
}

// A cube inside out beside one outward: the whole shell turns.
void InsideOutCube(MStlBase& mesh)
{
    fixtures::AddCube(mesh, 10000);
    fixtures::AddCube(mesh, 10000, 50000, 0, 0, true);
}

// Two cubes, the second inside out, where edges with a middle on the grid get a corner
// there: one face is split and a zero-area face closes the seam, which the step removes by
// splitting its neighbour.
void SliversOnCubes(MStlBase& mesh)
{
    MStlBase cubes;
    InsideOutCube(cubes);
    using Corner = std::array<int32_t, 3>;
    std::vector<std::array<Corner, 3>> faces;
    for (const MStlTriangle* t : fixtures::Triangles(cubes))
        faces.push_back({Corner{t->points[0]->x, t->points[0]->y, t->points[0]->z},
                         Corner{t->points[1]->x, t->points[1]->y, t->points[1]->z},
                         Corner{t->points[2]->x, t->points[2]->y, t->points[2]->z}});
    std::set<Corner> used;
    std::vector<std::array<Corner, 3>> seams;
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) {
        const std::array<Corner, 3> f = faces[i];
        if (used.count(f[0]) || used.count(f[1]) || used.count(f[2]))
            continue;
        const Corner a = f[0], b = f[1], c = f[2];
        const Corner m{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        faces[i] = {a, m, c};
        faces.push_back({m, b, c});
        seams.push_back({a, b, m});
        used.insert(f.begin(), f.end());
    }
    faces.insert(faces.end(), seams.begin(), seams.end());
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        MStlTriangle* t = mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
        ASSERT_NE(t, nullptr);
        t->normal[0] = float(i % 5) * 0.5f;
    }
}

// A cube with two faces copied as they are and two copied turned over, strewn through the
// order.
void CopiedFaces(MStlBase& mesh)
{
    fixtures::AddCube(mesh, 10000);
    const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    for (size_t i : {1u, 4u, 6u, 9u}) {
        MStlPoint* const* c = all[i]->points;
        MStlTriangle* t = i % 2 ? mesh.AddTriangle(c[0], c[1], c[2]) : mesh.AddTriangle(c[0], c[2], c[1]);
        ASSERT_NE(t, nullptr);
        t->normal[1] = 0.5f;
        fixtures::AddCube(mesh, 1000, 20000 + 3000 * int32_t(i), 0, 0);
    }
}

struct RecordCase {
    const char* name;
    void (*make)(MStlBase&);
    void (*step)(AutomaticFixTarget&);
    bool edits; // recorded by its edits, not its turns
};

template <class Record>
void ExpectExactSwaps(const RecordCase& c)
{
    MStlBase mesh;
    c.make(mesh);
    const PartState input = StateOf(mesh);
    AutomaticFixTarget target;
    target.mesh = &mesh;
    Record record;
    ASSERT_TRUE(record.Begin(mesh));
    c.step(target);
    ASSERT_TRUE(record.End());
    const PartState result = StateOf(mesh);
    ASSERT_NE(result.corners, input.corners);
    // No zero-area triangle is left.
    TurnRecord probe;
    EXPECT_TRUE(probe.Begin(mesh));
    probe.End();
    for (int round = 0; round < 2; ++round) {
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == input);
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == result);
    }
    // The fans follow: every corner's fan holds exactly the triangles on it.
    size_t entries = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            bool found = false;
            for (uint32_t i = 0; i < p->fanCount; ++i)
                found = found || p->fan[i] == t;
            EXPECT_TRUE(found);
        }
        entries += 3;
    });
    size_t fans = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        fans += p->fanCount;
    EXPECT_EQ(fans, entries);
}

// The normals step that only turns is recorded by its turns; where a step removes triangles
// (the normals step its zero-area ones, splitting their neighbours; the duplicate step the
// copies), by its edits.
TEST(StepRecord, TakingBackARecordedStepGivesThePartBackBitForBit)
{
    for (const RecordCase& c : {RecordCase{"flipped patch", FlippedPatch, FixNormalsStep, false},
                                RecordCase{"inside-out cube", InsideOutCube, FixNormalsStep, false},
                                RecordCase{"normals on slivers", SliversOnCubes, FixNormalsStep, true},
                                RecordCase{"copied faces", CopiedFaces, RemoveDuplicateFacesStep, true}}) {
        SCOPED_TRACE(c.name);
        if (c.edits)
            ExpectExactSwaps<EditRecord>(c);
        else
            ExpectExactSwaps<TurnRecord>(c);
    }
}

TEST(TurnRecord, WhatIsNotATurnIsNotRecordedAsOne)
{
    // A zero-area triangle the step would remove: nothing recorded, the step needs a copy.
    MStlBase flat;
    fixtures::AddCube(flat, 10000);
    flat.AddTriangle(0, 0, 0, 5000, 0, 0, 10000, 0, 0);
    TurnRecord none;
    EXPECT_FALSE(none.Begin(flat));
    EXPECT_FALSE(none.End());

    // A removed triangle or a moved point makes the record inexact.
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    TurnRecord removed;
    ASSERT_TRUE(removed.Begin(mesh));
    fixtures::Triangles(mesh)[0]->Invert(0);
    EXPECT_TRUE(removed.OnlyTurns());
    mesh.RemoveTriangle(fixtures::Triangles(mesh)[1]);
    EXPECT_FALSE(removed.End());

    TurnRecord moved;
    EditRecord movedEdits; // nor a triangle edit
    ASSERT_TRUE(moved.Begin(mesh));
    ASSERT_TRUE(movedEdits.Begin(mesh));
    MStlTriangle* t = fixtures::Triangles(mesh)[0];
    mesh.MovePoint(t->points[0], t->points[0]->x + 1, t->points[0]->y, t->points[0]->z, true);
    EXPECT_FALSE(moved.End());
    EXPECT_FALSE(movedEdits.End());
}

// The points in list order (each one's place, rank and flag bytes, and which point it is),
// whether the list counts as sorted, and every triangle in list order by the list positions
// of its corners, its normal's bits and its attribute bytes.
struct PointsState {
    std::vector<const MStlPoint*> identity;
    std::vector<std::array<uint32_t, 6>> points;
    std::vector<std::array<uint32_t, 8>> triangles;
    bool sorted = true;
    bool operator==(const PointsState&) const = default;
};

PointsState PointsStateOf(MStlBase& mesh)
{
    PointsState s;
    MStlPointContainer& c = mesh.GetPointContainer();
    s.sorted = c.IsSorted();
    std::map<const MStlPoint*, uint32_t> position;
    for (MStlPoint* p = c.GetHead(); p; p = p->Next()) {
        position[p] = uint32_t(s.identity.size());
        s.identity.push_back(p);
        s.points.push_back({uint32_t(p->x), uint32_t(p->y), uint32_t(p->z), p->duplicateRank, p->flags, p->state});
    }
    EXPECT_EQ(int32_t(s.identity.size()), mesh.CountPoints());
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<uint32_t, 8> r{};
        for (int k = 0; k < 3; ++k) {
            auto at = position.find(t->points[k]);
            EXPECT_NE(at, position.end()) << "a corner outside the point list";
            r[size_t(k)] = at == position.end() ? ~0u : at->second;
        }
        std::memcpy(&r[3], t->normal, sizeof(t->normal));
        std::memcpy(&r[6], t->attributes, sizeof(t->attributes));
        r[7] = t->owner ? 1u : 0u;
        s.triangles.push_back(r);
    });
    return s;
}

// Every fan holds exactly the triangles on its point, and each point is found where it is.
void ExpectFansAndIndex(MStlBase& mesh)
{
    size_t entries = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            EXPECT_NE(std::find(p->fan, p->fan + p->fanCount, t), p->fan + p->fanCount);
        entries += 3;
    });
    size_t fans = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        fans += p->fanCount;
        if (mesh.GetPointContainer().IsSorted() && p->duplicateRank == 0)
            EXPECT_EQ(mesh.FindPoint(p->x, p->y, p->z), p);
    }
    EXPECT_EQ(fans, entries);
}

// Fills each hole with a fan around a new point a little off its rim's middle, after pulling
// the rim's first point a unit inward: a filler that adds points and moves one.
class MovingFanFiller : public MStlBaseOperatorHolefiller {
public:
    bool Run() override
    {
        MStlBase* mesh = GetMesh();
        for (MStlSurfaceBorderContour* c = GetBorder()->GetFirst(); c; c = c->next) {
            std::vector<MStlPoint*> rim = RimOf(*c);
            if (rim.size() < 3)
                continue;
            const std::array<double, 3> m = MeanOf(rim);
            rim[0] = mesh->MovePoint(rim[0], rim[0]->x - (rim[0]->x > m[0] ? 1 : -1), rim[0]->y, rim[0]->z, true);
            MStlPoint* middle = mesh->AddPoint(int32_t(m[0]), int32_t(m[1]), int32_t(m[2]) + 7);
            const bool along = CountEdgeUses(rim[0], rim[1]).along > 0;
            for (size_t i = 0; i < rim.size(); ++i) {
                MStlPoint* p = rim[i];
                MStlPoint* q = rim[(i + 1) % rim.size()];
                along ? mesh->AddTriangle(q, p, middle) : mesh->AddTriangle(p, q, middle);
            }
        }
        return true;
    }
};

// A sphere with holes of three shapes: one triangle, two beside each other, the fan of a
// point (whose middle point stays, unused).
void SphereWithHoles(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, 200000, 24, 12);
    std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    MStlPoint* centre = all[100]->points[0];
    std::vector<MStlTriangle*> gone(centre->fan, centre->fan + centre->fanCount);
    gone.push_back(all[20]);
    MStlTriangle* pair = all[200];
    gone.push_back(pair);
    gone.push_back(pair->GetNeighbourAcrossEdge(0, false));
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (MStlTriangle* t : gone)
        mesh.RemoveTriangle(t);
}

void FillHoles(MStlBase& mesh)
{
    GetHoleFillerCreators().borderFiller = [] { return std::make_unique<MovingFanFiller>(); };
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    FillHolesByProfile(&mesh, profile);
    GetHoleFillerCreators() = HoleFillerCreators{};
}

// A cube whose top face stands on its own points, a few units above the walls' top edges,
// and one wall's points a unit aside: stitching moves and welds them.
void CubeWithLooseTop(MStlBase& mesh)
{
    constexpr int32_t s = 10000;
    MStlBase cube;
    fixtures::AddCube(cube, s);
    for (const MStlTriangle* t : fixtures::Triangles(cube)) {
        const bool top = t->points[0]->z == s && t->points[1]->z == s && t->points[2]->z == s;
        int32_t c[3][3];
        for (int k = 0; k < 3; ++k) {
            c[k][0] = t->points[k]->x;
            c[k][1] = t->points[k]->y;
            c[k][2] = t->points[k]->z + (top ? 3 : 0);
        }
        ASSERT_NE(mesh.AddTriangle(c[0], c[1], c[2]), nullptr);
    }
}

void Stitch(MStlBase& mesh)
{
    AutomaticFixTarget target;
    ResetToApplicationDefaults(target.ownProfile);
    target.profile->badEdges.selfEstimate = false;
    target.profile->badEdges.tolerances.distance = 40;
    target.profile->badEdges.tolerances.iterations = 2;
    target.mesh = &mesh;
    StitchStep(target);
}

// A grid whose every row was read with points of its own: the merge lets the copies go.
void GridWithCopiedPoints(MStlBase& mesh)
{
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const int32_t x = 10 * i, y = 10 * j;
            MStlPoint* a = mesh.AddPoint(x, y, 0, true);
            MStlPoint* b = mesh.AddPoint(x + 10, y, 0, true);
            MStlPoint* c = mesh.AddPoint(x, y + 10, 0, true);
            MStlPoint* d = mesh.AddPoint(x + 10, y + 10, 0, true);
            mesh.AddTriangle(a, b, d);
            mesh.AddTriangle(a, d, c);
        }
}

void Merge(MStlBase& mesh)
{
    mesh.MergeCoincidentPoints();
    mesh.RemoveUnusedPointsAndUpdate(true);
}

// A cube read as a file without its points joined: every triangle on points of its own, two
// faces there twice and one turned over, strewn through the order. The duplicate step merges
// the points before it finds the copies.
void CopiedFacesOnCopiedPoints(MStlBase& mesh)
{
    MStlBase cube;
    fixtures::AddCube(cube, 10000);
    const std::vector<MStlTriangle*> all = fixtures::Triangles(cube);
    const auto add = [&mesh](const MStlTriangle* t, bool turned) {
        MStlPoint* c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = mesh.AddPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z, true);
        ASSERT_NE(turned ? mesh.AddTriangle(c[0], c[2], c[1]) : mesh.AddTriangle(c[0], c[1], c[2]), nullptr);
    };
    for (size_t i = 0; i < all.size(); ++i) {
        add(all[i], false);
        if (i == 2 || i == 7)
            add(all[i], false);
        if (i == 5)
            add(all[i], true);
    }
}

void RemoveDuplicates(MStlBase& mesh)
{
    AutomaticFixTarget target;
    target.mesh = &mesh;
    RemoveDuplicateFacesStep(target);
}

// A copy of the part taken while a step runs (as the judge takes one when asked for the part
// as it was) leaves the part as it is: the record still gives it back.
void CopyAndMerge(MStlBase& mesh)
{
    MStlBase copy;
    copy.CopyFrom(mesh);
    Merge(mesh);
}

struct PointStepCase {
    const char* name;
    void (*make)(MStlBase&);
    void (*step)(MStlBase&);
};

// Taking back gives the same points in the same order with the same triangles on them, bit
// for bit, and doing again the step's result, as often as asked. `withPoints`: the points are
// recorded too, and the step changes some.
void ExpectExactSwapsOfAll(const PointStepCase& c, bool withPoints)
{
    SCOPED_TRACE(c.name);
    MStlBase mesh;
    c.make(mesh);
    // A cache of the part holds contour records on its border points; it follows each
    // side.
    const int32_t inputBorder = mesh.GetSurfaceBorder(true).GetCount();
    const PointsState input = PointsStateOf(mesh);
    EditRecord record;
    ASSERT_TRUE(record.Begin(mesh, withPoints));
    c.step(mesh);
    ASSERT_TRUE(record.End());
    // Redone, the part is as the first undo found it: the border's walk has left its
    // marks in the triangles' scratch bytes.
    const int32_t resultBorder = mesh.GetSurfaceBorder(true).GetCount();
    const PointsState result = PointsStateOf(mesh);
    ASSERT_NE(result.triangles, input.triangles) << "the step changed no triangle";
    if (withPoints) {
        ASSERT_NE(resultBorder, inputBorder);
        ASSERT_NE(result.points, input.points) << "the step changed no point";
    }
    for (int round = 0; round < 2; ++round) {
        record.Swap();
        EXPECT_TRUE(PointsStateOf(mesh) == input);
        ExpectFansAndIndex(mesh);
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), inputBorder);
        record.Swap();
        EXPECT_TRUE(PointsStateOf(mesh) == result);
        ExpectFansAndIndex(mesh);
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), resultBorder);
    }
    // Taken back for good, the part grows: no point of it is a slot the store hands out
    // again.
    record.Swap();
    for (int32_t i = 0; i < 1500; ++i)
        ASSERT_NE(mesh.AddPoint(-1000000 - i, 0, 0), nullptr);
    const PointsState grown = PointsStateOf(mesh);
    for (size_t i = 0; i < input.identity.size(); ++i) {
        const auto at = std::find(grown.identity.begin(), grown.identity.end(), input.identity[i]);
        ASSERT_NE(at, grown.identity.end());
        EXPECT_EQ(grown.points[size_t(at - grown.identity.begin())], input.points[i]);
    }
}

// Steps that add, move, merge and let go of points, recorded with their points.
TEST(StepRecord, TakingBackAStepOfPointsGivesThePartBackBitForBit)
{
    for (const PointStepCase& c :
         {PointStepCase{"holes filled with new and moved points", SphereWithHoles, FillHoles},
          PointStepCase{"loose top stitched", CubeWithLooseTop, Stitch},
          PointStepCase{"copied points merged", GridWithCopiedPoints, Merge},
          PointStepCase{"copied faces on copied points", CopiedFacesOnCopiedPoints, RemoveDuplicates},
          PointStepCase{"copied points merged, the part copied first", GridWithCopiedPoints, CopyAndMerge}})
        ExpectExactSwapsOfAll(c, true);
}

// A sphere beside a closed shell of almost no volume (a sliver), a loose triangle and an open
// pair of them (noise), each on points of its own.
void SphereWithSmallShells(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, 200000, 24, 12);
    const int32_t s = 10000, x = 400000;
    const int32_t flat[4][3] = {{x, 0, 0}, {x + s, 0, 0}, {x, s, 0}, {x + s / 3, s / 3, 2}};
    for (const auto& f : {std::array<int, 3>{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}})
        ASSERT_NE(mesh.AddTriangle(flat[f[0]], flat[f[1]], flat[f[2]]), nullptr);
    ASSERT_NE(mesh.AddTriangle(0, 400000, 0, s, 400000, 0, 0, 400000 + s, 0), nullptr);
    ASSERT_NE(mesh.AddTriangle(0, -400000, 0, s, -400000, 0, 0, -400000 + s, 0), nullptr);
    ASSERT_NE(mesh.AddTriangle(s, -400000, 0, s, -400000 + s, 0, 0, -400000 + s, 0), nullptr);
}

void RemoveNoise(MStlBase& mesh)
{
    AutomaticFixTarget target;
    target.mesh = &mesh;
    RemoveNoiseShellsStep(target);
}

void RemoveSlivers(MStlBase& mesh)
{
    ASSERT_EQ(RemoveSliverShells(&mesh), 1);
}

// Steps that only take shells away, recorded by their triangles: their points stay.
TEST(StepRecord, TakingBackAShellRemovalGivesThePartBackBitForBit)
{
    for (const PointStepCase& c : {PointStepCase{"noise shells removed", SphereWithSmallShells, RemoveNoise},
                                   PointStepCase{"sliver shell removed", SphereWithSmallShells, RemoveSlivers}})
        ExpectExactSwapsOfAll(c, false);
}

// The judge takes back a shell removal that cost more than a hundredth of the material by the
// record: the part keeps its own points and triangles, as they were, in their order.
TEST(StepRecord, AShellRemovalTheJudgeTakesBackLeavesThePartAsGiven)
{
    MStlBase mesh;
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    fixtures::AddSphere(mesh, {0, 0, 0}, 23 * u / 10, 24, 12);
    // A closed tetrahedron of less than a unit cube, of fewer triangles than the sphere has
    // noise allowed: noise by its size, but more than a hundredth of the material.
    const int32_t a = 16 * u / 10, x = 10 * u;
    const int32_t o[3] = {x, 0, 0}, e1[3] = {x + a, 0, 0}, e2[3] = {x, a, 0}, e3[3] = {x, 0, a};
    for (const auto& f : {std::array<const int32_t*, 3>{o, e2, e1}, {o, e1, e3}, {o, e3, e2}, {e1, e2, e3}})
        ASSERT_NE(mesh.AddTriangle(f[0], f[1], f[2]), nullptr);
    const PointsState input = PointsStateOf(mesh);
    AutomaticFixTarget target;
    ResetToApplicationDefaults(target.ownProfile);
    target.ownProfile.automatic.SetDefaults();
    target.ownProfile.automatic.removeNoiseShellsBeforeHoles = true;
    target.mesh = &mesh;
    const AutomaticFixReport report = RunAutomaticFix(target);
    ASSERT_EQ(report.undoneSteps.size(), 1u);
    EXPECT_EQ(report.undoneSteps[0].step, AutomaticFixStep::NoiseShells);
    EXPECT_EQ(report.undoneSteps[0].loss, SoundnessLoss::Volume);
    EXPECT_EQ(report.removedNoiseShells, 0);
    EXPECT_TRUE(PointsStateOf(mesh) == input);
    ExpectFansAndIndex(mesh);
}

} // namespace
