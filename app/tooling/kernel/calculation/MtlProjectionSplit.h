#pragma once
// The split points of the automatic projection: a ring-shaped parting surface (one outer
// contour round the part's one hole contour) gets four corner points on its hole contour,
// lower left, lower right, upper right and upper left, found by the turns of the contour or
// picked by the user, and checked to lie along the contour in that order. Each side of the
// hole between two split points is then cast outwards onto the outer contour, the ring cut
// along chords from those images to the split points, and every piece filled along the
// direction of its side.
#include <array>
#include <cstdint>
#include <string>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

class MtlProjectionSplit {
public:
    enum Code : int32_t {
        kOk = 0,
        kMissingSplitPoint = 1,
        kProjectionMissing = 2,
        kProjectionNotOnOuter = 3,
        kNoHole = 4,
        kTwoHoles = 5,
        kNoOuter = 6,
        kTwoOuters = 7,
        kSplitOrder = 8,
        kProjectionOrder = 9,
    };
    // Not a corner: the direction itself (10 + axis) or none.
    static constexpr uint8_t kNoCorner = 100;

    struct Slot {
        MtlPartingBorderPoint* point = nullptr;
        uint8_t cutFirst = 1, cutSecond = 0;
        uint8_t corner = kNoCorner;
    };

    explicit MtlProjectionSplit(MtlPartingSurface* surface = nullptr) : m_surface(surface) {}

    MtlPartingSurface* Surface() const { return m_surface; }
    void SetSurface(MtlPartingSurface* surface);
    void ResetSplit();
    // The hole's turns give the four corners; then the check.
    bool FindSplitPoints();
    bool FindSplitContours();
    bool CheckSplitPoints();
    // The point becomes corner k's when it lies on the hole contour between the split
    // points of the corners before and after k; false otherwise (code 8 when it is on the
    // hole but out of order, the code unchanged when it is not on the hole).
    bool SetSplitPoint(int k, MtlPartingBorderPoint* point);

    const Slot& GetSlot(int k) const { return m_slots[size_t(k & 3)]; }
    // Which of corner k's two chords are cut: the first from the image of the corner on
    // the side after it, the second from the image on the side before it.
    void SetCuts(int k, bool first, bool second);

    // Side k (corner k to corner k + 1) cast in its direction (-Y, +X, +Y, -X) onto the
    // outer contour: the images of corner k and k + 1 are projections 2k and 2k + 1. False
    // with code 2 (an image missing), 3 (one off the outer contour) or 9 (out of order).
    bool ProjectSplitPoints();
    // The projection, the outer stretches between the two images of each corner given
    // heights by length, the cuts of the slots' flags (no refill), then every piece its
    // side's user-direction fill. False when the projection fails (nothing cut then).
    // Once cut, the split points and images are cleared: the cuts copy and move points.
    bool ExecuteSplit(MtlNearLineTable* nearLine = nullptr);
    MtlPartingBorderPoint* Projection(int i) const { return m_projections[size_t(i & 7)]; }
    // Pieces 0-7 of the last split, two per side in side order, piece 6 the surface
    // itself; null where no cut made one.
    MtlPartingSurface* Piece(int i) const { return m_pieces[size_t(i & 7)]; }
    int32_t result = kOk;
    MtlPartingBorderContour* Hole() const { return m_hole; }
    MtlPartingBorderContour* Outer() const { return m_outer; }

    // The corner code of a hole point from its incoming and outgoing directions: 0 to 3
    // for the four corners, 10 to 13 for a straight run along -Y, +X, +Y, -X, else 100.
    static uint8_t CornerCode(const MtlPartingBorderPoint& p);
    static std::wstring SplitErrorText(int32_t code);

private:
    // Walking the hole forwards from the point after `from` up to `to` (inclusive), whether
    // `sought` is met.
    bool MeetsBetween(const MtlPartingBorderPoint* from, const MtlPartingBorderPoint* to,
                      const MtlPartingBorderPoint* sought) const;

    void CutAtSplitPoints(MtlNearLineTable* nearLine);
    void SetSideDirections();

    MtlPartingSurface* m_surface;
    std::array<Slot, 4> m_slots{};
    std::array<MtlPartingBorderPoint*, 8> m_projections{};
    std::array<MtlPartingSurface*, 8> m_pieces{};
    MtlPartingBorderContour* m_hole = nullptr;
    MtlPartingBorderContour* m_outer = nullptr;
    double m_centre[2] = {0, 0};
    double m_corners[4][2] = {};
};
