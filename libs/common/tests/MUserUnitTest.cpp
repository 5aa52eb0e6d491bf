/*
 * Checks how lengths are converted between user units, millimetres and scaled internal integers,
 * and how they are printed for the UI. The state under test belongs to the process: the shared
 * MUserUnit instance, the MInternalUnits scale and the installed string wrapper. The UserUnit
 * fixture installs its own texts before a test and resets unit, scale and wrapper after it; a test
 * without the fixture has to restore what it changes by hand. The expected numbers rest on the
 * default scale of 10000 internal units per millimetre, so an inch of 25.4 mm is 254000 units.
 */
#include "common/MUserUnit.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/MInternalUnits.h"
#include "common/strings/ResStringHooks.h"

using StdBase::MInternalUnits;

namespace {

// The delivered unit texts.
class UnitTexts : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        switch (id) {
        case 672: text = L"mm"; return true;
        case 673: text = L"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99"; return true;
        // Two ids give the same text, so a check of it cannot tell which of the two was loaded.
        case 674:
        case 675: text = L"\uFF72\uFF9D\uFF81"; return true;
        default: text.clear(); return false;
        }
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int) override { return {}; }
    bool LoadCStringEx(CString&, unsigned int) override { return false; }
};

// Counts notifications. No test registers it by hand: the base class enters a newly built listener
// and takes it out again on destruction.
class Listener : public IUserUnitDependent {
public:
    void OnUserUnitChanged() override { ++calls; }
    int calls = 0;
};

class UserUnit : public ::testing::Test {
protected:
    void SetUp() override { SetMResStringWrapper(&m_texts); }
    void TearDown() override
    {
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        MInternalUnits::GetInstance().Set(MInternalUnits::m_value_default);
        // The wrapper is held as a pointer to a member of this fixture, so it must be cleared
        // before the fixture is destroyed.
        SetMResStringWrapper(nullptr);
    }
    UnitTexts m_texts;
};

// The size is what the printing function is told, not the real length of the array, so it must not
// exceed 64.
std::wstring Printed(const MUserUnit& u, double mm, bool withUnit, unsigned size = 64)
{
    wchar_t out[64];
    // With this mark in place, an empty result proves that the function itself wrote the
    // terminator.
    out[0] = L'#';
    u.PrintMmInUI(out, size, mm, withUnit);
    return out;
}

} // namespace

TEST(Unit, RoundsHalvesAwayFromZero)
{
    // Ties move away from zero in both directions; rounding ties to even would give 2 for 2.5.
    const struct {
        double x;
        int32_t expected;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.4, -2}, {0.0, 0}, {0.49999, 0},
        {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {NAN, 0}, // saturating, not undefined
    };
    for (const auto& c : cases)
        EXPECT_EQ(MUnit::_Round(c.x), c.expected) << c.x;
}

TEST(Unit, MillimetresAndInternalUnits)
{
    // 0.00004 mm is 0.4 of an internal unit: the integer conversion rounds it to 0, while
    // _ConvertMmToStlUnits below keeps the fraction.
    EXPECT_EQ(MUnit::ConvertFromMmToStlUnits(0.00004), 0);
    EXPECT_EQ(MUnit::ConvertFromMmToStlUnits(1.25), 12500);
    EXPECT_EQ(MUnit::ConvertFromStlUnitsToMm(12500), 1.25);
    EXPECT_EQ(MUnit::_ConvertMmToStlUnits(0.00004), 0.4);
    EXPECT_EQ(MUnit::ConvertFromStlUnitsToMmDbl(5.0), 0.0005);
    EXPECT_EQ(MUnit::GetIE(), 10000);
    EXPECT_EQ(MUnit::GetISU(), 10000);
}

TEST(Unit, ScaleIsTruncated)
{
    ASSERT_TRUE(MInternalUnits::GetInstance().Set(4.56));
    // Rounding 4.56 would give 5.
    EXPECT_EQ(MUnit::GetIE(), 4);
    // There is no fixture here to undo the change, and other tests count on the default scale.
    ASSERT_TRUE(MInternalUnits::GetInstance().Set(MInternalUnits::m_value_default));
}

TEST_F(UserUnit, InchesConvertAndPrint)
{
    MUserUnit& u = MUserUnit::GetInstance();
    u.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(u.GetUnit(), MUserUnit::UNIT_INCH);
    EXPECT_STREQ(u.GetAbbreviation(), L"\uFF72\uFF9D\uFF81");
    EXPECT_EQ(u.ConvertFromUIToStlUnits(1.0), 254000);
    EXPECT_DOUBLE_EQ(u.ConvertFromStlUnitsToUI(254000), 1.0);
    EXPECT_DOUBLE_EQ(u.ConvertFromUIToMm(2.0), 50.8);
    // Areas use the square of the length factor and volumes its cube: 25.4 * 25.4 square
    // millimetres are one square inch.
    EXPECT_DOUBLE_EQ(u.ConvertFromMmSquareToUI(25.4 * 25.4), 1.0);
    EXPECT_DOUBLE_EQ(u.ConvertFromUIToMmCubed(1.0), 25.4 * 25.4 * 25.4);
    EXPECT_DOUBLE_EQ(u.ConvertFromUIToStlUnitsSquare(1.0), 254000.0 * 254000.0);
    EXPECT_DOUBLE_EQ(u.ConvertFromStlUnitsSquareToUI(254000.0 * 254000.0), 1.0);
    EXPECT_DOUBLE_EQ(u.ConvertFromStlUnitsCubedToUI(u.ConvertFromUIToStlUnitsCubed(2.0)), 2.0);
    // The number is padded on the left to five characters; the blank and the unit follow outside
    // that width.
    EXPECT_EQ(Printed(u, 25.4, true), L"    1 \uFF72\uFF9D\uFF81");
    EXPECT_EQ(Printed(u, 25.4, false), L"    1");
    wchar_t out[16];
    // 127000 units are 12.7 mm, half an inch.
    u.PrintStlUnitsInUI(out, 16, 127000, false);
    EXPECT_STREQ(out, L"  0.5");
}

TEST_F(UserUnit, InternalLengthsInAUnit)
{
    const MUserUnit mm(MUserUnit::UNIT_MM);
    const MUserUnit inch(MUserUnit::UNIT_INCH);
    EXPECT_DOUBLE_EQ(FixedToUnitValue(mm, 250), 0.025);
    EXPECT_DOUBLE_EQ(FixedToUnitValue(inch, 254000), 1.0);
    // -127 / 10000 is -0.0127 mm, and divided by 25.4 that is -0.0005 inch.
    EXPECT_DOUBLE_EQ(FixedToUnitValue(inch, -127), -0.0005);
    EXPECT_DOUBLE_EQ(FixedToUnitValue(mm, INT32_MIN), -214748.3648);
    // The internal scale is the process's.
    ASSERT_TRUE(MInternalUnits::GetInstance().Set(1000.0));
    // The unit object was built before the scale changed and still gives 250 / 1000, so it keeps
    // no copy of the scale.
    EXPECT_DOUBLE_EQ(FixedToUnitValue(mm, 250), 0.25);
}

TEST_F(UserUnit, UserValuesToInternalLengths)
{
    const MUserUnit mm(MUserUnit::UNIT_MM);
    const MUserUnit inch(MUserUnit::UNIT_INCH);
    EXPECT_EQ(UnitValueToFixed(inch, 1.0), 254000);
    EXPECT_EQ(UnitValueToFixed(mm, 25.4), 254000);
    EXPECT_DOUBLE_EQ(FixedToUnitValue(mm, INT32_MAX), 214748.3647);
    // Millimetres times 10000 units: halves away from zero, beyond the range saturated,
    // what is not a finite number nothing.
    const struct {
        // 0.00025 mm is 2.5 units and becomes 3, while 0.00024999 mm is 2.4999 units and becomes
        // 2.
        double mm;
        int32_t units;
    } cases[] = {{0.00025, 3},  {-0.00025, -3},       {0.00024999, 2},   {0.0, 0},
                 {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {INFINITY, 0}, {-INFINITY, 0},
                 {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ValueToFixed(c.mm), c.units) << c.mm;
    EXPECT_EQ(UnitValueToFixed(inch, INFINITY), 0);
}

TEST(ClampRoundToInt, HalvesAwayFromZeroSaturatesAndGivesZeroForWhatIsNotFinite)
{
    // 2147483647.4 sits at the edge: it is above INT32_MAX before rounding, and both rounding and
    // saturating must end at INT32_MAX.
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {{2.5, 3},          {-2.5, -3},          {2.4999, 2},         {-0.4, 0},
                 {1e10, INT32_MAX}, {-1e10, INT32_MIN},  {2147483647.4, INT32_MAX},
                 {INFINITY, 0},     {-INFINITY, 0},      {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampRoundToInt(c.value), c.rounded) << c.value;
}

TEST_F(UserUnit, MillimetresPrintWithTwoDigits)
{
    MUserUnit& u = MUserUnit::GetInstance();
    u.SetUnit(MUserUnit::UNIT_MM);
    EXPECT_STREQ(u.GetName(), L"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99");
    EXPECT_STREQ(u.GetAbbreviation(), L"mm");
    EXPECT_EQ(Printed(u, 1.234, true), L"  1.2 mm");
    // 1234 needs more than the two significant digits, so it turns to exponent form, which is
    // wider than five characters and gets no padding.
    EXPECT_EQ(Printed(u, 1234.0, false), L"1.2e+03");
}

TEST_F(UserUnit, TextsThatDoNotFitLeaveTheOutputEmpty)
{
    MUserUnit& u = MUserUnit::GetInstance();
    u.SetUnit(MUserUnit::UNIT_MM);
    // The text has eight characters, so nine places are just enough for it and its terminator, and
    // eight are not.
    EXPECT_EQ(Printed(u, 1.0, true, 9), L"    1 mm");
    EXPECT_EQ(Printed(u, 1.0, true, 8), L"");
    EXPECT_EQ(Printed(u, 1.0, false, 3), L"");
    // With a size of zero there is no room even for a terminator, so the character must stay as it
    // was.
    wchar_t untouched = L'#';
    u.PrintMmInUI(&untouched, 0, 1.0, true);
    EXPECT_EQ(untouched, L'#');
}

TEST_F(UserUnit, TheSharedUnitSetsTheUserScale)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // The user scale is the number of internal units in one user unit: 25.4 * 10000.
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 254000.0);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 10000.0);
    // Another instance leaves the process-wide scale alone.
    MUserUnit other(MUserUnit::UNIT_INCH);
    EXPECT_EQ(other.ConvertFromUIToMm(1.0), 25.4);
    EXPECT_EQ(MInternalUnits::GetUserUnits(), 10000.0);
}

TEST_F(UserUnit, ListenersHearOfRealChangesOnly)
{
    MUserUnit& u = MUserUnit::GetInstance();
    u.SetUnit(MUserUnit::UNIT_MM);
    Listener a;
    // A copied listener is not registered along with its source, so its count stays at 0.
    Listener copy(a);
    // A destroyed listener must have left the list, or the change to inches below would call into
    // freed memory.
    Listener* gone = new Listener;
    delete gone;
    u.SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(a.calls, 0);
    u.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(copy.calls, 0);
    u.SetUnit(static_cast<MUserUnit::UNIT_TYPE>(7)); // unknown: stored, nothing else changes
    EXPECT_EQ(u.GetUnit(), 7);
    EXPECT_EQ(a.calls, 1);
    // The inch factor set before the unknown unit is still in force.
    EXPECT_EQ(u.ConvertFromUIToMm(1.0), 25.4);
}

TEST_F(UserUnit, WithoutTextsNamesAreEmpty)
{
    SetMResStringWrapper(nullptr);
    MUserUnit& u = MUserUnit::GetInstance();
    u.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_STREQ(u.GetName(), L"");
    // The blank between number and unit is printed even when the unit has no text.
    EXPECT_EQ(Printed(u, 25.4, true), L"    1 ");
}
