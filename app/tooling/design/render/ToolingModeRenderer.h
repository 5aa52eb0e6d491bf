#pragma once
// What the 3D view draws after the scene while the tooling module is active: in the
// parting-plane steps the parting surfaces of the tooled part's field with their borders
// and the current surface's range, in the draft step the part's draft colouring and edges.
// Each surface's triangles stay in a vertex stream of their own until the surface changes,
// and the draft step's colouring and edges in one each until what they show changes, so a
// frame without changes only replays the streams.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "render/VertexFormats.h"
#include "render/mesh/VertexContainerSet.h"

class M2dField;
class MtlPartingSurface;
class MToolingDraft;
class MToolingGlobal;
class MStlBase;
struct MStlTriangle;

namespace CorvanCore {
class DataSet;
class IRenderingContext;
class Part;
} // namespace CorvanCore

namespace ToolingDesign {

class PartingLinePicks;

// The tooling colours, packed as the renderer takes them (red in the low byte).
struct ToolingColours {
    uint32_t planeActive = 0, planeNormal = 0, lineActive = 0, lineNormal = 0, lineSelected = 0,
             draftSelectable = 0;
    // The "Tooling" colour chapter of the preferences (its defaults without them).
    static ToolingColours FromPreferences();
};

inline constexpr uint32_t kSplitChordColour = 0x00FF00FF; // RGB(255, 0, 255)
inline constexpr uint32_t kPickedBorderColour = 0x000000FF; // RGB(255, 0, 0)
inline constexpr uint32_t kDraftedWallColour = 0x00FFFF00; // RGB(0, 255, 255)

// A wall that leans from the pull by the draft angle (degrees), as the draft leaves it:
// within a twentieth of a degree, and half a percent of the angle for walls whose points
// lie on chords of a curve. Never a level triangle, nor any for an angle of 0.
bool IsDraftedWall(const MStlTriangle& t, double degrees);

// What one pass reads of the program around it; gathered by the frame layer, set by hand in
// tests.
struct ToolingScene {
    int32_t stage = 6;
    // The parting-planes page's field; null without a page or while it is detached.
    M2dField* field = nullptr;
    // The document's quotation data hold the geometry back (their step is not 6).
    bool quotationHolds = false;
    // The page's switches.
    int32_t surfaceDisplay = 1, borderDisplay = 1;
    bool showRange = false, showRangeExtra = false, splitMode = false;
    // The parting-line mode's candidates, which the range's markers show while the range is
    // shown; none, no markers. Their full form while that mode is on top or the page shows
    // them always, else the range's ends alone; the range's own points red in it unless
    // split mode or the automatic projection window is on.
    PartingLinePicks* rangePicks = nullptr;
    bool rangeMarkersFull = false, rangeInRed = true;
    // The frame's companion windows.
    bool pickingHeight = false;
    // The projection-angle window is shown: the direction's indicator over the picture.
    bool showDirection = false;
    // The automatic projection window's check of its split points, while it is shown.
    std::function<void()> validateProjection;
    // The draft step.
    CorvanCore::Part* part = nullptr;
    MToolingGlobal* tooling = nullptr;
    MToolingDraft* draft = nullptr;
    // The part's material is see-through: surfaces are drawn transparent, edges not at all.
    bool transparent = false;
    uint32_t materialColour = 0x00BFBFBF;
};

class ToolingModeRenderer {
public:
    static constexpr int32_t kDraftStage = 8, kCavitiesStage = 4;

    ToolingModeRenderer();
    ~ToolingModeRenderer();
    ToolingModeRenderer(const ToolingModeRenderer&) = delete;
    ToolingModeRenderer& operator=(const ToolingModeRenderer&) = delete;

    // The live renderer, null outside the tooling module.
    static ToolingModeRenderer* Current();
    // Every cached surface is rebuilt at its next drawing: for whoever changes or re-reads
    // the tooling data (an edit, an undo) without the surfaces' own values showing it.
    static void NoteToolingDataChanged();
    // The count of those changes.
    static uint64_t ToolingDataGeneration();

    void Draw(CorvanCore::IRenderingContext* context, const ToolingScene& scene, const ToolingColours& colours);
    // The cached streams and their surfaces forgotten (the view dropped every render cache).
    void Discard();

    // One stream of position-and-normal vertices per parting surface.
    class VertexContainer : public IVVertexContainerSet<MtlPartingSurface*, IVVertexPN> {
    public:
        void Fill(IIVVertexStream<IVVertexPN>& stream, MtlPartingSurface* surface) override;
        uint32_t lineColour = 0;
    };
    // The surface's triangles into the builder: its lower side's (else its upper side's)
    // records in the half-field's triangles, then the side's own triangles, flat normals.
    static void FillSurfaceContainer(IIVVertexStream<IVVertexPN>& builder, const MtlPartingSurface& surface);
    // How often a surface's stream was filled since the renderer was made.
    uint64_t SurfaceFills() const { return m_fills; }
    // How often a surface was drawn.
    uint64_t SurfaceDraws() const { return m_draws; }
    // How often the draft step's edges were gathered from the mesh.
    uint64_t DraftEdgeBuilds() const { return m_edgeBuilds; }
    // How often the draft step's colouring was.
    uint64_t DraftColouringBuilds() const { return m_colouringBuilds; }

private:
    // What tells a surface's cached stream from the surface as it stands now.
    struct Signature {
        const void* lower = nullptr;
        const void* triangles = nullptr;
        size_t triangleCount = 0, recordCount = 0;
        int32_t applied = 0;
        double plane[4] = {0, 0, 0, 0};
        uint64_t generation = 0;
        bool operator==(const Signature&) const = default;
    };
    static Signature SignatureOf(const MtlPartingSurface& surface);

    void DrawPartingGeometry(CorvanCore::IRenderingContext* context, const ToolingScene& scene,
                             const ToolingColours& colours);
    // The range's markers in the view the context draws for.
    void DrawRangeMarkers(CorvanCore::IRenderingContext* context, const ToolingScene& scene,
                          MtlPartingSurface& current);
    void DrawSurface(IVRender* renderer, MtlPartingSurface* surface, uint32_t colour, bool transparent);
    void ForgetGoneSurfaces(M2dField* field);
    void DrawDraftColouring(IVRender* renderer, const ToolingScene& scene, const ToolingColours& colours);
    void DrawTriangleEdges(IVRender* renderer, const ToolingScene& scene);
    // The drafted walls of the chosen cavity parts, over their own drawing.
    void DrawDraftedWalls(CorvanCore::IRenderingContext* context, const ToolingScene& scene);

    // A drawing of the draft step kept in one stream while its key (what it was drawn from
    // and with) stays and none of the trackers its slots follow tells a change.
    template <class Key, class V> struct KeptDrawing {
        Key key;
        MCacheSlotSet slots;
        std::unique_ptr<IIVVertexStream<V>> stream;
        bool Current(const Key& now);
        // Forgets the drawing; the slots follow `trackers` (null ones left out) from now.
        void Renew(const Key& now, std::initializer_list<MChangeTracker*> trackers);
    };
    // The edges: of one mesh on one back-end, with or without the marked triangles.
    struct EdgesKey {
        const IVRender* renderer = nullptr;
        const MStlBase* mesh = nullptr;
        const void* marking = nullptr;
        bool skipMarked = false;
        bool operator==(const EdgesKey&) const = default;
    };
    // The colouring: besides the mesh, its marks and the fixer's overlay (each with its
    // tracker), the draft's settings and the colours it was drawn in.
    struct ColouringKey {
        const IVRender* renderer = nullptr;
        const MStlBase* mesh = nullptr;
        const void* marking = nullptr;
        const void* fixer = nullptr;
        const MToolingDraft* draft = nullptr;
        uint64_t draftGeneration = 0, toolingGeneration = 0;
        bool selectable = false, undercuts = false;
        uint32_t materialColour = 0, selectableColour = 0;
        bool operator==(const ColouringKey&) const = default;
    };

    std::unique_ptr<VertexContainer> m_surfaces;
    KeptDrawing<EdgesKey, IVVertexP> m_edges;
    KeptDrawing<ColouringKey, IVVertexPNC> m_colouring;
    uint64_t m_edgeBuilds = 0, m_colouringBuilds = 0;
    std::map<MtlPartingSurface*, Signature> m_signatures;
    M2dField* m_field = nullptr;
    uint64_t m_fills = 0, m_draws = 0;
};

// Frame layer: the live renderer draws the tooling module's geometry; the renderer is
// made at the first pass in the tooling module and dropped at the first outside it.
void DrawToolingLayer(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
ToolingScene GatherToolingScene();
// The page's overlay of the range's markers over the picture while its range is not shown
// in 3D (drawn by the renderer then), in the same forms.
void DrawRangeOverlay(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
// The layer after the coordinate systems, the range overlay before the mouse mode's, and
// the renderer's streams dropped with the view's render caches. Once at start-up.
void InstallToolingRenderer();

} // namespace ToolingDesign
