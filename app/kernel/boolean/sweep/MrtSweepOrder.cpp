#include "kernel/boolean/sweep/MrtSweepOrder.h"

#include <algorithm>
#include <cmath>

#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {
const auto PointLess = MrtPointOrderLess;
} // namespace

std::vector<MStlPoint*> MrtOrderedPoints(MStlBase* mesh, bool usedOnly)
{
    std::vector<MStlPoint*> out;
    out.reserve(size_t(std::max(mesh->CountPoints(), 0)));
    bool sorted = true;
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        if (usedOnly && !p->fanCount)
            continue;
        if (!out.empty() && PointLess(p, out.back()))
            sorted = false;
        out.push_back(p);
    }
    if (!sorted)
        std::stable_sort(out.begin(), out.end(), PointLess);
    return out;
}

uint32_t MrtGridCellCount(uint32_t maxOpen)
{
    uint32_t root = uint32_t(std::sqrt(double(maxOpen)));
    // Exact integer square root despite rounding of the double.
    while (uint64_t(root) * root > maxOpen)
        --root;
    while (uint64_t(root + 1) * (root + 1) <= maxOpen)
        ++root;
    uint32_t n = root / 5;
    if (n < 2)
        n = 1;
    return std::min<uint32_t>(n, 256);
}

void MrtSweepPrepare(MrtGridSetup& setup, MStlBase* const* meshes, unsigned count,
                     MrtTriangleByteMask* const* labels, MrtTriangleByteMask* const* visits,
                     const std::vector<std::vector<MStlPoint*>>* orderedPoints, int threads)
{
    setup.records.clear();
    setup.maxOpen = 0;
    // The visit counters run in plain arrays by triangle index and go to the winding bytes
    // at the end: the fan walk meets triangles in no order, and a mask costs a second lookup.
    std::vector<std::vector<uint8_t>> counters(count);
    std::vector<size_t> participating(count, 0);
    MrtForEachOperand(count, threads, [&](size_t i) {
        counters[i].assign(visits[i]->GetCount(), 0);
        MStlTriangleCursor cursor(meshes[i]);
        while (MStlTriangle* t = cursor.Take()) {
            const bool takesPart = labels[i]->GetInfo(*t) != 0;
            if (t->index >= counters[i].size())
                counters[i].resize(size_t(t->index) + 1, 0);
            counters[i][t->index] = takesPart ? 1 : 0;
            participating[i] += takesPart;
        }
    });
    size_t records = 0;
    for (size_t n : participating)
        records += n;
    setup.records.reserve(records);

    // k-way merge of the operands' point lists; on equal points the operand listed first.
    std::vector<std::vector<MStlPoint*>> own;
    if (!orderedPoints || orderedPoints->size() != count) {
        own.resize(count);
        for (unsigned i = 0; i < count; ++i)
            own[i] = MrtOrderedPoints(meshes[i], true);
        orderedPoints = &own;
    }
    uint32_t open = 0;
    // The fans and their triangles are asked for a few points ahead in each list (the merge
    // asks for the points themselves).
    std::vector<size_t> reached(count, 0);
    MrtMergePointLists(*orderedPoints, [&](MStlPoint* p, unsigned operand) {
        const std::vector<MStlPoint*>& list = (*orderedPoints)[operand];
        const size_t k = reached[operand]++;
        if (k + 4 < list.size())
            __builtin_prefetch(list[k + 4]->fan);
        if (k + 2 < list.size()) {
            const MStlPoint* q = list[k + 2];
            for (uint32_t f = 0; f < q->fanCount && q->fan; ++f)
                __builtin_prefetch(q->fan[f]);
        }
        if (!p->fanCount)
            return;
        std::vector<uint8_t>& visit = counters[operand];
        bool any = false;
        auto step = [&](MStlTriangle* t) {
            uint8_t& counter = visit[t->index];
            if (!counter)
                return;
            any = true;
            if (counter == 1) {
                ++open;
                setup.maxOpen = std::max(setup.maxOpen, open);
                MrtTriangleRecord r;
                r.triangle = t;
                r.label = labels[operand]->GetInfo(*t);
                setup.records.push_back(r);
            }
            if (++counter == 4)
                --open;
        };
        if (p->fan) {
            for (uint32_t k = 0; k < p->fanCount; ++k)
                step(p->fan[k]);
        }
        if (any) {
            setup.minX = std::min(setup.minX, p->x);
            setup.maxX = std::max(setup.maxX, p->x);
            setup.minY = std::min(setup.minY, p->y);
            setup.maxY = std::max(setup.maxY, p->y);
            setup.minZ = std::min(setup.minZ, p->z);
            setup.maxZ = std::max(setup.maxZ, p->z);
        }
    });

    MrtForEachOperand(count, threads, [&](size_t i) {
        MStlTriangleCursor cursor(meshes[i]);
        while (MStlTriangle* t = cursor.Take())
            visits[i]->SetInfo(*t, counters[i][t->index]);
    });

    const uint32_t n = MrtGridCellCount(setup.maxOpen);
    setup.nx = setup.ny = n;
    if (setup.records.empty()) {
        setup.cx = setup.cy = 1;
        return;
    }
    // Coordinates lie within +-(2^29 - 1), so the widened box fits.
    setup.minX -= 10;
    setup.maxX += 10;
    setup.minY -= 10;
    setup.maxY += 10;
    setup.cx = (uint32_t(setup.maxX) - uint32_t(setup.minX)) / n + 1;
    setup.cy = (uint32_t(setup.maxY) - uint32_t(setup.minY)) / n + 1;
}
