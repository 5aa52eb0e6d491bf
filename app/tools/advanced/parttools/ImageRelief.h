#pragma once
// A picture turned into a relief plaque: the picture's grey values (dark high, light low, on
// a logarithmic scale) as a relief sunk into a rectangular frame, one vertex per pixel. The
// builder takes doubles for the pixel sizes and checks every size before it allocates, so a
// tiny pixel or a huge picture is refused rather than merged or overflowed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MStlBase;

namespace ImageRelief {

// One grey value per pixel, column by column: grey[i * height + k] for column i (left to
// right) and row k (row 0 the bottom row of the picture).
struct GreyGrid {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> grey;
    uint16_t At(uint32_t i, uint32_t k) const { return grey[size_t(i) * height + k]; }
};

// The grey of one pixel: truncate(0.299 red + 0.589 green + 0.114 blue).
uint16_t GreyOf(uint32_t red, uint32_t green, uint32_t blue);
// Straight 0xAARRGGBB pixels, top row first, into the grid (alpha ignored).
GreyGrid GreyGridFromPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
// The picture file through the platform's decoders (BMP, PNG, JPEG); false when it cannot
// be read, the grid then empty.
bool ReadGreyGrid(const std::wstring& path, GreyGrid& out);
// Only the picture's size, for the dialog's aspect ratio; false when it cannot be read.
bool ReadPictureSize(const std::wstring& path, uint32_t& width, uint32_t& height);

// What the builder needs besides the grey values; lengths in internal units.
struct ReliefSizes {
    double pixelX = 0, pixelY = 0;
    double reliefHeight = 0;
    double frameDepth = 0;
    // left (x-), right (x+), top (y+), bottom (y-)
    double frame[4] = {0, 0, 0, 0};
};

enum class ReliefCheck { Ok, NoPixels, PixelTooSmall, ReliefTooLow, FrameNotDeeper, FrameTooNarrow, TooLarge, Cancelled };
// The smallest pixel side the builder takes, in internal units: below it neighbouring
// pixel centres could truncate onto the same point.
constexpr double kMinPixelUnits = 2.0;
ReliefCheck CheckRelief(uint32_t width, uint32_t height, const ReliefSizes& sizes);

// The triangles the plaque of a W x H picture has: 2WH + 4W + 4H + 20.
uint64_t PlaqueTriangleCount(uint32_t width, uint32_t height);

// Adds the plaque's triangles to the empty mesh and finishes it; the plaque stands on z = 0
// with its outer corner at the origin. Refused (mesh untouched) unless CheckRelief is Ok.
// `going`, when given, hears the share done (0..1) now and then; false cancels, and the
// mesh is left empty.
ReliefCheck BuildImageRelief(const GreyGrid& grid, const ReliefSizes& sizes, MStlBase& mesh,
                             const std::function<bool(double)>& going = {});

// The part name of a picture: the path with its extension replaced by "stl"; empty when the
// path names no file.
std::wstring PartNameOfPicture(const std::wstring& path);

} // namespace ImageRelief
