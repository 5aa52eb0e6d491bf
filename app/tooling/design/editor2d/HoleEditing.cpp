/*
 * Turns punch values in millimetres into holes in internal units, puts holes into the tooling or
 * takes them out, and relates holes to screen pixels. Values pass from a hole or the dialog
 * through ValidatePunch, which fills in derived sizes, then ApplyPunch, which writes them into the
 * templates, and a template becomes a feature through AddEditorHole. To replace a feature, call
 * RememberOperations while it still exists, then delete it, add the new one and call
 * RelinkOperations. Picking and outlines go from the model to pixels; PointAtPixel goes the other
 * way.
 */
#include "tooling/design/editor2d/HoleEditing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "model/scene/parts/Part.h"
#include "tooling/design/editor2d/EditorScene.h"

namespace ToolingEditor2D {

namespace {

// Numbers of the messages ValidatePunch answers with. Its 0 means accepted, so none of these may
// be 0.
constexpr unsigned kSizeNotPositive = 5194;
constexpr unsigned kToleranceNotPositive = 564;
constexpr unsigned kRadiusNotPositive = 565;
constexpr unsigned kConeClosesUp = 566;

// Rounds to whole internal units: at 1000 units per millimetre, 12.3456 mm becomes 12346.
int32_t ToUnits(double millimetres, double unitsPerMm) { return ToolingRound(millimetres * unitsPerMm); }

// Half the hole's width and height across its axis (internal units).
std::pair<double, double> HalfExtents(const MHole& hole)
{
    // Dividing by 2.0 keeps the half unit of an odd size: a width of 5 gives 2.5.
    if (auto* box = dynamic_cast<const MHoleBox*>(&hole))
        return {box->width / 2.0, box->height / 2.0};
    if (auto* cut = dynamic_cast<const MHoleCutBox*>(&hole))
        return {cut->width / 2.0, cut->height / 2.0};
    if (auto* rounded = dynamic_cast<const MHoleRoundedBox*>(&hole))
        return {rounded->width / 2.0, rounded->height / 2.0};
    if (auto* cylinder = dynamic_cast<const MHoleCylinder*>(&hole))
        return {double(cylinder->radius), double(cylinder->radius)};
    if (auto* cone = dynamic_cast<const MHoleCone*>(&hole)) {
        // The wider end counts, so the outline encloses the cone whichever way it tapers.
        const double r = std::max(cone->topRadius, cone->bottomRadius);
        return {r, r};
    }
    // Any other kind has no extent here, and its corners all fall on its centre.
    return {0.0, 0.0};
}

} // namespace

// Never null: a number outside the five shapes gives a plain box, as BoxHole itself does.
std::unique_ptr<MHole> MakeHole(int shape)
{
    switch (shape) {
    case CutBoxHole:
        return std::make_unique<MHoleCutBox>();
    case RoundedBoxHole:
        return std::make_unique<MHoleRoundedBox>();
    case CylinderHole:
        return std::make_unique<MHoleCylinder>();
    case ConeHole:
        return std::make_unique<MHoleCone>();
    default:
        return std::make_unique<MHoleBox>();
    }
}

// Goes by the object's dynamic type. A null hole fails each cast and gives -1 too.
int ShapeOfHole(const MHole* hole)
{
    if (dynamic_cast<const MHoleCutBox*>(hole))
        return CutBoxHole;
    if (dynamic_cast<const MHoleRoundedBox*>(hole))
        return RoundedBoxHole;
    if (dynamic_cast<const MHoleCylinder*>(hole))
        return CylinderHole;
    if (dynamic_cast<const MHoleCone*>(hole))
        return ConeHole;
    if (dynamic_cast<const MHoleBox*>(hole))
        return BoxHole;
    return -1;
}

HoleTemplates::HoleTemplates()
{
    // The index in both arrays is the shape number, which ApplyPunch relies on. The two templates
    // of a shape are separate objects, so changing one leaves the other as it is.
    for (int shape = 0; shape < kHoleShapes; ++shape) {
        stored[size_t(shape)] = MakeHole(shape);
        working[size_t(shape)] = MakeHole(shape);
    }
}

PunchValues ValuesOfHole(const MHole& hole, double u)
{
    PunchValues v;
    // An unknown kind (-1) becomes shape 0, the box, so the result can be used as a page or array
    // index; its sizes then stay 0.
    v.shape = std::max(0, ShapeOfHole(&hole));
    v.depthStart = hole.top / u;
    v.depthEnd = hole.bottom / u;
    if (auto* box = dynamic_cast<const MHoleBox*>(&hole)) {
        v.sizeX = box->width / u;
        v.sizeY = box->height / u;
    } else if (auto* cut = dynamic_cast<const MHoleCutBox*>(&hole)) {
        v.sizeX = cut->width / u;
        v.sizeY = cut->height / u;
        v.cutX = cut->chamferX / u;
        v.cutY = cut->chamferY / u;
    } else if (auto* rounded = dynamic_cast<const MHoleRoundedBox*>(&hole)) {
        v.sizeX = rounded->width / u;
        v.sizeY = rounded->height / u;
        // The corner radius also fills both cuts, because ApplyPunch reads a rounded box's radius
        // from cutX.
        v.radius = v.cutX = v.cutY = rounded->cornerRadius / u;
        v.tolerance = rounded->accuracy / u;
    } else if (auto* cylinder = dynamic_cast<const MHoleCylinder*>(&hole)) {
        v.radius = v.cutX = v.cutY = cylinder->radius / u;
        v.sizeX = v.sizeY = 2 * v.radius;
        v.tolerance = cylinder->accuracy / u;
    } else if (auto* cone = dynamic_cast<const MHoleCone*>(&hole)) {
        // The radius shown is the one at the top; the other end is given by the angle and the
        // depths, so it has no value of its own.
        v.radius = v.cutX = v.cutY = cone->topRadius / u;
        v.sizeX = v.sizeY = 2 * v.radius;
        v.tolerance = cone->accuracy / u;
        v.coneAngle = cone->angle;
    }
    return v;
}

// Changes the values it checks: derived sizes are written before the tests, so they are filled in
// even when the answer is a message. A cylinder of radius 3 comes back with sizes 6 and cuts 3.
unsigned ValidatePunch(PunchValues& v, double u)
{
    switch (v.shape) {
    case BoxHole:
        v.cutX = v.cutY = 0;
        return v.sizeX <= 0 || v.sizeY <= 0 ? kSizeNotPositive : 0;
    case CutBoxHole:
        return 0;
    case RoundedBoxHole:
        v.cutX = v.cutY = v.radius;
        return v.tolerance <= 0 ? kToleranceNotPositive : 0;
    case CylinderHole:
        v.sizeX = v.sizeY = 2 * v.radius;
        v.cutX = v.cutY = v.radius;
        if (v.tolerance <= 0)
            return kToleranceNotPositive;
        return v.radius <= 0 ? kRadiusNotPositive : 0;
    case ConeHole: {
        v.sizeX = v.sizeY = 2 * v.radius;
        v.cutX = v.cutY = v.radius;
        // The height is taken from the rounded depths, the same numbers ApplyPunch hands to the
        // cone. The absolute value makes the order of the depths irrelevant, and subtracting as
        // doubles avoids int32 overflow.
        const double height = std::fabs(double(ToUnits(v.depthStart, u)) - double(ToUnits(v.depthEnd, u)));
        if (v.radius <= 0)
            return kRadiusNotPositive;
        // Radius of the far end, in internal units. With 1000 units per millimetre, radius 5 and
        // angle -45, a depth of 4 mm leaves 5000 - 4000 = 1000 and passes; 6 mm gives 5000 - 6000
        // = -1000 and is refused. A positive angle widens the cone.
        if (v.radius * u + std::tan(v.coneAngle * std::numbers::pi / 180.0) * height <= 0)
            return kConeClosesUp;
        return v.tolerance <= 0 ? kToleranceNotPositive : 0;
    }
    default:
        return kSizeNotPositive;
    }
}

bool ApplyPunch(const PunchValues& v, HoleTemplates& templates, double u)
{
    constexpr int32_t level = 0;
    // The shape indexes both arrays below, so a number out of range has to stop here, before any
    // template is touched.
    if (v.shape < 0 || v.shape >= kHoleShapes)
        return false;
    const int32_t top = ToUnits(v.depthStart, u), bottom = ToUnits(v.depthEnd, u);
    // The holes keep their chord tolerance in internal units, as their circles count it.
    const double accuracy = v.tolerance * u;
    bool accepted = true;
    // The order matters: a cone overwrites `accepted` on each pass, so the working template has to
    // come last for its answer to be the one returned.
    for (MHole* hole : {templates.stored[size_t(v.shape)].get(), templates.working[size_t(v.shape)].get()}) {
        if (auto* box = dynamic_cast<MHoleBox*>(hole)) {
            box->width = ToUnits(v.sizeX, u);
            box->height = ToUnits(v.sizeY, u);
            box->top = top;
            box->bottom = bottom;
            box->level = level;
        } else if (auto* cut = dynamic_cast<MHoleCutBox*>(hole)) {
            cut->SetParameters(top, bottom, ToUnits(v.sizeX, u), ToUnits(v.sizeY, u), level, ToUnits(v.cutX, u),
                               ToUnits(v.cutY, u));
        } else if (auto* rounded = dynamic_cast<MHoleRoundedBox*>(hole)) {
            // The corner radius comes from cutX, not radius; ValidatePunch or ValuesOfHole has
            // made the two equal.
            rounded->SetParameters(top, bottom, ToUnits(v.sizeX, u), ToUnits(v.sizeY, u), ToUnits(v.cutX, u), level,
                                   accuracy);
        } else if (auto* cylinder = dynamic_cast<MHoleCylinder*>(hole)) {
            cylinder->accuracy = accuracy;
            cylinder->top = top;
            cylinder->bottom = bottom;
            cylinder->radius = ToUnits(v.radius, u);
            cylinder->level = level;
        } else if (auto* cone = dynamic_cast<MHoleCone*>(hole)) {
            // Only the working template's refusal counts: it is the one that is placed.
            accepted = cone->SetParameters(top, bottom, level, ToUnits(v.radius, u), accuracy, v.coneAngle);
        }
    }
    return accepted;
}

// `start` and `end` are written only on success; after false they still hold what the caller put
// there.
bool CavityDepthRange(const MToolingGlobal& tooling, int axisCode, double u, double& start, double& end)
{
    // Axis codes count from 1, box entries from 0. A code outside 1 to 3 is taken as the nearest
    // valid one.
    const int axis = std::clamp(axisCode, 1, 3) - 1;
    bool any = false;
    int32_t low = 0, high = 0;
    for (int slot : {1, 2}) {
        CorvanCore::Part* part = tooling.GetPart(slot);
        if (!part)
            continue;
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        if (!box.IsNonEmpty())
            continue;
        // The box holds a low and high pair for each axis, so axis index 2 reads entries 4 and 5.
        const int32_t a = box.v[2 * axis], b = box.v[2 * axis + 1];
        // The first box sets the range instead of widening it. Otherwise the initial 0 would count
        // as a limit, and a cavity from 5000 to 9000 would start at 0.
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    }
    if (!any)
        return false;
    // Half a millimetre beyond the cavities, so that the punch passes right through.
    start = (double(high) + 0.5 * u) / u;
    // With 1000 units per millimetre, cavities from -20000 to 35000 give a start of 35.5 and an
    // end of -20.5.
    end = (double(low) - 0.5 * u) / u;
    return true;
}

std::wstring NextHoleName(const MToolingGlobal& tooling)
{
    // Other features are not counted: two holes and a sweep make the next name Hole3.
    const auto holes = std::count_if(tooling.features.begin(), tooling.features.end(),
                                     [](const auto& f) { return dynamic_cast<const MHole*>(f.get()) != nullptr; });
    return L"Hole" + std::to_wstring(holes + 1);
}

MHole* AddEditorHole(MToolingGlobal& tooling, const MHole& hole, const CorvanCore::ViewPoint& view,
                     ToolingPoint3 position, int axisCode, bool keepName)
{
    // Works on a clone, so the template passed in stays unchanged and can be placed again.
    std::unique_ptr<MHole> copy = hole.Clone();
    copy->name = hole.name;
    copy->SetPosition(view, position, uint8_t(std::clamp(axisCode, 1, 3)));
    copy->ProjectOutline(view);
    if (!keepName || copy->name.empty())
        copy->SetName(NextHoleName(tooling));
    // The new name was counted before the copy joins the list, so the copy does not count itself.
    // The plain pointer is taken before the move empties `copy`; it is valid until the feature is
    // erased.
    MHole* added = copy.get();
    tooling.features.push_back(std::move(copy));
    return added;
}

bool DeleteEditorFeature(MToolingGlobal& tooling, MToolingFeature* feature)
{
    auto it = std::find_if(tooling.features.begin(), tooling.features.end(),
                           [feature](const auto& f) { return f.get() == feature; });
    // The null test is needed besides the search, since a null `feature` would match an empty
    // entry of the list.
    if (!feature || it == tooling.features.end())
        return false;
    // No operation may keep pointing at the feature once it is gone.
    tooling.RemoveOperationsOfFeature(feature);
    tooling.features.erase(it);
    return true;
}

// Has to run before DeleteEditorFeature, which removes these operations. The targets and extras
// are plain pointers, so they must still exist when RelinkOperations uses them.
std::vector<RememberedOperation> RememberOperations(const MToolingGlobal& tooling, const MToolingFeature* feature)
{
    std::vector<RememberedOperation> remembered;
    for (const auto& op : tooling.operations) {
        if (!op || (op->tool != feature && op->extra != feature))
            continue;
        RememberedOperation r;
        r.target = op->target;
        // Without the test for null, a null `feature` would match operations that simply have no
        // extra.
        r.extraWasFeature = op->extra == feature && feature;
        // The feature's own address is not kept, as it may be deleted before the relinking; the
        // flag tells RelinkOperations to put the replacement there.
        r.extra = r.extraWasFeature ? nullptr : op->extra;
        r.valueA = op->valueA, r.valueB = op->valueB, r.valueC = op->valueC, r.kind = op->kind;
        remembered.push_back(r);
    }
    return remembered;
}

// Builds new operations and appends them to the tooling's list in the remembered order.
void RelinkOperations(MToolingGlobal& tooling, const std::vector<RememberedOperation>& remembered,
                      MToolingFeature* replacement)
{
    for (const RememberedOperation& r : remembered) {
        auto op = std::make_unique<MToolingOperation>(r.target, replacement, r.kind);
        op->extra = r.extraWasFeature ? replacement : r.extra;
        // The replacement's body is not in the operand's mesh yet, whatever the replaced one's was.
        op->valueA = 0, op->valueB = r.valueB, op->valueC = r.valueC;
        tooling.operations.push_back(std::move(op));
    }
}

// Projects the centre and one corner and builds the outline from their distance in pixels. Centre
// (200, 150) with halves 40 and 25 gives (160, 125), (240, 125), (240, 175) and (160, 175).
std::vector<ToolingPoint2> HoleCornerPixels(const MHole& hole, const EditorScene& scene)
{
    const int h = scene.HorizontalAxis(), v = scene.VerticalAxis();
    const auto centre = scene.ToScreen(hole.position.x, hole.position.y, hole.position.z);
    const auto half = HalfExtents(hole);
    std::array<double, 3> corner{double(hole.position.x), double(hole.position.y), double(hole.position.z)};
    corner[size_t(h)] += half.first;
    corner[size_t(v)] += half.second;
    const auto edge = scene.ToScreen(corner[0], corner[1], corner[2]);
    const int32_t cx = centre.first, cy = centre.second;
    // A screen axis may run against its model axis, so the differences can be negative; the corner
    // order below needs them positive.
    const int32_t halfH = std::abs(edge.first - cx), halfV = std::abs(edge.second - cy);
    if (dynamic_cast<const MHoleCylinder*>(&hole) || dynamic_cast<const MHoleCone*>(&hole))
        return HoleOutlineCircle(cx, cy, halfH);
    return {{cx - halfH, cy - halfV}, {cx + halfH, cy - halfV}, {cx + halfH, cy + halfV}, {cx - halfH, cy + halfV}};
}

MHole* PickHole(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x, int y,
                int32_t* distance)
{
    MHole* best = nullptr;
    // Starting at the bound makes it exclusive: a distance of 99 picks the hole, 100 does not.
    int32_t bestDistance = kCornerPickBound;
    for (MToolingFeature* feature : features) {
        auto* hole = dynamic_cast<MHole*>(feature);
        if (!hole || hole->side != scene.axisCode)
            continue;
        // Refreshed at each pick, so that the corners match the view as it is now and not as it
        // was when the hole was placed.
        hole->outline = HoleCornerPixels(*hole, scene);
        // Only a corner nearer than the best so far counts: the first of equals stays.
        const int32_t d = hole->CornerDistance({x, y}, scene.axisCode, bestDistance);
        if (d < bestDistance) {
            best = hole;
            bestDistance = d;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

// Projects three points of the level's plane, reads from them how pixels change along both screen
// axes, and solves the two linear equations for the wanted point.
ToolingPoint3 PointAtPixel(const EditorScene& scene, int x, int y)
{
    // The view matrix is affine: the pixels of the two screen axes' unit steps give it.
    const int h = scene.HorizontalAxis(), v = scene.VerticalAxis(), depth = scene.ViewingAxis();
    std::array<double, 3> origin{}, alongH{}, alongV{};
    // All three points lie on the level, so the depth's share of the pixel position is the same in
    // each and cancels in the differences.
    origin[size_t(depth)] = alongH[size_t(depth)] = alongV[size_t(depth)] = scene.currentLevel;
    // The step's length is divided out again below; a long one keeps the differences from drowning
    // in rounding.
    constexpr double kStep = 1.0e6;
    alongH[size_t(h)] = kStep;
    alongV[size_t(v)] = kStep;
    MMTransformMatrix matrix;
    scene.viewPoint.GetViewMatrix(matrix);
    const auto seen = [&](const std::array<double, 3>& p) {
        MMPoint3d<double> q;
        matrix.Transform(q, MMPoint3d<double>(p[0], p[1], p[2]), false);
        return q;
    };
    const auto o = seen(origin), a = seen(alongH), b = seen(alongV);
    const double a1 = (a.x - o.x) / kStep, a2 = (a.y - o.y) / kStep, b1 = (b.x - o.x) / kStep, b2 = (b.y - o.y) / kStep;
    // Cramer's rule. With a1 = 0.01, b2 = -0.01, a2 = b1 = 0 and the origin at pixel (400, 300),
    // pixel (500, 250) gives dx = 100 and dy = -50, hence 10000 along the horizontal and 5000
    // along the vertical axis.
    const double det = a1 * b2 - a2 * b1;
    std::array<int32_t, 3> out{};
    out[size_t(depth)] = scene.currentLevel;
    // When the two axes fall on one line in the picture there is no single solution; both
    // coordinates then stay 0 and just the level is set.
    if (std::fabs(det) > 1e-300) {
        const double dx = x - o.x, dy = y - o.y;
        out[size_t(h)] = ToolingRound((dx * b2 - dy * b1) / det);
        out[size_t(v)] = ToolingRound((a1 * dy - a2 * dx) / det);
    }
    return {out[0], out[1], out[2]};
}

} // namespace ToolingEditor2D
