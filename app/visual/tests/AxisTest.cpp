/*
 * Checks the transforms that oriented and plain axes yield, and how an axis is copied into a
 * handle. The helpers turn a transform's raw arrays into comparable matrices and map points by
 * hand, so that expected values can stand as literals. The current axis is state outside the test
 * objects, so a test that sets it has to clear it again. Reference counts show who still holds an
 * axis.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "visual/Axis.h"
#include "visual/Dependency.h"

namespace {

using vis::IVAxis;
using vis::IVAxisOrient;
using vis::IVAxisTransform;
using vis::MHDynBase;
using vis::MTransform;
using Matrix = std::array<std::array<float, 3>, 3>;

// A std::array compares by value where a C array does not, which lets EXPECT_EQ check a whole
// matrix at once, with exact floats.
Matrix Rows(const float m[3][3])
{
    Matrix out;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            out[i][j] = m[i][j];
    return out;
}

Matrix Linear(const MTransform& t)
{
    return Rows(t.linear);
}

Matrix Inverse(const MTransform& t)
{
    return Rows(t.inverseLinear);
}

// Multiplies rows by the column vector itself, so a transposed matrix shows up as a wrongly mapped
// point.
std::array<float, 3> Apply(const MTransform& t, std::array<float, 3> p)
{
    std::array<float, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = t.linear[i][0] * p[0] + t.linear[i][1] * p[1] + t.linear[i][2] * p[2] + t.translation[i];
    return out;
}

// The returned handle is the sole owner; the count checks below start from that.
template <typename T>
MHDynBase Make()
{
    MHDynBase h;
    h.Adopt(new T);
    return h;
}

const Matrix kUnit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(AxisTest, OrientedAxisScalesRotatesAndTranslates)
{
    struct Case {
        const char* code;
        std::array<float, 3> scale;
        std::array<float, 3> point;
        std::array<float, 3> mapped;
        Matrix inverse;
    };
    // In the first case each coordinate doubles and x then moves by 1: (1, 1, 1) gives (3, 2, 2).
    // The expected inverse covers the linear part only, hence 0.5 without the translation.
    const std::vector<Case> cases = {
        {"RBP", {2, 2, 2}, {1, 1, 1}, {3, 2, 2}, {{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}}},
        // x stays, y points anterior (the reverse of P), z bottom.
        {"RAB", {1, 1, 1}, {1, 2, 3}, {2, 3, -2}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {"RBP", {1, 4, 1}, {0, 1, 0}, {1, 4, 0}, {{{1, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        IVAxisOrient axis;
        // Four characters include the terminating zero.
        std::copy(c.code, c.code + 4, axis.code);
        std::copy(c.scale.begin(), c.scale.end(), axis.scale);
        axis.translation[0] = 1;
        MTransform t;
        axis.GetTransform(t);
        EXPECT_TRUE(t.valid) << c.code;
        EXPECT_EQ(Apply(t, c.point), c.mapped) << c.code;
        EXPECT_EQ(Inverse(t), c.inverse) << c.code;
    }
    IVAxisOrient flat;
    // A zero scale flattens z, so no inverse exists.
    flat.scale[2] = 0;
    MTransform t;
    flat.GetTransform(t);
    EXPECT_FALSE(t.valid);
    IVAxisOrient twice; // one axis named twice turns no frame
    std::copy_n("RRP", 4, twice.code);
    twice.GetTransform(t);
    EXPECT_FALSE(t.valid);
}

TEST(AxisTest, PlainAxesFollowTheCurrentAxis)
{
    vis::RegisterVisualClasses();
    IVAxis plain;
    MTransform t;
    plain.GetTransform(t);
    EXPECT_EQ(Linear(t), kUnit);

    MHDynBase current = Make<IVAxisOrient>();
    std::copy_n("RAB", 4, dynamic_cast<IVAxisOrient&>(*current).code);
    vis::SetCurrentAxis(current);
    // One reference is the local handle's, the other the current axis's.
    EXPECT_EQ(current->count, 2);
    const Matrix rab = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    for (const MHDynBase& other : {Make<IVAxis>(), Make<IVAxis>()}) {
        dynamic_cast<IVAxis&>(*other).GetTransform(t);
        EXPECT_EQ(Linear(t), rab);
    }
    // A plain axis as the current one would ask itself: there is then none.
    vis::SetCurrentAxis(Make<IVAxis>());
    // The refused axis still displaced the earlier one, whose second reference is gone.
    EXPECT_EQ(current->count, 1);
    plain.GetTransform(t);
    EXPECT_EQ(Linear(t), kUnit);

    vis::SetCurrentAxis(current);
    vis::SetCurrentAxis(MHDynBase());
    plain.GetTransform(t);
    EXPECT_EQ(Linear(t), kUnit);
    EXPECT_EQ(current->count, 1);
}

TEST(AxisTest, AssignedCopiesKeepTheKindAndAreIndependent)
{
    IVAxisTransform source;
    source.transform.translation[1] = 5;
    MHDynBase target;
    vis::AssignAxisCopy(source, target);
    ASSERT_TRUE(target);
    EXPECT_EQ(&target->GetClassInfo(), &IVAxisTransform::ClassInfo());
    EXPECT_EQ(target->count, 1);
    // Changing the source after the copy must not reach the target.
    source.transform.translation[1] = 6;
    EXPECT_EQ(dynamic_cast<IVAxisTransform&>(*target).transform.translation[1], 5);

    IVAxisOrient orient;
    orient.code[0] = 'L';
    orient.scale[1] = 3;
    vis::AssignAxisCopy(orient, target);
    // This reference ends with the next assignment, which puts an object of another class into the
    // handle.
    auto& copied = dynamic_cast<IVAxisOrient&>(*target);
    EXPECT_EQ(std::string(copied.code), "LBP");
    EXPECT_EQ(copied.scale[1], 3);

    vis::AssignAxisCopy(IVAxis(), target);
    EXPECT_EQ(&target->GetClassInfo(), &IVAxis::ClassInfo());

    // A dependency is no axis, so the target must keep the very same object, not an equal copy.
    const MHDynBase kept = target;
    vis::AssignAxisCopy(vis::MDependency(), target);
    EXPECT_EQ(target.Get(), kept.Get());
}

} // namespace
