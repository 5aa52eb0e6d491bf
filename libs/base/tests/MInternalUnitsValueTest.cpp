/*
 * Drives MInternalUnitsValue through changes of the global scale behind IInternalUnitsObserver. A
 * value is set in default units, read by cast in the current units, and read back through
 * GetInDefaultInternalUnits. The scale is static state that all these tests share, which is why
 * they run on a common fixture.
 */
#include <gtest/gtest.h>

#include "base/MInternalUnitsValue.h"

namespace {

// Each test starts and ends at the default scale.
class UnitsValueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(10000)); }
    void TearDown() override { IInternalUnitsObserver::SetInternalUnits(10000); }
};

class Refuser : public IInternalUnitsObserver {};

} // namespace

TEST_F(UnitsValueTest, FreshValuesHoldZeroAndDefaultScaleIsIdentity)
{
    MInternalUnitsValue<double, 3> d;
    MInternalUnitsValue<uint16_t, 1> us;
    EXPECT_EQ(static_cast<double>(d), 0.0);
    EXPECT_EQ(static_cast<uint16_t>(us), 0);
    MInternalUnitsValue<int32_t, 1> i;
    i.SetInDefaultInternalUnits(123);
    EXPECT_EQ(static_cast<int32_t>(i), 123);
    EXPECT_EQ(i.GetInDefaultInternalUnits(), 123);
}

TEST_F(UnitsValueTest, ConversionToAndFromDefaultUnits)
{
    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(20000));
    MInternalUnitsValue<int32_t, 1> i;
    i.SetInDefaultInternalUnits(5);
    // The factor is 20000 / 10000 = 2, so 5 default units read as 10.
    EXPECT_EQ(static_cast<int32_t>(i), 10);
    EXPECT_EQ(i.GetInDefaultInternalUnits(), 5);
    // The second template argument is the power of the factor: 2 gives 2 * 2 = 4 here, and 3 gives
    // 8 for the volume below.
    MInternalUnitsValue<double, 2> area;
    area.SetInDefaultInternalUnits(1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(area), 4.0);
    MInternalUnitsValue<double, 3> volume;
    volume.SetInDefaultInternalUnits(1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(volume), 8.0);
}

TEST_F(UnitsValueTest, ValuesFollowAChangeOfUnits)
{
    MInternalUnitsValue<int32_t, 1> length;
    MInternalUnitsValue<double, 2> area;
    MInternalUnitsValue<int32_t, 1> negative;
    MInternalUnitsValue<uint16_t, 1> small;
    MInternalUnitsValue<float, 1> f;
    length.SetInDefaultInternalUnits(100);
    area.SetInDefaultInternalUnits(1.0);
    f.SetInDefaultInternalUnits(2.5f);
    EXPECT_TRUE(IInternalUnitsObserver::IsInternalUnitsChangeAllowed());
    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(25400));
    // Changing the scale rescaled the existing objects by 25400 / 10000 = 2.54: 100 becomes 254,
    // and the area grows by 2.54 squared, 6.4516.
    EXPECT_EQ(static_cast<int32_t>(length), 254);
    EXPECT_NEAR(static_cast<double>(area), 6.4516, 1e-12);
    EXPECT_FLOAT_EQ(static_cast<float>(f), 6.35f);
    EXPECT_EQ(length.GetInDefaultInternalUnits(), 100);

    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(10000));
    negative.SetInDefaultInternalUnits(-7);
    small.SetInDefaultInternalUnits(7);
    // Halving gives -3.5 and 3.5. Integer values drop the fraction, so -7 ends as -3, not -4.
    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(5000));
    EXPECT_EQ(static_cast<int32_t>(negative), -3); // toward zero
    EXPECT_EQ(static_cast<uint16_t>(small), 3);
}

TEST_F(UnitsValueTest, CopiesDoNotFollowAndARefuserBlocks)
{
    MInternalUnitsValue<int32_t, 1> original;
    original.SetInDefaultInternalUnits(10);
    MInternalUnitsValue<int32_t, 1> copy(original);
    {
        // Refuser overrides nothing, so its mere existence vetoes a change. The block ends its
        // life before the next SetInternalUnits, which can then succeed.
        Refuser refuser;
        EXPECT_FALSE(IInternalUnitsObserver::IsInternalUnitsChangeAllowed());
        EXPECT_FALSE(IInternalUnitsObserver::SetInternalUnits(20000));
        EXPECT_EQ(IInternalUnitsObserver::GetInternalUnits(), 10000);
    }
    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(20000));
    EXPECT_EQ(static_cast<int32_t>(original), 20);
    // The copy keeps the number it was given, so after the change it no longer stands for the same
    // length as the original.
    EXPECT_EQ(static_cast<int32_t>(copy), 10);
}

TEST_F(UnitsValueTest, UnsignedValuesReadAsUnsigned)
{
    MInternalUnitsValue<uint32_t, 1> big;
    // The value lies above INT32_MAX, so a conversion through a signed 32-bit integer would show
    // up here.
    big.SetInDefaultInternalUnits(4000000000u);
    ASSERT_TRUE(IInternalUnitsObserver::SetInternalUnits(5000));
    EXPECT_EQ(static_cast<uint32_t>(big), 2000000000u);
}
