/*
 * Cuts meshes into contour layers and caches the result per part. Update moves the cuts still
 * wanted into a new map, queues the outdated ones and fills their layers, in parallel where
 * several meshes are involved; Inside then adds offset layers to a cut that Update made. The
 * returned pointers belong to the cache and last until the cut is remade or dropped, or, for the
 * inner layers, until Inside is asked for another offset. There is no locking, so calls on one
 * object must not overlap.
 */
#include "ui/view/SlicePreviewCuts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/SliceContourConversion.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/operations/M2DSliceOffset.h"
#include "slicing/slicer/MSliceFrontEnds.h"

struct SlicePreviewCuts::Cut {
    const MStlBase* mesh = nullptr;
    MMTransformMatrix placement;
    int32_t height = 0;
    MCacheSlot geometry;
    std::unique_ptr<M2DSliceContourLayer> layer;
    // Offsets of `layer`, made when asked for and dropped with it.
    int32_t insideOffset = 0;
    std::vector<std::unique_ptr<M2DSliceContourLayer>> inside;

    // A new Cut has no layer and so is never current. Placements are compared element by element
    // without tolerance, so even a tiny move asks for a new cut. The cache slot covers what the
    // pointer comparison cannot: a mesh whose geometry changed in place.
    bool IsCurrent(const CorvanCore::Part& part, const MStlBase& cutMesh, int32_t at)
    {
        const MMTransformMatrix& now = part.GetTransformation();
        return layer && mesh == &cutMesh && height == at &&
               std::equal(std::begin(placement.matrix), std::end(placement.matrix), std::begin(now.matrix)) &&
               geometry.IsRegistered() && geometry.IsValid();
    }
};

SlicePreviewCuts::SlicePreviewCuts() = default;
SlicePreviewCuts::~SlicePreviewCuts() = default;

void SlicePreviewCuts::Clear() { m_cuts.clear(); }

namespace {

struct Pending {
    const CorvanCore::Part* part;
    MStlBase* mesh;
    M2DSliceContourLayer* layer;
};

// Runs on worker threads and writes only to its own list and its own layer. When slicing fails the
// layer stays empty, and it still counts as the part's current cut.
void CutOne(const Pending& p, int32_t height)
{
    LIST_CONTOUR list;
    InitListContour(&list);
    list.value = height;
    // The part's own placement: its address stays with the part, as the slicer's sweep cache
    // wants.
    if (SliceToContourLayer(height, p.mesh, &p.part->GetTransformation(), list.contours))
        CorvanCore::ContourListToLayer(list, *p.layer);
    ClearListContour(&list);
}

} // namespace

std::vector<const M2DSliceContourLayer*> SlicePreviewCuts::Update(const std::vector<Source>& sources, int32_t height)
{
    std::map<const CorvanCore::Part*, std::unique_ptr<Cut>> kept;
    std::vector<const M2DSliceContourLayer*> shown;
    std::vector<Pending> pending;
    shown.reserve(sources.size());
    for (const Source& source : sources) {
        // The lookup creates an empty entry for a part met for the first time, which then takes
        // over its old cut or gets a new one. A part listed twice with the same mesh shares one
        // cut, and its pointer is returned twice.
        std::unique_ptr<Cut>& cut = kept[source.part];
        if (!cut) {
            auto found = m_cuts.find(source.part);
            cut = found != m_cuts.end() ? std::move(found->second) : std::make_unique<Cut>();
        }
        if (!cut->IsCurrent(*source.part, *source.mesh, height)) {
            // What the cut depends on is recorded here, on the calling thread, before the cutting
            // starts. Validating the slot ties it to the geometry as it is now.
            cut->mesh = source.mesh;
            cut->placement = source.part->GetTransformation();
            cut->height = height;
            cut->geometry.RegisterCacheSlot(&source.mesh->GetTracker(TrackGeometry), L"slice preview cut");
            cut->geometry.Validate();
            cut->layer = std::make_unique<M2DSliceContourLayer>();
            // The offsets were made from the layer just replaced.
            cut->inside.clear();
            pending.push_back({source.part, source.mesh, cut->layer.get()});
        }
        shown.push_back(cut->layer.get());
    }
    // Parts that left the set, or hide, give their cuts up.
    m_cuts.swap(kept);
    m_made += int64_t(pending.size());

    // Brings the parts of one mesh together; the address order has no other meaning. Meshes A, B,
    // A become A, A, B, which gives the runs [0, 2) and [2, 3).
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.mesh < b.mesh; });
    std::vector<std::pair<size_t, size_t>> runs; // one per mesh
    for (size_t i = 0; i < pending.size();) {
        size_t j = i + 1;
        while (j < pending.size() && pending[j].mesh == pending[i].mesh)
            ++j;
        runs.emplace_back(i, j);
        i = j;
    }
    // The static schedule with chunk 1 deals the runs to the threads in turn, so the same meshes
    // in the same order land on the same threads next time. No two threads work on one mesh, and a
    // single run stays on the calling thread.
    const int64_t n = int64_t(runs.size());
#pragma omp parallel for schedule(static, 1) if (n > 1)
    for (int64_t r = 0; r < n; ++r)
        for (size_t i = runs[size_t(r)].first; i < runs[size_t(r)].second; ++i)
            CutOne(pending[i], height);
    // These pointers were collected before the cutting; they hold because each layer is filled in
    // place.
    return shown;
}

std::vector<const M2DSliceContourLayer*> SlicePreviewCuts::Inside(const CorvanCore::Part* part, int32_t count,
                                                                  int32_t offset)
{
    std::vector<const M2DSliceContourLayer*> shown;
    const auto found = m_cuts.find(part);
    if (found == m_cuts.end() || !found->second->layer || count <= 0 || offset <= 0)
        return shown;
    Cut& cut = *found->second;
    // Another offset makes the kept layers useless, whereas another count does not: a larger one
    // only adds layers to those already there.
    if (cut.insideOffset != offset)
        cut.inside.clear();
    cut.insideOffset = offset;
    // An open contour has no inside to step towards.
    if (!AllContoursClosed(*cut.layer))
        return shown;
    // A count from a machine file may be far larger than the cut is wide: no contour lies
    // further in than half the cut's narrower side.
    // Which side is inside follows the way the widest contour turns: the offsetter's positive
    // side shrinks a clockwise outline.
    int64_t box[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    double widest = 0;
    for (const M2DSliceContour* c = cut.layer->head; c; c = c->next) {
        const M2DSliceContourPoint* p = c->head;
        // Shoelace sum, twice the signed area, and negative for a clockwise outline with y
        // upwards: (0,0), (0,10), (10,10), (10,0), (0,0) gives -200.
        double twiceArea = 0;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = static_cast<const M2DSliceContourPoint*>(p->next)) {
            box[0] = std::min<int64_t>(box[0], p->x), box[1] = std::min<int64_t>(box[1], p->y);
            box[2] = std::max<int64_t>(box[2], p->x), box[3] = std::max<int64_t>(box[3], p->y);
            const M2DSliceContourPoint* q = static_cast<const M2DSliceContourPoint*>(p->next);
            if (q)
                twiceArea += double(p->x) * q->y - double(q->x) * p->y;
        }
        // The largest area decides, so a hole that turns the other way does not outvote the
        // outline around it.
        if (std::abs(twiceArea) > std::abs(widest))
            widest = twiceArea;
    }
    const int64_t inward = widest < 0 ? 1 : -1;
    // A cut 1000 wide and 400 high has a reach of 200. With an offset of 60 the layers lie at 60,
    // 120 and 180, and 240 ends the loop even if ten were asked for. A layer without points leaves
    // the box inverted and the reach 0.
    const int64_t reach = box[0] <= box[2] ? std::min(box[2] - box[0], box[3] - box[1]) / 2 : 0;
    while (cut.inside.size() < size_t(count)) {
        // Measured from the cut itself and not from the previous layer, so deviations do not add
        // up. The product is taken in 64 bits to keep it from overflowing.
        const int64_t distance = int64_t(cut.inside.size() + 1) * offset;
        if (distance >= reach)
            break;
        auto layer = std::make_unique<M2DSliceContourLayer>();
        OffsetSliceContours(nullptr, *cut.layer, *layer, int32_t(inward * distance));
        cut.inside.push_back(std::move(layer));
    }
    // The cache may hold more layers than asked for, after an earlier call with a larger count, or
    // fewer, when the reach ended the loop.
    for (size_t k = 0; k < cut.inside.size() && k < size_t(count); ++k)
        shown.push_back(cut.inside[k].get());
    return shown;
}
