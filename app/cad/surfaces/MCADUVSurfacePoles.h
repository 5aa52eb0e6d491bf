#pragma once
// The pole sides of a UV surface: sides of its parameter rectangle that map to one 3D point
// (a sphere's v limits, a cone's apex). Found by sampling each side (unless the surface
// names them itself), one 3D point kept per pole. Side codes are the rectangle's border
// positions: 0 u lower, 1 u upper, 2 v lower, 3 v upper, 4-7 corners, 8 none.
//
// MCADUVRegularGrid: a u list and a v list whose product is a grid of UV nodes, which the
// surface fills and the projection searches for a start point.
#include <array>
#include <cstdint>

#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADPointLists.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADUVSurface;

class MCADUVSurfacePoles {
public:
    static constexpr int kNoSide = 8;
    // The largest extent of a side's sample images that still makes it a pole, divided by
    // the surface's scale.
    static constexpr double kPoleExtent = 1.732;

    explicit MCADUVSurfacePoles(MCADUVSurface* surface);
    MCADUVSurfacePoles(const MCADUVSurfacePoles&) = default;
    MCADUVSurfacePoles& operator=(const MCADUVSurfacePoles&) = default;
    virtual ~MCADUVSurfacePoles() = default;

    // Direction 0 = u: a pole on side 0 or 1; otherwise on side 2 or 3.
    virtual bool HasPoleInDirection(int direction) const;
    virtual bool HasPoleAtLower(int direction) const { return m_isPole[direction == 0 ? 0 : 2]; }
    virtual bool HasPoleAtUpper(int direction) const { return m_isPole[direction == 0 ? 1 : 3]; }
    // For a surface that knows its poles (from FillPoles); sides outside 0..3 are ignored.
    virtual void SetPole(int side, const MMPoint3d<double>& point);
    // The pole count.
    virtual int Detect();
    virtual int GetPoleCount() const;
    virtual int GetPolePoints(MCADPoint3dDoubleList& points) const;
    virtual int GetPolePointsInModel(MCADPoint3dDoubleList& points) const;
    virtual bool IsOnPole(const MCADUV& uv, double tolerance) const { return FindPoleSide(uv, tolerance) != kNoSide; }
    // The first pole whose point is strictly closer than tolerance; kNoSide when none.
    virtual int FindPoleNear(const MMPoint3d<double>& point, double tolerance) const;
    // The first pole side the UV point lies on, a corner counting for both its sides.
    virtual int FindPoleSide(const MCADUV& uv, double tolerance) const;
    // A point on a pole takes the reference's free coordinate; false when on none.
    virtual bool MoveAlongPole(MCADUV& uv, const MCADUV& reference) const;
    virtual void Clear() { m_isPole = {false, false, false, false}; }

    bool IsPole(int side) const { return side >= 0 && side < 4 && m_isPole[size_t(side)]; }
    const MMPoint3d<double>& GetPolePoint(int side) const { return m_polePoints[size_t(side & 3)]; }

private:
    MCADUVSurface* m_surface;
    std::array<bool, 4> m_isPole{};
    std::array<MMPoint3d<double>, 4> m_polePoints{};
};

class MCADUVRegularGrid {
public:
    virtual ~MCADUVRegularGrid() = default;
    virtual void ClipToRectangle(const MCADUVRectangle& rectangle, bool addLimits);
    // The v list's count afterwards.
    virtual int AddRectangleLimits(const MCADUVRectangle& rectangle);
    virtual size_t GetNodeCount() const { return m_lists[0].size() * m_lists[1].size(); }
    virtual void Clear();

    MCADParameterList_1d& List(int axis) { return m_lists[size_t(axis & 1)]; }
    const MCADParameterList_1d& List(int axis) const { return m_lists[size_t(axis & 1)]; }
    // The grid is searched only when both lists hold more than one value.
    bool IsUsable() const { return m_lists[0].size() > 1 && m_lists[1].size() > 1; }

private:
    std::array<MCADParameterList_1d, 2> m_lists;
};
