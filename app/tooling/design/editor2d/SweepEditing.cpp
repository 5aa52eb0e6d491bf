/*
 * Polylines drawn in the editor become sweep features here, and existing sweeps are changed,
 * picked and painted. FinishEditorPolyline wraps AddEditorSweep in an undo step, and
 * EditEditorSweep does the same for new parameters, rebuilding the body if there was one. Both
 * refresh the sweep's viewOutline from its scene points. Picking works in pixels: the scene
 * projects those points, and the distance to each drawn segment decides. The tooling owns the
 * sweeps, so the pointers handed out are borrowed.
 */
#include "tooling/design/editor2d/SweepEditing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tooling/design/editor2d/EditorScene.h"
#include "tooling/design/editor2d/EditorUndo.h"
#include "tooling/design/editor2d/HoleEditing.h"

namespace ToolingEditor2D {

namespace {

// The screen axes (horizontal, vertical) and the depth axis of an axis code, as the scene
// lays them out.
void AxesOf(int axisCode, int& h, int& v, int& depth)
{
    // Code 1 gives h = 1, v = 2, depth = 0; code 2 gives 0, 2, 1; code 3 gives 0, 1, 2. The code
    // must be 1 to 3, or depth is no valid index.
    h = axisCode == 1 ? 1 : 0;
    v = axisCode == 3 ? 1 : 2;
    depth = axisCode - 1;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    // A segment of no length takes t = 0, which avoids dividing by zero and measures to its one
    // point. The clamp keeps the foot on the segment: from (13, 4) to the segment (0, 0)-(10, 0),
    // t = 1.3 becomes 1 and the distance is 5.
    double t = length > 0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

} // namespace

unsigned ValidateSweep(const SweepValues& values)
{
    // Two flags are kept so that the radius message wins when both are wrong. A NaN fails the
    // comparisons too and is refused.
    bool radiusOk = values.radius > 0, toleranceOk = values.tolerance > 0;
    if (values.rounded) {
        radiusOk = radiusOk && values.roundingRadius > 0;
        toleranceOk = toleranceOk && values.roundingTolerance > 0;
    }
    if (!radiusOk)
        return kSweepRadiusMessage;
    return toleranceOk ? 0 : kSweepToleranceMessage;
}

SweepValues ValuesOfSweep(const MToolingSweep& sweep)
{
    SweepValues v;
    v.radius = sweep.paramA;
    v.tolerance = sweep.paramB;
    v.roundingRadius = sweep.paramC;
    v.roundingTolerance = sweep.paramD;
    v.rounded = sweep.pairTwoEnabled != 0;
    v.closed = sweep.modeFlag != 0;
    return v;
}

// The mirror of ValuesOfSweep: a parameter added to one belongs in the other. The outline and the
// body are not touched, so the caller has to renew them.
void ApplySweepValues(MToolingSweep& sweep, const SweepValues& values)
{
    sweep.paramA = values.radius;
    sweep.paramB = values.tolerance;
    sweep.paramC = values.roundingRadius;
    sweep.paramD = values.roundingTolerance;
    sweep.pairTwoEnabled = values.rounded ? 1 : 0;
    sweep.modeFlag = values.closed ? 1 : 0;
}

std::wstring NextSweepName(const MToolingGlobal& tooling, int& counter)
{
    // With a counter of -1 and two sweeps present, the count gives 2 and the name is Sweep3. Later
    // calls only count on, so removing a sweep does not bring its number back.
    if (counter < 0)
        counter = int(std::count_if(tooling.features.begin(), tooling.features.end(), [](const auto& f) {
            return dynamic_cast<const MToolingSweep*>(f.get()) != nullptr;
        }));
    return L"Sweep" + std::to_wstring(++counter);
}

MToolingSweep* AddEditorSweep(MToolingGlobal& tooling, const std::vector<ToolingPoint3>& points,
                              const SweepValues& values, int axisCode, int32_t level, int& counter)
{
    // This test comes before the name is made, so a refused polyline uses up no number.
    if (points.size() < 2)
        return nullptr;
    axisCode = std::clamp(axisCode, 1, 3);
    int h = 0, v = 0, depth = 0;
    AxesOf(axisCode, h, v, depth);
    std::vector<ToolingPoint2> outline;
    outline.reserve(points.size());
    for (const ToolingPoint3& p : points) {
        // The coordinate along the viewing axis is dropped; the sweep gets the level in its place.
        const int32_t c[3] = {p.x, p.y, p.z};
        outline.push_back({c[h], c[v]});
    }
    auto sweep = std::make_unique<MToolingSweep>(uint8_t(axisCode), outline, values.radius, values.tolerance,
                                                 values.roundingRadius, values.roundingTolerance, level,
                                                 uint8_t(values.rounded ? 1 : 0), uint8_t(values.closed ? 1 : 0));
    sweep->SetName(NextSweepName(tooling, counter));
    sweep->viewOutline = SweepScenePoints(*sweep);
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    MToolingSweep* added = sweep.get();
    tooling.features.push_back(std::move(sweep));
    return added;
}

std::vector<ToolingPoint3> SweepScenePoints(const MToolingSweep& sweep)
{
    return sweep.ScenePoints();
}

MToolingSweep* PickSweep(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x, int y,
                         double* distance)
{
    // Grip in pixels, the limit itself included. It is also what the caller finds in distance when
    // no sweep is hit.
    constexpr double kGrip = 4;
    MToolingSweep* best = nullptr;
    double bestDistance = kGrip;
    for (MToolingFeature* feature : features) {
        auto* sweep = dynamic_cast<MToolingSweep*>(feature);
        if (!sweep || sweep->side != scene.axisCode)
            continue;
        const auto points = SweepScenePoints(*sweep);
        std::vector<std::pair<int, int>> pixels;
        for (const ToolingPoint3& p : points)
            pixels.push_back(scene.ToScreen(p.x, p.y, p.z));
        // The closing edge of a closed sweep can be picked as well. With two points it would only
        // repeat the one segment.
        if (sweep->modeFlag && pixels.size() > 2)
            pixels.push_back(pixels.front());
        for (size_t i = 1; i < pixels.size(); ++i) {
            const double d = SegmentDistance(x, y, pixels[i - 1].first, pixels[i - 1].second, pixels[i].first,
                                             pixels[i].second);
            // At equal distance the sweep later in the list wins.
            if (d <= bestDistance) {
                best = sweep;
                bestDistance = d;
            }
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

MToolingSweep* FinishEditorPolyline(MToolingGlobal& tooling, std::vector<ToolingPoint3>& points,
                                    const SweepValues& values, int axisCode, int32_t level, int& counter)
{
    MToolingSweep* sweep = nullptr;
    if (points.size() >= 2)
        RunEditorStep(tooling, [&] {
            sweep = AddEditorSweep(tooling, points, values, axisCode, level, counter);
            return sweep != nullptr;
        });
    points.clear();
    return sweep;
}

bool EditEditorSweep(MToolingGlobal& tooling, MToolingSweep& sweep, const SweepValues& values,
                     CorvanCore::DataSet* set)
{
    // Noted before the edit, which takes the body away; both the kind of undo step and the result
    // depend on it.
    const bool hadBody = sweep.part != nullptr;
    const auto edit = [&] {
        ApplySweepValues(sweep, values);
        sweep.viewOutline = SweepScenePoints(sweep);
        // The new tube is in no operand's mesh yet.
        for (const auto& op : tooling.operations)
            if (op && op->tool == &sweep)
                op->valueA = 0;
        if (hadBody) {
            // The old body has to be put aside for undo before BuildPart makes the new one, and
            // the new parameters must already be set by then.
            TakeBodyOutForUndo(sweep);
            sweep.BuildPart(set);
        }
        // The step succeeds even if no body came out, so that it can be undone.
        return true;
    };
    if (hadBody)
        RunEditorBodyStep(tooling, edit);
    else
        RunEditorStep(tooling, edit);
    return !hadBody || sweep.part != nullptr;
}

MToolingFeature* PickEditorFeature(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x,
                                   int y)
{
    int32_t holeDistance = 0;
    double sweepDistance = 0;
    MHole* hole = PickHole(features, scene, x, y, &holeDistance);
    MToolingSweep* sweep = PickSweep(features, scene, x, y, &sweepDistance);
    // The sweep wins a tie: a hole at 3 pixels loses to a sweep at 3 or 2.5, but wins against one
    // at 3.5. Without a sweep the hole is taken without comparing.
    if (hole && (!sweep || holeDistance < sweepDistance))
        return hole;
    return sweep;
}

void PaintPolyline(IEditorCanvas& canvas, const std::vector<std::pair<int, int>>& pixels,
                   const std::pair<int, int>* pointer, bool closed)
{
    if (pixels.empty())
        return;
    canvas.SetPen(kSelectedColour, false);
    constexpr int kRing = 12;
    constexpr double kRadius = 4;
    // Each circle is twelve chords with ends rounded to whole pixels; the first runs from (x + 4,
    // y) to (x + 3, y + 2).
    for (const auto& [x, y] : pixels)
        for (int k = 0; k < kRing; ++k) {
            const double a = 2 * std::numbers::pi * k / kRing, b = 2 * std::numbers::pi * (k + 1) / kRing;
            canvas.Line(x + int(std::lround(kRadius * std::cos(a))), y + int(std::lround(kRadius * std::sin(a))),
                        x + int(std::lround(kRadius * std::cos(b))), y + int(std::lround(kRadius * std::sin(b))));
        }
    for (size_t i = 1; i < pixels.size(); ++i)
        canvas.Line(pixels[i - 1].first, pixels[i - 1].second, pixels[i].first, pixels[i].second);
    if (!pointer)
        return;
    canvas.Line(pixels.back().first, pixels.back().second, pointer->first, pointer->second);
    if (closed && pixels.size() >= 2)
        canvas.Line(pixels.front().first, pixels.front().second, pointer->first, pointer->second);
}

void SnapToEighthTurn(int& x, int& y, int fromX, int fromY)
{
    if (x == fromX && y == fromY)
        return;
    const double dx = double(x) - fromX, dy = double(y) - fromY;
    const double distance = std::hypot(dx, dy);
    // The angle is counted in eighths of a turn, rounded and turned back into radians. From (0,
    // 0), the pixel (10, 6) lies at 0.69 eighths, which becomes 1. Its distance of 11.66 then
    // gives 8.25 on both axes, cut to (8, 8).
    const double angle = std::round(std::atan2(dy, dx) * 4 / M_PI) * M_PI / 4;
    x = fromX + int(std::trunc(distance * std::cos(angle)));
    y = fromY + int(std::trunc(distance * std::sin(angle)));
}

} // namespace ToolingEditor2D
