#pragma once
// The triangle mesh of one part: points with integer coordinates in internal units,
// triangles in the live lists of its surfaces, per-element masks, observers and
// dependencies. A mesh is edited by one thread at a time.
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>
#include "common/Locking.h"
#include "common/memory/SizeMappedAllocator.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/containers/MSpinLock.h"
#include "kernel/mesh/tracking/MStlStorageState.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "stdbase/MDataMask.h"

class MMTransform;
class MStlBaseMasks;
class MStlBaseProperties;
class MStlBaseTagBox;
class MStlDependencyList;
class MStlElementStores;
class MStlGraphFeature;
class MStlHybrid;
class MStlIndexing;
class MStlNeighbourCache;
class MStlTriangleColors;
class MStlNamedMaskList;
class MStlTextureFactory;
class MStlBasePosition;
class IStlMarkTriangles;
class MStlDataWireFrame;
class MStlMarkedTrianglesInfo;
class MStlMarkTrianglesDefault;
class MStlTrianglesInView;
class MMTransformMatrix;
class MFile;
class IncrementalProgress;
struct StlImportPlacement;
struct StlReadReport;
struct StlHeaderAttributes;

struct MStlDisplayAttributes {
    uint32_t material0 = 0xFF808080u;
    uint32_t colour = 0xFFC0C0C0u;
    uint32_t material2 = 0xFF808080u;
    uint32_t material3 = 0xFF000000u;
    float materialValue = 20.0f;
    bool hasColour = false;
};

class MStlBase : public MDataMaskIndex, public MRegisteredObject<MRegisteredID<MStlBase>, MStlBase> {
public:
    MStlBase();
    MStlBase(const MStlBase&) = delete;
    MStlBase& operator=(const MStlBase&) = delete;
    virtual ~MStlBase();

    virtual void SetName(const wchar_t* name) { m_name = name ? name : L""; }
    virtual const wchar_t* GetName() const { return m_name.c_str(); }
    virtual MStlBase* CreateEmpty() const { return new MStlBase(); }
    virtual void Clear(bool releaseStorage);

    virtual MStlPoint* AddPoint(const double xyz[3], bool forceNew = false);
    virtual MStlPoint* AddPoint(const int32_t xyz[3], bool forceNew = false);
    virtual MStlPoint* AddPoint(const MStlPoint* p, bool forceNew = false);
    virtual MStlPoint* AddPoint(int32_t x, int32_t y, int32_t z, bool forceNew = false);
    // AddPoint without event 17; `inserted` tells whether the point is new.
    MStlPoint* InsertPoint(int32_t x, int32_t y, int32_t z, bool forceNew, bool& inserted);
    // AddPoint (no duplicate asked for) at each position in turn: the same points, slots and
    // list, and events 17 in the same order, only all after the last point is in. The
    // searches of the point list, which only read it, are shared out through `share`.
    void AddPoints(const std::array<int32_t, 3>* at, size_t n, MStlPoint** out, const MStlShareParts& share);
    virtual MStlPoint* FindPoint(int32_t x, int32_t y, int32_t z);
    virtual MStlPoint* MovePoint(MStlPoint* p, int32_t x, int32_t y, int32_t z, bool resort, bool merge = false);

    virtual MStlTriangle* AddTriangle(const int32_t a[3], const int32_t b[3], const int32_t c[3],
                                      MStlSurface* surface = nullptr);
    virtual MStlTriangle* AddTriangle(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                      int32_t x2, int32_t y2, int32_t z2, MStlSurface* surface = nullptr);
    virtual MStlTriangle* AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface = nullptr);
    // Triangle k on corners[k] (three distinct points) appended to *lists[k], a list of
    // this mesh, for k < n; each is put in out[k]. The mesh ends as NewTriangle, the corners,
    // CalculateNormal and Append for each in turn leave it: the same slots in the same order,
    // lists, fans in triangle order, mask entries at their defaults, trackers. Each normal is
    // normals[k] when given (it must be the one CalculateNormal gives), else worked out from
    // the corners. fill(begin, end) then finishes the triangles begin to end - 1, a block at
    // a time while their slots are fresh in the cache. The slots are taken, and each mask
    // reset, in one sweep each. With someone told of added triangles, each in turn is added
    // (and heard of) and then filled instead.
    void AppendTriangles(size_t n, MStlTriangleList* const* lists, const std::array<MStlPoint*, 3>* corners,
                         const std::array<float, 3>* normals, MStlTriangle** out,
                         const std::function<void(size_t begin, size_t end)>& fill);
    virtual void RemoveTriangle(MStlTriangle* t);
    // The same as RemoveTriangle on each in turn (the same lists, fans, fan sizes and order
    // of freed slots); each triangle at most once. Unless someone observes removals, the
    // fans of a large batch are thinned on all cores.
    void RemoveTriangles(const std::vector<MStlTriangle*>& triangles);
    // RemoveTriangle on each in turn, on this thread. Meant for a batch whose triangles and
    // corners other threads have lately read: the lines each removal writes are asked for,
    // for writing, some triangles ahead, so that their transfers overlap.
    void RemoveTrianglesInTurn(MStlTriangle* const* triangles, size_t n);

    virtual void OnGeometryChanged(bool) {}
    virtual void Update(uint32_t flags);
    virtual void UpdateAll(bool value);
    virtual void RecalculateNormals(bool);
    // Every triangle's normal from its corners, on all cores for a large part; returns how
    // many came out zero (triangles without area).
    uint32_t CalculateAllNormals();
    // The same, a large part's triangles shared out by `runner` instead.
    uint32_t CalculateAllNormals(const PartsRunner& runner);
    virtual void UpdateProperties(bool full, bool);
    virtual void OnUpdateData(bool) {}
    virtual void OnUpdateTopology(bool) {}

    virtual void RotateAroundAxis(const double axisPoint[3], const double axisDirection[3], float degrees);
    virtual void Rotate(float ax, float ay, float az, const int32_t centre[3]);
    virtual void RotateKeepNormals(float ax, float ay, float az, const int32_t centre[3]);
    virtual void Translate(int32_t dx, int32_t dy, int32_t dz);
    virtual void Scale(float sx, float sy, float sz, const int32_t centre[3]);
    virtual void MirrorPlane(double nx, double ny, double nz, double d);
    virtual void MirrorAxis(int axis, int32_t coordinate);
    virtual void Transform(const MMTransformMatrix& m);
    // m: the rotation by rows (nine doubles), then the translation (three).
    virtual void TransformByMatrix(const double m[12]);
    virtual void Transform(const MMTransform& t);
    virtual void TransformInverseRigid(const double m[12]);

    // ---- whole-mesh edits ----
    // The source cloned into this cleared mesh (features, attributes, colours; event 8).
    void CopyFrom(const MStlBase& source);
    // A new mesh with this one's history and geometry.
    virtual MStlBase* Clone() const;
    virtual void MoveTo(MStlBase* target);
    // Clears the outdated caches (DropOutdatedCaches), deletes the points nothing uses (the
    // keep label counts unless `force`) and brings the box up to date.
    // A point list long enough to be walked in stretches is walked on `runner`'s threads
    // when one is given, on OpenMP's otherwise; the same goes for MergeCoincidentPoints.
    void RemoveUnusedPointsAndUpdate(bool force, const PartsRunner* runner = nullptr);
    // Clears the border, wireframe and bad-edge caches that are out of date; their contour
    // records let go of the points they held.
    void DropOutdatedCaches();
    // Whether, with the outdated caches dropped, RemoveUnusedPointsAndUpdate(force) would
    // delete no point and MergeCoincidentPoints would change nothing: one walk of the point
    // list that only reads, so operands can be asked side by side on threads while nothing
    // edits them.
    bool PointsAreTidy(bool force) const;
    // Deletes the point when nothing uses it: no triangle, no contour record, no graph edge
    // and no keep label. True when it was deleted. Found through the point index while there
    // is one, so an operator may delete points one by one in a large mesh.
    bool RemovePointIfUnused(MStlPoint* p);
    // Whether a point has users: triangles, contour records, graph edges, or (unless
    // `ignoreLabel`) the keep label.
    bool IsPointUsed(const MStlPoint& p, bool ignoreLabel) const;
    // Whether p may follow `previous` (null at the head) in a tidy point list: used, ranked
    // first among equals, and not where `previous` lies.
    bool IsTidyAfter(const MStlPoint* previous, const MStlPoint& p, bool force) const;
    void MarkDuplicatePoints();
    void MergeCoincidentPoints(const PartsRunner* runner = nullptr);
    // Triangles on the same three points: 0 leave them, 1 keep the first of each group and
    // remove the others, 2 remove the whole group; other values count as 0.
    void RemoveDoubleTriangles(int sameOrientation, int oppositeOrientation);
    bool RemoveZeroAreaTriangles(bool remove);
    void InvertNormals();
    // The same, with the normals and the box worked out on `runner`'s threads: for a caller
    // whose own team works on the mesh next.
    void InvertNormals(const PartsRunner& runner);
    void InvertMarked();
    void InvertShell(MStlTriangle* seed);
    void ClearScratch();
    MStlTriangle* FindTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    virtual MStlBase* ExtractMarked(bool remove);
    // Through the mesh's marking, every triangle.
    virtual void MarkAllTriangles();
    virtual void UnmarkAllTriangles();
    virtual void AppendMesh(MStlBase* other, MStlSurface* target);
    virtual void SplitEdge(MStlPoint* p, MStlPoint* a, MStlPoint* b);
    void ColourByAngle(double degrees);
    // The first place in the header's first 80 bytes (and inside `length`) where the whole
    // text stands; null when none.
    static const char* FindInHeader(const char* text, const char* header, size_t length);
    // `header` is zero-terminated within `length` bytes; nothing outside it is read.
    virtual void ReadHeaderAttributes(const char* header, size_t length);
    // The one rule by which a read header sets the material, the colour flag and the
    // support and solid flags.
    void ApplyHeaderAttributes(const StlHeaderAttributes& h);
    // Writes at buffer + position (never past `capacity`) and advances position; the result
    // is the length of the last text written.
    virtual int WriteHeaderAttributes(char* buffer, size_t& position, bool withColour, size_t capacity = 80);
    // Binary STL through the raw-triangle pipeline. `report`, when given, receives what the
    // read found (kernel/formats/MStlFiles.h).
    int ReadStl(MFile& file, int sameOrientation, int oppositeOrientation, StlImportPlacement* placement = nullptr,
                IncrementalProgress* progress = nullptr, StlReadReport* report = nullptr);
    int ReadAsciiStl(MFile& file, int sameOrientation, int oppositeOrientation, IncrementalProgress* progress = nullptr,
                     StlReadReport* report = nullptr);
    int WriteAsciiStl(MFile& file, IncrementalProgress* progress = nullptr);
    // Thread entries: the arguments packed in one record so that a read can be the body
    // of a worker thread; the shared progress is released when the read is done.
    struct ReadStlArguments {
        MStlBase* mesh = nullptr;
        MFile* file = nullptr;
        int sameOrientation = 0;
        int oppositeOrientation = 0;
        StlImportPlacement* placement = nullptr;
        std::shared_ptr<IncrementalProgress> progress;
        int result = 0;
    };
    static void ReadStlEntry(ReadStlArguments* arguments);
    static void ReadAsciiStlEntry(ReadStlArguments* arguments);
    bool WriteBinaryStl(MFile& file, bool withColour);
    bool WriteStlFile(double unitsPerFileUnit, const wchar_t* fileName);

    virtual void ResortPoints(bool);
    // For code that wrote point coordinates in place: every point's state byte cleared, the
    // point order and index rebuilt, normals, the box and the geometry trackers refreshed.
    // Points that now coincide stay apart.
    void PointsMoved();
    virtual void ReplacePoint(MStlPoint* oldPoint, MStlPoint* replacement);
    // ReplacePoint for an editor that changes several parts of the mesh at once, with the
    // same result: the calling thread owns both points and their triangles (nothing else
    // reads or changes them meanwhile), and what other threads share (other points' fans
    // and flags, the triangle lists and store, the fan allocator, the change trackers,
    // contour references) changes while `shared` is held, and only then. Observers are told
    // from the calling thread; parallel editors keep them off their workers with an
    // MStlNotificationQueue.
    void ReplacePointSharing(MStlPoint* oldPoint, MStlPoint* replacement, MSpinLock& shared);

    // Corner k of the triangle becomes `newPoint`; a triangle that already has it as a
    // corner is removed instead (false).
    bool ReplaceCorner(MStlPoint* oldPoint, MStlPoint* newPoint, MStlTriangle* t);

    double GetBoundingBoxMinX();
    double GetBoundingBoxMaxX();
    double GetBoundingBoxMinY();
    double GetBoundingBoxMaxY();
    double GetBoundingBoxMinZ();
    double GetBoundingBoxMaxZ();

    MStlSurface* GetDefaultSurface();
    void SetDisplayAttributes(const MStlDisplayAttributes& a);
    const MStlDisplayAttributes& GetDisplayAttributes() const { return m_displayAttributes; }
    void SetHasColour(bool v) { m_displayAttributes.hasColour = v; }
    void SetKeepFans(bool keep);
    // Every fan with room to spare is cut to its exact size.
    void ShrinkFans();
    bool GetKeepFans() const { return m_keepFans; }
    void PreallocateTriangles(uint32_t n);
    // Memory optimisation: slots follow list order, trailing free chunks go back, indices
    // are compacted.
    void Defragment();

    uint32_t GetRemovalMode() const { return m_removalMode; }
    void SetRemovalMode(uint32_t mode, MStlTriangleList* removed)
    {
        m_removalMode = mode;
        m_removedTriangles = removed;
    }

    uint32_t CountTriangles() const { return m_surfaceList->CountTriangles(); }
    int32_t CountPoints() const { return m_points.Container().GetCount(); }
    MStlPointContainer& GetPointContainer() { return m_points.Container(); }
    MStlBasePoints& GetPoints() { return m_points; }
    MStlSurfaceList& GetSurfaceList() { return *m_surfaceList; }
    MStlFeature* GetCurveList() const { return m_curveList.get(); }
    MStlGraphFeature* GetGraphFeature() const { return m_graphFeature.get(); }
    // The tag box, created on the first call; null from GetTagBox until then.
    MStlBaseTagBox* EnsureTagBox();
    MStlBaseTagBox* GetTagBox() const { return m_tagBox.get(); }
    MStlTriangleColors& GetTriangleColors() { return *m_triangleColors; }
    MStlNamedMaskList& GetNamedMaskList() { return *m_namedMasks; }
    // The mesh's own marking, in the triangles' mark bytes.
    IStlMarkTriangles& GetMarking();
    MChangeTracker& GetColourTracker();
    bool HasColours();
    MStlNeighbourCache& GetNeighbourCache() { return *m_neighbourCache; }
    MStlTrianglesInView& GetTrianglesInView() { return *m_trianglesInView; }
    MStlContourPointStore& GetContourPoints() { return *m_contourPoints; }
    // Recalculates every surface's border (all when `force`, else those not valid), except
    // `keep`, whose records a caller is standing on.
    void UpdateSurfaceBorders(bool force, const MStlSurfaceBorder* keep = nullptr);
    // The border of bad edges, recalculated first when asked to refresh and not valid.
    MStlSurfaceBorderBadEdges& GetSurfaceBorder(bool refresh);
    // The wireframe, null until EnsureWireframe made it.
    MStlDataWireFrame* GetWireframe() const { return m_wireframe.get(); }
    MStlDataWireFrame& EnsureWireframe();
    // The marked triangles of the mesh's own marking and their border.
    MStlMarkedTrianglesInfo& GetMarkedTrianglesInfo() { return *m_markedBorder; }
    // Empties the wireframe's and every marked border's contours (their records use points
    // and live in this mesh's store).
    void ReleaseTracedContours();
    // The marked-triangle caches over this mesh, the mesh's own and those of other markings:
    // a clear frees their contour records, so it empties them first.
    void AddMarkedTrianglesInfo(MStlMarkedTrianglesInfo* info);
    void RemoveMarkedTrianglesInfo(MStlMarkedTrianglesInfo* info);
    MStlTriangleList* GetRemovedTriangles() const { return m_removedTriangles; }
    // Every triangle of the feature tree, surface by surface; f may not remove triangles.
    template <class F>
    void ForEachTriangle(F&& f)
    {
        m_surfaceList->VisitSurfaces([&f](MStlSurface* s) {
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
                f(t);
        });
    }
    MStlCallbackTable* GetCallbackTable() const { return m_callbacks.get(); }
    MStlBaseMasks& GetMasks() { return *m_masks; }
    // The mesh's textures: created on first request; null from Find until then.
    MStlTextureFactory& GetTextureFactory();
    MStlTextureFactory* FindTextureFactory() const { return m_textureFactory.get(); }
    // Deletes the factory with every texture; the mesh has none afterwards.
    void DeleteTextureFactory();
    // Placement of the part: world transformation, preferred and user positions.
    MStlBasePosition& GetPosition() { return *m_position; }
    const MStlBasePosition& GetPosition() const { return *m_position; }
    MStlElementStores& GetElementStores() { return *m_elementStores; }
    MStlDependencyList& GetDependencies() { return *m_dependencies; }
    MStlBaseProperties& GetProperties() { return *m_properties; }
    MStlIndexing& GetIndexing() { return *m_indexing; }
    MStlHybrid& GetHybrid() { return *m_hybrid; }
    MHistory& GetHistory() { return m_history; }
    MStlStorageState GetStorageState() const;
    MChangeTracker& GetTracker(MStlChangeKind kind) { return m_trackers[kind]; }
    MCacheSlot& GetSurfaceBordersSlot() { return m_surfaceBordersSlot; }
    SizeMappedAllocator<StdBase::LocalLocking>& GetAllocator() { return m_allocator; }

    // Fan maintenance (the growth and shrink rules of the point fans). Fans below
    // LARGE_FAN entries keep their order on removal and grow and shrink by six; larger ones
    // grow and shrink by an eighth and remove in constant time, the last entry taking the
    // removed one's place, so that a point used by very many triangles stays cheap to edit.
    static constexpr uint32_t LARGE_FAN = 1024;
    void AddToFan(MStlPoint* p, MStlTriangle* t);
    void RemoveFromFan(MStlPoint* p, MStlTriangle* t);
    // Room for at least n triangles in the point's fan.
    void ReserveFan(MStlPoint* p, uint32_t n);
    // One block for the fans of many new points; it lives until no point can use it any
    // more (fans dropped, points emptied). A fan that grows out of it moves to the allocator.
    MStlTriangle** AllocateFanBlock(size_t n);
    // A fan array back to the allocator (nothing for one inside a fan block).
    void ReleaseFan(MStlTriangle** fan);

    // Sends an event to the mesh's and the global observers.
    void Notify(int event, void* data) { NotifyStlCallbacks(event, m_callbacks.get(), data); }
    bool HasObservers(int event) const { return !HasNoStlCallbacks(event, m_callbacks.get()); }

private:
    void ReallocateFan(MStlPoint* p, uint32_t capacity);
    // Removal from a fan of at least LARGE_FAN entries through the position table: the
    // last entry takes the removed one's place. False when t is not in the fan.
    bool RemoveFromLargeFan(MStlPoint* p, MStlTriangle* t);
    void FreeFanBlocks();
    // Clear(true) may drop every element with its chunk, without unlinking one by one.
    bool CanDropElementsWholesale() const;
    void DropElementsWholesale();
    void RebuildFans();
    // Applies f to every point, moving it to the truncated double result (NaN refused).
    template <class F>
    void MovePoints(F f, bool perPointEvent, bool keepsOrder = false);
    void RotatePoints(float ax, float ay, float az, const int32_t centre[3]);
    void InvertAll();

    // Takes the mesh's number among all meshes first and gives it back last but one.
    struct MaskIndexSlot {
        explicit MaskIndexSlot(MStlBase* mesh);
        ~MaskIndexSlot();
        MaskIndexSlot(const MaskIndexSlot&) = delete;
        MaskIndexSlot& operator=(const MaskIndexSlot&) = delete;
        MStlBase* mesh;
    };

    // Members go in the reverse of their order here. The plain values outlive every part
    // (parts keep cache slots on the trackers and fans in the allocator); the parts are
    // made in the constructor's body, each seeing only those made before it, and go in an
    // order where none outlives what it uses: the dependency list last, the mesh's number
    // just before it, the observer table after everything that observes.
    SizeMappedAllocator<StdBase::LocalLocking> m_allocator;
    struct FanBlock {
        MStlTriangle** data;
        size_t size;
    };
    std::vector<FanBlock> m_fanBlocks;
    // Fans too large for the allocator's pools, which only a walk over the points frees.
    uint32_t m_heapFans = 0;
    // Where each triangle sits in the fans of points used by very many triangles.
    struct LargeFanPositions;
    std::unique_ptr<LargeFanPositions> m_largeFans;
    MStlDisplayAttributes m_displayAttributes;
    MStlBasePoints m_points;
    MStlTriangleList* m_removedTriangles = nullptr; // the caller's, see SetRemovalMode
    MHistory m_history;
    uint32_t m_removalMode = 0;
    MChangeTracker m_trackers[TrackKindCount];
    MCacheSlot m_surfaceBordersSlot;
    bool m_keepFans = true;
    std::wstring m_name;

    std::unique_ptr<MStlDependencyList> m_dependencies;
    MaskIndexSlot m_maskIndexSlot;
    std::unique_ptr<MStlCallbackTable> m_callbacks;
    std::unique_ptr<MStlBasePosition> m_position;
    std::unique_ptr<MStlBaseMasks> m_masks;
    std::unique_ptr<MStlBaseProperties> m_properties;
    std::unique_ptr<MStlElementStores> m_elementStores;
    std::unique_ptr<MStlContourPointStore> m_contourPoints;
    std::unique_ptr<MStlSurfaceList> m_surfaceList;
    std::unique_ptr<MStlFeature> m_curveList;
    std::unique_ptr<MStlGraphFeature> m_graphFeature;
    std::unique_ptr<MStlTriangleColors> m_triangleColors;
    std::unique_ptr<MStlNamedMaskList> m_namedMasks;
    std::unique_ptr<MStlMarkTrianglesDefault> m_marking;
    std::mutex m_markedInfosLock;
    std::vector<MStlMarkedTrianglesInfo*> m_markedInfos;
    std::unique_ptr<MStlMarkedTrianglesInfo> m_markedBorder;
    std::unique_ptr<MStlNeighbourCache> m_neighbourCache;
    std::unique_ptr<MStlTrianglesInView> m_trianglesInView;
    std::unique_ptr<MStlIndexing> m_indexing;
    std::unique_ptr<MStlHybrid> m_hybrid;
    // Made on demand; the destructor drops them first, while the mesh is whole.
    std::unique_ptr<MStlTextureFactory> m_textureFactory;
    std::unique_ptr<MStlBaseTagBox> m_tagBox;
    std::unique_ptr<MStlDataWireFrame> m_wireframe;
};

// After an operation added, removed or split triangles across surfaces: every surface's
// caches learn of the change and each surface border is computed again (a surface's border
// also depends on its neighbours' triangles, which its own tracker does not see).
void RefreshSurfaceFeatures(MStlBase& mesh);
