#pragma once
// The storage states of a mesh: standard (linked points and triangles, editable), compact
// (flat arrays with shared vertices) and on disk (temporary files), the conversions between
// them and the whole-mesh edits allowed outside the standard state.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/mesh/tracking/MStlStorageState.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
class MStlSurface;
class MStlGraph;
class MStlOnDiskStore;
class IProgressDelegate;

class MStlSurfaceBorderContour;

struct MStlCompactContourRange {
    uint32_t start; // position in the contour indices
    uint32_t count;
};

struct MStlCompactRange {
    MStlSurface* item;
    uint32_t first;
    uint32_t count;
};

struct MStlCompactGraphRange {
    MStlGraph* item;
    uint32_t first; // index of its first compact edge
    uint32_t count;
};

// The compact storage of one mesh: remembers the triangle range of every surface and keeps
// the mesh's parked masks sized to its elements.
class MStlCompactHybrid : public MStlCompact {
public:
    explicit MStlCompactHybrid(MStlBase* mesh);
    ~MStlCompactHybrid() override;

    void Clear() override;
    void BeginSurface(MStlSurface* s) override;
    void BeginGraph(MStlGraph* g) override;
    // Counted into the graph begun last (the graph feature's first graph when none was).
    uint32_t AddEdge(uint32_t a, uint32_t b) override;
    uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c) override;
    uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c, float nx, float ny, float nz) override;
    void AddTriangles(const uint32_t* abc, uint32_t n) override;
    std::wstring GetName() const override;
    void SetName(const std::wstring& name) override;
    void OnGeometryChanged() override;

    // "Compressing STL": the caller has cleared this compact and switched its lookup on.
    void CompressFromMesh(MStlBase& mesh, boost::shared_ptr<IProgressDelegate> progress = {});
    // "Upgrading STL": the mesh holds no points and no triangles.
    void UpgradeToMesh(MStlBase& mesh, boost::shared_ptr<IProgressDelegate> progress = {});
    void InvertTriangles();
    // Edges without a neighbour (GetNeighbourAcrossEdge null); the fans are built for it
    // and dropped again when they did not exist.
    uint32_t CountBorderEdges();
    void UpdateMeshBox();
    void DropRanges();
    // The surface's triangle count, its range made current; 0 without one.
    uint32_t SelectSurface(MStlSurface* s);
    uint32_t GetCurrentFirst() const { return m_current ? m_current->first : 0; }
    const std::vector<MStlCompactRange>& GetSurfaceRanges() const { return m_ranges; }
    // The graph's edge count, its range made current; 0 without one.
    uint32_t SelectGraph(MStlGraph* g);
    uint32_t GetCurrentGraphFirst() const
    {
        return m_currentGraph < m_graphRanges.size() ? m_graphRanges[m_currentGraph].first : 0;
    }
    const std::vector<MStlCompactGraphRange>& GetGraphRanges() const { return m_graphRanges; }

    // Registers the contour; the point indices added next belong to it.
    void StartContour(const MStlSurfaceBorderContour* c);
    void AddContourIndex(int32_t index);
    // The contour's recorded range, null when it has none.
    const MStlCompactContourRange* FindContour(const MStlSurfaceBorderContour* c) const;
    int32_t GetContourIndex(uint32_t position) const { return m_contourIndices[position]; }
    size_t GetContourRangeCount() const { return m_contourRanges.size(); }
    // The open-border (bad-edge) contours of the compact geometry: each becomes a new contour
    // of the mesh's border of bad edges, its points recorded here in border-edge direction.
    void ComputeBorderContours(boost::shared_ptr<IProgressDelegate> progress = {});

private:
    void CountIntoCurrent();
    // The carried contours (bad edges, wireframe) of the standard mesh are recorded by point
    // number and emptied.
    void MoveContoursIn(MStlBase& m);
    // Recorded contours that the carried borders still hold get their points back.
    void MoveContoursOut(MStlBase& m, const std::vector<MStlPoint*>& pointOf);
    // The recorded graph edges back into their graphs; an edge whose ends became one
    // point is dropped.
    void UpgradeEdges(MStlBase& m, const std::vector<MStlPoint*>& pointOf);

    MStlBase* m_mesh;
    std::vector<MStlCompactRange> m_ranges;
    std::unordered_map<MStlSurface*, size_t> m_rangeOf;
    MStlCompactRange* m_current = nullptr;
    size_t m_currentIndex = SIZE_MAX;
    MBlockArray<int32_t, 1024> m_contourIndices;
    std::vector<MStlCompactContourRange> m_contourRanges;
    std::unordered_map<const MStlSurfaceBorderContour*, size_t> m_contourRangeOf;
    size_t m_currentContour = SIZE_MAX;
    std::vector<MStlCompactGraphRange> m_graphRanges;
    std::unordered_map<MStlGraph*, size_t> m_graphRangeOf;
    size_t m_currentGraph = SIZE_MAX;
};

class MStlHybrid : public MStlCallback {
public:
    explicit MStlHybrid(MStlBase* mesh);
    ~MStlHybrid() override;

    void Notify(int event, void* data) override;

    MStlStorageState GetState() const { return m_state; }
    // A failing conversion leaves the old state and throws.
    void SetStorageState(MStlStorageState state, boost::shared_ptr<IProgressDelegate> progress = {});
    // 0, 1, 2; anything else does nothing.
    void SetStorageState(int state, boost::shared_ptr<IProgressDelegate> progress = {});
    void WatchEdits(bool on);

    MStlCompactHybrid& GetCompact() { return *m_compact; }
    // An import straight into the store: opened for writing (vertices not shared), and
    // closed with the store describing the mesh.
    void BeginStoreImport();
    void EndStoreImport();
    MStlOnDiskStore& GetStore() { return *m_store; }

    // Storage-independent accessors for the mesh readers and writers.
    uint32_t GetPointCount();
    uint32_t GetTriangleCount();
    uint32_t GetSurfaceRecordCount();

    // For the mesh readers outside the standard state (nothing in standard storage). On disk
    // the store is open for writing between ResetForLoading and CloseFiles of the store.
    void ResetForLoading(bool verticesShared);
    void ResetStoredBoundingBox();
    void AddPoint(int32_t x, int32_t y, int32_t z);
    void BeginSurface(MStlSurface* s);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Compact: merges coinciding points when not shared; on disk: the store's flag only.
    bool EnsureVerticesShared();
    // In compact storage: the points shared, so that per-point fans and corner normals see
    // every triangle at a point; nothing in the other states.
    void PrepareCompact();
    // Colours by triangle index in the (parked) colour mask "MainTriangleList".
    void BeginColorValues();
    void SetTriangleColor(uint32_t value, uint32_t index);
    bool HasColorValues();
    // The mesh has a wireframe (standard: brought up to date first when asked to refresh;
    // otherwise only one with contours counts).
    bool HasWireframe(bool refresh);
    // For the mesh writers outside the standard state (on disk the store is opened for
    // reading by the caller): point i; the triangle count of a surface, made current; and
    // triangle i of the current surface as point indices. False / 0 in standard storage.
    bool GetPoint(uint32_t i, int32_t& x, int32_t& y, int32_t& z);
    uint32_t GetSurfaceTriangleCount(MStlSurface* s);
    bool GetSurfaceTriangle(uint32_t i, uint32_t& a, uint32_t& b, uint32_t& c);
    // Graph records likewise: the edge count of a graph, made current, and its edge i.
    uint32_t GetGraphEdgeCount(MStlGraph* g);
    bool GetGraphEdge(uint32_t i, uint32_t& a, uint32_t& b);
    // For the mesh readers: a graph record, then its edges by point index.
    void BeginGraph(MStlGraph* g);
    void AddEdge(uint32_t a, uint32_t b);
    // Outside the standard state: every point, and every triangle's nine corner coordinates,
    // of the representation that holds them (on disk with the transformation to world).
    void VisitPoints(const std::function<void(int32_t, int32_t, int32_t)>& f);
    void VisitTriangles(const std::function<void(const int32_t c[9])>& f);

    // On disk: the transformation to world accumulated by whole-mesh edits (rows of the
    // 3x3 part, then the translation), applied when the points are read back.
    bool HasTransformation() const;
    const double* GetTransformation() const { return m_toWorld; }

private:
    void ConvertToCompact();
    void ConvertToOnDisk();
    void ConvertToStandard();
    void FreeStandardData(bool keepBadEdges = false);
    // keepBadEdges: the carried contours (bad edges, wireframe) stay, emptied, for the compact
    // to restore.
    void ReleaseStandardGeometry(bool keepBadEdges = false);
    void ResetTransformation();
    void ApplyTransformation(int32_t& x, int32_t& y, int32_t& z) const;
    void KeepMarks(const std::function<void(std::function<void(uint8_t)>)>& walk);
    void KeepCompactMarks();
    void Send(int event, MStlStorageState from, MStlStorageState to);
    void WriteStoreFromStandard();
    void WriteStoreFromCompact();
    void LoadStandardFromStore();
    void LoadCompactFromStore();
    // Hands every carried contour its stored point indices (a border is emptied when
    // the store misses one).
    void LoadContours(const std::function<void(MStlSurfaceBorderContour*, const std::vector<int32_t>&)>& put);

    MStlBase* m_mesh;
    // The compact goes before the store, as it was made first.
    std::unique_ptr<MStlOnDiskStore> m_store;
    std::unique_ptr<MStlCompactHybrid> m_compact;
    MStlStorageState m_state = MStlStorageState::Standard;
    double m_toWorld[12];
    // The triangles' marking bytes while outside the standard state (empty when none is set).
    std::vector<uint8_t> m_marks;
    bool m_loadDropped = false;
    // The delegate of the running conversion; empty outside SetStorageState.
    boost::shared_ptr<IProgressDelegate> m_progress;
};

struct MStlStorageStateScope {
    MStlStorageStateScope(MStlBase* mesh, MStlStorageState state);
    // An unknown number converts nothing; the state found is still restored.
    MStlStorageStateScope(MStlBase* mesh, int state);
    ~MStlStorageStateScope();
    MStlStorageStateScope(const MStlStorageStateScope&) = delete;
    MStlStorageStateScope& operator=(const MStlStorageStateScope&) = delete;

    MStlStorageState previousState = MStlStorageState::Standard;
    MStlStorageState requestedState = MStlStorageState::Standard;
    MStlBase* mesh = nullptr;
    bool active = false;
};

void EnterStlStorageState(MStlBase* mesh, MStlStorageState state, MStlStorageStateScope& scope);
void EnterStlStorageState(MStlBase* mesh, int state, MStlStorageStateScope& scope);
void RestoreStlStorageState(MStlStorageStateScope& scope);
