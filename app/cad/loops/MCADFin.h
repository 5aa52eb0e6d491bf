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
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const;
    virtual void SetScale(const double& scale, const bool& propagate);
    // 1 based on a UV curve, 2 on a 3D curve, 0 without a curve.
    virtual int GetCurveKind() const;
    int GetCommonCurveKindOf() const { return GetCurveKind(); }
    virtual int GetPointCount() const { return int(m_points.size()); }
    virtual void RemoveLastPoint()
    {
        if (!m_points.empty())
            m_points.pop_back();
    }
    virtual MCADUVSurface* GetUVSurface() const;

    // The curve lies on the face's surface with the face's scale; false without a curve.
    bool IsOnSurfaceOf(const MCADFace& face) const;
    size_t AppendPoint(const MCADUVLoopPoint& point);
    void Reverse();
    // The UV positions of all points but the last; the point count minus one.
    int CollectPointsExceptLast(MCADPoint2dDoubleList& list) const;
    // Fills the point list from the curve. A fin without a curve keeps the points it holds.
    int Segment(const MCADSegmentationParameters& parameters, const MCADFin* previous);

    MCADLoopBase* GetLoop() const { return m_loop; }
    void SetLoop(MCADLoopBase* loop) { m_loop = loop; }
    bool IsSameSense() const { return m_sameSense; }
    void SetSameSense(bool sameSense) { m_sameSense = sameSense; }
    std::vector<MCADUVLoopPoint>& Points() { return m_points; }
    const std::vector<MCADUVLoopPoint>& Points() const { return m_points; }

private:
    MCADLoopBase* m_loop = nullptr;
    std::vector<MCADUVLoopPoint> m_points;
    bool m_sameSense = true;
};

class MCADFinList : public std::list<AHandle<MCADFin>> {
public:
    virtual ~MCADFinList() = default;
};
