#include "tooling/kernel/calculation/MtlCrossingMend.h"
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>
#include "common/progress/ProgressReporter.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

// Unions of the mesh with itself, each on the last one's result.
constexpr int kRounds = 6;
// Pieces the union's mending of its rounded pieces may try, per faulty triangle of the
// built mesh and at least: where the rounding spoils far more pieces than the mesh had
// faults, the union leaves more than it found, however long it tries.
constexpr size_t kRoundingWorkPerFault = 2, kRoundingWorkLeast = 256;

// The triangles crossing others, with those whose corners lie on one line; -1 when the
// marker fails.
long FaultyTriangles(const MStlBase& mesh)
{
    return CountCrossingTriangles(mesh, true);
}

// Sides without as many triangles running the other way as their own, and sides with
// more than one each way (sheets touching along them).
std::pair<long, long> OpenAndSharedSides(MStlBase& mesh)
{
    long open = 0, shared = 0;
    MStlEdgeQuery q;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            if (!q.Collect(t->points[k], t->points[(k + 1) % 3])) {
                ++(q.Edges(0).size() != q.Edges(1).size() ? open : shared);
            }
    });
    return {open, shared};
}

// Where the union's new points went onto the grid, two parts of the solid can end up
// touching along a side one grid step long (two triangles each way on it). Such a side is
// drawn into one of its ends, its triangles falling flat and leaving: the parts then touch
// at a point, which a solid may. How many sides went.
int CollapseTouchingGridSteps(MStlBase& mesh)
{
    int collapsed = 0;
    MStlEdgeQuery q;
    for (bool found = true; found && collapsed < 64;) {
        found = false;
        MStlPoint *from = nullptr, *to = nullptr;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3 && !found; ++k) {
                MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
                const int64_t dx = int64_t(b->x) - a->x, dy = int64_t(b->y) - a->y, dz = int64_t(b->z) - a->z;
                if (dx * dx + dy * dy + dz * dz > 3 || q.Collect(a, b) || q.Edges(0).size() != q.Edges(1).size())
                    continue;
                found = true;
                from = b;
                to = a;
            }
        });
        if (!found)
            break;
        const std::vector<MStlTriangle*> fan(from->fan, from->fan + from->fanCount);
        for (MStlTriangle* t : fan)
            mesh.ReplaceCorner(from, to, t);
        ++collapsed;
    }
    return collapsed;
}

// Per surface of the feature tree, in its order, whether it holds triangles. The union
// keeps each piece in its triangle's surface, so a surface it empties lost what it stood for.
std::vector<bool> FilledSurfaces(MStlBase& mesh)
{
    std::vector<bool> filled;
    mesh.GetSurfaceList().VisitSurfaces([&filled](MStlSurface* s) { filled.push_back(s->GetTriangles().GetHead() != nullptr); });
    return filled;
}

} // namespace

MtlCrossingMendReport MendCrossingFaces(MStlBase& mesh, const boost::shared_ptr<IProgressDelegate>& progress)
{
    MtlCrossingMendReport report;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Recreating STL", 2 + kRounds, true);
    const auto advance = [&step] {
        if (step)
            step->IncValue();
        return !(step && step->IsAborted());
    };
    report.crossingsBefore = report.crossingsAfter = FaultyTriangles(mesh);
    if (report.crossingsBefore <= 0)
        return report; // sound, or the marker could not tell: nothing to mend by it
    std::tie(report.openBefore, report.sharedBefore) = OpenAndSharedSides(mesh);
    report.openAfter = report.openBefore, report.sharedAfter = report.sharedBefore;
    report.volumeBefore = report.volumeAfter = mesh.GetProperties().GetMeshVolume(UnitInternal);
    const std::vector<bool> surfaces = FilledSurfaces(mesh);
    report.outcome = MtlCrossingMendReport::Cancelled;
    if (!advance())
        return report;
    // On a copy: a mesh the union does not better stays as it was built, to the point.
    MStlBase mended;
    mended.CopyFrom(mesh);
    // One union at a time, each on the last one's result, the touching sides drawn together
    // after each: the union's own rounding can make new crossings, so the mesh with the
    // fewest faults is kept. A first union that leaves as many as were found, or a later one
    // more than twice the fewest, ends the rounds: further ones would only multiply them.
    long crossings = -1;
    MStlBase best;
    for (int round = 0; round < kRounds; ++round) {
        const int code = UnifyMesh(&mended, nullptr, {}, 1,
                         kRoundingWorkLeast + kRoundingWorkPerFault * size_t(report.crossingsBefore));
        report.roundingStopped = report.roundingStopped || code == kUnifyRoundingStopped;
        if (!advance())
            return report;
        if (code == 0 && CollapseTouchingGridSteps(mended) > 0)
            mended.Update(0xffff);
        const long left = code == 0 ? FaultyTriangles(mended) : -1;
        if (left < 0 || (round == 0 && left >= report.crossingsBefore))
            break;
        if (crossings < 0 || left < crossings) {
            crossings = left;
            best.CopyFrom(mended);
        }
        if (crossings == 0 || left > 2 * crossings)
            break;
    }
    // What the union cuts away are the overlaps of slivers that whole units turned over:
    // less than a skin a unit thick over the surface. More means it took a real part of
    // the mesh for an inner one.
    bool sound = crossings >= 0 && crossings < report.crossingsBefore;
    if (sound) {
        best.Update(0xffff);
        const auto [open, shared] = OpenAndSharedSides(best);
        const double volume = best.GetProperties().GetMeshVolume(UnitInternal);
        sound = open <= report.openBefore && shared <= report.sharedBefore && FilledSurfaces(best) == surfaces &&
                std::fabs(volume - report.volumeBefore) <= mesh.GetProperties().GetMeshSurfaceArea(UnitInternal);
        if (sound) {
            report.crossingsAfter = crossings;
            report.openAfter = open;
            report.sharedAfter = shared;
            report.volumeAfter = volume;
            mesh.CopyFrom(best);
            mesh.Update(0xffff);
        }
    }
    report.outcome = sound ? MtlCrossingMendReport::Mended : MtlCrossingMendReport::Kept;
    advance();
    return report;
}
