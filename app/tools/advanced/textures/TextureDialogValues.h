#pragma once
// The values behind the texture dialog that are worked out rather than typed: tile sizes
// coupled to size percentages (and U to V when uniform), the logarithmic size sliders and
// the rotation taken from a picked edge.
#include <cstdint>

namespace Textures {

constexpr double kMinSizePercent = 10;
constexpr double kMaxSizePercent = 1000;

// Sliders run 0..200: 0, 100 and 200 are 10, 100 and 1000 percent.
int SizeToSliderPosition(double percent);
double SliderPositionToSize(int position);

// Size percentages and tile sizes in pixels of one texture, against the reference tile
// size (the bitmap at 100 %). Each setter returns the parameter flags to apply: scale U
// (0x008), scale V (0x010) or both when uniform.
struct TextureSizes {
    double sizeU = 100, sizeV = 100;
    double tileWidth = 10, tileHeight = 10;
    double referenceWidth = 10, referenceHeight = 10;
    bool uniform = true;

    uint32_t SetTileWidth(double width);
    uint32_t SetTileHeight(double height);
    uint32_t SetSizeU(double percent);
    uint32_t SetSizeV(double percent);

private:
    uint32_t SetSize(int axis, double percent);
};

// Rotation in degrees that lines the texture up with the edge from a to b (its angle to
// the X axis), folded into (-45, 45] by quarter turns; an edge at exactly 45 or 135
// degrees keeps it, one without length gives 0.
float RotationFromEdge(const double a[3], const double b[3]);

} // namespace Textures
