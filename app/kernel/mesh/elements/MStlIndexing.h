#pragma once
// Dense numbers for a mesh's points, triangles, surfaces and graph edges, and tables from
// number to element, in nestable scopes: only the outermost begin does the work and only
// the matching outermost end undoes it.
#include <cstdint>
#include <functional>
#include <vector>
#include "stdbase/MBlockArray.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlSurface;
class MStlTriangleList;
struct MStlPoint;
struct MStlTriangle;

// Paged table, 1024 entries per block: building it for millions of elements costs one
// allocation per 1024 entries and a lookup is two array accesses.
template <class V>
class MStlIndexTableOf {
public:
    static constexpr uint32_t BLOCK = 1024;
    uint32_t GetCount() const { return uint32_t(m_entries.size()); }
    uint32_t GetCapacity() const { return uint32_t(m_entries.capacity()); }
    V Get(uint32_t i) const { return m_entries[i]; }
    void Set(uint32_t i, V v)
    {
        if (i >= m_entries.size())
            m_entries.resize(size_t(i) + 1, V());
        m_entries[i] = v;
    }
    void Append(V v) { m_entries.push_back(v); }
    // Empties the table and keeps exactly `blocks` blocks.
    void Reserve(uint32_t blocks)
    {
        m_entries.Free();
        m_entries.reserve(size_t(blocks) * BLOCK);
    }
    void Free() { m_entries.Free(); }

private:
    MBlockArray<V, BLOCK> m_entries;
};
using MStlIndexTable = MStlIndexTableOf<void*>;
using MStlNumberTable = MStlIndexTableOf<uint32_t>;

struct MStlIndexScope {
    MStlBase* mesh = nullptr;
    bool active = false;
};

class MStlIndexing {
public:
    explicit MStlIndexing(MStlBase* mesh) : m_mesh(mesh) {}
    MStlIndexing(const MStlIndexing&) = delete;
    MStlIndexing& operator=(const MStlIndexing&) = delete;
    ~MStlIndexing();

    bool BeginStlPointTable(bool fill);
    void BeginStlTriangleTable(bool fill);
    void BeginStlSurfaceTable();
    void BeginStlGraphEdgeTable();
    void BeginStlPointIndexing();
    // The same, handing each point with its number in list order to `visit` in the same walk
    // (the points numbered already: walked for `visit` alone). A long list is walked on all
    // cores: `visit` writes only what belongs to that point and number.
    void BeginStlPointIndexing(const std::function<void(const MStlPoint&, uint32_t)>& visit);
    void BeginStlTriangleIndexing();
    void BeginStlSurfaceNumbering();
    void BeginStlSurfaceTableScope(MStlIndexScope& scope);
    void BeginStlPointIndexingScope(MStlIndexScope& scope);

    void EndStlPointTable(MStlIndexScope& scope);
    void EndStlTriangleTable(MStlIndexScope& scope);
    void EndStlSurfaceTable(MStlIndexScope& scope);
    void EndStlGraphEdgeTable(MStlIndexScope& scope);
    void EndStlPointIndexing(MStlIndexScope& scope);
    void EndStlTriangleIndexing(MStlIndexScope& scope);
    void EndStlSurfaceNumbering(MStlIndexScope& scope);

    // A scope that is active and bound to this mesh (for the direct begins).
    MStlIndexScope Scope() const { return MStlIndexScope{m_mesh, true}; }

    int32_t GetPointIndexingDepth() const { return m_pointIndexingDepth; }
    int32_t GetTriangleIndexingDepth() const { return m_triangleIndexingDepth; }
    int32_t GetSurfaceNumberingDepth() const { return m_surfaceNumberingDepth; }
    int32_t GetPointTableDepth() const { return m_pointTableDepth; }
    int32_t GetTriangleTableDepth() const { return m_triangleTableDepth; }
    int32_t GetSurfaceTableDepth() const { return m_surfaceTableDepth; }
    int32_t GetGraphEdgeTableDepth() const { return m_graphEdgeTableDepth; }

    MStlIndexTable* GetPointTable() const { return m_pointTable; }
    MStlIndexTable* GetTriangleTable() const { return m_triangleTable; }
    MStlIndexTable* GetSurfaceTable() const { return m_surfaceTable; }
    MStlIndexTable* GetGraphEdgeTable() const { return m_graphEdgeTable; }
    MStlPoint* GetTablePoint(uint32_t i) const { return static_cast<MStlPoint*>(m_pointTable->Get(i)); }
    MStlTriangle* GetTableTriangle(uint32_t i) const { return static_cast<MStlTriangle*>(m_triangleTable->Get(i)); }
    MStlSurface* GetTableSurface(uint32_t i) const { return static_cast<MStlSurface*>(m_surfaceTable->Get(i)); }
    // The surface's number while numbering is active.
    uint32_t GetSurfaceNumber(const MStlSurface& s) const;
    MDataMask<MStlSurface, unsigned int>* GetSurfaceNumbers() const { return m_surfaceNumbers; }

    // Owner links of every triangle back to the list that holds it, index bits cleared.
    void RestoreStlTriangleOwners();

private:
    static MStlIndexTable* NewTable(uint32_t entries);
    static void FreeTable(MStlIndexTable*& t);
    bool Ending(MStlIndexScope& scope, int32_t& depth);

    MStlBase* m_mesh;
    int32_t m_surfaceNumberingDepth = 0;
    int32_t m_surfaceTableDepth = 0;
    int32_t m_pointIndexingDepth = 0;
    int32_t m_pointTableDepth = 0;
    int32_t m_triangleTableDepth = 0;
    int32_t m_triangleIndexingDepth = 0;
    int32_t m_graphEdgeTableDepth = 0;
    MStlIndexTable* m_surfaceTable = nullptr;
    MStlIndexTable* m_pointTable = nullptr;
    MStlIndexTable* m_triangleTable = nullptr;
    MStlIndexTable* m_graphEdgeTable = nullptr;
    MDataMask<MStlSurface, unsigned int>* m_surfaceNumbers = nullptr;
};

// Walks every triangle of every surface in feature-tree order; empty surfaces are skipped.
class MStlSurfaceTriangleCursor {
public:
    void BeginSurfaceTriangles(MStlBase& mesh);
    void EndSurfaceTriangles(MStlBase& mesh);
    void SkipToNextSurfaceTriangle();
    void NextSurfaceTriangle();

    MStlTriangle* triangle = nullptr;
    MStlTriangleList* list = nullptr;

    friend bool operator==(const MStlSurfaceTriangleCursor& a, const MStlSurfaceTriangleCursor& b)
    {
        return a.triangle == b.triangle && a.m_position == b.m_position;
    }

private:
    std::vector<MStlSurface*> m_surfaces;
    size_t m_position = 0;
};
