#pragma once
// Re-selecting a support surface by a local support angle, the surface border's copy and
// the wall distance of one border edge.
#include <cstdint>
#include "kernel/mesh/regions/MStlGrowBorder.h"

class MStlBase;
struct MStlPoint;

// The triangle's selection mark (its scratch byte) while a surface is re-selected.
enum SupportSelectionMark : uint8_t { MARK_FREE = 0, MARK_SELECTED = 1, MARK_OTHER_SURFACE = 100 };

// Grow pass of the re-selection: takes neighbours across the border whose unit normal's z
// is at most `threshold`, never triangles of another surface, keeping the border free of
// self-crossings (the base's guards).
class MSupportGrowBorder : public MStlGrowBorderWithIntersectionTest {
public:
    explicit MSupportGrowBorder(MStlBase* mesh);
    bool CanTake(MStlTriangle* t) override;
    // Only the crossing guard: seen from above, steep faces fold onto lines, where the
    // turn guards would refuse every one of them.
    bool FindCandidate() override;
    // Shrink pass: selected triangles that do not qualify leave the selection.
    void Shrink(const std::vector<MStlTriangle*>& selection);
    static bool Qualifies(const MStlTriangle* t, float threshold);

    uint8_t mode = 0;
    float threshold = -0.8660254f;
};

// The target emptied, then every source contour appended with its points (coordinates,
// mesh point and flags); the contours' own fields keep their defaults.
void CopyStlBorder(MStlBorder& target, const MStlBorder& source);

// One border edge probed for a wall beyond it.
struct WallEdge {
    MStlPoint* end = nullptr;   // Q
    MStlPoint* start = nullptr; // P
    int32_t originX = 0, originY = 0;
    int32_t dirX = 0, dirY = 0;
    float length = 0.0f;
};

// The depth of the surface in front of the edge where the part beyond it falls away by
// more than `limit`, 0 otherwise. Walks are capped at `maxSteps` triangles.
int32_t WallProbe(WallEdge& edge, int32_t limit, float fraction, uint32_t maxSteps);
int32_t WallDistance(WallEdge& edge, int32_t limit, uint32_t maxSteps);
