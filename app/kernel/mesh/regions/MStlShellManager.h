#pragma once
// Shells: the connected pieces of a mesh, computed on demand and kept until the mesh's
// triangle topology changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/regions/MMTriangleCollection.h"

struct MStlDirectedEdge {
    MStlPoint* start;
    MStlPoint* end;
    friend bool operator<(const MStlDirectedEdge& a, const MStlDirectedEdge& b)
    {
        std::less<const MStlPoint*> less;
        if (a.start != b.start)
            return less(a.start, b.start);
        return less(a.end, b.end);
    }
    friend bool operator==(const MStlDirectedEdge& a, const MStlDirectedEdge& b)
    {
        return a.start == b.start && a.end == b.end;
    }
};

class MMShell : public MMTriangleCollection {
public:
    explicit MMShell(MStlTriangleCollectionManagerBase* manager) : MMTriangleCollection(manager) {}

    // Triangle sides without a single consistently oriented neighbour, each side counted.
    uint32_t GetOpenEdgeCount() const { return m_openEdgeCount; }
    // Those sides as directed edges, ordered by start then end, each edge once.
    const std::vector<MStlDirectedEdge>& GetOpenEdges() const { return m_openEdges; }
    bool HasOpenEdge(MStlPoint* start, MStlPoint* end) const;
    // A second edge set of the same kind for the shell's users; empty here.
    std::vector<MStlDirectedEdge>& GetSecondEdgeSet() { return m_secondEdges; }

private:
    friend class MStlShellManager;
    void AddOpenEdge(MStlPoint* start, MStlPoint* end)
    {
        m_openEdges.push_back({start, end});
        ++m_openEdgeCount;
    }
    // Sorted and made distinct once the shell is complete.
    void SettleOpenEdges();

    uint32_t m_openEdgeCount = 0;
    std::vector<MStlDirectedEdge> m_openEdges;
    std::vector<MStlDirectedEdge> m_secondEdges;
};

class MStlShellManager : public MStlTriangleCollectionManagerBase {
public:
    explicit MStlShellManager(MStlBase* mesh) : MStlTriangleCollectionManagerBase(mesh) {}

    void Update() override { ComputeShells(); }
    void ComputeShells();

    // The manager of the mesh, made and attached on first use; it dies with the mesh.
    static MStlShellManager* Get(MStlBase* mesh);

    static void GetShells(std::vector<MMShell*>& shells, MStlShellManager* manager);
    static uint32_t GetShellCount(MStlShellManager* manager);
    static MMShell* GetShell(MStlShellManager* manager, uint32_t index);
    // groups[i]: the group of current shell i. One shell per group number up to the
    // largest, empty where no shell went. Refused (false, nothing changed) when a shell
    // has no group or the largest group number is out of all proportion to the mesh.
    // The shells stay as regrouped until the next update while suspended is clear.
    static bool RegroupShells(MStlShellManager* manager, const std::vector<uint32_t>& groups);

    // The mesh's manager if it has one; never makes one.
    static MStlShellManager* Find(MStlBase* mesh);

    // True when the neighbour table of the last shell search, still matching the mesh,
    // shows one triangle across side k of t running it the other way and none running it
    // as t does: the answer a neighbour query gives on a mesh without repeated corners,
    // the only meshes whose table is kept. False when not known.
    bool IsSideJoined(const MStlTriangle* t, int k)
    {
        return !m_sides.Empty() && t->index < m_sideSlots && m_slot.IsValid() &&
               m_sides[size_t(t->index) * 3 + size_t(k)] != UINT32_MAX;
    }
    // Whether IsSideJoined may answer true at all.
    bool HasSideTable() { return !m_sides.Empty() && m_slot.IsValid(); }
    // The sides the table shows without a neighbour (those IsSideJoined denies), in list
    // order of their triangles, then by side.
    struct TriangleSide {
        MStlTriangle* triangle;
        uint8_t side;
    };
    const std::vector<TriangleSide>& GetOpenSidesInTable() const { return m_openSides; }
    // The table's memory goes back; queries then answer false.
    void ReleaseSideTable()
    {
        m_sides.Release();
        m_sideSlots = 0;
        m_openSides.clear();
        m_openSides.shrink_to_fit();
    }

    // Each triangle's area and signed volume above the mid height, by mask index, as
    // CalculateArea and GetSignedVolumeAbove give them: measured by a caller that reads
    // every triangle's corners anyway, for the next shell search to read instead of
    // measuring again. Only for a search that follows at once on the unchanged mesh: the
    // caller lends them just before and takes them back (null) just after.
    struct TriangleMeasure {
        double area, volume;
    };
    struct LentMeasures {
        const MLargeArray<TriangleMeasure>* byIndex = nullptr;
        uint64_t triangles = 0; // how many were measured
        int32_t midHeight = 0;  // the height the volumes stand on
        // Optional: the measured triangles in list order and their mask indices, `triangles`
        // of each, so the search need not walk the triangle list for them.
        MStlTriangle* const* listOrder = nullptr;
        const uint32_t* listIndices = nullptr;
        // Optional, with the list order: the consistent neighbour's mask index across each
        // side (three per mask index, UINT32_MAX for none), from a mesh where no triangle
        // repeats a corner. The search takes the table over.
        MLargeArray<uint32_t>* sides = nullptr;
    };
    void LendMeasures(const LentMeasures& measures) { m_lent = measures; }
    // Whether the next search can go by a table of neighbours, and so use lent sides: it
    // does at any size when they are lent.
    bool SearchesBySides() const;

    // Connect through any shared edge, whatever its orientation or number of triangles.
    bool GetConnectAnyEdge() const { return m_connectAnyEdge; }
    void SetConnectAnyEdge(bool any);

private:
    // Shells through consistent sides from a table of every triangle's neighbours, built in
    // one pass in list order, so that the walk itself reads only the table. False, with no
    // shell made, when a side leads out of the list.
    bool FillShellsFromSides();
    // Shells by walking the triangles themselves.
    void WalkShells();

    // By mask index, three per triangle: the neighbour across each side, UINT32_MAX for none.
    MLargeArray<uint32_t> m_sides;
    LentMeasures m_lent;
    uint32_t m_sideSlots = 0;
    std::vector<TriangleSide> m_openSides;
    bool m_connectAnyEdge = false;
    [[maybe_unused]] bool m_reserved = false;
};
