// The automatic repair sequence: which steps run, in which order, what they leave in the
// profile, and how each step's operator is set up from the profile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"

namespace {

constexpr int32_t kMm = 10000;
constexpr int32_t kSide = 10 * kMm;

// What the hole filler saw when the sequence first reached it.
struct FillView {
    int calls = 0;
    int inward = -1;
    uint32_t triangles = 0;
};
FillView g_view;
// Run by the filler after it recorded, to leave something behind.
std::function<void(MStlBase*)> g_afterFill;

// Triangles of the box around (5, 5, 5) mm whose normals point into it.
int CountInward(MStlBase& mesh)
{
    int inward = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        double c[3] = {0, 0, 0};
        for (const MStlPoint* p : t->points) {
            c[0] += p->x / 3.0;
            c[1] += p->y / 3.0;
            c[2] += p->z / 3.0;
        }
        if (c[0] > 2 * kSide)
            return; // not the box
        const double d = (c[0] - kSide / 2) * t->normal[0] + (c[1] - kSide / 2) * t->normal[1] +
                         (c[2] - kSide / 2) * t->normal[2];
        inward += d < 0 ? 1 : 0;
    });
    return inward;
}

class ViewingFiller : public MStlBaseOperatorHolefiller {
public:
    bool Run() override
    {
        if (g_view.calls++ != 0)
            return true;
        g_view.inward = CountInward(*GetMesh());
        g_view.triangles = GetMesh()->CountTriangles();
        if (g_afterFill)
            g_afterFill(GetMesh());
        return true;
    }
};

// The viewing filler in the planar slot for one test.
class ViewingSlots {
public:
    ViewingSlots()
    {
        g_view = FillView{};
        g_afterFill = nullptr;
        GetHoleFillerCreators().borderFiller = [] { return std::make_unique<ViewingFiller>(); };
    }
    ~ViewingSlots()
    {
        GetHoleFillerCreators() = HoleFillerCreators{};
        g_afterFill = nullptr;
    }
};

// A box of side kSide at the origin, each face an n x n grid facing out; open at the top
// unless asked.
void AddGridBox(MStlBase& mesh, int n, bool closed)
{
    const int32_t s = kSide;
    struct Face {
        int32_t o[3], u[3], v[3];
    };
    std::vector<Face> faces = {{{0, 0, 0}, {0, s, 0}, {s, 0, 0}}, {{0, 0, 0}, {s, 0, 0}, {0, 0, s}},
                               {{0, s, 0}, {0, 0, s}, {s, 0, 0}}, {{0, 0, 0}, {0, 0, s}, {0, s, 0}},
                               {{s, 0, 0}, {0, s, 0}, {0, 0, s}}};
    if (closed)
        faces.push_back({{0, 0, s}, {s, 0, 0}, {0, s, 0}});
    for (const Face& f : faces) {
        auto at = [&](int i, int j) {
            std::array<int32_t, 3> p;
            for (int k = 0; k < 3; ++k)
                p[k] = f.o[k] + f.u[k] / n * i + f.v[k] / n * j;
            return p;
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                mesh.AddTriangle(a.data(), b.data(), c.data());
                mesh.AddTriangle(a.data(), c.data(), d.data());
            }
    }
}

// The open grid box (160 triangles) with one side triangle turned inward, and far away a
// single triangle: a noise shell.
void AddOpenBoxAndNoise(MStlBase& mesh, bool flip)
{
    AddGridBox(mesh, 4, false);
    if (flip)
        fixtures::Triangles(mesh)[32]->Invert(0);
    mesh.AddTriangle(100 * kMm, 0, 0, 101 * kMm, 0, 0, 100 * kMm, kMm, 0);
}

MStlBaseOperatorFixerProfile NoSteps()
{
    MStlBaseOperatorFixerProfile p;
    ResetToApplicationDefaults(p);
    p.automatic.SetDefaults();
    return p;
}

TEST(AutomaticFix, FlagsChooseTheSteps)
{
    struct Case {
        std::string name;
        bool normals, stitch, holes;
        bool filled;
        int inwardAtFill;   // -1: no fill
        int inwardAfter;
        uint32_t trianglesAfter;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, -1, 1, 161},
        {"only holes: the fill alone", false, false, true, true, 1, 1, 161},
        {"normals, stitch, holes: in that order, no shell removed", true, true, true, true, 0, 0, 161},
        {"normals only", true, false, false, false, -1, 0, 161},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewingSlots slots;
        MStlBase mesh;
        AddOpenBoxAndNoise(mesh, true);
        AutomaticFixTarget target;
        target.ownProfile = NoSteps();
        target.mesh = &mesh;
        target.profile->automatic.normals = c.normals;
        target.profile->automatic.stitch = c.stitch;
        target.profile->automatic.holes = c.holes;
        RunAutomaticFix(target);
        EXPECT_EQ(g_view.calls > 0, c.filled);
        EXPECT_EQ(g_view.inward, c.inwardAtFill);
        EXPECT_EQ(CountInward(mesh), c.inwardAfter);
        EXPECT_EQ(mesh.CountTriangles(), c.trianglesAfter);
    }
    // Without a mesh every step passes.
    AutomaticFixTarget empty;
    ResetToApplicationDefaults(empty.ownProfile);
    empty.ownProfile.automatic.removeNoiseShellsBeforeHoles = true;
    RunAutomaticFix(empty);
    // Nor without a profile: the mesh stays as it was.
    MStlBase mesh;
    AddOpenBoxAndNoise(mesh, true);
    AutomaticFixTarget bare;
    bare.mesh = &mesh;
    bare.profile = nullptr;
    for (auto step : {FixNormalsStep, StitchStep, RemoveNoiseShellsStep, SharpTrianglesStep})
        step(bare);
    RunAutomaticFix(bare);
    EXPECT_FALSE(UnifyStep(bare));
    EXPECT_EQ(CountInward(mesh), 1);
    EXPECT_EQ(mesh.CountTriangles(), 161u);
}

TEST(AutomaticFix, NoiseShellsGoBeforeTheHolesAndAtTheEndButNeverTheLargest)
{
    ViewingSlots slots;
    // The filler leaves a new stray triangle behind: the last step must take it.
    g_afterFill = [](MStlBase* mesh) { mesh->AddTriangle(-50 * kMm, 0, 0, -49 * kMm, 0, 0, -50 * kMm, kMm, 0); };
    MStlBase mesh;
    AddOpenBoxAndNoise(mesh, false);
    AutomaticFixTarget target;
    target.ownProfile = NoSteps();
    target.mesh = &mesh;
    target.profile->automatic.holes = true;
    target.profile->automatic.removeNoiseShellsBeforeHoles = true;
    target.profile->automatic.removeNoiseShellsAfterFilter = true;
    RunAutomaticFix(target);
    ASSERT_GT(g_view.calls, 0);
    EXPECT_EQ(g_view.triangles, 160u) << "the stray triangle went before the fill";
    // The open box is the largest shell: open as it is, it stays.
    EXPECT_EQ(mesh.CountTriangles(), 160u);
    EXPECT_EQ(GetMeshAnalyser(&mesh).profile, nullptr) << "the step's own profile is detached";
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&mesh));
    EXPECT_EQ(shells.size(), 1u);
}

// The four faces of the tetrahedron a b c d, outward when d lies above the plane a c b.
void AddTetrahedron(MStlBase& mesh, const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3])
{
    mesh.AddTriangle(a, c, b);
    mesh.AddTriangle(a, b, d);
    mesh.AddTriangle(b, c, d);
    mesh.AddTriangle(c, a, d);
}

// A closed outward tetrahedron of edge d with its right-angle corner at (x, y, z).
void AddCornerTetrahedron(MStlBase& mesh, int32_t x, int32_t y, int32_t z, int32_t d)
{
    const int32_t a[3] = {x, y, z}, b[3] = {x + d, y, z}, c[3] = {x, y + d, z}, e[3] = {x, y, z + d};
    AddTetrahedron(mesh, a, b, c, e);
}

TEST(AutomaticFix, AStepThatMakesTrianglesCrossIsTakenBackWhereverItTouchedThePart)
{
    // The open grid box is free of crossings; the filler adds or moves what must then be
    // proved apart from it. Only crossings can be worse: nothing opens or turns.
    struct Case {
        const char* name;
        std::function<void(MStlBase*)> fill;
        bool undone;
    };
    constexpr int32_t s = kSide;
    const Case cases[] = {
        {"a closed body through a wall", [](MStlBase* m) { AddCornerTetrahedron(*m, -s / 20, 3 * s / 5, 3 * s / 5, s / 10); },
         true},
        {"a floor point moved through a wall",
         [](MStlBase* m) {
             MStlPoint* p = m->FindPoint(s / 2, s / 2, 0);
             ASSERT_NE(p, nullptr);
             m->MovePoint(p, 3 * s / 2, s / 2, s / 2, true);
         },
         true},
        {"a closed body beside the box", [](MStlBase* m) { AddCornerTetrahedron(*m, 2 * s, 0, 0, s / 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewingSlots slots;
        g_afterFill = c.fill;
        MStlBase mesh;
        AddGridBox(mesh, 4, false);
        const std::vector<fixtures::CornerTriangle> input = fixtures::CornerTriangles(mesh);
        AutomaticFixTarget target;
        target.ownProfile = NoSteps();
        target.mesh = &mesh;
        target.profile->automatic.holes = true;
        const AutomaticFixReport report = RunAutomaticFix(target);
        ASSERT_EQ(g_view.calls, 1);
        EXPECT_EQ(report.input.crossingTriangles, 0);
        if (c.undone) {
            ASSERT_EQ(report.undoneSteps.size(), 1u);
            EXPECT_EQ(report.undoneSteps[0], (UndoneFixStep{AutomaticFixStep::HoleFilling, SoundnessLoss::Crossings}));
            EXPECT_EQ(fixtures::CornerTriangles(mesh), input);
        } else {
            EXPECT_TRUE(report.undoneSteps.empty());
            EXPECT_EQ(mesh.CountTriangles(), input.size() + 4);
            EXPECT_EQ(report.result.crossingTriangles, 0);
        }
    }
}

// Two open halves of a box, 30 units apart: a crack that the estimate can measure. The
// upper half may stand a few units aside in x, so that stitching tilts the walls.
void AddCrackedBox(MStlBase& mesh, int32_t gap = 30, int32_t shift = 0)
{
    const int32_t half = kSide / 2;
    auto quad = [&](const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3]) {
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
    };
    const int32_t z0 = 0, z1 = half, z2 = half + gap, z3 = kSide;
    const int32_t xy[4][2] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
    for (int i = 0; i < 4; ++i) {
        const int32_t* p = xy[i];
        const int32_t* q = xy[(i + 1) % 4];
        const int32_t a[3] = {p[0], p[1], z0}, b[3] = {q[0], q[1], z0}, c[3] = {q[0], q[1], z1}, d[3] = {p[0], p[1], z1};
        quad(a, b, c, d);
        const int32_t e[3] = {p[0] + shift, p[1], z2}, f[3] = {q[0] + shift, q[1], z2},
                      g[3] = {q[0] + shift, q[1], z3}, h[3] = {p[0] + shift, p[1], z3};
        quad(e, f, g, h);
    }
    const int32_t b0[3] = {0, 0, z0}, b1[3] = {0, kSide, z0}, b2[3] = {kSide, kSide, z0}, b3[3] = {kSide, 0, z0};
    quad(b0, b1, b2, b3);
    const int32_t t0[3] = {shift, 0, z3}, t1[3] = {kSide + shift, 0, z3}, t2[3] = {kSide + shift, kSide, z3},
                  t3[3] = {shift, kSide, z3};
    quad(t0, t1, t2, t3);
}

TEST(AutomaticFix, SelfEstimateLeavesTheEstimateAndFourIterationsInTheProfile)
{
    MStlBase twin;
    AddCrackedBox(twin);
    const int32_t estimate = GetMeshAnalyser(&twin).EstimateStitchDistance();
    ASSERT_GT(estimate, 0);
    MStlBase mesh;
    AddCrackedBox(mesh);
    AutomaticFixTarget target;
    target.ownProfile = NoSteps();
    target.mesh = &mesh;
    target.profile->automatic.stitch = true;
    target.profile->badEdges.selfEstimate = true;
    target.profile->badEdges.tolerances.distance = 77777;
    target.profile->badEdges.tolerances.iterations = 9;
    RunAutomaticFix(target);
    EXPECT_EQ(target.profile->badEdges.tolerances.iterations, 4);
    EXPECT_EQ(target.profile->badEdges.tolerances.distance, estimate);

    // Without the switch the profile keeps its values.
    MStlBase other;
    AddCrackedBox(other);
    AutomaticFixTarget plain;
    plain.ownProfile = NoSteps();
    plain.mesh = &other;
    plain.profile->automatic.stitch = true;
    plain.profile->badEdges.tolerances.distance = 40;
    plain.profile->badEdges.tolerances.iterations = 2;
    RunAutomaticFix(plain);
    EXPECT_EQ(plain.profile->badEdges.tolerances.distance, 40);
    EXPECT_EQ(plain.profile->badEdges.tolerances.iterations, 2);
}

// Every corner and normal bit in list order.
std::vector<std::array<uint32_t, 12>> CornersAndNormals(MStlBase& mesh)
{
    std::vector<std::array<uint32_t, 12>> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<uint32_t, 12> r{};
        for (int k = 0; k < 3; ++k) {
            r[size_t(3 * k)] = uint32_t(t->points[k]->x);
            r[size_t(3 * k + 1)] = uint32_t(t->points[k]->y);
            r[size_t(3 * k + 2)] = uint32_t(t->points[k]->z);
            std::memcpy(&r[size_t(9 + k)], &t->normal[k], sizeof(float));
        }
        out.push_back(r);
    });
    return out;
}

// The step leaves out a pass's zero-area removal (which computes every normal) only where
// the pass before changed nothing: each pass still stitches by the normals of the mesh as
// the pass before left it, and the part ends with those of its last state.
TEST(AutomaticFix, EachStitchPassGoesByTheNormalsOfTheMeshThePassBeforeLeft)
{
    struct Case {
        const char* what;
        int32_t gap, shift;
    };
    // Passes of 20, 40 and 80 units.
    const Case cases[] = {
        {"closed by the first pass", 3, 2},
        {"closed by the second pass", 30, 6},
        {"closed by the last pass", 70, 10},
        {"out of reach", 300, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto setUp = [](AutomaticFixTarget& target, MStlBase& mesh) {
            ResetToApplicationDefaults(target.ownProfile);
            target.profile->badEdges.selfEstimate = false;
            target.profile->badEdges.tolerances.distance = 80;
            target.profile->badEdges.tolerances.iterations = 3;
            target.mesh = &mesh;
        };
        MStlBase mesh;
        AddCrackedBox(mesh, c.gap, c.shift);
        const auto input = CornersAndNormals(mesh);
        AutomaticFixTarget target;
        setUp(target, mesh);
        StitchStep(target);

        // Each pass on its own, every normal computed before it.
        MStlBase expected;
        AddCrackedBox(expected, c.gap, c.shift);
        AutomaticFixTarget reference;
        setUp(reference, expected);
        for (int32_t k = 2; k >= 0; --k) {
            expected.RemoveZeroAreaTriangles(true);
            MStlShellJoiner joiner;
            SetUpStitchPass(joiner, reference, k);
            joiner.Run();
        }
        const auto got = CornersAndNormals(mesh);
        EXPECT_EQ(got, CornersAndNormals(expected));
        EXPECT_EQ(got != input, c.gap < 80);
    }
}

TEST(AutomaticFix, StitchPassDistancesHalveFromTheLargestDivisor)
{
    struct Case {
        int32_t distance, iterations;
        std::vector<int32_t> passes;
    };
    const Case cases[] = {
        {250, 4, {31, 62, 125, 250}},
        {250, 1, {250}},
        {250, 0, {}},
        {250, -3, {}},
        {-250, 2, {-125, -250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " x " + std::to_string(c.iterations));
        EXPECT_EQ(StitchPassDistances(c.distance, c.iterations), c.passes);
    }
    // Beyond 32 iterations the extra passes would all repeat the distance 0.
    const std::vector<int32_t> many = StitchPassDistances(INT32_MAX, 1000000);
    ASSERT_EQ(many.size(), 32u);
    EXPECT_EQ(many.front(), 0);
    EXPECT_EQ(many.back(), INT32_MAX);
}

TEST(AutomaticFix, OperatorsTakeTheProfileAnglesTruncatedOnlyForNormalsAndStitching)
{
    MStlBase mesh;
    AutomaticFixTarget target;
    target.mesh = &mesh;
    MStlBaseOperatorFixerProfile& p = *target.profile;
    p.normals.tolerances = FixProfileTolerances{};
    p.normals.tolerances.distance = 2000;
    p.normals.tolerances.delta = 7;
    p.normals.tolerances.angle = 10.7f;
    p.normals.tolerances.iterations = 3;
    p.normals.raycast.samples = 5;
    p.sharpTriangles.tolerances.distance = 200;
    p.sharpTriangles.tolerances.angle = 10.7f;
    p.sharpTriangles.mode = 2;
    p.badEdges.tolerances.distance = 250;
    p.badEdges.tolerances.angle = 60.9f;
    p.badEdges.stitchMarked = true;

    MStlBaseOperatorFixNormals fixer;
    SetUpNormalsFixer(fixer, target);
    EXPECT_EQ(fixer.mesh, &mesh);
    EXPECT_EQ(fixer.edgeAngle, 10.0);
    EXPECT_EQ(fixer.steps & 9u, 9u);
    EXPECT_FALSE(fixer.analysisOnly);
    EXPECT_EQ(fixer.edgeDistance, 2000);
    EXPECT_EQ(fixer.edgeDelta, 7);
    EXPECT_EQ(fixer.edgeIterations, 3);
    EXPECT_EQ(fixer.raycastSamples, 5u);

    MStlOperatorSmallTrianglesFilter filter;
    SetUpSharpTrianglesFilter(filter, target);
    EXPECT_EQ(filter.angle, double(10.7f));
    EXPECT_EQ(filter.distance, 200.0);
    EXPECT_EQ(filter.maximumMove, 100000.0);
    EXPECT_EQ(filter.mode, 2);
    EXPECT_EQ(filter.GetOperand().GetMesh(), &mesh);

    MStlShellJoiner joiner;
    SetUpStitchPass(joiner, target, 2);
    EXPECT_EQ(joiner.mesh, &mesh);
    EXPECT_EQ(joiner.distance, 62);
    EXPECT_EQ(joiner.delta, 31);
    EXPECT_DOUBLE_EQ(joiner.cosAngle, 0.5);
    EXPECT_EQ(joiner.mode, MStlShellJoiner::STITCH_MARKED);
    EXPECT_FALSE(joiner.analysisOnly);
    EXPECT_EQ(joiner.passes, 1u);
}

TEST(AutomaticFix, ConditionalUnifySkipsWhatCannotBeUnitedAndTheSharpStepStillRuns)
{
    enum Kind { OVERLAPPING, INWARD, SPIKED };
    struct Case {
        std::string name;
        Kind kind;
        bool conditional;
        bool unified;
    };
    const Case cases[] = {
        {"closed overlapping boxes", OVERLAPPING, true, true},
        {"inside-out boxes: volume below zero", INWARD, true, false},
        {"an open triangle through a face: not booleanable", SPIKED, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, kSide, 0, 0, 0, c.kind == INWARD);
        if (c.kind == SPIKED)
            mesh.AddTriangle(5 * kMm, 5 * kMm, -5 * kMm, 6 * kMm, 5 * kMm, 5 * kMm, 5 * kMm, 6 * kMm, 5 * kMm);
        else
            fixtures::AddCube(mesh, kSide, kSide / 2, kSide / 2, kSide / 2, c.kind == INWARD);
        // A needle far away, for the sharp-triangle step to mark.
        MStlTriangle* needle = mesh.AddTriangle(100 * kMm, 0, 0, 110 * kMm, 0, 0, 110 * kMm, 50, 0);
        const uint32_t before = mesh.CountTriangles();
        AutomaticFixTarget target;
        target.ownProfile = NoSteps();
        target.mesh = &mesh;
        target.profile->automatic.unify = true;
        target.profile->automatic.sharpTriangles = true;
        target.profile->triangles.conditionalUnify = c.conditional;
        target.profile->sharpTriangles.mode = MStlOperatorSmallTrianglesFilter::MODE_MARK;
        if (c.unified) {
            // The needle would stop the union; it is the sharp step's in the other cases.
            mesh.RemoveTriangle(needle);
            needle = nullptr;
        }
        RunAutomaticFix(target);
        if (c.unified) {
            std::vector<MMShell*> shells;
            MStlShellManager::GetShells(shells, MStlShellManager::Get(&mesh));
            ASSERT_EQ(shells.size(), 1u);
            EXPECT_EQ(shells[0]->GetOpenEdgeCount(), 0u);
            const double volume = mesh.GetProperties().GetStatistics().volume;
            EXPECT_NEAR(volume, 1875.0 * kMm * kMm * kMm, 1e-6 * volume);
        } else {
            EXPECT_EQ(mesh.CountTriangles(), before);
            EXPECT_TRUE(needle->IsMarked()) << "the sharp step ran";
        }
    }
}

} // namespace

namespace {

// A closed tetrahedron flattened into the plane z = z0: four triangles, no volume.
void AddFlatTetrahedron(MStlBase& mesh, int32_t x, int32_t z0)
{
    const int32_t a[3] = {x, 0, z0}, b[3] = {x + 4 * kMm, 0, z0}, c[3] = {x, 4 * kMm, z0};
    const int32_t d[3] = {x + kMm, kMm, z0};
    AddTetrahedron(mesh, a, b, c, d);
}

TEST(AutomaticFix, SliverShellsBesideABodyGoAndThinBodiesStay)
{
    struct Case {
        std::string name;
        std::function<void(MStlBase&)> build;
        int32_t removed;
        uint32_t trianglesAfter;
    };
    const Case cases[] = {
        {"a flat closed shell beside a cube", [](MStlBase& m) {
             fixtures::AddCube(m, kSide);
             AddFlatTetrahedron(m, 3 * kSide, 0);
         }, 1, 12},
        {"two of them", [](MStlBase& m) {
             fixtures::AddCube(m, kSide);
             AddFlatTetrahedron(m, 3 * kSide, 0);
             AddFlatTetrahedron(m, 5 * kSide, kSide);
         }, 2, 12},
        {"a slab two grid units thick stays", [](MStlBase& m) {
             fixtures::AddCube(m, kSide);
             const int32_t s = kSide;
             const int32_t v[8][3] = {{3 * s, 0, 0}, {4 * s, 0, 0}, {4 * s, s, 0}, {3 * s, s, 0},
                                      {3 * s, 0, 2}, {4 * s, 0, 2}, {4 * s, s, 2}, {3 * s, s, 2}};
             const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
             for (const auto& t : f)
                 m.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
         }, 0, 24},
        {"a flat shell alone is all there is", [](MStlBase& m) { AddFlatTetrahedron(m, 0, 0); }, 0, 4},
        {"an open flat patch is no sliver", [](MStlBase& m) {
             fixtures::AddCube(m, kSide);
             m.AddTriangle(3 * kSide, 0, 0, 4 * kSide, 0, 0, 3 * kSide, kSide, 0);
         }, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        EXPECT_EQ(RemoveSliverShells(&mesh), c.removed);
        EXPECT_EQ(mesh.CountTriangles(), c.trianglesAfter);
    }
    EXPECT_EQ(RemoveSliverShells(nullptr), 0);
}

TEST(AutomaticFix, ReportCountsTheShellsTurnedUnitedAndRemoved)
{
    // Two crossing cubes, the second inside out, a box inside the first as a cavity, and a
    // stray triangle far away (facing up, high enough to keep its side).
    MStlBase mesh;
    fixtures::AddCube(mesh, kSide);
    fixtures::AddCube(mesh, kSide, kSide / 2, 2 * kSide / 5, kSide / 4, true);
    fixtures::AddCube(mesh, kSide / 5, kSide / 10, kSide / 10, kSide / 10, true);
    mesh.AddTriangle(100 * kMm, 0, 4 * kSide, 101 * kMm, 0, 4 * kSide, 100 * kMm, kMm, 4 * kSide);
    AutomaticFixTarget target;
    target.ownProfile = NoSteps();
    target.mesh = &mesh;
    target.profile->automatic.normals = true;
    target.profile->automatic.removeNoiseShellsBeforeHoles = true;
    target.profile->automatic.unify = true;
    target.profile->triangles.conditionalUnify = false;
    target.report.unitedShells = 99; // a run starts its report afresh
    const AutomaticFixReport report = RunAutomaticFix(target);
    EXPECT_EQ(report.reorientedShells, 1);
    EXPECT_EQ(report.removedNoiseShells, 1);
    EXPECT_EQ(report.unitedShells, 1);
    EXPECT_EQ(report.removedSliverShells, 0);
    EXPECT_FALSE(report.sharpFilterUndone);
    EXPECT_EQ(target.report.unitedShells, report.unitedShells);
    const double s = kSide / double(kMm), cavity = s / 5;
    const double expected = 2 * s * s * s - (s / 2) * (3 * s / 5) * (3 * s / 4) - cavity * cavity * cavity;
    EXPECT_NEAR(mesh.GetProperties().GetStatistics().volume, expected * kMm * kMm * kMm, 1e-9 * expected * kMm * kMm * kMm);
}

} // namespace
