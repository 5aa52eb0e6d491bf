#pragma once
// The rulers of the 3D view: a band below the viewport and one left of it, each 35 pixels
// wide, showing the scale of the view in a decimal step between 40 and 400 pixels with a
// unit text that switches between the metric units.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/gdi/GdiText.h"

namespace ViewRulers {

constexpr int32_t kBandWidth = 35;

struct State {
    bool left = false;
    bool bottom = false;
    bool suppressed = false;
};

// The "Rulers" preferences: "show" both, "bottom", "left".
struct Settings {
    bool show = false;
    bool bottom = false;
    bool left = false;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// Decides which rulers fit the client rectangle and gives the 3D viewport that leaves room
// for them (the viewport keeps its top). An empty client shows no ruler.
Rect Layout(State& state, const Settings& settings, const Rect& client);

// Pixels per user unit: the unit's length in internal units over the world size of one
// pixel (the visible height over the viewport height when the viewport is wider than high,
// else the visible width over its width). 0 for an empty view.
double PixelsPerUnit(double unitLength, double visibleWidth, double visibleHeight, int32_t viewportWidth,
                     int32_t viewportHeight);

struct Scale {
    // Pixels of one labelled step (40 to 400) and its power of ten in user units.
    double stepPixels = 0;
    int32_t exponent = 0;
    std::wstring stepText;
    std::wstring unitText;
    // The step text and the unit text, a blank between them when both are there.
    std::wstring label;
};

// `metric`: the user unit is the millimetre, whose multiples get their own names.
Scale ComputeScale(double pixelsPerUnit, const std::wstring& unitName, bool metric);

struct Tick {
    int32_t offset = 0; // pixels from the axis start along the ruler
    int32_t length = 0; // 4, 8 every 5th, 13 every 10th
    int32_t number = -1; // the number shown at every 10th tick, else -1
};

// The ticks along a ruler of `extent` pixels, minor ticks a tenth of a step apart, stopping
// before `stopAt` pixels (where the label starts).
std::vector<Tick> Ticks(double stepPixels, int32_t extent, int32_t stopAt);

// What the overlay pass draws the rulers with.
struct Style {
    COLORREF background = RGB(255, 255, 255); // the view's background, at the bands' outer edges
    COLORREF ruler = RGB(128, 128, 128);      // the ruler colour, at the axes
    HPEN pen = nullptr;                       // the overlay pen for axes and ticks (null: black)
    HFONT font = nullptr;                     // the overlay font (null: the context's own)
};

// Constant opacity of the bands over the 3D picture.
constexpr BYTE kBandOpacity = 180;

// Paints the shown rulers around `viewport` (the rectangle Layout gave) onto the view's
// context: the bands blended over the picture, the axes, the ticks with their numbers and
// the label. Nothing is drawn while drawing is suppressed. The context's objects, modes and
// colours are as before afterwards.
void Draw(HDC dc, const State& state, const Rect& viewport, const Scale& scale, const Style& style);

} // namespace ViewRulers
