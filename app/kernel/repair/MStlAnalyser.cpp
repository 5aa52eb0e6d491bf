/*
 * Measures the defects of one mesh on demand and keeps each result until the mesh changes. Every
 * cached result has a validity flag: a getter returns the stored number while its flag is set,
 * otherwise it runs an operator and sets the flag. Mesh events that alter the triangles clear all
 * flags at once through Notify. Tolerances come from the client's profile, and the measures that
 * depend on it give 0 or do nothing without one.
 */
#include "kernel/repair/profile/MStlAnalyser.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorCanBeBooleaned.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/holes/HoleContourAnalysis.h"
#include "kernel/repair/overlaps/MStlBaseOperatorDoubleSurfaces.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

// Events after which no cached result can be trusted: triangles added, removed, re-pointed
// or inverted, the mesh mirrored (scaled by -1), and the mesh emptied or replaced as a whole.
constexpr int kInvalidatingEvents[] = {STL_EVENT_TRIANGLE_ADDED,  STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_CORNER_REPLACED,
                                       STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_SCALED,        STL_EVENT_CLEARED,
                                       STL_EVENT_COPIED};

// Contours handed out per entry into the hole count's critical section.
constexpr size_t kHoleChunk = 256;

double Units()
{
    return StdBase::MInternalUnits::Get();
}

} // namespace

MStlAnalyser::MStlAnalyser(MStlBase* mesh) : IStlDependency(mesh), m_mesh(mesh)
{
    m_normalsMask = std::make_unique<MDataMaskBits<MStlTriangle>>(1, 0, &mesh->GetMasks());
    m_doubleSurfacesMask = std::make_unique<MDataMaskBits<MStlTriangle>>(1, 0, &mesh->GetMasks());
    Attach(mesh);
    for (int event : kInvalidatingEvents)
        Subscribe(event);
}

MStlAnalyser::~MStlAnalyser()
{
    // Ends the subscriptions while the members still exist, so that no event reaches a
    // half-destroyed analyser.
    UnsubscribeAll();
}

void MStlAnalyser::Notify(int event, void*)
{
    for (int e : kInvalidatingEvents)
        if (e == event) {
            InvalidateAll();
            return;
        }
}

void MStlAnalyser::InvalidateAll()
{
    // A new cached result needs its flag cleared here, or it would outlive the mesh state it was
    // computed from.
    m_normalsValid = m_borderCountsValid = m_nearBadEdgesValid = m_stitchEstimateValid = false;
    m_holesValid = m_intersectionsValid = m_doubleSurfacesValid = m_canBeBooleanedValid = false;
    m_noiseShellsValid = false;
}

// Runs the normals fixer in analysis mode and keeps only its count. The flag follows mesh events,
// not the profile: a count taken under other tolerances stays until InvalidateAll runs.
int32_t MStlAnalyser::GetInvertedNormalsCount()
{
    if (!profile)
        return 0;
    if (m_normalsValid)
        return invertedNormals;
    MStlBaseOperatorFixNormals fixer;
    fixer.mesh = m_mesh;
    fixer.analysisOnly = true;
    fixer.steps |= MStlBaseOperatorFixNormals::EDGE_BASED | MStlBaseOperatorFixNormals::GROUP_VOLUME;
    fixer.edgeDistance = profile->normals.tolerances.distance;
    fixer.edgeDelta = profile->normals.tolerances.delta;
    fixer.edgeAngle = double(profile->normals.tolerances.angle);
    fixer.edgeIterations = profile->normals.tolerances.iterations;
    // Clamped before the cast, since -1 would become 4294967295 samples.
    fixer.raycastSamples = uint32_t(std::max(profile->normals.raycast.samples, 0));
    fixer.Run();
    invertedNormals = fixer.invertedCount;
    m_normalsValid = true;
    return invertedNormals;
}

void MStlAnalyser::UpdateBadEdgeCounts()
{
    if (m_borderCountsValid)
        return;
    badEdges = m_mesh->GetProperties().GetBadEdgeCount();
    badContours = m_mesh->GetProperties().GetBadContourCount();
    m_borderCountsValid = true;
}

// Counts the bad edges that a stitch within the profile's distance would pair, by running the
// joiner in analysis mode. Without a profile, nearBadEdges keeps its earlier value.
void MStlAnalyser::UpdateNearBadEdges()
{
    if (!profile || m_nearBadEdgesValid)
        return;
    // The profile is the client's and read-only here: a self-estimated distance is used for
    // this count without being written back.
    int32_t distance = profile->badEdges.tolerances.distance;
    if (profile->badEdges.selfEstimate)
        distance = EstimateStitchDistance();
    MStlShellJoiner joiner;
    joiner.mesh = m_mesh;
    joiner.mode = MStlShellJoiner::STITCH;
    joiner.analysisOnly = true;
    joiner.distance = distance;
    joiner.delta = 0;
    // The angle is cut to whole degrees before the conversion: 10.9 counts as 10, a cosine of
    // about 0.985.
    joiner.cosAngle = std::cos(std::trunc(double(profile->badEdges.tolerances.angle)) * 3.14159265358979323846 / 180);
    joiner.passes = 1;
    joiner.weightExponent = 1;
    joiner.skipAlignedInAnalysis = true;
    joiner.Run();
    nearBadEdges = joiner.GetPairedEdgeCount();
    m_nearBadEdgesValid = true;
}

// Tries growing stitch distances until the joiner's histogram yields an estimate. The largest
// trial is a thousandth of the summed box sides, and at least half a unit. A result of 0 means
// that no distance was found, and it is cached like any other.
int32_t MStlAnalyser::EstimateStitchDistance()
{
    if (m_stitchEstimateValid)
        return estimatedStitchDistance;
    const double u = Units();
    const double extents = (m_mesh->GetBoundingBoxMaxX() - m_mesh->GetBoundingBoxMinX()) +
                           (m_mesh->GetBoundingBoxMaxY() - m_mesh->GetBoundingBoxMinY()) +
                           (m_mesh->GetBoundingBoxMaxZ() - m_mesh->GetBoundingBoxMinZ());
    double bound = 0.001 * extents / u;
    // The negated test also replaces a NaN bound by 0.5.
    if (!(bound > 0.5))
        bound = 0.5;
    const double half = bound / 2;
    double t = 0.5;
    int32_t estimate = 0;
    stitchTrials.clear();
    do {
        MStlShellJoiner joiner;
        joiner.mesh = m_mesh;
        joiner.mode = MStlShellJoiner::STITCH;
        joiner.analysisOnly = true;
        joiner.distance = int32_t(u * t);
        joiner.delta = 0;
        joiner.cosAngle = std::cos(10.0 * 3.14159265358979323846 / 180);
        joiner.passes = 1;
        joiner.weightExponent = 1;
        joiner.histogramBins = 50;
        stitchTrials.push_back(joiner.distance);
        joiner.Run();
        estimate = joiner.EstimateFromHistogram();
        t *= 2;
        // Brings the last trial exactly onto the bound instead of stopping short of it. With a
        // bound of 3 the trials are 0.5, 1 and 3: doubling 1 gives 2, which lies between 1.5 and 3
        // and is raised to 3.
        if (half < t && t < bound)
            t = bound;
        // Once t has passed the bound no trial follows, so the last joiner's tail is asked as a
        // fallback. This must happen inside the loop, where that joiner still exists.
        if (bound < t && estimate == 0)
            estimate = joiner.EstimateFromTail();
    } while (estimate == 0 && t <= bound);
    estimatedStitchDistance = estimate;
    m_stitchEstimateValid = true;
    return estimatedStitchDistance;
}

int32_t MStlAnalyser::GetHolesCount()
{
    // Runs even when the hole count is cached, so that nearBadEdges is brought up to date by this
    // call too.
    UpdateNearBadEdges();
    if (m_holesValid)
        return holes;
    MStlSurfaceBorderBadEdges& border = m_mesh->GetSurfaceBorder(true);
    std::vector<MStlSurfaceBorderContour*> contours;
    contours.reserve(size_t(std::max(border.GetCount(), 0)));
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next)
        contours.push_back(c);
    // Counts how often each contour is classified; the cursor hands out every index once, so each
    // entry ends at 1. Threads write to separate elements and need no lock here.
    holeVisits.assign(contours.size(), 0);
    size_t cursor = 0;
    int32_t count = 0;
    // A classifier per thread; contours are handed out in chunks from one cursor. Threads
    // beyond the number of chunks would find none left: they are not woken.
    const size_t chunks = (contours.size() + kHoleChunk - 1) / kHoleChunk;
    const int threads = int(std::max<size_t>(1, std::min<size_t>(size_t(omp_get_max_threads()), chunks)));
#pragma omp parallel num_threads(threads) reduction(+ : count)
    {
        HoleContourAnalysis classifier;
        classifier.mesh = m_mesh;
        classifier.flags = HoleContourAnalysis::TEST_SELF_INTERSECTION | HoleContourAnalysis::TEST_FACING;
        for (;;) {
            size_t begin = 0, end = 0;
#pragma omp critical(MStlAnalyserHoleCursor)
            {
                // Reading and advancing the cursor must be one step, or two threads could take the
                // same chunk and count its holes twice.
                begin = cursor;
                end = std::min(contours.size(), begin + kHoleChunk);
                cursor = end;
            }
            if (begin >= end)
                break;
            for (size_t i = begin; i < end; ++i) {
                ++holeVisits[i];
                classifier.contour = contours[i];
                // The classifier is reused along the chunk, so the previous contour's answers are
                // cleared before each run.
                classifier.selfIntersecting = false;
                classifier.facingOk = false;
                classifier.Run();
                if (classifier.facingOk && !classifier.selfIntersecting)
                    ++count;
            }
        }
    }
    holes = count;
    m_holesValid = true;
    return holes;
}

// Counts the triangles marked as intersecting plus the degenerate ones. A failed run gives -1 and
// leaves the flag clear, so the next call tries again.
int32_t MStlAnalyser::GetIntersectingTrianglesCount()
{
    if (m_intersectionsValid)
        return intersectingTriangles;
    MrtOperandSet set;
    set.AddMesh(m_mesh, true, false, 255);
    MrtOperatorMarkIntersections op;
    op.SetOperandSet(&set);
    if (op.Execute() != MrtOperatorBoolean::kDone) {
        intersectingTriangles = -1;
        return intersectingTriangles;
    }
    intersectingTriangles = op.GetMarkedCount() + op.GetDegenerateCount();
    m_intersectionsValid = true;
    return intersectingTriangles;
}

int32_t MStlAnalyser::GetDoubleSurfacesCount(bool mark)
{
    if (!profile)
        return 0;
    // A request to mark cannot be answered from the cache, because the marks have to be written to
    // the mesh. The operator then runs again with countOnly set, on the same mask as the earlier
    // run.
    if (m_doubleSurfacesValid && !mark)
        return doubleSurfaceTriangles;
    MStlBaseOperatorDoubleSurfaces op;
    op.mesh = m_mesh;
    op.SetTolerances(profile->doubleSurfaces);
    op.marking = m_doubleSurfacesMask.get();
    op.countOnly = m_doubleSurfacesValid;
    op.markInMesh = mark;
    op.Run();
    doubleSurfaceTriangles = op.count;
    m_doubleSurfacesValid = true;
    return doubleSurfaceTriangles;
}

// Counts small shells that are open or nearly without volume, measured against the largest shell.
// When the profile asks for marking, the work is repeated on each call so that the marks are
// renewed.
int32_t MStlAnalyser::GetNoiseShellsCount()
{
    if (!profile)
        return 0;
    const bool markNoise = profile->shells.noiseMark;
    if (m_noiseShellsValid && !markNoise)
        return noiseShells;
    MStlShellManager* manager = MStlShellManager::Get(m_mesh);
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, manager);
    if (shells.empty())
        return 0;
    // Largest first. The stable sort keeps equally large shells in the manager's order, so the
    // choice of reference shell is repeatable.
    std::stable_sort(shells.begin(), shells.end(),
                     [](const MMShell* a, const MMShell* b) { return a->GetCount() > b->GetCount(); });
    const double n = shells.front()->GetCount();
    // The threshold grows slowly with the largest shell: 10000 triangles give 2^4 = 16, a million
    // give 2^6 = 64. A count of 0 gives 0, and then no shell is noise.
    const uint32_t threshold = uint32_t(std::trunc(std::pow(2.0, std::log10(n))));
    const double u = Units();
    int32_t count = 0;
    // Starts at 1: the largest shell is the reference, is never noise, and its mark is left alone.
    for (size_t i = 1; i < shells.size(); ++i) {
        MMShell* s = shells[i];
        // The volume limit is one cubic unit. A negative volume is below it too, so a small closed
        // shell with such a volume counts as noise.
        const bool noise = s->GetCount() < threshold && (s->GetOpenEdgeCount() > 0 || s->GetVolume() < u * u * u);
        if (noise)
            ++count;
        // Writes false as well as true, which clears marks left by an earlier call.
        if (markNoise)
            s->SetMarked(noise);
    }
    noiseThreshold = threshold;
    noiseShells = count;
    m_noiseShellsValid = true;
    return noiseShells;
}

// The mesh qualifies when the check lists no problem triangles; the list stays in problemTriangles
// for the caller to inspect.
bool MStlAnalyser::CanBeBooleaned()
{
    if (m_canBeBooleanedValid)
        return canBeBooleaned;
    MrtOperandSet set;
    set.AddMesh(m_mesh, true, false, 255);
    MrtOperatorCanBeBooleaned op;
    op.SetOperandSet(&set);
    op.Check();
    problemTriangles = op.triangles;
    canBeBooleaned = problemTriangles.empty();
    m_canBeBooleanedValid = true;
    return canBeBooleaned;
}

// The analyser is fetched or created through the mesh's dependency, so repeated calls share its
// cached results and the caller must not delete it.
MStlAnalyser& GetMeshAnalyser(MStlBase* mesh)
{
    return *MStlDependency<MStlAnalyser>::GetOrCreate(mesh)->data;
}
