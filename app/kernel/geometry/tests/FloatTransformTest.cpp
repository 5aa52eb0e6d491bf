/*
 * Checks float transforms that store a linear part, its inverse and a translation, along with the
 * matrix helpers they are used with. Most tests build a transform, send a point or direction
 * through Apply or MultiplyF, and compare with a result known by geometry. Others check that the
 * stored inverse still matches the linear part after each operation. Exact comparisons mark values
 * that must come through without any rounding.
 */
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/transforms/MMTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void Apply(const MMFloatTransform& t, const float in[3], float out[3])
{
    // The linear part acts first and the translation is added afterwards, so the translation is
    // not itself turned.
    MultiplyF(out, t.linear, in);
    for (int i = 0; i < 3; ++i)
        out[i] += t.translation[i];
}

void ExpectIdentity(const float m[3][3], float tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], i == j ? 1.0f : 0.0f, tol) << i << "," << j;
}

// The inverse of a rotation is its transpose, so comparing the two stored matrices this way checks
// the inverse without multiplying.
void ExpectTranspose(const float a[3][3], const float b[3][3], float tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[j][i], tol);
}

MMFloatTransform Sample()
{
    MMFloatTransform t;
    t.SetRotationZYX(10, 20, 30, 1, 2, 3);
    // An extra shift on top of the one that comes from the centre. It leaves both matrices alone,
    // so the stored inverse stays right.
    t.translation[0] += 4.0f;
    return t;
}
} // namespace

TEST(FloatTransform, RotationZYXTurnsAboutTheCentre)
{
    MMFloatTransform t;
    t.SetRotationZYX(0, 0, 90, 5, 6, 7);
    EXPECT_TRUE(t.valid);
    const float c[3] = {5, 6, 7};
    const float cx[3] = {6, 6, 7};
    float out[3];
    Apply(t, c, out);
    EXPECT_NEAR(out[0], 5, 1e-5);
    EXPECT_NEAR(out[1], 6, 1e-5);
    EXPECT_NEAR(out[2], 7, 1e-5);
    // One unit along x from the centre must become one unit along y: (6, 6, 7) goes to (5, 7, 7).
    Apply(t, cx, out);
    EXPECT_NEAR(out[0], 5, 1e-5);
    EXPECT_NEAR(out[1], 7, 1e-5);
    EXPECT_NEAR(out[2], 7, 1e-5);
    ExpectTranspose(t.linear, t.inverseLinear, 1e-7f);
}

TEST(FloatTransform, InvertTwiceAndComposeWithInverse)
{
    const MMFloatTransform a = Sample();
    MMFloatTransform b = a;
    b.Invert();
    MMFloatTransform c = b;
    c.Invert();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(c.translation[i], a.translation[i], 1e-5);
        // The linear part must return bit for bit after two inversions, while the translation is
        // recalculated and may round.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(c.linear[i][j], a.linear[i][j]);
    }
    MMFloatTransform id;
    MMFloatTransform::Compose(id, a, b);
    ExpectIdentity(id.linear, 1e-6f);
    ExpectIdentity(id.inverseLinear, 1e-6f);
    for (float v : id.translation)
        EXPECT_NEAR(v, 0.0f, 1e-5);

    // Composing into one of the inputs is safe.
    MMFloatTransform x = a;
    MMFloatTransform::Compose(x, x, b);
    ExpectIdentity(x.linear, 1e-6f);
}

TEST(FloatTransform, ComposeAppliesSecondFirst)
{
    MMFloatTransform shift, turn, both;
    // A record starts out not valid, so it is made the identity before a single field is set.
    shift.SetIdentity();
    shift.translation[0] = 1;
    turn.SetRotationZYX(0, 0, 90, 0, 0, 0);
    MMFloatTransform::Compose(both, turn, shift); // turn after shift
    const float p[3] = {1, 0, 0};
    float out[3];
    Apply(both, p, out);
    // The shift takes (1, 0, 0) to (2, 0, 0) and the turn takes that to (0, 2, 0). The other order
    // would give (1, 1, 0).
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[1], 2, 1e-6);
}

TEST(FloatTransform, ConjugateByIdentityKeepsTheTransform)
{
    const MMFloatTransform a = Sample();
    MMFloatTransform frame, out;
    frame.SetIdentity();
    MMFloatTransform::Conjugate(out, a, frame);
    for (int i = 0; i < 3; ++i)
    {
        // With the identity as frame nothing may be rounded, hence the exact comparison.
        EXPECT_EQ(out.translation[i], a.translation[i]);
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_EQ(out.linear[i][j], a.linear[i][j]);
            EXPECT_EQ(out.inverseLinear[i][j], a.inverseLinear[i][j]);
        }
    }
}

TEST(FloatTransform, ConjugateMovesTheTransformIntoTheFrame)
{
    // A quarter turn about Z seen from a frame shifted by (10, 0, 0).
    MMFloatTransform a, frame, out;
    a.SetRotationZYX(0, 0, 90, 0, 0, 0);
    frame.SetIdentity();
    frame.translation[0] = 10;
    MMFloatTransform::Conjugate(out, a, frame);
    const float p[3] = {1, 0, 0};
    float r[3];
    Apply(out, p, r);
    // frame^-1(a(frame(p))) = a((11, 0, 0)) - (10, 0, 0) = (-10, 11, 0)
    EXPECT_NEAR(r[0], -10, 1e-5);
    EXPECT_NEAR(r[1], 11, 1e-5);
}

TEST(FloatTransform, RotationFromToForms)
{
    const float zero[3] = {0, 0, 0};
    const float x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, negX[3] = {-3, 0, 0}, zAxis[3] = {0, 0, 5};
    MMFloatTransform t;
    t.SetRotationFromTo(x, x, zero);
    ExpectIdentity(t.linear, 1e-7f);

    float out[3];
    // The directions need not have unit length: y is 2 long, yet x must arrive at length 1.
    t.SetRotationFromTo(x, y, zero);
    MultiplyF(out, t.linear, x);
    EXPECT_NEAR(out[1], 1, 1e-6);
    ExpectTranspose(t.linear, t.inverseLinear, 0);

    // Opposite: a half turn about PerpendicularVectorD(from).
    t.SetRotationFromTo(x, negX, zero);
    double px, py, pz;
    PerpendicularVectorD(1, 0, 0, px, py, pz);
    const float k[3] = {float(px), float(py), float(pz)};
    MultiplyF(out, t.linear, k);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], k[i], 1e-6);
    MultiplyF(out, t.linear, x);
    EXPECT_NEAR(out[0], -1, 1e-6);

    // The second form turns opposite directions about the given axis.
    t.SetRotationFromTo(x, negX, zAxis, zero);
    // The axis keeps its place and its length of 5, so the matrix turns without scaling even when
    // the given axis is not a unit vector.
    MultiplyF(out, t.linear, zAxis);
    EXPECT_NEAR(out[2], 5, 1e-5);
    MultiplyF(out, t.linear, x);
    EXPECT_NEAR(out[0], -1, 1e-6);
    t.SetRotationFromTo(x, y, zAxis, zero);
    MultiplyF(out, t.linear, x);
    EXPECT_NEAR(out[1], 1, 1e-6);

    // A centre stays where it is.
    const float c[3] = {3, 4, 5};
    t.SetRotationFromTo(x, y, c);
    Apply(t, c, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], c[i], 1e-5);

    // Zero directions leave the record untouched.
    MMFloatTransform untouched;
    // A zero vector has no direction to turn from or to, so valid stays false in both forms.
    untouched.SetRotationFromTo(zero, x, c);
    EXPECT_FALSE(untouched.valid);
    untouched.SetRotationFromTo(x, zero, zAxis, c);
    EXPECT_FALSE(untouched.valid);
}

TEST(FloatTransform, WindowMapping)
{
    MMFloatTransform t;
    // Both ends of a range count: 0 to 99 is 100 wide and 0 to 49 is 50 high, both going to 200.
    // The ratios are 2 and 4, and the smaller one is used on all axes so that proportions are
    // kept.
    t.SetWindowMapping(0, 0, 99, 49, 0, 0, 199, 199);
    EXPECT_EQ(t.linear[0][0], 2.0f);
    EXPECT_EQ(t.linear[1][1], 2.0f);
    EXPECT_EQ(t.linear[2][2], 2.0f);
    EXPECT_EQ(t.inverseLinear[0][0], 0.5f);
    // The middle of the source window must land on the middle of the target, (99.5, 99.5),
    // although the height is not filled.
    const float c1[3] = {49.5f, 24.5f, 0};
    float out[3];
    Apply(t, c1, out);
    EXPECT_FLOAT_EQ(out[0], 99.5f);
    EXPECT_FLOAT_EQ(out[1], 99.5f);
    EXPECT_EQ(out[2], 0.0f);

    // A flipped target keeps its sign.
    t.SetWindowMapping(0, 0, 99, 99, 0, 99, 49, 0);
    EXPECT_EQ(t.linear[0][0], 0.5f);
    EXPECT_EQ(t.linear[1][1], -0.5f);
}

TEST(FloatTransform, AnglesOfASimpleRotation)
{
    MMFloatTransform t;
    t.SetRotationZYX(10, 20, 30, 0, 0, 0);
    float x, y, z;
    // GetAnglesF works on the matrix it is given and reduces it to the identity, so t no longer
    // holds the rotation after this call.
    MMFloatTransform::GetAnglesF(t.linear, x, y, z);
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, 20, 1e-4);
    EXPECT_NEAR(z, 30, 1e-4);
}

TEST(FloatTransform, AnglesRoundTrip)
{
    const float cases[][3] = {{10, 20, 30}, {-45, 30, 120}, {0, 0, 0}, {5, -60, -170}};
    for (const auto& a : cases)
    {
        MMFloatTransform t;
        t.SetRotationZYX(a[0], a[1], a[2], 0, 0, 0);
        float m[3][3];
        // A copy is handed over because the call turns it into the identity, which is checked at
        // the end as a sign that the angles undo the whole rotation.
        std::copy(&t.linear[0][0], &t.linear[0][0] + 9, &m[0][0]);
        float x, y, z;
        MMFloatTransform::GetAnglesF(m, x, y, z);
        // Angles come back up to whole turns.
        auto turnDiff = [](float u, float v) { return std::remainder(double(u) - double(v), 360.0); };
        EXPECT_NEAR(turnDiff(x, a[0]), 0.0, 1e-3);
        EXPECT_NEAR(turnDiff(y, a[1]), 0.0, 1e-3);
        EXPECT_NEAR(turnDiff(z, a[2]), 0.0, 1e-3);
        ExpectIdentity(m, 1e-5f);
    }
}

TEST(FloatTransform, AxisAngleToZero)
{
    const float tiny[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(AxisAngleToZeroF(0, tiny, 1), 0.0f); // the entry to zero is already 0
    // When both entries are this small their ratio is mostly noise, so the angle is expected to be
    // 0 rather than whatever the ratio gives.
    const float both[3][3] = {{1, 0, 0}, {0, 1, 5e-6f}, {0, 0, 1e-6f}};
    // Column 2 about X: entries m[1][2] and m[2][2] both below 1e-5.
    EXPECT_EQ(AxisAngleToZeroF(0, both, 2), 0.0f);
    const float v[3] = {0, 1, 1};
    const float a = AxisAngleToZeroF(1, v, 0); // zero component 2 by a turn about X
    float w[3] = {0, 1, 1};
    RotateVectorF(0, w, a);
    EXPECT_NEAR(w[2], 0, 1e-6);
    // Two angles half a turn apart make component 2 zero. The one wanted leaves component 1
    // positive, so (0, 1, 1) ends near (0, 1.414, 0).
    EXPECT_GT(w[1], 0);
}

TEST(FloatTransform, RotateZYXKeepsTheInverseOnAnyRecord)
{
    // The sample is already rotated, so RotateZYX has to update the stored inverse along with the
    // linear part, not just set both afresh.
    MMFloatTransform t = Sample();
    t.RotateZYX(15, -25, 40);
    float product[3][3];
    MultiplyMatrixF(product, t.linear, t.inverseLinear);
    ExpectIdentity(product, 1e-6f);

    MMFloatTransform fromIdentity, reference;
    fromIdentity.SetIdentity();
    fromIdentity.RotateZYX(15, -25, 40);
    reference.SetRotationZYX(15, -25, 40, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // From the identity the result must equal a directly set rotation exactly; the inverse
            // may be reached by other steps and so gets a small tolerance.
            EXPECT_EQ(fromIdentity.linear[i][j], reference.linear[i][j]);
            EXPECT_NEAR(fromIdentity.inverseLinear[i][j], reference.inverseLinear[i][j], 1e-7);
        }
}

TEST(FloatTransform, MatrixRoundTrip)
{
    MMTransformMatrix m;
    m.SetRotationZYX(MMPoint3d<double>(1, 2, 3), 10, 20, 30);
    MMFloatTransform f;
    f.SetFromMatrix(m);
    float product[3][3];
    MultiplyMatrixF(product, f.linear, f.inverseLinear);
    ExpectIdentity(product, 1e-6f);
    MMTransformMatrix back;
    f.ToMatrix(back);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(back.At(r, c), m.At(r, c), 1e-6);

    // A singular matrix leaves inverseLinear equal to linear.
    MMTransformMatrix flat;
    // A scale of 0 on x makes the determinant 0, so there is no inverse. The entry checked below
    // is then 2, where a real inverse would have 0.5.
    flat.SetScale(0, 2, 1);
    f.SetFromMatrix(flat);
    EXPECT_EQ(f.inverseLinear[1][1], 2.0f);
}

TEST(Matrix3x3, MultiplyVector)
{
    // The entries not set here count as 0 in the expected result. The rows give 1 * 1 + 2 * 3 = 7,
    // 3 * 2 = 6 and -1 * 1 = -1.
    MMatrix3x3 m;
    m.m[0][0] = 1;
    m.m[0][2] = 2;
    m.m[1][1] = 3;
    m.m[2][0] = -1;
    MMPoint3d<double> out;
    m.MultiplyVector(out, MMPoint3d<double>(1, 2, 3));
    EXPECT_EQ(out, MMPoint3d<double>(7, 6, -1));
}
