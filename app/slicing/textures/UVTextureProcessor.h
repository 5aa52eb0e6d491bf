#pragma once
// Turns the textures of a mesh into geometry: a copy of the source mesh written into a
// target mesh in which every textured triangle is refined adaptively and its new points are
// pushed along the surface normal by the grey value its bitmap holds there. Untextured
// triangles are copied, split only along edges they share with textured ones so that the
// output stays closed. The output can be limited to a band of Z heights: a first pass
// records how far every source triangle's displaced refinement reaches in Z.
#include <array>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/mesh/textures/UVParameterization.h"
#include "kernel/meshops/MEdgesDispatcher.h"
#include "slicing/textures/MinMaxGrid.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlTexture;
class MStlSurfaceMap;
class MStlFansForWalk;
class MStlBaseCopyTriangleAttributes;
struct MStlTextureImage;

struct UVTextureEntry {
    MStlTexture* texture = nullptr;
    // Displacements in internal units of the darkest and of the brightest grey.
    int32_t low = 0;
    int32_t high = 0;
};

// Bitmap heights over (u, v): bilinear between pixel centres, tiled when the texture
// repeats, zero outside [0, 1] otherwise.
class UVHeightMap {
public:
    // Column-major: grid[x][y]. Every column as long as the first.
    void SetGrid(const std::vector<std::vector<double>>& grid);
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    double GetHeight(double u, double v) const { return HeightAtGrid(u * scaleU, v * scaleV); }
    // The lowest and highest height of the field over the rectangle [u0, u1] x [v0, v1].
    void GetRange(double u0, double v0, double u1, double v1, double& low, double& high) const;

    double scaleU = 1.0, scaleV = 1.0;
    bool wrap = false;

private:
    bool Outside(double x, double y) const;
    double HeightAtGrid(double x, double y) const;
    double Cell(int32_t i, int32_t j) const { return m_grid[size_t(i) * size_t(m_rows) + size_t(j)]; }

    int32_t m_columns = 0, m_rows = 0;
    std::vector<double> m_grid;
    // "Rows" of the pyramid are the bitmap columns.
    MinMaxGrid m_pyramid;
};

// The grey (R + G + B) / 768 of every pixel, mapped linearly so that the darkest pixel
// gets `low` and the brightest `high`; a bitmap of one grey only gives `low` everywhere.
std::vector<std::vector<double>> UVHeightGrid(const MStlTextureImage& image, int32_t low, int32_t high);

// Weights of p in the 3D triangle (p0, p1, p2), unclamped, for the orthogonal projection of
// p onto the triangle's plane; a flat triangle refers p to its nearest side.
void UVBarycentric3D(const double p0[3], const double p1[3], const double p2[3], const double p[3], double w[3]);

class UVTextureProcessor {
public:
    using View = HvnMesh::StlBase::Handle::StlConstHandle;

    struct Corner {
        double position[3];
        double uv[2];
        // Bit k: the corner lies on edge k (source corner k to k + 1) of its source triangle.
        uint8_t onEdges;
        uint8_t onBorderEdges;
        uint8_t borderVertex;
    };
    struct Item {
        MStlTriangle* source;
        uint8_t textured;
        uint8_t split[3]; // edge j runs from corner j to corner j + 1
        int32_t depth;
        Corner corner[3];
    };

    UVTextureProcessor(MStlBase* source, MStlBase* target);
    ~UVTextureProcessor();
    UVTextureProcessor(const UVTextureProcessor&) = delete;
    UVTextureProcessor& operator=(const UVTextureProcessor&) = delete;

    // Heights from the texture's bitmap, the region and (u, v) from its triangles; entries
    // added earlier win where textures overlap.
    void AddEntry(const UVTextureEntry& entry);

    // Writes into the emptied target every output triangle whose displaced Z extent meets
    // [low, high]. False, with nothing changed, when the target is missing or is the source,
    // when maxEdge is not positive or low > high; false with the target emptied when the
    // refinement would pass its caps.
    bool Process(double low, double high);
    // The Z-extent pass; run by the first Process. False when the caps were passed.
    bool Preprocess();

    MStlBase* GetSource() const { return m_source; }
    MStlBase* GetTarget() const { return m_target; }
    size_t GetEntryCount() const { return m_entries.size(); }
    const UVHeightMap& GetHeightMap(size_t i) const { return *m_entries[i].heights; }
    bool IsPreprocessed() const { return m_preprocessed; }
    // The last pass stopped because the user cancelled it (the pass failed, target emptied).
    bool WasCancelled() const { return m_cancelled; }
    std::pair<double, double> GetZRange(const MStlTriangle& t) const { return m_zRange.GetInfo(t); }

    double maxEdge = DBL_MAX;
    double minEdge = 100.0;
    int32_t maxDepth = 10000;
    double tolerance = DBL_MAX;
    // Leaves only counted, not written.
    bool countOnly = false;
    int64_t count = 0;
    // Work items waiting for one source triangle, and leaves of one pass, past which the pass
    // fails instead of exhausting memory.
    size_t maxQueue = size_t(1) << 22;
    int64_t maxLeaves = int64_t(1) << 27;

private:
    struct Entry {
        std::shared_ptr<StlUVParameterization> parameterisation;
        std::unique_ptr<UVHeightMap> heights;
    };
    struct VertexNormals {
        const MStlTriangle* triangle = nullptr;
        double normal[3][3];
    };
    // What one thread's refinement keeps: its queue, recent vertex normals, uncounted leaves.
    using Leaf9 = std::array<int32_t, 9>;
    struct Worker {
        std::deque<Item> queue;
        VertexNormals normals[8];
        int64_t leaves = 0;
        int64_t counted = 0;
        // The output corners of the leaves, in emission order.
        std::vector<Leaf9>* sink = nullptr;
    };

    void MarkBorders();
    bool Refine(MStlTriangle* t, Worker& w);
    void Seed(MStlTriangle* t, Item& item) const;
    bool Decide(const Item& item, int j) const;
    double SegmentRange(const double p[3], const double q[3], const MStlTriangle* t) const;
    void Displaced(const Item& item, int k, double out[3], Worker& w) const;
    void Displace(const double p[3], const MStlTriangle* t, double out[3], Worker& w) const;
    const VertexNormals& NormalsOf(const MStlTriangle* t, int r, Worker& w) const;
    void Leaf(const Item& item, Worker& w);
    void CountLeaves(Worker& w);
    void Emit(const Item& item, const double d[3][3], Worker& w) const;
    void AddToTarget(MStlTriangle* source, const Leaf9& v);
    void Fail(Worker& w);
    void CheckCancel();
    template <class F>
    void ForEdgeTriangles(const MStlTriangle* t, int k, F&& f) const;

    MStlBase* m_source;
    MStlBase* m_target;
    View m_view;
    std::vector<Entry> m_entries;
    MDataMask<MStlTriangle, int32_t> m_regionOf;
    MDataMask<MStlTriangle, std::pair<double, double>> m_zRange;
    HvnMesh::Generic::StlEdgesFlags m_borderEdge;
    HvnMesh::Generic::StlVertexFlags m_borderVertex;
    std::unique_ptr<MStlFansForWalk> m_fans;
    std::unique_ptr<MStlSurfaceMap> m_surfaces;
    std::unique_ptr<MStlBaseCopyTriangleAttributes> m_attributes;

    bool m_preprocessed = false;
    bool m_rangePass = false;
    std::atomic<bool> m_failed{false};
    bool m_cancelled = false;
    std::atomic<int64_t> m_leaves{0};
    double m_window[2] = {0, 0};
};

// What a caller fills in; it owns the processor built from it.
struct UVTextureJob {
    UVTextureJob(MStlBase* source, MStlBase* target);
    ~UVTextureJob();

    std::unique_ptr<UVTextureProcessor> processor;
    MStlBase* target;
    MStlBase* source;
    std::vector<UVTextureEntry> entries;
    // Internal units; a tenth of a millimetre by default.
    int32_t resolution;
};

// A new processor for the job (the old one goes first): one entry per job entry, edges
// longer than the resolution split where the heights under them vary by more than it. A
// resolution below one unit counts as one.
void BuildUVTextureProcessor(UVTextureJob& job);
