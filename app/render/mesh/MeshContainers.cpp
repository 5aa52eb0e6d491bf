/*
 * Turns a mesh into triangle or line streams, one container per kind of drawing. The triangle
 * containers settle a normal mode first: flat, computed from point fans during the walk, or read
 * from a cache when the container is dynamic. They then let the shared walk feed the stream,
 * except for blended colours, which run their own loop over standard triangles. The wireframe and
 * graph containers choose by the storage state of the mesh between linked objects and compact
 * index tables. Without a mesh, nothing is sent to the stream.
 */
#include "render/mesh/MeshContainers.h"

#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "render/mesh/TriangleWalk.h"

namespace {

using namespace meshwalk;

// Runs the smooth preparation and the walk, freeing the compact fans it had to build.
template <class V, class Emit>
void FillTriangles(MStlBase& mesh, IIVVertexStream<V>& stream, bool smooth, bool dynamic,
    std::unique_ptr<SharedNormalCache>& cache, Emit&& emit)
{
    // Flat shading needs neither fans nor a cache, so the preparation is skipped and the cache
    // argument is left untouched.
    if (!smooth) {
        WalkTriangles(mesh, stream, NormalMode::Flat, nullptr, {}, emit);
        return;
    }
    // The result is true only for a static fill whose fans were missing and had to be built here.
    // A dynamic fill gets false, because the cache update looks after its own fans.
    const bool freeFans = PrepareSharedNormals(mesh, cache, dynamic);
    WalkTriangles(mesh, stream, dynamic ? NormalMode::Cached : NormalMode::Computed, cache.get(), {}, emit);
    // The computed mode reads the fans during the walk, so they can go only afterwards. Fans that
    // existed before this call stay for whoever built them.
    if (freeFans)
        mesh.GetHybrid().GetCompact().BuildPointFans(false);
}

} // namespace

IVVertexContainerSTLDataTriangles::~IVVertexContainerSTLDataTriangles() = default;

void IVVertexContainerSTLDataTriangles::Invalidate()
{
    m_cache.reset();
    IVVertexContainerSTLData::Invalidate();
}

void IVVertexContainerSTLDataTriangles::SetSmooth(bool smooth)
{
    if (smooth == m_smooth)
        return;
    m_smooth = smooth;
    Invalidate();
    SetShared(smooth);
}

void IVVertexContainerSTLDataTriangles::Fill(IIVVertexStream<IVVertexPN>& stream)
{
    if (!m_mesh)
        return;
    // An immediate stream turns off both smooth and dynamic, so it gets flat normals and no cache
    // is created for it.
    const bool immediate = IsImmediate(stream);
    FillTriangles(*m_mesh, stream, m_smooth && !immediate, IsDynamic() && !immediate, m_cache,
        [](IVVertexPN*, const MStlTriangle*, uint32_t) {});
}

IVVertexContainerSTLDataTrianglesColored::~IVVertexContainerSTLDataTrianglesColored() = default;

void IVVertexContainerSTLDataTrianglesColored::Invalidate()
{
    m_cache.reset();
    m_colourCache.reset();
    IVVertexContainerSTLData::Invalidate();
}

void IVVertexContainerSTLDataTrianglesColored::SetSmooth(bool smooth)
{
    if (smooth == m_smooth)
        return;
    Invalidate();
    m_smooth = smooth;
    SetShared(smooth);
}

void IVVertexContainerSTLDataTrianglesColored::SetDefaultColour(const float rgba[4])
{
    // Only stores the channels; they are packed or handed to the blending when Fill next runs.
    for (int k = 0; k < 4; ++k)
        m_default[k] = rgba[k];
}

void IVVertexContainerSTLDataTrianglesColored::Fill(IIVVertexStream<IVVertexPNC>& stream)
{
    if (!m_mesh)
        return;
    const bool immediate = IsImmediate(stream);
    // Blending needs smooth corners as well, so a flat or immediate fill falls through to one
    // colour per triangle.
    if (m_smooth && m_blend && !immediate) {
        FillBlended(stream, immediate);
        return;
    }
    const uint32_t fallback = PackColorRGBA(m_default);
    const MDataMask<MStlTriangle, MStlColor>* colours = m_mesh->GetTriangleColors().GetMask();
    FillTriangles(*m_mesh, stream, m_smooth && !immediate, IsDynamic() && !immediate, m_cache,
        [&](IVVertexPNC* v, const MStlTriangle* t, uint32_t i) {
            // One packed colour goes to all three corners, so nothing is interpolated across the
            // triangle even when its normals are smooth.
            const uint32_t packed = TriangleColour(colours, t, i, fallback);
            for (int k = 0; k < 3; ++k)
                SetColour(v[k], packed);
        });
}

void IVVertexContainerSTLDataTrianglesColored::FillBlended(IIVVertexStream<IVVertexPNC>& stream, bool immediate)
{
    const SharedNormalDefaultColour def{m_default[0], m_default[1], m_default[2]};
    // The alpha byte is not blended: every corner takes the default's.
    const uint32_t alpha = PackColorRGBA(m_default) & 0xFF000000u;
    const MDataMask<MStlTriangle, MSharedNormalColor>* cached = nullptr;
    if (IsDynamic() && !immediate) {
        // The colour cache holds corner normals next to the colours, so the plain normal cache is
        // dropped instead of being kept beside it.
        m_cache.reset();
        if (!m_colourCache)
            m_colourCache = std::make_unique<SharedNormalCache>(*m_mesh);
        // Does nothing when the geometry, the colours and the default are unchanged. The mask
        // pointer is fetched after this call because an update replaces the mask.
        m_colourCache->UpdateWithColor(def);
        cached = m_colourCache->GetColorMask();
    }
    stream.BeginTriangles();
    IVVertexPNC v[3] = {};
    MStlTriangleCursorFetchingAhead cursor(m_mesh, !cached);
    while (const MStlTriangle* t = cursor.Take()) {
        if (!t->IsVisible())
            continue;
        for (int k = 0; k < 3; ++k) {
            SetPosition(v[k].position, *t->points[k]);
            // Starts with the alpha byte alone. The computing branch keeps the top byte of what it
            // is given and fills the lower three, while the cached branch masks off the stored top
            // byte and merges the rest.
            uint32_t colour = alpha;
            if (cached) {
                const MSharedNormalColor& c = cached->GetInfo(*t);
                SetNormal(v[k].normal, c.Corner(k));
                colour |= c.colour[k] & 0x00FFFFFFu;
            } else {
                SetNormal(v[k].normal, ComputeCornerNormalAndColor(*t->points[k], *t, def, colour));
            }
            SetColour(v[k], colour);
        }
        stream.AddTriangle(v[0], v[1], v[2]);
    }
    stream.End();
}

void IVVertexContainerSTLDataWireframe::Fill(IIVVertexStream<IVVertexP>& stream)
{
    MStlDataWireFrame* wireframe = m_mesh ? m_mesh->GetWireframe() : nullptr;
    if (!wireframe)
        return;
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    // Refresh and the linked contour points are used in standard storage only; any other state
    // goes through the compact runs.
    const bool standard = hybrid.GetState() == MStlStorageState::Standard;
    if (standard)
        wireframe->Refresh();
    IVVertexP a = {}, b = {};
    stream.BeginLines();
    for (const MStlSurfaceBorderContour* c = wireframe->GetFirst(); c; c = c->next) {
        if (standard) {
            const MStlContourPoint* r = c->GetFirst();
            // The segment count ends the loop, not a null link, since a ring has none. A closed
            // ring of 4 segments gives p0-p1, p1-p2, p2-p3 and p3-p0, the last one through the
            // link back to the start.
            for (int i = 0, n = c->GetSegmentCount(); r && i < n; ++i, r = r->next) {
                SetPosition(a.position, *r->point);
                SetPosition(b.position, *r->next->point);
                stream.AddLine(a, b);
            }
            continue;
        }
        ForEachCompactContourSegment(hybrid.GetCompact(), c, [&](const MStlCompactPoint& p, const MStlCompactPoint& q) {
            SetPosition(a.position, p);
            SetPosition(b.position, q);
            stream.AddLine(a, b);
        });
    }
    stream.End();
}

void IVVertexContainerSTLDataGraphs::Fill(IIVVertexStream<IVVertexP>& stream)
{
    if (!m_mesh)
        return;
    IVVertexP a = {}, b = {};
    stream.BeginLines();
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    // A state that is neither standard nor compact draws no edges, but the stream still gets its
    // begin and end.
    if (hybrid.GetState() == MStlStorageState::Standard) {
        auto line = [&](MStlGraphEdge* e) {
            SetPosition(a.position, *e->first);
            SetPosition(b.position, *e->second);
            stream.AddLine(a, b);
        };
        VisitStlGraphEdges(&m_mesh->GetSurfaceList(), line);
        VisitStlGraphEdges(m_mesh->GetCurveList(), line);
        VisitStlGraphEdges(m_mesh->GetGraphFeature(), line);
    } else if (hybrid.GetState() == MStlStorageState::Compact) {
        const MStlCompactHybrid& compact = hybrid.GetCompact();
        const uint32_t points = compact.GetPointCount(), edges = compact.GetEdgeCount();
        // A run reaching past the edge table is cut short: with 10 edges, a run from 8 of length 5
        // draws edges 8 and 9. An edge with a point index out of range is skipped alone.
        for (const MStlCompactGraphRange& run : compact.GetGraphRanges())
            for (uint32_t i = run.first; i < run.first + run.count && i < edges; ++i) {
                const MStlCompactEdge& e = compact.GetEdge(i);
                if (e.a >= points || e.b >= points)
                    continue;
                SetPosition(a.position, compact.GetPoint(e.a));
                SetPosition(b.position, compact.GetPoint(e.b));
                stream.AddLine(a, b);
            }
    }
    stream.End();
}
