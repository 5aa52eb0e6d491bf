// Built-in tests of the process-wide internal-units scale. The tests run in order and
// each starts from the state the previous one left: "UnitConversionSingleton2" expects
// the scale "UnitConversionSingleton1" leaves, and "InternalUserUnits" leaves the user
// factor at 2, so the suite wants a process of its own.
#include <cstdint>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "stdbase/SelfTest.h"

// The scale is process-wide, so a test that changes it sets 10000 again before it ends, except
// where the next test is meant to find the changed value.
SUITE(UnitConversionTests)
{
    using StdBase::MInternalUnits;

    // Keeps an integer in step with the scale. Nothing here registers it: constructing one is
    // enough for Units().Set to reach it.
    class IUObserver : public StdBase::MInternalUnitsObserver {
    public:
        explicit IUObserver(int value) : m_value(value) {}
        bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply) override
        {
            // A call with apply false only asks for consent, so the value must stay as it is. The
            // quotient is taken first, in double: going from 10000 to 500, a value of 1000 becomes
            // 0.05 * 1000 = 50. The cast drops any fraction.
            if (apply)
                m_value = static_cast<int>(static_cast<unsigned int>(newValue / oldValue * m_value));
            return true;
        }
        int m_value;
    };

    // Keeps the default answer, which refuses every change.
    class IUObserver2 : public StdBase::MInternalUnitsObserver {};

    // Rounds half up for x of zero or more: the cast cuts towards zero after 0.5 is added.
    // RoundTo(126.996, 1) goes 1269.96, 1270.46, 1270, 127.0. The scaled value has to fit in
    // int64_t.
    double RoundTo(double x, int decimals)
    {
        double p = 1.0;
        for (int i = 0; i < decimals; ++i)
            p *= 10.0;
        return static_cast<double>(static_cast<int64_t>(x * p + 0.5)) / p;
    }

    // The integer forms: the scale truncated first.
    int32_t MmToStlInt(double mm)
    {
        // At a scale of 4.56 GetIE() gives 4, so 27.85 mm becomes 111.4 and the cast leaves 111.
        return static_cast<int32_t>(mm * MUnit::GetIE());
    }

    MInternalUnits& Units()
    {
        return MInternalUnits::GetInstance();
    }

    HVN_TEST(UnitConversionGeneric)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        Units().Set(500);
        CHECK_EQUAL(500.0, MInternalUnits::Get());
        Units().Set(10000);
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
    }

    HVN_TEST(UnitConversionObservers)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        IUObserver a(1000), b(20000);
        CHECK(Units().CanChange());
        Units().Set(500);
        CHECK_EQUAL(50, a.m_value);
        CHECK_EQUAL(1000, b.m_value);
        Units().Set(10000);
        CHECK_EQUAL(1000, a.m_value);
        CHECK_EQUAL(20000, b.m_value);
    }

    // One refusing observer stops the change for all: the scale stays, and the agreeing observer
    // keeps 1000 because no applied change reaches it.
    HVN_TEST(UnitConversionObserversDisabled)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        IUObserver a(1000);
        // Refuses only while it lives; the next test changes the scale again.
        IUObserver2 blocker;
        CHECK(!Units().CanChange());
        Units().Set(500);
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        CHECK_EQUAL(1000, a.m_value);
    }

    HVN_TEST(UnitConversionMmToStl)
    {
        CHECK_EQUAL(650000, MUnit::ConvertFromMmToStlUnits(65));
        CHECK_EQUAL(10.5, MUnit::ConvertFromStlUnitsToMm(105000));
        Units().Set(500);
        // 5.684371 * 500 = 2842.1855, and the way back below is 46.218 / 500 = 0.092436. The
        // rounding hides the last bits of the double results.
        CHECK_EQUAL(2842.1855, RoundTo(MUnit::_ConvertMmToStlUnits(5.684371), 4));
        CHECK_EQUAL(0.092436, RoundTo(MUnit::_ConvertStlUnitsToMm(46.218), 6));
        Units().Set(10000);
    }

    HVN_TEST(UnitConversionSingleton1)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        Units().Set(500);
        CHECK_EQUAL(500.0, MInternalUnits::Get());
    }

    HVN_TEST(UnitConversionSingleton2)
    {
        CHECK_EQUAL(500.0, MInternalUnits::Get());
        Units().Set(10000);
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
    }

    HVN_TEST(InternalUserUnits)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::GetUserUnits());
        // User units are the internal scale times this factor: 10000 * 2 = 20000, and 600 * 2 =
        // 1200 further down.
        Units().SetConversionFactor(2);
        CHECK_EQUAL(20000.0, MInternalUnits::GetUserUnits());
        Units().Set(600);
        CHECK_EQUAL(1200.0, MInternalUnits::GetUserUnits());
        Units().Set(10000);
    }

    // Sets the conversions that use the full scale against those that use GetIE(). They differ
    // only when the scale has a fraction.
    HVN_TEST(UnitConversionMmToStlInt)
    {
        CHECK_EQUAL(10000.0, MInternalUnits::Get());
        Units().Set(4.56);
        // 27.85 * 4.56 = 126.996, which this conversion rounds to the nearest integer, while
        // MmToStlInt truncates 111.4.
        CHECK_EQUAL(127, MUnit::ConvertFromMmToStlUnits(27.85));
        CHECK_EQUAL(111, MmToStlInt(27.85));
        CHECK_EQUAL(126.996, RoundTo(MUnit::_ConvertMmToStlUnits(27.85), 3));
        CHECK_EQUAL(111.4, RoundTo(27.85 * MUnit::GetIE(), 1));
        CHECK_EQUAL(24.4298, RoundTo(MUnit::_ConvertStlUnitsToMm(111.4), 4));
        CHECK_EQUAL(27.85, RoundTo(111.4 / MUnit::GetIE(), 2));
        CHECK_EQUAL(51.9737, RoundTo(MUnit::_ConvertStlUnitsToMm(237), 4));
        CHECK_EQUAL(59.25, RoundTo(237.0 / MUnit::GetIE(), 2));

        // With a whole scale nothing is lost in GetIE(), so both ways must give the same results.
        Units().Set(10000);
        CHECK_EQUAL(278500, MUnit::ConvertFromMmToStlUnits(27.85));
        CHECK_EQUAL(278500, MmToStlInt(27.85));
        CHECK_EQUAL(278500.0, RoundTo(MUnit::_ConvertMmToStlUnits(27.85), 3));
        CHECK_EQUAL(278500.0, RoundTo(27.85 * MUnit::GetIE(), 1));
        CHECK_EQUAL(0.01114, RoundTo(MUnit::_ConvertStlUnitsToMm(111.4), 5));
        CHECK_EQUAL(0.01114, RoundTo(111.4 / MUnit::GetIE(), 5));
        CHECK_EQUAL(0.0237, RoundTo(MUnit::_ConvertStlUnitsToMm(237), 4));
        CHECK_EQUAL(0.0237, RoundTo(237.0 / MUnit::GetIE(), 4));
    }
}
