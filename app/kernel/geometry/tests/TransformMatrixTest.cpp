/*
 * Checks matrix transforms and then stacks of them, mostly by mapping points whose images can be
 * worked out by hand. A matrix holds 16 entries row by row, with the translation at indices 3, 7
 * and 11, and beside them a stored inverse, a kind and the invertible and projective flags. The
 * tests keep checking that these agree after a change. The stack tests fill stacks with heap
 * clones and follow the order in which elements are applied, inverted and compared. Transform
 * calls take the output first and end with a flag that treats the input as a direction, without
 * translation.
 */
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/MMTransformStack.h"
#include "kernel/geometry/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace
{
using P = MMPoint3d<double>;

// The tolerance is absolute and applies to each coordinate separately, so a test with large
// coordinates or long chains of rounding has to pass a wider one.
void ExpectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Needs exactly 16 values in row order: fewer would leave part of m unset, more would write past
// its end. No status of SetMatrix is passed on, so a singular matrix comes back like the others
// and the caller reads its invertible flag.
MMTransformMatrix FromRows(std::initializer_list<double> values)
{
    double m[16];
    std::copy(values.begin(), values.end(), m);
    MMTransformMatrix t;
    t.SetMatrix(m);
    return t;
}

// A quarter turn, with angles in degrees, that sends (x, y, z) to (-y, x, z): (1, 0, 0) lands on
// (0, 1, 0).
MMTransformMatrix RotationZ90()
{
    MMTransformMatrix t;
    t.SetRotationZYX(0, 0, 90);
    return t;
}
} // namespace

TEST(TransformMatrix, FreshMatrixIsIdentity)
{
    MMTransformMatrix t;
    EXPECT_EQ(t.kind, kKindIdentity);
    EXPECT_FALSE(t.projective);
    EXPECT_TRUE(t.invertible);
    P out;
    EXPECT_TRUE(t.Transform(out, P(1, 2, 3), false));
    EXPECT_EQ(out, P(1, 2, 3));
}

TEST(TransformMatrix, KindsOfSimpleTransforms)
{
    struct Case
    {
        const char* name;
        MMTransformMatrix t;
        int32_t kind;
        bool invertible;
    };
    MMTransformMatrix zeroShift, shift, uniform, diagonal, flat, rigid, similarity, general, tiny;
    zeroShift.SetTranslation(P(0, 0, 0));
    shift.SetTranslation(P(1, 2, 3));
    uniform.SetScale(2, 2, 2);
    diagonal.SetScale(2, 3, 4);
    // A zero factor does not change the kind. The lost x coordinate shows in the invertible flag,
    // so kind alone never tells whether an inverse exists.
    flat.SetScale(0, 1, 1);
    rigid = RotationZ90();
    MMTransformMatrix scale2;
    scale2.SetUniformScale(2);
    similarity = RotationZ90();
    similarity.PreMultiply(scale2);
    general = similarity;
    // Rotation, scale and translation together no longer count as a similarity but as general,
    // whereas a rotation without scale stays rigid when it has a translation.
    general.Translate(P(0.5, 0, 0));
    // The 1e-16 entry is too small to count as rotation or shear, yet it keeps the matrix from
    // being an exact identity. It therefore falls into the translation kind although its
    // translation is zero.
    tiny = FromRows({1, 1e-16, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Case cases[] = {
        {"zero translation", zeroShift, kKindIdentity, true},
        {"translation", shift, kKindTranslation, true},
        {"uniform scale", uniform, kKindUniformScale, true},
        {"diagonal scale", diagonal, kKindDiagonalScale, true},
        {"flattening scale", flat, kKindDiagonalScale, false},
        {"rotation", rigid, kKindRigid, true},
        {"rotation and scale", similarity, kKindSimilarity, true},
        {"rotation, scale and translation", general, kKindGeneral, true},
        {"tiny off-diagonal", tiny, kKindTranslation, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.t.kind, c.kind);
        EXPECT_EQ(c.t.invertible, c.invertible);
    }
    // The setter has already filled in the inverse; no ComputeInverse call comes before these
    // reads.
    EXPECT_EQ(shift.InverseAt(0, 3), -1.0);
    EXPECT_EQ(shift.InverseAt(1, 3), -2.0);
    EXPECT_EQ(shift.InverseAt(2, 3), -3.0);
}

// The array index equals the numeric value of the kind: 0 identity, 1 translation, 2 general, 3
// rigid, 4 similarity, 5 uniform scale, 6 diagonal scale. Renumbering the constants means
// reordering this array.
TEST(TransformMatrix, InverseOfEveryKindUndoesTheTransform)
{
    MMTransformMatrix kinds[7];
    kinds[1].SetTranslation(P(1, -2, 3));
    // The array behind the braced list lives until the end of this statement, so SetMatrix has to
    // copy the values and may not keep the pointer.
    kinds[2].SetMatrix(std::data({1.0, 2.0, 0.5, 1.0, 0.0, 1.0, 3.0, 2.0, 4.0, 0.0, 1.0, -1.0, 0.0, 0.0, 0.0, 1.0}));
    // Turning about (1, 2, 3) instead of the origin leaves a non-zero translation column, and the
    // kind is still rigid.
    kinds[3].SetRotationZYX(P(1, 2, 3), 10, 20, 30);
    kinds[4] = RotationZ90();
    MMTransformMatrix s3;
    s3.SetUniformScale(3);
    kinds[4].PreMultiply(s3);
    kinds[4].ComputeInverse();
    // A negative factor mirrors the points, but three equal factors are a uniform scale whatever
    // their sign.
    kinds[5].SetUniformScale(-2);
    kinds[6].SetScale(2, -3, 0.5);
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(kinds[k].kind, k);
        ASSERT_TRUE(kinds[k].invertible);
        P image, back;
        kinds[k].Transform(image, P(0.3, -1.7, 2.5), false);
        ASSERT_TRUE(kinds[k].InverseTransform(back, image, false));
        ExpectNear(back, P(0.3, -1.7, 2.5), 1e-12);
    }
}

TEST(TransformMatrix, GeneralInversePivotsOnTheLargestEntry)
{
    // A zero first pivot needs the row swap; the result is exact here.
    MMTransformMatrix t = FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0.5, 1});
    ASSERT_EQ(t.kind, kKindGeneral);
    ASSERT_TRUE(t.invertible);
    // Swapping rows 0 and 1 is its own inverse, the 2 becomes 0.5, and the 0.5 in the bottom row
    // becomes -(0.5 * 0.5) = -0.25. These are exact in binary, so plain equality works.
    const double expected[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, -0.25, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.inverse[i], expected[i]) << i;

    // A singular general matrix keeps its stored inverse and is not invertible.
    MMTransformMatrix s = FromRows({1, 2, 3, 0, 2, 4, 6, 0, 1, 0, 1, 0, 0, 0, 0, 1});
    // Row 1 is twice row 0, (1, 2, 3) against (2, 4, 6), so elimination runs out of pivots.
    EXPECT_EQ(s.kind, kKindGeneral);
    EXPECT_FALSE(s.invertible);
    double saved[16];
    std::memcpy(saved, s.inverse, sizeof(saved));
    // Elimination may not write into s.inverse before it has found all its pivots, otherwise this
    // failed call would leave a half-built inverse behind.
    EXPECT_FALSE(s.ComputeInverseGeneral());
    EXPECT_EQ(std::memcmp(saved, s.inverse, sizeof(saved)), 0);
    P out;
    EXPECT_FALSE(s.InverseTransform(out, P(1, 1, 1), false));
    EXPECT_FALSE(s.Invert());
}

TEST(TransformMatrix, PreMultiplyKeepsTheInverseWithoutReinverting)
{
    // PreMultiply(b) makes the matrix B*A, so b acts after a, and the matching inverse is A^-1 *
    // B^-1. The expected product has to be formed before the call, which overwrites a.inverse.
    MMTransformMatrix a, b;
    a.SetRotationZYX(P(1, 0, 0), 15, 25, 35);
    b.SetScale(2, 3, 4);
    b.Translate(P(1, 2, 3));
    // The new inverse is the product of the stored ones, bit for bit.
    double expected[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            expected[i * 4 + j] = a.inverse[i * 4 + 0] * b.inverse[0 * 4 + j] + a.inverse[i * 4 + 1] * b.inverse[1 * 4 + j] +
                                  a.inverse[i * 4 + 2] * b.inverse[2 * 4 + j] + a.inverse[i * 4 + 3] * b.inverse[3 * 4 + j];
    a.PreMultiply(b);
    // Floating-point sums depend on their order, so a bitwise match also ties PreMultiply to the
    // left-to-right sum written above.
    EXPECT_EQ(std::memcmp(a.inverse, expected, sizeof(expected)), 0);
    EXPECT_EQ(a.kind, kKindGeneral);
    P image, back;
    a.Transform(image, P(1, 2, 3), false);
    ASSERT_TRUE(a.InverseTransform(back, image, false));
    ExpectNear(back, P(1, 2, 3), 1e-12);

    // PostMultiply composes the other way round.
    MMTransformMatrix c, d;
    c.SetTranslation(P(1, 0, 0));
    d.SetUniformScale(2);
    // Here d acts first: (1, 1, 1) is doubled to (2, 2, 2) and then shifted to (3, 2, 2). The
    // other order would give (4, 2, 2).
    c.PostMultiply(d, false);
    c.Transform(image, P(1, 1, 1), false);
    ExpectNear(image, P(3, 2, 2));
    c.InverseTransform(back, image, false);
    ExpectNear(back, P(1, 1, 1));
}

TEST(TransformMatrix, InvertTwiceRestores)
{
    MMTransformMatrix t;
    t.SetRotationZYX(P(1, 2, 3), 10, 20, 30);
    const MMTransformMatrix original(t);
    ASSERT_TRUE(t.Invert());
    EXPECT_FALSE(t.IsNearlyEqual(original));
    ASSERT_TRUE(t.Invert());
    // Bitwise equality fits an Invert that exchanges the two stored matrices. Computing an inverse
    // numerically twice would normally leave rounding differences.
    EXPECT_EQ(std::memcmp(t.matrix, original.matrix, sizeof(t.matrix)), 0);

    MMTransformMatrix flat;
    flat.SetScale(0, 1, 1);
    const MMTransformMatrix flatCopy(flat);
    // Scaling x by zero cannot be undone, so Invert refuses, and it has to find that out before it
    // changes the matrix.
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(std::memcmp(flat.matrix, flatCopy.matrix, sizeof(flat.matrix)), 0);
}

TEST(TransformMatrix, ProjectiveDivisionByZeroThrowsCodeZero)
{
    // The bottom row makes the divisor x + 1. For (1, 2, 3) it is 2, which gives (0.5, 1, 1.5); at
    // x = -1 it is 0 and there is no image.
    MMTransformMatrix t = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    ASSERT_TRUE(t.projective);
    P out;
    ASSERT_TRUE(t.Transform(out, P(1, 2, 3), false));
    ExpectNear(out, P(0.5, 1, 1.5));
    try
    {
        t.Transform(out, P(-1, 0, 0), false);
        // FAIL records the failure and returns from the test, so the handler below cannot swallow
        // it.
        FAIL() << "no exception";
    }
    catch (const MMTransformException& e)
    {
        EXPECT_EQ(e.code, 0);
    }
}

namespace
{
// A transform that cannot map anything.
class FailingTransform : public MMTransform
{
public:
    // The output is left untouched as well, so the values found after a failed call come from the
    // base class methods or from the caller.
    bool Transform(P&, const P&, bool) const override { return false; }
    bool InverseTransform(P&, const P&, bool) const override { return false; }
    MMTransform* Clone() const override { return NewCopy(*this); }
    // Overriding the float overload hides the base's double overload of the same name; the
    // using-declaration below makes it callable again.
    bool GetMatrix(float[16]) const override { return false; }
    using MMTransform::GetMatrix;
    bool Invert() override { return false; }
    bool IsIdentity() const override { return false; }
};
} // namespace

// Transformed returns the point itself and has no room for a status, so a false from Transform has
// to become an exception. The base class does this for double and float points, for positions and
// for directions.
TEST(TransformMatrix, TransformedThrowsCodeFourOnFailure)
{
    FailingTransform failing;
    for (bool isVector : {false, true})
    {
        try
        {
            failing.Transformed(P(1, 1, 1), isVector);
            FAIL() << "no exception";
        }
        catch (const MMTransformException& e)
        {
            EXPECT_EQ(e.code, 4);
        }
        EXPECT_THROW(failing.Transformed(MMPoint3d<float>(1, 1, 1), isVector), MMTransformException);
    }
    // Failed points stay zero in the list form, in place they are left alone.
    std::vector<P> out;
    EXPECT_FALSE(failing.TransformPoints(out, std::vector<P>{P(1, 1, 1), P(2, 2, 2)}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], P());
    std::vector<P> inPlace = {P(1, 1, 1)};
    // The in-place form answers true even though no point could be mapped, so its result does not
    // report single failures.
    EXPECT_TRUE(failing.TransformPoints(inPlace));
    EXPECT_EQ(inPlace[0], P(1, 1, 1));

    MMTransformMatrix ok;
    ok.SetTranslation(P(1, 0, 0));
    // The shift by 1 along x moves the position to (2, 1, 1), while the same values taken as a
    // direction stay (1, 1, 1).
    EXPECT_EQ(ok.Transformed(MMPoint3d<float>(1, 1, 1), false), MMPoint3d<float>(2, 1, 1));
    EXPECT_EQ(ok.Transformed(P(1, 1, 1), true), P(1, 1, 1));
}

TEST(TransformMatrix, AngleRoundTrips)
{
    // The middle angle stays strictly between -90 and 90 in each row. Beyond that range the same
    // rotation has a second set of angles, and the getters could not be expected to return the one
    // put in.
    const double angles[][3] = {{10, 20, 30}, {-40, 60, 170}, {0, -89, 5}, {120, 0, -100}};
    for (const auto& a : angles)
    {
        SCOPED_TRACE(a[0]);
        double x, y, z;
        MMTransformMatrix t;
        t.SetIdentity();
        t.RotateXYZ(a[0], a[1], a[2]);
        ASSERT_TRUE(t.GetAnglesXYZ(x, y, z));
        EXPECT_NEAR(x, a[0], 1e-9);
        EXPECT_NEAR(y, a[1], 1e-9);
        EXPECT_NEAR(z, a[2], 1e-9);

        // Without this reset the ZYX rotation would start from the XYZ rotation still held in t.
        t.SetIdentity();
        t.RotateZYX(a[0], a[1], a[2]);
        ASSERT_TRUE(t.GetAnglesZYX(x, y, z));
        EXPECT_NEAR(x, a[0], 1e-9);
        EXPECT_NEAR(y, a[1], 1e-9);
        EXPECT_NEAR(z, a[2], 1e-9);
    }
}

// Compares images instead of angles, because different angle triples can describe one rotation.
// The 90 degree turn about Y is such a case: there the first and third angles are not unique. Axes
// of other than unit length and centres off the origin are included on purpose of coverage.
TEST(TransformMatrix, DecomposedAnglesRebuildAnAxisRotation)
{
    const struct {
        P axis, point;
        double degrees;
    } cases[] = {{P(0, 0, 1), P(0, 0, 0), 30}, {P(1, 1, 0), P(5, -2, 7), 75}, {P(-1, 2, 3), P(1, 1, 1), -140},
                 {P(0, 1, 0), P(0, 0, 0), 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        MMTransformMatrix rotation;
        // This setter takes radians, while the angles from DecomposeRotationAngles go straight
        // into SetRotationZYX, which takes degrees.
        ASSERT_TRUE(rotation.SetRotationAroundAxis(c.point, c.axis, DegreesToRadians(c.degrees)));
        double x = 0, y = 0, z = 0;
        DecomposeRotationAngles(rotation, x, y, z);
        MMTransformMatrix rebuilt;
        rebuilt.SetRotationZYX(c.point, x, y, z);
        // These four points do not lie in one plane, so agreement on them fixes the whole affine
        // map, translation included.
        for (const P& q : {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), P(3, -4, 5)}) {
            P expected, got;
            rotation.Transform(expected, q, false);
            rebuilt.Transform(got, q, false);
            ExpectNear(got, expected, 1e-9);
        }
    }
    // The starting ones show that the outputs are really written. None may be negative, not even
    // -0.0, which compares equal to 0; with no negative value, a zero sum means that each one is
    // zero.
    double x = 1, y = 1, z = 1;
    DecomposeRotationAngles(MMTransformMatrix(), x, y, z);
    EXPECT_FALSE(std::signbit(x) || std::signbit(y) || std::signbit(z));
    EXPECT_EQ(x + y + z, 0.0);
}

TEST(TransformMatrix, RotateOrderAndDirection)
{
    MMTransformMatrix t;
    // (0, 1, 0) goes to (0, 0, 1) about X and stays there about Z. Turning about Z first would
    // send it to (-1, 0, 0), so the result proves the order. The arguments stay in x, y, z order
    // in both methods.
    t.RotateXYZ(90, 0, 90); // about X first, then Z
    P out;
    t.Transform(out, P(0, 1, 0), false);
    ExpectNear(out, P(0, 0, 1), 1e-15);
    t.SetRotationZYX(90, 0, 90); // about Z first, then X
    t.Transform(out, P(1, 0, 0), false);
    ExpectNear(out, P(0, 0, 1), 1e-15);
}

TEST(TransformMatrix, RotationFromTo)
{
    MMTransformMatrix t;
    // Parallel directions of different length need no turn. Their cross product is zero, so it
    // cannot serve as an axis here.
    t.SetRotationFromTo(P(1, 1, 0), P(2, 2, 0), P(0, 0, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.At(r, c), r == c ? 1.0 : 0.0, 1e-15);

    // Opposite directions: a half turn about the perpendicular of `from`.
    t.SetRotationFromTo(P(0, 0, 1), P(0, 0, -1), P(0, 0, 0));
    P k;
    PerpendicularVector(P(0, 0, 1), k);
    P out;
    // The perpendicular is the axis of the half turn and therefore keeps its place, while the
    // start direction flips.
    t.Transform(out, k, true);
    ExpectNear(out, k, 1e-15);
    t.Transform(out, P(0, 0, 1), true);
    ExpectNear(out, P(0, 0, -1), 1e-15);

    // General directions.
    t.SetRotationFromTo(P(1, 0, 0), P(0, 3, 4), P(0, 0, 0));
    // Only the direction of the target counts: (0, 3, 4) has length 5, so the unit vector lands on
    // (0, 0.6, 0.8).
    t.Transform(out, P(1, 0, 0), true);
    ExpectNear(out, P(0, 0.6, 0.8), 1e-15);

    // Off-origin centre on a fresh matrix stays fixed.
    MMTransformMatrix fresh;
    const P centre(5, -3, 2);
    fresh.SetRotationFromTo(P(1, 0, 0), P(0, 1, 0), centre);
    fresh.Transform(out, centre, false);
    ExpectNear(out, centre, 1e-12);
    // A point one unit along x from the centre ends one unit along y from it, so the turn happens
    // about the centre.
    fresh.Transform(out, centre + P(1, 0, 0), false);
    ExpectNear(out, centre + P(0, 1, 0), 1e-12);
}

TEST(TransformMatrix, RotationAroundAxis)
{
    MMTransformMatrix t;
    ASSERT_TRUE(t.SetRotationAroundAxis(P(1, 1, 0), P(0, 0, 2), 3.141592653589793 / 2));
    P out;
    // Seen from the axis through (1, 1), the point is at offset (1, 0). A quarter turn makes that
    // (0, 1), hence (1, 2), and z stays 5. The axis has length 2, which must not scale the result.
    t.Transform(out, P(2, 1, 5), false);
    ExpectNear(out, P(1, 2, 5), 1e-12);
    const MMTransformMatrix before(t);
    // An axis this short has no dependable direction. The call reports false and leaves the
    // earlier rotation in place.
    EXPECT_FALSE(t.SetRotationAroundAxis(P(0, 0, 0), P(1e-9, 0, 0), 1.0));
    EXPECT_EQ(std::memcmp(before.matrix, t.matrix, sizeof(t.matrix)), 0);
}

TEST(TransformMatrix, NearlyEqualThreshold)
{
    MMTransformMatrix a, b, c;
    // A difference of 1e-6 in one entry still passes and 2e-6 does not, so the limit lies between
    // these two values.
    b.SetTranslation(P(1e-6, 0, 0));
    c.SetTranslation(P(2e-6, 0, 0));
    EXPECT_TRUE(a.IsNearlyEqual(b));
    EXPECT_FALSE(a.IsNearlyEqual(c));
    EXPECT_TRUE(AreTransformsEqual(a, b));
}

TEST(TransformMatrix, TranslationPartAndFrame)
{
    MMTransformMatrix t;
    t.SetRotationZYX(P(4, 5, 6), 0, 0, 90);
    // Replaces the translation instead of adding to it, and keeps the rotation: the origin now
    // maps to (1, 2, 3) and (1, 0, 0) to (0, 1, 0) + (1, 2, 3) = (1, 3, 3). The stored inverse has
    // to follow, which the way back checks.
    t.SetTranslationPart(P(1, 2, 3));
    P out, back;
    t.Transform(out, P(0, 0, 0), false);
    ExpectNear(out, P(1, 2, 3), 1e-12);
    t.Transform(out, P(1, 0, 0), false);
    ExpectNear(out, P(1, 3, 3), 1e-12);
    t.InverseTransform(back, out, false);
    ExpectNear(back, P(1, 0, 0), 1e-12);

    MMTransformMatrix f;
    // The first three arguments are the images of the x, y and z axes and the last is the image of
    // the origin, so (1, 0, 0) goes to (0, 1, 0) + (7, 8, 9).
    f.SetFromFrame(P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1), P(7, 8, 9));
    EXPECT_EQ(f.kind, kKindRigid);
    f.Transform(out, P(1, 0, 0), false);
    ExpectNear(out, P(7, 9, 9));
}

TEST(TransformMatrix, NormalizedRotationDropsScaleAndTranslation)
{
    MMTransformMatrix t = FromRows({2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1});
    MMTransformMatrix target;
    // Each row is divided by its own length, 2, 3 and 4, and the translation (5, 6, 7) is dropped,
    // which leaves an identity.
    ASSERT_TRUE(MMTransformMatrix::GetNormalizedRotation(t, target));
    // The kind is that of the source even though the matrix is now an identity, so it does not
    // describe the shape of target.
    EXPECT_EQ(target.kind, t.kind); // no classification
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(target.At(r, c), r == c ? 1.0 : 0.0);
            EXPECT_EQ(target.InverseAt(r, c), r == c ? 1.0 : 0.0);
        }

    // A zero row stays as it is instead of dividing by zero.
    MMTransformMatrix flat = FromRows({0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(MMTransformMatrix::GetNormalizedRotation(flat, target));
    EXPECT_EQ(target.At(0, 0), 0.0);
    EXPECT_EQ(target.At(1, 1), 1.0);
    for (double v : target.matrix)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(TransformMatrix, AimTurnsTheTargetOntoTheDirection)
{
    MMTransformMatrix t;
    // The first point becomes the image of the origin. With no third argument the vector towards
    // the target, (0, 0, 2), keeps its direction, so the default direction is +z.
    ASSERT_TRUE(t.SetAim(P(1, 1, 1), P(1, 1, 3)));
    P out;
    t.Transform(out, P(0, 0, 0), false);
    ExpectNear(out, P(1, 1, 1));
    t.Transform(out, P(0, 0, 2), true);
    ExpectNear(out, P(0, 0, 2), 1e-15);
    // Here the direction towards the target is +x, and the third argument asks for it to be turned
    // onto +y.
    ASSERT_TRUE(t.SetAim(P(0, 0, 0), P(3, 0, 0), P(0, 1, 0)));
    t.Transform(out, P(1, 0, 0), true);
    ExpectNear(out, P(0, 1, 0), 1e-15);
}

TEST(TransformMatrix, OrthoAndTranspose)
{
    MMOrthoTransform o;
    const double m[12] = {0, -1, 0, 0.1, 1, 0, 0, 0.2, 0, 0, 1, 0.3};
    o.SetMatrix3x4(m);
    MMTransformMatrix t;
    EXPECT_TRUE(t.SetFromOrtho(o));
    EXPECT_EQ(t.At(0, 3), double(0.1f)); // single-precision translation
    EXPECT_EQ(t.At(0, 1), -1.0);
    EXPECT_EQ(t.kind, kKindRigid);

    MMTransformMatrix r = RotationZ90();
    MMTransformMatrix rt(r);
    // For a pure rotation the transpose is the inverse. The exact comparison also requires the
    // stored inverse of a rigid matrix to carry the very same values.
    EXPECT_TRUE(rt.Transpose());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rt.At(i, j), r.InverseAt(i, j));
}

TEST(TransformMatrix, BoxAndPointLists)
{
    MMTransformMatrix t = RotationZ90();
    float x0, x1, y0, y1, z0, z1;
    // Points go to (-y, x, z), so y from 0 to 1 becomes x from -1 to 0, and x from 0 to 2 becomes
    // y. The turned corners swap ends, so the limits have to be sorted again.
    ASSERT_TRUE(TransformBoxF(t, 0, 2, 0, 1, 0, 3, x0, x1, y0, y1, z0, z1));
    EXPECT_NEAR(x0, -1, 1e-6);
    EXPECT_NEAR(x1, 0, 1e-6);
    EXPECT_NEAR(y0, 0, 1e-6);
    EXPECT_NEAR(y1, 2, 1e-6);
    EXPECT_EQ(z0, 0);
    EXPECT_EQ(z1, 3);

    const std::vector<P> in = {P(1, 0, 0), P(0, 1, 0)};
    // The stale point and the wrong length check that the list is replaced and not appended to.
    std::vector<P> out = {P(9, 9, 9)};
    ASSERT_TRUE(t.TransformPoints(out, in));
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[0], P(0, 1, 0), 1e-15);
    std::vector<P> inPlace = in;
    t.TransformPoints(inPlace);
    ExpectNear(inPlace[1], P(-1, 0, 0), 1e-15);

    // There is one list per corner, so lists[2] holds the image of the third corner.
    MMTriangleImages images;
    const P tri[3] = {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)};
    ASSERT_TRUE(t.TransformTriangle(images, tri));
    for (const auto& list : images.lists)
        EXPECT_EQ(list.size(), 1u);
    ExpectNear(images.lists[2][0], P(0, 0, 1));
}

TEST(TransformMatrix, CloneCopiesTheWholeState)
{
    MMTransformMatrix t;
    t.SetRotationZYX(P(1, 2, 3), 5, 6, 7);
    std::unique_ptr<MMTransform> c(t.Clone());
    ASSERT_TRUE(c);
    const auto* m = dynamic_cast<const MMTransformMatrix*>(c.get());
    ASSERT_TRUE(m);
    // The raw comparison stops before projective, so it does not read padding bytes behind the
    // flags, which a copy need not preserve. Kind and the invertible flag are compared by value
    // below.
    EXPECT_EQ(std::memcmp(static_cast<const MMTransformMatrixData*>(m), static_cast<const MMTransformMatrixData*>(&t),
                          offsetof(MMTransformMatrixData, projective)),
              0);
    EXPECT_EQ(m->kind, t.kind);
    EXPECT_EQ(m->invertible, t.invertible);
    double d[16];
    EXPECT_TRUE(c->GetMatrix(d));
    EXPECT_EQ(d[3], double(float(t.matrix[3]))); // the base widens the float matrix
}

// ---------------------------------------------------------------- stack

TEST(TransformStack, EmptyStack)
{
    // A stack without elements maps points like an identity and can be inverted, but it has no
    // matrix to hand out.
    MMTransformStack s;
    P out;
    EXPECT_TRUE(s.Transform(out, P(1, 2, 3), false));
    EXPECT_EQ(out, P(1, 2, 3));
    EXPECT_TRUE(s.InverseTransform(out, P(4, 5, 6), false));
    EXPECT_EQ(out, P(4, 5, 6));
    EXPECT_TRUE(s.IsIdentity());
    EXPECT_TRUE(s.Invert());
    float m[16];
    EXPECT_FALSE(s.GetMatrix(m));
    double dm[16];
    EXPECT_FALSE(s.GetMatrix(dm));
}

TEST(TransformStack, AppliesTheLastAppendedFirstAndInverts)
{
    MMTransformMatrix a, b;
    a.SetTranslation(P(1, 0, 0));
    b.SetUniformScale(2);
    MMTransformStack s;
    // The clone is a heap object that the test never deletes; the stack takes it over. Because it
    // is a clone, a can still be used below.
    s.Append(a.Clone());
    s.Append(b.Clone());
    EXPECT_FALSE(s.IsIdentity());
    P out;
    ASSERT_TRUE(s.Transform(out, P(1, 1, 1), false));
    EXPECT_EQ(out, P(3, 2, 2)); // A(B(p))
    P back;
    ASSERT_TRUE(s.InverseTransform(back, out, false));
    EXPECT_EQ(back, P(1, 1, 1));

    // Inverting A(B(p)) means undoing A before B. As the last element is applied first, each
    // element is inverted and the order is reversed too.
    ASSERT_TRUE(s.Invert()); // [B^-1, A^-1]
    ASSERT_TRUE(s.Transform(back, out, false));
    EXPECT_EQ(back, P(1, 1, 1));
    MMTransformMatrix bInv(b), aInv(a);
    bInv.Invert();
    aInv.Invert();
    EXPECT_TRUE(AreTransformsEqual(*s.GetAt(0), bInv));
    EXPECT_TRUE(AreTransformsEqual(*s.GetAt(1), aInv));

    // The copy is independent.
    MMTransformStack copy(s);
    ASSERT_TRUE(copy.Invert());
    EXPECT_TRUE(AreTransformsEqual(*s.GetAt(0), bInv));
    EXPECT_FALSE(AreTransformsEqual(copy, s));
    std::unique_ptr<MMTransform> clone(s.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(AreTransformsEqual(*clone, s));
}

// Elements are inverted in pairs from both ends, so with three of them the middle one has no
// partner and needs its own inversion. If it were skipped, the scale by 2 would be applied twice
// instead of undone.
TEST(TransformStack, OddCountInvertsTheMiddle)
{
    MMTransformMatrix a, b, c;
    a.SetTranslation(P(1, 0, 0));
    b.SetUniformScale(2);
    c.SetRotationZYX(0, 0, 90);
    MMTransformStack s;
    s.Append(a.Clone());
    s.Append(b.Clone());
    s.Append(c.Clone());
    P image, back;
    s.Transform(image, P(1, 2, 3), false);
    ASSERT_TRUE(s.Invert());
    s.Transform(back, image, false);
    ExpectNear(back, P(1, 2, 3), 1e-12);
}

TEST(TransformStack, FailingElementStopsTheWalk)
{
    MMTransformMatrix flat, shift;
    flat.SetScale(0, 1, 1);
    shift.SetTranslation(P(1, 0, 0));
    MMTransformStack s;
    s.Append(shift.Clone());
    s.Append(flat.Clone());
    // The shift is inverted before the flat scale turns out to have no inverse. After a false
    // result the stack therefore no longer holds its earlier transform.
    EXPECT_FALSE(s.Invert());
    // The pair was not completed: the front element stayed inverted, unswapped.
    EXPECT_EQ(dynamic_cast<const MMTransformMatrix*>(s.GetAt(0))->At(0, 3), -1.0);
    P out;
    EXPECT_FALSE(s.InverseTransform(out, P(1, 1, 1), false));
}

TEST(TransformStack, EqualityRules)
{
    MMTransformMatrix a, b;
    a.SetTranslation(P(1, 0, 0));
    b.SetTranslation(P(2, 0, 0));
    MMTransformStack one, two, otherOne;
    one.Append(a.Clone());
    two.Append(a.Clone());
    two.Append(b.Clone());
    otherOne.Append(a.Clone());
    EXPECT_TRUE(AreTransformsEqual(one, a));
    EXPECT_TRUE(AreTransformsEqual(a, one));
    EXPECT_FALSE(AreTransformsEqual(one, b));
    MMTransformMatrix product(b);
    // The product A*B maps points just as the stack does, yet the two are unequal: a stack of two
    // elements is not multiplied out for the comparison. A stack of one element does equal that
    // element, in either argument order.
    product.PreMultiply(a);
    EXPECT_FALSE(AreTransformsEqual(two, product));
    EXPECT_TRUE(AreTransformsEqual(one, otherOne));
    EXPECT_FALSE(AreTransformsEqual(one, two));
    MMTransformStack emptyA, emptyB;
    EXPECT_TRUE(AreTransformsEqual(emptyA, emptyB));
    EXPECT_FALSE(AreTransformsEqual(emptyA, a));
}

TEST(TransformMatrix, PointListsMatchSinglePoints)
{
    MMTransformMatrix affine, projective;
    affine.SetRotationZYX(P(1, 2, 3), 10, 20, 30);
    // The bottom row makes the divisor 0.1x + 1, which is 1.1, 0.6 and 1.7 for the points below
    // and so never zero.
    projective.SetMatrix(std::data({1.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.1, 0.0, 0.0, 1.0}));
    ASSERT_TRUE(projective.projective);
    const std::vector<P> in = {P(1, 2, 3), P(-4, 5, 0.5), P(7, -8, 9)};
    for (const MMTransformMatrix* t : {&affine, &projective})
    {
        // The 99s would show up if a point were skipped. Equality is exact, so the list methods
        // have to do the same arithmetic as the single-point call.
        std::vector<P> out(3, P(99, 99, 99)), inPlace = in;
        ASSERT_TRUE(t->TransformPoints(out, in));
        t->TransformPoints(inPlace);
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            P single;
            t->Transform(single, in[i], false);
            EXPECT_EQ(out[i], single);
            EXPECT_EQ(inPlace[i], single);
        }
        std::vector<P> viaBase;
        // The qualified name bypasses virtual dispatch and runs the base version, which has to
        // agree with the matrix's own list method.
        ASSERT_TRUE(t->MMTransform::TransformPoints(viaBase, in));
        EXPECT_EQ(viaBase, out);
    }
}

TEST(TransformMatrix, SettersFromArrays)
{
    MMTransformMatrix t;
    const double m12[12] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6};
    EXPECT_TRUE(t.SetMatrix3x4(m12));
    EXPECT_EQ(t.kind, kKindTranslation);
    const float f16[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    EXPECT_TRUE(t.SetMatrix(f16));
    EXPECT_EQ(t.kind, kKindUniformScale);
    EXPECT_EQ(t.InverseAt(1, 1), 0.5);
    // Two equal rows make the matrix singular, and the setter reports this by returning false.
    const float singular[16] = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(t.SetMatrix(singular));
    t.SetIdentity();
    t.Translate(MMPoint3d<float>(0.5f, 0, 0));
    EXPECT_EQ(t.At(0, 3), 0.5);
    double copy[16];
    EXPECT_TRUE(t.CopyMatrix(copy));
    EXPECT_EQ(copy[3], 0.5);
}

TEST(TransformMatrix, PlaneToXYCarriesTheNormalOntoZ)
{
    MMTransformMatrix t;
    ASSERT_TRUE(PlaneToXYTransform(P(0, 0, 1), t));
    MMTransformMatrix identity;
    EXPECT_TRUE(AreTransformsEqual(t, identity));
    // AreTransformsEqual accepts small differences, so the entries are also compared one by one: a
    // normal along +z must give an exact identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.matrix[i], identity.matrix[i]) << i;

    // These cover a normal opposite to z, one almost opposite, some at right angles to z and a
    // general one. Their lengths differ, and the image must keep the length.
    const P normals[] = {P(0, 0, -1), P(1, 0, 0), P(0, -3, 0), P(1, 2, 3), P(-1e-3, 1e-3, -5), P(1, 1, 1e-12)};
    for (const P& n : normals) {
        MMTransformMatrix r;
        ASSERT_TRUE(PlaneToXYTransform(n, r));
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        P image;
        ASSERT_TRUE(r.Transform(image, n, true));
        ExpectNear(image, P(0, 0, len), 1e-12 * len);
        // Points of the plane through the origin land on z = 0 and keep their
        // distances: a rotation, never a projection or a mirror.
        const P a = Cross(n, P(0.3, -0.7, 0.2)), b = Cross(n, a);
        P ia, ib;
        ASSERT_TRUE(r.Transform(ia, a, false));
        ASSERT_TRUE(r.Transform(ib, b, false));
        // Cross products with n lie in the plane, so their images need z = 0. The tolerance grows
        // with the vector's length because rounding errors do too.
        EXPECT_NEAR(ia.z, 0.0, 1e-12 * VectorLength(a));
        EXPECT_NEAR(ib.z, 0.0, 1e-12 * VectorLength(b));
        EXPECT_NEAR(ia.Distance(ib), a.Distance(b), 1e-12 * (VectorLength(a) + VectorLength(b)));
        const double* m = r.matrix;
        // Kept distances alone would also allow a mirror, which has determinant -1.
        const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                           m[2] * (m[4] * m[9] - m[5] * m[8]);
        EXPECT_NEAR(det, 1.0, 1e-12);
    }
}

TEST(TransformMatrix, PlaneToXYRefusesADegenerateNormal)
{
    const double nan = std::nan("");
    // Zero, too short, not a number and infinite. Comparisons with NaN are false, so a plain check
    // for a small length would let the third one through. The matrix has to stay as it was each
    // time.
    const P bad[] = {P(0, 0, 0), P(1e-9, 0, 0), P(nan, 0, 1), P(0, HUGE_VAL, 0)};
    for (const P& n : bad) {
        MMTransformMatrix t;
        t.SetTranslation(P(1, 2, 3));
        const MMTransformMatrix before = t;
        EXPECT_FALSE(PlaneToXYTransform(n, t));
        EXPECT_TRUE(AreTransformsEqual(t, before));
    }
}
