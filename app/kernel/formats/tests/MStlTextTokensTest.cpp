#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/MStlFiles.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::TempFile;

// The tokens by the plain rule: runs of non-white-space, cut every 256 characters.
std::vector<std::string> SplitPlainly(const std::string& text)
{
    std::vector<std::string> out;
    const char* spaces = " \t\n\r\v\f";
    size_t i = 0;
    while ((i = text.find_first_not_of(spaces, i)) != std::string::npos) {
        size_t end = text.find_first_of(spaces, i);
        if (end == std::string::npos)
            end = text.size();
        for (; i < end; i = std::min(end, i + 256))
            out.push_back(text.substr(i, std::min<size_t>(256, end - i)));
    }
    return out;
}

std::vector<std::string> Tokenize(const std::string& text)
{
    TempFile f;
    f.Write(text);
    MFile in;
    EXPECT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
    StlTextTokenizer tokens(in);
    std::vector<std::string> out;
    std::string_view token;
    while (tokens.Next(token))
        out.emplace_back(token);
    // Again from the start, through the copying form.
    tokens.Rewind();
    std::string copy;
    size_t i = 0;
    while (tokens.Next(copy)) {
        EXPECT_TRUE(i < out.size() && copy == out[i]) << i;
        ++i;
    }
    EXPECT_EQ(i, out.size());
    return out;
}

} // namespace

// Tokens are views into a buffer that is refilled: every token that meets a refill (at any
// offset, up to and beyond 256 characters) must come out whole, and the same after a rewind.
TEST(MStlTextTokens, TokensAcrossBufferRefillsMatchThePlainSplit)
{
    std::mt19937 random(7);
    const std::string alphabet = "abcXYZ0123456789.-+e";
    const std::string spaces = " \t\n\r\v\f";
    for (int round = 0; round < 4; ++round) {
        std::string text;
        while (text.size() < 300000) {
            const int kind = int(random() % 20);
            const size_t length = kind == 0 ? 200 + random() % 400 : 1 + random() % 12;
            for (size_t k = 0; k < length; ++k)
                text += alphabet[random() % alphabet.size()];
            const size_t gap = 1 + random() % (round + 1);
            for (size_t k = 0; k < gap; ++k)
                text += spaces[random() % spaces.size()];
        }
        if (round % 2)
            text.resize(text.size() - 1 - random() % 3); // ends inside a token
        EXPECT_EQ(Tokenize(text), SplitPlainly(text)) << round;
    }
    const std::vector<std::string> cases = {"", "   \n\t", "x", std::string(256, 'a'), std::string(257, 'b'),
                                            std::string(65536, 'c'), std::string(65535, ' ') + "word",
                                            std::string(65530, ' ') + std::string(600, 'd') + " e",
                                            std::string("ve\0rtex 1\0 \0\0 2", 16),
                                            // A token ending at the last byte a buffer holds, one
                                            // crossing it, and an edge at every byte.
                                            std::string(65471, ' ') + "w x", std::string(65400, ' ') + std::string(300, 'f') + " g",
                                            [] {
                                                std::string dense;
                                                for (int i = 0; i < 70000; ++i)
                                                    dense += i % 7 ? "a " : "bc\t";
                                                return dense;
                                            }()};
    for (const std::string& text : cases)
        EXPECT_EQ(Tokenize(text), SplitPlainly(text)) << text.size();
}

// The short exact path must give what the library gives, bit for bit, including decimals
// whose nearest double is a float midpoint (rounding through double would be wrong there).
TEST(MStlTextTokens, NumbersMatchTheLibraryBitForBit)
{
    auto same = [](const std::string& text) {
        float ours = -7.0f, theirs = -7.0f;
        const char* b = text.data();
        const char* e = b + text.size();
        const std::errc r = ParseStlNumber(b, e, ours);
        const char* lb = b != e && *b == '+' ? b + 1 : b;
        const std::errc l = std::from_chars(lb, e, theirs).ec;
        EXPECT_EQ(int(r), int(l)) << text;
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text << " " << ours << " " << theirs;
        // The word-at-a-time form, with digits and points behind the text that must not count.
        const std::string padded = text + "5.5.5.5.5.5.5.5.5.5.5.5.5.5.5.5.";
        float word = -7.0f;
        const std::errc w = ParseStlNumberPadded(padded.data(), padded.data() + text.size(), word);
        EXPECT_EQ(int(w), int(l)) << text;
        EXPECT_EQ(std::memcmp(&word, &theirs, sizeof word), 0) << text << " " << word << " " << theirs;
        // As an exact count of 1e-8 (short plain decimals only), converted back: the same float.
        int64_t scaled = 0;
        if (StlShortDecimalScaled(padded.data(), padded.data() + text.size(), scaled)) {
            EXPECT_EQ(int(std::errc()), int(l)) << text;
            const float back = StlScaledToFloat(scaled);
            EXPECT_EQ(std::memcmp(&back, &theirs, sizeof back), 0) << text << " " << back << " " << theirs;
        }
    };
    const char* cases[] = {"0", "-0", "+0", "0.0000", "-0.0000", "1", "+1.5", "500.1234", "-123.4567", ".5", "5.",
                           ".", "-", "+", "", "--1", "+-1", "1.5abc", "1e5", "1E-5", "1e", "1e+", "-2.5e-3",
                           "1.0000000596046448", "1.0000000596046447", "-1.0000000596046448",
                           "3.4028235677973366e38", "3.4028236e38", "1e39", "1e-39", "1e-46", "1.17549435e-38",
                           "12345678901234567890", "1234567890123456789", "18446744073709551617",
                           "-36893488147419103233", "18446744073709551616.", "0.00000000000000000001",
                           "9007199254740993", "inf", "nan", "0x10", "1.2.3", "00000000000000000001.5",
                           "12345678.12345678", "123456789.5", "1.123456789", "-87654321.00000001", "1:5",
                           "1/5", "12345678", "123456789", "0.", "-.0", "1..5", "1.5.", "9.9999999", "-12.a4"};
    for (const char* c : cases)
        same(c);
    // Thousands of digits, before and after the point.
    same(std::string(3000, '7'));
    same("0." + std::string(3000, '0') + "1");
    same(std::string(2000, '1') + "." + std::string(2000, '9') + "e-2000");
    std::mt19937_64 random(11);
    char buf[64];
    for (int i = 0; i < 200000; ++i) {
        const int decimals = int(random() % 12);
        const double v = double(int64_t(random() % 4000000000) - 2000000000) / std::pow(10.0, random() % 14);
        const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        same(std::string(buf, size_t(n)));
    }
    // Decimals at and beside the midpoints between neighbouring floats, where a value
    // rounded through double can land on the wrong float.
    for (int i = 0; i < 100000; ++i) {
        const float f = float(random() % 1000000) / 997.0f + 1.0f;
        const double mid = (double(f) + double(std::nextafter(f, 1e9f))) / 2;
        const int n = std::snprintf(buf, sizeof buf, "%.15f", mid);
        std::string text(buf, size_t(n));
        same(text);
        for (int step : {-3, -1, 1, 3}) {
            std::string near = text;
            char& last = near.back();
            last = char('0' + (last - '0' + 10 + step) % 10);
            same(near);
        }
    }
}

// Short plain decimals become exact counts of 1e-8 whose order is the numbers' order; every
// other form (and a negative zero, whose sign only a float keeps) is left to the parser.
TEST(MStlTextTokens, ShortDecimalsCompareAsExactCounts)
{
    const struct {
        const char* text;
        bool scaled;
        int64_t count;
    } cases[] = {
        {"0", true, 0},
        {"+0.5", true, 50000000},
        {"-123.4567", true, -12345670000},
        {"12345678", true, 1234567800000000},
        {"-1234567.", true, -123456700000000},
        {".0000001", true, 10},
        {"5.", true, 500000000},
        {"-0.000", false, 0},
        {"-0", false, 0},
        {"123456789", false, 0},
        {"0.00000001", false, 0},
        {"1e5", false, 0},
        {"1.2.3", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {"nan", false, 0},
        {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        const std::string padded = std::string(c.text) + std::string(32, '7');
        int64_t count = -1;
        const bool scaled = StlShortDecimalScaled(padded.data(), padded.data() + std::strlen(c.text), count);
        EXPECT_EQ(c.scaled, scaled) << c.text;
        if (c.scaled && scaled) {
            EXPECT_EQ(c.count, count) << c.text;
        }
    }
    EXPECT_EQ(-12345678.0f, StlScaledToFloat(-1234567800000000));
    EXPECT_EQ(-123.4567f, StlScaledToFloat(-12345670000));
    EXPECT_EQ(1e-7f, StlScaledToFloat(10));
}
