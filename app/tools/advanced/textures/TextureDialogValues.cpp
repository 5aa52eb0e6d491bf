/*
 * Converts between size percentages, tile sizes and slider positions, and folds an edge's
 * direction into a rotation. The public setters turn their input into a percentage and meet in
 * SetSize, which keeps percentage and tile size in step.
 */
#include "tools/advanced/textures/TextureDialogValues.h"

#include <algorithm>
#include <cmath>

#include "tools/advanced/textures/TextureParameters.h"

namespace Textures {

int SizeToSliderPosition(double percent)
{
    percent = std::clamp(percent, kMinSizePercent, kMaxSizePercent);
    // Each half of the slider has its own curve and both cut off the fraction: 250 percent gives
    // 139, and 50 gives 22, which converts back to about 49.7.
    if (percent >= 100)
        return int((std::log10(percent / 100) + 1) * 100);
    return int(100 - (std::log10(1.1 - percent / 100) + 1) * 100);
}

double SliderPositionToSize(int position)
{
    position = std::clamp(position, 0, 200);
    if (position >= 100)
        return std::pow(10.0, position / 100.0 - 1) * 100;
    return (1.1 - std::pow(10.0, (100 - position) / 100.0 - 1)) * 100;
}

uint32_t TextureSizes::SetSize(int axis, double percent)
{
    const double size = std::clamp(percent, kMinSizePercent, kMaxSizePercent);
    const int count = uniform ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        // When uniform, the second pass gives the other axis the same percentage of its own
        // reference: 200 percent of 50 by 20 is 100 by 40.
        const int a = (axis + i) % 2;
        (a == 0 ? sizeU : sizeV) = size;
        (a == 0 ? tileWidth : tileHeight) = (a == 0 ? referenceWidth : referenceHeight) * size / 100;
    }
    return uniform ? kParamScaleU | kParamScaleV : (axis == 0 ? kParamScaleU : kParamScaleV);
}

uint32_t TextureSizes::SetTileWidth(double width)
{
    // Guards the division below; returning no flags tells the caller that nothing changed.
    if (referenceWidth <= 0)
        return 0;
    return SetSize(0, width / referenceWidth * 100);
}

uint32_t TextureSizes::SetTileHeight(double height)
{
    if (referenceHeight <= 0)
        return 0;
    return SetSize(1, height / referenceHeight * 100);
}

uint32_t TextureSizes::SetSizeU(double percent)
{
    return referenceWidth > 0 ? SetSize(0, percent) : 0;
}

uint32_t TextureSizes::SetSizeV(double percent)
{
    return referenceHeight > 0 ? SetSize(1, percent) : 0;
}

float RotationFromEdge(const double a[3], const double b[3])
{
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length < 1.4901161e-8)
        return 0;
    // A line has no direction: pointing it to positive Y (positive X along the X axis)
    // gives the same edge the same rotation whichever end was picked first or lies nearer
    // the origin.
    if (d[1] < 0 || (d[1] == 0 && d[0] < 0))
        for (double& c : d)
            c = -c;
    // Z counts only in the length, so an edge straight along Z comes out at 90 and folds to 0;
    // direction (1, 2, 0) gives 63.4 and folds to -26.6.
    double angle = std::acos(std::clamp(d[0] / length, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
    if (angle > 45 && angle < 135)
        angle -= 90;
    else if (angle > 135)
        angle -= 180;
    return float(angle);
}

} // namespace Textures
