#pragma once
// Bends a whole mesh through a point mapping: triangles are refined first, until the
// straight triangles of the result follow the curved image of the mapping within a chord
// tolerance, then every point moves to its image. Surface borders are rebuilt through the
// moved points and refined alike.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "stdbase/MDataMask.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;
class MStlSurface;

class MStlBaseOperator3DTransform2 {
public:
    // The mapping, supplied by the caller.
    class IPointTransformation {
    public:
        virtual ~IPointTransformation() = default;
        // Writes the image of `source` into `destination` and returns it.
        virtual double* Map(double destination[3], const double source[3]) = 0;
    };

    // Refinement stops after this many passes even where a mapping keeps asking for more
    // (a discontinuous one can); each pass halves the edges it splits.
    static constexpr int kMaxPasses = 64;

    MStlBaseOperator3DTransform2(IPointTransformation* mapping, MStlBase* mesh);
    ~MStlBaseOperator3DTransform2();

    void SetChordTolerance(double t) { m_chordTolerance = t; }
    void SetMinimumEdgeLength(double l) { m_minimumEdgeLength = l; }
    double GetChordTolerance() const { return m_chordTolerance; }
    double GetMinimumEdgeLength() const { return m_minimumEdgeLength; }

    // False without a mesh or a mapping.
    bool Run();

    // The passes the last run's refinement made (those that split something).
    int GetPassCount() const { return m_passes; }

    // The triangles a split code (bit n: edge n, corner n to corner n + 1) adds and what the
    // split triangle becomes, as corner numbers: 0-2 the corners P, Q, R, 3-5 the midpoints
    // of edges 0-2. `added` holds up to three triangles; the count is returned.
    static int SplitPattern(int code, int added[3][3], int kept[3]);

private:
    using Position = MMPoint3d<double>;

    bool Refine();
    double EdgeDeviation(const MStlPoint* a, const MStlPoint* b);
    double TriangleDeviation(const MStlTriangle* t);
    bool HasShortEdge(MStlTriangle* t);
    bool CanSplitEdge(const MStlPoint* a, const MStlPoint* b);
    Position MapPoint(const MStlPoint* p);
    void RecordBorderEdges();
    void SplitBorderEdge(MStlPoint* a, MStlPoint* b, MStlPoint* m);
    void BorderChain(MStlPoint* a, MStlPoint* b, std::vector<Position>& out);
    void SplitUnrecorded(const int32_t a[3], const int32_t b[3], const Position& na, const Position& nb,
                         std::vector<Position>& out, int depth);

    IPointTransformation* m_mapping;
    MStlBase* m_mesh;
    double m_chordTolerance = 10000.0;
    double m_minimumEdgeLength = 100.0;
    // Border edges by their two points in contour order: the midpoint each was split at.
    std::map<std::pair<MStlPoint*, MStlPoint*>, MStlPoint*> m_borderEdges;
    int m_passes = 0;
    std::unique_ptr<MDataMask<MStlPoint, Position>> m_newPosition;
    // 2 not yet known, 1 an edge shorter than the minimum, 0 none.
    std::unique_ptr<MDataMask<MStlTriangle, char>> m_shortEdge;
    std::unique_ptr<MDataMask<MStlTriangle, char>> m_split;
};
