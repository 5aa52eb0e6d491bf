// The parting-line calculation of a whole part: its passes, the linking and the fills, then
// the cavities and the moulded part, on parts of growing size: a flat torus (a parting line
// on its outer and inner equator, nothing hidden), a standing torus (its hole's inner faces
// hidden from both halves), a finned heat sink, a threaded rod, a plate with 10^4 holes and
// a 300 mm box of CAD-like slivers as long as the box. Each is checked first: its parting
// surfaces, its undercut area, closed and outward cavities that fill the block with the
// moulded part, and a moulded part of the part's own volume where nothing is hidden (a
// shape and size whose checks fail is reported failed and not timed; the others run). A
// calculation still dividing after the budget (120 s, or CORVAN_BENCH_BUDGET seconds) is
// cancelled and its shape reported as not finished (the threaded rod: its flanks, turn
// over turn, hide each other everywhere, and the division meets every crossing of every
// pair of turns).
//
// Beside it the crossing search of the lower pass: the conforming projection's edges
// searched for proper crossings with CGAL's box_intersection_d and exact segment tests,
// against the division's own search (which also finds the triangles round each crossing)
// and the whole division, all on the same edges and checked to find the same crossings
// (the division no more: it leaves out the layers surely hidden).
#include <benchmark/benchmark.h>
#include <array>
#include <chrono>
#include <memory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <CGAL/box_intersection_d.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include "BenchMemory.h"
#include "CgalBenchMeshes.h"
#include "common/memory/HvnMemory.h"
#include "common/progress/ProgressDelegateLego.h"
#include "StlBenchMeshes.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/tests/LayerVolumes.h"
#include "tooling/kernel/tests/SolidChecks.h"

namespace {

// The program's heap bound, set before the benchmark's main as the program sets it at the
// start of its own: the peaks measured are those the program has.
[[maybe_unused]] const bool kProgramHeap = (hvnmemory::UseMappedLargeBlocks(), true);

constexpr double kMm = 10000;

using Soup = std::vector<int32_t>;

void Add(Soup& s, const int32_t* a, const int32_t* b, const int32_t* c)
{
    s.insert(s.end(), a, a + 3);
    s.insert(s.end(), b, b + 3);
    s.insert(s.end(), c, c + 3);
}

void Quad(Soup& s, const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d)
{
    Add(s, a, b, c);
    Add(s, a, c, d);
}

// A torus of radii R, r about the x axis (standing on its rim), about `triangles` triangles.
Soup StandingTorus(int64_t triangles, double R, double r)
{
    const int v = 500, u = int(triangles / (2 * v));
    const auto at = [&](int i, int j, int32_t* out) {
        const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
        out[0] = int32_t(std::lround(r * std::sin(b)));
        out[1] = int32_t(std::lround((R + r * std::cos(b)) * std::sin(a)));
        out[2] = int32_t(std::lround((R + r * std::cos(b)) * std::cos(a)));
    };
    Soup s;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t p[4][3];
            at(i, j, p[0]), at(i + 1, j, p[1]), at(i + 1, j + 1, p[2]), at(i, j + 1, p[3]);
            Quad(s, p[0], p[3], p[2], p[1]);
        }
    return s;
}

// A heat sink: a 100 mm base 10 mm thick under 40 fins 1.5 mm thick and 30 mm high, swept
// along y over 100 mm in as many steps as the size asks. Its ends: the base fanned from
// its lower left corner, each fin two triangles on its foot.
Soup HeatSink(int64_t triangles)
{
    const int fins = 40;
    const int32_t base = int32_t(10 * kMm), top = int32_t(40 * kMm), pitch = int32_t(2.5 * kMm),
                  fin = int32_t(1.5 * kMm), width = fins * pitch, length = int32_t(100 * kMm);
    // Counter-clockwise in x, z: along the floor, up the right side, back over the fins.
    std::vector<std::pair<int32_t, int32_t>> profile = {{0, 0}, {width, 0}, {width, base}};
    for (int f = fins; f-- > 0;) {
        const int32_t x0 = f * pitch + (pitch - fin) / 2;
        profile.insert(profile.end(), {{x0 + fin, base}, {x0 + fin, top}, {x0, top}, {x0, base}});
    }
    profile.push_back({0, base});
    const size_t n = profile.size();
    const int steps = std::max<int>(1, int(triangles / (2 * int64_t(n))));
    const auto at = [&](std::pair<int32_t, int32_t> p, int j, int32_t* out) {
        out[0] = p.first, out[1] = int32_t(int64_t(length) * j / steps), out[2] = p.second;
    };
    Soup s;
    for (size_t k = 0; k < n; ++k)
        for (int j = 0; j < steps; ++j) {
            int32_t p[4][3];
            at(profile[k], j, p[0]), at(profile[(k + 1) % n], j, p[1]), at(profile[(k + 1) % n], j + 1, p[2]),
                at(profile[k], j + 1, p[3]);
            Quad(s, p[0], p[3], p[2], p[1]);
        }
    // The ends: counter-clockwise triangles face -y at y = 0.
    std::vector<std::array<std::pair<int32_t, int32_t>, 3>> ends;
    std::vector<std::pair<int32_t, int32_t>> rim = {{width, 0}, {width, base}};
    for (int f = fins; f-- > 0;) {
        const int32_t x0 = f * pitch + (pitch - fin) / 2;
        rim.insert(rim.end(), {{x0 + fin, base}, {x0, base}});
        ends.push_back({{{x0, base}, {x0 + fin, base}, {x0 + fin, top}}});
        ends.push_back({{{x0, base}, {x0 + fin, top}, {x0, top}}});
    }
    rim.push_back({0, base});
    for (size_t k = 0; k + 1 < rim.size(); ++k)
        ends.push_back({{{0, 0}, rim[k], rim[k + 1]}});
    for (const auto& t : ends) {
        int32_t a[3], b[3], c[3];
        at(t[0], 0, a), at(t[1], 0, b), at(t[2], 0, c);
        Add(s, a, b, c);
        at(t[0], steps, a), at(t[1], steps, b), at(t[2], steps, c);
        Add(s, a, c, b);
    }
    return s;
}

// A threaded rod: radius 10 mm with a 1 mm deep V thread of 2.5 mm pitch over 50 mm (20
// turns), capped. The same shape at every size: steps round and rings both grow with the
// square root of the size, twice as many rings as steps, so that even the smallest size has
// seven rings a turn and its thread is not aliased. The rings a turn are a whole number and
// 0.35 more, so that turn over turn the grid lies shifted by the same fraction of a ring at
// every size: never on itself (turns whose flanks project onto each other exactly cross
// nowhere, which no other size would match).
Soup ThreadedRod(int64_t triangles)
{
    constexpr int turns = 20;
    const int around = std::max<int>(24, int(std::lround(std::sqrt(double(triangles) / 4))));
    const int rings = turns * std::max<int>(1, int(std::lround((2.0 * around - 7) / turns))) + 7;
    const double r0 = 10 * kMm, depth = 1 * kMm, pitch = 2.5 * kMm, height = 50 * kMm;
    const auto radius = [&](double a, double z) {
        double t = std::fmod(z / pitch - a / (2 * M_PI), 1.0);
        if (t < 0)
            t += 1;
        // Full radius at the ends, where the caps meet a round rim.
        const double fade = std::min(1.0, std::min(z, height - z) / pitch);
        return r0 + fade * depth * (1 - std::fabs(2 * t - 1));
    };
    const auto at = [&](int i, int j, int32_t* out) {
        const double a = 2 * M_PI * (i % around) / around, z = height * j / rings;
        const double rr = radius(a, z);
        out[0] = int32_t(std::lround(rr * std::cos(a)));
        out[1] = int32_t(std::lround(rr * std::sin(a)));
        out[2] = int32_t(std::lround(z));
    };
    Soup s;
    const int32_t bottom[3] = {0, 0, 0}, lid[3] = {0, 0, int32_t(height)};
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < rings; ++j) {
            int32_t p[4][3];
            at(i, j, p[0]), at(i + 1, j, p[1]), at(i + 1, j + 1, p[2]), at(i, j + 1, p[3]);
            Quad(s, p[0], p[1], p[2], p[3]);
        }
        int32_t a[3], b[3];
        at(i, 0, a), at(i + 1, 0, b);
        Add(s, bottom, b, a);
        at(i, rings, a), at(i + 1, rings, b);
        Add(s, lid, a, b);
    }
    return s;
}

// A 400 mm plate 5 mm thick with 100 x 100 round holes (k-gons, k grown with the size) of
// 2.5 mm diameter on a 4 mm grid; the cells' sides divided as the holes are, so that the
// top and bottom are rings between a cell and its hole.
Soup HoledPlate(int64_t triangles)
{
    const int cells = 100;
    int k = 4;
    while (int64_t(6) * k * cells * cells < triangles)
        k *= 2;
    const int32_t cell = int32_t(4 * kMm), hole = int32_t(1.25 * kMm), thick = int32_t(5 * kMm);
    const int q = k / 4;
    // Point i of a cell's outline (from its lower left corner, counter-clockwise) and of its hole.
    const auto outline = [&](int cx, int cy, int i, int32_t z, int32_t* out) {
        i %= k;
        const int side = i / q, step = i % q;
        const int64_t t = int64_t(cell) * step / q;
        int64_t x = 0, y = 0;
        switch (side) {
        case 0: x = t, y = 0; break;
        case 1: x = cell, y = t; break;
        case 2: x = cell - t, y = cell; break;
        default: x = 0, y = cell - t; break;
        }
        out[0] = int32_t(int64_t(cx) * cell + x), out[1] = int32_t(int64_t(cy) * cell + y), out[2] = z;
    };
    const auto circle = [&](int cx, int cy, int i, int32_t z, int32_t* out) {
        const double a = -0.75 * M_PI + 2 * M_PI * (i % k) / k;
        out[0] = int32_t(std::lround(cx * double(cell) + cell / 2 + hole * std::sqrt(2.0) * std::cos(a) * 0.7071));
        out[1] = int32_t(std::lround(cy * double(cell) + cell / 2 + hole * std::sqrt(2.0) * std::sin(a) * 0.7071));
        out[2] = z;
    };
    Soup s;
    for (int cx = 0; cx < cells; ++cx)
        for (int cy = 0; cy < cells; ++cy)
            for (int i = 0; i < k; ++i) {
                int32_t o0[3], o1[3], h0[3], h1[3], O0[3], O1[3], H0[3], H1[3];
                outline(cx, cy, i, thick, o0), outline(cx, cy, i + 1, thick, o1);
                circle(cx, cy, i, thick, h0), circle(cx, cy, i + 1, thick, h1);
                outline(cx, cy, i, 0, O0), outline(cx, cy, i + 1, 0, O1);
                circle(cx, cy, i, 0, H0), circle(cx, cy, i + 1, 0, H1);
                Quad(s, o0, o1, h1, h0); // the top ring
                Quad(s, O0, H0, H1, O1); // the bottom ring
                Quad(s, h0, h1, H1, H0); // the hole's wall, facing its axis
                // The plate's own sides along the cell sides on its outline.
                const int side = (i % k) / q;
                if ((side == 0 && cy == 0) || (side == 1 && cx == cells - 1) || (side == 2 && cy == cells - 1) ||
                    (side == 3 && cx == 0))
                    Quad(s, O0, O1, o1, o0);
            }
    return s;
}

// A 300 mm cube as a CAD export writes a box: each face along x a zig-zag of slivers across
// the whole face, the two ends two triangles each.
Soup CadBox(int64_t triangles)
{
    const int n = std::max<int>(1, int((triangles - 4) / 8));
    const int32_t L = int32_t(300 * kMm);
    const auto x = [&](int i) { return int32_t(int64_t(L) * i / n); };
    Soup s;
    for (int i = 0; i < n; ++i) {
        const int32_t a = x(i), b = x(i + 1);
        // Bottom (z 0, facing down), top, front (y 0) and back (y L).
        const int32_t bt[4][3] = {{a, 0, 0}, {a, L, 0}, {b, L, 0}, {b, 0, 0}};
        const int32_t tp[4][3] = {{a, 0, L}, {b, 0, L}, {b, L, L}, {a, L, L}};
        const int32_t fr[4][3] = {{a, 0, 0}, {b, 0, 0}, {b, 0, L}, {a, 0, L}};
        const int32_t bk[4][3] = {{a, L, 0}, {a, L, L}, {b, L, L}, {b, L, 0}};
        for (const auto* f : {bt, tp, fr, bk})
            Quad(s, f[0], f[1], f[2], f[3]);
    }
    const int32_t e0[4][3] = {{0, 0, 0}, {0, 0, L}, {0, L, L}, {0, L, 0}};
    const int32_t e1[4][3] = {{L, 0, 0}, {L, L, 0}, {L, L, L}, {L, 0, L}};
    Quad(s, e0[0], e0[1], e0[2], e0[3]);
    Quad(s, e1[0], e1[1], e1[2], e1[3]);
    return s;
}

struct Shape {
    const char* name;
    std::function<Soup(int64_t)> make;
    // -1: not checked (the count depends on the part's hidden faces, reported).
    long surfaces;
    // The undercut area in mm², or -1 for any positive area.
    std::function<double(int64_t)> undercut;
    bool mouldedIsPart;
};

// A longer budget lets the threaded rod's large sizes finish, to compare their time per
// triangle with the small ones'.
double BudgetSeconds()
{
    static const double seconds = [] {
        const char* given = std::getenv("CORVAN_BENCH_BUDGET");
        char* end = nullptr;
        const double s = given ? std::strtod(given, &end) : 0;
        return given && end != given && *end == '\0' && s > 0 ? s : 120.0;
    }();
    return seconds;
}

// A delegate that cancels once the budget is spent; `seconds` the time to the cancel.
boost::shared_ptr<ProgressDelegateLego> Budget(double& seconds)
{
    auto delegate = ProgressDelegateLego::Create();
    const auto start = std::chrono::steady_clock::now();
    ProgressDelegateLego* raw = delegate.get();
    delegate->SetHandlerOnAdvance([raw, start, &seconds](const ProgressInfo&) {
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spent > BudgetSeconds() && !raw->IsProgressCanceled()) {
            seconds = spent;
            raw->TurnCancelFlagOn();
        }
    });
    return delegate;
}

const double kTorusR = 500 * kMm, kTorusr = 200 * kMm;

const Shape kShapes[] = {
    {"flat torus", [](int64_t n) { return benchmeshes::TorusSoup(n, false); }, 2, [](int64_t) { return 0.0; }, true},
    // Straight down through the hole's inner faces: the top tube's underside and the bottom
    // tube's top, each over the columns whose line meets the tube's inner circle,
    // |y| < R - sqrt(r^2 - x^2): 4Rr - pi r^2 each.
    {"standing torus", [](int64_t n) { return StandingTorus(n, kTorusR, kTorusr); }, -1,
     [](int64_t) { return 2 * (4 * kTorusR * kTorusr - M_PI * kTorusr * kTorusr) / (kMm * kMm); }, false},
    {"heat sink", HeatSink, 1, [](int64_t) { return 0.0; }, true},
    {"threaded rod", ThreadedRod, -1, [](int64_t) { return -1.0; }, false},
    {"plate with 10^4 holes", HoledPlate, -1, [](int64_t) { return 0.0; }, true},
    {"CAD box", CadBox, 1, [](int64_t) { return 0.0; }, true},
};

// A check that did not hold: that shape and size is reported as failed and not timed,
// and the sweep goes on with the others.
struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const Shape& s, const char* what, double a, double b)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s (%g, %g)", s.name, what, a, b);
    std::fprintf(stderr, "%s\n", text);
    throw CheckFailed(text);
}

// Runs a benchmark's body; a failed check ends it as skipped with the check's text.
template <class Body>
void Checked(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const CheckFailed& e) {
        state.SkipWithError(e.what());
    }
}

void PartingLines(benchmark::State& state);
void LowerPassCrossings(benchmark::State& state);

void CheckCalculation(const Shape& s, MStlBase& part, int64_t n, bool* unfinished);

// The shape built once per size, checked as a solid; its whole calculation checked too
// when asked, the first time. `unfinished` (when asked) tells a calculation cancelled
// after the budget; it is then not checked.
MStlBase& MeshOf(int shape, int64_t n, bool calculation = true, bool* unfinished = nullptr)
{
    static std::map<std::pair<int, int64_t>, std::unique_ptr<MStlBase>> meshes;
    static std::pair<int, int64_t> calculated{-1, 0};
    // A calculation whose checks failed fails again, never timed unchecked.
    static std::map<std::pair<int, int64_t>, std::string> failed;
    if (auto it = failed.find({shape, n}); calculation && it != failed.end())
        throw CheckFailed(it->second);
    const Shape& s = kShapes[shape];
    auto& slot = meshes[{shape, n}];
    if (!slot) {
        meshes.clear(); // one size at a time
        auto& made = meshes[{shape, n}];
        made = std::make_unique<MStlBase>();
        benchmeshes::Build(*made, s.make(n));
        // Built from a soup, the part holds a point slot for each corner until its
        // duplicates are merged: given back, so that the part resident beside the
        // calculation is what a loaded part holds.
        made->Defragment();
        if (!solidchecks::IsClosed(*made) || !(solidchecks::SignedVolume(*made) > 0))
            Fail(s, "the part itself is not a closed, outward solid", 0, 0);
    }
    std::unique_ptr<MStlBase>& mesh = meshes[{shape, n}];
    if (!calculation || calculated == std::pair{shape, n})
        return *mesh;
    calculated = {shape, n};
    try {
        CheckCalculation(s, *mesh, n, unfinished);
    } catch (const CheckFailed& e) {
        failed[{shape, n}] = e.what();
        throw;
    }
    return *mesh;
}

// The whole calculation on the part, checked: its parting surfaces, undercut area, closed
// and outward cavities filling the block with the moulded part.
void CheckCalculation(const Shape& s, MStlBase& part, int64_t n, bool* unfinished)
{
    MStlBase* mesh = &part;
    M2dField root;
    root.AttachMesh(mesh, 0, 0);
    MtlNearLineTable nearLine;
    const M2dFieldBox box = *root.GetBox();
    double cancelledAt = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!CalculatePartingLines(root, -1, true, true, true, box, nearLine, Budget(cancelledAt))) {
        if (!(cancelledAt > 0))
            Fail(s, "the calculation failed", 0, 0);
        const double stopped = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%s, %u triangles: not finished in %g s; cancelled, it stopped %.2f s later\n", s.name,
                     mesh->CountTriangles(), BudgetSeconds(), stopped - cancelledAt);
        root.ReleaseData();
        if (unfinished)
            *unfinished = true;
        return;
    }
    const double area = root.GetUndercutArea() / (kMm * kMm);
    const double surfaces = double(root.PartingSurfaces().size());
    const double expected = s.undercut(n);
    std::fprintf(stderr, "%s, %u triangles: %g parting surfaces, undercut area %g mm2 (expected %g)\n", s.name,
                 mesh->CountTriangles(), surfaces, area, expected);
    if (s.surfaces >= 0 && surfaces != double(s.surfaces))
        Fail(s, "parting surfaces", surfaces, double(s.surfaces));
    if (expected < 0 ? !(area > 0) : std::fabs(area - expected) > 0.01 * std::max(expected, 1.0))
        Fail(s, "undercut area", area, expected);
    MtlBuildFault fault = MtlBuildFault::None;
    if (!CreateCavities(root, true, true, true, true, 0, {}, nullptr, &fault))
        Fail(s,
             fault == MtlBuildFault::NotManifold ? "a result mesh has a side with more than two triangles"
                                                 : "the cavities were not made",
             0, 0);
    double filled = 0;
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        MStlBase* cavity = root.GetChild(kind)->GetGeneratedMesh();
        if (!cavity || !solidchecks::IsClosed(*cavity) || !(solidchecks::SignedVolume(*cavity) > 0))
            Fail(s, "a cavity is not a closed, outward solid", kind, 0);
        filled += solidchecks::SignedVolume(*cavity);
    }
    // The undercut cavity is the pockets between hidden layers: pockets may touch each other
    // along an edge, but each is closed and outward, with no two faces on the same corners.
    if (M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT); u && u->GetTriangleCount() > 0) {
        MStlBase* pockets = u->GetGeneratedMesh();
        if (!pockets || !solidchecks::IsClosedWhereSolidsTouch(*pockets) || !(solidchecks::SignedVolume(*pockets) > 0))
            Fail(s, "the undercut cavity is not a closed, outward solid", 0, 0);
        if (const size_t doubled = solidchecks::CountDuplicateFaces(*pockets))
            Fail(s, "the undercut cavity has faces on the same corners", double(doubled), 0);
    }
    MStlBase* moulded = root.GetGeneratedMesh();
    const double volume = solidchecks::SignedVolume(*mesh);
    if (!moulded || !solidchecks::IsClosed(*moulded))
        Fail(s, "the moulded part is not closed", 0, 0);
    // The moulded part less the undercut cavity is the part.
    if (M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT); u && u->GetTriangleCount() > 0) {
        MStlBase& pockets = *u->GetGeneratedMesh();
        const double gap = solidchecks::SignedVolume(*moulded) - solidchecks::SignedVolume(pockets) - volume;
        const auto id = layervolumes::Measure(root, volume);
        std::fprintf(stderr, "%s: moulded - undercuts - part = %.6f mm3 (%.6f at the exact places; whole units move %.6f)\n",
                     s.name, gap / (kMm * kMm * kMm), double(id.gapAtExactPlaces) / (kMm * kMm * kMm),
                     double(id.moved) / (kMm * kMm * kMm));
        if (const std::string what = layervolumes::CheckMouldedIsPartAndUndercuts(root, *mesh, *moulded, pockets);
            !what.empty())
            Fail(s, what.c_str(), 0, 0);
    }
    // Closed and outward is not yet a solid: an outside checker also refuses faces that
    // cross each other (CGAL's test with exact predicates on the meshes' integer points),
    // and parts that touch at a point, where the triangles round it make more than one fan
    // (CGAL's mesh takes two faces fewer there).
    // Its search over long thin faces takes minutes at millions of triangles: timing sweeps
    // that have checked these sizes once may leave it out with CORVAN_BENCH_NO_CROSSING_CHECK.
    M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT);
    const struct {
        const char* what;
        MStlBase* made;
    } results[] = {{"the lower cavity", root.GetChild(FIELD_KIND_LOWER)->GetGeneratedMesh()},
                   {"the upper cavity", root.GetChild(FIELD_KIND_UPPER)->GetGeneratedMesh()},
                   {"the undercut cavity", u && u->GetTriangleCount() > 0 ? u->GetGeneratedMesh() : nullptr},
                   {"the moulded part", moulded}};
    if (std::getenv("CORVAN_BENCH_NO_CROSSING_CHECK")) {
        std::string touching;
        for (const auto& r : results)
            if (r.made)
                touching += (touching.empty() ? "" : "/") + std::to_string(CountPinchedPoints(*r.made));
        std::fprintf(stderr, "%s: faces crossing each other not checked; points where parts touch %s\n", s.name,
                     touching.c_str());
    } else {
        using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
        using Surface = CGAL::Surface_mesh<Kernel::Point_3>;
        for (const auto& r : results) {
            if (!r.made)
                continue;
            if (const size_t pinched = CountPinchedPoints(*r.made)) {
                const std::string what = std::string(r.what) + " has parts touching at a point";
                Fail(s, what.c_str(), double(pinched), 0);
            }
            Surface surface;
            benchmeshes::CopyToCgal<Surface, Kernel::Point_3>(*r.made, surface);
            if (CGAL::Polygon_mesh_processing::does_self_intersect<CGAL::Parallel_if_available_tag>(surface)) {
                const std::string what = std::string(r.what) + " has faces crossing each other";
                Fail(s, what.c_str(), double(r.made->CountTriangles()), 0);
            }
        }
    }
    // The two cavities and the moulded part (the part with its undercuts filled) make up
    // the block.
    filled += solidchecks::SignedVolume(*moulded);
    const M2dFieldBox& used = *root.GetBox();
    double outline = 0;
    for (size_t k = 0; k < used.outline.size(); ++k) {
        const M2dOutlinePoint &a = used.outline[k], &b = used.outline[(k + 1) % used.outline.size()];
        outline += (double(a.x) * b.y - double(b.x) * a.y) / 2;
    }
    const double block = std::fabs(outline) * (double(used.maxZ) - used.minZ);
    if (std::fabs(filled - block) > 1e-9 * block)
        Fail(s, "the cavities and the moulded part do not fill the block", filled, block);
    if (s.mouldedIsPart && std::abs(solidchecks::SignedVolume(*moulded) - volume) > 1e-9 * volume)
        Fail(s, "the moulded part's volume is not the part's", solidchecks::SignedVolume(*moulded), volume);
}

void Counters(benchmark::State& state, MStlBase& mesh)
{
    state.counters["triangles"] = double(mesh.CountTriangles());
    state.counters["us/triangle"] = benchmark::Counter(double(mesh.CountTriangles()) * double(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak bytes/triangle"] = benchmeshes::PeakKilobytes() * 1024 / double(mesh.CountTriangles());
}

// The peak then reported is that of the timed work with the part loaded, not of the checks
// run before it. Returns the resident kilobytes it starts from (the part and the program).
double RestartPeakForTimedWork()
{
    if (!benchmeshes::RestartPeak())
        std::fprintf(stderr, "the peak could not be restarted: it includes the checks\n");
    return benchmeshes::ResidentKilobytes();
}

// The timed work's own share of the peak: what it took beyond what was resident before it.
void WorkPeakCounter(benchmark::State& state, MStlBase& mesh, double startKilobytes)
{
    state.counters["work peak bytes/triangle"] =
        (benchmeshes::PeakKilobytes() - startKilobytes) * 1024 / double(mesh.CountTriangles());
}

// range(0): the shape; range(1): triangles asked for.
void BM_PartingLines(benchmark::State& state)
{
    Checked(state, [&] { PartingLines(state); });
}

void PartingLines(benchmark::State& state)
{
    bool unfinished = false;
    MStlBase& mesh = MeshOf(int(state.range(0)), state.range(1), true, &unfinished);
    state.SetLabel(kShapes[state.range(0)].name);
    if (unfinished) {
        state.SkipWithError("not finished within the budget; cancelled");
        return;
    }
    // The peak reported is the timed calculation's, not the checked run's before it.
    const double start = RestartPeakForTimedWork();
    double dividingPeak = 0;
    for (auto _ : state) {
        M2dField root;
        root.AttachMesh(&mesh, 0, 0);
        MtlNearLineTable nearLine;
        const M2dFieldBox box = *root.GetBox();
        CalculatePartingLines(root, -1, true, true, true, box, nearLine);
        // The peak so far is that of the division alone: the cavities come after it.
        dividingPeak = std::max(dividingPeak, benchmeshes::PeakKilobytes());
        CreateCavities(root, true, true, true, true, 0);
        benchmark::DoNotOptimize(root.GetUndercutArea());
    }
    Counters(state, mesh);
    WorkPeakCounter(state, mesh, start);
    const double triangles = double(mesh.CountTriangles());
    state.counters["dividing peak bytes/triangle"] = dividingPeak * 1024 / triangles;
    state.counters["dividing work peak bytes/triangle"] = (dividingPeak - start) * 1024 / triangles;
}

// The lower pass up to its division: the down-facing triangles projected and made conforming.
void PrepareLowerPass(M2dField& root, MStlBase& mesh)
{
    root.AttachMesh(&mesh, 0, 0);
    CreateChildFields(root, true, false, false);
    MtlBoundaryPoints boundary;
    SelectTriangles(root, -1, 0, &boundary);
    root.SnapAndOrient();
    PrepareDataMode2(root, &boundary);
    // The division's first step, made here so that both searches start from the same edges.
    root.BuildEdgeList();
}

using CgalBox = CGAL::Box_intersection_d::Box_with_info_d<double, 2, uint32_t>;

// Proper crossings of the field's edges that have triangles: pairs whose boxes meet
// (CGAL's segment-tree search), then exact orientation tests, each segment's inside only.
uint64_t CgalCrossings(const M2dField& root)
{
    std::vector<CgalBox> boxes;
    const auto& edges = root.Edges();
    for (uint32_t e = 0; e < edges.size(); ++e) {
        if (edges[e].sides[0].empty() && edges[e].sides[1].empty())
            continue;
        const M2dFieldPoint &a = root.Point(edges[e].first), &b = root.Point(edges[e].second);
        const double lo[2] = {std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY())};
        const double hi[2] = {std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY())};
        boxes.emplace_back(CGAL::Bbox_2(lo[0], lo[1], hi[0], hi[1]), e);
    }
    uint64_t crossings = 0;
    const auto orient = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
        const __int128 d = __int128(bx - ax) * (cy - ay) - __int128(by - ay) * (cx - ax);
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    };
    CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), [&](const CgalBox& p, const CgalBox& q) {
        const M2dFieldEdge &e = edges[p.info()], &f = edges[q.info()];
        const M2dFieldPoint &a = root.Point(e.first), &b = root.Point(e.second);
        const M2dFieldPoint &c = root.Point(f.first), &d = root.Point(f.second);
        const int64_t ax = a.numeratorX, ay = a.numeratorY, bx = b.numeratorX, by = b.numeratorY;
        const int64_t cx = c.numeratorX, cy = c.numeratorY, dx = d.numeratorX, dy = d.numeratorY;
        if (orient(ax, ay, bx, by, cx, cy) * orient(ax, ay, bx, by, dx, dy) < 0 &&
            orient(cx, cy, dx, dy, ax, ay) * orient(cx, cy, dx, dy, bx, by) < 0)
            ++crossings;
    });
    return crossings;
}

// The crossing search alone: what the division's sweep finds, counted, nothing written.
class CountingVisitor : public MtlDividingSweepVisitor {
public:
    void Crossing(const MtlSweptCrossing&, const std::vector<uint32_t>& inside, const std::vector<uint32_t>&) override
    {
        held += inside.size();
    }
    void Passed(uint32_t) override {}
    uint64_t held = 0;
};

// How many of the crossings the map of what is seen from below has as corners: both edges
// are seen there, each lying no higher than the triangles the crossing is strictly inside
// and, unless the other edge bounds its layer on one side only, no higher than that edge.
// The others are crossings of layers hidden under the lowest. Heights are the planes of
// each triangle's lowest record, in long double: a count to size the work by, not an exact
// classification.
class VisibleCountingVisitor : public MtlDividingSweepVisitor {
public:
    explicit VisibleCountingVisitor(const M2dField& root) : m_root(root) {}
    void Crossing(const MtlSweptCrossing& c, const std::vector<uint32_t>& inside, const std::vector<uint32_t>&) override
    {
        const M2dFieldEdge& e = m_root.Edge(c.on);
        const M2dFieldPoint &a = m_root.Point(e.first), &b = m_root.Point(e.second);
        const long double t = static_cast<long double>(c.n) / static_cast<long double>(c.d);
        const long double px = a.numeratorX + (static_cast<long double>(b.numeratorX) - a.numeratorX) * t;
        const long double py = a.numeratorY + (static_cast<long double>(b.numeratorY) - a.numeratorY) * t;
        long double under = std::numeric_limits<long double>::max();
        for (const uint32_t tri : inside)
            under = std::min(under, Height(tri, px, py));
        long double along[2];
        bool open[2];
        for (int k = 0; k < 2; ++k) {
            const M2dFieldEdge& edge = m_root.Edge(k ? c.off : c.on);
            along[k] = std::numeric_limits<long double>::max();
            open[k] = edge.sides[0].empty() || edge.sides[1].empty();
            for (const auto& side : edge.sides)
                for (const uint32_t tri : side)
                    along[k] = std::min(along[k], Height(tri, px, py));
        }
        bool seen = true;
        for (int k = 0; k < 2; ++k)
            seen = seen && along[k] <= under && (open[1 - k] || along[k] <= along[1 - k]);
        if (seen)
            ++visible;
    }
    void Passed(uint32_t) override {}
    uint64_t visible = 0;

private:
    long double Height(uint32_t triangle, long double px, long double py) const
    {
        const M2dFieldTriangle& T = m_root.Triangle(triangle);
        if (T.zdata.empty())
            return std::numeric_limits<long double>::max();
        long double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = m_root.Point(T.corners[k]).numeratorX;
            y[k] = m_root.Point(T.corners[k]).numeratorY;
        }
        const long double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area == 0)
            return std::numeric_limits<long double>::max();
        const long double w1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / area;
        const long double w2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / area;
        const int32_t* z = T.zdata[0].z;
        return z[0] + (z[1] - z[0]) * w1 + (z[2] - z[0]) * w2;
    }
    const M2dField& m_root;
};

// The crossings of the projection of every part layer but the vertical ones: what the
// undercut pass divides when every layer is hidden somewhere.
uint64_t AllLayerCrossings(MStlBase& mesh)
{
    M2dField root;
    root.AttachMesh(&mesh, 0, 0);
    CreateChildFields(root, false, false, true);
    SelectTriangles(root, -1, 1, nullptr);
    root.SnapAndOrient();
    PrepareDataMode2(root, nullptr);
    root.BuildEdgeList();
    CountingVisitor counted;
    return SweepEdgeCrossings(root, counted);
}

// range(0): the shape; range(1): triangles; range(2): 0 the division, 1 CGAL's search,
// 2 the division's own crossing search (with the triangles round each crossing); with 2 the
// crossings on the visible layer and those of all layers are counted too.
void BM_LowerPassCrossings(benchmark::State& state)
{
    Checked(state, [&] { LowerPassCrossings(state); });
}

void LowerPassCrossings(benchmark::State& state)
{
    MStlBase& mesh = MeshOf(int(state.range(0)), state.range(1), false);
    state.SetLabel(kShapes[state.range(0)].name);
    {
        M2dField check;
        PrepareLowerPass(check, mesh);
        for (const M2dFieldPoint& p : check.Points())
            if (!p.Value().IsIntegral())
                Fail(kShapes[state.range(0)], "a projected point is not integral", 0, 0);
        const uint64_t cgal = CgalCrossings(check);
        // The search alone, so that a shape whose division takes long (the threaded rod)
        // can still be measured beside CGAL; the timed division is checked against it.
        CountingVisitor counted;
        const uint32_t ours = SweepEdgeCrossings(check, counted);
        if (cgal != ours)
            Fail(kShapes[state.range(0)], "crossing counts differ (CGAL, ours)", double(cgal), double(ours));
        state.counters["crossings"] = double(ours);
        if (state.range(2) == 2) {
            VisibleCountingVisitor visible(check);
            SweepEdgeCrossings(check, visible);
            state.counters["visible crossings"] = double(visible.visible);
            state.counters["all-layer crossings"] = double(AllLayerCrossings(mesh));
        }
    }
    const double start = RestartPeakForTimedWork();
    for (auto _ : state) {
        state.PauseTiming();
        M2dField root;
        PrepareLowerPass(root, mesh);
        state.ResumeTiming();
        if (state.range(2) == 0) {
            // The division leaves out the layers surely hidden, and their crossings with them.
            const uint32_t divided = DivideData(root, true, false, false, nullptr);
            if (divided > uint32_t(state.counters["crossings"]))
                Fail(kShapes[state.range(0)], "the division finds more crossings than the search", divided,
                     state.counters["crossings"]);
            state.counters["divided crossings"] = double(divided);
        } else if (state.range(2) == 1) {
            benchmark::DoNotOptimize(CgalCrossings(root));
        } else {
            CountingVisitor visitor;
            if (SweepEdgeCrossings(root, visitor) != uint32_t(state.counters["crossings"]))
                Fail(kShapes[state.range(0)], "the search alone finds other crossings", 0, 0);
            benchmark::DoNotOptimize(visitor.held);
        }
    }
    Counters(state, mesh);
    WorkPeakCounter(state, mesh, start);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < int(std::size(kShapes)); ++shape) {
        // The threaded rod also at the sizes whose calculation finishes within the budget
        // (its twenty turns are some forty layers over each place of the thread, crossing
        // each other: the division meets fifteen to fifty crossings a triangle of the part,
        // as many as its grid of steps and rings makes at that size, and the search for the
        // surely hidden layers fifty to ninety), so that its time and memory per triangle
        // are compared across sizes; the usual sizes show where it stops.
        if (kShapes[shape].make.target<Soup (*)(int64_t)>() &&
            *kShapes[shape].make.target<Soup (*)(int64_t)>() == &ThreadedRod)
            for (const int64_t n : {10000, 20000, 40000})
                b->Args({shape, n});
        for (const int64_t n : {100000, 500000, 1000000, 2000000})
            b->Args({shape, n});
    }
}

void CrossingSizes(benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < int(std::size(kShapes)); ++shape)
        for (const int64_t n : {100000, 1000000})
            for (const int64_t peer : {0, 1, 2})
                b->Args({shape, n, peer});
}

} // namespace

// The work runs on many threads and hands work between them: its time, and the rate per
// triangle, are the wall's, not the calling thread's processor time.
BENCHMARK(BM_PartingLines)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LowerPassCrossings)->Apply(CrossingSizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
