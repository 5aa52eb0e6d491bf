#pragma once
// The mould block of a set-up: its sizes, cuts and tolerances in millimetres, the margins
// between the part's bounds and the block faces, the default walls, and how they follow one
// another when the user edits one of them. Kept apart from the dialog so that the rules can
// be checked without windows.
#include <array>
#include <cstdint>

#include "kernel/field2d/M2dField.h"

namespace ToolingDesign {

// The part's bounding box in internal units: minimum and maximum per axis.
struct PartBounds {
    std::array<int32_t, 3> min{}, max{};
    // |max - min| in millimetres.
    double ExtentMm(int axis, double units) const;
};

struct MouldBlock {
    std::array<float, 3> size{}; // outer block size, millimetres
    float cutX = 0, cutY = 0; // cuts, corner radius or cylinder radius, millimetres
    float roundedTolerance = 0.1f, cylinderTolerance = 0.1f; // millimetres
    std::array<int32_t, 3> wall{}; // default walls, internal units
    uint8_t shape = MOULD_BOX;
    // Margin between the part and the block face, [axis][0 negative side, 1 positive side].
    std::array<std::array<float, 2>, 3> margin{{{5, 5}, {5, 5}, {5, 5}}};

    // A new set-up: the block is the part with a wall on every side.
    void FromWalls(const PartBounds& part, double units);
    // A re-edit: the block as the part's existing mould box has it.
    void FromBox(const M2dFieldBox& box, const PartBounds& part, double units);
    // The slack between size and part plus margins shared equally by both sides.
    void RebalanceMargins(const PartBounds& part, double units);
    // One margin typed: the opposite one takes the rest, the block size stays.
    void SetMargin(int axis, int side, float value, const PartBounds& part, double units);
    // One wall typed (millimetres, from `before` to `after`): margins grow by their share and
    // the block by twice the change; margins that sum to 0 both become the wall.
    void ChangeWall(int axis, float before, float after, const PartBounds& part, double units);
};

// What OK of the set-up answers: 0 when the block fits, else the message that says why.
enum : uint32_t {
    kBlockNarrowInX = 34101,
    kBlockNarrowInY = 34102,
    kBlockMissesPart = 36594,
};
// The checks of OK in their order; the margins are rebalanced first.
uint32_t CheckBlock(MouldBlock& block, const PartBounds& part, double units);
// The block as the field's mould box (after CheckBlock answered 0); the outline is made.
void FillMouldBox(const MouldBlock& block, const PartBounds& part, double units, M2dFieldBox& box);

// Millimetres to internal units, half away from zero.
int32_t ToInternal(double millimetres, double units);

} // namespace ToolingDesign
