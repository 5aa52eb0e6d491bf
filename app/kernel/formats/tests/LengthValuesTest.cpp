/*
 * Checks how lengths become XML element text and come back under the current unit mode: whole
 * internal units in mode 0, millimetres in mode 1 and inches in mode 2. The helpers send a single
 * length through a scratch file, setting the mode just around the write or read and returning to
 * internal units afterwards. A caller that has chosen another mode therefore loses it on that
 * thread when it uses a helper. The expected numbers rest on 10000 internal units per millimetre,
 * which the fixture confirms before each test. The remaining tests cover direct conversion,
 * independence from the global locale, and the mode's scope and thread.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include "MeshXmlTestSupport.h"
#include "common/MInternalUnits.h"
#include "kernel/formats/units/LengthValues.h"
#include "xmlpersist/MStreamText.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The text between <L> and </L> of a document written with one length in `mode`, or
// nothing when no element was written.
std::optional<std::string> WrittenText(int32_t mode, int32_t value, bool* result)
{
    meshxml::Scratch scratch;
    SetLengthUnitMode(mode);
    meshxml::WriteElementXml(scratch.File("w.xml"), L"Group",
                             [&](MSAXWriter& w) { *result = WriteLengthValue(value, w, L"L"); });
    SetLengthUnitMode(LENGTH_UNIT_INTERNAL);
    const std::string xml = scratch.Read("w.xml");
    const size_t open = xml.find("<L>");
    if (open == std::string::npos)
        return std::nullopt;
    const size_t close = xml.find("</L>", open);
    // Skips the three characters of the opening tag: for "<L>25000</L>" at offset 0 the closing
    // tag is at 8, which leaves five characters from 3.
    return xml.substr(open + 3, close - open - 3);
}

// Reads `text` as the content of one length element in `mode`; `value` starts at `start`.
bool ReadText(int32_t mode, const std::string& text, int32_t& value, int32_t start = 777)
{
    meshxml::Scratch scratch;
    const std::wstring path = scratch.File("r.xml");
    {
        // The stream lives in its own block so that it is closed, and its text flushed, before the
        // reader opens the file.
        std::ofstream out(scratch.Path() + "/r.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><Mesh><L>" << text << "</L></Mesh></P>";
    }
    value = start;
    bool ok = false;
    bool seen = false;
    SetLengthUnitMode(mode);
    meshxml::ReadXml(path, [&](const std::wstring& tag, MSAXReader& r) {
        if (tag != L"L")
            return false;
        // Tells a refused value apart from an element the reader never reached; both would
        // otherwise leave `ok` false.
        seen = true;
        ok = ReadLengthValue(r, value);
        return true;
    });
    SetLengthUnitMode(LENGTH_UNIT_INTERNAL);
    EXPECT_TRUE(seen);
    return ok;
}

// A number format with a decimal comma, as a German desktop has it.
struct CommaPunct : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // One byte of value 3, meaning groups of three digits: 1234.5 would print as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};
// Narrow and wide streams look up separate facets, so both are replaced to catch a conversion
// through either character type.
struct NarrowCommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class LengthValues : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a changed scale is reported once
    // and not as many wrong numbers.
    void SetUp() override { ASSERT_EQ(StdBase::MInternalUnits::Get(), 10000.0); }
    // Also runs after an assertion has ended a test early, so no mode carries over into the next
    // test on this thread.
    void TearDown() override { SetLengthUnitMode(LENGTH_UNIT_INTERNAL); }
};

} // namespace

TEST_F(LengthValues, WritesTheValueInTheCurrentMode)
{
    struct Case {
        int32_t mode;
        int32_t value;
        const char* text;
    } cases[] = {
        // The real's text ends in one blank, which the writer trims from element text.
        {1, 25000, "2.5000000000000000"},
        {2, 254000, "1.0000000000000000"},
        {0, 25000, "25000"},
        {0, -7, "-7"},
        {0, kMin, "-2147483648"},
        {1, -10000, "-1.0000000000000000"},
    };
    // For example, 254000 units are 25.4 mm, which is one inch. The real modes print 17
    // significant digits, while mode 0 prints the bare integer.
    for (const Case& c : cases) {
        bool result = false;
        const std::optional<std::string> text = WrittenText(c.mode, c.value, &result);
        EXPECT_TRUE(result) << c.mode << " " << c.value;
        ASSERT_TRUE(text.has_value()) << c.mode << " " << c.value;
        EXPECT_EQ(*text, c.text) << c.mode << " " << c.value;
    }
}

TEST_F(LengthValues, RealTextHasSeventeenDigitsPointZerosAndOneBlank)
{
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {
        {2.5, L"2.5000000000000000 "},
        {1.0, L"1.0000000000000000 "},
        {0.0, L"0.0000000000000000 "},
        {-0.0001, L"-0.00010000000000000000 "},
        {1e20, L"1.0000000000000000e+20 "},
    };
    // The 17 digits are significant ones: -0.0001 has three zeros after the point that do not
    // count, then the 1 and sixteen more zeros. At 1e20 the integer part no longer fits in 17
    // digits, so the exponent form is used.
    for (const Case& c : cases)
        EXPECT_EQ(HvnSAX::FormatReal(c.value, 17, false), c.text) << c.value;
}

TEST_F(LengthValues, UnknownModesWriteNothingAndFail)
{
    for (int32_t mode : {3, -1, 100}) {
        // Starts as true so that the false checked below must come from the writer.
        bool result = true;
        EXPECT_FALSE(WrittenText(mode, 25000, &result).has_value()) << mode;
        EXPECT_FALSE(result) << mode;
        int32_t value = 0;
        EXPECT_FALSE(ReadText(mode, "1", value)) << mode;
        EXPECT_EQ(value, 777) << mode;
    }
}

TEST_F(LengthValues, ReadsTheTextInTheCurrentMode)
{
    struct Case {
        int32_t mode;
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {1, "2.5", true, 25000},
        {1, "-0.00005", true, -1},
        {1, "0.00005", true, 1},
        {2, "1", true, 254000},
        {2, "1.0000000000000000 ", true, 254000},
        {0, "25000", true, 25000},
        {0, "-2147483648", true, kMin},
        {1, "214748.3647", true, kMax},
        {1, "-214748.3648", true, kMin},
        // Corrupt or hostile text: refused, the value untouched.
        {1, "214748.3648", false, 777},
        {1, "-214748.3649", false, 777},
        {2, "84549", false, 777},
        {1, "1e300", false, 777},
        {1, "inf", false, 777},
        {1, "nan", false, 777},
        {1, "abc", false, 777},
        {1, "", false, 777},
        {0, "", false, 777},
        {0, "x", false, 777},
        {0, "2147483648", false, 777},
        {0, "99999999999", false, 777},
    };
    // Halves round away from zero: 0.00005 mm is half a unit and becomes 1. The range limits are
    // exact: 214748.3647 mm is the largest int32, and one ten-thousandth more is refused, not
    // clamped. In inches, 84549 would be 21475446000 units, far out of range.
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ReadText(c.mode, c.text, value), c.ok) << c.mode << " '" << c.text << "'";
        EXPECT_EQ(value, c.value) << c.mode << " '" << c.text << "'";
    }
}

TEST_F(LengthValues, WrittenValuesReadBackInEveryMode)
{
    for (int32_t mode : {0, 1, 2}) {
        // Seventeen significant digits are enough to identify any double, so even a single unit in
        // inches, 1/254000, and both int32 limits must return unchanged.
        for (int32_t v : {0, 1, -1, 12345, -987654, kMax, kMin}) {
            bool result = false;
            const std::optional<std::string> text = WrittenText(mode, v, &result);
            ASSERT_TRUE(text.has_value());
            int32_t back = 0;
            EXPECT_TRUE(ReadText(mode, *text, back)) << mode << " " << v;
            EXPECT_EQ(back, v) << mode << " " << v << " '" << *text << "'";
        }
    }
}

TEST_F(LengthValues, TextIgnoresTheGlobalLocale)
{
    // The locale takes ownership of the two facets, so they need no delete. This changes the whole
    // process and therefore has to be undone.
    const std::locale saved = std::locale::global(
        std::locale(std::locale(std::locale::classic(), new CommaPunct), new NarrowCommaPunct));
    bool result = false;
    const std::optional<std::string> text = WrittenText(1, 12345678, &result);
    int32_t value = 0;
    const bool read = ReadText(1, "1234.5678", value);
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave the comma locale in place for later tests.
    std::locale::global(saved);
    ASSERT_TRUE(text.has_value());
    // With the comma locale in effect this would read 1.234,5678 and so on; the value has four
    // integer digits so that grouping would show too.
    EXPECT_EQ(*text, "1234.5678000000000");
    EXPECT_TRUE(read);
    EXPECT_EQ(value, 12345678);
}

TEST_F(LengthValues, ConvertsBetweenInternalUnitsAndMillimetres)
{
    EXPECT_DOUBLE_EQ(LengthToMillimetres(25000), 2.5);
    EXPECT_DOUBLE_EQ(LengthToMillimetres(-1), -0.0001);
    struct Case {
        double millimetres;
        int32_t value;
    } cases[] = {
        {2.5, 25000}, {0.00005, 1}, {-0.00005, -1}, {0.00004, 0}, {1e300, kMax}, {-1e300, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Unlike reading from text, this conversion does not refuse: values out of range are clamped
    // to the int32 limits and NaN gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(MillimetresToLength(c.millimetres), c.value) << c.millimetres;
}

TEST_F(LengthValues, ModeScopeRestoresOnEveryExit)
{
    // Inches differ from the default, so a scope that merely reset to internal units would fail
    // here.
    SetLengthUnitMode(LENGTH_UNIT_INCHES);
    {
        LengthUnitModeScope scope(LENGTH_UNIT_MILLIMETRES);
        EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_MILLIMETRES);
    }
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INCHES);
    // The exception leaves the block by stack unwinding, so the mode is restored by the scope's
    // destructor alone.
    EXPECT_THROW(
        {
            LengthUnitModeScope scope(LENGTH_UNIT_MILLIMETRES);
            throw std::runtime_error("load failed");
        },
        std::runtime_error);
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INCHES);
}

TEST_F(LengthValues, ModeBelongsToTheThreadThatSetIt)
{
    LengthUnitModeScope scope(LENGTH_UNIT_MILLIMETRES);
    int32_t other = -1;
    std::string otherText;
    // The new thread must start in internal units although its creator is in millimetres. The
    // helper also sets and resets the mode in there, which must not reach the creating thread.
    std::thread worker([&] {
        other = GetLengthUnitMode();
        bool result = false;
        otherText = WrittenText(GetLengthUnitMode(), 25000, &result).value_or("");
    });
    // Both results are written by the worker, so they may be read only after the join.
    worker.join();
    EXPECT_EQ(other, LENGTH_UNIT_INTERNAL);
    EXPECT_EQ(otherText, "25000");
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_MILLIMETRES);
}
