/*
 * Runs alignment instructions through MAlignSolver and checks the result code, the freedoms left
 * and where the part ends up; 2 means met, 1 met in part and 0 refused. Most tests go through
 * Aligner, which takes moving entities in the part's original place, carries them by the motion so
 * far and hands them to AddInstruction. Where and Facing then map original points and directions
 * by the accumulated motion. The solver keeps its freedoms and stored constraints between calls,
 * so the order of Add calls within a test matters. Other tests call building blocks such as
 * ResolvePositions, DecodeConstraint and DirectionFromAngles directly, and the last one checks
 * general properties over random sequences.
 */
#include "kernel/geometry/alignment/MAlignEntity.h"
#include "kernel/geometry/alignment/MAlignSolver.h"
#include "kernel/geometry/alignment/MAlignSteps.h"

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
using P = MMPoint3d<double>;

// Single-precision motions: points agree to this.
constexpr double kTol = 2e-4;

P Apply(const MMFloatTransform& t, const P& p)
{
    return align::ApplyToPoint(t, p);
}

// Directions take the linear part of the motion and no translation; mapping a normal with Apply
// instead would add the offset to it.
P Turn(const MMFloatTransform& t, const P& d)
{
    return align::ApplyToDirection(t, d);
}

// Takes its argument by value because NormalizeVector works in place; the caller's vector keeps
// its length.
P Unit(P v)
{
    NormalizeVector(v);
    return v;
}

// A tolerance of 0.0 demands equal coordinates, which the tests use to show that a refused step
// left the motion untouched.
void ExpectNear(const P& a, const P& b, double tol = kTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Compares exactly, without a tolerance: a step that moves nothing has to leave true zeros and
// ones, not values rounded close to them. The stored inverse is not looked at here.
bool IsIdentity(const MMFloatTransform& t)
{
    for (int i = 0; i < 3; ++i) {
        if (t.translation[i] != 0.0f)
            return false;
        for (int j = 0; j < 3; ++j)
            if (t.linear[i][j] != (i == j ? 1.0f : 0.0f))
                return false;
    }
    return true;
}

// Covers the inverse matrix as well, since a division by a zero length could spoil it while the
// forward matrix still looks sound.
bool IsFinite(const MMFloatTransform& t)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(t.translation[i]))
            return false;
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(t.linear[i][j]) || !std::isfinite(t.inverseLinear[i][j]))
                return false;
    }
    return true;
}

// The solver sees entities where the part is now: every instruction's moving entity is
// given in the part's original place and carried by the motion so far.
struct Aligner {
    MAlignSolver solver;

    template <class Moving, class Fixed>
    int Add(const Moving& moving, const Fixed& fixed, uint32_t op, bool allowPartial = false)
    {
        // Works on a copy of the concrete entity type, so a test can pass the same original entity
        // again after the part has moved.
        auto m = std::make_unique<Moving>(moving);
        // Without this step the second instruction of a test would describe the part where it was
        // before the first one, and the solver would add its new motion to a stale place.
        m->point = Apply(solver.State().motion, moving.point);
        m->direction = Turn(solver.State().motion, moving.direction);
        // The instruction takes ownership of both entities; the fixed one goes in as given,
        // because the part's motion does not concern it.
        MAlignInstruction instruction(std::move(m), std::make_unique<Fixed>(fixed), op);
        last = instruction.motion;
        const int result = solver.AddInstruction(instruction, allowPartial);
        // Read again after the call, because the solver leaves the motion of this single step in
        // the instruction. The sum of the steps is in State().motion.
        last = instruction.motion;
        return result;
    }
    // Where a point of the part is now.
    P Where(const P& original) const { return Apply(solver.State().motion, original); }
    P Facing(const P& original) const { return Turn(solver.State().motion, original); }
    // Freedoms start at 3 and 3 and are used up by constraints: a point on a plane takes one
    // translation, a parallel turn takes two rotations, a perpendicular one takes one.
    uint16_t FT() const { return solver.State().translationFreedom; }
    uint16_t FR() const { return solver.State().rotationFreedom; }

    // Motion of the latest step alone; identity when the step moved nothing, as the refused point
    // pair shows.
    MMFloatTransform last;
};

// Signed distance of x from the plane through o, positive on the side n points to. Scaling n to
// unit length makes the result a length even for a normal given with another size.
double PlaneHeight(const P& x, const P& o, const P& n)
{
    return DotProduct(x - o, Unit(n));
}
} // namespace

// An operation that does not apply to its pair of entities counts as met: the result is 2, no
// freedom is used and nothing moves, yet the instruction is still stored and counted.
TEST(AlignSolver, InapplicableOperationMetWithoutMotion)
{
    Aligner a;
    EXPECT_EQ(a.Add(MAlignPoint(P(1, 2, 3)), MAlignPoint(P(5, 5, 5)), 1), 2);
    EXPECT_EQ(a.Add(MAlignSphere(P(1, 2, 3)), MAlignLine(P(5, 5, 5), P(0, 0, 1)), 4), 2);
    EXPECT_TRUE(IsIdentity(a.last));
    EXPECT_TRUE(IsIdentity(a.solver.State().motion));
    EXPECT_EQ(a.FT(), 3);
    EXPECT_EQ(a.FR(), 3);
    EXPECT_EQ(a.solver.InstructionCount(), 2u);
    EXPECT_EQ(a.solver.Instructions()[0]->result, 2);
}

// Operations 3 and 5 both put the moving plane's point on the fixed plane and differ in the sign
// of the normals: dot product 1 for the same facing, -1 for opposed. Either way one translation (3
// to 2) and two rotations (3 to 1) are used.
TEST(AlignSolver, PlaneOnPlaneSameAndOpposed)
{
    const struct {
        uint32_t op;
        double facing; // the turned moving normal . the fixed normal
    } cases[] = {{3, 1.0}, {5, -1.0}};
    for (const auto& c : cases) {
        Aligner a;
        const P movingPoint(1, 2, 3), movingNormal = Unit(P(1, 1, 0.5));
        const P fixedPoint(5, 5, 5), fixedNormal(0, 0, 1);
        EXPECT_EQ(a.Add(MAlignPlane(movingPoint, movingNormal), MAlignPlane(fixedPoint, fixedNormal), c.op), 2);
        EXPECT_NEAR(DotProduct(a.Facing(movingNormal), fixedNormal), c.facing, 1e-6) << c.op;
        EXPECT_NEAR(PlaneHeight(a.Where(movingPoint), fixedPoint, fixedNormal), 0.0, kTol);
        EXPECT_EQ(a.FT(), 2);
        EXPECT_EQ(a.FR(), 1);
    }
}

// Each plane fixes one coordinate of the same point: (1, 2, 3) goes to x = 10, then y = 20, then z
// = 30. A step may move only within the planes already met, so the earlier coordinates have to
// survive the later steps.
TEST(AlignSolver, ThreePointsOnThreePlanesReachTheCorner)
{
    Aligner a;
    const P corner(10, 20, 30);
    const P planes[3] = {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)};
    const P point(1, 2, 3);
    const uint16_t freedoms[3] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.Add(MAlignPoint(point), MAlignPlane(corner, planes[i]), 3), 2) << i;
        EXPECT_EQ(a.FT(), freedoms[i]);
        EXPECT_EQ(a.FR(), 3);
        // Every plane met so far stays met.
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(PlaneHeight(a.Where(point), corner, planes[j]), 0.0, kTol) << i << " " << j;
    }
    ExpectNear(a.Where(point), corner);
}

// Each point fixes another coordinate of the common shift: x from 1 to 10, y from 7 to 20 and z
// from 8 to 30, a translation of (9, 13, 22). With no translational freedom left, a later turn
// must still be accepted, because the solver can shift the part again to restore what it has
// stored.
TEST(AlignSolver, ARotationAfterThreePlanesIsCorrectedOnce)
{
    Aligner a;
    const P corner(10, 20, 30);
    const P planes[3] = {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)};
    const P points[3] = {P(1, 2, 3), P(-4, 7, 1), P(3, -2, 8)};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(a.Add(MAlignPoint(points[i]), MAlignPlane(corner, planes[i]), 3), 2);
    // ASSERT, since the turn below tests the re-solve only if the three planes have really used up
    // the translation.
    ASSERT_EQ(a.FT(), 0);

    // A parallel turn of a line of the part about its own point breaks the planes; the
    // re-solve brings all three points back with one common correction.
    const P lineDirection = Unit(P(1, 0.3, 0.2)), target = Unit(P(0.2, 1, -0.4));
    EXPECT_EQ(a.Add(MAlignLine(P(2, 2, 2), lineDirection), MAlignLine(P(0, 0, 0), target), 2), 2);
    EXPECT_NEAR(DotProduct(a.Facing(lineDirection), target), 1.0, 1e-6);
    EXPECT_EQ(a.FR(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(PlaneHeight(a.Where(points[i]), corner, planes[i]), 0.0, kTol) << i;
}

TEST(AlignSolver, ResolvePositionsBringsRotatedPointsBack)
{
    // Direct: two points on two planes, then a turn of 30 degrees about z through the
    // origin; one correction puts both back.
    MAlignConstraint records[2] = {
        MAlignConstraint::Make(kAlignOnPlane, kAlignOrientationNone, P(1, 0, 0), {}, P(5, 0, 0), P(5, 1, 0)),
        MAlignConstraint::Make(kAlignOnPlane, kAlignOrientationNone, P(0, 1, 0), {}, P(0, 7, 0), P(2, 7, 3)),
    };
    // Original places are kept apart from the records so that the check below rests on the turn
    // and the correction alone.
    const P original[2] = {records[0].movingPoint, records[1].movingPoint};
    MMFloatTransform turn;
    const float centre[3] = {0, 0, 0};
    turn.SetRotationFromAngles(0, 0, 30, centre);
    P correction;
    // Counterclockwise by 30 degrees, (5, 1, 0) goes to x = 4.330 - 0.5 = 3.830 and needs +1.170
    // to reach x = 5; (2, 7, 3) goes to y = 1 + 6.062 = 7.062 and needs -0.062 to reach y = 7. One
    // shift serves both because the normals are independent.
    EXPECT_EQ(align::ResolvePositions(records, 2, turn, correction), 2);
    for (int i = 0; i < 2; ++i) {
        const P back = Apply(turn, original[i]) + correction;
        EXPECT_NEAR(PlaneHeight(back, records[i].fixedPoint, records[i].fixedDirection), 0.0, 1e-5) << i;
    }
    EXPECT_NEAR(correction.z, 0.0, 1e-9); // nothing asked along z
    // With no records there is nothing to restore, which is reported as 3, a code of its own
    // beside the 0 to 2 used for real attempts.
    EXPECT_EQ(align::ResolvePositions(records, 0, turn, correction), 3);
}

// Result 2 means that one shift satisfies both records, 1 that the second is only approached as
// far as the first allows, 0 that nothing can be done for it. Point off the plane gives 1: the
// plane z = 0 is kept and the target (2, 2, 1) stays 1 away. Nothing left gives 0 although the
// plane passes through the point, because a point record leaves no freedom for a second one.
TEST(AlignSolver, ResolvePositionsTable)
{
    // One record after a first one, the motion the identity: what result each meets.
    const P o(0, 0, 0);
    const auto plane = [](P n, P fixed, P moving) {
        return MAlignConstraint::Make(kAlignOnPlane, kAlignOrientationNone, n, {}, fixed, moving);
    };
    const auto line = [](P d, P fixed, P moving) {
        return MAlignConstraint::Make(kAlignOnLine, kAlignOrientationNone, d, {}, fixed, moving);
    };
    const auto point = [](P fixed, P moving) {
        return MAlignConstraint::Make(kAlignOnPoint, kAlignOrientationNone, {}, {}, fixed, moving);
    };
    const struct {
        const char* what;
        MAlignConstraint first, second;
        int want;
    } cases[] = {
        {"planes crossing", plane(P(0, 0, 1), o, P(1, 1, 4)), plane(P(1, 0, 0), P(3, 0, 0), P(1, 1, 4)), 2},
        {"coincident planes", plane(P(0, 0, 1), o, P(1, 1, 4)), plane(P(0, 0, -1), P(9, 9, 0), P(1, 1, 4)), 2},
        {"parallel planes apart", plane(P(0, 0, 1), o, P(1, 1, 4)), plane(P(0, 0, 1), P(0, 0, 1), P(1, 1, 4)), 0},
        {"line through a plane", plane(P(0, 0, 1), o, P(1, 1, 4)), line(P(0, 0, 1), P(5, 5, 0), P(1, 1, 4)), 2},
        {"line in the plane", plane(P(0, 0, 1), o, P(1, 1, 4)), line(P(1, 0, 0), P(0, 3, 0), P(1, 1, 4)), 2},
        {"line beside the plane", plane(P(0, 0, 1), o, P(1, 1, 4)), line(P(1, 0, 0), P(0, 3, 1), P(1, 1, 4)), 0},
        {"point off the plane", plane(P(0, 0, 1), o, P(1, 1, 4)), point(P(2, 2, 1), P(1, 1, 4)), 1},
        {"point in the plane", plane(P(0, 0, 1), o, P(1, 1, 4)), point(P(2, 2, 0), P(1, 1, 4)), 2},
        {"skew lines", line(P(0, 0, 1), o, P(1, 0, 0)), line(P(1, 0, 0), P(0, 2, 5), P(1, 0, 0)), 1},
        {"crossing lines", line(P(0, 0, 1), o, P(1, 0, 0)), line(P(1, 0, 0), P(0, 0, 5), P(1, 0, 0)), 2},
        {"parallel lines apart", line(P(0, 0, 1), o, P(1, 0, 0)), line(P(0, 0, 1), P(2, 0, 0), P(1, 0, 0)), 0},
        {"point on the line", line(P(0, 0, 1), o, P(1, 0, 0)), point(P(0, 0, 7), P(1, 0, 0)), 2},
        {"point off the line", line(P(0, 0, 1), o, P(1, 0, 0)), point(P(1, 0, 7), P(1, 0, 0)), 1},
        {"plane across the line", line(P(0, 0, 1), o, P(1, 0, 0)), plane(P(0, 0, 1), P(0, 0, 2), P(1, 0, 0)), 2},
        {"nothing left", point(o, P(1, 0, 0)), plane(P(0, 0, 1), o, P(1, 0, 0)), 0},
        {"no direction", plane(P(0, 0, 0), o, P(1, 0, 0)), point(o, P(1, 0, 0)), 0},
    };
    // With the identity as motion the moving points are used as written: in the first case (1, 1,
    // 4) has to reach z = 0 and x = 3 by the correction alone.
    MMFloatTransform identity;
    identity.SetIdentity();
    for (const auto& c : cases) {
        MAlignConstraint records[2] = {c.first, c.second};
        P correction;
        EXPECT_EQ(align::ResolvePositions(records, 2, identity, correction), c.want) << c.what;
        // Checked for the failing cases too; parallel or zero directions must not leave an
        // infinity or NaN in the correction.
        EXPECT_TRUE(std::isfinite(correction.x) && std::isfinite(correction.y) && std::isfinite(correction.z));
    }
}

// One coincident point pair uses all three translations, so a second pair that would need another
// shift is refused outright. The part keeps the place the first pair gave it.
TEST(AlignSolver, SecondCoincidentPointPairFails)
{
    Aligner a;
    EXPECT_EQ(a.Add(MAlignPoint(P(1, 2, 3)), MAlignPoint(P(4, 4, 4)), 3), 2);
    ExpectNear(a.Where(P(1, 2, 3)), P(4, 4, 4));
    EXPECT_EQ(a.FT(), 0);
    // A copy, not a reference: it must keep the motion from before the refused step for the exact
    // comparison below.
    const MMFloatTransform before = a.solver.State().motion;
    EXPECT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPoint(P(9, 9, 9)), 3), 0);
    EXPECT_TRUE(IsIdentity(a.last));
    ExpectNear(a.Where(P(1, 2, 3)), Apply(before, P(1, 2, 3)), 0.0);
}

// An instruction asking for a turn and a position is met by half when the translation is used up.
// Whether the turn stays in the part's motion depends on allowPartial, but the rotational freedom
// goes from 3 to 1 in both cases, so a caller cannot take an unchanged motion as a sign of
// unchanged state.
TEST(AlignSolver, RotationWithoutPositionIsPartial)
{
    for (const bool allowPartial : {false, true}) {
        Aligner a;
        ASSERT_EQ(a.Add(MAlignPoint(P(1, 1, 1)), MAlignPoint(P(4, 4, 4)), 3), 2);
        const MMFloatTransform before = a.solver.State().motion;
        // On line + parallel: the turn is met, no translation is left for the line.
        const P direction(1, 0, 0), target(0, 1, 0);
        EXPECT_EQ(a.Add(MAlignLine(P(1, 1, 1), direction), MAlignLine(P(0, 0, 0), target), 3, allowPartial), 1);
        EXPECT_EQ(a.FR(), 1) << "the rotational freedom is used either way";
        if (allowPartial) {
            EXPECT_NEAR(DotProduct(a.Facing(direction), target), 1.0, 1e-6);
            // The stored point pair is met again after the turn.
            ExpectNear(a.Where(P(1, 1, 1)), P(4, 4, 4));
        } else {
            ExpectNear(a.Where(P(1, 1, 1)), Apply(before, P(1, 1, 1)), 0.0);
            ExpectNear(a.Facing(direction), direction, 0.0);
        }
    }
}

// The turn by 90 degrees takes (1, 2, 3) to (-2, 1, 3) and the translation lifts it to (-2, 1,
// 103). The moving entity is not mapped by this motion, only the fixed one.
TEST(AlignSolver, CoordinateSystemMapsTheFixedEntity)
{
    MMFloatTransform cs;
    const float centre[3] = {0, 0, 0};
    cs.SetRotationFromAngles(0, 0, 90, centre);
    cs.translation[2] = 100.0f;

    Aligner a;
    a.solver.SetCoordinateSystemMotion(cs);
    a.solver.SetCoordinateSystemFlag(true);
    EXPECT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPoint(P(1, 2, 3)), 3), 2);
    ExpectNear(a.Where(P(0, 0, 0)), P(-2, 1, 103));

    // Directions are turned by the rotation only.
    Aligner b;
    b.solver.SetCoordinateSystemMotion(cs);
    b.solver.SetCoordinateSystemFlag(true);
    EXPECT_EQ(b.Add(MAlignPlane(P(0, 0, 0), P(0, 0, 1)), MAlignPlane(P(0, 0, 0), P(1, 0, 0)), 2), 2);
    // The fixed normal (1, 0, 0) becomes (0, 1, 0); had the lift of 100 been applied to it as
    // well, the plane would face almost along z.
    ExpectNear(b.Facing(P(0, 0, 1)), P(0, 1, 0), 1e-6);

    // Without the flag the same motion is ignored.
    Aligner c;
    c.solver.SetCoordinateSystemMotion(cs);
    EXPECT_EQ(c.Add(MAlignPoint(P(0, 0, 0)), MAlignPoint(P(1, 2, 3)), 3), 2);
    ExpectNear(c.Where(P(0, 0, 0)), P(1, 2, 3));
}

// For parallel directions the cross product is zero and gives no axis to turn about, so the solver
// has to choose one itself. The test therefore asks only for a right angle and not for a
// particular facing.
TEST(AlignSolver, PerpendicularOfParallelDirectionsTurnsAQuarter)
{
    Aligner a;
    const P direction(0, 0, 1);
    EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), direction), MAlignLine(P(5, 0, 0), P(0, 0, 1)), 1), 2);
    EXPECT_NEAR(DotProduct(a.Facing(direction), P(0, 0, 1)), 0.0, 1e-6);
    EXPECT_EQ(a.FR(), 2);
    // The turn is about the moving line's own point: it stays where it was.
    ExpectNear(a.Where(P(0, 0, 0)), P(0, 0, 0));
}

// The second turn may use only rotations that leave the first right angle intact, which is why m1
// is checked again after m2 has moved. Each perpendicular condition takes one freedom: 3, 2, 1.
TEST(AlignSolver, PerpendicularThenPerpendicularKeepsTheFirst)
{
    Aligner a;
    const P m1 = Unit(P(1, 2, 0.5)), m2 = Unit(P(-0.3, 0.4, 1));
    const P f1(0, 0, 1), f2(1, 0, 0);
    ASSERT_EQ(a.Add(MAlignLine(P(0, 0, 0), m1), MAlignLine(P(0, 0, 0), f1), 1), 2);
    EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), m2), MAlignLine(P(0, 0, 0), f2), 1), 2);
    EXPECT_NEAR(DotProduct(a.Facing(m1), f1), 0.0, 1e-5);
    EXPECT_NEAR(DotProduct(a.Facing(m2), f2), 0.0, 1e-5);
    EXPECT_EQ(a.FR(), 1);
    // A third rotation is refused: two stored, one freedom.
    EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), m1), MAlignLine(P(0, 0, 0), f2), 2), 0);
}

// One freedom goes to the perpendicular condition and the two others to the parallel one, which
// leaves none. Both conditions have to hold at the same time, so m1 is measured again at the end.
TEST(AlignSolver, PerpendicularThenParallelFixesTheOrientation)
{
    Aligner a;
    const P m1 = Unit(P(1, 2, 0.5)), m2 = Unit(P(-0.3, 0.4, 1));
    const P f1(0, 0, 1);
    ASSERT_EQ(a.Add(MAlignLine(P(0, 0, 0), m1), MAlignLine(P(0, 0, 0), f1), 1), 2);
    // The target must make the same angle with f1 as m2 makes with the turned m1.
    const double c = DotProduct(a.Facing(m1), a.Facing(m2));
    // A rigid turn keeps the cosine c between m1 and m2, here 1.0 / (2.291 * 1.118) = 0.39, which
    // gives f2 = (0.92, 0, 0.39). With m2 on f2 and m1 level, m1 needs an x part of 0.39 / 0.92 =
    // 0.42, which a unit vector can have, so the pair is solvable.
    const P f2 = Unit(P(std::sqrt(1 - c * c), 0, c));
    EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), m2), MAlignLine(P(0, 0, 0), f2), 2), 2);
    EXPECT_NEAR(DotProduct(a.Facing(m1), f1), 0.0, 1e-5);
    EXPECT_NEAR(DotProduct(a.Facing(m2), f2), 1.0, 1e-5);
    EXPECT_EQ(a.FR(), 0);
}

// Once an axis is stored, the part can only spin about it, and a spin never changes the angle a
// direction makes with the axis. Cosines 0.707 and 0.707 can therefore be matched in full, while
// 0.894 against 0.447 is matched only in its part across the axis and gives 1. A direction on the
// axis does not react to the spin at all, so pairing it with one off the axis gives 0 and leaves
// the freedom unused.
TEST(AlignSolver, ParallelAboutAStoredAxis)
{
    const P axis(0, 0, 1);
    const struct {
        const char* what;
        P moving, fixed;
        int want;
        uint16_t rotationLeft;
    } cases[] = {
        {"both along the axis", P(0, 0, 1), P(0, 0, -1), 2, 1},
        {"only the moving along it", P(0, 0, 1), P(1, 0, 0), 0, 1},
        {"only the fixed along it", P(1, 0, 0), P(0, 0, 1), 0, 1},
        {"same angle with the axis", Unit(P(1, 0, 1)), Unit(P(0, 1, 1)), 2, 0},
        {"different angles", Unit(P(1, 0, 2)), Unit(P(0, 1, 0.5)), 1, 0},
    };
    for (const auto& c : cases) {
        Aligner a;
        ASSERT_EQ(a.Add(MAlignLine(P(0, 0, 0), axis), MAlignLine(P(0, 0, 0), axis), 2), 2);
        ASSERT_EQ(a.FR(), 1);
        // Partial results are allowed here so that the unequal angles leave their turn in the
        // motion, where the check below can see it.
        EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), c.moving), MAlignLine(P(0, 0, 0), c.fixed), 2, true), c.want)
            << c.what;
        EXPECT_EQ(a.FR(), c.rotationLeft) << c.what;
        ExpectNear(a.Facing(axis), axis, 1e-6); // the axis never moves
        if (c.want != 0) {
            // The parts perpendicular to the axis are aligned.
            P got = a.Facing(c.moving), want = c.fixed;
            // Dropping z leaves the part across the axis, the only part a spin about z can change.
            got.z = 0;
            want.z = 0;
            // Skips the case with both directions along the axis: nothing is left after dropping
            // z, and a zero vector has no direction to compare.
            if (VectorLength(want) > 0.0)
                ExpectNear(Unit(got), Unit(want), 1e-5);
        }
    }
}

// The spin about z has to bring the level part of the moving direction across (1, 1, 0): from
// (0.707, 0, 0.707) to, for example, (0.5, -0.5, 0.707). This uses the last rotational freedom,
// and the axis must stay put.
TEST(AlignSolver, PerpendicularAboutAStoredAxis)
{
    Aligner a;
    const P axis(0, 0, 1), moving = Unit(P(1, 0, 1)), fixed = Unit(P(1, 1, 0));
    ASSERT_EQ(a.Add(MAlignLine(P(0, 0, 0), axis), MAlignLine(P(0, 0, 0), axis), 2), 2);
    EXPECT_EQ(a.Add(MAlignLine(P(0, 0, 0), moving), MAlignLine(P(0, 0, 0), fixed), 1), 2);
    EXPECT_NEAR(DotProduct(a.Facing(moving), fixed), 0.0, 1e-5);
    ExpectNear(a.Facing(axis), axis, 1e-6);
    EXPECT_EQ(a.FR(), 0);
}

// The first step lifts the part by 4, from z = 1 to z = 5, which brings the second point to 5 as
// well. The second plane is the same one with its normal reversed, so it is met without using a
// freedom or a slot, and the stored normal remains that of the first plane.
TEST(AlignSolver, CoincidentParallelPlanesAddNothing)
{
    Aligner a;
    const P first(1, 1, 1), second(4, -2, 1); // both at the same height of the part
    ASSERT_EQ(a.Add(MAlignPoint(first), MAlignPlane(P(0, 0, 5), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(a.Add(MAlignPoint(second), MAlignPlane(P(7, 7, 5), P(0, 0, -1)), 3), 2);
    EXPECT_EQ(a.FT(), 2);
    const MAlignState& s = a.solver.State();
    EXPECT_EQ(s.positionCount, 1);
    EXPECT_EQ(s.slots[0].position, kAlignOnPlane);
    ExpectNear(s.slots[0].fixedDirection, P(0, 0, 1), 0.0);
    // The stored moving point travels with the part: it was given at z = 1 and is kept at its
    // present height of 5, ready for the next step.
    EXPECT_NEAR(s.slots[0].movingPoint.z, 5.0, kTol);
    EXPECT_NEAR(a.Where(first).z, 5.0, kTol);
    EXPECT_NEAR(a.Where(second).z, 5.0, kTol);
    // The part can still slide in the plane.
    EXPECT_EQ(a.Add(MAlignPoint(first), MAlignPlane(P(3, 0, 0), P(1, 0, 0)), 3), 2);
    EXPECT_EQ(a.FT(), 1);
    EXPECT_NEAR(a.Where(first).x, 3.0, kTol);
    EXPECT_NEAR(a.Where(first).z, 5.0, kTol);
}

// Two parallel planes can hold together only if their heights agree with those of the points. The
// cases bracket the solver's tolerance: an offset of 0.003 passes and 0.0035 fails. Height -5 has
// the right distance from the origin but the wrong sign and must fail too.
TEST(AlignSolver, ParallelPlanesAtAnotherHeightFail)
{
    const struct {
        double height; // of the second plane; the second point sits at 5 after the first step
        int want;
    } cases[] = {{5.0, 2}, {5.003, 2}, {5.0035, 0}, {5.1, 0}, {-5.0, 0}};
    for (const auto& c : cases) {
        Aligner a;
        ASSERT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPlane(P(0, 0, 5), P(0, 0, 1)), 3), 2);
        EXPECT_EQ(a.Add(MAlignPoint(P(3, 3, 0)), MAlignPlane(P(0, 0, c.height), P(0, 0, 1)), 3), c.want)
            << c.height;
    }
}

// The two points are 10 apart along y, and turning -y to +z stands that distance upright. The turn
// can be met and the position cannot, hence result 1. Comparing distances without their sign would
// miss this, as 5 above and 5 below look equal.
TEST(AlignSolver, ParallelPlanesOnOppositeSidesAfterATurnFail)
{
    // A point of the part on z = 0, then a circle whose turn to face up puts the first
    // point 5 below the plane and the circle's centre 5 above it: both cannot be on z = 0.
    Aligner a;
    ASSERT_EQ(a.Add(MAlignPoint(P(0, 5, 0)), MAlignPlane(P(0, 0, 0), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(a.Add(MAlignCircle(P(0, -5, 0), P(0, -1, 0)), MAlignPlane(P(0, 0, 0), P(0, 0, 1)), 3), 1);
    EXPECT_EQ(a.FT(), 2) << "the failed position step takes no freedom";
}

// Fixing a line to a point takes two translations and leaves the slide along the line. The plane x
// = 20 then uses that last one, and since the line runs along x the slide keeps it passing through
// (5, 6, 7).
TEST(AlignSolver, AMovingLineThroughAFixedPointCanStillSlide)
{
    Aligner a;
    const P linePoint(1, 1, 1), lineDirection(1, 0, 0);
    EXPECT_EQ(a.Add(MAlignLine(linePoint, lineDirection), MAlignPoint(P(5, 6, 7)), 3), 2);
    EXPECT_EQ(a.FT(), 1);
    EXPECT_NEAR(PointLineDistance(P(5, 6, 7), a.Where(linePoint), a.Facing(lineDirection)), 0.0, kTol);
    // Sliding along the line puts another point of the part on a plane across it.
    EXPECT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPlane(P(20, 0, 0), P(1, 0, 0)), 3), 2);
    EXPECT_EQ(a.FT(), 0);
    EXPECT_NEAR(a.Where(P(0, 0, 0)).x, 20.0, kTol);
    EXPECT_NEAR(PointLineDistance(P(5, 6, 7), a.Where(linePoint), a.Facing(lineDirection)), 0.0, kTol);
}

// The nearest point of the z axis to (1, 2, 3) is (0, 0, 3), leaving one translation along the
// axis; the target (0, 0, 9) is reached by sliding 6. For (1, 0, 9) the slide ends at (0, 0, 9), 1
// short of the target, so the result is 1.
TEST(AlignSolver, PointOnALineThenOnAPoint)
{
    Aligner a;
    const P point(1, 2, 3);
    EXPECT_EQ(a.Add(MAlignPoint(point), MAlignLine(P(0, 0, 0), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(a.FT(), 1);
    ExpectNear(a.Where(point), P(0, 0, 3));
    EXPECT_EQ(a.Add(MAlignPoint(point), MAlignPoint(P(0, 0, 9)), 3), 2);
    ExpectNear(a.Where(point), P(0, 0, 9));
    EXPECT_EQ(a.FT(), 0);
    // Off the line only the nearest point is reached.
    Aligner b;
    ASSERT_EQ(b.Add(MAlignPoint(point), MAlignLine(P(0, 0, 0), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(b.Add(MAlignPoint(point), MAlignPoint(P(1, 0, 9)), 3, true), 1);
    ExpectNear(b.Where(point), P(0, 0, 9));
}

// A line across the stored plane leaves one common point and no translation. A line inside the
// plane implies the plane, so its record replaces the plane's: the count stays at 1 while the
// freedom drops from 2 to 1.
TEST(AlignSolver, LineOnLineAfterAPlane)
{
    // A point on z = 0, then a line of the part onto a line across that plane: where the
    // fixed line meets the plane.
    Aligner a;
    const P linePoint(2, 3, 4);
    ASSERT_EQ(a.Add(MAlignPoint(linePoint), MAlignPlane(P(0, 0, 0), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(a.Add(MAlignPoint(linePoint), MAlignLine(P(7, 8, 0), Unit(P(0.2, 0.1, 1))), 3), 2);
    EXPECT_EQ(a.FT(), 0);
    ExpectNear(a.Where(linePoint), P(7, 8, 0));
    // A line lying in the stored plane: the line then carries the plane.
    Aligner b;
    ASSERT_EQ(b.Add(MAlignPoint(linePoint), MAlignPlane(P(0, 0, 0), P(0, 0, 1)), 3), 2);
    EXPECT_EQ(b.Add(MAlignPoint(linePoint), MAlignLine(P(0, 5, 0), P(1, 0, 0)), 3), 2);
    EXPECT_EQ(b.FT(), 1);
    EXPECT_EQ(b.solver.State().positionCount, 1);
    EXPECT_NEAR(b.Where(linePoint).y, 5.0, kTol);
    EXPECT_NEAR(b.Where(linePoint).z, 0.0, kTol);
}

// The stored line is the x axis. The skew line passes 2 above it at x = 4, so the part stops at
// (4, 0, 0). A line on the same carrier with reversed direction adds nothing and counts as met,
// while a parallel one at distance 1 has no nearest point to slide to and is refused.
TEST(AlignSolver, LineAlongLineSkewAndParallel)
{
    Aligner a;
    const P point(0, 0, 0);
    ASSERT_EQ(a.Add(MAlignPoint(point), MAlignLine(P(0, 0, 0), P(1, 0, 0)), 3), 2);
    // A skew line: the nearest point of the stored line, met only in part.
    EXPECT_EQ(a.Add(MAlignPoint(point), MAlignLine(P(4, 0, 2), P(0, 1, 0)), 3, true), 1);
    ExpectNear(a.Where(point), P(4, 0, 0));

    Aligner b;
    ASSERT_EQ(b.Add(MAlignPoint(point), MAlignLine(P(0, 0, 0), P(1, 0, 0)), 3), 2);
    EXPECT_EQ(b.Add(MAlignPoint(point), MAlignLine(P(9, 0, 0), P(-1, 0, 0)), 3), 2); // the same line
    EXPECT_EQ(b.FT(), 1);
    EXPECT_EQ(b.Add(MAlignPoint(point), MAlignLine(P(0, 1, 0), P(1, 0, 0)), 3), 0); // parallel, apart
}

// A direction too short to normalise cannot define a turn. The solver must not report such an
// instruction as met or use a rotation for it, and the motion must stay finite, because one NaN
// would spread to each later step through the accumulated motion.
TEST(AlignSolver, ZeroDirectionsFailWithoutNaN)
{
    const struct {
        const char* what;
        P moving, fixed;
        uint32_t op;
    } cases[] = {
        {"moving normal", P(0, 0, 0), P(0, 0, 1), 2},
        {"fixed normal", P(0, 0, 1), P(0, 0, 0), 2},
        {"both, perpendicular", P(0, 0, 0), P(0, 0, 0), 1},
        {"both, coincident", P(0, 0, 0), P(0, 0, 0), 3},
        {"tiny", P(1e-9, 0, 0), P(0, 1, 0), 3},
    };
    for (const auto& c : cases) {
        Aligner a;
        // Partial results are allowed so that whatever motion a half-met instruction produces
        // reaches the state and is checked there.
        const int result = a.Add(MAlignPlane(P(1, 2, 3), c.moving), MAlignPlane(P(4, 5, 6), c.fixed), c.op, true);
        EXPECT_NE(result, 2) << c.what;
        EXPECT_TRUE(IsFinite(a.last)) << c.what;
        EXPECT_TRUE(IsFinite(a.solver.State().motion)) << c.what;
        EXPECT_EQ(a.FR(), 3) << c.what;
    }
}

// Unknown entity kinds, operations, position classes and orientation classes are refused with 0
// instead of being treated as inapplicable, which would give 2. Freedoms and motion stay as they
// were.
TEST(AlignSolver, BadKindsAndClassesChangeNothing)
{
    Aligner a;
    MAlignPoint odd(P(0, 0, 0));
    odd.kind = 9;
    EXPECT_EQ(a.Add(odd, MAlignPoint(P(1, 1, 1)), 3), 0);
    EXPECT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPoint(P(1, 1, 1)), 6), 0);
    EXPECT_EQ(a.FT(), 3);
    EXPECT_TRUE(IsIdentity(a.solver.State().motion));

    MAlignState state;
    MMFloatTransform motion;
    MAlignConstraint c = MAlignConstraint::Make(5, 0, {}, {}, {}, {});
    EXPECT_EQ(ApplyConstraint(state, c, motion, true), 0);
    c = MAlignConstraint::Make(1, 3, P(0, 0, 1), P(0, 0, 1), {}, {});
    EXPECT_EQ(ApplyConstraint(state, c, motion, true), 0);
    EXPECT_EQ(state.translationFreedom, 3);
    EXPECT_EQ(state.rotationFreedom, 3);

    // An instruction built without entities has to be refused before anything reads a kind or
    // point from them.
    MAlignInstruction empty;
    MMFloatTransform out;
    EXPECT_EQ(a.solver.SolveInstruction(empty, out, true), 0);
}

// A constraint decodes when it has a position class and, for classes 1 and 2, a usable direction:
// the fixed one if it is long enough, otherwise the moving one, scaled to unit length. Class 3
// needs no direction, and a constraint with an orientation alone does not decode.
TEST(AlignSolver, DecodeConstraint)
{
    MAlignDecoded d;
    EXPECT_TRUE(DecodeConstraint(MAlignConstraint::Make(1, 0, P(0, 0, 2), P(1, 0, 0), {}, {}), d));
    EXPECT_EQ(d.direction, P(0, 0, 1)); // the fixed direction first
    EXPECT_TRUE(DecodeConstraint(MAlignConstraint::Make(2, 0, {}, P(0, 3, 0), {}, {}), d));
    EXPECT_EQ(d.direction, P(0, 1, 0));
    EXPECT_FALSE(DecodeConstraint(MAlignConstraint::Make(1, 0, {}, {}, {}, {}), d));
    // Filled field by field so that the short lengths reach DecodeConstraint as written. A length
    // of 0.001 is still too short and 0.0011 is enough; the fixed direction is then passed over
    // and the moving one used.
    MAlignConstraint shortDirections;
    shortDirections.position = kAlignOnLine;
    shortDirections.fixedDirection = P(0.001, 0, 0);
    shortDirections.movingDirection = P(0, 0.001, 0);
    EXPECT_FALSE(DecodeConstraint(shortDirections, d));
    shortDirections.movingDirection = P(0, 0.0011, 0);
    EXPECT_TRUE(DecodeConstraint(shortDirections, d));
    EXPECT_EQ(d.direction, P(0, 1, 0));
    EXPECT_TRUE(DecodeConstraint(MAlignConstraint::Make(3, 0, {}, {}, {}, {}), d));
    EXPECT_FALSE(DecodeConstraint(MAlignConstraint::Make(0, 1, P(0, 0, 1), {}, {}, {}), d));
    EXPECT_FALSE(DecodeConstraint(MAlignConstraint(), d));
}

TEST(AlignSolver, RotateConstraintRoundsToSinglePrecision)
{
    // The narrowing of the stored records is part of the result: a change of compiler
    // flags that drops the round trip shows here.
    MMFloatTransform identity;
    identity.SetIdentity();
    MAlignConstraint rotated = MAlignConstraint::Make(1, 0, {}, {}, {}, P(0.1, 0.2, 0.3));
    MAlignConstraint transformed = rotated;
    RotateConstraint(rotated, identity);
    TransformConstraint(transformed, identity);
    // 0.1f widened to double is about 0.1000000015, which differs from the double 0.1.
    // RotateConstraint has to give the first value and TransformConstraint the second, even though
    // the motion is the identity for both.
    EXPECT_EQ(rotated.movingPoint.x, double(0.1f));
    EXPECT_NE(rotated.movingPoint.x, 0.1);
    EXPECT_EQ(transformed.movingPoint.x, 0.1);

    // The translation of a motion is the single-precision value of the double result.
    Aligner a;
    ASSERT_EQ(a.Add(MAlignPoint(P(0, 0, 0)), MAlignPoint(P(0.1, 0.2, 0.3)), 3), 2);
    EXPECT_EQ(a.last.translation[0], 0.1f);
    EXPECT_EQ(a.last.translation[2], 0.3f);
}

// Looks for a unit vector x with x . a = c1 and x . b = c2, for unit a and b. With a and b at
// right angles the remaining part has the square 1 - c1^2 - c2^2: 0.5 for the general case, 0 for
// cosines 0.6 and 0.8, and -0.62 for 0.9 twice, which has no solution. Parallel inputs span no
// plane, and the square of 1e200 overflows to infinity.
TEST(AlignSolver, DirectionFromAngles)
{
    const struct {
        const char* what;
        P a;
        double c1;
        P b;
        double c2;
        bool found;
    } cases[] = {
        {"general", P(1, 0, 0), 0.5, P(0, 1, 0), 0.5, true},
        {"in the plane of a and b", P(1, 0, 0), 0.6, P(0, 1, 0), 0.8, true},
        {"skewed pair", Unit(P(1, 1, 0)), 0.2, P(0, 0, 1), -0.3, true},
        {"clamped", P(1, 0, 0), 2.0, P(0, 1, 0), 0.0, true},
        {"no solution", P(1, 0, 0), 0.9, P(0, 1, 0), 0.9, false},
        {"parallel", P(1, 0, 0), 0.5, P(-1, 0, 0), 0.5, false},
        {"not unit", P(2, 0, 0), 0.5, P(0, 1, 0), 0.5, false},
        {"huge", P(1e200, 0, 0), 0.5, P(0, 1, 0), 0.5, false},
    };
    for (const auto& c : cases) {
        P x;
        // ASSERT, because x is worth checking only when a solution was reported as expected.
        ASSERT_EQ(align::DirectionFromAngles(c.a, c.c1, c.b, c.c2, x), c.found) << c.what;
        if (!c.found)
            continue;
        EXPECT_NEAR(VectorLength(x), 1.0, 1e-6) << c.what;
        // Cosines outside -1 to 1 are clamped before solving, so the request of 2.0 has to come
        // out as 1.0, with x along a.
        EXPECT_NEAR(DotProduct(x, c.a), std::clamp(c.c1, -1.0, 1.0), 1e-6) << c.what;
        EXPECT_NEAR(DotProduct(x, c.b), std::clamp(c.c2, -1.0, 1.0), 1e-6) << c.what;
    }
}

TEST(AlignSolver, RandomSequencesStaySound)
{
    // Any sequence of instructions: results 0 to 2, finite rigid motions, freedoms that
    // never grow, and every met position-only instruction met where the part ends up
    // after it.
    std::mt19937 random(20261230);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::uniform_int_distribution<int> kindIndex(0, 5), operation(0, 5), small(0, 3);
    const uint32_t kinds[6] = {1, 2, 3, 4, 6, 7};
    const auto randomPoint = [&] { return P(coordinate(random), coordinate(random), coordinate(random)); };
    const auto randomDirection = [&] {
        // Sometimes an axis, so that parallel and coincident cases come up.
        if (small(random) == 0)
            return P(0, 0, 1);
        // Two independent random directions are practically never parallel; with the axis drawn
        // one time in four, about one pair in sixteen has both on it.
        return Unit(randomPoint());
    };
    const auto entity = [&](uint32_t kind) -> std::unique_ptr<MAlignEntityBase> {
        switch (kind) {
        case 1: return std::make_unique<MAlignPoint>(randomPoint());
        case 2: return std::make_unique<MAlignLine>(randomPoint(), randomDirection());
        case 3: return std::make_unique<MAlignCircle>(randomPoint(), randomDirection());
        case 4: return std::make_unique<MAlignPlane>(randomPoint(), randomDirection());
        case 6: return std::make_unique<MAlignCylinder>(randomPoint(), randomDirection());
        default: return std::make_unique<MAlignSphere>(randomPoint());
        }
    };
    int counts[3] = {0, 0, 0};
    for (int sequence = 0; sequence < 300; ++sequence) {
        MAlignSolver solver;
        for (int step = 0; step < 7; ++step) {
            // Taken before the step, as the bounds that the freedoms after it must not exceed.
            const uint16_t ft = solver.State().translationFreedom, fr = solver.State().rotationFreedom;
            const MMFloatTransform before = solver.State().motion;
            const uint32_t op = uint32_t(operation(random));
            MAlignInstruction instruction(entity(kinds[kindIndex(random)]), entity(kinds[kindIndex(random)]), op);
            // Copied before the solver sees the instruction, so the final check compares against
            // the input and not against anything the call may have changed.
            const P movingPoint = instruction.moving->point;
            const P fixedPoint = instruction.fixed->point, fixedDirection = instruction.fixed->SolverDirection();
            const MAlignClasses classes =
                ConstraintClasses(instruction.moving->kind, instruction.fixed->kind, instruction.operation.kind);
            const bool partial = small(random) == 0;
            const int result = solver.AddInstruction(instruction, partial);
            SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step);
            ASSERT_GE(result, 0);
            ASSERT_LE(result, 2);
            // The two ASSERTs above keep the index within the three counters.
            ++counts[result];
            ASSERT_TRUE(IsFinite(instruction.motion));
            ASSERT_TRUE(IsFinite(solver.State().motion));
            EXPECT_LE(solver.State().translationFreedom, ft);
            EXPECT_LE(solver.State().rotationFreedom, fr);
            float product[3][3];
            // The matrix times its stored inverse has to give the identity: seven steps of
            // single-precision products must not let the two drift apart.
            MultiplyMatrixF(product, solver.State().motion.linear, solver.State().motion.inverseLinear);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-4);
            // A partly met step enters the motion only when the caller allowed it. The freedoms
            // may drop without that, which is why they are merely bounded above, while the
            // translation of an uncommitted step must be exactly the old one.
            const bool committed = result == 2 || (result == 1 && partial);
            if (!committed) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(solver.State().motion.translation[i], before.translation[i]);
                continue;
            }
            // A point-on-point or point-on-plane instruction met in full holds afterwards.
            if (result == 2 && classes.orientation == kAlignOrientationNone) {
                // The moving point was given in the part's present place, so the motion of this
                // step alone carries it to its new one. Targets without a direction of their own
                // are passed over for the plane check, as PlaneHeight needs a fixed normal.
                const P moved = Apply(instruction.motion, movingPoint);
                if (classes.position == kAlignOnPoint)
                    ExpectNear(moved, fixedPoint, 1e-3);
                else if (classes.position == kAlignOnPlane && VectorLength(fixedDirection) > 0.5)
                    EXPECT_NEAR(PlaneHeight(moved, fixedPoint, fixedDirection), 0.0, 1e-2);
            }
        }
    }
    // The sequences reach every outcome often.
    for (int r = 0; r < 3; ++r)
        EXPECT_GT(counts[r], 100) << r;
}
