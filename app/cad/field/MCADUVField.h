#pragma once
// The triangulation of one face's UV domain, which the face's surface fills and the
// trimming loops cut. Its points and triangles live in a two-dimensional field (UV
// positions as doubles, equal positions one point); every field point carries a mesh point
// of the output mesh, so the UV triangulation is at once the 3D result.
#include <cstdint>
#include <vector>

#include "cad/core/MCADParameters.h"
#include "cad/core/MCADTriangulationResult.h"
#include "cad/surfaces/MCADUVRectangle.h"
#include "cad/surfaces/MCADUVSurfaceProjection.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/geometry/transforms/MMTransform.h"

class MCADFace;
class MCADLoop;
class MCADLoopList;
class MCADUVSurface;
class MStlBase;
class MStlSurface;
struct MStlPoint;

class MCADUVField : public MCADUVSurfaceLimits {
public:
    static constexpr uint32_t kNoPoint = M2dFieldTriangle::NONE;

    MCADUVField(MCADFace* face, MStlBase* mesh);
    ~MCADUVField() override = default;
    MCADUVField(const MCADUVField&) = delete;
    MCADUVField& operator=(const MCADUVField&) = delete;

    virtual void SetSameSense(bool sameSense) { m_sameSense = sameSense; }
    virtual bool IsSameSense() const { return m_sameSense; }
    virtual void SetDomain(const MCADUVRectangle& rectangle) { CopyFrom(rectangle); }
    // Every field point a new mesh point at its evaluated position, truncated toward zero;
    // false (and nothing changed for the point) when a coordinate is beyond the 32-bit range.
    virtual bool CreateMeshPoints();
    virtual double GetSurfaceScale() const;
    // The surface point, placed by the face's placement; nothing without a surface.
    virtual void EvaluatePoint(MMPoint3d<double>& out, const MCADUV& uv) const;

    // Marks the outer loop's border points, inserts the loops' points (those inside a run
    // along the border left out) and segments, removes the triangles outside them and
    // refines the new ones: 1 success, 0 failure, 2 error. Each inserted loop point is
    // linked to its field point.
    int Trim(MCADLoopList& loops, MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // Every field triangle once into the output surface (one already on the same three mesh
    // points is not added again; one whose mesh points repeat is no triangle in 3D and is
    // left out); the number of field triangles visited.
    int WriteTriangles(MStlSurface* surface);

    // The field point at uv (an existing one at the same position) with the mesh point at
    // the 3D position rounded half away from zero; kNoPoint when the position is beyond the
    // 32-bit range or not a number.
    uint32_t CreateFieldPoint(const MCADUV& uv, const MMPoint3d<double>& point);
    // The same with the 3D position placed by the face's placement.
    uint32_t CreateFieldPointPlaced(const MCADUV& uv, const MMPoint3d<double>& point);
    // Where a UV point lies: 1, 2, 4 on vertex 0, 1, 2; 8, 16, 32 on edge 0, 1, 2 (vertex i
    // to i + 1); 64 inside. Walks from triangle (the first one when kNoPoint) towards the
    // point, then scans; a point outside every triangle but within 2^-13 of one is put on
    // its nearest feature. False when the point lies farther from the field.
    bool LocatePoint(int& position, uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point,
                     double edgeFactor, double vertexFactor) const;
    // The field point for a located UV point: the vertex itself, or a new point that
    // splits the edge (moved onto a border edge's line) or the triangle; triangle becomes
    // one of the point's triangles. kNoPoint when the point cannot be made.
    uint32_t InsertPoint(uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point, int position);
    // Makes the segment a-b an edge: the triangles it crosses are removed and the polygons
    // on its two sides re-triangulated; a vertex on the segment splits it. 1 done (or
    // already an edge), 0 when an end is missing, the ends are one point, an end has no
    // triangle, or the walk along the segment does not reach b.
    int InsertSegment(uint32_t a, uint32_t b);
    // Triangulates the polygon of a chain whose first and last vertex close it, apex by
    // apex (the inner vertex nearest the closing line); 1 done.
    int FillGap(const std::vector<uint32_t>& chain);
    // Flood fills from the triangles on one side of each chain edge (the directed edge p-q
    // in the triangle's order when forward, q-p otherwise) and removes them, never crossing
    // an edge between cyclically consecutive points of k1 or k2. 0 for a chain under 2 points.
    int RemoveOutsideTriangles(const std::vector<uint32_t>& chain, const std::vector<uint32_t>& k1,
                               const std::vector<uint32_t>& k2, bool forward);
    // The triangles outside a closed loop of field points (the last point dropped when it
    // repeats the first); inside is to the left of the loop for the same sense.
    int TrimOutsideChain(std::vector<uint32_t> chain);
    // Generation drivers: every unsettled triangle of the previous generation (at first all)
    // is examined, its new triangles make the next generation; false (and code 6) when the
    // triangle budget (the parameters' maximum less the output mesh's triangles) is exceeded.
    // By projection: an edge longer than the chord length + 0.5 whose chord midpoint does not
    // project onto the surface within that length is split at its UV midpoint.
    virtual bool RefineByProjection(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // By chord distance: the same length, the surface midpoint farther than it from the chord.
    virtual bool RefineByChordDistance(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // By normal angle: a triangle whose normal turns from the surface's at its UV centroid by
    // more than the maximum angle has its longest edge split (and the triangle across it);
    // also stops when the new triangles outnumber the field's at the start.
    virtual bool RefineByNormalAngle(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // One walk over the field (new triangles visited too, at most twice the starting count
    // of steps) splitting triangles whose normal turns from the surface's (not turned for
    // the sense) beyond the maximum angle; the step limit logs an error.
    virtual bool RefineFlippedNormals(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters);
    // At most 10 passes: an edge whose surface midpoint lies at least tolerance from the
    // chord is split (the shorter diagonal in 3D); always 0.
    virtual int RefineByChordHeight(int32_t tolerance);
    // One triangle each; true when it was split (its new triangles appended to created).
    virtual bool RefineTriangleByProjection(uint32_t triangle, std::vector<uint32_t>& created, double length);
    // As by projection; an edge whose surface midpoint is farther than length from the
    // triangles along the edge is split without asking the projection, and the triangle
    // across a split edge is examined again in the same generation.
    virtual bool RefineTriangleByProjectionConforming(uint32_t triangle, std::vector<uint32_t>& created, double length);
    virtual bool RefineTriangleByChordDistance(uint32_t triangle, std::vector<uint32_t>& created, double length);
    // False when split (the triangle and the one across its longest edge replaced by four,
    // appended to created); true when kept, also for a triangle too small to measure.
    virtual bool RefineTriangleByNormalAngle(uint32_t triangle, std::vector<uint32_t>& created, double cosine);
    virtual bool RefineTriangleFlippedNormal(uint32_t triangle, std::vector<uint32_t>& created, double cosine);
    // With the parameters' snap, edge and vertex tolerances; segments along a domain side
    // skipped for UV-based fins or another border mode, unless the chord was divided.
    int InsertLoops(const MCADTriangulationParameters& parameters, MCADLoopList& loops);
    // Points, then (when they all went in) segments; a failed segment insertion fails the loop.
    int InsertLoop(MCADLoop& loop, bool skipBorderSegments);
    // A point that cannot be located is removed from its fin; 0 when the points left are
    // fewer than five times the failures.
    int InsertLoopPoints(MCADLoop& loop);
    // Every segment between consecutive field points; one along a domain side (a border-side
    // bit common to both ends) only without skipBorderSegments.
    int InsertLoopSegments(MCADLoop& loop, bool skipBorderSegments);
    int TrimOutside(MCADLoopList& loops);
    // The loop's field points in loop order (fin junctions once, repeats dropped).
    std::vector<uint32_t> LoopChain(MCADLoop& loop) const;
    // A triangle of three field points; kNoPoint for a repeated or missing point.
    uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    MStlPoint* GetMeshPoint(uint32_t point) const
    {
        return point < m_meshPoints.size() ? m_meshPoints[point] : nullptr;
    }
    MCADUV GetPointUV(uint32_t point) const
    {
        const M2dFieldPoint& p = m_field.Point(point);
        return {p.GetX(), p.GetY()};
    }
    M2dField& GetField() { return m_field; }
    const M2dField& GetField() const { return m_field; }
    MStlBase* GetMesh() const { return m_mesh; }
    MCADUVSurface* GetSurface() const { return m_surface; }
    MCADFace* GetFace() const { return m_face; }
    const MMTransformMatrix& GetPlacement() const { return m_placement; }

    bool m_sameSense = true;
    double m_snapTolerance = 3.140185e-16;
    double m_edgeTolerance = 3.140185e-7;
    double m_vertexTolerance = 3.140185e-7;
    double m_vertexTolerance2 = 5e-05;
    double m_vertexTolerance3D = 1.732;

    static constexpr uint8_t kSettled = 0x10;

    static constexpr uint8_t kGenerationMark = 0x04;

private:
    using EdgeRefiner = bool (MCADUVField::*)(uint32_t, std::vector<uint32_t>&, double);
    bool RefineGenerations(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters,
                           EdgeRefiner refine, double threshold, bool capByStartCount);
    // Replaces the triangle by the split along its edges with a new point (kNoPoint where
    // none); diagonals of nearly one 3D length told apart in UV when uvTieBreak.
    void SplitMarkedEdges(uint32_t triangle, const uint32_t x[3], std::vector<uint32_t>& created, bool uvTieBreak);
    // The edges longer than length split at their UV midpoints when their chord midpoint
    // does not project onto the surface within it; conforming also when the surface midpoint
    // lies farther from the edge's triangles; by chord distance when the surface midpoint
    // lies farther from the chord.
    enum class EdgeRule { Projection, Conforming, ChordDistance };
    bool SplitLongEdges(uint32_t triangle, std::vector<uint32_t>& created, double length, EdgeRule rule);
    bool SplitLongestEdge(uint32_t triangle, std::vector<uint32_t>& created, double cosine, bool turnForSense);
    int InsertSegmentLocal(uint32_t a, uint32_t b);
    MMPoint3d<double> MeshPosition(uint32_t point) const;
    uint32_t CreateSurfacePoint(const MCADUV& uv);
    uint32_t SplitInside(uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point);
    bool SetMeshPoint(uint32_t point, const MMPoint3d<double>& position, bool truncate);

    M2dField m_field;
    std::vector<MStlPoint*> m_meshPoints; // by field point
    MStlBase* m_mesh;
    MCADUVSurface* m_surface = nullptr;
    MCADFace* m_face;
    MMTransformMatrix m_placement;
    MCADUVSurfaceProjectionParameters m_projectionParameters;
    MCADUVSurfaceProjection m_projection;
    // Triangles the conforming refinement asks to examine again in the running generation.
    std::vector<uint32_t> m_revisit;
};
