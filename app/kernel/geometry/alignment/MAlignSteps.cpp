#include "kernel/geometry/alignment/MAlignSteps.h"

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"
#include "kernel/geometry/shapes/MMLine.h"

#include <algorithm>
#include <cmath>

namespace align {
namespace {

bool IsPresent(const MMPoint3d<double>& v)
{
    return VectorLength(v) > kLength;
}

MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    NormalizeVector(v);
    return v;
}

// The rotation part of `motion` set to the turn of `from` into `to` about the origin.
bool TurnInto(MMFloatTransform& motion, const MMPoint3d<double>& from, const MMPoint3d<double>& to)
{
    if (!IsPresent(from) || !IsPresent(to))
        return false;
    return motion.SetRotationFromDirections(from, to, MMPoint3d<double>());
}

// The turn about the axis A through the origin that takes `from` into `to` (from A x from
// to A x to). Both along the axis: no turn. Only one of them along it: no such turn.
bool TurnAboutAxis(MMFloatTransform& motion, const MMPoint3d<double>& axis, const MMPoint3d<double>& from,
               const MMPoint3d<double>& to)
{
    const MMPoint3d<double> f = Cross(axis, from), g = Cross(axis, to);
    const bool fAlong = VectorLength(f) < kAxis, gAlong = VectorLength(g) < kAxis;
    if (fAlong && gAlong) {
        motion.SetIdentity();
        return true;
    }
    if (fAlong || gAlong)
        return false;
    return motion.SetRotationAboutAxis(MMPoint3d<double>(), f, g, axis);
}

// R = (the turn about axis2 of from2 into to2) after (the turn about axis1 of from1 into to1).
bool TurnTwice(MMFloatTransform& motion, const MMPoint3d<double>& axis1, const MMPoint3d<double>& from1,
               const MMPoint3d<double>& to1, const MMPoint3d<double>& axis2, const MMPoint3d<double>& from2,
               const MMPoint3d<double>& to2)
{
    MMFloatTransform first, second;
    first.SetIdentity();
    second.SetIdentity();
    if (!TurnAboutAxis(first, axis1, from1, to1) || !TurnAboutAxis(second, axis2, from2, to2))
        return false;
    MMFloatTransform::Compose(motion, second, first);
    return true;
}

// The directions a rotation step with a stored first rotational constraint works on.
struct KeepDirections {
    MMPoint3d<double> f, m;   // the new constraint's
    MMPoint3d<double> f1, m1; // slot 3's
};

bool ReadKeepDirections(const MAlignState& state, const MAlignConstraint& c, KeepDirections& d)
{
    d.f = c.fixedDirection;
    d.m = c.movingDirection;
    d.f1 = Unit(state.slots[3].fixedDirection);
    d.m1 = Unit(state.slots[3].movingDirection);
    return IsPresent(d.f) && IsPresent(d.m) && IsPresent(d.f1) && IsPresent(d.m1);
}

MAlignConstraint RotationRecord(uint16_t orientation, const MMPoint3d<double>& fixedDirection,
                                const MMPoint3d<double>& movingDirection, const MAlignConstraint& c)
{
    return MAlignConstraint::Make(kAlignPositionNone, orientation, fixedDirection, movingDirection, c.fixedPoint, {});
}

void RotateStoredDirection(MAlignConstraint& slot, const MMFloatTransform& rotation)
{
    slot.movingDirection = ApplyToDirection(rotation, slot.movingDirection);
}

// The translation steps that build on a stored positional constraint (slot 0) share their
// start: the stored record turned by the new rotation, its line or plane direction, the
// new constraint's direction, the shift c0 that puts the turned stored moving point back
// on its line or plane, and the new moving point x = R.p_m + c0.
struct StoredStart {
    MAlignConstraint stored;
    MMPoint3d<double> storedDirection;
    MMPoint3d<double> newDirection; // zero when the new constraint is a point
    MMPoint3d<double> shift;        // c0
    MMPoint3d<double> rotatedMoving; // R.p_m
    MMPoint3d<double> x;
};

bool BeginFromStored(const MAlignState& state, const MAlignConstraint& c, const MMFloatTransform& motion,
                     bool needsDirection, StoredStart& s)
{
    s.stored = state.slots[0];
    RotateConstraint(s.stored, motion);
    if (IsPresent(s.stored.fixedDirection))
        s.storedDirection = Unit(s.stored.fixedDirection);
    else if (IsPresent(s.stored.movingDirection))
        s.storedDirection = Unit(s.stored.movingDirection);
    else
        return false;
    const MMPoint3d<double> movingDirection = ApplyToDirection(motion, c.movingDirection);
    if (IsPresent(c.fixedDirection))
        s.newDirection = Unit(c.fixedDirection);
    else if (IsPresent(movingDirection))
        s.newDirection = Unit(movingDirection);
    else if (needsDirection)
        return false;
    const MMPoint3d<double>& m = s.stored.movingPoint;
    if (s.stored.position == kAlignOnPlane) {
        MMPoint3d<double> projected;
        ProjectPointOnPlane(s.stored.fixedPoint, m, s.storedDirection, projected);
        s.shift = projected - m;
    } else {
        s.shift = ProjectOnLine(s.stored.fixedPoint, s.storedDirection, m) - m;
    }
    s.rotatedMoving = ApplyToDirection(motion, c.movingPoint);
    s.x = s.rotatedMoving + s.shift;
    return true;
}

// The stored line re-met and confirmed: slot 0 becomes the turned stored record with its
// moving point on its foot, the motion only that shift.
void ConfirmStoredLine(MAlignState& state, const StoredStart& s, MMFloatTransform& motion)
{
    SetTranslation(motion, s.shift);
    MAlignConstraint rebuilt = s.stored;
    rebuilt.movingPoint = s.stored.movingPoint + s.shift;
    state.slots[0] = MAlignConstraint::Make(kAlignOnLine, kAlignOrientationNone, rebuilt.fixedDirection,
                                            rebuilt.movingDirection, rebuilt.fixedPoint, rebuilt.movingPoint);
    state.translationFreedom = 1;
    state.positionCount = 1;
}

// The new moving point moved from x to `reached`; slot 0 follows the motion and the new
// record goes into slot 1.
void StoreSecond(MAlignState& state, const MAlignConstraint& c, const StoredStart& s, const MMPoint3d<double>& reached,
                 MMFloatTransform& motion, uint16_t freedom)
{
    SetTranslation(motion, s.shift + (reached - s.x));
    TransformConstraint(state.slots[0], motion);
    state.slots[1] = MAlignConstraint::Make(c.position, kAlignOrientationNone, c.fixedDirection,
                                            ApplyToDirection(motion, c.movingDirection), c.fixedPoint, reached);
    state.translationFreedom = freedom;
    state.positionCount = 2;
}

// Signed distance of x from the plane through o with the unit normal n.
double Height(const MMPoint3d<double>& x, const MMPoint3d<double>& o, const MMPoint3d<double>& n)
{
    return DotProduct(x - o, n);
}

} // namespace

// ---------------------------------------------------------------- helpers

MMPoint3d<double> ApplyToPoint(const MMFloatTransform& t, const MMPoint3d<double>& p)
{
    return ApplyToDirection(t, p) + MMPoint3d<double>(t.translation[0], t.translation[1], t.translation[2]);
}

MMPoint3d<double> ApplyToDirection(const MMFloatTransform& t, const MMPoint3d<double>& d)
{
    MMPoint3d<double> r;
    for (int i = 0; i < 3; ++i)
        r[i] = double(t.linear[i][0]) * d.x + double(t.linear[i][1]) * d.y + double(t.linear[i][2]) * d.z;
    return r;
}

void AddToTranslation(MMFloatTransform& t, const MMPoint3d<double>& v)
{
    for (int i = 0; i < 3; ++i)
        t.translation[i] = static_cast<float>(double(t.translation[i]) + v[i]);
}

void SetTranslation(MMFloatTransform& t, const MMPoint3d<double>& v)
{
    for (int i = 0; i < 3; ++i)
        t.translation[i] = static_cast<float>(v[i]);
}

MMPoint3d<double> ProjectOnLine(const MMPoint3d<double>& q, const MMPoint3d<double>& d, const MMPoint3d<double>& x)
{
    MMPoint3d<double> u = d;
    if (!NormalizeVector(u))
        return q;
    return q + u * DotProduct(x - q, u);
}

bool DirectionFromAngles(const MMPoint3d<double>& a0, double c1, const MMPoint3d<double>& b0, double c2,
                         MMPoint3d<double>& x)
{
    constexpr double kTiny = 1.4901161193847656e-08; // 2^-26
    constexpr double kHuge = 7.4487821833e152;
    MMPoint3d<double> a = a0, b = b0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a[i]) > kHuge || std::fabs(b[i]) > kHuge || !std::isfinite(a[i]) || !std::isfinite(b[i]))
            return false;
        if (std::fabs(a[i]) < kTiny)
            a[i] = 0.0;
        if (std::fabs(b[i]) < kTiny)
            b[i] = 0.0;
    }
    c1 = std::clamp(c1, -1.0, 1.0);
    c2 = std::clamp(c2, -1.0, 1.0);
    constexpr double kUnit = 0.0010358009312767535;
    if (std::fabs(VectorLength2(a) - 1.0) > kUnit || std::fabs(VectorLength2(b) - 1.0) > kUnit)
        return false;
    const MMPoint3d<double> n = Cross(a, b);
    const double n2 = VectorLength2(n);
    if (n2 < 4.470348358154297e-08)
        return false;
    const double g = DotProduct(a, b);
    const double alpha = (c1 - g * c2) / (1.0 - g * g);
    const double beta = (c2 - g * c1) / (1.0 - g * g);
    const MMPoint3d<double> u = a * alpha + b * beta;
    const double u2 = VectorLength2(u);
    if (u2 > 1.000000149011612)
        return false;
    if (u2 <= 0.9999998509883881)
        x = u + n * (std::sqrt(1.0 - u2) / std::sqrt(n2));
    else
        x = u;
    return true;
}

void MoveStoredConstraints(MAlignState& state, const MMFloatTransform& motion)
{
    for (int i = 0; i < state.positionCount && i < 3; ++i)
        TransformConstraint(state.slots[i], motion);
}

// ---------------------------------------------------------------- rotation steps

int RotatePerpendicularFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    const MMPoint3d<double>& f = c.fixedDirection;
    const MMPoint3d<double>& m = c.movingDirection;
    if (!IsPresent(f) || !IsPresent(m))
        return kAlignFailed;
    MMPoint3d<double> n = Cross(f, m);
    if (VectorLength(n) < kLength)
        n = Unit(GetPerpendicular(f));
    const MMPoint3d<double> target = Unit(Cross(n, f));
    if (!TurnInto(motion, m, target))
        return kAlignFailed;
    state.slots[3] = RotationRecord(kAlignPerpendicular, f, target, c);
    state.rotationFreedom = 2;
    state.rotationCount = 1;
    return kAlignMet;
}

int RotateParallelFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    if (!TurnInto(motion, c.movingDirection, c.fixedDirection))
        return kAlignFailed;
    state.slots[3] = RotationRecord(kAlignParallel, c.fixedDirection, c.fixedDirection, c);
    state.rotationFreedom = 1;
    state.rotationCount = 1;
    return kAlignMet;
}

int RotatePerpendicularKeep(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    KeepDirections d;
    if (!ReadKeepDirections(state, c, d))
        return kAlignFailed;
    const double angle = DotProduct(d.m1, d.m);
    MMPoint3d<double> x, y;
    if (DirectionFromAngles(d.m1, angle, d.f, 0.0, x)) {
        // Turning about M1 keeps the first constraint as it is.
        if (!TurnAboutAxis(motion, d.m1, d.m, x))
            return kAlignFailed;
    } else {
        // Turning about M1 and then about F1 keeps M1 perpendicular to F1.
        if (!DirectionFromAngles(d.m1, angle, d.f1, 0.0, x) || !DirectionFromAngles(d.f1, 0.0, d.f, 0.0, y) ||
            !TurnTwice(motion, d.m1, d.m, x, d.f1, x, y))
            return kAlignFailed;
    }
    state.slots[4] = RotationRecord(kAlignPerpendicular, d.f, y, c);
    RotateStoredDirection(state.slots[3], motion);
    state.rotationFreedom = 1;
    state.rotationCount = 2;
    return kAlignMet;
}

int RotateParallelKeep(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    KeepDirections d;
    MMPoint3d<double> x;
    if (!ReadKeepDirections(state, c, d) ||
        !DirectionFromAngles(d.m1, DotProduct(d.m1, d.m), d.f1, DotProduct(d.f1, d.f), x) ||
        !TurnTwice(motion, d.m1, d.m, x, d.f1, x, d.f))
        return kAlignFailed;
    state.slots[4] = RotationRecord(kAlignParallel, d.f, d.f, c);
    RotateStoredDirection(state.slots[3], motion);
    state.rotationFreedom = 0;
    state.rotationCount = 2;
    return kAlignMet;
}

int RotatePerpendicularAxis(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    const MMPoint3d<double>& f = c.fixedDirection;
    const MMPoint3d<double>& m = c.movingDirection;
    const MMPoint3d<double> axis = Unit(state.slots[3].fixedDirection);
    if (!IsPresent(f) || !IsPresent(m) || !IsPresent(axis))
        return kAlignFailed;
    MMPoint3d<double> x;
    if (!DirectionFromAngles(axis, DotProduct(axis, m), f, 0.0, x) || !TurnAboutAxis(motion, axis, m, x))
        return kAlignFailed;
    state.slots[4] = RotationRecord(kAlignPerpendicular, f, x, c);
    state.rotationFreedom = 0;
    state.rotationCount = 2;
    return kAlignMet;
}

int RotateParallelAxis(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    const MMPoint3d<double>& f = c.fixedDirection;
    const MMPoint3d<double>& m = c.movingDirection;
    const MMPoint3d<double> axis = Unit(state.slots[3].fixedDirection);
    if (!IsPresent(f) || !IsPresent(m) || !IsPresent(axis))
        return kAlignFailed;
    const double sM = VectorLength(Cross(axis, m)), sF = VectorLength(Cross(axis, f));
    if (sM < kAxis)
        return sF < kAxis ? kAlignMet : kAlignFailed;
    if (sF < kAxis)
        return kAlignFailed;
    if (!TurnAboutAxis(motion, axis, m, f))
        return kAlignFailed;
    state.slots[4] = RotationRecord(kAlignParallel, f, f, c);
    state.rotationFreedom = 0;
    state.rotationCount = 2;
    return std::fabs(sM - sF) < kParallel ? kAlignMet : kAlignPartial;
}

// ---------------------------------------------------------------- free translation

int MoveOnPlaneFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    const MMPoint3d<double> moved = ApplyToPoint(motion, c.movingPoint);
    const MMPoint3d<double> movingDirection = ApplyToDirection(motion, c.movingDirection);
    MMPoint3d<double> projected;
    if (IsPresent(c.fixedDirection)) {
        ProjectPointOnPlane(c.fixedPoint, moved, c.fixedDirection, projected);
        AddToTranslation(motion, projected - moved);
    } else if (IsPresent(movingDirection)) {
        ProjectPointOnPlane(moved, c.fixedPoint, movingDirection, projected);
        AddToTranslation(motion, c.fixedPoint - projected);
    } else {
        return kAlignFailed;
    }
    state.slots[0] = MAlignConstraint::Make(kAlignOnPlane, kAlignOrientationNone, c.fixedDirection, movingDirection,
                                            c.fixedPoint, ApplyToPoint(motion, c.movingPoint));
    state.translationFreedom = 2;
    state.positionCount = 1;
    return kAlignMet;
}

int MoveOnLineFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    const MMPoint3d<double> turned = ApplyToDirection(motion, c.movingPoint);
    const MMPoint3d<double> movingDirection = ApplyToDirection(motion, c.movingDirection);
    if (IsPresent(c.fixedDirection))
        SetTranslation(motion, ProjectOnLine(c.fixedPoint, c.fixedDirection, turned) - turned);
    else if (IsPresent(movingDirection))
        SetTranslation(motion, c.fixedPoint - ProjectOnLine(turned, movingDirection, c.fixedPoint));
    else
        return kAlignFailed;
    // Either way the part can still slide along the line.
    state.translationFreedom = 1;
    state.slots[0] = MAlignConstraint::Make(kAlignOnLine, kAlignOrientationNone, c.fixedDirection, movingDirection,
                                            c.fixedPoint, ApplyToPoint(motion, c.movingPoint));
    state.positionCount = 1;
    return kAlignMet;
}

int MoveOnPointFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    SetTranslation(motion, c.fixedPoint - ApplyToDirection(motion, c.movingPoint));
    state.slots[0] = MAlignConstraint::Make(kAlignOnPoint, kAlignOrientationNone, {}, {}, c.fixedPoint, c.fixedPoint);
    state.translationFreedom = 0;
    state.positionCount = 1;
    return kAlignMet;
}

// ---------------------------------------------------------------- one plane of freedom

int MoveOnPointInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, false, s))
        return kAlignFailed;
    MMPoint3d<double> reached;
    ProjectPointOnPlane(s.x, c.fixedPoint, s.storedDirection, reached);
    StoreSecond(state, c, s, reached, motion, 0);
    return VectorLength(reached - c.fixedPoint) < kLength ? kAlignMet : kAlignPartial;
}

int MoveOnPlaneInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, true, s))
        return kAlignFailed;
    const MMPoint3d<double>& n1 = s.storedDirection;
    const MMPoint3d<double>& n2 = s.newDirection;
    if (1.0 - std::fabs(DotProduct(n1, n2)) < kParallel) {
        // Parallel planes: the new one must be the stored one moved along nothing. The
        // signed heights are compared, so that planes on opposite sides are told apart.
        if (std::fabs(Height(s.x, c.fixedPoint, n1)) >= kDistance)
            return kAlignFailed;
        // Nothing new: the stored moving point stays on its plane, slot 0 keeps the plane.
        SetTranslation(motion, s.shift);
        TransformConstraint(state.slots[0], motion);
        return kAlignMet;
    }
    const MMPoint3d<double> v = Cross(n1, Cross(n1, n2));
    const double slide = -Height(s.x, c.fixedPoint, n2) / DotProduct(v, n2);
    StoreSecond(state, c, s, s.x + v * slide, motion, 1);
    return kAlignMet;
}

int MoveOnLineInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, true, s))
        return kAlignFailed;
    const MMPoint3d<double>& n = s.storedDirection;
    const MMPoint3d<double>& d = s.newDirection;
    if (std::fabs(DotProduct(n, d)) < kParallel) {
        // The line runs along the stored plane and must lie in it; the line then carries
        // the plane constraint.
        if (std::fabs(Height(s.x, c.fixedPoint, n)) >= kDistance)
            return kAlignFailed;
        const MMPoint3d<double> foot =
            IsPresent(c.fixedDirection) ? ProjectOnLine(c.fixedPoint, c.fixedDirection, s.x) : c.fixedPoint;
        SetTranslation(motion, foot - s.rotatedMoving);
        state.slots[0] = MAlignConstraint::Make(kAlignOnLine, kAlignOrientationNone, c.fixedDirection,
                                                ApplyToDirection(motion, c.movingDirection), c.fixedPoint, foot);
        state.translationFreedom = 1;
        state.positionCount = 1;
        return kAlignMet;
    }
    MMPoint3d<double> reached;
    if (!IntersectLinePlane(c.fixedPoint, n, s.x, d, reached))
        return kAlignFailed;
    StoreSecond(state, c, s, reached, motion, 0);
    return kAlignMet;
}

// ---------------------------------------------------------------- one line of freedom

int MoveOnPointAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, false, s))
        return kAlignFailed;
    const MMPoint3d<double> reached = ProjectOnLine(s.x, s.storedDirection, c.fixedPoint);
    StoreSecond(state, c, s, reached, motion, 0);
    return VectorLength(reached - c.fixedPoint) < kLength ? kAlignMet : kAlignPartial;
}

int MoveOnPlaneAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, true, s))
        return kAlignFailed;
    const MMPoint3d<double>& d = s.storedDirection;
    const MMPoint3d<double>& n = s.newDirection;
    if (std::fabs(DotProduct(n, d)) < kParallel) {
        if (std::fabs(Height(s.x, c.fixedPoint, n)) >= kDistance)
            return kAlignFailed;
        ConfirmStoredLine(state, s, motion);
        return kAlignMet;
    }
    MMPoint3d<double> reached;
    if (!IntersectLinePlane(s.x, n, c.fixedPoint, d, reached))
        return kAlignFailed;
    StoreSecond(state, c, s, reached, motion, 0);
    return kAlignMet;
}

int MoveOnLineAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    StoredStart s;
    if (!BeginFromStored(state, c, motion, true, s))
        return kAlignFailed;
    const MMPoint3d<double>& d1 = s.storedDirection;
    const MMPoint3d<double>& d2 = s.newDirection;
    if (1.0 - std::fabs(DotProduct(d1, d2)) < kParallel) {
        if (PointLineDistance(s.x, c.fixedPoint, d2) >= kLength)
            return kAlignFailed;
        ConfirmStoredLine(state, s, motion);
        return kAlignMet;
    }
    // The point of the stored line nearest the new line: where it meets the plane through
    // the new line that holds their common perpendicular.
    MMPoint3d<double> reached;
    if (!IntersectLinePlane(s.x, Cross(Cross(d1, d2), d2), c.fixedPoint, d1, reached))
        return kAlignFailed;
    StoreSecond(state, c, s, reached, motion, 0);
    return PointLineDistance(reached, c.fixedPoint, d2) < kLength ? kAlignMet : kAlignPartial;
}

int MoveGeneral(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion)
{
    MAlignConstraint records[3] = {state.slots[0], state.slots[1], c};
    MMPoint3d<double> correction;
    const int result = ResolvePositions(records, 3, motion, correction);
    if (result == kAlignFailed)
        return kAlignFailed;
    state.slots[2] = c;
    state.positionCount = 3;
    state.translationFreedom = 0;
    AddToTranslation(motion, correction);
    MoveStoredConstraints(state, motion);
    return result;
}

// ---------------------------------------------------------------- re-solving

int ResolvePositions(MAlignConstraint* records, int count, const MMFloatTransform& motion,
                     MMPoint3d<double>& correction)
{
    correction = {};
    if (count <= 0)
        return kAlignAbsent;
    for (int i = 0; i < count; ++i)
        TransformConstraint(records[i], motion);
    MAlignDecoded first;
    if (!DecodeConstraint(records[0], first))
        return kAlignFailed;
    MMPoint3d<double> c1;
    if (first.position == kAlignOnPlane) {
        MMPoint3d<double> projected;
        ProjectPointOnPlane(first.fixedPoint, first.movingPoint, first.direction, projected);
        c1 = projected - first.movingPoint;
    } else if (first.position == kAlignOnLine) {
        c1 = ProjectOnLine(first.fixedPoint, first.direction, first.movingPoint) - first.movingPoint;
    } else {
        c1 = first.fixedPoint - first.movingPoint;
    }
    correction = c1;
    for (int i = 0; i < count; ++i)
        records[i].movingPoint += c1;

    enum class Freedom { Plane, Line, None };
    Freedom freedom = first.position == kAlignOnPlane  ? Freedom::Plane
                      : first.position == kAlignOnLine ? Freedom::Line
                                                       : Freedom::None;
    MMPoint3d<double> u = first.direction;
    int result = kAlignMet;
    for (int i = 1; i < count; ++i) {
        MAlignDecoded r;
        if (!DecodeConstraint(records[i], r))
            return kAlignFailed;
        const MMPoint3d<double>& o = r.fixedPoint;
        const MMPoint3d<double>& D = r.direction;
        const MMPoint3d<double> x = r.movingPoint + (correction - c1);
        MMPoint3d<double> to = x;
        if (freedom == Freedom::None)
            return kAlignFailed;
        if (freedom == Freedom::Plane) {
            if (r.position == kAlignOnPlane) {
                if (1.0 - std::fabs(DotProduct(u, D)) < kParallel) {
                    if (std::fabs(Height(x, o, u)) > kDistance)
                        return kAlignFailed;
                } else {
                    const MMPoint3d<double> w = Cross(Cross(u, D), u);
                    to = x + w * (-Height(x, o, D) / DotProduct(w, D));
                    u = Unit(Cross(u, D));
                    freedom = Freedom::Line;
                }
            } else if (r.position == kAlignOnLine) {
                if (std::fabs(DotProduct(u, D)) < kParallel) {
                    if (std::fabs(Height(x, o, u)) >= kDistance)
                        return kAlignFailed;
                    to = ProjectOnLine(o, D, x);
                    u = D;
                    freedom = Freedom::Line;
                } else {
                    if (!IntersectLinePlane(o, u, x, D, to))
                        return kAlignFailed;
                    freedom = Freedom::None;
                }
            } else {
                ProjectPointOnPlane(x, o, u, to);
                if (VectorLength(to - o) > kLength)
                    result = kAlignPartial;
                freedom = Freedom::None;
            }
        } else { // a line of freedom along u
            if (r.position == kAlignOnPlane) {
                if (std::fabs(DotProduct(u, D)) < kParallel) {
                    if (std::fabs(Height(x, o, D)) > kDistance)
                        return kAlignFailed;
                } else {
                    if (!IntersectLinePlane(x, D, o, u, to))
                        return kAlignFailed;
                    freedom = Freedom::None;
                }
            } else if (r.position == kAlignOnLine) {
                if (1.0 - std::fabs(DotProduct(u, D)) < kParallel) {
                    if (PointLineDistance(x, o, u) > kDistance)
                        return kAlignFailed;
                } else {
                    if (!IntersectLinePlane(x, Cross(Cross(u, D), D), o, u, to))
                        return kAlignFailed;
                    if (PointLineDistance(to, o, D) > kLength)
                        result = kAlignPartial;
                    freedom = Freedom::None;
                }
            } else {
                to = ProjectOnLine(x, u, o);
                if (VectorLength(to - o) > kLength)
                    result = kAlignPartial;
                freedom = Freedom::None;
            }
        }
        correction += to - x;
    }
    return result;
}

} // namespace align
