/*
 * Checks that axis letters become signed permutation matrices relative to a reference such as RBP,
 * and that the float transform built from them holds the transpose, with the matrix itself as its
 * inverse.
 */
#include <gtest/gtest.h>

#include "kernel/geometry/transforms/AxisLetters.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

namespace {

struct Expected {
    const wchar_t* letters;
    float m[3][3];
};

TEST(AxisLetters, MatricesAgainstRBP)
{
    // Columns follow the letters and rows the reference axes. For PLT against RBP, P puts 1 in row
    // 2 of column 0, L is opposite to R and puts -1 in row 0 of column 1, and T puts -1 in row 1
    // of column 2.
    const Expected cases[] = {
        {L"RBP", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {L"rbp", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {L"LBP", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {L"lbP", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // An unspecified first position takes the first free row.
        {L"XBP", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {L"XRT", {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}}},
        {L"PLT", {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},
        {L"AXX", {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}},
        {L"", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {L"B", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
    };
    for (const Expected& c : cases) {
        float m[3][3];
        AxisLettersToMatrix(c.letters, L"RBP", m);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(m[r][k], c.m[r][k]) << (c.letters[0] ? char(c.letters[0]) : '-') << r << k;
    }
}

TEST(AxisLetters, TransformIsTheTransposedMatrix)
{
    MMFloatTransform t;
    // A leftover translation, which the call must clear.
    t.translation[0] = 5;
    AxisLettersToTransform(L"PLT", t);
    EXPECT_TRUE(t.valid);
    const float expected[3][3] = {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(t.translation[r], 0.0f);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t.linear[r][c], expected[r][c]);
            EXPECT_EQ(t.inverseLinear[r][c], expected[c][r]);
        }
    }
    // One axis named twice: no permutation, no inverse.
    AxisLettersToTransform(L"RLP", t);
    EXPECT_FALSE(t.valid);
}

} // namespace
