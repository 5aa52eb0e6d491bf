#pragma once
// The editor's sweep work without its window: the sweep template the parameter dialog
// edits, its check, the names of new sweeps, a polyline drawn in the picture turned into a
// sweep of the tooling, where a sweep lies in the scene and which sweep lies under a pixel.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tooling/model/ToolingGlobal.h"

namespace CorvanCore {
class DataSet;
}

namespace ToolingEditor2D {

class EditorScene;
class IEditorCanvas;

// Lengths in internal units. The defaults are those of an editor whose settings were never
// read.
struct SweepValues {
    double radius = 0, tolerance = 100, roundingRadius = 0, roundingTolerance = 100;
    bool rounded = true, closed = false;
};

constexpr unsigned kSweepRadiusMessage = 34308;
constexpr unsigned kSweepToleranceMessage = 34312;

// 0 when the values make a sweep, else the message to show: the radius (and, when rounded,
// the rounding radius) must be above 0, then the tolerance (and the rounding tolerance).
unsigned ValidateSweep(const SweepValues& values);
// The values a sweep carries.
SweepValues ValuesOfSweep(const MToolingSweep& sweep);
void ApplySweepValues(MToolingSweep& sweep, const SweepValues& values);

// "Sweep" and the counter, counted on; a counter below 0 first starts at the number of
// sweeps the tooling holds.
std::wstring NextSweepName(const MToolingGlobal& tooling, int& counter);

// A sweep along the points (scene coordinates on the level's plane of the viewing axis)
// with the template's values, appended to the tooling's features; null (nothing added) for
// fewer than two points. Its outline holds the points' coordinates along the two screen
// axes, so that it is drawn right at any zoom.
MToolingSweep* AddEditorSweep(MToolingGlobal& tooling, const std::vector<ToolingPoint3>& points,
                              const SweepValues& values, int axisCode, int32_t level, int& counter);

// The polyline's end: with two points or more a sweep along them (AddEditorSweep) as one
// undo step; fewer make no sweep and run no step at all, since even a refused step costs
// the redo list. The points are emptied either way.
MToolingSweep* FinishEditorPolyline(MToolingGlobal& tooling, std::vector<ToolingPoint3>& points,
                                    const SweepValues& values, int axisCode, int32_t level, int& counter);

// The sweep takes the values as one undo step; no operation counts it as applied any more.
// A body it has is built anew into the data set along them, and the old one is kept for undo,
// which puts it back on the sweep. False when the sweep had a body and no new one could be
// built (the sweep is left without one; undo brings the old back).
bool EditEditorSweep(MToolingGlobal& tooling, MToolingSweep& sweep, const SweepValues& values,
                     CorvanCore::DataSet* set);

// The sweep's points in scene coordinates.
std::vector<ToolingPoint3> SweepScenePoints(const MToolingSweep& sweep);

// The sweep of the viewing axis whose drawn line passes within a few pixels of the pixel,
// the nearest when several do; null for none. Its distance in pixels goes to `distance`.
MToolingSweep* PickSweep(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x, int y,
                         double* distance = nullptr);

// What a click of the select mode takes: the hole with a corner near it (PickHole), unless
// a sweep's line passes nearer; null for neither.
MToolingFeature* PickEditorFeature(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x,
                                   int y);

// The polyline being drawn, in pixels: a circle of 4 pixels about each point, the segments
// between them, the rubber segment from the last point to the pointer (when `pointer` is
// given) and, for a closed outline of two points or more, the closing segment from the
// first point to the pointer.
void PaintPolyline(IEditorCanvas& canvas, const std::vector<std::pair<int, int>>& pixels,
                   const std::pair<int, int>* pointer, bool closed);

// The pixel (x, y) turned about the polyline's last pixel (fromX, fromY) onto the nearest
// eighth of a turn at the same distance, as Shift draws.
void SnapToEighthTurn(int& x, int& y, int fromX, int fromY);

} // namespace ToolingEditor2D
