/*
 * Turns an alignment instruction into a constraint record and applies that record to the
 * accumulated state of the part. A compile-time table maps the two entity kinds and the operation
 * to a position class and an orientation class, and SolveInstruction combines these with the
 * entities' points and directions. ApplyConstraint then solves the rotation first and the position
 * second, handing the rotated motion on to the position steps. Both halves work from the freedom
 * and the stored slots of one MAlignState, so the outcome depends on the order in which
 * instructions are added.
 */
#include "kernel/geometry/alignment/MAlignSolver.h"

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/alignment/MAlignSteps.h"

#include <array>

namespace {
// The constraint table, indexed [moving kind][fixed kind][operation kind]. It is a
// constant: every solver of the process reads the same entries and none writes them.
using AlignTable = std::array<std::array<std::array<MAlignClasses, 6>, 8>, 8>;

// The pair (4, 4) marks an operation that does not apply. CheckConstraintFit gives it 0, while
// SolveInstruction treats it as met without moving anything.
constexpr MAlignClasses kAlignNever{kAlignPositionEmpty, kAlignOrientationEmpty};

constexpr MAlignClasses AlignC(uint16_t a, uint16_t b)
{
    return MAlignClasses{a, b};
}

constexpr AlignTable BuildAlignTable()
{
    AlignTable t{};
    for (auto& m : t)
        for (auto& f : m)
            for (auto& e : f)
                e = kAlignNever;

    constexpr uint16_t P = kAlignOnPlane, L = kAlignOnLine, O = kAlignOnPoint, N = kAlignPositionNone;
    constexpr uint16_t pe = kAlignPerpendicular, pa = kAlignParallel, no = kAlignOrientationNone;
    constexpr MAlignClasses X = kAlignNever;
    // Pairs whose geometry only meets positions: op 0 and op 3 alike.
    constexpr auto pos = [](uint16_t a) {
        // For a point and a plane, operations 0 and 3 give (1, 0), and the other four stay (4, 4).
        return std::array<MAlignClasses, 6>{AlignC(a, no), kAlignNever, kAlignNever,
                                            AlignC(a, no), kAlignNever, kAlignNever};
    };
    // Two directions that can be perpendicular, parallel, coincident or opposed; `a` is
    // the position class of coincidence.
    constexpr auto dirs = [](uint16_t a) {
        // Two planes under operation 3 give (1, 2): one translation and two rotations are taken
        // away. Operation 5 has the same pair; the opposed sense is not in the table but comes
        // from SolveInstruction negating the moving direction.
        return std::array<MAlignClasses, 6>{AlignC(N, pe), AlignC(N, pe), AlignC(N, pa),
                                            AlignC(a, pa), AlignC(N, pa), AlignC(a, pa)};
    };
    // A line (or axis) and a plane: perpendicular means the line parallel to the normal.
    constexpr std::array<MAlignClasses, 6> linePlane{AlignC(N, pe), AlignC(N, pa), AlignC(N, pe),
                                                     AlignC(P, pe), X, X};
    // A line and a circle: the circle's normal is checked, the op 0 entry always fits.
    constexpr std::array<MAlignClasses, 6> lineCircle{AlignC(N, no), AlignC(N, pa), AlignC(N, pe),
                                                      AlignC(L, no), X, X};

    // The values must match MAlignKind, because the table is indexed with the entities' kind.
    // Index 5 gets no row and so stays kAlignNever.
    enum : uint32_t { pt = 1, ln = 2, ci = 3, pl = 4, cy = 6, sp = 7 };
    struct Entry {
        uint32_t m, f;
        std::array<MAlignClasses, 6> ops;
    };
    const Entry rows[] = {
        {pt, pt, pos(O)},        {pt, ln, pos(L)},        {pt, ci, pos(O)},        {pt, pl, pos(P)},
        {pt, cy, pos(L)},        {pt, sp, pos(O)},        {ln, pt, pos(L)},        {ln, ln, dirs(L)},
        {ln, ci, lineCircle},    {ln, pl, linePlane},     {ln, cy, dirs(L)},       {ln, sp, pos(L)},
        {ci, pt, pos(O)},        {ci, ln, lineCircle},    {ci, ci, dirs(O)},       {ci, pl, dirs(P)},
        {ci, cy, dirs(L)},       {ci, sp, pos(O)},        {pl, pt, pos(P)},        {pl, ln, linePlane},
        {pl, ci, dirs(P)},       {pl, pl, dirs(P)},       {pl, cy, linePlane},     {pl, sp, pos(P)},
        {cy, pt, pos(L)},        {cy, ln, dirs(L)},       {cy, ci, dirs(L)},       {cy, pl, linePlane},
        {cy, cy, dirs(L)},       {cy, sp, pos(L)},        {sp, pt, pos(O)},        {sp, ln, pos(L)},
        {sp, ci, pos(O)},        {sp, pl, pos(P)},        {sp, cy, pos(L)},        {sp, sp, pos(O)},
    };
    // Each row replaces all six operations of its pair, so the single-entry changes below have to
    // come after this loop.
    for (const Entry& r : rows)
        t[r.m][r.f] = r.ops;
    // The circle and cylinder pair checks no direction either.
    t[ci][cy][0] = AlignC(N, no);
    // A first entity on its own: points and spheres still need a plane of freedom, the
    // entities with a direction always fit.
    t[pt][0][0] = AlignC(P, no);
    t[sp][0][0] = AlignC(P, no);
    for (uint32_t k : {ln, ci, pl, cy})
        t[k][0][0] = AlignC(N, no);
    return t;
}

constexpr AlignTable kAlignTable = BuildAlignTable();

MMPoint3d<double> RoundToFloat(const MMPoint3d<double>& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

void RotateFloat(const MMFloatTransform& t, MMPoint3d<double>& v)
{
    // Only the linear part is used, and both input and output are single precision, so v loses its
    // double accuracy even under an identity rotation.
    const float in[3] = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
    float out[3];
    MultiplyF(out, t.linear, in);
    v = {out[0], out[1], out[2]};
}
} // namespace

MAlignConstraint MAlignConstraint::Make(uint16_t positionClass, uint16_t orientationClass,
                                        const MMPoint3d<double>& fixedDirection,
                                        const MMPoint3d<double>& movingDirection, const MMPoint3d<double>& fixedPoint,
                                        const MMPoint3d<double>& movingPoint)
{
    MAlignConstraint c;
    c.position = positionClass;
    c.orientation = orientationClass;
    c.fixedDirection = fixedDirection;
    c.movingDirection = movingDirection;
    // The record's own copies are normalised, so the caller's vectors keep their length.
    NormalizeVector(c.fixedDirection);
    NormalizeVector(c.movingDirection);
    c.fixedPoint = fixedPoint;
    c.movingPoint = movingPoint;
    return c;
}

MAlignClasses ConstraintClasses(uint32_t movingKind, uint32_t fixedKind, uint32_t operationKind)
{
    // The kinds and the operation index the table directly, so this check has to come before the
    // lookup.
    if (movingKind > 7 || fixedKind > 7 || operationKind > 5)
        return kAlignNever;
    return kAlignTable[movingKind][fixedKind][operationKind];
}

int CheckConstraintFit(const MAlignClasses& classes, const MAlignState& state)
{
    // With translation freedom 0 and rotation freedom 2, the pair (1, 2) gives 1, because only its
    // orientation half can still be used. In a fresh state (3, 3) the same pair gives 2, and with
    // no freedom left it gives 0. The pair (0, 0) gives 2 in every state.
    const unsigned a = classes.position, b = classes.orientation;
    if (a > 3 || b > 3)
        return 0;
    const unsigned ft = state.translationFreedom, fr = state.rotationFreedom;
    if (ft >= a && fr >= b)
        return 2;
    if ((a != 0 && ft != 0) || (b != 0 && fr != 0))
        return 1;
    return 0;
}

bool DecodeConstraint(const MAlignConstraint& c, MAlignDecoded& out)
{
    out.fixedPoint = c.fixedPoint;
    out.movingPoint = c.movingPoint;
    out.position = c.position;
    // The fixed direction has precedence. The moving one serves pairs such as a moving plane on a
    // fixed point, where the fixed entity has no direction and the plane's own normal defines the
    // constraint.
    if (VectorLength(c.fixedDirection) > align::kLength)
        out.direction = c.fixedDirection;
    else if (VectorLength(c.movingDirection) > align::kLength)
        out.direction = c.movingDirection;
    else
        out.direction = {};
    // A moving direction is only as unit as a float rotation keeps it.
    NormalizeVector(out.direction);
    switch (c.position) {
    case kAlignOnPlane:
    case kAlignOnLine:
        // The exact comparison is enough: the direction is either the zero vector set above or one
        // that was longer than kLength and has been normalised.
        return VectorLength2(out.direction) != 0.0;
    case kAlignOnPoint:
        return true;
    default:
        return false;
    }
}

void TransformConstraint(MAlignConstraint& c, const MMFloatTransform& t)
{
    // Only the moving side is carried along; the fixed point and direction belong to the target,
    // which stays put.
    c.movingPoint = align::ApplyToPoint(t, c.movingPoint);
    c.movingDirection = align::ApplyToDirection(t, c.movingDirection);
}

void RotateConstraint(MAlignConstraint& c, const MMFloatTransform& t)
{
    // The translation of t is left out here, so the moving point turns about the origin.
    RotateFloat(t, c.movingPoint);
    RotateFloat(t, c.movingDirection);
}

int ApplyConstraint(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion, bool allowPartial)
{
    using namespace align;
    // Set before the checks, so a refused constraint hands back a motion that does nothing.
    motion.SetIdentity();
    const unsigned a = c.position, b = c.orientation;
    const unsigned ft = state.translationFreedom, fr = state.rotationFreedom;
    // Refused before any step runs, so that nothing in the state changes.
    if (a > 3 || b > 2 || ft > 3 || fr > 3)
        return kAlignFailed;

    // A half that the record does not ask for stays kAlignAbsent, which lets the other half alone
    // decide the result further down.
    int rotation = kAlignAbsent;
    if (b != kAlignOrientationNone) {
        const bool perpendicular = b == kAlignPerpendicular;
        switch (fr) {
        case 0:
            rotation = kAlignFailed;
            break;
        case 1:
            // The axis steps need exactly one stored rotational constraint; with any other count
            // the orientation half fails without turning the part.
            if (state.rotationCount != 1)
                rotation = kAlignFailed;
            else
                rotation = perpendicular ? RotatePerpendicularAxis(state, c, motion)
                                         : RotateParallelAxis(state, c, motion);
            break;
        case 2:
            rotation = perpendicular ? RotatePerpendicularKeep(state, c, motion) : RotateParallelKeep(state, c, motion);
            break;
        default:
            // The guard above limits fr to 3, so this is the case of full rotational freedom.
            rotation = perpendicular ? RotatePerpendicularFree(state, c, motion) : RotateParallelFree(state, c, motion);
            break;
        }
    }
    // The rotation turns about the record's fixed point (for an orientation-only record the
    // moving entity's own point): t = p - R.p, rounded to single precision.
    SetTranslation(motion, c.fixedPoint - ApplyToDirection(motion, c.fixedPoint));

    int position = kAlignAbsent;
    if (a == kAlignPositionNone) {
        // A pure rotation can still pull the part off positions met earlier, so those are resolved
        // again. With all translation free or nothing stored there is nothing to restore, and
        // position stays absent.
        if (ft != 3 && state.positionCount != 0) {
            // ResolvePositions gets copies, so the stored slots are left to MoveStoredConstraints.
            // Three are enough because the positional slots are 0 to 2.
            MAlignConstraint copies[3];
            for (int i = 0; i < state.positionCount; ++i)
                copies[i] = state.slots[i];
            MMPoint3d<double> correction;
            position = ResolvePositions(copies, state.positionCount, motion, correction);
            if (position != kAlignFailed) {
                // The correction has to be in the motion before the stored constraints are moved,
                // or they would miss that part of the shift.
                AddToTranslation(motion, correction);
                MoveStoredConstraints(state, motion);
            }
        }
    } else if (ft == 0) {
        // No translation is left, so the position half fails whatever happens here. With
        // allowPartial the rotation may still be committed, and the correction brings the earlier
        // positions back into place after it.
        if (allowPartial) {
            MMPoint3d<double> correction;
            if (ResolvePositions(state.slots, state.positionCount, motion, correction) != kAlignFailed)
                AddToTranslation(motion, correction);
        }
        position = kAlignFailed;
    } else if (ft == 1) {
        // A single stored position with one freedom left means that one record took two
        // translations, as an on-line record does. Several stored records go to the general step
        // instead.
        if (state.positionCount == 1) {
            position = a == kAlignOnPlane  ? MoveOnPlaneAlongLine(state, c, motion)
                       : a == kAlignOnLine ? MoveOnLineAlongLine(state, c, motion)
                                           : MoveOnPointAlongLine(state, c, motion);
        } else {
            position = MoveGeneral(state, c, motion);
        }
    } else if (ft == 2) {
        // The class is 1, 2 or 3 here, since 0 was handled above and larger values were refused,
        // so the last arm is on point.
        position = a == kAlignOnPlane  ? MoveOnPlaneInPlane(state, c, motion)
                   : a == kAlignOnLine ? MoveOnLineInPlane(state, c, motion)
                                       : MoveOnPointInPlane(state, c, motion);
    } else {
        position = a == kAlignOnPlane  ? MoveOnPlaneFree(state, c, motion)
                   : a == kAlignOnLine ? MoveOnLineFree(state, c, motion)
                                       : MoveOnPointFree(state, c, motion);
    }

    // The result is met when at least one half is met and the other is met or absent, and failed
    // by the same rule for failure. Everything else stays partial: a met rotation with a failed
    // position, for example, and also two absent halves.
    int result = kAlignPartial;
    const auto metOrAbsent = [](int r) { return r == kAlignMet || r == kAlignAbsent; };
    const auto failedOrAbsent = [](int r) { return r == kAlignFailed || r == kAlignAbsent; };
    if ((rotation == kAlignMet && metOrAbsent(position)) || (position == kAlignMet && metOrAbsent(rotation)))
        result = kAlignMet;
    else if ((rotation == kAlignFailed && failedOrAbsent(position)) ||
             (position == kAlignFailed && failedOrAbsent(rotation)))
        result = kAlignFailed;

    // When nothing is committed, motion may still hold what the steps produced, so a caller has to
    // look at the result before moving anything by it.
    if (result == kAlignMet || (result == kAlignPartial && allowPartial))
        MMFloatTransform::Compose(state.motion, motion, state.motion);
    return result;
}

int MAlignSolver::SolveInstruction(const MAlignInstruction& instruction, MMFloatTransform& motion, bool allowPartial)
{
    // Every early return below therefore leaves an identity motion.
    motion.SetIdentity();
    if (!instruction.moving || !instruction.fixed)
        return kAlignFailed;
    const MAlignEntityBase& moving = *instruction.moving;
    const MAlignEntityBase& fixed = *instruction.fixed;
    const uint32_t op = instruction.operation.kind;
    // ConstraintClasses would answer (4, 4) for these values, which counts as met below; checking
    // here first makes them fail instead.
    if (moving.kind > 7 || fixed.kind > 7 || op > 5)
        return kAlignFailed;
    const MAlignClasses classes = ConstraintClasses(moving.kind, fixed.kind, op);
    // (0, 0) asks nothing; an entry left empty is an operation that does not apply to the
    // pair (a perpendicular of two points): neither moves the part or uses up freedom.
    if ((classes.position == kAlignPositionNone && classes.orientation == kAlignOrientationNone) ||
        (classes.position == kAlignPositionEmpty && classes.orientation == kAlignOrientationEmpty))
        return kAlignMet;

    // Points and spheres give a zero direction, which Make keeps at zero and DecodeConstraint then
    // passes over. The moving entity is read as it stands; m_state.motion is not applied to it
    // here.
    MMPoint3d<double> fixedDirection = fixed.SolverDirection();
    MMPoint3d<double> movingDirection = moving.SolverDirection();
    // For two planes under operation 5, a moving normal of (0, 0, 1) enters the record as (0, 0,
    // -1), so the rotation steps need no opposed case of their own.
    if (classes.orientation == kAlignParallel &&
        (op == static_cast<uint32_t>(MAlignOperationKind::ParallelOpposed) ||
         op == static_cast<uint32_t>(MAlignOperationKind::CoincidentOpposed)))
        movingDirection = -movingDirection;
    const bool orientationOnly = classes.position == kAlignPositionNone;
    // ApplyConstraint pivots on the record's fixed point, so using the moving entity's point keeps
    // that point in place. For p = (1, 0, 0) and a quarter turn about z, R.p is (0, 1, 0) and t is
    // (1, -1, 0), which brings p back to (1, 0, 0).
    MMPoint3d<double> fixedPoint = orientationOnly ? moving.point : fixed.point;
    if (m_coordinateSystemFlag) {
        const MMFloatTransform& cs = m_coordinateSystem.motion;
        // The pivot of an orientation-only record is the moving entity's point and stays
        // where it is; only the target is taken into the coordinate system.
        if (!orientationOnly)
            fixedPoint = RoundToFloat(align::ApplyToPoint(cs, fixedPoint));
        // Rounding can leave the direction slightly off unit length; Make normalises it again.
        fixedDirection = RoundToFloat(align::ApplyToDirection(cs, fixedDirection));
    }
    const MAlignConstraint record =
        MAlignConstraint::Make(classes.position, classes.orientation, fixedDirection, movingDirection, fixedPoint,
                               orientationOnly ? MMPoint3d<double>() : moving.point);
    return ApplyConstraint(m_state, record, motion, allowPartial);
}

int MAlignSolver::AddInstruction(MAlignInstruction& instruction, bool allowPartial)
{
    // The list keeps its own clones of the entities, so later changes to the caller's instruction
    // do not reach it. The entry stays in the list even when solving fails.
    m_instructions.push_back(std::make_unique<MAlignInstruction>(instruction));
    MAlignInstruction& copy = *m_instructions.back();
    // The motion is written straight into the caller's instruction and copied to the stored one
    // below, so both end with the same motion and result.
    const int result = SolveInstruction(copy, instruction.motion, allowPartial);
    instruction.result = result;
    copy.result = result;
    copy.motion = instruction.motion;
    return result;
}
