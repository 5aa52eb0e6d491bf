#pragma once
// The laser overlap display: with "enable_show_field_overlaps" on, every band of the
// platform where two lasers' fields overlap is drawn by drawing the platform and its parts
// a second time in the band's colour, clipped to the band. The view calls it as one of its
// frame layers.
#include <array>
#include <cstdint>

namespace CorvanCore {
class DataSet;
class IRenderingContext;
} // namespace CorvanCore

namespace machines_ui {

// A clip plane a x + b y + c z + d >= 0 keeps.
struct OverlapClipPlane {
    float a = 0, b = 0, c = 0, d = 0;
};

// The two planes of a band along axis `orientation` (0 x, 1 y): the first keeps what lies
// above position - width / 2, the second what lies below position + width / 2 (halves by
// integer division). A width of 0 keeps nothing but the plane itself.
std::array<OverlapClipPlane, 2> OverlapZonePlanes(int32_t orientation, int32_t position, int32_t width);

// The display pass for the data set's platform: nothing while the display is off, in a
// front end other than the full application, without a machine or without bands. The
// context's clip planes are as they were afterwards.
void DrawLaserOverlapZones(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);

} // namespace machines_ui
