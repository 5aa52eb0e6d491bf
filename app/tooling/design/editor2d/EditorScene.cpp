/*
 * Shows the selected parts along one axis for the 2D editor: their meshes are cut at a level into
 * section wires, which are painted with the sharp edges, the features, an axis legend and the
 * level lines. Fit gathers the parts' box, turns the camera and sets the window; ComputeSection
 * then cuts within that box, and Paint draws from the stored view, wires and levels without
 * cutting again. A change of selection or axis therefore needs a new Fit and section before the
 * next paint. Coordinates stay in scene units until the view matrix turns them into pixels.
 */
#include "tooling/design/editor2d/EditorScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/editor2d/SweepEditing.h"
#include "tooling/model/objects/Holes.h"

namespace ToolingEditor2D {

namespace {

// Start values of an empty box, the minimum above the maximum: the first part's limits replace
// both through min and max.
constexpr int32_t kNoMin = std::numeric_limits<int32_t>::max();
constexpr int32_t kNoMax = std::numeric_limits<int32_t>::min() + 1;

// Rounds halves away from zero (2.5 to 3, -2.5 to -3). Values that are not finite give 0, and the
// clamp keeps the conversion to int from overflowing.
int RoundPixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -1e9, 1e9);
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

SectionAxis ToSectionAxis(int axis) { return axis == 0 ? SectionAxis::X : axis == 1 ? SectionAxis::Y : SectionAxis::Z; }

// A placement that only swaps, flips and shifts axes by whole units: scene axis i is mesh
// axis column[i] times sign[i], plus shift[i]. An axis plane of the scene is then an axis
// plane of the mesh, and the mesh's wires map onto the scene exactly, so the mesh is cut
// where it lies.
struct AxisPlacement {
    // With scene x = 10 - mesh y, column[0] is 1, sign[0] is -1 and shift[0] is 10. The shift has
    // 64 bits because values up to 4e9 are accepted.
    std::array<int, 3> column{0, 1, 2};
    std::array<int, 3> sign{1, 1, 1};
    std::array<int64_t, 3> shift{0, 0, 0};
};

// Returns false when the placement turns by other angles, scales, or shifts by fractions; out may
// then be half filled and must not be used.
bool AsAxisPlacement(const MMTransformMatrix& placement, AxisPlacement& out)
{
    out = AxisPlacement();
    if (placement.IsIdentity())
        return true;
    // The matrix is probed through its effect: the image of the origin is the shift, and the image
    // of each unit vector less that origin is a column of the linear part.
    MMPoint3d<double> origin;
    placement.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
    double linear[3][3];
    for (int j = 0; j < 3; ++j) {
        MMPoint3d<double> c;
        placement.Transform(c, MMPoint3d<double>(j == 0, j == 1, j == 2), false);
        linear[0][j] = c.x - origin.x;
        linear[1][j] = c.y - origin.y;
        linear[2][j] = c.z - origin.z;
    }
    const double t[3] = {origin.x, origin.y, origin.z};
    bool used[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        int found = -1;
        for (int j = 0; j < 3; ++j) {
            const double v = linear[i][j];
            // Each row must hold exactly one entry of 1 or -1 and zeros otherwise, within 1e-12; a
            // second unit entry or any other value rejects the placement.
            if (std::fabs(std::fabs(v) - 1) < 1e-12) {
                if (found >= 0)
                    return false;
                found = j;
                out.sign[size_t(i)] = v < 0 ? -1 : 1;
            } else if (std::fabs(v) > 1e-12) {
                return false;
            }
        }
        // A mesh axis may serve one scene axis only, and the shift must be whole to 1e-9, as the
        // wires are mapped in integers.
        if (found < 0 || used[found] || !std::isfinite(t[i]) || std::fabs(t[i]) > 4e9 ||
            std::fabs(t[i] - std::round(t[i])) > 1e-9)
            return false;
        used[found] = true;
        out.column[size_t(i)] = found;
        out.shift[size_t(i)] = int64_t(std::llround(t[i]));
    }
    return true;
}

// The features' drawing through the canvas: rectangles and ellipses as lines, inverted
// drawing as XOR.
class CanvasDrawing : public IToolingDrawing {
public:
    CanvasDrawing(IEditorCanvas& canvas, double zoom) : m_canvas(canvas), m_zoom(zoom) {}
    double Zoom() const override { return m_zoom; }
    void BeginInverted() override
    {
        // The colour and the XOR state are kept apart, so a pen begun inside an inverted stretch
        // also inverts, and ending the stretch sets the same colour back to plain drawing.
        m_xor = true;
        m_canvas.SetPen(m_colour, true);
    }
    void EndInverted() override
    {
        m_xor = false;
        m_canvas.SetPen(m_colour, false);
    }
    void BeginPen(uint32_t colour) override
    {
        m_colour = colour;
        m_canvas.SetPen(colour, m_xor);
    }
    void EndPen() override {}
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    }
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        // Dividing by 2.0 keeps half pixels: left 0 and right 5 give the centre 2.5. The outline
        // is a ring of 48 points, one every 7.5 degrees.
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        std::vector<ToolingPoint2> ring;
        constexpr int kSteps = 48;
        for (int i = 0; i < kSteps; ++i) {
            const double a = 2 * M_PI * i / kSteps;
            ring.push_back({RoundPixel(cx + rx * std::cos(a)), RoundPixel(cy + ry * std::sin(a))});
        }
        Polygon(ring);
    }
    void Polyline(const std::vector<ToolingPoint2>& points) override
    {
        for (size_t i = 1; i < points.size(); ++i)
            m_canvas.Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    void Polygon(const std::vector<ToolingPoint2>& points) override
    {
        Polyline(points);
        // Two points are not closed: the closing line would run over the first one, and in XOR
        // drawing would erase it.
        if (points.size() > 2)
            m_canvas.Line(points.back().x, points.back().y, points.front().x, points.front().y);
    }

private:
    IEditorCanvas& m_canvas;
    double m_zoom;
    uint32_t m_colour = 0;
    bool m_xor = false;
};

} // namespace

std::vector<CorvanCore::Part*> SelectedParts(CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    if (set)
        CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    return parts;
}

// Tells whether a feature belongs to the shown level. It must have been made for the same axis; a
// hole matches anywhere between its ends, anything else just at its own level.
bool FeatureAtLevel(const MToolingFeature& feature, int axisCode, int32_t level)
{
    if (feature.side != axisCode)
        return false;
    if (dynamic_cast<const MToolingSweep*>(&feature))
        return feature.level == level || (axisCode == 2 && feature.level == -level);
    if (auto* hole = dynamic_cast<const MHole*>(&feature)) {
        // Top may be the smaller value, so the ends are ordered first. For axis code 2 the level
        // counts with either sign: a hole from 200 to 500 matches 300 and -300 there, but only 300
        // for the other codes.
        const int32_t low = std::min(hole->top, hole->bottom), high = std::max(hole->top, hole->bottom);
        const int32_t at = axisCode == 2 ? -level : level;
        return (low <= at && at <= high) || (low <= level && level <= high);
    }
    return feature.level == level;
}

EditorScene::EditorScene()
{
    boxMin.fill(kNoMin);
    boxMax.fill(kNoMax);
}

void EditorScene::Orient()
{
    // The camera's angles turn about Z first: along X the parts' Y runs to the right and Z up.
    if (axisCode == 1)
        viewPoint.SetAngles(-90, 0, 270);
    else if (axisCode == 2)
        viewPoint.SetAngles(-90, 0, 0);
    else
        viewPoint.SetAngles(0, 0, 0);
}

// Reads the camera's rotation, so Orient must have run for the current axis code before this.
void EditorScene::SetWindowOn(const std::array<double, 3>& low, const std::array<double, 3>& high, double margin)
{
    // The window lies in the turned scene: the box's corners turned about the centre.
    const MMTransformMatrix& rotation = viewPoint.GetRotationMatrix();
    double x1 = std::numeric_limits<double>::max(), y1 = x1, x2 = -x1, y2 = -x1;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose low or high for x, y and z: corner 5 takes high x, low y
        // and high z.
        const MMPoint3d<double> p((corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                                  (corner & 4) ? high[2] : low[2]);
        MMPoint3d<double> q;
        rotation.Transform(q, p, false);
        x1 = std::min(x1, q.x);
        x2 = std::max(x2, q.x);
        y1 = std::min(y1, q.y);
        y2 = std::max(y2, q.y);
    }
    // The margin is a fraction of the extent and is added on both sides: 0.05 of a width of 200
    // adds 10 left and 10 right.
    const float mx = float(margin * (x2 - x1)), my = float(margin * (y2 - y1));
    viewPoint.SetViewWindow(x1 - mx, y1 - my, x2 + mx, y2 + my);
}

// Returns the lowest and highest level along the viewing axis, or 0 and 0 when no selected part
// has a box.
std::pair<int32_t, int32_t> EditorScene::Fit(CorvanCore::DataSet* set)
{
    boxMin.fill(kNoMin);
    boxMax.fill(kNoMax);
    for (CorvanCore::Part* part : SelectedParts(set)) {
        CorvanCore::IntegerBox box;
        static_cast<CorvanCore::IBoundingBox&>(*part).GetBoundingBox(box, true, MMTransformMatrix());
        if (!box.IsNonEmpty())
            continue;
        // The box holds its limits in pairs, minimum then maximum: v[2] and v[3] are those of y.
        for (size_t a = 0; a < 3; ++a) {
            boxMin[a] = std::min(boxMin[a], box.v[2 * a]);
            boxMax[a] = std::max(boxMax[a], box.v[2 * a + 1]);
        }
    }
    // Comes before the early return, so the camera faces the right way even without parts, and
    // before SetWindowOn, which needs the new rotation.
    Orient();
    if (!HasBox())
        return {0, 0};
    MMPoint3d<double> centre;
    // Summed in 64 bits, since two int32 limits of 2000000000 would overflow in 32.
    centre.x = double((int64_t(boxMin[0]) + boxMax[0]) / 2);
    centre.y = double((int64_t(boxMin[1]) + boxMax[1]) / 2);
    centre.z = double((int64_t(boxMin[2]) + boxMax[2]) / 2);
    viewPoint.SetCenter(centre);
    SetWindowOn({double(boxMin[0]), double(boxMin[1]), double(boxMin[2])},
                {double(boxMax[0]), double(boxMax[1]), double(boxMax[2])}, 0.05);
    // Taken right after the window is set, so it is the scale of the fitted view before any
    // zooming.
    fitScale[size_t(axisCode)] = std::fabs(viewPoint.GetProjectionMatrix().matrix[0]);
    const int a = ViewingAxis();
    return {boxMin[size_t(a)], boxMax[size_t(a)]};
}

void EditorScene::ComputeSection(CorvanCore::DataSet* set, int32_t level)
{
    // The old wires go first and the bounds follow them, so a section that cuts nothing leaves no
    // earlier extent behind.
    section.wires.Clear();
    SectionWireBounds(section);
    // The level is remembered as asked and just the cut is clamped: in a box from 0 to 1000, a
    // request for 1500 cuts at 1000 while features are still compared with 1500.
    currentLevel = level;
    const int a = ViewingAxis();
    if (HasBox())
        level = std::clamp(level, boxMin[size_t(a)], boxMax[size_t(a)]);
    std::vector<int32_t> buffer;
    const auto cut = [&](MStlBase& mesh, int meshAxis, int32_t c) {
        const SectionAxis axis = ToSectionAxis(meshAxis);
        // Counting comes first because it sizes the trace buffer, four values per crossing
        // triangle: 10 triangles get 40. With no crossing nothing is traced or appended.
        const uint32_t crossing = CountCrossingTriangles(mesh, axis, c);
        if (crossing == 0)
            return false;
        buffer.assign(size_t(crossing) * 4, 0);
        size_t written = 0;
        TraceSectionWires(mesh, buffer, written, axis, c);
        AppendSectionWires(buffer, section.wires, written, axis, c);
        return true;
    };
    for (CorvanCore::Part* part : SelectedParts(set)) {
        MStlBase* mesh = part->GetStl();
        if (!part->IsVisible() || !mesh || mesh->GetStorageState() != MStlStorageState::Standard)
            continue;
        AxisPlacement axes;
        if (AsAxisPlacement(part->GetTransformation(), axes)) {
            // Solves scene = sign * mesh + shift for the mesh plane; the sign is its own inverse.
            // Level 300 with shift 100 and sign -1 gives -200, and 100 + 200 is 300 again.
            const int64_t c = (int64_t(level) - axes.shift[size_t(a)]) * axes.sign[size_t(a)];
            if (c < std::numeric_limits<int32_t>::min() || c > std::numeric_limits<int32_t>::max())
                continue;
            // Marks where this part's wires will begin. Those before it already have scene
            // coordinates and must not be mapped twice; a null tail means the list was empty, so
            // mapping starts at its head.
            auto* before = section.wires.tail;
            if (!cut(*mesh, axes.column[size_t(a)], int32_t(c)))
                continue;
            // The new wires into scene coordinates; they lie in the part's box.
            const auto map = [&axes](int i, const int32_t m[3]) {
                return int32_t(axes.sign[size_t(i)] * int64_t(m[axes.column[size_t(i)]]) + axes.shift[size_t(i)]);
            };
            for (auto* node = before ? before->next : section.wires.head; node; node = node->next) {
                SECTION_WIRE& w = node->value;
                // Both ends are copied before writing, because with swapped axes y may need the
                // mesh x that the first assignment has replaced.
                const int32_t p1[3] = {w.x1, w.y1, w.z1}, p2[3] = {w.x2, w.y2, w.z2};
                w.x1 = map(0, p1), w.y1 = map(1, p1), w.z1 = map(2, p1);
                w.x2 = map(0, p2), w.y2 = map(1, p2), w.z2 = map(2, p2);
            }
            continue;
        }
        // A turned placement: the mesh in scene coordinates while it is cut, back in place
        // afterwards.
        CorvanCore::Utilities::TempTransformedStl placed(part, true);
        cut(*mesh, a, level);
    }
    // The bounds must cover the finished, mapped wires, as ZoomToSection frames the view with
    // them.
    SectionWireBounds(section);
}

// Stores the level of one axis; an axis outside 0 to 2 changes nothing.
void EditorScene::SetLevel(CorvanCore::DataSet* set, int axis, int32_t level)
{
    if (axis < 0 || axis > 2)
        return;
    levels[size_t(axis)] = level;
    currentLevel = level;
    // The section depends on the viewing axis alone. The levels of the other two axes place the
    // lines that Paint draws across the view, which need no new cut.
    if (axis == ViewingAxis())
        ComputeSection(set, level);
}

void EditorScene::Zoom(double factor)
{
    viewPoint.Zoom(factor);
    Orient();
}

bool EditorScene::ZoomToSection()
{
    // Without wires the bounds frame nothing, so the view is left as it is and the caller gets
    // false.
    if (!section.wires.head)
        return false;
    SetWindowOn({double(section.minX), double(section.minY), double(section.minZ)},
                {double(section.maxX), double(section.maxY), double(section.maxZ)}, 0.05);
    Orient();
    return true;
}

bool EditorScene::Resize(int width, int height)
{
    // An empty client area, as a minimised window has, is refused and the last viewport stays.
    if (width <= 0 || height <= 0)
        return false;
    viewPoint.SetViewportRect(0, 0, width, height);
    Orient();
    return true;
}

// Fetches the view matrix anew on every call; Paint fetches it once for its many edges and wires
// and uses this just for sweep points and hole positions.
std::pair<int, int> EditorScene::ToScreen(double x, double y, double z) const
{
    MMTransformMatrix matrix;
    viewPoint.GetViewMatrix(matrix);
    MMPoint3d<double> q;
    matrix.Transform(q, MMPoint3d<double>(x, y, z), false);
    return {RoundPixel(q.x), RoundPixel(q.y)};
}

// Later steps lie over earlier ones: edges, section, holes, sweeps, legend, then the level lines.
// Although const, it may build or refresh the wireframe data of the parts' meshes.
void EditorScene::Paint(IEditorCanvas& canvas, CorvanCore::DataSet* set,
                        const std::vector<MToolingFeature*>& features, int width, int height) const
{
    canvas.Clear(width, height);
    MMTransformMatrix matrix;
    viewPoint.GetViewMatrix(matrix);
    const auto screen = [&matrix](const MMPoint3d<double>& p) {
        MMPoint3d<double> q;
        matrix.Transform(q, p, false);
        return std::pair<int, int>(RoundPixel(q.x), RoundPixel(q.y));
    };
    if (showWireframe) {
        canvas.SetPen(kWireframeColour, false);
        for (CorvanCore::Part* part : SelectedParts(set)) {
            MStlBase* mesh = part->GetStl();
            if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
                continue;
            MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
            // Must precede the edge queries below, which read this data.
            wireframe.Refresh();
            const MMTransformMatrix& placement = part->GetTransformation();
            mesh->ForEachTriangle([&](MStlTriangle* t) {
                for (int e = 0; e < 3; ++e) {
                    MStlTriangle* other = nullptr;
                    // Each sharp edge once: from the triangle of the lower address.
                    if (!wireframe.IsContourEdge(t, e, other) || (other && other < t))
                        continue;
                    // Edge e runs from point e to the next one, wrapping round: edge 2 joins
                    // points 2 and 0. An edge without a neighbour has no second triangle to draw
                    // it and passes the address test.
                    const MStlPoint* a = t->points[e];
                    const MStlPoint* b = t->points[(e + 1) % 3];
                    MMPoint3d<double> pa, pb;
                    placement.Transform(pa, MMPoint3d<double>(a->x, a->y, a->z), false);
                    placement.Transform(pb, MMPoint3d<double>(b->x, b->y, b->z), false);
                    const auto [x1, y1] = screen(pa);
                    const auto [x2, y2] = screen(pb);
                    canvas.Line(x1, y1, x2, y2);
                }
            });
        }
    }
    if (showSection) {
        canvas.SetPen(kAxisColour[ViewingAxis()], false);
        for (auto* node = section.wires.head; node; node = node->next) {
            const SECTION_WIRE& w = node->value;
            const auto [x1, y1] = screen(MMPoint3d<double>(w.x1, w.y1, w.z1));
            const auto [x2, y2] = screen(MMPoint3d<double>(w.x2, w.y2, w.z2));
            canvas.Line(x1, y1, x2, y2);
        }
    }
    CanvasDrawing drawing(canvas, std::fabs(viewPoint.GetProjectionMatrix().matrix[0]));
    // Holes first, then sweeps.
    for (int pass = 0; pass < 2; ++pass)
        for (MToolingFeature* feature : features) {
            // A null entry casts to null and counts as no sweep; the test on the next line then
            // drops it before it is used.
            const bool sweep = dynamic_cast<MToolingSweep*>(feature) != nullptr;
            if (!feature || sweep != (pass == 1))
                continue;
            // A hidden part hides its features too, while features attached to no part stay
            // visible.
            if (feature->part && !feature->part->IsVisible())
                continue;
            if (!allLevels && !FeatureAtLevel(*feature, axisCode, currentLevel))
                continue;
            // Selection wins over attachment: a selected feature has the selected colour whether
            // or not it belongs to a part.
            const uint32_t colour = feature->IsSelected() ? kSelectedColour : feature->part ? kAttachedColour : kFreeColour;
            feature->DrawInEditor(drawing, colour, axisCode);
            // A sweep's line through its points in the scene, whatever the zoom.
            if (auto* sweep = dynamic_cast<MToolingSweep*>(feature); sweep && sweep->side == axisCode) {
                std::vector<ToolingPoint2> line;
                for (const ToolingPoint3& p : SweepScenePoints(*sweep)) {
                    const auto [x, y] = ToScreen(p.x, p.y, p.z);
                    line.push_back({x, y});
                }
                drawing.BeginPen(colour);
                // The flag marks a closed outline, whose last point is joined to the first.
                if (sweep->modeFlag)
                    drawing.Polygon(line);
                else
                    drawing.Polyline(line);
                drawing.EndPen();
            }
            // The box kinds draw nothing placed: their placing outline at their place instead.
            auto* hole = dynamic_cast<MHole*>(feature);
            if (hole && hole->side == axisCode &&
                (dynamic_cast<MHoleBox*>(hole) || dynamic_cast<MHoleCutBox*>(hole) ||
                 dynamic_cast<MHoleRoundedBox*>(hole))) {
                const auto [x, y] = ToScreen(hole->position.x, hole->position.y, hole->position.z);
                drawing.BeginPen(colour);
                hole->DrawPlacingShape(drawing, ToolingPoint2{x, y});
                drawing.EndPen();
            }
        }
    // The axis legend in the lower left corner.
    const int s = std::min(width, height);
    // Sized by the shorter side, with pixel rows counted downwards. At 800 by 600, b is 240, c is
    // 6 and d is 593: the upright runs at column 6 from row 360 to 593, the other line along row
    // 593 to column 240.
    const int b = int(std::floor(s * 0.4 + 0.5)), c = int(std::floor(s * 0.01 + 0.5));
    const int bottom = height, d = bottom - c - 1;
    canvas.SetPen(kWhite, false);
    canvas.Line(c, bottom - b, c, d);
    canvas.Line(c, d, b, d);
    static const wchar_t* const kNames[3] = {L"X", L"Y", L"Z"};
    canvas.Text(b + 2, d - 12, kNames[HorizontalAxis()], kLegendTextColour);
    canvas.Text(c, bottom - b - 14, kNames[VerticalAxis()], kLegendTextColour);
    if (showSection) {
        // Each line comes from the view centre with one coordinate replaced by that axis's level;
        // the row of the one point and the column of the other are then drawn across the whole
        // canvas.
        const MMPoint3d<double> centre = viewPoint.GetCenter();
        const int h = HorizontalAxis(), v = VerticalAxis();
        MMPoint3d<double> atV = centre, atH = centre;
        (v == 1 ? atV.y : atV.z) = levels[size_t(v)];
        (h == 0 ? atH.x : atH.y) = levels[size_t(h)];
        const int row = screen(atV).second;
        const int column = screen(atH).first;
        // XOR keeps the lines visible over whatever has been painted beneath them.
        canvas.SetPen(kAxisColour[v], true);
        canvas.Line(0, row, width, row);
        canvas.SetPen(kAxisColour[h], true);
        canvas.Line(column, 0, column, height);
    }
}

// Draws a shape not yet put down, in the selected colour, over the present picture without
// clearing it. The point is already in pixels, so the view gives just the scale.
void EditorScene::PaintPlacingShape(IEditorCanvas& canvas, MToolingFeature& shape, int x, int y) const
{
    CanvasDrawing drawing(canvas, std::fabs(viewPoint.GetProjectionMatrix().matrix[0]));
    drawing.BeginPen(kSelectedColour);
    shape.DrawPlacingShape(drawing, ToolingPoint2{x, y});
    drawing.EndPen();
}

} // namespace ToolingEditor2D
