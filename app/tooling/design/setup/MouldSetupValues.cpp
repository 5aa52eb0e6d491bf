/*
 * Converts a mould block between millimetres and the kernel's integer box, and keeps size, margins
 * and walls consistent as one of them changes. A block starts from either the walls or an existing
 * box, edits then adjust it, CheckBlock evens out its margins and tests it, and FillMouldBox
 * writes the result. The `units` argument is the number of internal units in a millimetre
 * throughout.
 */
#include "tooling/design/setup/MouldSetupValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/field2d/M2dFieldBox.h"

namespace ToolingDesign {

double PartBounds::ExtentMm(int axis, double units) const
{
    return std::fabs(double(max[size_t(axis)]) - double(min[size_t(axis)])) / units;
}

int32_t ToInternal(double millimetres, double units)
{
    const double v = std::round(millimetres * units);
    // Clamped before the cast, because converting an out-of-range double to int32_t is undefined.
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

void MouldBlock::FromWalls(const PartBounds& part, double units)
{
    for (int a = 0; a < 3; ++a) {
        const double extent = part.ExtentMm(a, units);
        size[size_t(a)] = float(extent + 2.0 * wall[size_t(a)] / units);
        const float each = float((size[size_t(a)] - extent) / 2.0);
        margin[size_t(a)] = {each, each};
    }
    cutX = cutY = std::max(size[0], size[1]) / 2.0f;
}

// The walls and both tolerances keep the values they had. A margin comes out negative where the
// part sticks out of the box.
void MouldBlock::FromBox(const M2dFieldBox& box, const PartBounds& part, double units)
{
    shape = box.shape;
    const int32_t lo[3] = {box.minX, box.minY, box.minZ}, hi[3] = {box.maxX, box.maxY, box.maxZ};
    for (size_t a = 0; a < 3; ++a) {
        size[a] = float(std::fabs(double(hi[a]) - double(lo[a])) / units);
        margin[a] = {float((double(part.min[a]) - lo[a]) / units), float((double(hi[a]) - part.max[a]) / units)};
    }
    cutX = float(box.cutX / units);
    cutY = float(box.cutY / units);
}

void MouldBlock::RebalanceMargins(const PartBounds& part, double units)
{
    for (size_t a = 0; a < 3; ++a) {
        // Half the slack goes to each side, so the difference between them survives: size 120,
        // extent 100 and margins 4 and 6 give slack 10, hence 9 and 11.
        const float slack = float(size[a] - part.ExtentMm(int(a), units)) - (margin[a][0] + margin[a][1]);
        margin[a][0] += slack / 2;
        margin[a][1] += slack / 2;
    }
}

void MouldBlock::SetMargin(int axis, int side, float value, const PartBounds& part, double units)
{
    auto& m = margin[size_t(axis)];
    m[size_t(side)] = value;
    m[size_t(1 - side)] = float(size[size_t(axis)] - part.ExtentMm(axis, units)) - value;
}

void MouldBlock::ChangeWall(int axis, float before, float after, const PartBounds& part, double units)
{
    auto& m = margin[size_t(axis)];
    const float sum = m[0] + m[1];
    if (sum == 0) {
        m = {after, after};
        size[size_t(axis)] = float(part.ExtentMm(axis, units)) + 2 * after;
    } else {
        const float d = after - before;
        // Both margins scale by one factor, which keeps their ratio: 4 and 6 with a wall going
        // from 5 to 7 give g = 0.4, so 5.6 and 8.4, and the size grows by 4. A zero sum would
        // divide by zero here.
        const float g = 2 * d / sum;
        m[0] += m[0] * g;
        m[1] += m[1] * g;
        size[size_t(axis)] += 2 * d;
    }
    wall[size_t(axis)] = ToInternal(after, units);
}

uint32_t CheckBlock(MouldBlock& block, const PartBounds& part, double units)
{
    // The margins change even when a check below refuses the block.
    block.RebalanceMargins(part, units);
    if (block.shape != MOULD_BOX) {
        if (block.size[0] < 2 * block.cutX)
            return kBlockNarrowInX;
        if (block.size[1] < 2 * block.cutY)
            return kBlockNarrowInY;
    }
    for (size_t a = 0; a < 3; ++a)
        if (std::fabs(double(part.max[a]) - double(part.min[a])) >= double(block.size[a]) * units)
            return kBlockMissesPart;
    return 0;
}

// The bounds come from the margins alone and `size` is not read, so the two must already agree.
void FillMouldBox(const MouldBlock& block, const PartBounds& part, double units, M2dFieldBox& box)
{
    // Each bound is worked out in single precision first, as the block's values are.
    const auto lower = [&](size_t a) { return ToInternal(float(part.min[a] - block.margin[a][0] * units), 1.0); };
    const auto upper = [&](size_t a) { return ToInternal(float(part.max[a] + block.margin[a][1] * units), 1.0); };
    box.minX = lower(0);
    box.maxX = upper(0);
    box.minY = lower(1);
    box.maxY = upper(1);
    box.minZ = lower(2);
    box.maxZ = upper(2);
    box.cutX = ToInternal(float(block.cutX * units), 1.0);
    box.cutY = ToInternal(float(block.cutY * units), 1.0);
    uint8_t shape = block.shape;
    if (shape == MOULD_CUT_BOX && (box.cutX == 0 || box.cutY == 0))
        shape = MOULD_BOX;
    if (shape == MOULD_ROUNDED_BOX || shape == MOULD_CYLINDER) {
        box.tolerance =
            ToInternal(shape == MOULD_ROUNDED_BOX ? block.roundedTolerance : block.cylinderTolerance, units);
        // A tolerance that rounds to 0 internal units turns the shape into a plain box, which then
        // takes the 0.1 mm default below.
        if (box.tolerance == 0)
            shape = MOULD_BOX;
    }
    if (shape == MOULD_BOX || shape == MOULD_CUT_BOX)
        box.tolerance = ToInternal(0.1, units);
    box.shape = shape;
    ComputeBoxOutline(box);
}

} // namespace ToolingDesign
