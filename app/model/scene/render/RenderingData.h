#pragma once
// The vertex containers of a mesh kept between frames in its item's "RenderingData"
// property, rebuilt only when a mesh tracker they follow changed, and drawn with a small
// record of render options.
#include <cstdint>
#include <map>
#include <memory>

#include <boost/noncopyable.hpp>

#include "kernel/mesh/tracking/MChangeTracker.h"

class IVRender;
class MStlBase;
class MStlCompact;
template <class T> struct MMPoint3d;
struct IVVertexPN;
template <class V> class IIVVertexStream;
class MMTransformMatrix;
class IVVertexContainerSTLDataTriangles;
class IVVertexContainerSTLDataTrianglesColored;
class IVVertexContainerSTLDataTrianglesTextured;
class IVVertexContainerSTLDataWireframe;
class IVVertexContainerSTLDataGraphs;
class IVVertexContainerReducedTriangles;

namespace CorvanCore {

class IRenderingContext;
class PropertyCollection;

// Render options of one draw.
class StlMaterial {
public:
    enum : uint32_t {
        kSmooth = 1,
        kDisplayFlag = 2,
        kModulateTexture = 4,
        kFaces = 8,
        kEdges = 16,
    };
    StlMaterial() = default;
    virtual ~StlMaterial() = default;
    void SetRenderFlag(uint32_t bits, bool on) { flags = on ? flags | bits : flags & ~bits; }
    void SetBaseColor(const float rgba[4]);
    void SetEdgeColor(const float rgba[4]);

    uint32_t flags = 0;
    float baseColor[4]{-1, -1, -1, -1};
    float edgeColor[4]{-1, -1, -1, -1};
};

// The software back-end: it streams every draw and has no smooth normals.
bool IsSoftwareRenderer(const IVRender* renderer);

// A compact mesh's cloud: the vertices whose first triangle faces `toViewer` (mesh
// coordinates); above this many vertices every step-th facing vertex of n / this many.
inline constexpr uint32_t kCompactCloudPoints = 30000;
void AddCompactPoints(IIVVertexStream<IVVertexPN>& batch, const MStlCompact& compact, const MMPoint3d<double>& toViewer);

// Meshes of this many triangles and more keep static streams when the preference asks.
inline constexpr uint32_t kStaticStreamTriangles = 1000;

// Fast frames (while the camera moves) draw a clustered copy of a mesh with more triangles
// than a frame at the preferences' minimum frame rate affords: this many triangles a second
// (about what Mesa's software rasteriser draws on an ordinary desktop, with room for the
// rest of the frame), never fewer than the floor. The copy keeps about half the budget.
inline constexpr double kFastFrameTrianglesPerSecond = 3.0e6;
inline constexpr uint32_t kFastFrameTriangleFloor = 50000;
// The budget of one fast frame at that rate; 0 when fast frames are not on.
uint32_t FastFrameTriangleBudget();
// Whether the mesh's shaded drawing on the renderer takes the clustered copy now.
bool DrawsClusteredCopy(const IVRender* renderer, const MStlBase& mesh);

class StlRenderingData : private boost::noncopyable {
public:
    explicit StlRenderingData(MStlBase* mesh);
    ~StlRenderingData();

    MStlBase* GetMesh() const { return m_mesh; }
    // False once the mesh is gone (its trackers unbound the slots).
    bool IsBound() const { return m_triangles.IsRegistered(); }

    void DrawPlain(IRenderingContext* context, const StlMaterial& options);
    void DrawColored(IRenderingContext* context, const StlMaterial& options);
    void DrawTextured(IRenderingContext* context, const StlMaterial& options);
    void Draw(IRenderingContext* context, const StlMaterial& options, bool useTextures, bool useColours);
    void DrawColoredIfAny(IRenderingContext* context, const StlMaterial& options);
    void DrawWireframe(IRenderingContext* context, const float colour[4]);
    void DrawGraphs(IRenderingContext* context, const float colour[4]);
    // Vertices facing the viewer as a point cloud, built every call.
    void DrawPoints(IRenderingContext* context, const MMTransformMatrix& placement);

    // For tests and benchmarks: the containers as they stand, and how many were built.
    IVVertexContainerSTLDataTriangles* GetPlain() const { return m_plain.get(); }
    IVVertexContainerSTLDataTrianglesColored* GetColored() const { return m_colored.get(); }
    IVVertexContainerSTLDataTrianglesTextured* GetTextured() const { return m_textured.get(); }
    IVVertexContainerSTLDataWireframe* GetWireframe() const { return m_wireframe.get(); }
    IVVertexContainerReducedTriangles* GetReduced() const { return m_reduced.get(); }
    int GetBuildCount() const { return m_builds; }

private:
    bool TrianglesValid(bool withColours);
    void MarkTrianglesValid(bool withColours);
    void DropTriangleContainers();
    bool UseStaticStream(const IVRender* renderer) const;
    // In a fast frame, a mesh over the budget draws its clustered copy: true when it did.
    bool DrawReduced(IRenderingContext* context, const StlMaterial& options);
    template <class C>
    void DrawTriangles(IRenderingContext* context, const StlMaterial& options, std::unique_ptr<C>& container,
                       bool withColours, void (*prepare)(C&, const StlMaterial&));
    template <class C>
    void DrawLines(IRenderingContext* context, std::unique_ptr<C>& container, MCacheSlot& slot, const float colour[4]);

    MStlBase* m_mesh;
    MCacheSlot m_visibilities, m_triangles, m_colours, m_wireframeSlot, m_graphsSlot, m_reducedGeometry,
        m_reducedVisibilities;
    std::unique_ptr<IVVertexContainerSTLDataTriangles> m_plain;
    std::unique_ptr<IVVertexContainerSTLDataTrianglesColored> m_colored;
    std::unique_ptr<IVVertexContainerSTLDataTrianglesTextured> m_textured;
    std::unique_ptr<IVVertexContainerSTLDataWireframe> m_wireframe;
    std::unique_ptr<IVVertexContainerSTLDataGraphs> m_graphs;
    std::unique_ptr<IVVertexContainerReducedTriangles> m_reduced;
    int m_builds = 0;
};

// The collection's cache for the mesh; a cache of another mesh, or of a mesh that is gone,
// is replaced.
StlRenderingData* GetOrCreateRenderingData(PropertyCollection& collection, MStlBase* mesh);
// Deletes the cache with its containers.
void DiscardRenderingData(PropertyCollection& collection);

// One cache per component mesh of an assembly, for the sub-part that draws its instances.
class AssemblyComponentRenderingData : private boost::noncopyable {
public:
    StlRenderingData* GetRenderingData(MStlBase* componentMesh);
    // Drops the caches of meshes not in `meshes` and of meshes that are gone.
    template <class Meshes>
    void Refresh(const Meshes& meshes)
    {
        for (auto it = m_caches.begin(); it != m_caches.end();) {
            bool keep = it->second->IsBound();
            if (keep) {
                keep = false;
                for (MStlBase* m : meshes)
                    keep = keep || m == it->first;
            }
            it = keep ? std::next(it) : m_caches.erase(it);
        }
    }
    size_t GetCount() const { return m_caches.size(); }

private:
    std::map<MStlBase*, std::unique_ptr<StlRenderingData>> m_caches;
};

AssemblyComponentRenderingData* GetOrCreateAssemblyComponentRenderingData(PropertyCollection& collection);

} // namespace CorvanCore
