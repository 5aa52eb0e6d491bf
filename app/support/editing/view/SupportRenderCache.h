#pragma once
// The drawable geometry of the supports of each mesh: on first drawing a mesh that carries a
// support gets a renderer that keeps the support walls, the structure meshes and the surface
// triangles in static vertex streams. The streams are written again only when the mesh's
// triangles or visibility changed since, or the back-end changed; every change of the
// support model drops the renderer as a whole (the next frame makes a new one). The registry
// is emptied at shut-down, not by static destructors.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "render/VertexFormats.h"

class IVRender;
class IVVertexContainerSupportGraphs;
class MStlBase;
class MSupport;
class MSupportSurface;
template <class V> class IIVVertexStream;

namespace SupportGeneration {

// Which surfaces a fill writes, and whether the flagged wall segments (mark 0x08) or the
// solid ones.
struct SupportFill {
    enum Surfaces : int32_t {
        All = 0,
        CurrentOnly = 1,
        // Every surface but the current one; with `shownOnly`, those marked as shown.
        OthersOnly = 2,
    };
    Surfaces surfaces = All;
    bool shownOnly = false;
    bool flagged = false;
};

// Writes one group of triangles: per surface (in surface order) the wall quads of its
// support planes (none for type 13) and of its gussets (leaning as they stand), its own
// triangles (solid fills only) and its structure meshes (solid fills only). How many
// triangles were written.
uint64_t FillSupportGeometry(IIVVertexStream<IVVertexPN>& stream, const MSupport& support, const SupportFill& fill);
// One group of lines: the projected support of the surfaces the fill chooses (flagged or
// not alike), per wall segment its foot (or, where the segment's marks say the foot is not
// shown, its top) and the vertical at its end. How many lines.
uint64_t FillProjectedSupport(IIVVertexStream<IVVertexPN>& stream, const MSupport& support, const SupportFill& fill);
// One group of the surface's own triangles (none while it holds triangle indices).
uint64_t FillSurfaceTriangles(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface);
// One group of the triangles of the surface's selected elements: its selected structure
// meshes (the volume mesh only for type 13, the support mesh items only for types 14 and
// 15, the thickness mesh for all), its selected walls (none for types 13 to 16) and its
// selected gussets. How many triangles.
uint64_t FillSelectedElements(IIVVertexStream<IVVertexPN>& stream, const MSupportSurface& surface);
// A surface counts as shown while it is selected in the surface list.
bool IsSurfaceShown(const MSupportSurface& surface);

class SupportRenderer : public MStlCallback {
public:
    explicit SupportRenderer(MStlBase* mesh);
    ~SupportRenderer() override;

    // The mesh is going: its renderers go with it.
    void Notify(int event, void* data) override;

    // Draws the solid (or the flagged) geometry of every surface of the support, writing it
    // first when the mesh changed since the last writing or the back-end is another.
    void DrawCached(IVRender& renderer, const MSupport& support, bool flagged, bool edges, uint32_t edgeColour);
    // The projected support of every surface, kept like the walls.
    void DrawCachedProjection(IVRender& renderer, const MSupport& support);
    // The graphs of the surfaces' structure meshes as lines (with `shownOnly`, of the
    // surfaces shown), kept like the walls.
    void DrawGraphs(IVRender& renderer, const MSupport& support, bool shownOnly);
    // How often the streams were written: a frame that finds nothing changed writes none.
    uint32_t GetFillCount() const { return m_fills; }

private:
    MCacheSlot m_triangles;
    MCacheSlot m_visibilities;
    MCacheSlot m_graphSlot;
    // Should the cached streams be written again before drawing: the mesh or back-end changed.
    void CheckStreams(IVRender& renderer);

    // Solid walls, flagged walls, the projected support.
    std::unique_ptr<IIVVertexStream<IVVertexPN>> m_streams[3];
    // The support the graph lines read, set before each draw: never kept past a frame.
    struct GraphSurfaces;
    std::unique_ptr<GraphSurfaces> m_graphSurfaces;
    std::unique_ptr<IVVertexContainerSupportGraphs> m_graphs;
    IVRender* m_madeFor = nullptr;
    uint32_t m_fills = 0;
};

// The mesh's renderer; made when missing and `create` is set, else null.
SupportRenderer* GetSupportRenderer(MStlBase* mesh, bool create);
// The mesh's renderer goes (nothing when it has none).
void DropSupportRenderer(MStlBase* mesh);
// Every renderer goes: at shut-down and when the back-end is replaced.
void DropAllSupportRenderers();
size_t CountSupportRenderers();

} // namespace SupportGeneration
