#pragma once
// Cached answers about a whole mesh: bounding box, volume and areas, counts, and the
// statistics of its down-facing region, each tied to the tracker whose changes stale it.
#include <climits>
#include <cstdint>
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
class MMTransform;

struct MStlBaseStatistics {
    double volume = 0;
    double area = 0;
    double projectedArea = 0;
    double sideArea = 0;
};

enum MStlUnit : int32_t { UnitInternal = 0, UnitUser = 1, UnitMillimetre = 2, UnitInch = 3 };

class MStlBaseProperties : public MStlCallback {
public:
    explicit MStlBaseProperties(MStlBase* mesh);
    ~MStlBaseProperties() override;
    void Notify(int event, void* data) override;

    void ResetBoundingBox();
    void Widen(int32_t x, int32_t y, int32_t z)
    {
        if (x < box[0]) box[0] = x;
        if (x > box[1]) box[1] = x;
        if (y < box[2]) box[2] = y;
        if (y > box[3]) box[3] = y;
        if (z < box[4]) box[4] = z;
        if (z > box[5]) box[5] = z;
    }
    // Brings box and extended box up to date (always recomputes when `full`). A long point
    // list is walked on all cores, or on `runner`'s threads when one is given.
    void UpdateBoundingBox(bool full, const PartsRunner* runner = nullptr);
    void CalculateBoundingBox(int32_t out[6], int32_t* extended, const MMTransform* transform,
                              const PartsRunner* runner = nullptr);
    // The box of every point as a walk of the whole list has just found it (min x, max x,
    // min y, ...): kept as UpdateBoundingBox would have made it, so that the next update
    // does not walk the list again.
    void TakeBoundingBox(const int32_t walked[6]);
    void GetBoundingBox(int32_t out[6], int32_t* extended, const MMTransform* transform);

    const MStlBaseStatistics& GetStatistics();
    void CalculateStatistics(MStlBaseStatistics& out, const MMTransform* transform);
    void CalculateStatisticsInUnit(const MMTransform* transform, MStlBaseStatistics& out, int32_t unit);
    double GetMeshSurfaceArea(int32_t unit);
    // The enclosed volume in the unit's cubed length; 0 for a unit without a length.
    double GetMeshVolume(int32_t unit);
    // Whether volume and areas are known without recomputing them.
    bool IsVolumeCurrent() { return m_statisticsSlot.IsValid(); }
    // The bad-edge and contour counts are held for the current mesh (no tracing needed).
    bool AreBadEdgeCountsCurrent() { return m_badEdgesSlot.IsValid(); }
    void CalculateDownFacingStatistics(const MMTransform* transform, double& height, double& projectedArea,
                                       double& volume, int32_t referenceZ, float degrees, int32_t unit);
    int32_t GetTriangleCount();
    int32_t GetSurfaceCount();
    int32_t GetHiddenTriangleCount();
    int32_t GetPointCount();
    int32_t GetBadEdgeCount();
    int32_t GetBadContourCount();
    // The length divisor of a unit selector; 0 for none (internal units or unknown).
    static double UnitDivisor(int32_t unit);

    // min x, max x, min y, max y, min z, max z
    int32_t box[6];
    int32_t extendedBox[6];
    bool isSupport = false;
    bool isSupposedSolid = true;

private:
    void CountTrianglesAndSurfaces();
    void ExtendByDependencies(const int32_t out[6], int32_t* extended, const MMTransform* transform);
    void CountBadEdges();

    MStlBase* m_mesh;
    MCacheSlot m_boxSlot;
    MCacheSlot m_statisticsSlot;
    MCacheSlot m_countsSlot;
    MCacheSlotSet m_hiddenSlots;
    MCacheSlot m_badEdgesSlot;
    bool m_savedBadEdgesValid = false;
    int32_t m_badEdgeCount = 0;
    int32_t m_badContourCount = 0;
    bool m_savedStatisticsValid = false;
    bool m_savedCountsValid = false;
    MStlBaseStatistics m_statistics;
    int32_t m_triangleCount = 0;
    int32_t m_hiddenTriangleCount = 0;
    int32_t m_surfaceCount = 0;
};

// Area, projected area, side area, centroid z and prism volume of one triangle.
struct MTriangleStatistics {
    double area, projectedArea, sideArea, centroidZ, prismVolume;
};
MTriangleStatistics TriangleStatistics(const double p[9], int32_t referenceZ);
