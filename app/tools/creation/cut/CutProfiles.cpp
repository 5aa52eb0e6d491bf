/*
 * Turns the line held in the cut data into one closed outline of whole coordinates and splits a
 * mesh along such outlines. CutOutline comes first: it builds the raw shape for the active mode,
 * rounds it to whole units, stores it in the data's profile lists and has the corners rounded
 * there. ClearanceOffsets then tells how far the inside and outside pieces step back,
 * OffsetOutline makes the moved outlines, and CutMeshAlongOutlines cuts with them. An empty
 * outline is the sign of failure up to the cut, so callers test for it after CutOutline and
 * OffsetOutline.
 */
#include "tools/creation/cut/CutProfiles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/polygon2d/M2dOffsetter.h"

namespace CutTool {

namespace {

using Point = MCutData::Point;

constexpr double kPi = 3.14159265358979323846;
// More points than this make a line no one drew by hand (a tooth of a few units over a
// long part); such a line is refused rather than cut for minutes.
constexpr size_t kMostOutlinePoints = 200000;

double Millimetre() { return StdBase::MInternalUnits::Get(); }

// Signed by the direction of travel: counter-clockwise is positive, clockwise negative. The square
// (0,0), (1,0), (1,1), (0,1) sums to 2, twice its area of 1.
double TwiceArea(const Outline& outline)
{
    double a = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point& p = outline[i];
        const Point& q = outline[(i + 1) % outline.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Whole internal units, without repeats (the last point is not the first again).
Outline Whole(const Outline& in)
{
    Outline out;
    for (const Point& p : in) {
        const Point q(double(CutProfileCoordinate(p.x)), double(CutProfileCoordinate(p.y)));
        if (out.empty() || out.back().x != q.x || out.back().y != q.y)
            out.push_back(q);
    }
    while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
        out.pop_back();
    return out;
}

// Runs the points of all contours together into one list, so the result is a usable outline only
// when the border holds a single contour.
Outline Read(const MCutProfileBorder& border)
{
    Outline out;
    for (const MCutProfileContour* c = border.head; c; c = c->next) {
        const MCutProfilePoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p))
            out.emplace_back(double(p->x), double(p->y));
    }
    return out;
}

// The line through a and b carried over the box, its teeth (when given) on its left, closed
// on its left beyond the box.
Outline LineOutline(const Point& a, const Point& b, const ToothLengths* teeth, const Point& low, const Point& high)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two equal points give no direction; the negated test also stops a length that is not a
    // number.
    if (!(len > 0))
        return {};
    const Point u(dx / len, dy / len), n(-u.y, u.x);
    // The box corners are measured along the line (t) and to its left (s). For a line from (0,0)
    // towards (10,0) and a box from (-5,-5) to (20,8), t runs from -5 to 20 and s reaches 8. Since
    // sMax starts at 0, the closing side stays left of the line even when the whole box lies to
    // its right.
    double tMin = 1e300, tMax = -1e300, sMax = 0;
    for (const Point& c : {low, high, Point(low.x, high.y), Point(high.x, low.y)}) {
        const double t = (c.x - a.x) * u.x + (c.y - a.y) * u.y, s = (c.x - a.x) * n.x + (c.y - a.y) * n.y;
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
        sMax = std::max(sMax, s);
    }
    const double margin = Millimetre();
    tMin -= margin;
    tMax += margin;
    std::vector<Point> ts; // (along, sideways)
    if (teeth && teeth->interval > 0 && teeth->height > 0 && teeth->base > 0) {
        // Four points per tooth, over the box plus one interval at both ends, estimate the size
        // before anything is built.
        const double span = tMax - tMin + 2 * teeth->interval;
        if (span / teeth->interval * 4 > double(kMostOutlinePoints))
            return {};
        // Teeth are counted from the first drawn point, not from the box, so their position on the
        // line does not depend on the part. With interval 10, offset 3 and tMin -1 the first tooth
        // starts at -17, then -7, then 3: the start lies at least one interval before the box.
        const double first = teeth->offset + std::floor((tMin - teeth->interval - teeth->offset) / teeth->interval) * teeth->interval;
        // The sideways run of one flank. It is negative when the top is wider than the base: top
        // 25 and base 15 give -5, a dovetail that overhangs its foot.
        const double rise = (teeth->base - teeth->top) / 2;
        for (double t = first; t < tMax + teeth->interval; t += teeth->interval) {
            ts.emplace_back(t, 0);
            ts.emplace_back(t + rise, teeth->height);
            ts.emplace_back(t + rise + teeth->top, teeth->height);
            ts.emplace_back(t + teeth->base, 0);
        }
        tMax = ts.back().x + teeth->interval;
        ts.emplace_back(tMax, 0);
        // The closing side has to clear the tips as well as the box, otherwise the teeth would
        // cross it and the outline would intersect itself.
        sMax += teeth->height;
    } else {
        ts.emplace_back(tMin, 0);
        ts.emplace_back(tMax, 0);
    }
    sMax += margin;
    // Out along the line and back on its left makes the outline counter-clockwise.
    ts.emplace_back(ts.back().x, sMax);
    ts.emplace_back(ts.front().x, sMax);
    Outline out;
    for (const Point& p : ts)
        out.emplace_back(a.x + p.x * u.x + p.y * n.x, a.y + p.x * u.y + p.y * n.y);
    return out;
}

Outline CircleOutline(const MCutData& data)
{
    const double r = data.circleRadius, tolerance = std::max(1, data.circleTolerance);
    if (r <= 0)
        return {};
    const Point c = data.circleCentreModel;
    // Chords within the tolerance of the circle.
    const double step = tolerance < r ? 2 * std::acos(1 - tolerance / r) : kPi / 4;
    // A chord spanning the angle step bulges from the circle by r(1 - cos(step/2)), which the step
    // sets equal to the tolerance. Radius 100 with tolerance 1 gives a step of about 0.283 and so
    // 23 chords; eight is the least.
    const int count = std::clamp(int(std::ceil(2 * kPi / step)), 8, int(kMostOutlinePoints));
    const double w = data.notchWidth, h = data.notchHeight;
    // A notch as wide as the circle or wider is left out, which also keeps the arcsine below
    // within its range.
    const bool notch = data.notchOn && w > 0 && h > 0 && w / 2 < r;
    const double theta = double(data.notchAngle) * kPi / 180;
    const double alpha = notch ? std::asin(w / 2 / r) : 0;
    Outline out;
    // The arc from the notch's one side round to its other.
    const double from = theta + alpha, to = theta + 2 * kPi - alpha;
    // The notched arc gets its share of the chords, plus one point because both ends are kept.
    const int arcPoints = std::max(2, int(std::ceil(count * (to - from) / (2 * kPi))) + 1);
    for (int k = 0; k < arcPoints; ++k) {
        if (!notch && k == arcPoints - 1)
            break; // the full circle's last point is its first
        const double angle = from + (to - from) * k / (arcPoints - 1);
        out.emplace_back(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
    }
    if (notch) {
        const Point along(std::cos(theta), std::sin(theta));
        // Copies, not references: adding points may move the vector's storage.
        const Point end = out.back(), start = out.front();
        // The sides run outward, parallel to the notch's direction, and the height counts from the
        // arc's ends, not from the circle's crest. With radius 5, width 6 and height 2 the ends
        // lie 4 along that direction, so the notch's outer edge is at 6, just 1 beyond the circle.
        out.emplace_back(end.x + h * along.x, end.y + h * along.y);
        out.emplace_back(start.x + h * along.x, start.y + h * along.y);
    }
    return out;
}

} // namespace

ToothLengths ComputeToothLengths(int type, int scalePosition, int offsetPosition, bool inches, bool rounding,
                                 double roundingRadius, const ToothLengths& custom)
{
    if (type == 3)
        return custom;
    const int p = std::clamp(scalePosition, 1, 200);
    // Two exponential curves meet at scale 1 in the slider's middle: position 50 gives about 0.78,
    // 100 gives 1, 150 about 3.16 and 200 gives 10.
    float s = 0;
    if (p < 100)
        s = float(1.1 - std::pow(10.0, double(100 - p) / 100 - 1));
    else
        s = float(std::pow(10.0, double(p) / 100 - 1));
    // The sizes below are millimetres, so this factor turns them into inches.
    if (inches)
        s = float(s / 25.4);
    ToothLengths t;
    switch (type) {
    case 1:
        t = {30 * s, 0, 60 * s, 10 * s, 30 * s};
        break;
    case 2:
        t = {25 * s, 0, 40 * s, 10 * s, 15 * s};
        break;
    default:
        t = {0, 0, 10 * s, 8 * s, 10 * s};
        if (rounding && roundingRadius > 0) {
            const double r = roundingRadius;
            const double a = std::atan(t.base / t.height * 0.5);
            // Tip and valley arcs each reach cos(a) * r sideways from their axes, and together
            // they must fit in half an interval for a straight flank to remain between them.
            if (std::cos(a) * r * 4 < t.interval) {
                // The arc's crest lies g below the sharp tip. Cutting tip and valley flat at that
                // depth lets the later corner rounding meet in one arc. For base 10, height 8 and
                // radius 1, g is about 0.89, the top 1.11, the height 6.23 and the base 8.89.
                const double g = r / std::sin(a) - r;
                t.top = g * t.base / t.height;
                t.height -= 2 * g;
                t.base = t.interval - t.top;
            } else {
                // The arcs are too large for a straight flank, so they touch halfway, a quarter
                // interval from either axis. Interval 10 and radius 5 give b = 60 degrees, height
                // 1.34, top 2.68 and base 7.32.
                const double b = std::acos(t.interval / (4 * r));
                t.height = 2 * r - 2 * r * std::sin(b);
                const double run = std::tan(b) * t.height;
                t.top = t.interval * 0.5 - run;
                t.base = t.top + 2 * run;
            }
        }
        break;
    }
    t.offset = std::clamp(offsetPosition, 0, 100) * t.interval / 100;
    return t;
}

const std::vector<MCutData::Point>& BuildRoundedProfile(MCutData& data)
{
    int32_t radius = 0;
    if (data.mode == MCutData::MODE_STRAIGHT && data.teethRoundingOn && data.teethRoundingRadius > 0)
        radius = data.teethRoundingRadius;
    else if (data.mode == MCutData::MODE_POLYLINE && data.polylineRoundingOn && data.polylineRoundingRadius > 0)
        radius = data.polylineRoundingRadius;
    // The caller gets the list as it stands, which is why CutOutline puts the unrounded outline
    // there before calling.
    if (radius == 0)
        return data.roundedProfilePoints;
    MCutProfile profile;
    profile.AddContour();
    for (const Point& p : data.profilePoints)
        profile.AppendPoint(int32_t(p.x), int32_t(p.y));
    profile.RoundCorners(radius);
    data.roundedProfilePoints = Read(profile);
    return data.roundedProfilePoints;
}

Outline CutOutline(MCutData& data, const Point& low, const Point& high)
{
    Outline outline;
    switch (data.mode) {
    case MCutData::MODE_POLYLINE: {
        std::vector<Point> points = data.modelPoints;
        // A polyline closed by repeating its first point loses the repeat, so A, B, A counts as
        // two points and becomes an open line across the box.
        if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
            points.pop_back();
        if (points.size() == 2)
            outline = LineOutline(points[0], points[1], nullptr, low, high);
        else if (points.size() >= 3)
            outline = points;
        break;
    }
    case MCutData::MODE_CIRCLE:
        if (data.circleCentreSet)
            outline = CircleOutline(data);
        break;
    case MCutData::MODE_STRAIGHT:
        if (data.firstPointSet && data.secondPointSet) {
            const ToothLengths teeth{double(data.toothLengths[0]), double(data.toothLengths[1]),
                                     double(data.toothLengths[2]), double(data.toothLengths[3]),
                                     double(data.toothLengths[4])};
            outline = LineOutline(data.straightFirstModel, data.straightSecondModel, data.teethOn ? &teeth : nullptr,
                                  low, high);
        }
        break;
    default:
        break;
    }
    outline = Whole(outline);
    // Checked after rounding to whole units, since a tiny shape may collapse there. The return
    // comes before the data's profile lists are written, so they keep their earlier contents.
    if (outline.size() < 3 || TwiceArea(outline) == 0)
        return {};
    data.profilePoints = outline;
    data.roundedProfilePoints = outline;
    const std::vector<Point>& rounded = BuildRoundedProfile(data);
    // Falls back to the sharp corners when the rounding leaves no polygon.
    return rounded.size() >= 3 ? rounded : outline;
}

Outline OffsetOutline(const Outline& outline, int32_t distance)
{
    if (distance == 0 || outline.size() < 3)
        return outline;
    MIntBorder input;
    MIntBorderContour* contour = input.AddContour();
    // The offsetter takes an outer contour clockwise (a counter-clockwise one it reads as a
    // hole and gives nothing back): such an outline goes in reversed and comes out turned back.
    Outline points = Whole(outline);
    const bool turned = TwiceArea(points) > 0;
    if (turned)
        std::reverse(points.begin(), points.end());
    for (const Point& p : points)
        contour->AddPoint(nullptr, CutProfileCoordinate(p.x), CutProfileCoordinate(p.y));
    const double area = std::fabs(TwiceArea(outline));
    // The offsetter's side follows the contour's turn: the one that grows it is outward.
    for (int32_t signed_ : {distance, -distance}) {
        MIntBorder output;
        OffsetBorderWithCornerStyle(nullptr, input, output, signed_);
        Outline moved = Read(output);
        // An outline that vanished or broke into several contours cannot serve as one cut line, so
        // this sign is passed over.
        if (output.contourCount != 1 || moved.size() < 3)
            continue;
        const double grown = std::fabs(TwiceArea(moved));
        // The area decides which sign was right: a 10 by 10 square moved outward by 1 becomes 12
        // by 12, and 144 exceeds 100. If neither sign fits, the result is empty.
        if ((distance > 0) == (grown > area)) {
            if (turned)
                std::reverse(moved.begin(), moved.end());
            return moved;
        }
    }
    return {};
}

void ClearanceOffsets(const MCutData& data, int32_t& inward, int32_t& outward)
{
    inward = outward = 0;
    bool on = false;
    int32_t clearance = 0, direction = 0;
    switch (data.mode) {
    case MCutData::MODE_POLYLINE:
        on = data.polylineClearanceOn;
        clearance = data.polylineClearance;
        direction = data.polylineClearanceDirection;
        break;
    case MCutData::MODE_CIRCLE:
        on = data.circleClearanceOn;
        clearance = data.circleClearance;
        break;
    case MCutData::MODE_STRAIGHT:
        on = data.teethClearanceOn;
        clearance = data.teethClearance;
        direction = data.teethClearanceDirection;
        break;
    default:
        return;
    }
    if (!on || clearance <= 0)
        return;
    // The outward half takes the odd unit, so the sum stays exact: 5 splits into 2 and 3. Both
    // distances are positive; the caller negates the inward one for OffsetOutline. A circle has no
    // direction here and goes wholly outward.
    if (direction == 2) {
        inward = clearance / 2;
        outward = clearance - inward;
    } else if (direction == 1) {
        inward = clearance;
    } else {
        outward = clearance;
    }
}

ProfilePieces CutMeshAlongOutlines(MStlBase& mesh, const Outline& forInside, const Outline& forOutside)
{
    ProfilePieces pieces;
    const auto run = [](MStlBase& work, const Outline& outline, bool same, ProfilePieces& out, bool inside) {
        MCutProfile profile;
        profile.sourceMesh = &work;
        profile.workingMesh = &work;
        profile.AddContour();
        for (const Point& p : Whole(outline))
            profile.AppendPoint(CutProfileCoordinate(p.x), CutProfileCoordinate(p.y));
        profile.CreateResultParts(true, true);
        profile.BuildEdges();
        if (profile.Cut() != 0 || MProgress::GetAbortFlag())
            return false;
        if (profile.CloseCut() > 0)
            throw std::runtime_error("the cut faces could not be closed");
        profile.DistributeTriangles();
        if (profile.cancelled || MProgress::GetAbortFlag())
            return false;
        // The result meshes change hands as they are (a move would copy them once more);
        // they keep the mesh's own name.
        const auto take = [&work](MStlBase*& from) {
            // Ownership passes to the caller and the profile's pointer is cleared, so the piece
            // outlives the profile.
            std::unique_ptr<MStlBase> piece(from);
            from = nullptr;
            if (piece && piece->CountTriangles() == 0)
                piece.reset();
            if (piece)
                piece->SetName(work.GetName());
            return piece;
        };
        if (same || inside)
            out.inside = take(profile.insidePart);
        if (same || !inside)
            out.outside = take(profile.outsidePart);
        return true;
    };
    // Without clearance one cut yields both pieces; otherwise two cuts are made and one piece is
    // taken from either.
    const bool same = std::equal(forInside.begin(), forInside.end(), forOutside.begin(), forOutside.end(),
                                 [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; });
    if (same)
        return run(mesh, forInside, true, pieces, true) ? std::move(pieces) : ProfilePieces();
    MStlBase copy;
    // The copy must be made before any cut, because cutting changes the mesh itself.
    copy.CopyFrom(mesh);
    // A failed first cut skips the second, leaving the caller's mesh uncut. If the second fails,
    // the finished inside piece is dropped, so no lone piece is returned.
    if (!run(copy, forInside, false, pieces, true) || !run(mesh, forOutside, false, pieces, false))
        return {};
    return pieces;
}

} // namespace CutTool
