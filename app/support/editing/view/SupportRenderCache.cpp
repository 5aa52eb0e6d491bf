/*
 * Turns a support's surfaces into triangles and lines on vertex streams, and keeps the filled
 * streams per mesh between frames. The Fill functions open one group and pass surfaces or elements
 * to the Write helpers, which return how many primitives they wrote. A SupportRenderer calls them
 * when a stream it needs is missing: CheckStreams clears the streams after a tracker or back-end
 * change, and the draw method that follows refills its own. Renderers sit in a locked registry,
 * are made by GetSupportRenderer, and go when their mesh reports its destruction or a Drop
 * function is called.
 */
#include "support/editing/view/SupportRenderCache.h"

#include <cmath>
#include <map>
#include <mutex>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "render/mesh/SupportGraphLines.h"
#include "support/AngledTransformation.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportGraphs.h"
#include "support/SupportPlane.h"
#include "support/SupportStlSet.h"
#include "support/surface/SupportGusset.h"

namespace SupportGeneration {

namespace {

// The wall segments a marking flags; they are drawn in the darker colour.
constexpr uint8_t kFlaggedSpan = 0x08;

// The map owns the renderers, so erasing an entry destroys one and leaves pointers handed out by
// GetSupportRenderer dangling. The functions below take the lock before they touch the map.
struct RendererRegistry {
    std::recursive_mutex lock;
    std::map<MStlBase*, std::unique_ptr<SupportRenderer>> byMesh;
};

// Made once and never destroyed by a static destructor: the meshes the renderers watch
// may be gone by then. DropAllSupportRenderers empties it at shut-down.
RendererRegistry& Renderers()
{
    static RendererRegistry* registry = new RendererRegistry();
    return *registry;
}

IVVertexPN WallVertex(double x, double y, double z, const float normal[3])
{
    return IVVertexPN{{float(x), float(y), float(z)}, {normal[0], normal[1], normal[2]}};
}

// Which of a wall's spans are written: the solid ones, the flagged ones, or all of them.
enum class Spans { Solid, Flagged, Every };

// Example: marks of 0x0A contain 0x08, so the span belongs to a Flagged fill and is left out of a
// Solid one. Solid and Flagged together cover a wall exactly once.
bool SpanWanted(const ProfileSpan& span, Spans which)
{
    if (which == Spans::Every)
        return true;
    return ((span.Marks0() & kFlaggedSpan) != 0) == (which == Spans::Flagged);
}

// A gusset's wall leans back along its line as it goes down from its top: the shift of the
// line parameter at height z. False for a gusset of no slope or no length, which has no
// wall to draw.
bool GussetLean(const SupportGusset& gusset, double z, double& shift)
{
    // The shift is a fraction of the line, not a distance: with topHeight 10, tanAngle 0.5 and
    // length 20, height 4 gives (10 - 4) / (0.5 * 20) = 0.6, and the top itself gives 0. A zero
    // slope or length divides by zero, and the infinity or NaN that results is what the finite
    // test rejects.
    shift = (double(gusset.topHeight) - z) / (double(gusset.tanAngle) * double(gusset.length));
    return std::isfinite(shift);
}

// A wall's point at line parameter u and height z. Walls other than gussets lean with their
// angulation (their own, else their surface's), where the picker and the slicer place them.
void PlaneWallPoint(const SupportPlane& plane, const AngledTransformation* leaning, double u, double z, double& x,
                    double& y)
{
    // The direction is not normalised: u runs along dirX and dirY as they are stored, so startX 10
    // with dirX 4 and u 0.5 gives x = 12.
    x = plane.startX + plane.dirX * u;
    y = plane.startY + plane.dirY * u;
    if (leaning)
        AngulationApply(x, y, z, -1, *leaning, x, y);
}

// Shared by the cached fills and the selection highlight. A null gusset means an ordinary plane,
// which takes its angulation; with a gusset the lean is applied by shifting u instead, so the two
// are never combined.
uint64_t WriteWalls(IIVVertexStream<IVVertexPN>& stream, const SupportPlane& plane, Spans which,
                    const SupportGusset* gusset)
{
    // The wall stands in the vertical plane through the line: its normal is horizontal.
    const double length = std::hypot(double(plane.dirX), double(plane.dirY));
    float normal[3] = {0, 0, 0};
    // A direction of (3, 4) has length 5 and gives the normal (0.8, -0.6, 0). A line without
    // length keeps the zero normal, which avoids a division by zero.
    if (length > 0) {
        normal[0] = float(plane.dirY / length);
        normal[1] = float(-plane.dirX / length);
    }
    const AngledTransformation* leaning = gusset ? nullptr : GetAngledTransformation(plane);
    const auto corner = [&](double u, double z, IVVertexPN& out) {
        double shift = 0;
        if (gusset && !GussetLean(*gusset, z, shift))
            return false;
        double x, y;
        PlaneWallPoint(plane, leaning, u - shift, z, x, y);
        out = WallVertex(x, y, z, normal);
        return true;
    };
    uint64_t written = 0;
    for (const ProfileSpan* span : plane.profile.Spans()) {
        if (!SpanWanted(*span, which))
            continue;
        IVVertexPN a, b, c, d;
        // All four corners must be computable before anything is added, so a gusset without a
        // usable lean writes nothing and adds nothing to the count.
        if (!corner(span->x1, span->lower1, a) || !corner(span->x1, span->upper1, b) ||
            !corner(span->x2, span->lower2, c) || !corner(span->x2, span->upper2, d))
            continue;
        // The corners are a = lower start, b = upper start, c = lower end, d = upper end. Both
        // triangles share the edge between b and c and run the same way round; swapping corners in
        // just one of them would turn that half of the quad to face the other way.
        stream.AddTriangle(a, b, c);
        stream.AddTriangle(c, b, d);
        written += 2;
    }
    return written;
}

uint64_t WritePlaneWalls(IIVVertexStream<IVVertexPN>& stream, const SupportPlane& plane, bool flagged)
{
    return WriteWalls(stream, plane, flagged ? Spans::Flagged : Spans::Solid, nullptr);
}

uint64_t WriteGussetWalls(IIVVertexStream<IVVertexPN>& stream, const SupportGusset& gusset, bool flagged)
{
    return WriteWalls(stream, gusset, flagged ? Spans::Flagged : Spans::Solid, &gusset);
}

uint64_t WriteMeshTriangles(IIVVertexStream<IVVertexPN>& stream, MStlBase* mesh)
{
    if (!mesh)
        return 0;
    uint64_t written = 0;
    // Triangles with an absent corner point are passed over and not counted, so the result can be
    // smaller than the mesh's number of triangles.
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (!t->points[0] || !t->points[1] || !t->points[2])
            return;
        IVVertexPN v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = WallVertex(t->points[i]->x, t->points[i]->y, t->points[i]->z, t->normal);
        stream.AddTriangle(v[0], v[1], v[2]);
        ++written;
    });
    return written;
}

// CurrentOnly ignores shownOnly: the current surface is chosen even while it is not marked as
// shown. Without a current surface, CurrentOnly chooses nothing and OthersOnly treats all surfaces
// as others.
bool IsChosen(const MSupport& support, const MSupportSurface& surface, const SupportFill& fill)
{
    const bool current = &surface == support.currentSurface;
    if (fill.surfaces == SupportFill::CurrentOnly)
        return current;
    if (fill.surfaces == SupportFill::OthersOnly)
        return !current && (!fill.shownOnly || IsSurfaceShown(surface));
    return !fill.shownOnly || IsSurfaceShown(surface);
}

uint64_t WriteProjectedSurface(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface)
{
    constexpr float kNoNormal[3] = {0, 0, 0};
    uint64_t written = 0;
    // A gusset shows where each of its spans ends, from its foot to its top as it leans.
    for (const auto& gusset : surface.gussets)
        for (const ProfileSpan* span : gusset->profile.Spans()) {
            double low = 0, high = 0;
            // Foot and top of the same span end have different shifts, so the line between them
            // slants along the gusset instead of standing upright.
            if (!GussetLean(*gusset, span->lower2, low) || !GussetLean(*gusset, span->upper2, high))
                continue;
            const auto at = [&](double shift, double z) {
                return WallVertex(gusset->startX + gusset->dirX * (double(span->x2) - shift),
                                  gusset->startY + gusset->dirY * (double(span->x2) - shift), z, kNoNormal);
            };
            stream.AddLine(at(low, span->lower2), at(high, span->upper2));
            ++written;
        }
    // For this type the gussets above are the whole projection; its planes are not drawn here,
    // just as WriteSurface leaves out their walls.
    if (surface.supportType == 13)
        return written;
    for (const auto& plane : surface.planes) {
        const AngledTransformation* leaning = GetAngledTransformation(*plane);
        const auto at = [&](float u, float z) {
            double x, y;
            PlaneWallPoint(*plane, leaning, u, z, x, y);
            return WallVertex(x, y, z, kNoNormal);
        };
        for (const ProfileSpan* span : plane->profile.Spans()) {
            const uint8_t marks = span->Marks0(), more = span->Marks1();
            // Marks of 0 draw the foot line. Marks of 0x02 rule out the foot but not the top, so
            // the top line is drawn. Marks of 0x04 or 0x08 are in both masks, and then neither
            // line is drawn.
            if (!(marks & (0x02 | 0x04 | 0x08 | 0x20 | 0x80)) && !(more & 0x02)) {
                stream.AddLine(at(span->x1, span->lower1), at(span->x2, span->lower2));
                ++written;
            } else if (!(marks & (0x01 | 0x04 | 0x08 | 0x10 | 0x40)) && !(more & 0x01)) {
                stream.AddLine(at(span->x1, span->upper1), at(span->x2, span->upper2));
                ++written;
            }
            // Drawn whatever the marks say, so a span yields one or two lines. The vertical at x1
            // is not written by this span.
            stream.AddLine(at(span->x2, span->lower2), at(span->x2, span->upper2));
            ++written;
        }
    }
    return written;
}

uint64_t WriteSurfaceTriangles(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface)
{
    // The triangle references are only valid while the surface does not hold indices.
    uint64_t written = 0;
    // The size comparison tells whether the references can be followed. When it fails, nothing is
    // read through them and the surface adds no triangles of its own.
    if (surface.triangles.size() != surface.TriangleCount())
        return 0;
    for (const MStlTriangle* t : surface.triangles) {
        if (!t || !t->points[0] || !t->points[1] || !t->points[2])
            continue;
        IVVertexPN v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = WallVertex(t->points[i]->x, t->points[i]->y, t->points[i]->z, t->normal);
        stream.AddTriangle(v[0], v[1], v[2]);
        ++written;
    }
    return written;
}

uint64_t WriteSurface(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface, bool flagged)
{
    uint64_t written = 0;
    if (surface.supportType != 13)
        for (const auto& plane : surface.planes)
            written += WritePlaneWalls(stream, *plane, flagged);
    for (const auto& gusset : surface.gussets)
        written += WriteGussetWalls(stream, *gusset, flagged);
    // Marks belong to wall spans alone, so a flagged fill ends here. Without this return the
    // triangles and meshes would be drawn a second time in the flagged pass.
    if (flagged)
        return written;
    written += WriteSurfaceTriangles(stream, surface);
    for (const auto& item : surface.meshes.items)
        if (item)
            written += WriteMeshTriangles(stream, item->CurrentMesh());
    for (const SupportStlItem* extra : {surface.meshes.volumeItem.get(), surface.meshes.thicknessItem.get()})
        if (extra)
            written += WriteMeshTriangles(stream, extra->CurrentMesh());
    return written;
}

} // namespace

uint64_t FillProjectedSupport(IIVVertexStream<IVVertexPN>& stream, const MSupport& support, const SupportFill& fill)
{
    uint64_t written = 0;
    stream.BeginLines();
    for (size_t i = 0; i < support.SurfaceCount(); ++i)
        if (const MSupportSurface* surface = support.Surface(i); surface && IsChosen(support, *surface, fill))
            written += WriteProjectedSurface(stream, *surface);
    stream.End();
    return written;
}

uint64_t FillSurfaceTriangles(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface)
{
    stream.BeginTriangles();
    const uint64_t written = WriteSurfaceTriangles(stream, surface);
    stream.End();
    return written;
}

// Selected walls and gussets are written with Spans::Every, so solid and flagged segments both
// appear in the highlight. For type 16 just the thickness mesh and the gussets can contribute.
uint64_t FillSelectedElements(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface)
{
    uint64_t written = 0;
    stream.BeginTriangles();
    const uint8_t type = surface.supportType;
    const auto selectedMesh = [&](const SupportStlItem* item) {
        if (item && item->selected)
            written += WriteMeshTriangles(stream, item->CurrentMesh());
    };
    if (type == 13)
        selectedMesh(surface.meshes.volumeItem.get());
    if (type == 14 || type == 15)
        for (const auto& item : surface.meshes.items)
            selectedMesh(item.get());
    selectedMesh(surface.meshes.thicknessItem.get());
    if (type < 13 || type > 16)
        for (const auto& plane : surface.planes)
            if (plane->flags & PLANE_SELECTED)
                written += WriteWalls(stream, *plane, Spans::Every, nullptr);
    for (const auto& gusset : surface.gussets)
        if (gusset->flags & PLANE_SELECTED)
            written += WriteWalls(stream, *gusset, Spans::Every, gusset.get());
    stream.End();
    return written;
}

bool IsSurfaceShown(const MSupportSurface& surface)
{
    return surface.selected;
}

uint64_t FillSupportGeometry(IIVVertexStream<IVVertexPN>& stream, const MSupport& support, const SupportFill& fill)
{
    uint64_t written = 0;
    stream.BeginTriangles();
    for (size_t i = 0; i < support.SurfaceCount(); ++i)
        if (const MSupportSurface* surface = support.Surface(i); surface && IsChosen(support, *surface, fill))
            written += WriteSurface(stream, *surface, fill.flagged);
    stream.End();
    return written;
}

// Adapter through which the graph container reads a support. With a null support it reports no
// surfaces, no marks and no edges, which is its state between draws.
struct SupportRenderer::GraphSurfaces : ISupportGraphSurfaces {
    size_t GetSurfaceCount() const override { return support ? support->SurfaceCount() : 0; }
    bool IsSurfaceMarked(size_t surface) const override
    {
        const MSupportSurface* s = support ? support->Surface(surface) : nullptr;
        return s && IsSurfaceShown(*s);
    }
    void ForEachGraphEdge(size_t surface, const EdgeVisitor& visit) const override
    {
        if (const MSupportSurface* s = support ? support->Surface(surface) : nullptr)
            ForEachSurfaceGraphEdge(*s, [&](const MStlPoint& a, const MStlPoint& b) {
                // The coordinates are copied into local arrays, so the pointers given to the
                // visitor are good only during that call.
                const int32_t first[3] = {a.x, a.y, a.z}, second[3] = {b.x, b.y, b.z};
                visit(first, second);
            });
    }

    const MSupport* support = nullptr;
};

SupportRenderer::SupportRenderer(MStlBase* mesh)
{
    // The mesh must not be null, as its trackers are used below; GetSupportRenderer checks this
    // before it constructs. Two slots follow the geometry tracker so that the graphs can be
    // validated separately from the walls.
    Attach(mesh);
    Subscribe(STL_EVENT_DESTROYED);
    m_triangles.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"RenderDataSupports");
    m_visibilities.RegisterCacheSlot(&mesh->GetTracker(TrackVisibility), L"RenderDataVisibilities");
    m_graphSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"RenderDataSupportGraphs");
}

// Defined here because the unique_ptr members need the complete GraphSurfaces and graph container
// types, which the header only declares.
SupportRenderer::~SupportRenderer() = default;

void SupportRenderer::Notify(int event, void*)
{
    // This destroys the renderer the method is running on, so nothing may use a member after the
    // call.
    if (event == STL_EVENT_DESTROYED)
        DropSupportRenderer(GetMesh());
}

namespace {

// A back-end whose streams draw as they are written and keep nothing (the software one):
// the filling drew the frame's geometry, and the next frame writes it again.
bool KeepsNothing(std::unique_ptr<IIVVertexStream<IVVertexPN>>& stream)
{
    // On true the caller's pointer is null and must not be rendered. The missing stream makes the
    // next draw create and fill a new one.
    if (stream->HasData())
        return false;
    stream.reset();
    return true;
}

} // namespace

void SupportRenderer::CheckStreams(IVRender& renderer)
{
    // Both slots are asked, so that each tracker's change reaches them.
    const bool triangles = m_triangles.IsValid();
    const bool visibilities = m_visibilities.IsValid();
    if (m_madeFor != &renderer || !triangles || !visibilities) {
        // All streams go together, although a draw method refills just the one it needs. The slots
        // can be validated at once, because from here on a null stream is what marks geometry
        // still to be written.
        for (auto& stream : m_streams)
            stream.reset();
        m_graphs.reset();
        m_madeFor = &renderer;
        m_triangles.Validate();
        m_visibilities.Validate();
    }
}

void SupportRenderer::DrawCachedProjection(IVRender& renderer, const MSupport& support)
{
    CheckStreams(renderer);
    std::unique_ptr<IIVVertexStream<IVVertexPN>>& stream = m_streams[2];
    if (!stream) {
        stream.reset(CreateVertexStream<IVVertexPN>(&renderer, false, false));
        if (!stream)
            return;
        FillProjectedSupport(*stream, support, SupportFill{});
        // Counted before the back-end is asked whether it kept the data, so a back-end that keeps
        // nothing raises the count on every draw.
        ++m_fills;
        if (KeepsNothing(stream))
            return;
    }
    stream->Render();
}

void SupportRenderer::DrawGraphs(IVRender& renderer, const MSupport& support, bool shownOnly)
{
    CheckStreams(renderer);
    if (!m_graphSlot.IsValid())
        m_graphs.reset();
    if (!m_graphSurfaces)
        m_graphSurfaces = std::make_unique<GraphSurfaces>();
    // Must be set before the container is made or drawn, since the container reads the support
    // through this adapter. It is cleared after drawing so that no pointer to a support outlives
    // the call.
    m_graphSurfaces->support = &support;
    if (!m_graphs) {
        m_graphs = std::make_unique<IVVertexContainerSupportGraphs>(m_graphSurfaces.get());
        ++m_fills;
    }
    // Applied on each draw, because the kept container may last have been drawn with the other
    // choice.
    m_graphs->SetOnlyMarked(shownOnly);
    m_graphs->Draw(&renderer);
    m_graphSurfaces->support = nullptr;
    m_graphSlot.Validate();
}

void SupportRenderer::DrawCached(IVRender& renderer, const MSupport& support, bool flagged, bool edges,
                                 uint32_t edgeColour)
{
    CheckStreams(renderer);
    std::unique_ptr<IIVVertexStream<IVVertexPN>>& stream = m_streams[flagged ? 1 : 0];
    if (!stream) {
        stream.reset(CreateVertexStream<IVVertexPN>(&renderer, false, false));
        if (!stream)
            return;
        // The edge settings are needed before filling, since a back-end that draws while it is
        // written would otherwise miss them.
        stream->wire = edges;
        stream->wireColour = edgeColour;
        SupportFill fill;
        fill.flagged = flagged;
        FillSupportGeometry(*stream, support, fill);
        ++m_fills;
        if (KeepsNothing(stream))
            return;
    }
    // Set again for a stream kept from an earlier frame: edges or their colour may differ now, and
    // neither causes a refill.
    stream->wire = edges;
    stream->wireColour = edgeColour;
    stream->Render();
}

SupportRenderer* GetSupportRenderer(MStlBase* mesh, bool create)
{
    if (!mesh)
        return nullptr;
    RendererRegistry& registry = Renderers();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    auto it = registry.byMesh.find(mesh);
    if (it != registry.byMesh.end())
        return it->second.get();
    if (!create)
        return nullptr;
    // The renderer is constructed with the lock held, so two threads cannot make one for the same
    // mesh. The lock is released on return, and the pointer is good until the mesh's renderer is
    // dropped.
    return registry.byMesh.emplace(mesh, std::make_unique<SupportRenderer>(mesh)).first->second.get();
}

void DropSupportRenderer(MStlBase* mesh)
{
    RendererRegistry& registry = Renderers();
    // Declared outside the locked block, so the renderer's destructor runs after the lock is
    // released.
    std::unique_ptr<SupportRenderer> going;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        auto it = registry.byMesh.find(mesh);
        if (it == registry.byMesh.end())
            return;
        going = std::move(it->second);
        registry.byMesh.erase(it);
    }
}

void DropAllSupportRenderers()
{
    RendererRegistry& registry = Renderers();
    // The swap leaves the registry empty at once; the renderers are then destroyed without the
    // lock.
    std::map<MStlBase*, std::unique_ptr<SupportRenderer>> going;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        going.swap(registry.byMesh);
    }
}

size_t CountSupportRenderers()
{
    RendererRegistry& registry = Renderers();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.byMesh.size();
}

} // namespace SupportGeneration
