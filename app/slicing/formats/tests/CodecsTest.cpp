/*
 * Checks number conversion and side-file naming for slice files against fixed inputs. The
 * single-value ToInternal serves as the yardstick: arrays of doubles and 16-bit words must give
 * its results element by element, and one value out of range must fail the whole array. The naming
 * test runs a table of stored names, where an empty path means the name was refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "slicing/formats/SliceFileCodecs.h"

namespace {

// The array conversion must give what the single-value one gives, value by value, and fail
// exactly when one of them fails.
TEST(ValueConversion, ArrayMatchesSingleValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Mostly halves and their close neighbours, where rounding goes wrong first:
    // 0.49999999999999994 must give 0, yet adding 0.5 to it in double already gives 1.0.
    const std::vector<double> good = {0.0,           0.5,           -0.5,          1.5,          -1.5,
                                      2.4999999,     -2.5000001,    0.49999999999999994,         2147483647.0,
                                      2147483647.49, -2147483648.0, -2147483648.49, 1e-300,     -7.5};
    for (const double scale : {1.0, 100.0, 0.01, 1.0 / 3.0}) {
        std::vector<double> values;
        // Keeps products strictly inside the limit, so the four values near 2147483647 drop out at
        // scales 1 and 100 but stay at 0.01 and a third.
        for (const double v : good)
            if (std::fabs(v * scale) < 2147483647.0)
                values.push_back(v);
        std::vector<int32_t> out(values.size()), one(values.size());
        ASSERT_TRUE(slicefile::ToInternalArray(values.data(), values.size(), scale, out.data())) << scale;
        for (size_t k = 0; k < values.size(); ++k) {
            ASSERT_TRUE(slicefile::ToInternal(values[k], scale, one[k])) << values[k];
            EXPECT_EQ(out[k], one[k]) << values[k] << " * " << scale;
        }
    }
    // A failing value in each place: within a pair or in the odd last place.
    for (const double bad : {2147483647.5, -2147483648.5, inf, -inf, std::nan("")})
        for (size_t at = 0; at < 3; ++at) {
            double values[] = {1.0, 2.0, 3.0};
            values[at] = bad;
            int32_t out[3];
            EXPECT_FALSE(slicefile::ToInternalArray(values, 3, 1.0, out)) << bad << " at " << at;
            // The prefix form returns how many values were converted before the bad one: with the
            // bad value at index 2 it returns 2 and leaves 1 and 2 in the output.
            EXPECT_EQ(slicefile::ToInternalPrefix(values, 3, 1.0, out), at) << bad;
            for (size_t k = 0; k < at; ++k)
                EXPECT_EQ(out[k], int32_t(k + 1));
        }
    const float floats[] = {0.5f, -0.5f, 2.5f, 1e9f, -1e9f};
    int32_t fromFloats[5];
    ASSERT_TRUE(slicefile::ToInternalArray(floats, 5, 2.0, fromFloats));
    EXPECT_EQ(std::vector<int32_t>(fromFloats, fromFloats + 5), (std::vector<int32_t>{1, -1, 5, 2000000000, -2000000000}));
    EXPECT_FALSE(slicefile::ToInternalArray(floats, 5, 4.0, fromFloats)) << "beyond 32 bits once scaled";
    // 16-bit words: whole scales (multiplied in 32 bits) and others give the single values.
    const uint16_t words[] = {0, 1, 3, 32767, 65535};
    // Even 65535 * 32768 = 2147450880 still fits in int32_t, so each of these scales must succeed.
    for (const double scale : {1.0, 100.0, 32767.0, 32768.0, 0.5, 2.5, 1e-3}) {
        int32_t out[5], one[5];
        ASSERT_TRUE(slicefile::ToInternalArray(words, 5, scale, out)) << scale;
        for (size_t k = 0; k < 5; ++k) {
            ASSERT_TRUE(slicefile::ToInternal(words[k], scale, one[k]));
            EXPECT_EQ(out[k], one[k]) << words[k] << " * " << scale;
        }
    }
    int32_t out[5];
    // 65535 * 40000 = 2621400000 is too large, while 32767 * 40000 = 1310680000 fits, so the last
    // word alone makes the call fail.
    EXPECT_FALSE(slicefile::ToInternalArray(words, 5, 40000.0, out)) << "beyond 32 bits";
}

// A name another file holds is only ever a file beside it, never the naming file itself.
TEST(SideFiles, OnlyAPlainNameBesideTheNamingFile)
{
    const std::wstring naming = L"/jobs/part.cls";
    const struct {
        std::string stored;
        std::wstring path; // empty: refused
    } cases[] = {
        {"side.cls", L"/jobs/side.cls"},
        {"side.cls.2", L"/jobs/side.cls.2"},
        {"C:\\other\\side.cls", L""},
        {"../up/side.cls", L""},
        {"d:side.cls", L""},
        {std::string("a\0b", 3), L""},
        {"", L""},
        {".", L""},
        {"..", L""},
        {"sub/..", L""},
        {"folder/", L""},
        {"part.cls", L""},
        {"PART.CLS", L""},
        {"x/part.cls", L""},
        {"nul.txt", L""},
        {"COM1", L""},
    };
    // A stored folder is refused, not stripped: "../up/side.cls" gives no path instead of
    // /jobs/side.cls. The last argument must make no difference for these names.
    for (const auto& c : cases) {
        EXPECT_EQ(slicefile::SideFilePath(naming, c.stored, true), c.path) << c.stored;
        EXPECT_EQ(slicefile::SideFilePath(naming, c.stored, false), c.path) << c.stored;
    }
    EXPECT_EQ(slicefile::SideFilePath(L"part.cls", "side.cls", true), L"side.cls") << "no folder";
}

} // namespace
