/*
 * Checks how the value in a parameter is converted to the type of a target, which sources are
 * refused, and how default values are written as text. ApplyOnce does the work for single targets:
 * it captures the log, applies the parameter to a copy of a start value and returns the outcome,
 * the value and the reports together. Sequence targets are called directly, since they append to
 * what they hold. In both cases a refusal leaves the target as it was.
 */
#include "automation/parameters/ParameterCasts.h"

#include "base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kLogger = "Lib.AutoTesting";

// The name has a default so that the expected messages can be written out as fixed texts.
template <class S>
std::unique_ptr<IDynamicParameter> Param(const S& value, const wchar_t* name = L"NAME")
{
    return std::make_unique<MDynamicParameter<S>>(name, value);
}

// Applies the parameter to a single target starting at `start`; the result, the value
// and how many problems were reported.
template <class T>
struct Applied {
    bool ok;
    // Equal to the start value after a refusal, so tests pick a start that differs from any
    // converted result.
    T value;
    size_t reports;
    std::string message;
};

// Callers name T explicitly, because a start value such as 0 would otherwise deduce int. The
// capture lives for one call, so each result counts its own reports from zero.
template <class T>
Applied<T> ApplyOnce(const IDynamicParameter& p, T start)
{
    testlog::Capture capture(kLogger);
    T target = start;
    const bool ok = HandlersHVN::ApplyParameter(p, target);
    const auto& events = capture.Events();
    return {ok, target, events.size(), events.empty() ? std::string() : events.back().message};
}

} // namespace

TEST(ParameterCasts, AcceptedSourcesAndConversions)
{
    // Booleans
    EXPECT_EQ(ApplyOnce<bool>(*Param(0L), true).value, false);
    // The start value is the opposite of the expected one, so a target that was never written
    // would fail the check.
    EXPECT_EQ(ApplyOnce<bool>(*Param(5L), false).value, true);
    EXPECT_EQ(ApplyOnce<bool>(*Param(true), false).value, true);
    // Whole numbers from doubles: truncated toward zero, then the target's bits.
    EXPECT_EQ(ApplyOnce<int>(*Param(2.9), 0).value, 2);
    EXPECT_EQ(ApplyOnce<int>(*Param(-2.9), 0).value, -2);
    // The double first becomes the whole number -1, whose low eight bits are 255. In the same way
    // 300.7 becomes 300, and 300 - 256 leaves 44.
    EXPECT_EQ(ApplyOnce<unsigned char>(*Param(-1.0), 0).value, 255);
    EXPECT_EQ(ApplyOnce<unsigned char>(*Param(300.7), 0).value, 44);
    EXPECT_EQ(ApplyOnce<unsigned short>(*Param(-1.0), 0).value, 65535);
    // 200 does not fit a signed char, so the same eight bits read as 200 - 256 = -56.
    EXPECT_EQ(ApplyOnce<signed char>(*Param(200.0), 0).value, -56);
    EXPECT_EQ(ApplyOnce<unsigned int>(*Param(-1.0), 0).value, 4294967295u);
    // 4294967296 is 2 to the power 32, so its low 32 bits are all zero. The start value 7 proves
    // that the zero was written.
    EXPECT_EQ(ApplyOnce<unsigned int>(*Param(4294967296.0), 7).value, 0u);
    EXPECT_EQ(ApplyOnce<long>(*Param(-3.5), 0).value, -3L);
    // From longs: the low bits.
    EXPECT_EQ(ApplyOnce<unsigned long>(*Param(-1L), 0).value, 4294967295ul);
    EXPECT_EQ(ApplyOnce<unsigned int>(*Param(-1L), 0).value, 4294967295u);
    // 70000 - 65536 = 4464, the low sixteen bits.
    EXPECT_EQ(ApplyOnce<short>(*Param(70000L), 0).value, 4464);
    EXPECT_EQ(ApplyOnce<char>(*Param(65L), 0).value, 'A');
    EXPECT_EQ(ApplyOnce<float>(*Param(3L), 0).value, 3.0f);
    EXPECT_EQ(ApplyOnce<long double>(*Param(0.5), 0).value, 0.5L);
    // Doubles through ParameterToDouble: an unsigned long stays positive.
    EXPECT_EQ(ApplyOnce<double>(*Param(4294967295ul), 0).value, 4294967295.0);
    EXPECT_EQ(ApplyOnce<double>(*Param(-7L), 0).value, -7.0);
    // The same type is copied.
    EXPECT_EQ(ApplyOnce<std::wstring>(*Param(std::wstring(L"two words")), L"").value, L"two words");
    EXPECT_EQ(ApplyOnce<unsigned long>(*Param(9ul), 0).value, 9ul);
}

TEST(ParameterCasts, RefusedSourcesAreReportedOnce)
{
    auto b = ApplyOnce<bool>(*Param(1.5), true);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.value); // kept
    EXPECT_EQ(b.reports, 1u);
    EXPECT_EQ(b.message, "Cannot cast parameter \"NAME\" to bool, the value is \"1.5\"");

    // The message speaks of double although the target is an unsigned long. The sequence of the
    // same element type below words its refusal differently, so the two texts are checked apart.
    auto single = ApplyOnce<unsigned long>(*Param(std::wstring(L"text")), 3);
    EXPECT_FALSE(single.ok);
    EXPECT_EQ(single.value, 3ul);
    EXPECT_EQ(single.message, "Cannot cast parameter \"NAME\" to double, the value is \"text\"");

    testlog::Capture capture(kLogger);
    std::vector<unsigned long> values{1, 2};
    EXPECT_FALSE(HandlersHVN::ApplyParameter(*Param(std::wstring(L"text")), values));
    ASSERT_EQ(capture.Events().size(), 1u);
    EXPECT_EQ(capture.Events()[0].message,
              "Cannot cast parameter \"NAME\" to the appropriate type, the value is \"text\"");
    EXPECT_EQ(values.size(), 2u);

    // Numbers are not turned into text for a string target, although each has a text form.
    for (const auto& p : {Param(2.5), Param(4L)}) {
        auto s = ApplyOnce<std::wstring>(*p, L"old");
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.value, L"old");
        EXPECT_EQ(s.reports, 1u);
    }
    // Types not in a row: a float is not a double, an int not a long.
    EXPECT_FALSE(ApplyOnce<double>(*Param(1.5f), 0).ok);
    EXPECT_FALSE(ApplyOnce<bool>(*Param(1), false).ok);
    EXPECT_FALSE(ApplyOnce<long>(*Param(1), 0).ok);
}

// A double passes through a whole number wider than or equal to the target, and the limits tested
// here are those of that intermediate. NaN and infinity have no whole value, so they are refused
// with one report and the start value 5 stays.
TEST(ParameterCasts, DoublesBeyondTheIntermediateAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ApplyOnce<int>(*Param(nan), 5).ok);
    EXPECT_EQ(ApplyOnce<int>(*Param(nan), 5).value, 5);
    EXPECT_FALSE(ApplyOnce<int>(*Param(inf), 5).ok);
    // For a short the limit is that of 32 bits, not 16: 2147483648 is refused, while 2147483647.9
    // truncates to 2147483647 and passes, to be cut to the low bits afterwards.
    EXPECT_FALSE(ApplyOnce<short>(*Param(2147483648.0), 5).ok);
    EXPECT_TRUE(ApplyOnce<short>(*Param(2147483647.9), 5).ok);
    // For an unsigned int the range is that of a signed 64-bit number, about 9.2e18 either way, so
    // 1e19 is out and -1e18 is in.
    EXPECT_FALSE(ApplyOnce<unsigned int>(*Param(1e19), 5).ok);
    EXPECT_TRUE(ApplyOnce<unsigned int>(*Param(-1e18), 5).ok);
    EXPECT_FALSE(ApplyOnce<unsigned long>(*Param(-nan), 5).ok);
    EXPECT_EQ(ApplyOnce<int>(*Param(nan), 5).reports, 1u);
}

TEST(ParameterCasts, SequencesAppendInCallOrder)
{
    testlog::Capture capture(kLogger);
    std::list<int> values;
    // An int is accepted here because the element type is int as well; the same source is refused
    // for a long.
    EXPECT_TRUE(HandlersHVN::ApplyParameter(*Param(3), values));
    EXPECT_FALSE(HandlersHVN::ApplyParameter(*Param(std::wstring(L"x")), values));
    EXPECT_TRUE(HandlersHVN::ApplyParameter(*Param(-1.5), values));
    EXPECT_TRUE(HandlersHVN::ApplyParameter(*Param(9L), values));
    // The refused text leaves no gap or placeholder, and -1.5 was truncated toward zero to -1.
    EXPECT_EQ(values, (std::list<int>{3, -1, 9}));
    std::vector<unsigned long> longs;
    EXPECT_TRUE(HandlersHVN::ApplyParameter(*Param(-1L), longs));
    EXPECT_TRUE(HandlersHVN::ApplyParameter(*Param(4ul), longs));
    EXPECT_EQ(longs, (std::vector<unsigned long>{4294967295ul, 4}));
}

TEST(ParameterCasts, DefaultTexts)
{
    EXPECT_EQ(HandlersHVN::DefaultText(3000.0), L" (default = 3000)");
    EXPECT_EQ(HandlersHVN::DefaultText(0.5), L" (default = 0.5)");
    // A float is written with the digits a float needs; widened to double first, it would show the
    // rounding error behind 0.1.
    EXPECT_EQ(HandlersHVN::DefaultText(0.1f), L" (default = 0.1)");
    EXPECT_EQ(HandlersHVN::DefaultText('x'), L" (default = x)");
    // A signed char counts as a number and prints 65, whereas a plain char prints as its
    // character.
    EXPECT_EQ(HandlersHVN::DefaultText(static_cast<signed char>(65)), L" (default = 65)");
    EXPECT_EQ(HandlersHVN::DefaultText(true), L" (default = true)");
    EXPECT_EQ(HandlersHVN::DefaultText(false), L" (default = false)");
    EXPECT_EQ(HandlersHVN::DefaultText(4294967295ul), L" (default = 4294967295)");
    // Sixteen digits are kept here, unlike the six of a stream's default precision.
    EXPECT_EQ(HandlersHVN::DefaultText(1.0 / 3.0), L" (default = 0.3333333333333333)");
    EXPECT_EQ(HandlersHVN::DefaultText(std::wstring(L"a b")), L" (default = a b)");
}
