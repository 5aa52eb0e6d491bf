#pragma once
// The support structure of one part: its support surfaces, the parameter set new surfaces
// copy, the selection parameters, the platform height and a cached box. Attached to the
// part's mesh through the attachment registry, it follows the mesh through its events: it
// dies with the mesh or when the mesh is cleared, is copied with it, moves, scales and
// transforms with it, and holds triangle indices while the mesh is not in standard storage.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include "kernel/mesh/tracking/MStlDependency.h"
#include "machines/support/SupportParameters.h"
#include "support/MSupportSurface.h"

class M2DSlice;
class MStlBase;
class MSupport;
class ObstacleCache;
class ObstacleSet;
struct MStlTriangle;
struct SupportObstacles;

// The low four bits of each part triangle's attribute byte 1.
enum SupportFlags : uint8_t {
    SUPPORT_FLAG_UP = 1, // the normal's z is positive
    SUPPORT_FLAG_DOWN = 2, // otherwise
    SUPPORT_FLAG_SURFACE = 0x08 // the triangle belongs to a support surface (low bits 2)
};

// The attachment of supports to meshes: one entry per attached support, found by mesh in
// the order of attachment. An entry owns its support. One process-wide recursive lock
// guards the registry.
template <>
class MStlDependency<MSupport> : public MStlCallback {
public:
    MSupport* support = nullptr;
    IStlDependency* dependencyPart = nullptr;

    ~MStlDependency() override;
    // MeshDestroyed: every support of the mesh goes.
    void Notify(int event, void* data) override;

    // The mesh's first entry with a support; else the empty entry (support null).
    static MStlDependency* Get(MStlBase* mesh);
    // A new entry for the mesh behind its existing ones, holding `support`, or a new empty
    // support attached to the mesh when null.
    static MStlDependency* Create(MSupport* support, MStlBase* mesh);
    // Deletes the mesh's entries and their supports; with a support given only its entry.
    static void Remove(MStlBase* mesh, MSupport* support);
    // Every entry of every mesh, in the order they were made.
    static void RemoveAll();
    static size_t CountFor(MStlBase* mesh);
    static std::recursive_mutex& Lock();

private:
    MStlDependency() = default;
    uint64_t m_sequence = 0;
};
using SupportAttachment = MStlDependency<MSupport>;

class MSupport : public MStlCallback, public IStlDependency {
public:
    static constexpr int32_t kDefaultPlatformHeight = 10000;

    explicit MSupport(MStlBase* mesh);
    ~MSupport() override;
    MSupport(const MSupport&) = delete;
    MSupport& operator=(const MSupport&) = delete;

    void Notify(int event, void* data) override { OnMeshEvent(event, data); }
    void OnMeshEvent(int event, void* data);
    void AttachToMesh(MStlBase* mesh);

    // ---- surfaces ----
    MSupportSurface* NewSurface(int32_t type);
    // A surface of the marked down-facing triangles, behind the current one, the only
    // selected surface afterwards; every triangle is unmarked.
    MSupportSurface* InsertSurface();
    void DeleteSurface(MSupportSurface* surface);
    void MergeSurfaces(MSupportSurface* target, const std::vector<MSupportSurface*>& others, bool clearMarks);
    MSupportSurface* FindSurfaceOfTriangle(const MStlTriangle* t) const;
    void TagSurfaceTriangles();
    void SortSurfacesByIndex();
    void CopyFrom(const MSupport& source);

    // ---- queries ----
    void ExtendBox(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax, int32_t& zmax);
    void ExtendBoxByVolumeMeshes(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax,
                                 int32_t& zmax) const;
    void ExtendBoxBySupportMeshes(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax,
                                  int32_t& zmax) const;
    // The cross-section at z appended to the slices, surface after surface: into `first`
    // the pieces of the planes, then of the gussets, then the open mesh items; into `second`
    // the closed items, the volume and the thickness item. Either may be null. Planes
    // without material at z add no block. Reads the structure and fills none of its
    // caches; each mesh item keeps only its own slicer for the next layer. Readers of
    // finished slices may run beside it; two cuts of one support may not.
    void SliceAt(int32_t z, M2DSlice* first, M2DSlice* second) const;
    bool ComputeHasWallSupport() const;
    bool ComputeHasVolumeSupport() const;
    // The support flags of every triangle of the mesh; the number of triangles.
    uint32_t FlagPartTriangles();
    // The flags FlagPartTriangles gives a triangle, on a surface or not, leaving it as it is.
    static uint8_t PartTriangleFlags(const MStlTriangle& t, bool onSurface);

    // ---- obstacles ----
    enum ObstacleKind { OBSTACLES_PART = 0, OBSTACLES_OFFSET = 1, OBSTACLES_CAP = 2 };
    // Builds the cache of the kind (the offset part at `offsetDistance`, the cap at
    // `capHeight`) when it is empty; nothing while the surfaces hold triangle indices.
    void EnsureObstacleCache(int kind);
    // The cache of the kind as it is now (null when there is none).
    const ObstacleCache* GetObstacleCache(int kind) const;
    void AddOffsetObstacles(int32_t distance, ObstacleSet& set);
    void AddCapObstacles(int32_t height, ObstacleSet& set);
    void ClearObstacleCaches();
    // Only the part's triangle records, which name the surfaces' triangles.
    void ClearPartObstacleCache();
    // Cuts every plane of the set with every triangle (of the part's cache and of the set)
    // whose box meets the plane's: triangles of the plane's own surface when `own`, other
    // triangles when `other`.
    void Sweep(ObstacleSet& set, bool own, bool other);
    // The same by merging every record along x, as a check of Sweep.
    void SweepByMerge(ObstacleSet& set, bool own, bool other);

    // What a build heeds beyond the part: the other parts on the platform, whose triangles
    // the walls stand on and stop at as at the part's own, and whether to stop half-way
    // (only for a caller that takes the whole build back then). The caller keeps it alive
    // for the length of its build and sets none again after.
    struct BuildSurroundings {
        std::vector<const ObstacleCache*> neighbours;
        std::function<bool()> stop;
    };
    void SetBuildSurroundings(const BuildSurroundings* surroundings) { m_surroundings = surroundings; }
    void AddNeighbourObstacles(ObstacleSet& set) const;
    bool BuildStopped() const { return m_surroundings && m_surroundings->stop && m_surroundings->stop(); }

    // ---- the whole support ----
    void SetPlatformHeight(int32_t height);
    // Process-wide: every live support hears it; supports with walls are refinished.
    static void SetPerforationsShown(bool on);
    void InvertSupportMeshNormals();
    void TrianglesToIndices();
    void IndicesToTriangles();
    // The structure of every surface rebuilt from its triangles (counted for callers that
    // follow it): the plane surfaces by groups, then the volume and the mesh surfaces.
    void Rebuild(bool interactive);
    // Every surface's profiles finished again from the segments it has.
    void RefinishSurfaces();
    // Every surface of a type below 13 rebuilt on its own.
    void RebuildPlaneSurfaces();
    // The plane surfaces rebuilt together per distinct vertical wall offset, in ascending
    // order, so that each group's planes meet the same obstacles.
    void RebuildPlaneSurfacesByGroup(bool dropLowReinforcements);
    void RebuildVolumeSurfaces();
    void RebuildStlSurfaces(bool pumpMessages);
    uint32_t GetRebuildCount() const { return m_rebuilds; }
    uint32_t GetRefinishCount() const { return m_refinishes; }

    const std::vector<std::unique_ptr<MSupportSurface>>& Surfaces() const { return m_surfaces; }
    size_t SurfaceCount() const { return m_surfaces.size(); }
    MSupportSurface* Surface(size_t i) const { return m_surfaces[i].get(); }

    bool fromFile = false;
    bool perforationsShown = false;
    uint8_t supportType = 0;
    SupportBuildParameters buildParameters;
    SupportSelectionParameters selectionParameters;
    int32_t platformHeight = kDefaultPlatformHeight;
    MStlBase* mesh = nullptr;
    bool boxDirty = true;
    SupportBox box;
    std::unique_ptr<MStlBase> offsetMesh;
    int32_t offsetDistance = 0;
    std::unique_ptr<MStlBase> capMesh;
    int32_t capHeight = 0;
    int32_t trianglesAsIndices = 0;
    MSupportSurface* currentSurface = nullptr;
    bool hasWallSupport = true;
    bool hasVolumeSupport = true;

private:
    // A new surface set up from this support's parameters, not yet in the list.
    std::unique_ptr<MSupportSurface> MakeSurface(int32_t type);
    void SetUpSurface(MSupportSurface& s);
    void Renumber();
    void Moved();

    std::vector<std::unique_ptr<MSupportSurface>> m_surfaces;
    std::unique_ptr<SupportObstacles> m_obstacles;
    const BuildSurroundings* m_surroundings = nullptr;
    uint64_t SurfaceSignature() const;
    // The cross-section of the part `height` above its lowest point, as up-facing triangles.
    std::unique_ptr<MStlBase> BuildCapMesh(int32_t height);
    uint32_t m_rebuilds = 0;
    uint32_t m_refinishes = 0;
};

// Every support attached to the mesh, in attachment order.
std::vector<MSupport*> SupportsOf(MStlBase* mesh);

// Removes every support of the mesh and attaches a new empty one of the type.
MSupport* CreateSupportOfType(MStlBase* mesh, uint8_t type);

// A support read from a file in index form, attached to the mesh (in standard storage) with
// its indices turned into triangles when `resolve`; gussets forget border points of borders
// that had to be traced again. The support then belongs to its attachment.
MSupport* AttachReadSupport(MSupport* support, MStlBase* mesh, bool resolve = true);
