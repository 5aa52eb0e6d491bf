#pragma once
// Projection of 3D points onto a UV surface: the UV point whose surface point is nearest.
// The searches run cheapest first: the surface's own projection, pole snapping, a grid
// pass, Newton iteration with second derivatives, line searches, golden-section searches
// along the border and a sweep of 16 directions. Polylines project point by point, each
// from its neighbour's answer, and are then freed of period jumps and of arbitrary
// coordinates on poles. Distances are 3D distances to the target.
#include <cstdint>

#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADParameters.h"
#include "cad/core/MCADPointLists.h"
#include "cad/surfaces/MCADUVRectangle.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

class MCADUVSurface;
class MStlBase;
class MStlSurface;
class MStlSurfaceBorder;
struct MStlPoint;

class MCADUVSurfaceProjection {
public:
    using Params = MCADUVSurfaceProjectionParameters;
    using Point3 = MMPoint3d<double>;

    // The poles of the surface are detected here.
    explicit MCADUVSurfaceProjection(MCADUVSurface* surface);
    virtual ~MCADUVSurfaceProjection() = default;

    // The UV point's surface point, by the surface's mapping mode; false when it throws.
    virtual bool MapPoint(Point3& point, int mode) const;
    // Every point of a mesh part (its x and y a UV position, z the third coordinate) onto
    // the surface by MapPoint, each mapped position one mesh point: option 0 moves the
    // point everywhere in the mesh, 1 only in the part's triangles, 2 first connects the
    // part's border to its mapped copy. Points no triangle uses afterwards leave the mesh.
    virtual bool MapMesh(MStlSurface* part, int mode, int option) const;
    // Every border contour of the part mapped point by point; the part's triangles move to
    // the mapped points and a strip of triangles ("Connection surface") joins the old border
    // to the new one.
    virtual bool ConnectBorders(MStlSurfaceBorder& border, int mode, MStlBase* mesh) const;
    // Without a start value: poles, then the global search.
    virtual bool ProjectFree(MCADUV& uv, const Point3& x, const Params& params) const;
    virtual bool ProjectGlobal(MCADUV& uv, const Point3& x, const Params& params) const;
    // From the start value in uv.
    virtual bool ProjectNear(MCADUV& uv, const Point3& x, const Params& params) const;
    virtual bool ProjectNearWithDistance(MCADUV& uv, double& distance, const Point3& x, const Params& params) const;
    virtual bool ProjectPointList(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                  const Params& params) const;
    virtual bool ProjectPolyline(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                 const Params& params) const;
    virtual bool ProjectPolylineWithResults(MCADPoint2dDoubleList& uv, MCADUVSurfaceProjectionResultList& results,
                                            const MCADPoint3dDoubleList& points, const Params& params) const;
    virtual bool ComputeResults(const MCADPoint2dDoubleList& uv, MCADUVSurfaceProjectionResultList& results,
                                const MCADPoint3dDoubleList& points, const Params& params) const;
    virtual bool ComputeResult(const MCADUV& uv, MCADUVSurfaceProjectionResult& result, const Point3& x,
                               const Params& params) const;

    // A point at a pole: onto its side, the free coordinate the middle of its range.
    virtual bool SnapToPoleSide(MCADUV& uv, const Point3& x, const Params& params) const
    {
        return SnapToPole(uv, x, params, true);
    }
    // The same keeping the free coordinate.
    virtual bool SnapToPoleBorder(MCADUV& uv, const Point3& x, const Params& params) const
    {
        return SnapToPole(uv, x, params, false);
    }
    // Newton from uv; distance receives the distance before the iteration's improvements.
    virtual bool ProjectNewton(double& distance, MCADUV& uv, const Point3& x, const Params& params) const;
    virtual bool ProjectNewtonSimple(MCADUV& uv, const Point3& x, const Params& params) const;
    virtual bool ProjectBySweeps(MCADUV& uv, const Point3& x, const Params& params) const;
    // The mesh point at the mapped position of p; null when the mapping fails or leaves the
    // mesh's 32-bit range.
    MStlPoint* MapMeshPoint(MStlBase* mesh, const MStlPoint* p, int mode) const;

    // One linear step from a grid node towards the corner (uB, vC) of a cell.
    virtual double StepInCell(Point3& s, MCADUV& uv, const Point3& x, double uN, double vN, double uB,
                              double vC) const;
    // Backtracking line search along q; an improvement must exceed 1e-8.
    virtual bool DescendAlong(MCADUV& uv, double& distance, const MCADUV& q, const Point3& x,
                              bool allowReverse) const;
    virtual bool GoldenSearchAlong(MCADUV& uv, double& distance, const MCADUV& direction, int iterations,
                                   const Point3& x) const;
    virtual bool SearchAlongBorder(MCADUV& uv, double& distance, const Point3& x, int iterations,
                                   double snapTolerance) const;
    virtual bool StepInward(MCADUV& uv, double& distance, const Point3& x, int iterations) const;
    virtual bool DescendAlongDirections(MCADUV& uv, double& distance, const Point3& x) const;
    virtual bool IsWithin(const MCADUV& uv, const Point3& x, double tolerance) const;
    virtual double DistanceAt(const MCADUV& uv, const Point3& x) const;
    // out := start + step, the step scaled to stay within the bounds of the non-periodic
    // directions, then mapped into the domain; true when shortened.
    virtual bool ClipStep(MCADUV& out, MCADUV& step, const MCADUV& start) const;
    virtual bool FixPolePointsOfPolyline(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                         double maxDistance) const;
    virtual bool RemovePeriodJumpsOfPolyline(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                             const Params& params) const;

    // The 16 unit directions (cos, sin) of i pi / 8, built once.
    static const MCADUV* SweepTable();
    // golden: golden-section searches, stopping at the target; else line searches.
    bool SweepDirections(MCADUV& uv, double target, int iterations, bool golden, double& distance,
                         const Point3& x) const;

    const MCADUVSurfacePoles& GetPoles() const { return m_poles; }
    MCADUVSurface* GetSurface() const { return m_surface; }

private:
    bool SnapToPole(MCADUV& uv, const Point3& x, const Params& params, bool middle) const;
    // Golden-section minimum of the distance at lo..hi of f(t), bracket (lo, mid, hi).
    template <class At>
    bool GoldenMinimum(double lo, double mid, double hi, int iterations, At at, double& best, double& bestValue) const;
    double Distance3(const MCADUV& uv, const Point3& x) const;
    const MCADUVSurfaceLimits& Limits() const;

    MCADUVSurface* m_surface;
    MCADUVSurfacePoles m_poles;
};
