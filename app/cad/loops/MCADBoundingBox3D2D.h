#pragma once
// A loop's or a fin's points boxed twice: their 3D positions and their UV positions. The
// small-fin and close-point correctors judge a stretch of loop by both extents.
#include "cad/core/MCADBoundingBox3D.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADFin;
class MCADLoop;
class MCADUVLoopPoint;

class MCADBoundingBox3D2D : public MCADBoundingBox3D {
public:
    MCADBoundingBox3D2D() { Reset(); }

    // Empty, then every point of the fin (of the loop, fin after fin); 0.
    virtual int SetFromFin(const MCADFin& fin);
    virtual int SetFromLoop(const MCADLoop& loop);
    // Both boxes empty: the first point defines each, so no corner stays at the origin.
    void Reset() override;
    // Every 3D extent at most size, the UV extents at most maxU and maxV; an empty box fits.
    virtual bool FitsWithin(double size, double maxU, double maxV) const;

    void AddPoint(const MCADUVLoopPoint& point);
    // The union with another box, both in 3D and in UV.
    void Extend(const MCADBoundingBox3D2D& other);
    // The UV extent along an axis (0 u, 1 v); 0 while empty.
    double UVLength(int axis) const;
    const MCADUVRectangle& GetRectangle() const { return m_rectangle; }

private:
    MCADUVRectangle m_rectangle;
};
