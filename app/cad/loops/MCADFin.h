#pragma once
// A fin: the use of one trimming curve by one loop, with the loop points the curve was
// segmented into. Consecutive fins of a loop share their end points.
#include <cstdint>
#include <list>
#include <vector>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/core/MCADEntity.h"
#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADParameters.h"
#include "cad/core/MCADPointLists.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/loops/MCADUVLoopPoint.h"

class MCADFace;
class MCADLoopBase;
class MCADLoopList;
class MCADUVSurface;

class MCADFin : public MCADEntity {
public:
    static AClass& Class();
    MCADFin();
    ~MCADFin() override;

    virtual bool HasPoints() const { return !m_points.empty(); }
    virtual bool HasSegment() const { return m_points.size() >= 2; }
    // The curve's check; the kernel's own curves add nothing to the list. 0 without a curve.
    virtual int CheckCurve(MCADLoopList& list);
    // False without a curve.
    virtual bool IsCurveSurfaceValid() const;
    virtual void SetSurfaceFromFace(MCADFace* face);
    // Identifiers, colour, name, curve and points of the other fin; loop and sense stay.
    virtual void Assign(const MCADFin& other);
    // Continues this fin with the other's first point; false when there is none or this fin
    // already ends there.
    virtual bool AppendFirstPointOf(const MCADFin* other);
    // Starts this fin with the other's last point; false when either has no points or this
    // fin already starts there.
    virtual bool PrependLastPointOf(const MCADFin* other);
    virtual bool EndsAtStartOf(const MCADFin* other) const;
    virtual bool StartsAtEndOf(const MCADFin* other) const;
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const;
    virtual void SetScale(const double& scale, const bool& propagate);
    virtual void GetCurveParameters(MCADParameterList_1d& params) const;
    virtual void GetCurveParametersBetween(MCADParameterList_1d& params, double a, double b) const;
    // 1 based on a UV curve, 2 on a 3D curve, 0 without a curve.
    virtual int GetCurveKind() const;
    int GetCommonCurveKindOf() const { return GetCurveKind(); }
    virtual int GetPointCount() const { return int(m_points.size()); }
    virtual void RemoveLastPoint()
    {
        if (!m_points.empty())
            m_points.pop_back();
    }
    // A surface curve is held as it is; a UV curve (SetCurve2D) or a 3D curve (SetCurve3D) is
    // wrapped in a new surface curve on
    // the fin's UV surface (the loop's face's); any other curve leaves the fin without one.
    virtual void SetCurve2D(MCADCurve* curve, bool sameSense);
    virtual void SetCurve3D(MCADCurve* curve, bool sameSense);
    virtual MCADUVSurface* GetUVSurface() const;
    MCAD3DVUVSurfaceCurve* GetCurve() const { return m_curve.Get(); }

    // The curve lies on the face's surface with the face's scale; false without a curve.
    bool IsOnSurfaceOf(const MCADFace& face) const;
    size_t AppendPoint(const MCADUVLoopPoint& point);
    void Reverse();
    // The UV positions of all points but the last; the point count minus one.
    int CollectPointsExceptLast(MCADPoint2dDoubleList& list) const;
    // Fills the point list from the curve, the first point continuing where the previous
    // fin ended. A fin without a curve keeps the points it holds.
    int Segment(const MCADSegmentationParameters& parameters, const MCADFin* previous);

    MCADLoopBase* GetLoop() const { return m_loop; }
    void SetLoop(MCADLoopBase* loop) { m_loop = loop; }
    bool IsSameSense() const { return m_sameSense; }
    void SetSameSense(bool sameSense) { m_sameSense = sameSense; }
    std::vector<MCADUVLoopPoint>& Points() { return m_points; }
    const std::vector<MCADUVLoopPoint>& Points() const { return m_points; }

private:
    MCADLoopBase* m_loop = nullptr;
    AHandle<MCAD3DVUVSurfaceCurve> m_curve;
    std::vector<MCADUVLoopPoint> m_points;
    bool m_sameSense = true;
};

class MCADFinList : public std::list<AHandle<MCADFin>> {
public:
    virtual ~MCADFinList() = default;
};
