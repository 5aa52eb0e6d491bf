/*
 * Cuts a mesh, placed or not, into layers, and serves a mesh held on disk from a stack of layers
 * filled in one go. Slice first lets Prepare fix the operator and the bounding box once, turns
 * away layers outside the box, and sends the rest to the cache or straight to the operator. The
 * cache uses the same operator for its fill and for layers its stack lacks, so the sliceable must
 * outlive it. Thickening is part of the operator step, so stored layers already carry it.
 */
#include "slicing/slicer/MSliceableStlBase.h"

#include <algorithm>
#include <mutex>

#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/operations/M2DSliceOffset.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "kernel/mesh/queries/MSliceTriangleSweep.h"

namespace {

// NaN gives 0 and values past either end are clamped, because casting a double outside the int32_t
// range is undefined. Otherwise the fraction is dropped: -2.7 gives -2.
int32_t Truncated(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

} // namespace

// Mesh and placement are kept as plain pointers and must outlive this object. The support flag is
// read from the mesh here only.
MSliceableStlBase::MSliceableStlBase(const MMTransform* transform, MStlBase* mesh)
    : m_mesh(mesh), m_transform(transform)
{
    vectorType.type = M2DSliceVectorTypeInfo::Border;
    if (mesh && mesh->GetProperties().isSupport)
        vectorType.flags |= M2DSliceVectorTypeInfo::IsSupport;
}

MSliceableStlBase::~MSliceableStlBase() = default;

void MSliceableStlBase::Prepare()
{
    if (m_prepared.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A second thread may have waited on the lock while the first did the setup, so the flag is
    // tested again.
    if (m_prepared.load(std::memory_order_relaxed))
        return;
    m_operator = std::make_unique<MStlBaseOperatorCreateSlice>();
    m_operator->mesh = m_mesh;
    m_operator->transform = m_transform;
    if (!m_mesh) {
        m_prepared.store(true, std::memory_order_release);
        return;
    }
    const MStlStorageState state = m_mesh->GetStorageState();
    if (state == MStlStorageState::Compact) {
        MStlCompact& c = m_mesh->GetHybrid().GetCompact();
        // The fans are made here under the lock; otherwise the compact slicer would build them
        // during its first run.
        if (!c.HasFans())
            c.SetFans(true);
    }
    if (!m_transform) {
        m_bounds[0] = Truncated(m_mesh->GetBoundingBoxMinX());
        m_bounds[1] = Truncated(m_mesh->GetBoundingBoxMinY());
        m_bounds[2] = Truncated(m_mesh->GetBoundingBoxMinZ());
        m_bounds[3] = Truncated(m_mesh->GetBoundingBoxMaxX());
        m_bounds[4] = Truncated(m_mesh->GetBoundingBoxMaxY());
        m_bounds[5] = Truncated(m_mesh->GetBoundingBoxMaxZ());
    } else {
        // The box starts inverted, so a placed mesh without points keeps its minimum above its
        // maximum, and Slice then treats layers with an upper Z under INT32_MAX as lying below the
        // mesh.
        int32_t b[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
        auto widen = [&](int32_t x, int32_t y, int32_t z) {
            int32_t v[3];
            // Placing each point gives a tight box; placing only the eight corners of the mesh's
            // own box could give a larger one under rotation.
            PlaceSlicePoint(*m_transform, x, y, z, v);
            for (int k = 0; k < 3; ++k) {
                b[k] = std::min(b[k], v[k]);
                b[k + 3] = std::max(b[k + 3], v[k]);
            }
        };
        if (state == MStlStorageState::Standard) {
            for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
                widen(p->x, p->y, p->z);
        } else {
            m_mesh->GetHybrid().VisitPoints(widen);
        }
        std::copy(b, b + 6, m_bounds);
    }
    if (const MStlBaseElementInfoStlDependency* info =
            MStlDependency<MStlBaseElementInfoStlDependency>::FindData(m_mesh)) {
        // Graph edges with a diameter reach beyond their end points, so the box grows by the
        // larger radius. Diameters 300 and 500 turn a Z extent of 0 to 1000 into -250 to 1250. The
        // 64-bit sums are clamped so that they cannot wrap.
        const int64_t half = std::max(info->Diameter1, info->Diameter2) / 2;
        for (int k = 0; k < 3; ++k) {
            m_bounds[k] = int32_t(std::max<int64_t>(INT32_MIN, m_bounds[k] - half));
            m_bounds[k + 3] = int32_t(std::min<int64_t>(INT32_MAX, m_bounds[k + 3] + half));
        }
    }
    // Set last, with release order, so that a thread passing the unlocked test above also sees the
    // finished operator and bounds.
    m_prepared.store(true, std::memory_order_release);
}

void MSliceableStlBase::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                       int32_t& maxZ)
{
    Prepare();
    minX = m_bounds[0];
    maxX = m_bounds[3];
    minY = m_bounds[1];
    maxY = m_bounds[4];
    minZ = m_bounds[2];
    maxZ = m_bounds[5];
}

// Only contours need a mesh without bad edges, so vector output passes unexamined. The message
// list may be null.
bool MSliceableStlBase::Check(std::vector<std::wstring>* messages)
{
    if (asVectors || !m_mesh)
        return true;
    if (m_mesh->GetProperties().GetBadEdgeCount() == 0)
        return true;
    if (messages)
        messages->push_back(L"Bad edges detected.");
    return false;
}

// Needs Prepare to have run, as that creates the operator. The settings are copied on each call,
// so changes between layers take effect, and the target is cleared before it is written.
void MSliceableStlBase::SliceThroughOperator(ContextSlice& context)
{
    MStlBaseOperatorCreateSlice& op = *m_operator;
    op.vectorType = vectorType;
    op.stampVectorType = true;
    op.asVectors = asVectors;
    op.newBlockPerPolyline = newBlockPerPolyline;
    op.graphEdgesAsPoints = graphEdgesAsPoints;
    op.target = context.target;
    op.layerZRange = context.layerZRange;
    op.Run(true);
    if (thicken)
        ThickenSliceContours(*context.target, thickenWidth);
}

bool MSliceableStlBase::Slice(ContextSlice& context)
{
    if (!context.target)
        return false;
    Prepare();
    // A layer wholly below the mesh succeeds and leaves the target as it was; the cache is kept.
    if (context.layerZRange.upperZ < m_bounds[2])
        return true;
    if (context.layerZRange.lowerZ > m_bounds[5]) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // A layer above the mesh releases the stored stack. A thread still slicing from it holds
        // its own shared pointer, so the stack lives until that thread is done.
        m_cache.reset();
        return true;
    }
    std::shared_ptr<SliceableCached> cache;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        cache = m_cache;
    }
    bool result = true;
    if (cache) {
        return cache->Slice(context);
    } else if (m_mesh && m_mesh->GetStorageState() == MStlStorageState::OnDisk) {
        std::unique_lock<std::recursive_mutex> guard(m_lock);
        // Another thread may have filled the cache while this one waited for the lock.
        cache = m_cache;
        if (!cache) {
            // In memory for the fill only; the scope puts it back on disk. The fill slices
            // through the operator, never through this branch again.
            MStlStorageStateScope inMemory(m_mesh, MStlStorageState::Standard);
            const M2DSliceZRange& r = context.layerZRange;
            // Estimates how many layers a full grid needs, with a few spare for the ends: an
            // extent of 0 to 1000 at thickness 100 gives 13. A layer without thickness counts as
            // 1.
            const int64_t layers = r.thickness > 0 ? (int64_t(m_bounds[5]) - m_bounds[2]) / r.thickness + 3 : 1;
            if (m_mesh->GetStorageState() == MStlStorageState::OnDisk || layers > kMaxCachedLayers) {
                // Still on disk (only graph edges come), or a grid too fine to hold whole:
                // this layer alone.
                SliceThroughOperator(context);
            } else {
                cache = std::make_shared<SliceableCached>(*this, context);
                m_cache = cache;
            }
        }
        // The storage scope has already ended, so the mesh is back in its former state before
        // others get the lock, and copying the stored layer does not hold them up.
        guard.unlock();
        if (cache)
            result = cache->Slice(context);
    } else {
        SliceThroughOperator(context);
    }
    if (!asVectors) {
        context.target->LoadContours();
        if (!AllContoursClosed(context.target->GetContours().GetLayer()))
            context.messages.push_back(L"Unexpected open contour detected.");
    }
    return result;
}

// ---- band ----

void ThickenSliceContours(M2DSlice& slice, int32_t width)
{
    // Zero width leaves the slice untouched, its vectors included.
    if (width == 0)
        return;
    M2DSliceContoursAccess contours = slice.EditContours();
    {
        M2DSliceVectorsAccess vectors = slice.EditVectors();
        VectorsToContours(*vectors, *contours);
        vectors->DeleteAllBlocks();
    }
    // Twins are appended to the list being walked; stopping at the original tail keeps them from
    // being doubled in turn.
    M2DSliceContour* last = contours->tail;
    for (M2DSliceContour* c = contours->head; c; c = c->next) {
        const uint32_t n = c->pointCount;
        if (c->closed) {
            // A closed contour gets a copy with reversed point order and the opposite outer flag,
            // so that the offset moves the two apart into a band. Points A B C become C B A.
            M2DSliceContour* twin = contours->AddContour();
            twin->SetVectorType(c->GetVectorType());
            twin->closed = 1;
            twin->outer = c->outer ? 0 : 1;
            if (n > 0)
                for (const M2DSliceContourPoint* p = M2DSliceContour::Previous(c->head);; p = M2DSliceContour::Previous(p)) {
                    twin->AddPoint(p->x, p->y);
                    if (p == c->head)
                        break;
                }
        } else {
            // An open path is closed by walking back over its inner points: A B C D becomes A B C
            // D C B, a ring without area that the offset widens. Two points already form such a
            // ring.
            if (n > 2) {
                std::vector<std::pair<int32_t, int32_t>> inner;
                const M2DSliceContourPoint* p = M2DSliceContour::Next(c->head);
                for (uint32_t k = 1; k + 1 < n; ++k, p = M2DSliceContour::Next(p))
                    inner.push_back({p->x, p->y});
                for (auto it = inner.rbegin(); it != inner.rend(); ++it)
                    c->AddPoint(it->first, it->second);
            }
            c->closed = 1;
            c->outer = 1;
        }
        if (c == last)
            break;
    }
    // Toward zero, as the width is split between both sides.
    OffsetSliceContours(nullptr, *contours, *contours, -(width / 2));
}

// ---- cache ----

SliceableCached::SliceableCached(MSliceableStlBase& sliceable, const ContextSlice& first)
    : m_sliceable(sliceable), m_stack(std::make_unique<M2DSliceStack>())
{
    // The order here is minX, maxX, minY, maxY, minZ, maxZ, unlike the sliceable's three minima
    // followed by three maxima; Fill relies on indices 4 and 5 being the Z extent.
    sliceable.GetBoundingBox(m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3], m_bounds[4], m_bounds[5]);
    Fill(first);
}

SliceableCached::~SliceableCached() = default;

void SliceableCached::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                     int32_t& maxZ)
{
    minX = m_bounds[0];
    maxX = m_bounds[1];
    minY = m_bounds[2];
    maxY = m_bounds[3];
    minZ = m_bounds[4];
    maxZ = m_bounds[5];
}

void SliceableCached::SliceInto(const M2DSliceZRange& range)
{
    M2DSlice fresh(range);
    m_stack->AddSlice(fresh);
    // The cut must go into the slice the stack holds, so it is looked up again by height instead
    // of using the local one.
    M2DSlice* stored = m_stack->FindSlice(range.height);
    if (!stored)
        return;
    ContextSlice local;
    local.layerZRange = range;
    local.target = stored;
    m_sliceable.SliceThroughOperator(local);
}

void SliceableCached::Fill(const ContextSlice& first)
{
    const M2DSliceZRange start = first.layerZRange;
    SliceInto(start);
    // A layer of no thickness has no grid to fill.
    const int64_t step = start.thickness;
    if (step <= 0)
        return;
    M2DSliceZRange range = start;
    // The first layer's height anchors the grid: with height 500 and thickness 100 the fill goes
    // down through 400 and 300, then up from 600. The 64-bit counter lets the loop end at the
    // int32_t limits instead of wrapping.
    for (int64_t h = int64_t(start.height) - step; h >= INT32_MIN; h -= step) {
        range.height = int32_t(h);
        // The Z range must follow the new height before it is compared with the mesh's extent.
        range.UpdateLayerZRange();
        if (range.upperZ < m_bounds[4])
            break;
        SliceInto(range);
    }
    range = start;
    for (int64_t h = int64_t(start.height) + step; h <= INT32_MAX; h += step) {
        range.height = int32_t(h);
        range.UpdateLayerZRange();
        if (m_bounds[5] < range.lowerZ)
            break;
        SliceInto(range);
    }
}

bool SliceableCached::Slice(ContextSlice& context)
{
    M2DSlice* stored = nullptr;
#pragma omp critical(SliceableCachedLookup)
    {
        const M2DSliceZRange& r = context.layerZRange;
        stored = m_stack->FindSlice(r.height);
        // Another thickness on the same height is another layer.
        if (stored && (stored->GetZRange().lowerZ != r.lowerZ || stored->GetZRange().upperZ != r.upperZ))
            stored = nullptr;
    }
    if (stored) {
        // Copying outside the critical section is possible because the stack gains no layers after
        // the constructor's fill. The caller gets its own copy to change.
        stored->CopyTo(*context.target);
        return true;
    }
    // Off the stored grid: that layer is sliced from the mesh, brought in for it.
    std::lock_guard<std::recursive_mutex> guard(m_sliceable.m_lock);
    // Reached, for example, by height 550 on a grid of 500, 600 and so on. The result is not added
    // to the stack, so asking again slices again.
    MStlBase* mesh = m_sliceable.GetMesh();
    if (mesh && mesh->GetStorageState() == MStlStorageState::OnDisk) {
        MStlStorageStateScope inMemory(mesh, MStlStorageState::Standard);
        m_sliceable.SliceThroughOperator(context);
    } else {
        m_sliceable.SliceThroughOperator(context);
    }
    return true;
}
