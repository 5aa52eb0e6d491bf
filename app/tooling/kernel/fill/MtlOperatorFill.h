#pragma once
// The fill operators of a parting surface: each triangulates the area inside the
// surface's parting border and writes every triangle into both sides of the surface, the
// lower one gap/2 below the border heights and the upper one gap/2 above. An operator
// lives for one fill: constructed on the surface (it copies the border into a working
// border of its own), Fill once, destroyed.
//
// The max-delta family cuts ears in the order of a score of the ear's closing segment
// (steepest first, along a direction, closest to the surface width, along the normals);
// the horizontal fill clips ears plainly and lays the result on the surface's plane.
// Ties between equal scores go by the points' creation numbers, so the same surface gives
// the same triangles in every run.
#include <cstdint>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/containers/M3dBorder.h"

// Contour marks of a working point.
enum : uint8_t { FILL_MARK_NONE = 0, FILL_MARK_OUTER = 1, FILL_MARK_HOLE = 2 };

struct MtlFillPointData {
    static constexpr uint32_t NO_CONTOUR = 65535;
    uint32_t lower = M2dField::NONE; // the point of the lower half-field it stands for
    uint32_t upper = M2dField::NONE;
    int32_t height = 0;
    float score = 0;
    uint8_t mark = FILL_MARK_NONE;
    uint8_t hasDirection = 0;
    uint32_t contourNumber = NO_CONTOUR;
    double direction[2] = {0, 0}; // of the normals and centre fills, while hasDirection
    uint64_t serial = 0; // creation number: the order of equal scores
    // Scratch of the ear cutting: a version of the point's outgoing edge, and the edge that
    // the point's diagonal was last found to cross with that edge's version then.
    uint32_t edgeVersion = 0;
    uint32_t witnessVersion = 0;
    const void* witness = nullptr;
};

using MtlFillPoint = M3dBorderPoint<double, MtlFillPointData>;

class MtlFillContour : public M3dBorderContourBase<double, MtlFillPointData, MtlFillPoint, MtlFillContour> {};

class MtlFillBorder : public M3dBorder<double, MtlFillPointData, MtlFillContour> {};

class MtlOperatorFillBase {
public:
    // Copies the surface's border into the working border; source points without a mark
    // get theirs first (outer or hole, and their contour's number).
    explicit MtlOperatorFillBase(MtlPartingSurface& surface);
    MtlOperatorFillBase(const MtlOperatorFillBase&) = delete;
    MtlOperatorFillBase& operator=(const MtlOperatorFillBase&) = delete;
    virtual ~MtlOperatorFillBase() = default;

    // True when done.
    virtual bool Fill() = 0;

    MtlFillBorder& WorkBorder() { return border; }
    MtlPartingSurface& Surface() { return *surface; }

protected:
    // A copy of `source` right after `after` (at the end when null) with a new creation
    // number.
    MtlFillPoint* CopyPoint(MtlFillContour& c, const MtlFillPoint& source, MtlFillPoint* after);
    // The triangle (a, b, c) into the lower and the upper side of `target`, with the
    // heights gap/2 below and above (or 0 without heights); not on a side that is missing
    // or where two of its field points are the same.
    void EmitTriangle(MtlPartingSurface& target, const MtlFillPointData& a, const MtlFillPointData& b,
                      const MtlFillPointData& c, bool withHeights);

    M2dField* field = nullptr;
    M2dField* lowerField = nullptr;
    M2dField* upperField = nullptr;
    MtlPartingSurface* surface = nullptr;
    MtlFillBorder border;
    uint64_t nextSerial = 0;
};

// Fill types 4, 5 and 6: holes bridged, plain ear clipping, every triangle at height 0 on
// both sides (facing 0 below, 1 above); the dispatch then lays them on the plane.
class MtlOperatorFillHorizontal : public MtlOperatorFillBase {
public:
    using MtlOperatorFillBase::MtlOperatorFillBase;
    bool Fill() override;
};

class MtlOperatorFillMaxDelta : public MtlOperatorFillBase {
public:
    explicit MtlOperatorFillMaxDelta(MtlPartingSurface& surface);

    // Prepares every point, then the contours, then cuts each contour down to two points,
    // best-scored ear first. Always true.
    bool Fill() override;

    // Once per point before PrepareContours, and for the two new ends of a hole bridge
    // (source null); a copy made by a split gets its source point.
    virtual void PreparePoint(MtlFillPoint& p, const MtlFillPoint* source);
    // For each cut ear tip and the last two points of each contour.
    virtual void ReleasePoint(MtlFillPoint& p);
    // The score of a new segment from a to b: the ear closed by the highest goes first.
    virtual float Score(const MtlFillPoint& a, const MtlFillPoint& b) const = 0;
    // Joins the holes into their outer contours.
    virtual void PrepareContours();
    // Only the sides of the target get triangles; the gap stays the operator's surface's.
    virtual void SetTargetSurface(MtlPartingSurface* s) { targetSurface = s; }
    MtlPartingSurface* GetTargetSurface() const { return targetSurface; }

protected:
    // Each hole of an outer contour's region bridged to it at the best-scored pair of one
    // of five sample points of the contour and a hole point that see each other.
    void JoinHoles();
    void CutContour(MtlFillContour& c);

    MtlPartingSurface* targetSurface = nullptr;
};

// Fill type 2: the ear whose closing segment is steepest first.
class MtlOperatorFillZ : public MtlOperatorFillMaxDelta {
public:
    using MtlOperatorFillMaxDelta::MtlOperatorFillMaxDelta;
    float Score(const MtlFillPoint& a, const MtlFillPoint& b) const override;
};

// The ears whose closing segment runs along a direction first; contours are split at
// their turning points across the direction before they are cut.
class MtlOperatorFillMaxDeltaDirectional : public MtlOperatorFillMaxDelta {
public:
    using MtlOperatorFillMaxDelta::MtlOperatorFillMaxDelta;
    float Score(const MtlFillPoint& a, const MtlFillPoint& b) const override;
    // Joins holes, then splits every contour at its turning points while one has a partner.
    void PrepareContours() override;
    virtual const double* Direction(double out[2]) const = 0;

protected:
    // One split of the contour at its first turning point with a partner; false when none.
    bool SplitAtTurningPoint(MtlFillContour& c);
};

// Fill type 0.
class MtlOperatorFillX : public MtlOperatorFillMaxDeltaDirectional {
public:
    using MtlOperatorFillMaxDeltaDirectional::MtlOperatorFillMaxDeltaDirectional;
    const double* Direction(double out[2]) const override;
};

// Fill type 1.
class MtlOperatorFillY : public MtlOperatorFillMaxDeltaDirectional {
public:
    using MtlOperatorFillMaxDeltaDirectional::MtlOperatorFillMaxDeltaDirectional;
    const double* Direction(double out[2]) const override;
};

// Fill type 3: along the surface's projection direction.
class MtlOperatorFillUserDirectional : public MtlOperatorFillMaxDeltaDirectional {
public:
    using MtlOperatorFillMaxDeltaDirectional::MtlOperatorFillMaxDeltaDirectional;
    const double* Direction(double out[2]) const override;
};

// Fill type 8: segments between two contours closest in length to the surface's width
// first; segments within one contour last.
class MtlOperatorFillOffset : public MtlOperatorFillMaxDelta {
public:
    explicit MtlOperatorFillOffset(MtlPartingSurface& surface);
    float Score(const MtlFillPoint& a, const MtlFillPoint& b) const override;
    int32_t GetWidth() const { return width; }

protected:
    int32_t width = 0; // the surface's width truncated towards zero
};

// Fill type 9: segments along the points' directions (the bisector normals) first.
class MtlOperatorFillNormals : public MtlOperatorFillOffset {
public:
    using MtlOperatorFillOffset::MtlOperatorFillOffset;
    void PreparePoint(MtlFillPoint& p, const MtlFillPoint* source) override;
    void ReleasePoint(MtlFillPoint& p) override;
    float Score(const MtlFillPoint& a, const MtlFillPoint& b) const override;
};

// Fill type 10: scored as the normals fill, with directions away from the mould box's
// centre.
class MtlOperatorFillCenter : public MtlOperatorFillOffset {
public:
    explicit MtlOperatorFillCenter(MtlPartingSurface& surface);
    void PreparePoint(MtlFillPoint& p, const MtlFillPoint* source) override;
    void ReleasePoint(MtlFillPoint& p) override;
    float Score(const MtlFillPoint& a, const MtlFillPoint& b) const override;
    double CentreX() const { return centreX; }
    double CentreY() const { return centreY; }

protected:
    double centreX = 0;
    double centreY = 0;
};
