/*
 * Finds the triangles of a mesh that count as doubled with another triangle, marks them and counts
 * them. SetTolerances turns a profile section into a face mask, a distance and the cosine of an
 * angle. Run then either counts the marks an earlier search left in the marking, or searches anew.
 * A search lays the triangles out in a sweep grid, draws candidate pairs from a cursor in batches
 * and tests each batch in parallel. The outcome is the count, the value 1 in the marking and, if
 * asked for, a mark on the mesh triangle itself.
 */
#include "kernel/repair/overlaps/MStlBaseOperatorDoubleSurfaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "common/progress/IStatusCallback.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/overlaps/MOverlappingTrianglesOperator.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/overlaps/PairSearchTriangleCollection.h"
#include "kernel/repair/overlaps/TrianglePairCursor.h"
#include "kernel/repair/overlaps/TriangleSweepGrid.h"

namespace {

// Opens the status range and closes it on every exit.
class StatusRange {
public:
    StatusRange() { IStatusCallback::STATUS_BEGIN(0.0, 100.0, static_cast<const wchar_t*>(nullptr)); }
    ~StatusRange() { IStatusCallback::STATUS_END(); }
    // A copy would close the same status range a second time.
    StatusRange(const StatusRange&) = delete;
    StatusRange& operator=(const StatusRange&) = delete;
};

} // namespace

void MStlBaseOperatorDoubleSurfaces::SetTolerances(const FixProfileDoubleSurfaces& section)
{
    faceMode = (section.faceToFace ? FACE_TO_FACE : 0u) | (section.faceToBack ? FACE_TO_BACK : 0u);
    distance = std::fabs(double(section.tolerances.distance));
    // The sign is dropped and larger angles act as 90, so the cosine runs from 1 at 0 degrees down
    // to practically 0. Both -5 and 5 give about 0.9962.
    const double angle = std::min(std::fabs(double(section.tolerances.angle)), 90.0);
    cosAngle = std::cos(angle * M_PI / 180.0);
}

bool MStlBaseOperatorDoubleSurfaces::Run()
{
    StatusRange status;
    // Reset before the mesh test, so a run without a mesh reports 0 and not the count of the
    // previous run.
    count = 0;
    if (!mesh)
        return true;
    // Everything of the search that comes from the pool dies inside this scope, also when an
    // allocation fails.
    HvnRational::MemoryManager pool;
    // Declared after the pool and therefore destroyed before it, so the scope never refers to a
    // dead pool.
    HvnRational::CurrentScope current(&pool);
    if (countOnly)
        CountMarked();
    else
        Search();
    return true;
}

void MStlBaseOperatorDoubleSurfaces::CountMarked()
{
    const uint64_t n = mesh->CountTriangles();
    uint64_t i = 0;
    int64_t lastPercent = -1;
    MStlTriangleCursor cursor(mesh);
    while (MStlTriangle* t = cursor.Take()) {
        // Counts the value 1, which Search writes for a found triangle. Without a marking the
        // count stays 0.
        if (marking && marking->GetInfo(*t) == 1) {
            ++count;
            if (markInMesh)
                t->Mark();
        }
        ++i;
        const int64_t percent = n ? int64_t(100 * i / n) : 100;
        // A step is sent only when the whole percent changes. With 1000 triangles, i from 1 to 9
        // gives 0 and one call; i = 10 gives 1 and the next.
        if (percent <= 100 && percent != lastPercent) {
            lastPercent = percent;
            IStatusCallback::STATUS_INC(1.0);
        }
    }
}

void MStlBaseOperatorDoubleSurfaces::Search()
{
    MOverlappingTrianglesOperator prototype;
    prototype.mesh = mesh;
    prototype.faceMode = faceMode;
    prototype.distance = distance;
    prototype.cosAngle = cosAngle;

    // Old marks go from the whole mesh, even when only some surfaces are searched, and before the
    // early return below, so none outlive a search that finds nothing.
    if (marking) {
        MStlTriangleCursor cursor(mesh);
        while (MStlTriangle* t = cursor.Take())
            marking->SetInfo(*t, 0);
    }

    PairSearchTriangleCollection collection;
    // No surfaces means the whole mesh. If surfaces are given but all are null or of another mesh,
    // the collection stays empty and the count 0.
    if (surfaces.empty()) {
        collection.CollectMesh(mesh, 1);
    } else {
        for (MStlSurface* s : surfaces)
            if (s && s->GetMesh() == mesh)
                collection.CollectSurface(s, 1);
    }
    if (collection.Size() < 2)
        return;
    TriangleSweepGrid grid;
    grid.Build(collection);

    // The z tolerance is the distance truncated; a distance beyond any coordinate span acts
    // as that span.
    const double bounded = std::isfinite(distance) ? std::clamp(distance, 0.0, 1e12) : 0.0;
    // The cursor gets both forms: a distance of 2.7 gives a z tolerance of 2 beside the bounded
    // 2.7.
    const int64_t zTol = int64_t(bounded);
    TrianglePairCursor cursor(grid, zTol, bounded);

    // The corners of the triangles taking part, in sweep order: a pair's partners lie close together
    // in it, so the tests read memory nearby.
    const size_t n = grid.order.size();
    // Nine integers per triangle, x, y, z for each corner: corner 1 of the triangle at sweep
    // position 2 starts at index 21.
    std::vector<int32_t> corners(n * 9);
    for (size_t i = 0; i < n; ++i) {
        const MStlTriangle* t = collection.GetTriangle(grid.order[i]);
        for (int k = 0; k < 3; ++k) {
            corners[i * 9 + k * 3] = t->points[k]->x;
            corners[i * 9 + k * 3 + 1] = t->points[k]->y;
            corners[i * 9 + k * 3 + 2] = t->points[k]->z;
        }
    }

    // Found triangles by sweep position: the first check outside the critical section reads
    // these, never the marking's shared bytes.
    std::unique_ptr<std::atomic<uint8_t>[]> found(new std::atomic<uint8_t>[n]);
    for (size_t i = 0; i < n; ++i)
        found[i].store(0, std::memory_order_relaxed);
    int32_t total = 0;
    auto markTriangle = [&](uint32_t position) {
        if (found[position].load(std::memory_order_relaxed))
            return;
#pragma omp critical
        {
            // Two threads can both pass the check outside, so it is repeated here; otherwise a
            // triangle found in two pairs could be counted twice.
            if (!found[position].load(std::memory_order_relaxed)) {
                found[position].store(1, std::memory_order_relaxed);
                MStlTriangle* t = collection.GetTriangle(grid.order[position]);
                if (marking)
                    marking->SetInfo(*t, 1);
                ++total;
                if (markInMesh)
                    t->Mark();
            }
        }
    };

    std::vector<TrianglePair> buffer;
    buffer.reserve(std::min(kBatchPairs, n * 4));
    for (;;) {
        buffer.clear();
        cursor.Fill(buffer, kBatchPairs);
        if (buffer.empty())
            break;
        const int64_t pairs = int64_t(buffer.size());
#pragma omp parallel
        {
            // Built inside the parallel region, so each thread tests with its own copy of the
            // settings.
            MOverlappingTrianglesOperator test(prototype);
#pragma omp for schedule(static)
            // The loop ends with an implicit barrier, so no thread still reads the buffer when the
            // next round clears it.
            for (int64_t k = 0; k < pairs; ++k) {
                const TrianglePair& p = buffer[size_t(k)];
                if (test.RunOnCorners(&corners[size_t(p.first) * 9], &corners[size_t(p.second) * 9])) {
                    markTriangle(p.first);
                    markTriangle(p.second);
                }
            }
        }
        if (cursor.AtEnd())
            break;
    }
    count = total;
}
