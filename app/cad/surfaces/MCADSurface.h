#pragma once
// The interface of the caller-supplied surfaces. MCADSurface is any surface of a face;
// MCADUVSurface one with a UV domain (registry class 575, abstract), which the trimmed
// roads of the face triangulation work in. The kernel calls only these operations.
#include <cstdint>
#include <vector>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/core/MCADEntity.h"
#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADParameters.h"
#include "cad/core/MCADPointLists.h"
#include "cad/core/MCADTriangulationResult.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADLoopExtremes;
class MCADUVField;
class MCADUVSurfacePoles;
class MCADUVRegularGrid;
class MCAD2DVCurve;

using MCADPoint3 = MMPoint3d<double>;

class MCADSurface : public MCADEntityTransformable {
public:
    void SetScale(const double& scale, const bool& propagate) override
    {
        MCADEntityTransformable::SetScale(scale, propagate);
    }
    // For a surface that is not a UV surface: triangulates itself, placed by its transform,
    // into the parameters' output surface; 1 success, 0 failure, 2 exception.
    virtual int Triangulate(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters);
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep);
    virtual bool IsValid() const { return true; }

protected:
    // A surface of the caller's own class passes its descriptor to _AnObject itself.
    MCADSurface() : _AnObject(MCADEntityTransformable::Class()) {}
};

class MCADUVSurface : public MCADSurface {
public:
    static AClass& Class();

    virtual bool IsUVSurfaceValid() const { return !m_limits.IsEmpty(); }
    // The normal runs against the face's sense.
    virtual bool ReversesFaceSense() const { return false; }
    virtual void AdaptDomainToLoops(const MCADLoopExtremes&) {}
    virtual bool ExtendDomain(const MCADUVRectangle&) { return false; }
    // The initial triangulation of the field; true when it holds consistently oriented
    // triangles over the rectangle (or the bounded domain).
    virtual bool TriangulateRectangle(MCADTriangulationResult& result, MCADUVField& field,
                                      const MCADUVRectangle& rectangle, const MCADTriangulationParameters& parameters);
    virtual bool TriangulateDomain(MCADTriangulationResult& result, MCADUVField& field,
                                   const MCADTriangulationParameters& parameters);
    virtual bool FillPoles(MCADUVSurfacePoles&) { return false; }
    virtual void FillRegularGrid(MCADUVRegularGrid&, const MCADTriangulationParameters&) {}
    virtual bool GetUVSteps(double& du, double& dv, const MCADTriangulationParameters& parameters) const;
    // By default the UV curve's own adaptive samples, each evaluated on the surface.
    virtual void TessellateUVCurve(MCADParameterList_1d& parameters, MCADPoint2dDoubleList& uv,
                                   MCADPoint3dDoubleList& points, double lo, double hi, const MCAD2DVCurve& curve,
                                   const MCADSegmentationParameters& segmentation);

    // Point operations.
    virtual void Evaluate(MCADPoint3& out, const MCADUV& uv) const = 0;
    virtual void EvaluatePoint(MCADPoint3& out, const MCADUV& uv) const { Evaluate(out, uv); }
    virtual void EvaluatePoints(std::vector<MCADPoint3>& out, const std::vector<MCADUV>& uv) const;
    virtual void EvaluateForProjection(MCADPoint3& out, const MCADUV& uv) const { Evaluate(out, uv); }
    // (u, v, w) in, the surface point out; may throw, which counts as failure.
    virtual bool MapPoint(MCADPoint3& point, int mode) const;
    // A normal for the sense, of any length; value: the surface's own answer.
    virtual void EvaluateNormal(MCADPoint3& out, const MCADUV& uv, bool sameSense, double& value) const = 0;
    virtual void EvaluateFirstDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, const MCADUV& uv) const = 0;
    virtual void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu,
                                           MCADPoint3& svv, MCADPoint3& suv, const MCADUV& uv) const = 0;
    virtual void PointsToModel(std::vector<MCADPoint3>& points) const
    {
        MCADEntityTransformable::PointsToModel(points, false);
    }
    virtual void ProjectPoint(MCADPoint3& out, const MCADPoint3& in) const { out = in; }
    virtual void ProjectPointForCheck(MCADPoint3& out, const MCADPoint3& in) const { ProjectPoint(out, in); }
    virtual bool ProjectExact(MCADUV&, const MCADPoint3&, const MCADUVSurfaceProjectionParameters&) const
    {
        return false;
    }
    virtual bool ProjectExactNear(MCADUV&, const MCADPoint3&, const MCADUVSurfaceProjectionParameters&) const
    {
        return false;
    }
    virtual bool ProjectPoints(std::vector<MCADUV>&, const std::vector<MCADPoint3>&,
                               const MCADUVSurfaceProjectionParameters&) const
    {
        return false;
    }
    virtual bool ProjectPointToUV(MCADUV&, const MCADPoint3&, double&) const { return false; }
    virtual int ProjectWithParameters(double, double, const MCADUVSurfaceProjectionParameters&) const { return 0; }
    virtual int Query() const { return 0; }
    // The UV of the 3D point next to the neighbour; false leaves uv unchanged.
    virtual bool ReprojectNear(const MCADUV&, double, const MCADPoint3&, MCADUV&, bool) const { return false; }
    virtual double AcceptanceDistance(double maxDistance) const { return maxDistance; }
    // The step p to q spans more than the fraction of a period in a periodic direction.
    virtual bool IsPeriodJump(const MCADUV& p, const MCADUV& q, double fraction) const;
    // The point moved by whole periods to the image nearest the reference.
    virtual MCADUV NearestPeriodicImage(const MCADUV& point, const MCADUV& reference) const;

    MCADUVSurfaceLimits& GetUVLimits() { return m_limits; }
    const MCADUVSurfaceLimits& GetUVLimits() const { return m_limits; }

protected:
    MCADUVSurface() : _AnObject(Class()) {}

    MCADUVSurfaceLimits m_limits;
};
