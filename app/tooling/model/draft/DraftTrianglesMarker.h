#pragma once
// Marks and unmarks the triangles of a mesh whose draft angle lies in a chosen range. The
// pull direction is the mesh's +z axis, so a triangle's draft angle has the z component of
// its unit normal as its sine; walls standing near the pull direction (nz close to 0) have
// too little draft to release from the mould. The marks are the mesh's ordinary triangle
// marks, so every marking tool sees the result.
#include <cstdint>
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"

struct MStlTriangle;

class MDraftTrianglesMarker : public MStlLeastSquarePlane {
public:
    enum MarkMode : int32_t {
        MARK_SINGLE = 0, // toggles the clicked candidate
        MARK_PLANE = 1, // the flat candidate region the plane growth finds around it
        MARK_SMOOTH = 2, // flood over manifold edges while neighbouring normals stay close
        MARK_FLOOD = 3, // flood over manifold edges
        MARK_ALL = 4 // toggles every candidate of the mesh
    };

    // Range 90 ... 90 degrees (only upward faces), limit 30 until the owner sets its own.
    MDraftTrianglesMarker();
    ~MDraftTrianglesMarker() override = default;

    // The candidates' draft angles run from lowDegrees to highDegrees. `limit` is taken in
    // radians as it is: the smooth flood crosses an edge while the dot product of the two
    // normals is at least cos(limit) (30 gives about 0.154, some 81 degrees).
    void SetAngleRange(float lowDegrees, float highDegrees, float limit);

    // Runs one marking mode on the target mesh (the triangle's own when none is set);
    // `triangle` is the clicked one, unused by MARK_ALL. False, with nothing changed, for
    // a mode outside 0-4, a missing triangle or a missing mesh.
    bool Mark(int32_t mode, MStlTriangle* triangle);

    // Within the angle range and not of kind 7, 8 or 9.
    bool IsCandidate(const MStlTriangle* t) const;

    // The plane growth starts only at a candidate and takes only candidates.
    void Grow(MStlTriangle* seed) override;
    bool CanTake(MStlTriangle* t) override;

    float GetSinLow() const { return m_sinLow; }
    float GetSinHigh() const { return m_sinHigh; }
    float GetNormalLimit() const { return m_normalLimit; }
    float GetLowAngle() const { return m_lowAngle; }
    float GetHighAngle() const { return m_highAngle; }
    float GetLimitAngle() const { return m_limitAngle; }
    // Counts the range's changes: which triangles are candidates may have changed with it.
    uint64_t RangeGeneration() const { return m_rangeGeneration; }

private:
    // Marks t when the seed was unmarked, unmarks it when the seed was marked.
    void SetOpposite(MStlTriangle* t, bool seedMarked);
    void Toggle(MStlTriangle* t);
    void MarkPlaneRegion(MStlTriangle* seed);
    void Flood(MStlTriangle* seed, bool smooth);
    void MarkAllCandidates();

    float m_sinLow = 1;
    float m_sinHigh = 1;
    float m_normalLimit = 0;
    float m_highAngle = 0;
    float m_lowAngle = 0;
    float m_limitAngle = 0;
    uint64_t m_rangeGeneration = 0;
};
