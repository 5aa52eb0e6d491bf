// The automatic repair with the application's default profile on parts broken in one way
// each, on two base shapes: every result must be closed, manifold, outward, free of crossing
// and zero-area triangles, and hold the clean shape's volume. The verdict is this file's
// own (a map of directed edges and a volume sum) beside the exact crossing check.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/WithThreads.h"
#include "kernel/repair/fixes/DuplicateFaceRemoval.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/MeshSoundness.h"
#include "kernel/repair/tests/RimPoints.h"

namespace {

using Corner = std::array<int32_t, 3>;
using Face = std::array<Corner, 3>;
using Faces = std::vector<Face>;

constexpr int32_t kMm = 10000;
constexpr double kPi = 3.14159265358979323846;

// Closes each hole with a fan around the rounded middle of its rim, running the rim the
// other way from the faces beside it: the planar filler's stand-in, which lives above this
// module.
class FanFiller : public MStlBaseOperatorHolefiller {
public:
    bool Run() override
    {
        MStlBase* mesh = GetMesh();
        if (!mesh || !GetBorder())
            return false;
        for (MStlSurfaceBorderContour* c = GetBorder()->GetFirst(); c; c = c->next) {
            const std::vector<MStlPoint*> rim = RimOf(*c);
            if (rim.size() < 3)
                continue;
            const std::array<double, 3> m = MeanOf(rim);
            MStlPoint* middle = rim.size() == 3 ? nullptr
                                                : mesh->AddPoint(int32_t(std::lround(m[0])), int32_t(std::lround(m[1])),
                                                                 int32_t(std::lround(m[2])));
            const bool along = CountEdgeUses(rim[0], rim[1]).along > 0;
            if (!middle) {
                if (along)
                    mesh->AddTriangle(rim[2], rim[1], rim[0]);
                else
                    mesh->AddTriangle(rim[0], rim[1], rim[2]);
                continue;
            }
            for (size_t i = 0; i < rim.size(); ++i) {
                MStlPoint* p = rim[i];
                MStlPoint* q = rim[(i + 1) % rim.size()];
                if (along)
                    mesh->AddTriangle(q, p, middle);
                else
                    mesh->AddTriangle(p, q, middle);
            }
        }
        return true;
    }
};

class FanFillerSlot {
public:
    FanFillerSlot() { GetHoleFillerCreators().borderFiller = [] { return std::make_unique<FanFiller>(); }; }
    ~FanFillerSlot() { GetHoleFillerCreators() = HoleFillerCreators{}; }
};

Faces FacesOf(MStlBase& mesh)
{
    Faces out;
    for (const fixtures::CornerTriangle& t : fixtures::CornerTriangles(mesh))
        out.push_back({t[0], t[1], t[2]});
    return out;
}

Faces Sphere(double cx)
{
    MStlBase m;
    fixtures::AddSphere(m, {cx, 0, 0}, 20.0 * kMm, 20, 10);
    return FacesOf(m);
}

// A box of side 20 mm, each face a 4 x 4 grid facing out; cell corners and their middles
// lie on the grid.
Faces GridBox(int32_t x0 = 0)
{
    const int32_t s = 20 * kMm, n = 4;
    struct Side {
        Corner o, u, v;
    };
    const Side sides[] = {{{0, 0, 0}, {0, s, 0}, {s, 0, 0}}, {{0, 0, 0}, {s, 0, 0}, {0, 0, s}},
                          {{0, s, 0}, {0, 0, s}, {s, 0, 0}}, {{0, 0, 0}, {0, 0, s}, {0, s, 0}},
                          {{s, 0, 0}, {0, s, 0}, {0, 0, s}}, {{0, 0, s}, {s, 0, 0}, {0, s, 0}}};
    Faces out;
    for (const Side& f : sides) {
        auto at = [&](int i, int j) {
            Corner p;
            for (int k = 0; k < 3; ++k)
                p[k] = f.o[k] + f.u[k] / n * i + f.v[k] / n * j + (k == 0 ? x0 : 0);
            return p;
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    return out;
}

double SixVolume(const Faces& faces)
{
    double six = 0;
    for (const Face& f : faces) {
        const double a[3] = {double(f[0][0]), double(f[0][1]), double(f[0][2])};
        const double b[3] = {double(f[1][0]), double(f[1][1]), double(f[1][2])};
        const double c[3] = {double(f[2][0]), double(f[2][1]), double(f[2][2])};
        six += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return six;
}

Face Turned(const Face& f)
{
    return {f[0], f[2], f[1]};
}

Corner Centre(const Face& f)
{
    Corner c;
    for (int k = 0; k < 3; ++k)
        c[k] = int32_t((int64_t(f[0][k]) + f[1][k] + f[2][k]) / 3);
    return c;
}

double Distance(const Corner& a, const Corner& b)
{
    return std::sqrt(std::pow(double(a[0]) - b[0], 2) + std::pow(double(a[1]) - b[1], 2) + std::pow(double(a[2]) - b[2], 2));
}

// Single faces left out, far apart, and one patch of the faces around a corner.
Faces WithHoles(const Faces& clean)
{
    Faces out;
    std::set<Corner> touched;
    const Corner patch = clean[clean.size() / 2][0];
    size_t singles = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        const Face& f = clean[i];
        const bool aroundPatch = f[0] == patch || f[1] == patch || f[2] == patch;
        bool free = !aroundPatch;
        for (const Corner& c : f)
            free = free && !touched.count(c);
        if (aroundPatch || (free && singles < 4 && i % 37 == 5)) {
            singles += !aroundPatch;
            for (const Corner& c : f)
                touched.insert(c);
            continue;
        }
        out.push_back(f);
    }
    return out;
}

// A round patch a fifth of the part wide turned over.
Faces WithFlippedPatch(const Faces& clean)
{
    const Corner centre = Centre(clean[clean.size() / 3]);
    double extent = 0;
    for (const Face& f : clean)
        extent = std::max(extent, Distance(Centre(f), centre));
    Faces out;
    for (const Face& f : clean)
        out.push_back(Distance(Centre(f), centre) < 0.2 * extent ? Turned(f) : f);
    return out;
}

// Edges whose middle lies on the grid get a corner there: one of its faces is split and a
// zero-area face closes the seam, as a mesher that splits a crease on one side only leaves it.
Faces WithSlivers(const Faces& clean)
{
    Faces out = clean;
    std::set<Corner> used;
    Faces extra;
    for (size_t i = 0; i < out.size() && extra.size() < 6; ++i) {
        const Face f = out[i];
        for (int k = 0; k < 3; ++k) {
            const Corner a = f[k], b = f[(k + 1) % 3], c = f[(k + 2) % 3];
            bool even = true;
            for (int j = 0; j < 3; ++j)
                even = even && (int64_t(a[j]) + b[j]) % 2 == 0;
            if (!even || used.count(a) || used.count(b) || used.count(c))
                continue;
            Corner m;
            for (int j = 0; j < 3; ++j)
                m[j] = int32_t((int64_t(a[j]) + b[j]) / 2);
            out[i] = {a, m, c};
            out.push_back({m, b, c});
            extra.push_back({a, b, m});
            for (const Corner& p : f)
                used.insert(p);
            break;
        }
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// 5 % of the faces copied as they are and 5 % copied turned over, strewn through the order.
Faces WithDuplicates(const Faces& clean)
{
    std::mt19937 random(196);
    Faces out = clean;
    const size_t count = std::max<size_t>(1, clean.size() / 20);
    for (int turned = 0; turned < 2; ++turned)
        for (size_t i = 0; i < count; ++i) {
            const Face& f = clean[random() % clean.size()];
            out.insert(out.begin() + std::ptrdiff_t(random() % (out.size() + 1)), turned ? Turned(f) : f);
        }
    return out;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct Verdict {
    bool closedManifoldOriented = true; // every directed edge once, and once the other way
    double volume = 0;                  // internal units cubed
    int crossing = -1;                  // crossing or degenerate triangles (-1: the check failed)
};

Verdict Judge(MStlBase& mesh)
{
    Verdict v;
    const Faces faces = FacesOf(mesh);
    std::map<std::pair<Corner, Corner>, int> directed;
    for (const Face& f : faces)
        for (int k = 0; k < 3; ++k)
            ++directed[{f[k], f[(k + 1) % 3]}];
    for (const auto& [edge, n] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (n != 1 || back == directed.end() || back->second != 1)
            v.closedManifoldOriented = false;
    }
    v.closedManifoldOriented = v.closedManifoldOriented && !faces.empty();
    v.volume = SixVolume(faces) / 6;
    MrtOperandSet set;
    set.AddMesh(&mesh, true, false);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    if (marker.Execute() == MrtOperatorBoolean::kDone)
        v.crossing = marker.GetMarkedCount() + marker.GetDegenerateCount();
    return v;
}

// The share of one unit ball inside another whose centre is d radii away.
double LensShare(double d)
{
    if (d >= 2)
        return 0;
    return (4 + d) * (2 - d) * (2 - d) / 16.0;
}

struct Case {
    std::string name;
    std::function<Faces()> broken;
    double cleanVolume;      // internal units cubed
    double volumeTolerance;  // share of the clean volume
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const double sphere = SixVolume(Sphere(0)) / 6, box = SixVolume(GridBox(0)) / 6;
    const struct Shape {
        std::string name;
        std::function<Faces()> clean;
        double volume;
    } shapes[] = {{"sphere", [] { return Sphere(0); }, sphere}, {"box", [] { return GridBox(0); }, box}};
    for (const Shape& s : shapes) {
        cases.push_back({s.name + " with holes", [s] { return WithHoles(s.clean()); }, s.volume, 0.01});
        cases.push_back({s.name + " with a flipped patch", [s] { return WithFlippedPatch(s.clean()); }, s.volume, 1e-9});
        cases.push_back({s.name + " with zero-area slivers", [s] { return WithSlivers(s.clean()); }, s.volume, 1e-9});
        cases.push_back({s.name + " with copied and turned-over faces", [s] { return WithDuplicates(s.clean()); },
                         s.volume, 0.001});
    }
    // Two shells crossing at several offsets (in radii for the spheres, in sides for the boxes).
    for (double d : {0.3, 0.7, 1.2, 1.6}) {
        const int32_t shift = int32_t(std::lround(d * 20 * kMm));
        cases.push_back({"two spheres " + std::to_string(d) + " radii apart",
                         [shift] {
                             Faces f = Sphere(0), g = Sphere(shift);
                             f.insert(f.end(), g.begin(), g.end());
                             return f;
                         },
                         sphere * (2 - LensShare(d)), 0.01});
    }
    // The boxes moved along all three axes, so that no faces lie in one plane.
    for (double d : {0.3, 0.6}) {
        const Corner shift = {int32_t(std::lround(d * 20 * kMm)), int32_t(std::lround(d * 10 * kMm)),
                              int32_t(std::lround(d * 5 * kMm))};
        const double s = 20 * kMm;
        cases.push_back({"two boxes " + std::to_string(d) + " sides apart",
                         [shift] {
                             Faces f = GridBox(0), g = GridBox(0);
                             for (Face& t : g)
                                 for (Corner& c : t)
                                     for (int k = 0; k < 3; ++k)
                                         c[k] += shift[k];
                             f.insert(f.end(), g.begin(), g.end());
                             return f;
                         },
                         2 * box - (s - shift[0]) * (s - shift[1]) * (s - shift[2]), 1e-9});
    }
    return cases;
}

// The case's broken part in `mesh`, as a file read gives it, for the application's repair.
void SetUpDefaultRepair(const Case& c, MStlBase& mesh, AutomaticFixTarget& target)
{
    for (const Face& f : c.broken())
        mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
    mesh.MergeCoincidentPoints();
    ResetToApplicationDefaults(target.ownProfile);
    target.mesh = &mesh;
}

TEST(AutomaticRepairClasses, EveryBrokenClassComesOutSoundWithTheCleanVolume)
{
    FanFillerSlot filler;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AutomaticFixTarget target;
        SetUpDefaultRepair(c, mesh, target);
        const AutomaticFixReport report = RunAutomaticFix(target);
        for (const UndoneFixStep& u : report.undoneSteps)
            ADD_FAILURE() << Narrow(DescribeUndoneStep(u)) << " (loss " << int(u.loss) << ")";
        const Verdict v = Judge(mesh);
        EXPECT_TRUE(v.closedManifoldOriented);
        EXPECT_EQ(v.crossing, 0);
        EXPECT_GT(v.volume, 0) << "outward";
        EXPECT_NEAR(v.volume / c.cleanVolume, 1.0, c.volumeTolerance);
        EXPECT_TRUE(report.result.Sound());
    }
}

// The judge's measure after each step that changed the part, brought up to date from the
// step's edits where it could be, against a measure of the whole part: field by field on
// every broken class (the volumes summed in another order agree to rounding).
// The judge's measure of a step's result against a whole measure of the part.
void ExpectTheWholePartsMeasure(MStlBase& mesh, const MeshSoundness& judged)
{
    const MeshSoundness whole = MeasureSoundness(mesh, false, false);
    EXPECT_EQ(judged.triangles, whole.triangles);
    EXPECT_EQ(judged.edges, whole.edges);
    EXPECT_EQ(judged.openEdges, whole.openEdges);
    EXPECT_EQ(judged.nonManifoldEdges, whole.nonManifoldEdges);
    EXPECT_EQ(judged.misorientedEdges, whole.misorientedEdges);
    EXPECT_EQ(judged.crossingTriangles, whole.crossingTriangles);
    EXPECT_EQ(judged.bodies, whole.bodies);
    EXPECT_EQ(judged.outwardBodiesApart, whole.outwardBodiesApart);
    EXPECT_NEAR(judged.volume, whole.volume, 1e-9 * std::fabs(whole.material));
    EXPECT_NEAR(judged.material, whole.material, 1e-9 * std::fabs(whole.material));
}

TEST(AutomaticRepairClasses, TheJudgesMeasureAfterEachStepIsTheWholePartsMeasure)
{
    FanFillerSlot filler;
    std::set<std::string> localSteps;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AutomaticFixTarget target;
        SetUpDefaultRepair(c, mesh, target);
        target.judged = [&](AutomaticFixStep step, const MeshSoundness& judged, bool local) {
            SCOPED_TRACE(Narrow(AutomaticFixStepName(step)) + (local ? " (from its edits)" : " (whole)"));
            if (local)
                localSteps.insert(c.name.substr(c.name.find(' ') + 1) + ": " + Narrow(AutomaticFixStepName(step)));
            ExpectTheWholePartsMeasure(mesh, judged);
        };
        RunAutomaticFix(target);
    }
    // The edits alone carried the measure where the class's main step turned, added or
    // removed a small share of the faces (the copies are a tenth of theirs).
    for (const char* expected : {"with holes: Hole filling", "with a flipped patch: Normal fixing",
                                 "with zero-area slivers: Normal fixing"})
        EXPECT_TRUE(localSteps.count(expected)) << expected;
}

// A box pushed through a torus's tube at a few places: the union where they meet leaves
// sharp triangles at its cut, whose filter step is recorded instead of copied. Each judged
// measure is the whole part's, the filter step is judged, and the part comes out sound.
TEST(AutomaticRepairClasses, ABoxThroughATorusIsUnitedFilteredAndJudgedAsAWholeMeasureJudgesIt)
{
    int filterJudged = 0;
    for (double angle : {0.0, 0.4, 1.3, 2.9}) {
        SCOPED_TRACE(angle);
        MStlBase mesh;
        fixtures::AddTorus(mesh, {0, 0, 0}, 50.0 * kMm, 20.0 * kMm, 96, 32);
        Faces box = GridBox(0);
        const Corner at = {int32_t(std::lround(70 * kMm * std::cos(angle))) - 10 * kMm,
                           int32_t(std::lround(70 * kMm * std::sin(angle))) - 10 * kMm, -7 * kMm};
        for (const Face& f : box) {
            Face g = f;
            for (Corner& c : g)
                for (int k = 0; k < 3; ++k)
                    c[k] += at[k];
            mesh.AddTriangle(g[0].data(), g[1].data(), g[2].data());
        }
        mesh.MergeCoincidentPoints();
        AutomaticFixTarget target;
        ResetToApplicationDefaults(target.ownProfile);
        target.mesh = &mesh;
        target.judged = [&](AutomaticFixStep step, const MeshSoundness& judged, bool) {
            SCOPED_TRACE(Narrow(AutomaticFixStepName(step)));
            filterJudged += step == AutomaticFixStep::SharpTriangles;
            ExpectTheWholePartsMeasure(mesh, judged);
        };
        const AutomaticFixReport report = RunAutomaticFix(target);
        EXPECT_TRUE(report.result.Sound());
        EXPECT_TRUE(MeasureSoundness(mesh).Sound());
    }
    EXPECT_GT(filterJudged, 0);
}

// Faces on the corners of one face of a closed cube, as the cube's twelfth face (its top
// first triangle) runs.
MStlBase* CubeWith(const std::function<void(MStlBase&, const Face&)>& add, bool before)
{
    auto* m = new MStlBase();
    MStlBase cube;
    fixtures::AddCube(cube, 10 * kMm);
    const Faces faces = FacesOf(cube);
    if (before)
        add(*m, faces.back());
    for (const Face& f : faces)
        m->AddTriangle(f[0].data(), f[1].data(), f[2].data());
    if (!before)
        add(*m, faces.back());
    return m;
}

// The look ahead that lets the sequence leave a step out, against the step itself on the
// broken classes and the clean shapes: where it finds nothing, the step leaves every face as
// it was, and it does find something where the step mends.
TEST(AutomaticRepairClasses, AStepFoundToHaveNothingToMendLeavesThePartAsItIs)
{
    FanFillerSlot filler;
    std::vector<Case> cases = Cases();
    cases.push_back({"clean sphere", [] { return Sphere(0); }, 0, 0});
    cases.push_back({"clean box", [] { return GridBox(0); }, 0, 0});
    const struct Step {
        const char* name;
        std::function<bool(const AutomaticFixTarget&)> findsNothing;
        std::function<void(AutomaticFixTarget&)> run;
    } steps[] = {
        {"hole filling", HoleFillingFindsNothing,
         [](AutomaticFixTarget& t) { FillHolesByProfile(t.mesh, *t.profile); }},
        {"sharp triangles", SharpTrianglesFindNothing, SharpTrianglesStep},
    };
    for (const Step& step : steps) {
        int mended = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(step.name) + ": " + c.name);
            MStlBase mesh;
            AutomaticFixTarget target;
            SetUpDefaultRepair(c, mesh, target);
            const bool nothing = step.findsNothing(target);
            const Faces before = FacesOf(mesh);
            step.run(target);
            const bool changed = FacesOf(mesh) != before;
            EXPECT_FALSE(nothing && changed);
            // A sound part needs no copy for either step.
            if (c.name.rfind("clean", 0) == 0)
                EXPECT_TRUE(nothing);
            mended += changed;
        }
        EXPECT_GT(mended, 0) << step.name;
    }
}

TEST(AutomaticRepairClasses, CopiesGoAndOfATurnedOverPairTheFaceTheNeighboursAgreeWithStays)
{
    const auto addFace = [](const Face& f) {
        return [f](MStlBase& m, const Face&) { m.AddTriangle(f[0].data(), f[1].data(), f[2].data()); };
    };
    const Face far = {Corner{50 * kMm, 0, 0}, Corner{51 * kMm, 0, 0}, Corner{50 * kMm, kMm, 0}};
    struct Case {
        std::string name;
        std::function<void(MStlBase&, const Face&)> add;
        bool before;
        uint32_t copies, turnedOver, isolatedPairs, trianglesAfter;
    };
    const Case cases[] = {
        {"an exact copy", [](MStlBase& m, const Face& f) { m.AddTriangle(f[0].data(), f[1].data(), f[2].data()); },
         false, 1, 0, 0, 12},
        {"a turned-over copy after the face",
         [](MStlBase& m, const Face& f) { m.AddTriangle(f[0].data(), f[2].data(), f[1].data()); }, false, 0, 1, 0, 12},
        {"a turned-over copy before the face: the face still stays",
         [](MStlBase& m, const Face& f) { m.AddTriangle(f[0].data(), f[2].data(), f[1].data()); }, true, 0, 1, 0, 12},
        {"two copies and a turned-over one",
         [](MStlBase& m, const Face& f) {
             m.AddTriangle(f[0].data(), f[1].data(), f[2].data());
             m.AddTriangle(f[1].data(), f[2].data(), f[0].data());
             m.AddTriangle(f[2].data(), f[1].data(), f[0].data());
         },
         false, 2, 1, 0, 12},
        {"a loose two-sided face: nothing needs either side",
         [&](MStlBase& m, const Face&) {
             addFace(far)(m, far);
             addFace(Turned(far))(m, far);
         },
         false, 0, 0, 1, 12},
        {"a loose face alone stays", addFace(far), false, 0, 0, 0, 13},
        {"turned-over copies of a face and of all three faces beside it: the pair is no wall",
         [](MStlBase& m, const Face& f) {
             MStlBase cube;
             fixtures::AddCube(cube, 10 * kMm);
             for (const Face& g : FacesOf(cube)) {
                 int shared = 0;
                 for (const Corner& c : g)
                     shared += int(std::count(f.begin(), f.end(), c));
                 if (shared >= 2)
                     m.AddTriangle(g[0].data(), g[2].data(), g[1].data());
             }
         },
         false, 0, 4, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MStlBase> mesh(CubeWith(c.add, c.before));
        const DuplicateFaceRemoval removed = RemoveDuplicateFaces(*mesh);
        EXPECT_EQ(removed.copies, c.copies);
        EXPECT_EQ(removed.turnedOver, c.turnedOver);
        EXPECT_EQ(removed.isolatedPairs, c.isolatedPairs);
        EXPECT_EQ(mesh->CountTriangles(), c.trianglesAfter);
        if (c.trianglesAfter == 12) {
            const Verdict v = Judge(*mesh);
            EXPECT_TRUE(v.closedManifoldOriented);
            EXPECT_NEAR(v.volume, 1000.0 * kMm * kMm * kMm, 1e-6);
        }
    }
}

TEST(AutomaticRepairClasses, TheWallBetweenTwoBoxesSideBySideGoesWhole)
{
    // Of the wall's pairs most touch no face of the boxes' other sides: they go with the
    // pairs along the wall's rim.
    const int32_t s = 20 * kMm;
    MStlBase mesh;
    for (const Faces& box : {GridBox(0), GridBox(s)})
        for (const Face& f : box)
            mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
    const DuplicateFaceRemoval removed = RemoveDuplicateFaces(mesh);
    EXPECT_EQ(removed.isolatedPairs, 32u);
    EXPECT_EQ(removed.turnedOver, 0u);
    const Verdict v = Judge(mesh);
    EXPECT_TRUE(v.closedManifoldOriented);
    EXPECT_NEAR(v.volume, 2.0 * double(s) * s * s, 1e-6 * s * s * s);
}

// The step leaves every normal made from its corners, as a full update would, whether it
// has turned-over pairs to settle or copies alone.
TEST(AutomaticRepairClasses, TheDuplicateStepLeavesEveryNormalMadeFromItsCorners)
{
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm);
        MStlTriangle* f = fixtures::Triangles(mesh)[3];
        mesh.AddTriangle(f->points[0], f->points[1], f->points[2]);
        if (turned)
            mesh.AddTriangle(f->points[0], f->points[2], f->points[1]);
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            t->normal[0] = t->normal[1] = t->normal[2] = 7;
        const DuplicateFaceRemoval removed = RemoveDuplicateFaces(mesh);
        EXPECT_EQ(removed.Removed(), turned ? 2u : 1u);
        for (MStlTriangle* t : fixtures::Triangles(mesh)) {
            const std::array<float, 3> left = {t->normal[0], t->normal[1], t->normal[2]};
            t->CalculateNormal();
            EXPECT_EQ(left, (std::array<float, 3>{t->normal[0], t->normal[1], t->normal[2]}));
        }
    }
}

namespace {

// The settling of turned-over pairs as plain rounds on the live mesh: each pair asked as the
// pairs before it left the mesh, and its loser removed at once. The part must have no wall.
DuplicateFaceRemoval SettleOnePairAfterAnother(MStlBase& mesh)
{
    DuplicateFaceRemoval out;
    mesh.MergeCoincidentPoints();
    std::vector<OppositePair> pairs;
    const std::vector<MStlTriangle*> copies = FindDoubleTriangles(fixtures::Triangles(mesh), 1, 0, &pairs);
    for (MStlTriangle* t : copies)
        mesh.RemoveTriangle(t);
    out.copies = uint32_t(copies.size());
    mesh.SetKeepFans(true);
    bool ties = false;
    for (int round = 0; !pairs.empty(); ++round) {
        std::vector<OppositePair> open;
        size_t settled = 0;
        for (const auto& [first, second] : pairs) {
            int64_t agree = 0;
            bool shared = false;
            for (int k = 0; k < 3; ++k) {
                const EdgeUses u = CountEdgeUses(first->points[k], first->points[(k + 1) % 3]);
                agree += int64_t(u.against) - int64_t(u.along);
                shared = shared || u.along + u.against > 2;
            }
            if (!shared) {
                mesh.RemoveTriangle(first);
                mesh.RemoveTriangle(second);
                ++out.isolatedPairs;
                ++settled;
            } else if (agree == 0 && !ties) {
                open.emplace_back(first, second);
            } else {
                mesh.RemoveTriangle(agree >= 0 ? second : first);
                ++out.turnedOver;
                ++settled;
            }
        }
        ties = settled == 0 || round + 1 >= 8;
        pairs.swap(open);
    }
    mesh.UpdateAll(false);
    return out;
}

} // namespace

// Neighbouring turned-over pairs change each other's answers within a round, and faces
// turned over alone make some answers depend on the order: however the step spreads the
// asking over threads, it settles them as one pair after another does.
TEST(AutomaticRepairClasses, CrowdedTurnedOverPairsSettleAsOneAfterAnother)
{
    constexpr int kSide = 120;
    const auto build = [](MStlBase& mesh) {
        std::mt19937 random(196);
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const Corner p[4] = {{i * 100, j * 100, 0}, {i * 100 + 100, j * 100, 0},
                                     {i * 100 + 100, j * 100 + 100, 0}, {i * 100, j * 100 + 100, 0}};
                for (const Face& f : {Face{p[0], p[1], p[2]}, Face{p[0], p[2], p[3]}}) {
                    const unsigned r = random() % 10;
                    if (r == 3 || r == 5) // the turned-over face first, or alone
                        mesh.AddTriangle(f[0].data(), f[2].data(), f[1].data());
                    if (r != 5)
                        mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
                    if (r < 3)
                        mesh.AddTriangle(f[0].data(), f[2].data(), f[1].data());
                    if (r == 4)
                        mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
                }
            }
    };
    MStlBase reference;
    build(reference);
    const DuplicateFaceRemoval expected = SettleOnePairAfterAnother(reference);
    ASSERT_GT(expected.turnedOver, 4096u);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        MStlBase mesh;
        build(mesh);
        const DuplicateFaceRemoval removed = WithThreads(threads, [&] { return RemoveDuplicateFaces(mesh); });
        EXPECT_EQ(removed.copies, expected.copies);
        EXPECT_EQ(removed.turnedOver, expected.turnedOver);
        EXPECT_EQ(removed.isolatedPairs, expected.isolatedPairs);
        EXPECT_TRUE(FacesOf(mesh) == FacesOf(reference));
    }
}

TEST(AutomaticRepairClasses, CountsThatGetWorseNameTheLoss)
{
    MeshSoundness sound;
    sound.triangles = 100;
    sound.edges = 3000;
    sound.volume = sound.material = 1000;
    const auto with = [&](const std::function<void(MeshSoundness&)>& change) {
        MeshSoundness s = sound;
        change(s);
        return s;
    };
    struct Case {
        std::string name;
        MeshSoundness before, after;
        SoundnessLoss loss;
    };
    const Case cases[] = {
        {"nothing changed", sound, sound, SoundnessLoss::None},
        {"an edge opened", sound, with([](MeshSoundness& s) { s.openEdges = 1; }), SoundnessLoss::OpenEdges},
        {"a non-manifold edge", sound, with([](MeshSoundness& s) { s.nonManifoldEdges = 3; }),
         SoundnessLoss::NonManifoldEdges},
        {"a misoriented edge", sound, with([](MeshSoundness& s) { s.misorientedEdges = 2; }), SoundnessLoss::Orientation},
        {"turned inside out", sound, with([](MeshSoundness& s) { s.volume = -1000; }), SoundnessLoss::Orientation},
        {"turned outward: better", with([](MeshSoundness& s) { s.volume = -1000; }), sound, SoundnessLoss::None},
        {"a body turned into the cavity of the one around it: the material stays",
         sound, with([](MeshSoundness& s) { s.volume = 600; }),
         SoundnessLoss::None},
        {"a crossing", sound, with([](MeshSoundness& s) { s.crossingTriangles = 2; }), SoundnessLoss::Crossings},
        {"the crossing check fails", sound, with([](MeshSoundness& s) { s.crossingTriangles = -1; }),
         SoundnessLoss::Crossings},
        {"2 % of the volume lost", sound, with([](MeshSoundness& s) { s.volume = s.material = 980; }), SoundnessLoss::Volume},
        {"half a percent: kept", sound, with([](MeshSoundness& s) { s.volume = s.material = 995; }), SoundnessLoss::None},
        {"the volume of a crossing input is no measure",
         with([](MeshSoundness& s) { s.crossingTriangles = 8; }), with([](MeshSoundness& s) { s.volume = s.material = 700; }),
         SoundnessLoss::None},
        {"nor that of a part with many holes", with([](MeshSoundness& s) { s.openEdges = 40; }),
         with([](MeshSoundness& s) { s.volume = s.material = 1200; }), SoundnessLoss::None},
        {"a nearly closed part keeps its volume", with([](MeshSoundness& s) { s.openEdges = 1; }),
         with([](MeshSoundness& s) { s.volume = s.material = 1200; }), SoundnessLoss::Volume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareSoundness(c.before, c.after), c.loss);
    }
}

// Fills nothing and leaves a loose face behind for each hole: more open edges than before.
class SpoilingFiller : public MStlBaseOperatorHolefiller {
public:
    bool Run() override
    {
        const int32_t x = (90 + 2 * s_calls++) * kMm;
        GetMesh()->AddTriangle(x, 0, 0, x + kMm, 0, 0, x, kMm, 0);
        return true;
    }
    static inline int s_calls = 0;
};

TEST(AutomaticRepairClasses, AStepThatMakesThePartWorseIsUndoneAndNamed)
{
    GetHoleFillerCreators().borderFiller = [] { return std::make_unique<SpoilingFiller>(); };
    MStlBase mesh;
    const Faces broken = WithHoles(GridBox());
    for (const Face& f : broken)
        mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
    AutomaticFixTarget target;
    ResetToApplicationDefaults(target.ownProfile);
    target.profile->automatic.unify = target.profile->automatic.sharpTriangles = false;
    target.mesh = &mesh;
    const int32_t points = mesh.CountPoints();
    const AutomaticFixReport report = RunAutomaticFix(target);
    GetHoleFillerCreators() = HoleFillerCreators{};
    ASSERT_EQ(report.undoneSteps.size(), 1u);
    EXPECT_EQ(report.undoneSteps[0], (UndoneFixStep{AutomaticFixStep::HoleFilling, SoundnessLoss::OpenEdges}));
    EXPECT_EQ(DescribeUndoneStep(report.undoneSteps[0]), L"Hole filling made the part worse and was undone");
    EXPECT_EQ(mesh.CountTriangles(), broken.size()) << "the part as the fill found it";
    EXPECT_EQ(mesh.CountPoints(), points) << "the loose faces' points go with them";
    EXPECT_EQ(report.result.openEdges, report.input.openEdges);
    // Unjudged, the fill stands.
    GetHoleFillerCreators().borderFiller = [] { return std::make_unique<SpoilingFiller>(); };
    MStlBase other;
    for (const Face& f : broken)
        other.AddTriangle(f[0].data(), f[1].data(), f[2].data());
    AutomaticFixTarget unjudged;
    unjudged.ownProfile = target.ownProfile;
    unjudged.mesh = &other;
    unjudged.judgeSteps = false;
    EXPECT_TRUE(RunAutomaticFix(unjudged).undoneSteps.empty());
    GetHoleFillerCreators() = HoleFillerCreators{};
    EXPECT_GT(other.CountTriangles(), broken.size());
}

} // namespace

// The quick proof that nothing crosses stands in for the exact check on sound parts: it must
// never call a part free that the exact check finds crossing, and must prove the sound
// shapes and the contacts that are only shared corners or edges.
TEST(AutomaticRepairClasses, TheQuickCrossingProofNeverClearsWhatTheExactCheckFinds)
{
    const Face t = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    // A stand-in for a saddle: two triangles at one corner, each through the other's plane.
    const Face saddle = {{{0, 0, 0}, {10, 5, 5}, {10, 5, -5}}};
    const struct {
        const char* name;
        Faces faces;
        bool provable; // the proof must succeed; otherwise it must not
        // Without a proof: whether the exact check must find a crossing (of coincident
        // faces it need not).
        bool crossing = true;
    } cases[] = {
        {"folded over a shared edge", {t, {{{10, 0, 0}, {0, 0, 0}, {5, 5, 0}}}}, false},
        {"flat across a shared edge", {t, {{{10, 0, 0}, {0, 0, 0}, {5, -5, 0}}}}, true},
        {"bent at a shared edge", {t, {{{10, 0, 0}, {0, 0, 0}, {5, 0, 5}}}}, true},
        {"one plane, corners overlapping", {t, {{{0, 0, 0}, {10, 2, 0}, {10, 10, 0}}}}, false},
        {"one plane, edges on one line the opposite ways", {t, {{{0, 0, 0}, {0, -10, 0}, {-10, 0, 0}}}}, true},
        {"one corner's edge through the other", {t, {{{0, 0, 0}, {2, 2, 0}, {0, 0, 7}}}}, false},
        {"each through the other's plane, apart", {saddle, {{{0, 0, 0}, {-10, 1, 5}, {-10, -20, -5}}}}, true},
        {"each through the other's plane, crossing", {saddle, {{{0, 0, 0}, {10, 8, 0}, {10, 2, 1}}}}, false},
        {"pierced", {t, {{{2, 2, -5}, {2, 2, 5}, {8, -3, 0}}}}, false},
        {"apart above", {t, {{{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}}}, true},
        {"the same corners", {t, {{t[0], t[2], t[1]}}}, false, false},
        {"zero area", {t, {{{20, 0, 0}, {30, 0, 0}, {40, 0, 0}}}}, false},
        {"sphere", Sphere(0), true},
        {"grid box", GridBox(0), true},
        {"two spheres crossing", [] {
             Faces f = Sphere(0), g = Sphere(12 * kMm);
             f.insert(f.end(), g.begin(), g.end());
             return f;
         }(),
         false},
        {"a grid box through a sphere", [] {
             Faces f = Sphere(0), g = GridBox(10 * kMm);
             f.insert(f.end(), g.begin(), g.end());
             return f;
         }(),
         false},
        {"a sphere and a zero-area triangle apart from it", [] {
             Faces f = Sphere(0);
             f.push_back({Corner{40 * kMm, 0, 0}, Corner{41 * kMm, 0, 0}, Corner{42 * kMm, 0, 0}});
             return f;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        for (const Face& f : c.faces)
            mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
        mesh.MergeCoincidentPoints();
        std::vector<MStlTriangle*> triangles;
        mesh.ForEachTriangle([&](MStlTriangle* x) { triangles.push_back(x); });
        const bool proved = ProvablyFreeOfCrossings(triangles);
        EXPECT_EQ(proved, c.provable);
        const int exact = Judge(mesh).crossing;
        // The count over what the proof doubts is the count over the whole mesh.
        EXPECT_EQ(CountCrossingTriangles(mesh), exact);
        if (c.provable)
            EXPECT_EQ(exact, 0);
        else if (c.crossing)
            EXPECT_GT(exact, 0);
    }
}
