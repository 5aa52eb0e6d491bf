#pragma once
// A triangle mesh in flat block arrays: four 32-bit words per point and per triangle,
// shared vertices, append-only; the whole mesh can be translated, scaled, transformed and
// cleared. Records never move while the compact lives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "stdbase/MBlockArray.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/fastsig.h"

class MMTransform;
class MStlSurface;
class MStlGraph;
class IProgressDelegate;

struct MStlCompactPoint {
    int32_t x, y, z;
    // The record's own position; during a conversion the other representation's element.
    uint32_t index;
};

struct MStlCompactTriangle {
    uint32_t corners[3];
    // Bytes 0-2: unit normal x, y, z times 127 as int8; byte 3: edge flags of the border walk.
    uint32_t normal;

    int8_t NormalByte(int k) const { return int8_t(uint8_t(normal >> (8 * k))); }
    uint8_t EdgeFlags() const { return uint8_t(normal >> 24); }
    void SetEdgeFlags(uint8_t f) { normal = (normal & 0x00FFFFFFu) | (uint32_t(f) << 24); }
};

struct MStlCompactEdge {
    uint32_t a, b;
};

// The packed normal: each component of the unit normal times 127, truncated toward zero.
uint32_t PackCompactNormal(float nx, float ny, float nz);
// Packed normal of (b - a) x (c - a) computed in float; 0 for a degenerate triangle.
uint32_t PackCompactNormal(const MStlCompactPoint& a, const MStlCompactPoint& b, const MStlCompactPoint& c);

class MStlCompact {
public:
    static constexpr size_t BLOCK = 8192;
    template <class T>
    using Array = MBlockArray<T, BLOCK>;
    using PointSignal = fastsig::signal<void(MStlCompact&, unsigned int)>;
    using DestroySignal = fastsig::signal<void(MStlCompact&)>;

    MStlCompact();
    MStlCompact(const MStlCompact&) = delete;
    MStlCompact& operator=(const MStlCompact&) = delete;
    virtual ~MStlCompact();

    virtual void Clear();
    virtual void BeginSurface(MStlSurface*) {}
    virtual void BeginGraph(MStlGraph*) {}
    virtual uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    virtual uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c, float nx, float ny, float nz);
    // n triangles by point indices (three each, all inside the point range), normals
    // computed: as n calls of AddTriangle (a, b, c), the listeners told after the last.
    virtual void AddTriangles(const uint32_t* abc, uint32_t n);
    virtual uint32_t AddEdge(uint32_t a, uint32_t b);
    virtual std::wstring GetName() const { return m_name; }
    virtual void SetName(const std::wstring& name) { m_name = name; }
    virtual void OnGeometryChanged() {}

    // Appends a record with the given fourth word; no lookup.
    MStlCompactPoint& AppendCompactPoint(int32_t x, int32_t y, int32_t z, uint32_t w);
    // Finds the coinciding record while the lookup is on, else appends (and the vertices
    // are no longer known to be shared).
    MStlCompactPoint& AddCompactPoint(int32_t x, int32_t y, int32_t z);

    void SetPointLookup(bool on);
    bool HasPointLookup() const { return !m_lookup.empty(); }
    // Merges coinciding points; afterwards the records are in (z, x, y) order.
    void ShareVertices(boost::shared_ptr<IProgressDelegate> progress = {});
    void SetTriangleBytes(bool on);
    void SetValence(bool on);
    void SetFans(bool on);
    bool HasFans() const { return m_fanStart != nullptr; }
    // The triangles around point p are GetFanTriangle(f) for f in [first, last); an empty
    // range without fans.
    void GetFanRange(uint32_t p, uint32_t& first, uint32_t& last) const;
    uint32_t GetFanTriangle(uint32_t f) const { return (*m_fanTriangles)[f]; }
    // Fans must exist.
    const MStlCompactTriangle* GetNeighbourAcrossEdge(const MStlCompactTriangle& t, int edge) const;
    void GetSmoothedNormal(uint32_t point, const MStlCompactTriangle& t, float out[3]) const;
    // For smooth shading: builds the fans when absent (nothing without triangles), or frees
    // them. A caller that found them absent frees them again after its walk.
    void BuildPointFans(bool build) { SetFans(build); }
    // The mean of t's byte normal and those of its fan neighbours at the point within about
    // 40 degrees of it (dot above 0.766), not normalised; needs the fans for the neighbours.
    void ComputeCornerNormal(float out[3], uint32_t point, const MStlCompactTriangle& t) const
    {
        GetSmoothedNormal(point, t, out);
    }

    void Translate(int32_t dx, int32_t dy, int32_t dz);
    void Scale(float sx, float sy, float sz, const int32_t centre[3]);
    void Transform(const MMTransform& t);

    uint32_t GetPointCount() const { return uint32_t(m_points.size()); }
    uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size()); }
    uint32_t GetEdgeCount() const { return uint32_t(m_edges.size()); }
    MStlCompactPoint& GetPoint(uint32_t i) { return m_points[i]; }
    const MStlCompactPoint& GetPoint(uint32_t i) const { return m_points[i]; }
    MStlCompactTriangle& GetTriangle(uint32_t i) { return m_triangles[i]; }
    const MStlCompactTriangle& GetTriangle(uint32_t i) const { return m_triangles[i]; }
    const MStlCompactEdge& GetEdge(uint32_t i) const { return m_edges[i]; }
    uint32_t IndexOf(const MStlCompactTriangle& t) const;
    bool GetVerticesShared() const { return m_verticesShared; }
    void SetVerticesShared(bool v) { m_verticesShared = v; }
    bool GetMergeOnImport() const { return m_mergeOnImport; }
    void SetMergeOnImport(bool v) { m_mergeOnImport = v; }
    size_t GetPointBlockCount() const { return m_points.GetBlockCount(); }
    const Array<uint16_t>* GetValence() const { return m_valence.get(); }
    Array<uint8_t>* GetTriangleBytes() const { return m_triangleBytes.get(); }
    void GetBox(int32_t mn[3], int32_t mx[3]) const;
    void ResetBox();

    MChangeTracker* GetTrackers() const { return m_trackers; }
    void SetTrackers(MChangeTracker* trackers) { m_trackers = trackers ? trackers : m_ownTrackers; }
    MChangeTracker* GetOwnTrackers() { return m_ownTrackers; }

    PointSignal pointListeners;
    PointSignal triangleListeners;
    DestroySignal destroyListeners;

    // Bytes held by the records and arrays (for the memory statistics).
    size_t GetMemoryUsage() const;

protected:
    Array<MStlCompactPoint>& Points() { return m_points; }
    Array<MStlCompactTriangle>& Triangles() { return m_triangles; }
    Array<MStlCompactEdge>& Edges() { return m_edges; }

private:
    uint32_t Append(MStlCompactTriangle rec);
    void Widen(int32_t x, int32_t y, int32_t z);
    // Open-addressing set of point indices keyed by coordinates: no allocation per point.
    uint32_t* LookupSlot(int32_t x, int32_t y, int32_t z);
    void GrowLookup();
    void RecomputeNormals();

    Array<MStlCompactPoint> m_points;
    Array<MStlCompactTriangle> m_triangles;
    Array<MStlCompactEdge> m_edges;
    std::unique_ptr<Array<uint16_t>> m_valence;
    std::unique_ptr<Array<uint32_t>> m_fanStart;
    std::unique_ptr<Array<uint32_t>> m_fanTriangles;
    std::unique_ptr<Array<uint8_t>> m_triangleBytes;
    int32_t m_min[3], m_max[3];
    std::vector<uint32_t> m_lookup;
    size_t m_lookupCount = 0;
    bool m_verticesShared = true;
    MChangeTracker m_ownTrackers[TrackKindCount];
    MChangeTracker* m_trackers = m_ownTrackers;
    std::wstring m_name;
    bool m_mergeOnImport = false;
};
